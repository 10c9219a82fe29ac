// The database layer end to end: schema, edits, undo and redo, save, clipboard, close and reopen.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "LibDatabase/db/database/ovdbclipboard.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"

#include <map>

namespace OvDbTest {
namespace {

// The container is named "E", the name that both the add helper and the schema's query use to
// reach its entries.
class LayerDatabase : public OVDatabase
{
public:
    LayerDatabase()
        : OVDatabase("LayerTest")
    {
        // Members are built before the constructor body runs, so the container registered here
        // already exists.
        addContainer(&m_entries);
    }

private:
    OVDBContainer<OVDBObject> m_entries { "E" };
};

// Task's Step children are Tasks again, so entries can nest to any depth, and Owner has a starting
// value that no test code sets.
const char* const schema = "# The plan's types\n"
                           "{Default\n"
                           "$[Object] = ${Default}[];\n"
                           "}\n"
                           "{Task\n"
                           "inherits Default;\n"
                           "$<Owner> = init(\"nobody\");\n"
                           "$[Step] = ${Task}[];\n"
                           "}\n"
                           "<Everything\n"
                           "Field: Title=T, From=E, Value=Owner;\n"
                           ">\n";

// Every live object of the plan in its stored form, by id.
std::map<int, std::string> contentOf(const OVDatabase& db)
{
    // Keying by id makes two plans compare equal whatever order their objects are stored in.
    // Objects in state 'D' are left out, so a deleted one does not count as content.
    std::map<int, std::string> content;
    for (int i = 1; i < db.getObjectCount(); ++i) {
        const OVDBObject* object = db.getObjectAt(i);
        if (object->getState() != 'D')
            content[object->getId()] = textOf(*object);
    }
    return content;
}

class DBLayer : public PlanTest
{
protected:
    // Without a parent the entry goes directly under the database, with an empty child name;
    // otherwise it becomes a "Step" of the parent. Each call is one undo step named by the
    // caption. The database holds the entry afterwards, so callers must not delete the pointer
    // returned.
    TestEntry* add(
        LayerDatabase& db, OVDBObject* parent, const std::string& name, const std::string& caption)
    {
        auto* entry = new TestEntry;
        entry->setName(name);
        const int task = db.findObjectSpec("Task")->getId();
        EXPECT_EQ(
            db.addObject(entry, parent ? parent : &db, "E", parent ? "Step" : "", task, caption),
            OVErrC_ok);
        return entry;
    }
};

TEST_F(DBLayer, APlanKeepsEverythingThroughEditsUndoClipboardAndReopen)
{
    const std::string plan = path("plan.ovp");
    const std::string types = path("types.def");
    writeFile(types, schema);

    LayerDatabase db;
    ASSERT_EQ(db.openWritable(plan, true, "", false, false, false, types, false), OVErrC_ok);
    ASSERT_TRUE(fileExists(plan));
    const OVObjectSpec* task = db.findObjectSpec("Task");
    ASSERT_NE(task, nullptr);
    // The first child of Task is Step, whose type is Task itself, so the reference to the type
    // being defined must resolve.
    EXPECT_EQ(task->getChild(0)->getSpecId(), task->getId());
    EXPECT_EQ(db.getSpecId(), db.findObjectSpec("TopLevel")->getId());
    ASSERT_NE(db.findQuery("Everything"), nullptr);
    EXPECT_EQ(db.findQuery("Everything")->getFieldCount(), 1);

    // Edits, each its own step.
    advance(5);
    TestEntry* project = add(db, nullptr, "Project", "Add project");
    const int projectId = project->getId();
    // The helper sets only the name, so this value can come only from the init in the schema.
    EXPECT_EQ(project->findVariable("Owner")->getValue(), "nobody");
    const int stepId = add(db, project, "Draft", "Add step")->getId();
    ASSERT_EQ(renameUser(db, stepId, "Design", "Rename step"), OVErrC_ok);
    EXPECT_EQ(db.getUndoText(), "Rename step");

    // The first undo takes back the rename, the second the addition, so the step is gone; two
    // redos bring back both. The step is looked up by id each time, since undoing its addition
    // takes the object out of the plan.
    ASSERT_EQ(db.undo(), OVErrC_ok);
    EXPECT_EQ(static_cast<OVDBUser*>(db.getObject(stepId))->getName(), "Draft");
    EXPECT_EQ(db.getRedoText(), "Rename step");
    ASSERT_EQ(db.undo(), OVErrC_ok);
    EXPECT_EQ(db.getObject(stepId), nullptr);
    ASSERT_EQ(db.redo(), OVErrC_ok);
    ASSERT_EQ(db.redo(), OVErrC_ok);
    EXPECT_EQ(static_cast<OVDBUser*>(db.getObject(stepId))->getName(), "Design");
    // Everything up to here is in the plan file; the paste and the cut below are not, and are what
    // reopening has to recover.
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);

