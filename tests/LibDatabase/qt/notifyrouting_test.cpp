// The manager window's routing of notification clicks and its schema command.
#include "dbqtfixture.h"

#include "LibDatabase/db/ovdbscript.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovspeclistqt.h"
#include "LibGui/qt/ovtexteditqt.h"
#include "LibObject/object/ovidlist.h"

namespace OvDbQtTest {
namespace {

// Records what the window asks its hooks to select.
class RoutingWindow : public OVDBManagerQt
{
public:
    using OVDBManagerQt::OVDBManagerQt;
    int selectNotified(OVIdList* ids) override
    {
        selections.push_back(ids->getIds());
        return OVErrC_ok;
    }
    std::vector<std::vector<int>> selections;
};

class RoutingTest : public PlanQtTest
{
protected:
    // An entry whose one script failed when it ran.
    Entry* faulty(const std::string& name)
    {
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

TEST_F(RoutingTest, SelectionsDropTheWindowsOwnIdsAndNameTheFaultyScriptsObject)
{
    RoutingWindow window(&db);
    window.notify_selected(idList({ -101 }));
    window.notify_selected(idList({ -100, 7 }));
    const int owner = faulty("owner")->getId();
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
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    bool paused = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<OVScriptEditQt*>(widget);
        ASSERT_NE(editor, nullptr);
        paused = window.isUpdatePaused();
        editor->scriptField()->setPlainText("var fixed = 1;");
        editor->ok_pressed();
    });
    window.notify_triggered(-102);
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { { owner->getId() } }));
    EXPECT_TRUE(paused) << "the update cycle waits for the editor";
    EXPECT_FALSE(window.isUpdatePaused());
    EXPECT_EQ(owner->getScript(0)->getScript(), "var fixed = 1;");
    EXPECT_TRUE(owner->getScript(0)->getErrorText().empty());
    EXPECT_TRUE(db.isModified()) << "the edit is a change of the plan";

    // Cancel leaves the live script as it was.
    owner->getScript(0)->setScript("throw 'again';");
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
    ASSERT_EQ(task->addScript(new OVDBScript("bad", "throw 'broken';")), OVErrC_ok);
    task->getScript(0)->run(entry(nullptr, "a task", "", taskSpec));
    ASSERT_FALSE(task->getScript(0)->getErrorText().empty());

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
    EXPECT_EQ(window.selections, (std::vector<std::vector<int>> { {} }))
        << "an entry type's script adds no object to select";
    EXPECT_TRUE(boxes.boxes.empty());
    window.releaseDatabase();
}

TEST_F(RoutingTest, TheSchemaCommandOffersASaveOfAChangedPlanFirst)
{
    RoutingWindow window(&db);
    entry(nullptr, "unsaved");
    ASSERT_TRUE(db.isModified());
    bool opened = false;
    boxes.pressCaption = "No";
    OvTest::answerModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<OVSpecListQt*>(widget);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        dialog->cancelDialog();
    });
    window.notify_triggered(-101);
    EXPECT_TRUE(opened);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title + ": " + boxes.boxes[0].text,
        "Spec Edit: Do you want to save a copy of your data before you modify the specs?");
    window.releaseDatabase();
}

} // namespace
} // namespace OvDbQtTest
