// The edit cycle of a plan: begin, end and cancel, captioned commits, undo and redo.
#include "dbplanfixture.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "tests/common/errorscope.h"
#include "tests/common/filefaults.h"

#include <functional>
#include <memory>
#include <sstream>

namespace OvDbTest {
namespace {

class DBEdit : public PlanTest
{
protected:
    // What the box of the newest pending error says; none is left pending.
    static std::string pendingMessage()
    {
        EXPECT_TRUE(OVError::instance()->hasPendingError());
        const std::string said = OVError::instance()->pendingAspect(1);
        OvTest::dropPendingErrors();
        return said;
    }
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

// An id held from a mark names its object until something gives that id to another: the Undo of
// the step that added it (the next addition takes it), the take-back of additions not committed,
// a close; an Undo or a Redo of a step that added nothing, and a Redo, give no id again, and ids
// older than what was taken back stay kept.
TEST_F(DBEdit, AnIdHeldFromAMarkIsKeptUntilThePlanCanGiveItToAnotherObject)
{
    const int bea = addUser(m_db, "Bea", "Add Bea");
    ASSERT_GT(bea, m_ann);
    std::size_t mark = m_db.idMark();
    ASSERT_EQ(renameUser(m_db, m_ann, "Ann B", "Rename"), OVErrC_ok);
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_TRUE(m_db.idKeptSince(bea, mark)) << "an Undo and a Redo of a rename";
    ASSERT_EQ(m_db.undo(), OVErrC_ok);

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(m_db.getObject(bea), nullptr);
    EXPECT_FALSE(m_db.idKeptSince(bea, mark)) << "the Undo of its addition";
    EXPECT_TRUE(m_db.idKeptSince(m_ann, mark));
    EXPECT_EQ(addUser(m_db, "Cid", "Add Cid"), bea) << "the next addition takes the id";
    mark = m_db.idMark();
    EXPECT_TRUE(m_db.idKeptSince(bea, mark)) << "a mark taken since";

    m_db.beginAdditions(nullptr);
    const int dan = addUser(m_db, "Dan", std::string());
    ASSERT_GT(dan, bea);
    ASSERT_EQ(m_db.takeBackAdditions(), OVErrC_ok);
    EXPECT_FALSE(m_db.idKeptSince(dan, mark)) << "additions taken back";
    EXPECT_TRUE(m_db.idKeptSince(bea, mark));

    mark = m_db.idMark();
    ASSERT_EQ(m_db.close(), OVErrC_ok);
    ASSERT_EQ(openPlan(m_db, m_file), OVErrC_ok);
    EXPECT_FALSE(m_db.idKeptSince(m_ann, mark)) << "a close";
}

// An edit ended with nothing changed, whatever was done on the way, records no step: the Redo
// list stays, the partial-change file gains nothing and a saved plan needs no save.
TEST_F(DBEdit, AnEditThatChangesNothingMakesNoStepAndKeepsTheRedoList)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "Rename"), OVErrC_ok);
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    const std::string partial = readFile(OVDatabase::makePartialPath(m_file));
    const struct
    {
        const char* name;
        std::function<void(OVDBUser&)> change;
    } unchanged[] = {
        { "nothing done", [](OVDBUser&) {} },
        { "marked modified", [](OVDBUser& user) { user.markModified(); } },
        { "changed and set back",
            [](OVDBUser& user) {
                user.setName("Cid");
                user.markModified();
                user.setName("Ann");
                user.markModified();
            } },
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
        c.change(*static_cast<OVDBUser*>(m_db.getObject(m_ann)));
        ASSERT_EQ(m_db.endEdit(m_ann, "Edit"), OVErrC_ok);
        EXPECT_FALSE(m_db.getObject(m_ann)->isLocked());
        EXPECT_EQ(m_db.getRedoText(), "Rename");
        EXPECT_FALSE(m_db.canUndo());
        EXPECT_FALSE(m_db.needsSave());
        EXPECT_EQ(readFile(OVDatabase::makePartialPath(m_file)), partial);
    }

