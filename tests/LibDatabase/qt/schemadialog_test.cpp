// The schema dialog's list, details, build results and arrangement, and the query prompt form.
#include "tests/LibDatabase/qt/schemafixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "LibDatabase/qt/ovqueryformqt.h"
#include "LibDatabase/qt/ovspeclistqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <algorithm>

using namespace Omvari;

namespace {

using SchemaDialog = OvTest::SchemaTest;

// Which of list, details and the five actions are shown: "LD CEDBA" style.
std::string shown(const OVSpecListQt& dialog)
{
    // The text has one place for each part: list, details, a space, then the first letter of each
    // action's tip, with a dash for what is hidden. "-D CED--" means details with clone, edit and
    // delete, but no list, test build or apply.
    std::string text;
    // isHidden reports an explicit hide, so the result does not depend on the dialog itself being
    // on screen.
    text += dialog.findChild<QWidget*>("specList")->isHidden() ? "-" : "L";
    text += dialog.findChild<QWidget*>("specDetails")->isHidden() ? "-" : "D";
    text += " ";
    for (const char* tip : { "Clone the selected spec/query", "Edit the selected spec/query",
             "Delete the selected spec/query", "Test build the spec.",
             "Apply all specs to the database." }) {
        bool visible = false;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // Buttons are matched by how their tip starts, so text after it does not matter, and
            // one unhidden match is enough.
            if (button->toolTip().startsWith(tip) && !button->isHidden())
                visible = true;
        }
        text += visible ? tip[0] : '-';
    }
    return text;
}

std::vector<std::string> listTexts(const OVSpecListQt& dialog)
{
    std::vector<std::string> texts;
    for (QTreeWidgetItem* item : dialog.specList()->allItems())
        texts.push_back(item->text(0).toStdString());
    return texts;
}

void select(OVSpecListQt& dialog, int id)
{
    // A failed assertion leaves this helper but not the test that called it.
    QTreeWidgetItem* item = dialog.specList()->findItem(id, -1);
    ASSERT_NE(item, nullptr);
    dialog.specList()->clearSelection();
    item->setSelected(true);
    // Selecting an item from code does not emit itemClicked, so the click is sent by hand after
    // the selection it refers to is in place.
    emit dialog.specList()->itemClicked(item, 0);
}

TEST_F(SchemaDialog, EmptyDatabaseInNarrowAndWideDialogs)
{
    // Specs go first, then queries, always the one at index 0 because the lists shrink with each
    // removal. The removed object is handed over to the local pointer and freed at the end of the
    // pass.
    while (db.getQueryCount() > 0 || db.getObjectSpecCount() > 0) {
        std::unique_ptr<OVDBObject> removed;
        const int id = db.getObjectSpecCount() > 0 ? db.getObjectSpecAt(0)->getId()
                                                   : db.getQueryAt(0)->getId();
        ASSERT_EQ(db.removeObject(id, removed, false), OVErrC_ok);
    }
    const struct
    {
        // With nothing selected, 600 pixels leave room for the list with test build and apply,
        // while 900 show both panes and all five actions.
        int width;
        std::string shown;
    } cases[] = { { 600, "L- ---TA" }, { 900, "LD CEDTA" } };
    for (const auto& c : cases) {
        OVSpecListQt dialog(&db);
        dialog.resize(c.width, 500);
        ASSERT_EQ(dialog.showSpec(-1), OVErrC_ok);
        EXPECT_TRUE(listTexts(dialog).empty());
        EXPECT_TRUE(dialog.findChild<OVTextBrowserQt*>("specDetails")->toPlainText().isEmpty());
        EXPECT_TRUE(dialog.findChild<QGroupBox*>("buildBox")->isHidden());
        EXPECT_EQ(shown(dialog), c.shown) << c.width;
    }
}

