// The manager window's routing of notification clicks and its schema command.
#include "dbqtfixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovspeclistqt.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibObject/object/ovidlist.h"

namespace OvDbQtTest {
namespace {

// Records what the window asks its hooks to select.
class RoutingWindow : public OVDBManagerQt
{
public:
    using OVDBManagerQt::OVDBManagerQt;
    // Each call adds one inner list, so a call with no ids leaves an empty list and can be told
    // from no call at all.
    int selectNotified(OVIdList* ids) override
    {
        selections.push_back(ids->getIds());
        return OVErrC_ok;
    }
    int notificationTriggered(int id) override
    {
        triggered.push_back(id);
        return OVErrC_ok;
    }
    int notificationContext(QPoint point, int id) override
    {
        contexts.push_back({ point.x(), point.y(), id });
        return OVErrC_ok;
    }
    std::vector<std::vector<int>> selections;
    std::vector<int> triggered;
    std::vector<std::vector<int>> contexts; // x, y, id
};

class RoutingTest : public PlanQtTest
{
protected:
    // An entry whose one script failed when it ran.
    Entry* faulty(const std::string& name)
    {
        // The script's throw leaves an error text behind, and that text is what makes the script
        // count as faulty. The checks are EXPECTs because an ASSERT cannot be used in a function
        // that returns a value.
        Entry* owner = entry(nullptr, name);
        EXPECT_EQ(owner->addScript(new OVDBScript("bad", "throw 'broken';")), OVErrC_ok);
        owner->getScript(0)->run(owner);
        EXPECT_FALSE(owner->getScript(0)->getErrorText().empty());
        return owner;
    }
    static OVIdList idList(std::initializer_list<int> ids)
    {
        OVIdList list;
        for (int id : ids)
            list.add(id, -1);
        return list;
    }
};

TEST_F(RoutingTest, TheAttachedBarCarriesTheListsSignalsToTheHooks)
{
    RoutingWindow window(&db);
    OVNotifyBarQt bar;
    ASSERT_EQ(window.attachNotifyBar(&bar, ""), OVErrC_ok);
    OVNotifyListQt* list = window.getNotifyListQt();
    // -101 is one of the window's own ids and is dropped, yet the hook is still called, with an
    // empty list.
    emit list->select_list(idList({ -101 }));
    emit list->activate_item(7);
    emit list->context_required(QPoint(3, 4), 8);
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { {} }));
    EXPECT_EQ(window.triggered, std::vector<int> { 7 });
    EXPECT_EQ(window.contexts, (std::vector<std::vector<int>> { { 3, 4, 8 } }));
    // A top-level widget that was never shown counts as hidden, so without this show the check
    // below would pass whatever the signal did.
    bar.show();
    emit list->updated();
    EXPECT_TRUE(bar.isHidden()) << "an empty list hides the bar";
    // The window lets go of the plan while both still exist.
    window.releaseDatabase();
}

TEST_F(RoutingTest, SelectionsDropTheWindowsOwnIdsAndNameTheFaultyScriptsObject)
{
    RoutingWindow window(&db);
    window.notify_selected(idList({ -101 }));
    // Only the 7 reaches the hook; -100 belongs to the window.
    window.notify_selected(idList({ -100, 7 }));
    const int owner = faulty("owner")->getId();
    // -102 stands for the faulty script and is replaced by the id of the object that holds it, so
    // that object has to be made faulty first.
    window.notify_selected(idList({ -102 }));
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { {}, { 7 }, { owner } }));
    window.releaseDatabase();
}