    ASSERT_EQ(renameUser(m_db, m_ann, "Dan", "Edit"), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Edit");
    EXPECT_FALSE(m_db.canRedo());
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
    EXPECT_EQ(m_db.getObject(eve), nullptr);
    EXPECT_FALSE(m_db.canUndo());
}

// The plan as a save would write it, and as its files hold it.
struct PlanState
{
    std::string text, planFile, partialFile, undoText;
    bool modified = false;
};

void expectSame(const PlanState& now, const PlanState& before)
{
    EXPECT_EQ(now.text, before.text);
    EXPECT_EQ(now.planFile, before.planFile);
    EXPECT_EQ(now.partialFile, before.partialFile);
    EXPECT_EQ(now.undoText, before.undoText);
    EXPECT_EQ(now.modified, before.modified);
}

// A new object whose edit is cancelled leaves no trace: no tombstone, no id used, no step, and
// the plan byte for byte as before, whether it was changed before the cancel or not and
// whether the plan had unsaved changes; a new object already recorded (here by a step taken
// in place) is deleted in a step of its own.
TEST_F(DBEdit, ACancelledNewObjectLeavesThePlanByteForByte)
{
    const auto state = [&] {
        PlanState now;
        std::ostringstream out;
        EXPECT_EQ(m_db.writeDatabaseStream(out, 0, false, ""), OVErrC_ok);
        now.text = out.str();
        now.planFile = readFile(m_file);
        const std::string partial = OVDatabase::makePartialPath(m_file);
        now.partialFile = fileExists(partial) ? readFile(partial) : "(none)";
        now.undoText = m_db.getUndoText();
        now.modified = m_db.isModified();
        return now;
    };
    const struct
    {
        const char* name;
        bool saved; // no unsaved change before the new object
        bool changed; // the new object is changed before the cancel
    } cases[] = {
        { "untouched, saved plan", true, false },
        { "changed, saved plan", true, true },
        { "untouched, unsaved plan", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(renameUser(m_db, m_ann, c.name, "Rename"), OVErrC_ok);
        if (c.saved) {
            ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
        }
        advance(60);
        const PlanState before = state();
        const int eve = addUser(m_db, "Eve", "");
        ASSERT_EQ(m_db.beginEdit(eve, true, -1), OVErrC_ok);
        if (c.changed)
            static_cast<OVDBUser*>(m_db.getObject(eve))->setName("Eva");
        ASSERT_EQ(m_db.cancelEdit(eve), OVErrC_ok);
        EXPECT_EQ(m_db.getObject(eve), nullptr);
        expectSame(state(), before);
        // The id is free for the next object.
        const int next = addUser(m_db, "Fay", "Add Fay");
        EXPECT_EQ(next, eve);
        ASSERT_EQ(m_db.undo(), OVErrC_ok);
        EXPECT_EQ(m_db.getUndoText(), "Rename");
    }

    const int eve = addUser(m_db, "Eve", "");
    ASSERT_EQ(m_db.beginEdit(eve, true, -1), OVErrC_ok);
    ASSERT_EQ(m_db.commitInPlace(), OVErrC_ok);
    ASSERT_EQ(m_db.cancelEdit(eve), OVErrC_ok);
    EXPECT_EQ(m_db.getObject(eve)->getState(), 'D');
    EXPECT_EQ(m_db.getUndoText(), "Cancel object creation");
}

// An edit cancelled without a change leaves the plan unmodified and nothing to commit.
TEST_F(DBEdit, AnEditCancelledUnchangedLeavesThePlanUnmodified)
{
    ASSERT_EQ(m_db.saveDatabase(false, false), OVErrC_ok);
    advance(60);
    ASSERT_FALSE(m_db.isModified());
    ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
    ASSERT_EQ(m_db.cancelEdit(m_ann), OVErrC_ok);
    EXPECT_FALSE(m_db.isModified());
    EXPECT_FALSE(m_db.hasUncommittedChanges());
}

// A step taken in place holds only the fields it changed: replayed over the plan with the step
// before it undone, it gives that step's change back to nobody.  The same after a reopening.
TEST_F(DBEdit, AStepTakenInPlaceKeepsOnlyItsOwnFieldsThroughUndoAndRedo)
{
    const auto hours = [&] {
        const OVVariable* variable = m_db.getObject(m_ann)->findVariable("Hours");
        return variable ? variable->getValue() : std::string("none");
    };
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "Rename"), OVErrC_ok);
    m_db.getObject(m_ann)->addVariable(new OVVariable("Hours", "3", true));
    m_db.getObject(m_ann)->markModified();
    ASSERT_EQ(m_db.commitInPlace(), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Rename");

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));
    EXPECT_EQ(hours(), "3");
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(hours(), "3");

    // A second step in place on top of the first, then a reopening from the files.
    m_db.getObject(m_ann)->findVariable("Hours")->setValue("5", true);
    m_db.getObject(m_ann)->markModified();
    ASSERT_EQ(m_db.commitInPlace(), OVErrC_ok);
    ASSERT_EQ(m_db.close(), OVErrC_ok);
    ASSERT_EQ(openPlan(m_db, m_file), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(hours(), "5");
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Ann" } }));
    EXPECT_EQ(hours(), "5");
}