TEST_F(SchemaDialog, EntriesSortedSpecsFirstAndDetailsOfTheSelection)
{
    // Zeta is added before Alpha so that the order of adding cannot pass for the sorted order.
    const int zeta = addSpec("Zeta", "baseOnly;\n")->getId();
    addSpec("Alpha", "")->getId();
    const int open = addQuery("Open", "Field: Title=T, From=E, Value=v;\n")->getId();
    OVSpecListQt dialog(&db);
    dialog.resize(900, 500);
    ASSERT_EQ(dialog.showSpec(zeta), OVErrC_ok);
    const std::vector<std::string> texts = listTexts(dialog);
    ASSERT_GE(texts.size(), 3u);
    // Plain text order is enough to put specs first, since "OS: " sorts before "Q: ".
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    EXPECT_EQ(texts.back(), "Q: Open");
    EXPECT_EQ(texts.front().rfind("OS: ", 0), 0u);
    auto* details = dialog.findChild<OVTextBrowserQt*>("specDetails");
    EXPECT_EQ(details->toPlainText(), "baseOnly;\n");
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("buildBox")->isHidden());
    select(dialog, open);
    EXPECT_EQ(details->toPlainText(), "Field: Title=T, From=E, Value=v;\n");

    // An id that names nothing any more empties the details.
    dialog.specList()->m_selected.clear();
    // The id goes straight into the list's selection, as no tree item exists that could be clicked
    // for it.
    dialog.specList()->m_selected.add(9999, -1);
    dialog.showDetails();
    EXPECT_TRUE(details->toPlainText().isEmpty());
}

TEST_F(SchemaDialog, ScriptErrorsOfTheOpenedSpecAreListed)
{
    OVObjectSpec* spec = addSpec("Task", "");
    for (const char* program :
        { "throw new Error('first');", "1 + 1;", "throw new Error('second');" }) {
        // The program starting with 1 is the one that runs cleanly; the two that throw share the
        // name "bad", so their messages must be told apart by "first" and "second".
        auto* script = new OVDBScript(program[0] == '1' ? "ok" : "bad", program);
        ASSERT_EQ(spec->addScript(script), OVErrC_ok);
        script->run(spec);
    }
    // The runs also leave pending errors. They are dropped here, so the results below have to come
    // from what the scripts themselves keep.
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    OVSpecListQt dialog(&db);
    ASSERT_EQ(dialog.showSpec(spec->getId()), OVErrC_ok);
    EXPECT_FALSE(dialog.findChild<QGroupBox*>("buildBox")->isHidden());
    const std::string& results = dialog.latestCompile();
    // Each error brings one newline, in front of its text. Two failing scripts give two, and the
    // clean one adds none.
    EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 2) << results;
    EXPECT_EQ(results.rfind("\nTask: Script bad line 1: ", 0), 0u) << results;
    EXPECT_NE(results.find("first"), std::string::npos);
    EXPECT_NE(results.find("second"), std::string::npos);
    EXPECT_EQ(dialog.findChild<QTextBrowser*>("resultsText")->toPlainText().toStdString(), results);

    // A spec whose scripts hold no error only gets selected.
    OVSpecListQt quiet(&db);
    ASSERT_EQ(quiet.showSpec(addSpec("Calm", "")->getId()), OVErrC_ok);
    EXPECT_TRUE(quiet.findChild<QGroupBox*>("buildBox")->isHidden());
}