TEST_F(RoutingTest, AnObjectsFaultyScriptIsSelectedAndEditedAsOneStep)
{
    RoutingWindow window(&db);
    window.notify_triggered(-102);
    EXPECT_TRUE(window.selections.empty()) << "no faulty script: nothing happens";

    Entry* owner = faulty("owner");
    // Saved here so that the modified state checked below can come only from the script's edit.
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    bool paused = false;
    // The answer is set up before the click, because the editor is modal and notify_triggered
    // returns only after it has closed. An ASSERT that fails in here leaves just this function.
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<OVScriptEditQt*>(widget);
        ASSERT_NE(editor, nullptr);
        // Read while the editor is open; after the call the pause is already over.
        paused = window.isUpdatePaused();
        editor->scriptField()->setPlainText("var fixed = 1;");
        editor->ok_pressed();
    });
    window.notify_triggered(-102);
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { { owner->getId() } }));
    EXPECT_TRUE(paused) << "the update cycle waits for the editor";
    EXPECT_FALSE(window.isUpdatePaused());
    EXPECT_EQ(owner->getScript(0)->getScript(), "var fixed = 1;");
    // Ok has also cleared the error, so the script no longer counts as faulty.
    EXPECT_TRUE(owner->getScript(0)->getErrorText().empty());
    EXPECT_TRUE(db.isModified()) << "the edit is a change of the plan";
    EXPECT_EQ(db.getUndoText(), "Edit Script");

    // Cancel leaves the live script as it was.
    owner->getScript(0)->setScript("throw 'again';");
    // The edit cleared the error, and without a new one the next click would find no faulty script
    // and open nothing.
    owner->getScript(0)->run(owner);
    OvTest::answerModal([](QWidget* widget) {
        auto* editor = qobject_cast<OVScriptEditQt*>(widget);
        ASSERT_NE(editor, nullptr);
        editor->scriptField()->setPlainText("typed");
        editor->cancel_pressed();
    });
    window.notify_triggered(-102);
    EXPECT_EQ(owner->getScript(0)->getScript(), "throw 'again';");
    window.releaseDatabase();
}

TEST_F(RoutingTest, AnEntryTypesFaultyScriptOpensTheSchemaDialog)
{
    RoutingWindow window(&db);
    const int taskSpec = spec("Task", "");
    OVObjectSpec* task = db.getObjectSpec(taskSpec);
    // The first cycle resolved the types; a text changed since is not yet.
    ASSERT_EQ(window.recalculate(), OVErrC_ok);
    task->setText("$<Later> = init(\"x\");\n");
    ASSERT_EQ(task->addScript(new OVDBScript("bad", "throw 'broken';")), OVErrC_ok);
    // The script belongs to the entry type but runs on an entry of that type.
    task->getScript(0)->run(entry(nullptr, "a task", "", taskSpec));
    ASSERT_FALSE(task->getScript(0)->getErrorText().empty());
    ASSERT_EQ(window.recalculate(), OVErrC_ok);
    // Shows that an ordinary cycle leaves the changed text unresolved. Without this check, finding
    // Later at the end would prove nothing about the schema dialog.
    ASSERT_EQ(task->findVarSpec("Later"), nullptr);

    window.notify_selected(idList({ -102 }));
    bool opened = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<OVSpecListQt*>(widget);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        dialog->cancelDialog();
    });
    window.notify_triggered(-102);
    EXPECT_TRUE(opened);
    // The single empty list comes from notify_selected above; the click itself selects nothing.
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { {} }))
        << "an entry type's script adds no object to select";
    // Opening the dialog through the script asks no question about saving, unlike the schema
    // command.
    EXPECT_TRUE(boxes.boxes.empty());
    // The dialog was cancelled, and still this cycle resolves the types.
    ASSERT_EQ(window.recalculate(), OVErrC_ok);
    EXPECT_NE(task->findVarSpec("Later"), nullptr) << "the next cycle resolves the types again";
    window.releaseDatabase();
}

TEST_F(RoutingTest, TheSchemaCommandOffersASaveOfAChangedPlanFirst)
{
    RoutingWindow window(&db);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const struct
    {
        bool change;
        const char* answer;
        size_t asked;
        bool savedAfter;
    } cases[] = { { false, "", 0, true }, { true, "No", 1, false }, { true, "Yes", 1, true } };
    // The order matters, as the cases share one plan: the first needs it just saved, No leaves it
    // changed, and Yes in the last case saves that change together with the new one.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.change ? "changed, " : "unchanged, ") + c.answer);
        if (c.change)
            entry(nullptr, "unsaved");
        boxes.boxes.clear();
        boxes.pressCaption = c.answer;
        // No case expects 99, so a dialog that never opens fails the check instead of passing as
        // "not asked".
        size_t askedBeforeOpening = 99;
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<OVSpecListQt*>(widget);
            ASSERT_NE(dialog, nullptr);
            // Counted while the dialog is open, which proves that the question came before it and
            // not after.
            askedBeforeOpening = boxes.boxes.size();
            dialog->cancelDialog();
        });
        window.notify_triggered(-101);
        EXPECT_EQ(askedBeforeOpening, c.asked);
        ASSERT_EQ(boxes.boxes.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes[0].title + ": " + boxes.boxes[0].text,
                "Spec Edit: Do you want to save a copy of your data before you modify the specs?");
        }
        // After No the plan is still modified; after Yes, or with nothing changed, it is not.
        EXPECT_EQ(db.isModified(), !c.savedAfter);
    }
    window.releaseDatabase();
}

} // namespace
} // namespace OvDbQtTest