// Fields recorded in place while other changes wait for their step are a step of their own: the
// undo of the step that follows takes back only the other changes, a redo gives them back, the
// files give the same after a reopening, and fields the files hold as they stand write nothing.
TEST_F(DBEdit, FieldsCommittedInPlaceOutliveTheUndoOfTheStepAroundThem)
{
    const auto hours = [&] {
        const OVVariable* variable = m_db.getObject(m_ann)->findVariable("Hours");
        return variable ? variable->getValue() : std::string("none");
    };
    const std::string partial = OVDatabase::makePartialPath(m_file);
    m_db.getObject(m_ann)->addVariable(new OVVariable("Hours", "3", true));
    static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Bea");
    m_db.getObject(m_ann)->markModified();
    ASSERT_EQ(m_db.commitFieldsInPlace(*m_db.getObject(m_ann), { "Name" }), OVErrC_ok);
    const std::string written = readFile(partial);
    EXPECT_NE(written.find("!Field!Name\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Hours"), std::string::npos) << written;
    ASSERT_EQ(m_db.commitFieldsInPlace(*m_db.getObject(m_ann), { "Name" }), OVErrC_ok);
    EXPECT_EQ(readFile(partial), written);
    ASSERT_EQ(m_db.commitTransaction("Hours"), OVErrC_ok);

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(hours(), "none");
    ASSERT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(hours(), "3");
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    ASSERT_EQ(m_db.close(), OVErrC_ok);
    ASSERT_EQ(openPlan(m_db, m_file), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
    EXPECT_EQ(hours(), "none");
}

// Fields kept in place for many objects at once are one step of one write, made from the objects
// alone: an object the files hold takes them at every replay, past the undo of the step after
// them; one the files do not hold yet (its addition waits for a commit) comes with that commit,
// and the undo of the commit removes it as ever.  The files give the same after a reopening.
TEST_F(DBEdit, FieldsKeptInPlaceForManyObjectsAreOneStepThatOutlivesTheUndoAfterIt)
{
    const std::string partial = OVDatabase::makePartialPath(m_file);
    const int cid = addUser(m_db, "Cid", "");
    ASSERT_GE(cid, 0);
    static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Bea");
    m_db.getObject(m_ann)->markModified();
    static_cast<OVDBUser*>(m_db.getObject(cid))->setName("Cy");
    const std::string before = readFile(partial);
    ASSERT_EQ(m_db.keepFieldsInPlace({ m_db.getObject(m_ann), m_db.getObject(cid) }, { "Name" }),
        OVErrC_ok);
    const std::string step = readFile(partial).substr(before.size());
    EXPECT_EQ(step.find("!Transaction!"), step.rfind("!Transaction!")) << step;
    EXPECT_NE(step.find("!FieldsOf!" + std::to_string(cid)), std::string::npos) << step;
    ASSERT_EQ(m_db.commitTransaction("Cid"), OVErrC_ok);

    const Names both { { m_ann, "Bea" }, { cid, "Cy" } };
    for (const bool reopened : { false, true }) {
        SCOPED_TRACE(reopened ? "reopened" : "open");
        if (reopened) {
            ASSERT_EQ(m_db.close(), OVErrC_ok);
            ASSERT_EQ(openPlan(m_db, m_file), OVErrC_ok);
        }
        EXPECT_EQ(namesOf(m_db), both);
        ASSERT_EQ(m_db.undo(), OVErrC_ok);
        EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Bea" } }));
        ASSERT_EQ(m_db.redo(), OVErrC_ok);
        EXPECT_EQ(namesOf(m_db), both);
    }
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
    // The step holds the fields it changed, not the whole object.
    const std::string partial = readFile(OVDatabase::makePartialPath(m_file));
    EXPECT_NE(partial.find("!Transaction!" + std::to_string(first) + ":\n!FieldsOf!"
                  + std::to_string(m_ann) + "\n!Field!Name\n"),
        std::string::npos)
        << partial;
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

// A step taken in place finds the text the files give its object wherever the last whole read or
// write of the plan put the object's block: in the plan file as opened, in the base copy that a
// save made of it, in the base copy that the first save of a plan made in this session wrote, after
// an undo read the files again, and when the plan was read in pieces smaller than a block.  The
// step records the one field it changed, and an undo of the step before it takes back that step
// alone.
TEST_F(DBEdit, AStepTakenInPlaceFindsTheCommittedTextWhereverTheFilesHoldIt)
{
    const struct
    {
        const char* name;
        bool created; // made in this session: its first save is its base copy
        bool saved; // a save between the steps moves the second user's block
        bool readAgain; // an undo and a redo read the files again
        size_t piece; // the piece a whole read takes at a time; 0: the usual
    } cases[] = {
        { "opened", false, false, false, 0 },
        { "opened and saved", false, true, false, 0 },
        { "made in this session and saved", true, true, false, 0 },
        { "read again by an undo", false, true, true, 0 },
        { "read in small pieces", false, true, true, 24 },
    };
    const auto hours = [](const OVDatabase& db, int id) {
        const OVVariable* variable = db.getObject(id)->findVariable("Hours");
        return variable ? variable->getValue() : std::string("none");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t usual = c.piece > 0 ? setPlanReadPiece(c.piece) : 0;
        const std::string file = path(std::string(c.name) + ".ovp");
        OVDatabase db("OmvariProject");
        if (c.created) {
            ASSERT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
            ASSERT_GE(addUser(db, "Ann", "Add Ann"), 0);
            ASSERT_GE(addUser(db, "Bob", "Add Bob"), 0);
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        } else {
            ASSERT_EQ(
                openPlan(db, makePlan(std::string(c.name) + ".ovp", { "Ann", "Bob" })), OVErrC_ok);
        }
        const Names users = namesOf(db);
        ASSERT_EQ(users.size(), 2u);
        const int ann = users.begin()->first;
        const int bob = users.rbegin()->first;
        ASSERT_EQ(renameUser(db, ann, "Annabelle Longer", "Rename Ann"), OVErrC_ok);
        if (c.saved) {
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        }
        if (c.readAgain) {
            ASSERT_EQ(db.undo(), OVErrC_ok);
            ASSERT_EQ(db.redo(), OVErrC_ok);
        }
        ASSERT_EQ(renameUser(db, bob, "Bea", "Rename Bob"), OVErrC_ok);
        db.getObject(bob)->addVariable(new OVVariable("Hours", "3", true));
        db.getObject(bob)->markModified();
        ASSERT_EQ(db.commitInPlace(), OVErrC_ok);

        const std::string partial = readFile(OVDatabase::makePartialPath(file));
        const std::string step = partial.substr(partial.rfind("!Transaction!"));
        EXPECT_NE(step.find("\n!FieldsOf!" + std::to_string(bob) + "\n"), std::string::npos)
            << step;
        EXPECT_EQ(step.find("!Field!", step.find("!Field!") + 1), std::string::npos) << step;
        ASSERT_EQ(db.getUndoText(), "Rename Bob");
        ASSERT_EQ(db.undo(), OVErrC_ok);
        EXPECT_EQ(namesOf(db), (Names { { ann, "Annabelle Longer" }, { bob, "Bob" } }));
        EXPECT_EQ(hours(db, bob), "3");
        ASSERT_EQ(db.close(), OVErrC_ok);
        if (c.piece > 0)
            setPlanReadPiece(usual);
    }
}

TEST_F(DBEdit, UndoAndRedoWithNothingToDoChangeNothing)
{
    const int before = m_db.getLastChangeCount();
    EXPECT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(m_db.redo(), OVErrC_ok);
    EXPECT_EQ(m_db.getLastChangeCount(), before);
}

// A disk that fills stops the step's write, to the partial-change file or to
// the index: the edit stays open with its entry locked, and the same Ok once
// there is room writes it as one step, which a reopen replays and Undo takes
// back.  A Cancel after such a failure gives back the entry as it was.
TEST_F(DBEdit, AnEditWhoseStepCannotBeWrittenStaysOpenForItsRetry)
{
    ASSERT_EQ(renameUser(m_db, m_ann, "Bea", "First"), OVErrC_ok);
    const std::string partial = OVDatabase::makePartialPath(m_file);
    const std::string index = OVDatabase::makePartPath(m_file, true) + ".ovdbindex";
    const std::pair<std::string, std::string> stopped[]
        = { { ".bpu", partial }, { ".ovdbindex", index } };
    for (const auto& [part, file] : stopped) {
        SCOPED_TRACE(part);
        const std::string partialBefore = readFile(partial);
        const int steps = m_db.getDBIndex().getTransactionCount();
        ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
        static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Cid" + part);
        m_db.getObject(m_ann)->markModified();
        int status = OVErrC_ok;
        Raised full;
        {
            OvTest::FileFaults faults;
            faults.failWrites(part, ENOSPC);
            OVFileIO::resetLastFailure();
            full = catchRaised([&] { status = m_db.endEdit(m_ann, "Rename"); });
            EXPECT_GT(faults.failedWrites, 0);
        }
        EXPECT_EQ(full.details, "Failed write of " + file);
        EXPECT_EQ(severityOf(status), OVSeverityUser);
        EXPECT_EQ(OVFileIO::lastFailure(), ENOSPC);
        EXPECT_TRUE(m_db.getObject(m_ann)->isLocked());
        EXPECT_EQ(readFile(partial), partialBefore);
        EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps);

        ASSERT_EQ(m_db.endEdit(m_ann, "Rename"), OVErrC_ok);
        EXPECT_FALSE(m_db.getObject(m_ann)->isLocked());
        EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps + 1);
    }
    ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
    static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Dan");
    m_db.getObject(m_ann)->markModified();
    {
        OvTest::FileFaults faults;
        faults.failWrites(".bpu", ENOSPC);
        EXPECT_NE(catchRaised([&] { m_db.endEdit(m_ann, "Rename"); }).code, -1);
    }
    ASSERT_EQ(m_db.cancelEdit(m_ann), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db), (Names { { m_ann, "Cid.ovdbindex" } }));
    m_db.close();

    OVDatabase again("OmvariProject");
    ASSERT_EQ(openPlan(again, m_file), OVErrC_ok);
    EXPECT_EQ(namesOf(again), (Names { { m_ann, "Cid.ovdbindex" } }));
    for (const char* before : { "Cid.bpu", "Bea", "Ann" }) {
        EXPECT_EQ(again.getUndoText(), before == std::string("Ann") ? "First" : "Rename");
        ASSERT_EQ(again.undo(), OVErrC_ok);
        EXPECT_EQ(namesOf(again), (Names { { m_ann, before } }));
    }
    EXPECT_FALSE(again.canUndo());
    again.close();
}