    // Copy the step and paste it beside itself; cut the copy.
    advance(5);
    OVDBClipboard clipboard(&db);
    ASSERT_EQ(clipboard.readClipboardFile(), OVErrC_ok);
    std::unique_ptr<OVDBObject> copy;
    ASSERT_EQ(db.duplicateObject(stepId, copy), OVErrC_ok);
    // The duplicate is not yet part of the plan; release hands it from the local pointer to the
    // clipboard's list.
    clipboard.getObjects().add(copy.release());
    OVPtrArray<OVDBObject> pasted(false);
    OVDBObject* parent = db.getObject(projectId);
    ASSERT_EQ(clipboard.paste(parent, pasted, "Step"), OVErrC_ok);
    ASSERT_EQ(pasted.count(), 1);
    const int pastedId = pasted[0]->getId();
    // The original is still in the plan, so the copy needs an id of its own. A cut object, pasted
    // at the end of the test, keeps its id instead.
    EXPECT_NE(pastedId, stepId);
    EXPECT_EQ(db.getUndoText(), "Paste objects");
    EXPECT_EQ(parent->countChildren("Step"), 2);

    std::unique_ptr<OVDBObject> cut;
    // The removed object comes out through cut and replaces the earlier copy on the clipboard. The
    // clipboard file is written before the commit closes the removal as the step "Cut".
    ASSERT_EQ(db.removeObject(pastedId, cut, false), OVErrC_ok);
    clipboard.getObjects().clear();
    clipboard.getObjects().add(cut.release());
    clipboard.setNotifyOverwrite(true);
    ASSERT_EQ(clipboard.writeClipboardFile(), OVErrC_ok);
    ASSERT_EQ(db.commitTransaction("Cut"), OVErrC_ok);

    // Closed with unsaved steps: the next open recovers them.
    const std::map<int, std::string> before = contentOf(db);
    ASSERT_EQ(db.close(), OVErrC_ok);

    LayerDatabase reopened;
    ASSERT_EQ(openPlan(reopened, plan), OVErrC_ok);
    EXPECT_EQ(contentOf(reopened), before);
    // No types file is passed on this open, so the definition has to come back from the plan's own
    // files. The text is the body alone, without the name and braces.
    EXPECT_EQ(reopened.findObjectSpec("Task")->getText(),
        "inherits Default;\n$<Owner> = init(\"nobody\");\n$[Step] = ${Task}[];\n");
    ASSERT_NE(reopened.findQuery("Everything"), nullptr);
    // The three are Default and Task from the schema and TopLevel, which the schema does not
    // define.
    EXPECT_EQ(reopened.getObjectSpecCount(), 3);

    // The cut step is still on the clipboard, and pastes back under its id.
    OVDBClipboard restarted(&reopened);
    ASSERT_EQ(restarted.readClipboardFile(), OVErrC_ok);
    // This clipboard is a new object, so that its contents were cut, not copied, must have come
    // through the clipboard file.
    EXPECT_TRUE(restarted.hasCutObjects());
    ASSERT_EQ(restarted.paste(reopened.getObject(projectId), pasted, "Step"), OVErrC_ok);
    EXPECT_EQ(pasted[0]->getId(), pastedId);
    EXPECT_EQ(static_cast<OVDBUser*>(pasted[0])->getName(), "Design");
    // The original step and the restored one: the cut had left a single child.
    EXPECT_EQ(reopened.getObject(projectId)->countChildren("Step"), 2);
    reopened.close();
}

} // namespace
} // namespace OvDbTest
