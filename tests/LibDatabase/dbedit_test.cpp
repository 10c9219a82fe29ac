// The edit cycle of a plan: begin, end and cancel, captioned commits, undo and redo.
#include "dbplanfixture.h"

#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"

namespace OvDbTest {
namespace {

class DBEdit : public PlanTest
{
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        m_file = makePlan("plan.ovp", { "Ann" });
        ASSERT_EQ(openPlan(m_db, m_file), OVErrC_ok);
        m_ann = namesOf(m_db).begin()->first;
    }
    void TearDown() override
    {
        if (m_db.isLoaded())
            m_db.close();
        PlanTest::TearDown();
    }

    OVDatabase m_db { "OmvariProject" };
    std::string m_file;
    int m_ann = -1;
};

TEST_F(DBEdit, CaptionsFollowUndoAndRedoAndACommitDropsTheRedoList)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "First"), OVErrC_ok);
    ASSERT_EQ(renameUser(m_db, m_ann, "Cid", "Second"), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Second");
    EXPECT_FALSE(m_db.canRedo());

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(m_db.getUndoText(), "First");
    EXPECT_EQ(m_db.getRedoText(), "Second");

    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Cid" } }));
    ASSERT_EQ(m_db.undo(), OVErrC_ok);

    ASSERT_EQ(renameUser(m_db, m_ann, "Dan", "Third"), OVErrC_ok);
    EXPECT_FALSE(m_db.canRedo());
    EXPECT_EQ(m_db.getRedoText(), "");
    EXPECT_EQ(m_db.getUndoText(), "Third");
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(m_db.getRedoText(), "Third");
}

TEST_F(DBEdit, AnUncaptionedEndWaitsForTheNextCommit)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", ""), OVErrC_ok);
    EXPECT_FALSE(m_db.canUndo());
    const int eve = addUser(m_db, "Eve", "Add Eve");
    EXPECT_EQ(m_db.getUndoText(), "Add Eve");

    // Both changes belong to the one step.
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));
    EXPECT_EQ(m_db.getObject(eve), nullptr);
}

TEST_F(DBEdit, CancelRestoresAnExistingObjectAndRemovesANewOne)
{
    ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
    static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Bea");
    ASSERT_EQ(m_db.cancelEdit(m_ann), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));
    EXPECT_FALSE(m_db.canUndo());

    const int eve = addUser(m_db, "Eve", "");
    ASSERT_EQ(m_db.beginEdit(eve, true, -1), OVErrC_ok);
    ASSERT_EQ(m_db.cancelEdit(eve), OVErrC_ok);
    EXPECT_EQ(m_db.getObject(eve)->getState(), 'D');
    EXPECT_EQ(m_db.getUndoText(), "Cancel object creation");
}

TEST_F(DBEdit, EditStepsRefuseWhatTheyCannotEdit)
{
    ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
    Raised twice = catchRaised([&] { m_db.beginEdit(m_ann, false, -1); });
    EXPECT_NE(twice.details.find("Could not lock for ID -1"), std::string::npos);
    EXPECT_TRUE(m_db.getObject(m_ann)->isLocked());
    ASSERT_EQ(m_db.endEdit(m_ann, ""), OVErrC_ok);

    Raised missing = catchRaised([&] { m_db.endEdit(999, "x"); });
    EXPECT_EQ(missing.code, OVErrC_ObjectIdNotFound);
    EXPECT_NE(missing.details.find("Could not edit - Object ID 999 not found."), std::string::npos);

    OVDatabase unloaded("OmvariProject");
    Raised notLoaded = catchRaised([&] { unloaded.commitTransaction("x"); });
    EXPECT_EQ(notLoaded.code, OVErrC_DatabaseNotLoaded);
}

TEST_F(DBEdit, PlansWithoutFileOrReadOnlyRecordNoUndoStep)
{
    OVDatabase fileless("OmvariProject");
    ASSERT_EQ(fileless.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    ASSERT_NE(addUser(fileless, "Ann", "Add"), -1);
    EXPECT_FALSE(fileless.canUndo());

    m_db.close();
    OVDatabase reader("OmvariProject");
    ASSERT_EQ(reader.openReadOnly(m_file, true, false, "", true), OVErrC_ok);
    EXPECT_EQ(reader.commitTransaction("Nothing"), OVErrC_ok);
    EXPECT_FALSE(reader.canUndo());
    EXPECT_FALSE(fileExists(OVDatabase::makePartialPath(m_file)));
}

TEST_F(DBEdit, UndoReachesBackPastAFullSave)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "Rename"), OVErrC_ok);
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(renameUser(m_db, m_ann, "Cid", "Again"), OVErrC_ok);
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));
    EXPECT_FALSE(m_db.canUndo());
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
}