// A commit the disk refuses keeps its caption as the step that waits, whatever caption a second
// try gives; the error says the change stays and is recorded on its own.  While the disk still
// refuses, recording it fails and writes nothing; with room, it is one step of its own, which a
// reopen replays, and the next change is another step, whose Undo leaves it.  An edit whose step
// is refused belongs to its editor: nothing records it while it is open, the error says Ok or
// Cancel, and its Cancel takes it back, leaving nothing waiting.
TEST_F(DBEdit, ARefusedStepWaitsAndIsRecordedOnItsOwnBeforeTheNext)
{
    const int steps = m_db.getDBIndex().getTransactionCount();
    {
        OvTest::FileFaults faults;
        faults.failWrites(".bpu", ENOSPC);
        addUser(m_db, "Bea", "Add Bea");
        EXPECT_EQ(m_db.refusedStep(), "Add Bea");
        const std::string said = pendingMessage();
        EXPECT_NE(said.find("\"Add Bea\" could not be recorded"), std::string::npos) << said;
        EXPECT_NE(said.find("recorded as a step of its own"), std::string::npos) << said;
        catchRaised([&] { m_db.commitTransaction("Second try"); });
        EXPECT_EQ(m_db.refusedStep(), "Add Bea");
        EXPECT_TRUE(isError(m_db.commitRefusedStep()));
        EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps);
        OvTest::dropPendingErrors();
    }
    ASSERT_EQ(m_db.commitRefusedStep(), OVErrC_ok);
    EXPECT_EQ(m_db.refusedStep(), "");
    EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps + 1);
    EXPECT_EQ(m_db.getUndoText(), "Add Bea");
    ASSERT_EQ(renameUser(m_db, m_ann, "Cid", "Rename"), OVErrC_ok);
    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(namesOf(m_db).size(), 2u) << "the rename's Undo took Bea";
    EXPECT_EQ(m_db.getUndoText(), "Add Bea");

    ASSERT_EQ(m_db.beginEdit(m_ann, false, -1), OVErrC_ok);
    static_cast<OVDBUser*>(m_db.getObject(m_ann))->setName("Dan");
    m_db.getObject(m_ann)->markModified();
    {
        OvTest::FileFaults faults;
        faults.failWrites(".bpu", ENOSPC);
        EXPECT_TRUE(isError(m_db.endEdit(m_ann, "Edit")));
        EXPECT_EQ(m_db.refusedStep(), "Edit");
        const std::string said = pendingMessage();
        EXPECT_NE(said.find("Ok in the editor"), std::string::npos) << said;
    }
    const int before = m_db.getDBIndex().getTransactionCount();
    ASSERT_EQ(m_db.commitRefusedStep(), OVErrC_ok);
    EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), before)
        << "written while the editor is open";
    ASSERT_EQ(m_db.cancelEdit(m_ann), OVErrC_ok);
    EXPECT_EQ(m_db.refusedStep(), "");
    m_db.close();

    OVDatabase again("OmvariProject");
    ASSERT_EQ(openPlan(again, m_file), OVErrC_ok);
    EXPECT_EQ(namesOf(again).size(), 2u);
    EXPECT_EQ(again.getUndoText(), "Add Bea");
    again.close();
}

