// Plan file text: the whole write, the header, the reader's rules and the replay of partial text.
#include "dbplanfixture.h"

#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace OvDbTest {
namespace {

// Opens the protected state switches for tests that need a loaded database
// without a file.
class LoadedDatabase : public OVDatabase
{
public:
    explicit LoadedDatabase(const std::string& appType = "OmvariProject")
        : OVDatabase(appType)
    {
        setLoaded(true);
    }
    using OVDatabase::setReadOnly;
};

const char exampleHeader[] = "OVDatabase:7685\n"
                             "!Version!0\n"
                             "@O:\n"
                             "{OVDatabase\n"
                             "!UnID!1\n"
                             "!AppType!OmvariProject\n"
                             "!Comment!\n"
                             "!WriteTime!053014140202024007200\n"
                             "!AppType!OmvariProject\n"
                             "!I!0\n"
                             "!MT!582914140202024007200\n"
                             "}\n";

std::string wholeText(OVDatabase& db)
{
    std::ostringstream out;
    EXPECT_EQ(db.writeDatabaseStream(out, 0, false, ""), OVErrC_ok);
    return out.str();
}

int readText(OVDatabase& db, const std::string& text, bool partial = false, bool skipSaved = false)
{
    std::istringstream in(text);
    return db.readDatabaseStream(in, partial, skipSaved);
}

std::string userBlock(int id, const std::string& name, const std::string& extra = "")
{
    return "@O:\n{OVDBUser\n!Name!" + name + "\n!D+I!" + std::to_string(id) + "\n" + extra + "}\n";
}

std::string nameOf(const OVDatabase& db, int id)
{
    const auto* user = dynamic_cast<const OVDBUser*>(db.getObject(id));
    return user ? user->getName() : "<none>";
}

class DBFile : public PlanTest
{
};

// The zone new dates are shown in, for one scope.
class LocaleZone
{
public:
    explicit LocaleZone(int code)
        : m_saved(OVLocale::instance().getTimeZone())
    {
        OVLocale::instance().setTimeZone(code);
    }
    ~LocaleZone() { OVLocale::instance().setTimeZone(m_saved); }

private:
    int m_saved;
};

TEST_F(DBFile, AnEmptyDatabaseWritesTheTwelveLinesOfTheHeader)
{
    // Read back and written again, the example comes out byte for byte.
    OVDatabase db("Other");
    ASSERT_EQ(readText(db, exampleHeader), OVErrC_ok);
    EXPECT_EQ(db.getAppType(), "OmvariProject");
    EXPECT_EQ(wholeText(db), exampleHeader);
}

TEST_F(DBFile, ANewDatabaseWritesTheExampleWithOnlyItsModificationTime)
{
    // Made at 14:29:58 on 15 March 2024, universal time, shown in the zone
    // of code 7200.  It has never been saved, so its write time is infinite.
    const LocaleZone zone(7200);
    const std::int64_t made = 1710512998LL * 1000000;
    OVClock::setFixed(made);
    OVDatabase db("OmvariProject");
    std::ostringstream never;
    never << OVDate::infinite();
    std::string expected = exampleHeader;
    expected.replace(expected.find("053014140202024007200"), 21, never.str());
    EXPECT_EQ(wholeText(db), expected);

    // A change of the own part moves its modification time and nothing else.
    OVClock::setFixed(made + 7 * 1000000);
    db.markModified();
    expected.replace(expected.find("!MT!582914"), 10, "!MT!053014");
    EXPECT_EQ(wholeText(db), expected);
}

TEST_F(DBFile, TheFirstLineDecidesWhetherTheTextIsADatabase)
{
    struct Case
    {
        const char* text;
        bool isDatabase;
    };
    const Case cases[] = {
        { "OVDatabase:7685\r\n", true },
        { "OVDatabase:7685 \t\n", true },
        { " OVDatabase:7685\n", false },
        { "OVDatabase:7686\n", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OVDatabase db("OmvariProject");
        Raised whole = catchRaised([&] { readText(db, c.text); });
        if (c.isDatabase) {
            EXPECT_EQ(whole.code, -1);
            continue;
        }
        EXPECT_EQ(whole.code, OVErrC_NotADatabase);
        EXPECT_EQ(whole.details, "The file you are opening is not a database file.");
        // The partial reader only says so: its caller deletes the file.
        EXPECT_EQ(readText(db, c.text, true), OVErrC_okDelete);
        EXPECT_FALSE(OVError::instance()->hasPendingError());
    }
}

TEST_F(DBFile, NewerVersionsAreRefusedWithTheirNumbers)
{
    OVDatabase db("OmvariProject");
    Raised version = catchRaised([&] { readText(db, "OVDatabase:7685\n!Version!1\n"); });
    EXPECT_EQ(version.code, OVErrC_InvalidDatabaseVersion);
    EXPECT_EQ(version.details, "Does not handle database version 1 (max version handled is 0)");

    std::string newer = exampleHeader;
    newer.insert(newer.find("!WriteTime"), "!AFV!1\n");
    OVDatabase other("OmvariProject");
    Raised app = catchRaised([&] { readText(other, newer); });
    EXPECT_EQ(app.code, OVErrC_NewerAppVersion);
    EXPECT_EQ(app.details.rfind("This file was written by a newer version of ", 0), 0u);
    EXPECT_NE(app.details.find(" - Cannot load."), std::string::npos);
}

TEST_F(DBFile, TheHeaderReadsTolerantlyAndKeepsWhatItDoesNotKnow)
{
    // One "AppType" line reads like two; an unknown tag survives a write;
    // a too small "UnID" is raised past the largest id read.
    std::string header = exampleHeader;
    header.erase(header.rfind("!AppType!OmvariProject\n"), 23);
    header.insert(header.find("!I!0"), "!Future!kept as it is\n!BackupCount!3\n");
    const std::string text = header + userBlock(7, "Ann") + userBlock(3, "Bea");
    OVDatabase db("OmvariProject");
    ASSERT_EQ(readText(db, text), OVErrC_ok);
    EXPECT_EQ(db.getAppType(), "OmvariProject");
    EXPECT_EQ(db.getBackupCount(), 3);
    EXPECT_EQ(nameOf(db, 7), "Ann");

    const std::string written = wholeText(db);
    EXPECT_NE(written.find("!Future!kept as it is\n"), std::string::npos);
    EXPECT_EQ(written.find("BackupCount"), std::string::npos);
    EXPECT_NE(written.find("!UnID!8\n"), std::string::npos);
    auto* user = new OVDBUser;
    ASSERT_EQ(db.addObject(user, nullptr, "", "", -1, ""), OVErrC_ok);
    EXPECT_EQ(user->getId(), 8);

    // A file holding only the magic line changes nothing.
    ASSERT_EQ(readText(db, "OVDatabase:7685\n"), OVErrC_ok);
    EXPECT_EQ(db.getObjectCount(), 4);
    EXPECT_EQ(db.getAppType(), "OmvariProject");
}

TEST_F(DBFile, ABlockForAnIdAlreadyHeldUpdatesThatObject)
{
    OVDatabase db("OmvariProject");
    ASSERT_EQ(readText(db, std::string(exampleHeader) + userBlock(1, "Ann")), OVErrC_ok);
    const OVDBObject* before = db.getObject(1);
    // Repeated magic line and version in the middle are harmless.
    const std::string partial = "OVDatabase:7685\n!Version!0\n" + userBlock(1, "Anne")
        + "OVDatabase:7685\n!Version!0\n" + userBlock(2, "Bea");
    ASSERT_EQ(readText(db, partial, true), OVErrC_ok);
    EXPECT_EQ(db.getObject(1), before);
    EXPECT_EQ(nameOf(db, 1), "Anne");
    EXPECT_EQ(nameOf(db, 2), "Bea");
    EXPECT_EQ(db.getObjectCount(), 3);
}

// A block is found by the id its own class reads; read into an object of
// another class (the plan's own part, a held object) it may name another id
// or none.  The object keeps the id it is held by, so that no two objects
// share an id and no object becomes its own parent when the plan is saved.
TEST_F(DBFile, ABlockOfAnotherClassLeavesTheIdOfTheObjectItIsReadInto)
{
    const std::string magic = "OVDatabase:7685\n";
    const std::string plan = std::string(exampleHeader) + userBlock(5, "Eve");
    const struct
    {
        const char* name;
        std::string plan;
        std::string partial; // replayed over the plan; none when empty
    } cases[] = {
        { "a header of another class",
            magic + "@O:\n{OVDBUser\n!D+I!0\n!I!5\n}\n" + userBlock(5, "Eve"), "" },
        { "a header of another class naming no id",
            magic + "@O:\n{OVDBUser\n!D+I!0\n}\n" + userBlock(5, "Eve"), "" },
        { "a replayed block of another class", plan,
            magic + "@O:\n{OVObjectSpec\n!DB+I!5\n!D+I!9\n}\n" },
        { "a replayed block naming no id", plan, magic + "@O:\n{OVObjectSpec\n!DB+I!5\n}\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OVDatabase db("OmvariProject");
        ASSERT_EQ(readText(db, c.plan), OVErrC_ok);
        if (!c.partial.empty()) {
            ASSERT_EQ(readText(db, c.partial, true), OVErrC_ok);
        }
        EXPECT_EQ(db.OVDBObject::getId(), 0);
        ASSERT_NE(db.getObject(5), nullptr);
        EXPECT_EQ(db.getObject(5)->getId(), 5);
        OVDatabase again("OmvariProject");
        ASSERT_EQ(readText(again, wholeText(db)), OVErrC_ok);
        EXPECT_NE(dynamic_cast<const OVDBUser*>(again.getObject(5)), nullptr);
        EXPECT_EQ(again.OVDBObject::getId(), 0);
    }
}

TEST_F(DBFile, APartialWriteHoldsTheObjectsChangedSinceItsCountInTableOrder)
{
    LoadedDatabase db;
    for (int i = 1; i <= 12; ++i)
        ASSERT_GT(addUser(db, "U" + std::to_string(i), ""), 0);
    const auto written = [&](int since) {
        std::ostringstream out;
        EXPECT_EQ(db.writeDatabaseStream(out, since, false, ""), OVErrC_ok);
        std::vector<int> ids;
        const std::string text = out.str();
        for (size_t at = text.find("!D+I!"); at != std::string::npos;
             at = text.find("!D+I!", at + 1))
            ids.push_back(std::stoi(text.substr(at + 5)));
        return ids;
    };
    // What a search of the whole table finds.
    const auto changed = [&](int since) {
        std::vector<int> ids;
        for (int i = 1; i < db.getObjectCount(); ++i) {
            if (db.getObjectAt(i)->isChangedSince(since))
                ids.push_back(db.getObjectAt(i)->getId());
        }
        return ids;
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "changed in reverse order",
            [&] {
                db.getObject(9)->markModified();
                db.getObject(3)->markModified();
            } },
        { "nothing changed", [] {} },
        { "a renumbered object moves to the end of the table",
            [&] {
                ASSERT_EQ(db.changeObjectId(db.getObject(2), 50), OVErrC_ok);
                db.getObject(4)->markModified();
            } },
        { "a new object and a deleted one",
            [&] {
                ASSERT_GT(addUser(db, "New", ""), 0);
                db.getObject(7)->setState('D');
            } },
        { "more changes than the change list keeps",
            [&] {
                for (int i = 0; i < 70000; ++i)
                    db.getObject(8)->markModified();
                db.getObject(1)->markModified();
            } },
        { "after the list was given up", [&] { db.getObject(11)->markModified(); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int since = OVUpdateCounter::getGlobalCount(true);
        step.change();
        EXPECT_EQ(written(since), changed(since));
        EXPECT_EQ(written(since), changed(since));
    }
    // An earlier count than the list's start is answered from the table.
    EXPECT_EQ(written(1), changed(1));
}

TEST_F(DBFile, BlocksWithNegativeIdsAreLeftOut)
{
    OVDatabase db("OmvariProject");
    ASSERT_EQ(
        readText(db, std::string(exampleHeader) + userBlock(-3, "Minus") + userBlock(1, "Ann")),
        OVErrC_ok);
    EXPECT_EQ(nameOf(db, 1), "Ann");
    EXPECT_EQ(db.getObjectCount(), 2);
}

// The id after the largest id cannot be counted: such a plan is refused,
// naming the id; the counter hands out ids up to the one below it.
TEST_F(DBFile, AnIdAtTheEndOfTheRangeIsRefusedAndTheCounterNeverOverflows)
{
    for (const char* id : { "2147483647", "99999999999" }) {
        SCOPED_TRACE(id);
        OVDatabase db("OmvariProject");
        Raised raised = catchRaised([&] {
            readText(
                db, std::string(exampleHeader) + "@O:\n{OVDBUser\n!Name!x\n!D+I!" + id + "\n}\n");
        });
        EXPECT_EQ(raised.code, OVErrC_CorruptDatabase);
        EXPECT_NE(raised.details.find("object id 2147483647"), std::string::npos);
    }

    LoadedDatabase db;
    ASSERT_EQ(readText(db, std::string(exampleHeader) + userBlock(2147483645, "Last")), OVErrC_ok);
    EXPECT_EQ(addUser(db, "last one", ""), 2147483646);
    auto refused = std::make_unique<OVDBUser>();
    Raised full = catchRaised([&] { db.addObject(refused.get(), nullptr, "", "", -1, ""); });
    EXPECT_EQ(full.code, OVErrC_CorruptDatabase);
    EXPECT_EQ(db.getObjectCount(), 3);
}

TEST_F(DBFile, DeletedObjectsLeaveTheWholeWriteAWeekAfterTheirLastChange)
{
    // 2024-03-01 12:00:00 UTC is now; modification times of the tombstones.
    struct Case
    {
        int id;
        const char* modified; // stored digits, "" for none (infinite)
        bool written;
    };
    const Case cases[] = {
        { 1, "000012210102024000000", false }, // eight days ago
        { 2, "000012230102024000000", true }, // six days ago
        { 3, "", true }, // never: infinite
    };
    std::string text = exampleHeader;
    for (const Case& c : cases) {
        const std::string times = *c.modified
            ? "!D+CT!000012190102024000000\n!D+MT!" + std::string(c.modified) + "\n"
            : "";
        text += userBlock(c.id, "Gone", "!D+S!D\n" + times);
    }
    OVDatabase db("OmvariProject");
    ASSERT_EQ(readText(db, text), OVErrC_ok);
    const std::string whole = wholeText(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bool found = whole.find("!D+I!" + std::to_string(c.id) + "\n") != std::string::npos;
        EXPECT_EQ(found, c.written);
    }
    // A partial write carries every changed tombstone.
    const int since = OVUpdateCounter::getGlobalCount(true);
    db.getObject(1)->markModified();
    std::ostringstream partial;
    ASSERT_EQ(db.writeDatabaseStream(partial, since, false, ""), OVErrC_ok);
    EXPECT_EQ(partial.str().find("OVDatabase:7685"), std::string::npos);
    EXPECT_NE(partial.str().find("!D+I!1\n"), std::string::npos);
    EXPECT_EQ(partial.str().find("!D+I!2\n"), std::string::npos);
}

TEST_F(DBFile, ReplaySkipsSavedUndoneAndDiscardedTransactions)
{
    // Three transactions in the plan file, 3 done, 4 undone, 5 unknown to
    // the index (so done).
    OVDBIndex index;
    std::string text;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(index.addTransaction("Edit", text, 0), OVErrC_ok);
        if (i == 2) {
            ASSERT_EQ(index.markSaved(), OVErrC_ok);
        }
    }
    ASSERT_EQ(index.undo(), OVErrC_ok);
    std::string partial = "OVDatabase:7685\n!Version!0\n" + userBlock(10, "before any");
    for (int i = 0; i < 6; ++i)
        partial += "!Transaction!" + std::to_string(i) + ":x\n" + userBlock(20 + i, "t");

    struct Case
    {
        bool skipSaved;
        std::vector<int> applied;
    };
    const Case cases[] = { { true, { 23, 25 } }, { false, { 10, 20, 21, 22, 23, 25 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skipSaved);
        OVDatabase db("OmvariProject");
        db.getDBIndex() = index;
        ASSERT_EQ(readText(db, partial, true, c.skipSaved), OVErrC_ok);
        std::vector<int> applied;
        for (int i = 1; i < db.getObjectCount(); ++i)
            applied.push_back(db.getObjectAt(i)->getId());
        EXPECT_EQ(applied, c.applied);
    }
}

// A step numbered from the file at the end of an int's range is replayed as
// any step the index does not know, with no count carried past that range.
TEST_F(DBFile, AStepNumberedAtTheEndOfTheRangeIsReplayedWithoutOverflow)
{
    const std::string partial = "OVDatabase:7685\n!Version!0\n!Transaction!2147483647:x\n"
        + userBlock(1, "Ann") + "!Transaction!2147483647:y\n" + userBlock(2, "Bea");
    OVDatabase db("OmvariProject");
    ASSERT_EQ(readText(db, partial, true), OVErrC_ok);
    EXPECT_EQ(nameOf(db, 1), "Ann");
    EXPECT_EQ(nameOf(db, 2), "Bea");
}

// A crash in the middle of an append cuts the file anywhere.  Cut inside a
// line, the cut transaction is dropped and every whole one before it
// applied; cut where a line ends, the text cannot show that more was meant
// to follow, but the whole transactions before the cut are all there.
TEST_F(DBFile, AReplayCutAnywhereAppliesOnlyWholeTransactions)
{
    const std::string partial = "OVDatabase:7685\n!Version!0\n!Transaction!0:a\n"
        + userBlock(1, "Ann") + userBlock(2, "Bea") + "!Transaction!1:b\n" + userBlock(3, "Cid")
        + "!Transaction!2:c\n" + userBlock(1, "Anne") + userBlock(4, "Dan");
    const size_t ends[]
        = { partial.find("!Transaction!1"), partial.find("!Transaction!2"), partial.size() };
    const char* namesAfter[] = { "", "Ann Bea", "Ann Bea Cid", "Anne Bea Cid Dan" };
    const int objectsAfter[] = { 0, 2, 3, 4 };
    for (size_t cut = 16; cut <= partial.size(); ++cut) {
        SCOPED_TRACE(cut);
        OVDatabase db("OmvariProject");
        Raised raised = catchRaised([&] { readText(db, partial.substr(0, cut), true); });
        int whole = 0;
        for (size_t end : ends)
            whole += cut >= end ? 1 : 0;
        if (partial[cut - 1] == '\n') {
            EXPECT_GE(db.getObjectCount() - 1, objectsAfter[whole]);
            continue;
        }
        std::string names;
        for (int i = 1; i < db.getObjectCount(); ++i)
            names += (names.empty() ? "" : " ") + nameOf(db, db.getObjectAt(i)->getId());
        EXPECT_EQ(names, namesAfter[whole]);
        EXPECT_EQ(raised.code, OVErrC_CorruptPartial);
    }
}

TEST_F(DBFile, ADamagedPartialFileIsKeptAsideAndCutBackToWholeTransactions)
{
    LoadedDatabase db;
    const std::string plan = path("plan.ovp");
    db.setFileName(plan);
    const std::string partialFile = OVDatabase::makePartialPath(plan);
    ASSERT_EQ(makeDirectory(directoryPart(partialFile), true), OVErrC_ok);
    const std::string whole = "OVDatabase:7685\n!Version!0\n!Transaction!0:a\n"
        + userBlock(1, "Ann") + "!Transaction!1:b\n" + userBlock(2, "Bea");
    const std::string torn = whole + "!Transaction!2:c\n@O:\n{OVDBUser\n!Name!Ci";
    writeFile(partialFile, torn);

    Raised raised = catchRaised([&] { db.replayPartialFile(false); });
    EXPECT_EQ(raised.code, OVErrC_CorruptPartial);
    EXPECT_EQ(nameOf(db, 2), "Bea");
    EXPECT_EQ(readFile(partialFile + ".damaged"), torn);
    EXPECT_EQ(readFile(partialFile), whole);

    // Text without the first line is the user's all the same: set aside too,
    // under a name of its own, so that the file set aside before stays;
    // only an empty file goes.
    writeFile(partialFile, "garbage\n" + whole);
    EXPECT_EQ(db.replayPartialFile(false), OVErrC_ok);
    EXPECT_FALSE(fileExists(partialFile));
    EXPECT_EQ(readFile(partialFile + ".damaged1"), "garbage\n" + whole);
    EXPECT_EQ(readFile(partialFile + ".damaged"), torn);
    writeFile(partialFile, "");
    EXPECT_EQ(db.replayPartialFile(false), OVErrC_ok);
    EXPECT_FALSE(fileExists(partialFile));
}

TEST_F(DBFile, VerificationAllowsMissingTombstonesOnly)
{
    LoadedDatabase db;
    db.setFileName(path("plan.ovp"));
    const std::string written = path("written.ovp");
    ASSERT_EQ(readText(db, std::string(exampleHeader) + userBlock(1, "Ann")), OVErrC_ok);
    writeFile(written, exampleHeader);
    Raised missing = catchRaised([&] { db.verifyWrittenFile(written, "OmvariProject"); });
    EXPECT_EQ(missing.code, OVErrC_CorruptDatabase);
    EXPECT_EQ(missing.details, "Object ID 1 missing from written database.");

    std::unique_ptr<OVDBObject> copy;
    ASSERT_EQ(db.removeObject(1, copy, false), OVErrC_ok);
    EXPECT_EQ(db.verifyWrittenFile(written, "OmvariProject"), OVErrC_ok);

    writeFile(written, std::string(exampleHeader) + userBlock(1, "Other", "!D+S!D\n"));
    Raised differs = catchRaised([&] { db.verifyWrittenFile(written, "OmvariProject"); });
    EXPECT_EQ(differs.details.rfind("Objects ID 1 do not match.\n--Original\n", 0), 0u);
    EXPECT_NE(differs.details.find("--Loaded\n{OVDBUser\n!Name!Other"), std::string::npos);
}

TEST_F(DBFile, AReadOnlyDatabaseWritesNothing)
{
    LoadedDatabase db;
    db.setReadOnly(true);
    std::ostringstream out;
    Raised raised = catchRaised([&] { db.writeDatabaseStream(out, 0, false, ""); });
    EXPECT_EQ(raised.details, "This database was opened read-only.");
    EXPECT_TRUE(out.str().empty());
}

} // namespace
} // namespace OvDbTest