TEST_F(DBEdit, AFailedReloadLeavesThePlanAndTheIndexAsTheyWere)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "Rename"), OVErrC_ok);
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    // The base copy is what the reload reads; damage it.
    const std::string base = OVDatabase::makePartPath(m_file, true) + ".ovdbbase";
    ASSERT_TRUE(fileExists(base));
    writeFile(base, "not a plan\n");

    Raised failed = catchRaised([&] { m_db.undo(); });
    EXPECT_NE(failed.code, -1);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_TRUE(m_db.isLoaded());
    EXPECT_EQ(m_db.getUndoText(), "Rename");
    EXPECT_FALSE(m_db.canRedo());
}

TEST_F(DBEdit, DroppingUncommittedChangesReturnsToTheLastCommitAndKeepsTheHistory)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "Rename"), OVErrC_ok);
    const std::string partial = OVDatabase::makePartialPath(m_file);
    const std::string recorded = readFile(partial);
    ASSERT_EQ(renameUser(m_db, m_ann, "Cid", ""), OVErrC_ok);
    const int eve = addUser(m_db, "Eve", "");

    ASSERT_EQ(m_db.dropUncommittedChanges(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(m_db.getObject(eve), nullptr);
    EXPECT_EQ(readFile(partial), recorded);
    EXPECT_EQ(m_db.getUndoText(), "Rename");

    // The dropped changes do not come back with the next step or its undo.
    ASSERT_EQ(renameUser(m_db, m_ann, "Dan", "Again"), OVErrC_ok);
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));

    OVDatabase fileless("OmvariProject");
    ASSERT_EQ(fileless.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    EXPECT_NE(catchRaised([&] { fileless.dropUncommittedChanges(); }).code, -1);
}

// A change the plan takes in place is a step of its own that undo and redo
// pass over: it stays whatever is undone or redone before or after it, also
// when a full save came between it and the step undone (the undo reads the
// base copy from before that save), and it reaches the next open.
TEST_F(DBEdit, AChangeMadeInPlaceStaysThroughUndoRedoAndReopening)
{
    const auto renameInPlace = [this](const std::string& name) {
        static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName(name);
        m_db.getObject(m_ann)->markModified();
        return m_db.commitInPlace();
    };
    const int first = m_db.getDBIndex().getTransactionCount();
    ASSERT_EQ(renameInPlace("Zoë"), OVErrC_ok);
    EXPECT_FALSE(m_db.canUndo()) << "no undo step";
    EXPECT_NE(readFile(OVDatabase::makePartialPath(m_file))
                  .find("!Transaction!" + std::to_string(first) + ":\n@O:\n{OVDBUser\n!Name!Zoë\n"),
        std::string::npos);
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    const int eve = addUser(m_db, "Eve", "Add Eve");
    const Names both { { m_ann, "Zoë" }, { eve, "Eve" } };
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Zoë" } }));
    EXPECT_FALSE(m_db.canUndo());
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), both);

    // After the step: its undo and redo leave the change alone, and the
    // change itself is never what Undo offers.
    ASSERT_EQ(renameInPlace("Yan"), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Add Eve");
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Yan" } }));
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Yan" }, { eve, "Eve" } }));

    // Made while a step is undone, it leaves that step behind as a commit does.
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    ASSERT_EQ(renameInPlace("Xia"), OVErrC_ok);
    EXPECT_FALSE(m_db.canRedo());
    EXPECT_EQ(m_db.commitInPlace(), OVErrC_ok) << "nothing changed: nothing recorded";
    const Names last { { m_ann, "Xia" } };
    EXPECT_EQ(namesOf(m_db), last);

    // Reopened after a session that never closed, then after a save and a close.
    {
        OVDatabase recovered("OmvariProject");
        ASSERT_EQ(openPlan(recovered, m_file), OVErrC_ok);
        EXPECT_EQ(namesOf(recovered), last);
    }
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(m_db.close(), OVErrC_ok);
    OVDatabase reopened("OmvariProject");
    ASSERT_EQ(openPlan(reopened, m_file), OVErrC_ok);
    EXPECT_EQ(namesOf(reopened), last);
    ASSERT_EQ(reopened.close(), OVErrC_ok);
}

TEST_F(DBEdit, UndoAndRedoWithNothingToDoChangeNothing)
{
    const int before = m_db.getLastChangeCount();
    EXPECT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(m_db.getLastChangeCount(), before);
}

} // namespace
} // namespace OvDbTest