// A step the disk refused waits, and whatever changes the plan next records it first where that
// change begins (an edit, an addition, a removal, an Undo, a commit of nothing more): while the
// disk still refuses, the change is refused with the reason and the plan stays as it was; with
// room, the change is a step of its own, whose Undo leaves the waiting step, and a reopen finds
// what the files hold.
TEST_F(DBEdit, WhateverChangesNextRecordsTheRefusedStepOnItsOwnFirst)
{
    const struct
    {
        const char* name;
        std::function<int(OVDatabase&, int)> change; // on Ann's id
        const char* caption; // of the change's own step; none: it makes none
        const char* undoAfter; // the Undo caption after the change; none: the one before
    } nexts[] = {
        { "an edit", [](OVDatabase& db, int ann) { return renameUser(db, ann, "Ann2", "Rename"); },
            "Rename", "Rename" },
        { "an addition",
            [](OVDatabase& db, int) {
                auto user = std::make_unique<OVDBUser>();
                user->setName("Cid");
                const int status = db.addObject(user.get(), nullptr, "", "", -1, "Add Cid");
                if (!isError(status))
                    user.release(); // the plan's now
                return status;
            },
            "Add Cid", "Add Cid" },
        { "a removal", [](OVDatabase& db, int ann) { return db.deleteObject(ann, "Delete Ann"); },
            "Delete Ann", "Delete Ann" },
        { "a commit of nothing more",
            [](OVDatabase& db, int) { return db.commitTransaction("Second try"); }, nullptr,
            "Add Bea" },
        { "Undo", [](OVDatabase& db, int) { return db.undo(); }, nullptr, nullptr },
    };
    int n = 0;
    for (const auto& next : nexts) {
        SCOPED_TRACE(next.name);
        m_db.close();
        const std::string file = makePlan("next" + std::to_string(++n) + ".ovp", { "Ann" });
        ASSERT_EQ(openPlan(m_db, file), OVErrC_ok);
        const int ann = namesOf(m_db).begin()->first;
        const std::size_t users = namesOf(m_db).size();
        const int steps = m_db.getDBIndex().getTransactionCount();
        const std::string undoBefore = m_db.getUndoText();
        {
            OvTest::FileFaults faults;
            faults.failWrites(".bpu", ENOSPC);
            addUser(m_db, "Bea", "Add Bea");
            ASSERT_EQ(m_db.refusedStep(), "Add Bea");
            OvTest::dropPendingErrors();
            const Names refused = namesOf(m_db);
            std::string said;
            try {
                EXPECT_TRUE(isError(next.change(m_db, ann)));
                said = pendingMessage();
            } catch (const OVErrDetails& raised) {
                said = raised.aspect(1);
                OvTest::dropPendingErrors();
            }
            EXPECT_NE(said.find("\"Add Bea\" could not be recorded"), std::string::npos) << said;
            EXPECT_EQ(namesOf(m_db), refused) << "changed while the disk refused";
            EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps);
            EXPECT_EQ(m_db.refusedStep(), "Add Bea");
        }
        ASSERT_EQ(next.change(m_db, ann), OVErrC_ok);
        EXPECT_EQ(m_db.refusedStep(), "");
        EXPECT_EQ(m_db.getUndoText(), next.undoAfter ? next.undoAfter : undoBefore);
        EXPECT_EQ(m_db.getDBIndex().getTransactionCount(), steps + (next.caption ? 2 : 1));
        if (next.caption) {
            ASSERT_EQ(m_db.undo(), OVErrC_ok);
            EXPECT_EQ(m_db.getUndoText(), "Add Bea") << "its Undo took the waiting step too";
            EXPECT_EQ(namesOf(m_db).size(), users + 1);
        }
        const Names held = namesOf(m_db);
        const std::string undo = m_db.getUndoText();
        m_db.close();
        ASSERT_EQ(openPlan(m_db, file), OVErrC_ok);
        EXPECT_EQ(namesOf(m_db), held);
        EXPECT_EQ(m_db.getUndoText(), undo);
    }
}

} // namespace

} // namespace OvDbTest