TEST_F(SchemaDialog, NarrowDialogShowsListOrDetails)
{
    const int task = addSpec("Task", "baseOnly;\n")->getId();
    OVSpecListQt dialog(&db);
    dialog.resize(600, 500);
    ASSERT_EQ(dialog.showSpec(-1), OVErrC_ok);
    EXPECT_EQ(shown(dialog), "L- ---TA");
    // In a narrow dialog a click swaps the list for the details. Clone, edit and delete come with
    // the details, while test build and apply leave with the list.
    select(dialog, task);
    EXPECT_EQ(shown(dialog), "-D CED--");
    EXPECT_FALSE(dialog.findChild<QWidget*>("closeButtonFrame")->isHidden());
    emit dialog.findChild<QPushButton*>("closeDetailsButton")->pressed();
    EXPECT_EQ(shown(dialog), "L- ---TA");

    // Resizing alone keeps the arrangement; the next load applies the rule.
    dialog.resize(900, 500);
    EXPECT_EQ(shown(dialog), "L- ---TA");
    // Ending an editor without an id loads the list again, and this is where the new width of 900
    // takes effect.
    dialog.edit_completed(-1);
    EXPECT_EQ(shown(dialog), "LD CEDTA");

    // An editor ending with an id in a narrow dialog leaves nothing selected.
    dialog.resize(600, 500);
    select(dialog, task);
    dialog.edit_completed(task);
    EXPECT_EQ(shown(dialog), "L- ---TA");
}

TEST_F(SchemaDialog, AddAsksWhatToAdd)
{
    OvTest::BoxRecorder boxes;
    // The recorder answers the box with this caption, so the test does not wait for a user.
    boxes.pressCaption = "Cancel";
    OVSpecListQt dialog(&db);
    dialog.add_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Add");
    EXPECT_EQ(boxes.boxes[0].text, "Do you want to add a spec or a query?");
    EXPECT_EQ(boxes.boxes[0].specs,
        (std::vector<std::string> { "Object Spec", "Query", "Cancel#Escape" }));
}

TEST_F(SchemaDialog, DeleteAsksFirst)
{
    OvTest::BoxRecorder boxes;
    const int task = addSpec("Task", "")->getId();
    OVSpecListQt dialog(&db);
    dialog.resize(900, 500);
    ASSERT_EQ(dialog.showSpec(task), OVErrC_ok);
    // Declining must leave the spec in the database and selected, since the second press deletes
    // it without a new selection. Both presses ask, hence two recorded boxes.
    boxes.pressCaption = "No";
    dialog.delete_pressed();
    EXPECT_NE(db.getObjectSpec(task), nullptr);
    boxes.pressCaption = "Yes";
    dialog.delete_pressed();
    EXPECT_EQ(db.getObjectSpec(task), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(SchemaDialog, PromptFormStoresChangesAndExpandsOnlyOnOk)
{
    // Two prompts share the title "Days" on purpose: the form's field of that title must belong to
    // the first one, and the condition refers to it by the same title.
    OVQuery* query = addQuery("Late",
        "Prompt: Title=Days, Value=3;\nPrompt: Title=Days, Value=9;\n"
        "Condition: From=E, Value=n, GreaterThan=$<Days>;\n");
    ASSERT_EQ(query->parse(false), OVErrC_ok);
    ASSERT_EQ(query->getPromptCount(), 2);
    const std::string expandedBefore = query->getExpandedText();
    {
        OVQueryFormQt form(query);
        QSignalSpy closed(&form, &OVDialogQt::finished_closing);
        auto* field = form.form()->findItem("Days");
        ASSERT_NE(field, nullptr);
        static_cast<QLineEdit*>(field->fieldWidget())->setText("12");
        // The value is stored as soon as the field changes, before OK. Only the first prompt
        // becomes 12; the second keeps its 9.
        EXPECT_EQ(query->getPrompt(0)->getValue(), "12");
        EXPECT_EQ(query->getPrompt(1)->getValue(), "9");
        form.cancel_pressed();
        EXPECT_EQ(closed.count(), 1);
        // Cancel closes the form without expanding the query again, but it does not take back the
        // value already stored in the prompt.
        EXPECT_EQ(query->getExpandedText(), expandedBefore);
    }
    OVQueryFormQt form(query);
    QSignalSpy closed(&form, &OVDialogQt::finished_closing);
    form.ok_pressed();
    ASSERT_EQ(closed.count(), 1);
    // Nothing was typed into this second form. The 12 is the value kept from the cancelled one,
    // and OK is what brings it into the expanded text.
    EXPECT_NE(query->getExpandedText().find("12"), std::string::npos) << query->getExpandedText();
}

} // namespace
