// Transaction index: statuses, its record file, reading it back, and the partial-change file it
// goes with.
#include "dbplanfixture.h"

#include "LibCore/fileutils/ovfileio.h"

#include "LibDatabase/db/storage/ovdbindex.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace OvDbTest {
namespace {

std::string record(int id, int status, const std::string& caption)
{
    return "@T:\n{OVDBTransaction\n!id!" + std::to_string(id) + "\n!st!" + std::to_string(status)
        + "\n!op!" + caption + "\n}\n";
}

class DBIndex : public PlanTest
{
protected:
    std::string indexFile() const { return path("index/plan.ovdbindex"); }
};

TEST_F(DBIndex, TheRecordFileFollowsEveryChangeOfStatus)
{
    // Three commits, an undo before the third, then a full save.
    OVDBIndex index;
    index.setFileName(indexFile());
    std::string text;
    ASSERT_EQ(index.addTransaction("Edit Entry", text, 0), OVErrC_ok);
    EXPECT_EQ(text, "0:Edit Entry");
    ASSERT_EQ(index.addTransaction("Add objectspec", text, 0), OVErrC_ok);
    ASSERT_EQ(index.undo(), OVErrC_ok);
    ASSERT_EQ(index.addTransaction("Paste objects", text, 0), OVErrC_ok);
    ASSERT_EQ(index.markSaved(), OVErrC_ok);
    EXPECT_EQ(readFile(indexFile()),
        record(0, 0, "Edit Entry") + record(1, 0, "Add objectspec") + record(1, 1, "Add objectspec")
            + record(2, 0, "Paste objects") + record(1, 2, "Add objectspec")
            + "@I:\n{OVDBIndex\n!lastSave!3\n}\n");

    OVDBIndex read;
    read.setFileName(indexFile());
    ASSERT_EQ(read.read(), OVErrC_ok);
    ASSERT_EQ(read.getTransactionCount(), 3);
    EXPECT_EQ(read.getStatus(1), OVDBTransaction::Discarded);
    EXPECT_EQ(read.getLastSave(), 3);
    EXPECT_EQ(read.getUndoText(), "Paste objects");
    EXPECT_FALSE(read.canRedo());
}

TEST_F(DBIndex, UndoAndRedoMoveOneTransactionAtATime)
{
    OVDBIndex index; // no file: every record is a successful no-op
    std::string text;
    EXPECT_EQ(index.undo(), OVErrC_ok);
    EXPECT_EQ(index.redo(), OVErrC_ok);
    EXPECT_FALSE(index.canUndo());
    for (const char* caption : { "one", "two", "three" })
        ASSERT_EQ(index.addTransaction(caption, text, 0), OVErrC_ok);
    ASSERT_EQ(index.undo(), OVErrC_ok);
    ASSERT_EQ(index.undo(), OVErrC_ok);
    EXPECT_EQ(index.getUndoText(), "one");
    EXPECT_EQ(index.getRedoText(), "two");
    ASSERT_EQ(index.redo(), OVErrC_ok);
    EXPECT_EQ(index.getRedoText(), "three");
    ASSERT_EQ(index.undo(), OVErrC_ok);
    ASSERT_EQ(index.undo(), OVErrC_ok);
    // A new transaction leaves the undone ones behind for good.
    ASSERT_EQ(index.addTransaction("four", text, 0), OVErrC_ok);
    EXPECT_EQ(text, "3:four");
    EXPECT_EQ(index.getStatus(1), OVDBTransaction::Discarded);
    EXPECT_EQ(index.getStatus(2), OVDBTransaction::Discarded);
    EXPECT_FALSE(index.canRedo());
    EXPECT_EQ(index.getRedoText(), "");
    EXPECT_EQ(index.getStatus(-1), OVDBTransaction::Done);
    EXPECT_EQ(index.getStatus(99), OVDBTransaction::Done);
}

TEST_F(DBIndex, ReadingTakesTheLastRecordOfEachIdAndIgnoresDamage)
{
    struct Case
    {
        const char* name;
        std::string file;
        int count;
        int statusOf3;
    };
    const Case cases[] = {
        { "gap before the first id", record(3, 1, "late"), 4, 1 },
        { "later record wins",
            record(0, 0, "a") + record(1, 0, "b") + record(2, 0, "c") + record(3, 0, "d")
                + record(3, 2, "d"),
            4, 2 },
        // No sound file holds an id beyond its number of records.
        { "huge id", record(0, 0, "a") + record(2000000000, 0, "x"), 1, 0 },
        { "negative id", record(-1, 0, "x"), 0, 0 },
        // A crash in the middle of an append loses that record only.
        { "cut record", record(0, 0, "a") + "@T:\n{OVDBTransaction\n!id!1\n!st", 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("read.ovdbindex"), c.file);
        OVDBIndex index;
        index.setFileName(path("read.ovdbindex"));
        ASSERT_EQ(index.read(), OVErrC_ok);
        EXPECT_EQ(index.getTransactionCount(), c.count);
        EXPECT_EQ(index.getStatus(3), c.statusOf3);
    }

    // A missing file leaves the list alone.
    OVDBIndex index;
    std::string text;
    ASSERT_EQ(index.addTransaction("kept", text, 0), OVErrC_ok);
    index.setFileName(path("missing.ovdbindex"));
    ASSERT_EQ(index.read(), OVErrC_ok);
    EXPECT_EQ(index.getTransactionCount(), 1);

    writeFile(path("bad.ovdbindex"), "@T:\n{OVDBIndex\n!lastSave!1\n}\n");
    index.setFileName(path("bad.ovdbindex"));
    Raised raised = catchRaised([&] { index.read(); });
    EXPECT_EQ(raised.details, "Could not cast to a OVDBTransaction.");
}

// Whether a step the last full save wrote into the plan file, or left out, stands otherwise now,
// as the records of an index file tell it: only a move between done and not done since the last
// saved mark counts.
TEST_F(DBIndex, ReadingTellsWhetherASavedStepStandsOtherwiseSinceTheSave)
{
    const std::string saved2 = "@I:\n{OVDBIndex\n!lastSave!2\n}\n";
    const struct
    {
        const char* name;
        std::string records;
        bool changed;
    } cases[] = {
        { "undone after the save",
            record(0, 0, "a") + record(1, 0, "b") + saved2 + record(1, 1, "b"), true },
        { "redone after the save",
            record(0, 0, "a") + record(1, 1, "b") + saved2 + record(1, 0, "b"), true },
        { "undone and redone",
            record(0, 0, "a") + record(1, 0, "b") + saved2 + record(1, 1, "b") + record(1, 0, "b"),
            false },
        { "undone before the save, discarded after",
            record(0, 0, "a") + record(1, 1, "b") + saved2 + record(2, 0, "c") + record(1, 2, "b"),
            false },
        { "undone after the save, then saved again",
            record(0, 0, "a") + record(1, 0, "b") + saved2 + record(1, 1, "b") + saved2, false },
        { "a step after the save undone",
            record(0, 0, "a") + record(1, 0, "b") + saved2 + record(2, 0, "c") + record(2, 1, "c"),
            false },
        { "no save", record(0, 0, "a") + record(0, 1, "a"), false },
    };
    ASSERT_EQ(makeDirectory(directoryPart(indexFile()), true), OVErrC_ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(indexFile(), c.records);
        ASSERT_EQ(readFile(indexFile()), c.records);
        OVDBIndex index;
        index.setFileName(indexFile());
        ASSERT_EQ(index.read(), OVErrC_ok);
        EXPECT_EQ(index.savedStepsChanged(), c.changed);
    }

    // The same, made in memory.
    OVDBIndex index;
    std::string text;
    ASSERT_EQ(index.addTransaction("a", text, 0), OVErrC_ok);
    ASSERT_EQ(index.markSaved(), OVErrC_ok);
    ASSERT_EQ(index.undo(), OVErrC_ok);
    EXPECT_TRUE(index.savedStepsChanged());
    ASSERT_EQ(index.redo(), OVErrC_ok);
    EXPECT_FALSE(index.savedStepsChanged());
    ASSERT_EQ(index.undo(), OVErrC_ok);
    ASSERT_EQ(index.markSaved(), OVErrC_ok);
    EXPECT_FALSE(index.savedStepsChanged());
}

TEST_F(DBIndex, RecordsGoToTheFileThatCarriesTheNameEvenWhenItWasMovedOrDeleted)
{
    // The record file stays open between appends.
    OVDBIndex index;
    index.setFileName(indexFile());
    std::string text;
    ASSERT_EQ(index.addTransaction("one", text, 0), OVErrC_ok);
    ASSERT_TRUE(QFile::rename(
        QString::fromStdString(indexFile()), QString::fromStdString(path("moved.ovdbindex"))));
    ASSERT_EQ(index.addTransaction("two", text, 0), OVErrC_ok);
    EXPECT_EQ(readFile(path("moved.ovdbindex")), record(0, 0, "one"));
    EXPECT_EQ(readFile(indexFile()), record(1, 0, "two"));

    ASSERT_TRUE(QFile::remove(QString::fromStdString(indexFile())));
    ASSERT_EQ(index.undo(), OVErrC_ok);
    EXPECT_EQ(readFile(indexFile()), record(1, 1, "two"));

    // Undone transactions read from the file are discarded by the next commit.
    writeFile(
        indexFile(), record(0, 0, "a") + record(1, 1, "b") + record(2, 0, "c") + record(2, 1, "c"));
    OVDBIndex read;
    read.setFileName(indexFile());
    ASSERT_EQ(read.read(), OVErrC_ok);
    EXPECT_EQ(read.getRedoText(), "b");
    ASSERT_EQ(read.addTransaction("d", text, 0), OVErrC_ok);
    EXPECT_EQ(read.getStatus(1), OVDBTransaction::Discarded);
    EXPECT_EQ(read.getStatus(2), OVDBTransaction::Discarded);
    EXPECT_FALSE(read.canRedo());
    EXPECT_EQ(read.getUndoText(), "d");
}

// A record whose body cannot be read is refused; the half-built record must
// not outlive the read (the leak check of the test run catches it).
TEST_F(DBIndex, ADamagedRecordIsRefusedWithoutLeakingIt)
{
    const char* const damaged[] = {
        "@T:\n{OVDBTransaction\n@X:\n}\n",
        "@I:\n{OVDBIndex\n@X:\n}\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        writeFile(path("damaged.ovdbindex"), text);
        OVDBIndex index;
        index.setFileName(path("damaged.ovdbindex"));
        Raised raised = catchRaised([&] { index.read(); });
        EXPECT_NE(raised.code, 0);
    }
}

TEST_F(DBIndex, TransactionIdsParseFromTheirLeadingDigits)
{
    EXPECT_EQ(OVDBTransaction::parseId("12:Edit Entry"), 12);
    EXPECT_EQ(OVDBTransaction::parseId("Edit"), 0);
    EXPECT_EQ(OVDBTransaction::parseId(""), 0);
    EXPECT_EQ(OVDBTransaction::parseId("99999999999999:x"), 0);
}

// The first two commits of a plan: an edit, then an addition (which changes
// the database's own part too).
TEST_F(DBIndex, CommitsAppendTransactionsToThePartialChangeFile)
{
    const std::string plan = makePlan("plan.ovp", { "Ann" });
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
    const int ann = namesOf(db).begin()->first;
    // Opening may have committed already: start from an empty file.
    ASSERT_EQ(db.deletePartialFile(""), OVErrC_ok);
    const std::string first = std::to_string(db.getDBIndex().getTransactionCount());
    const std::string second = std::to_string(db.getDBIndex().getTransactionCount() + 1);
    advance(5);
    ASSERT_EQ(renameUser(db, ann, "Anne", "Edit Entry"), OVErrC_ok);
    advance(5);
    ASSERT_GT(addUser(db, "Bea", "Add objectspec"), 0);

    // The file names the plan its steps continue, by its bytes, before the first of them.
    const std::string named = "!Plan!" + OVFileIO::fileDigest(plan) + "\n";
    const std::string partial = readFile(OVDatabase::makePartialPath(plan));
    EXPECT_EQ(partial.rfind("OVDatabase:7685\n!Version!0\n" + named + "!Transaction!" + first
                      + ":Edit Entry\n@O:\n{OVDBUser\n!Name!Anne\n",
                  0),
        0u);
    EXPECT_EQ(partial.find(named, 1 + partial.find(named)), std::string::npos);
    const size_t header
        = partial.find("}\n!Transaction!" + second + ":Add objectspec\n@O:\n{OVDatabase\n");
    ASSERT_NE(header, std::string::npos);
    EXPECT_NE(partial.find("@O:\n{OVDBUser\n!Name!Bea\n", header), std::string::npos);
    EXPECT_EQ(partial.find("OVDatabase:7685", 1), std::string::npos);

    // After a discard the next commit starts the file again.
    ASSERT_EQ(db.deletePartialFile(""), OVErrC_ok);
    ASSERT_EQ(renameUser(db, ann, "Ann", "Rename"), OVErrC_ok);
    EXPECT_EQ(readFile(OVDatabase::makePartialPath(plan))
                  .rfind("OVDatabase:7685\n!Version!0\n" + named, 0),
        0u);
    db.close();
}

} // namespace
} // namespace OvDbTest
