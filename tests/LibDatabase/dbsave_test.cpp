// Full save: the plan file replaced whole, base copy, rotating backups, snapshots, save as, export.
#include "dbplanfixture.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "tests/common/filefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace OvDbTest {
namespace {

class DBSave : public PlanTest
{
protected:
    // backup i of plan
    static std::string backup(const std::string& plan, int i)
    {
        return OVDatabase::makePartPath(plan, true) + ".bk" + std::to_string(i);
    }

    // An open plan with one user; the clock at the start.
    std::string openedPlan(OVDatabase& db)
    {
        const std::string plan = makePlan("plan.ovp", { "Ann" });
        EXPECT_EQ(openPlan(db, plan), OVErrC_ok);
        return plan;
    }

    // The plan in file, opened afresh, holds that many users.
    static void expectUsersOnReopen(const std::string& file, std::size_t users)
    {
        OVDatabase again("OmvariProject");
        ASSERT_EQ(openPlan(again, file), OVErrC_ok);
        EXPECT_EQ(namesOf(again).size(), users);
        again.close();
    }
};

class Unloaded : public OVDatabase
{
public:
    Unloaded()
        : OVDatabase("OmvariProject")
    {
        setLoaded(true);
    }
    using OVDatabase::setReadOnly;
};

TEST_F(DBSave, WithoutAFileOrReadOnlyNothingIsWritten)
{
    Unloaded db;
    EXPECT_EQ(db.saveDatabase(true, true), OVErrC_ok);
    EXPECT_EQ(db.savePartial("Edit"), OVErrC_ok);
    db.setReadOnly(true);
    for (auto call : { +[](OVDatabase& d) { d.saveDatabase(false, false); },
             +[](OVDatabase& d) { d.savePartial("Edit"); },
             +[](OVDatabase& d) { d.deletePartialFile(""); },
             +[](OVDatabase& d) { d.exportDatabase("", nullptr, false); } }) {
        Raised raised = catchRaised([&] { call(db); });
        if (raised.code != -1) {
            EXPECT_EQ(raised.details, "This database was opened read-only.");
        }
    }
    std::string text;
    Raised exported = catchRaised([&] { db.exportDatabase("", &text, false); });
    EXPECT_EQ(exported.details, "This database was opened read-only.");
}

TEST_F(DBSave, TheFirstSaveMakesNoBackupAndTheNextOneKeepsTheOldVersion)
{
    OVDatabase db("OmvariProject");
    const std::string plan = path("new.ovp");
    ASSERT_EQ(db.openWritable(plan, true, "", false, false, false, "", true), OVErrC_ok);
    addUser(db, "Ann", "Add");
    advance(10);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string first = readFile(plan);
    EXPECT_FALSE(fileExists(plan + ".old"));
    EXPECT_FALSE(fileExists(plan + ".new"));

    addUser(db, "Bea", "Add");
    advance(10);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    // Within two hours of the last rotation the previous version is dropped.
    EXPECT_FALSE(fileExists(plan + ".old"));
    EXPECT_NE(readFile(plan), first);
    std::string exported;
    ASSERT_EQ(db.exportDatabase("", &exported, false), OVErrC_ok);
    EXPECT_EQ(readFile(plan), exported);
    db.close();
}

TEST_F(DBSave, ARotatingSaveShiftsEveryBackupByOne)
{
    OVDatabase db("OmvariProject");
    const std::string plan = openedPlan(db);
    const std::string previous = readFile(plan);
    ASSERT_EQ(db.getBackupCount(), 5);
    QDir().mkpath(QString::fromStdString(directoryPart(backup(plan, 0))));
    for (int i = 0; i < 5; ++i)
        writeFile(backup(plan, i), "backup " + std::to_string(i));
    // Opening reset the rotation: the first save rotates.
    addUser(db, "Bea", "Add");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(readFile(backup(plan, 0)), previous);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(readFile(backup(plan, i)), "backup " + std::to_string(i - 1));
    EXPECT_FALSE(fileExists(backup(plan, 5)));
    EXPECT_FALSE(fileExists(plan + ".old"));

    // Two hours later the next save rotates again; before that it does not.
    advance(3600);
    addUser(db, "Cid", "Add");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(readFile(backup(plan, 0)), previous);
    advance(3601);
    addUser(db, "Dan", "Add");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_NE(readFile(backup(plan, 0)), previous);
    EXPECT_EQ(readFile(backup(plan, 1)), previous);
    db.close();
}

TEST_F(DBSave, ASnapshotAlwaysRotatesEvenWithoutBackups)
{
    OVDatabase db("OmvariProject");
    const std::string plan = openedPlan(db);
    db.setBackupCount(0);
    const std::string before = readFile(plan);
    ASSERT_EQ(db.takeSnapshot(false), OVErrC_ok);
    EXPECT_EQ(db.getBackupCount(), 0);
    EXPECT_EQ(readFile(backup(plan, 0)), before);
    // The next save keeps no backup: it only drops the previous version.
    addUser(db, "Bea", "Add");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(readFile(backup(plan, 0)), before);
    EXPECT_FALSE(fileExists(plan + ".old"));
    db.setBackupCount(5);

    // Restoring the pre-restore copy itself names the new copy with a "1".
    std::string copy;
    ASSERT_EQ(db.restoreSnapshot(backup(plan, 0), copy), OVErrC_ok);
    EXPECT_EQ(copy, OVDatabase::makePartPath(plan, true) + ".bkc");
    EXPECT_EQ(namesOf(db).size(), 1u);
    ASSERT_EQ(db.restoreSnapshot(copy, copy), OVErrC_ok);
    EXPECT_EQ(copy, OVDatabase::makePartPath(plan, true) + ".bkc1");
    EXPECT_EQ(namesOf(db).size(), 2u);
    Raised missing = catchRaised([&] { db.restoreSnapshot(path("none.bk3"), copy); });
    EXPECT_EQ(missing.details, "Could not open " + path("none.bk3") + ".");
    db.close();
}

TEST_F(DBSave, AFailedWriteLeavesThePlanAsItWasAndSaysSo)
{
    OVDatabase db("OmvariProject");
    const std::string plan = openedPlan(db);
    const std::string before = readFile(plan);
    // The folder refuses the new version.
    addUser(db, "Bea", "Add");
    Raised raised;
    {
        OvTest::FileFaults faults;
        faults.failWrites(plan + ".new", EACCES);
        raised = catchRaised([&] { db.saveDatabase(false, false); });
    }
    EXPECT_EQ(raised.details, "Could not create the file " + plan + ".new");
    EXPECT_EQ(severityOf(OVSeverityFactor + raised.code), 1);
    EXPECT_EQ(readFile(plan), before);
    EXPECT_TRUE(db.hasChangedSince(0));
    EXPECT_EQ(QDir(QString::fromStdString(directoryPart(plan))).entryList({ "plan.ovp*" }),
        QStringList { "plan.ovp" });
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_NE(readFile(plan), before);
    db.close();
}

// A plan that checks every full save against the file written.
class Verifying : public OVDatabase
{
public:
    Verifying()
        : OVDatabase("OmvariProject")
    {
    }
    bool verifyWrites() const override { return true; }
};

// Damages the new version of the plan after it reached the disk and before it
// takes the plan's name, as a faulty disk or driver would.
class DamageBeforeRename : public OVFileIO::DurabilityHook
{
public:
    DamageBeforeRename(std::string plan, std::function<std::string(std::string)> damage)
        : m_plan(std::move(plan))
        , m_damage(std::move(damage))
    {
        OVFileIO::setDurabilityHook(this);
    }
    ~DamageBeforeRename() override { OVFileIO::setDurabilityHook(nullptr); }
    void beforeRename(const std::string& from, const std::string& to) override
    {
        if (to == m_plan && from == m_plan + ".new")
            OvTest::writeFile(from, m_damage(OvTest::readFile(from)));
    }

private:
    std::string m_plan;
    std::function<std::string(std::string)> m_damage;
};

// The check reads the written file a piece at a time: a tiny piece puts
// every object across piece borders.
TEST_F(DBSave, AVerifiedSaveCatchesADamagedWriteAndKeepsThePlan)
{
    struct Case
    {
        const char* what;
        std::function<std::string(std::string)> damage;
        std::string error; // the start of the error raised; $ stands for the new user's id
    };
    const std::vector<Case> cases = {
        { "a changed value",
            [](std::string text) { return text.replace(text.find("!Bea"), 4, "!Bex"); },
            "Objects ID $ do not match.\n--Original\n" },
        { "a lost object",
            [](std::string text) { return text.substr(0, text.rfind("@O:\n{OVDBUser")); },
            "Object ID $ missing from written database." },
        { "a cut file", [](std::string text) { return text.substr(0, text.size() / 3); }, "" },
        { "a lost first line", [](std::string text) { return text.substr(text.find('\n') + 1); },
            "The file you are opening is not a database file." },
    };
    int plans = 0;
    for (size_t piece : { size_t(7), size_t(4) << 20 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", piece " + std::to_string(piece));
            const size_t usual = setPlanReadPiece(piece);
            Verifying db;
            const std::string plan = makePlan("plan" + std::to_string(++plans) + ".ovp", { "Ann" });
            ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
            const std::string before = readFile(plan);
            const int bea = addUser(db, "Bea", "Add");
            std::string error = c.error;
            if (error.find('$') != std::string::npos)
                error.replace(error.find('$'), 1, std::to_string(bea));
            Raised raised;
            {
                DamageBeforeRename hook(plan, c.damage);
                raised = catchRaised([&] { db.saveDatabase(false, false); });
            }
            EXPECT_NE(raised.code, -1) << "the damage went unnoticed";
            EXPECT_EQ(raised.details.rfind(error, 0), 0u) << raised.details;
            EXPECT_EQ(readFile(plan), before);
            // Undamaged, the same save passes its check.
            EXPECT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            EXPECT_EQ(namesOf(db).size(), 2u);
            setPlanReadPiece(usual);
            db.close();
        }
    }
}

TEST_F(DBSave, SaveAsMovesTheCompanionsOnlyAfterTheSave)
{
    OVDatabase db("OmvariProject");
    const std::string plan = openedPlan(db);
    addUser(db, "Bea", "Add Bea");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string oldPartial = OVDatabase::makePartialPath(plan);
    ASSERT_TRUE(fileExists(oldPartial));

    // The same name is a plain save.
    ASSERT_EQ(db.saveAs(plan, false), OVErrC_ok);
    EXPECT_TRUE(fileExists(oldPartial));

    const std::string moved = path("other/moved.ovp");
    ASSERT_EQ(db.saveAs(moved, false), OVErrC_ok);
    EXPECT_EQ(db.getCompleteFile(), moved);
    EXPECT_TRUE(fileExists(moved));
    EXPECT_TRUE(fileExists(plan));
    EXPECT_FALSE(fileExists(oldPartial));
    EXPECT_TRUE(fileExists(OVDatabase::makePartialPath(moved)));
    // The moved index still knows the transactions and that they are saved.
    OVDBIndex index;
    index.setFileName(OVDatabase::makePartPath(moved, true) + ".ovdbindex");
    ASSERT_EQ(index.read(), OVErrC_ok);
    EXPECT_EQ(index.getUndoText(), "Add Bea");
    EXPECT_EQ(index.getLastSave(), index.getTransactionCount());
    db.close();
}

// A plan opened through a link in another folder is saved to the plan the
// link names, which keeps its companion files and its lock; the link stays.
TEST_F(DBSave, ASaveThroughALinkChangesThePlanAndKeepsTheLink)
{
    ASSERT_EQ(makeDirectory(path("plans"), true), OVErrC_ok);
    ASSERT_EQ(makeDirectory(path("links"), true), OVErrC_ok);
    const std::string plan = makePlan("plans/p.ovp", { "Ann" });
    const std::string link = path("links/p.ovp");
    ASSERT_TRUE(QFile::link("../plans/p.ovp", QString::fromStdString(link)));
    EXPECT_EQ(OVDatabase::makePartialPath(link), OVDatabase::makePartialPath(plan));
    OVLockFile byLink;
    ASSERT_EQ(byLink.lockDatabaseFile(link, false), OVErrC_ok);
    OVLockFile byPlan;
    EXPECT_EQ(byPlan.lockDatabaseFile(plan, false), OVErrC_FileOpen);

    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, link), OVErrC_ok);
    EXPECT_EQ(db.getCompleteFile(), plan);
    addUser(db, "Bea", "Add Bea");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_TRUE(fileExists(OVDatabase::makePartialPath(plan)));
    db.close();

    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    ASSERT_NO_FATAL_FAILURE(expectUsersOnReopen(plan, 2u));
}

// Where the cache folder lies on another file system than the plan, no
// rename reaches it in one step: the previous version still becomes the
// backup at every save that rotates, and Save As to another file system
// takes the plan and its companions along.
TEST_F(DBSave, BackupsAndCompanionsCrossFileSystems)
{
    OVDatabase db("OmvariProject");
    const std::string plan = openedPlan(db);
    const std::string first = readFile(plan);
    OvTest::FileFaults faults;
    faults.failRenames(directoryPart(backup(plan, 0)));
    addUser(db, "Bea", "Add Bea");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string second = readFile(plan);
    advance(7201);
    addUser(db, "Cid", "Add Cid");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_GT(faults.failedRenames, 0);
    EXPECT_EQ(readFile(backup(plan, 0)), second);
    EXPECT_EQ(readFile(backup(plan, 1)), first);
    EXPECT_FALSE(fileExists(plan + ".old"));

    faults.failRenames();
    addUser(db, "Dan", "Add Dan");
    const std::string moved = path("stick/moved.ovp");
    ASSERT_EQ(db.saveAs(moved, false), OVErrC_ok);
    EXPECT_EQ(db.getCompleteFile(), moved);
    EXPECT_TRUE(fileExists(OVDatabase::makePartialPath(moved)));
    EXPECT_FALSE(fileExists(OVDatabase::makePartialPath(plan)));
    addUser(db, "Eve", "Add Eve");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    faults.clear();
    db.close();

    ASSERT_NO_FATAL_FAILURE(expectUsersOnReopen(moved, 5u));
}

// A plan on a second file system of the machine (memory-backed /dev/shm on
// Linux) keeps its backups and companions in the cache folder, as any plan.
TEST_F(DBSave, APlanOnAnotherFileSystemKeepsItsBackupsInTheCache)
{
    QTemporaryDir stick("/dev/shm/ov-plan-XXXXXX");
    const std::string plan = joinPath(stick.path().toStdString(), "plan.ovp");
    const std::string cache = directoryPart(backup(plan, 0));
    struct stat planFolder = {};
    struct stat cacheFolder = {};
    if (!stick.isValid() || stat(stick.path().toStdString().c_str(), &planFolder) != 0
        || stat(m_dir.path().toStdString().c_str(), &cacheFolder) != 0
        || planFolder.st_dev == cacheFolder.st_dev)
        GTEST_SKIP() << "no second file system";
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable(plan, true, "", false, false, false, "", true), OVErrC_ok);
    addUser(db, "Ann", "Add Ann");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string first = readFile(plan);
    advance(7201);
    addUser(db, "Bea", "Add Bea");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string second = readFile(plan);
    advance(7201);
    addUser(db, "Cid", "Add Cid");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(readFile(backup(plan, 0)), second);
    EXPECT_EQ(readFile(backup(plan, 1)), first);
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList { "plan.ovp" });
    ASSERT_EQ(stat(cache.c_str(), &cacheFolder), 0);
    EXPECT_NE(cacheFolder.st_dev, planFolder.st_dev);
    db.close();
    QDir(QString::fromStdString(cache)).removeRecursively();
}

// A disk that fills stops the save, at the plan's new version or at the base
// copy in the cache: the plan file stays as it was with nothing beside it,
// and the next save, once there is room, writes every change, with the base
// copy that Undo starts from.
TEST_F(DBSave, ASaveThatFindsTheDiskFullKeepsEveryChangeForTheNext)
{
    int plans = 0;
    for (const char* part : { ".ovp.new", ".ovdbbase" }) {
        SCOPED_TRACE(part);
        OVDatabase db("OmvariProject");
        const std::string plan = makePlan("plan" + std::to_string(++plans) + ".ovp", { "Ann" });
        ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
        const std::string before = readFile(plan);
        addUser(db, "Bea", "Add Bea");
        const std::string stopped = std::string(part) == ".ovp.new"
            ? plan + ".new"
            : OVDatabase::makePartPath(plan, true) + ".ovdbbase";
        int status = OVErrC_ok;
        Raised full;
        {
            OvTest::FileFaults faults;
            faults.failWrites(part, ENOSPC);
            OVFileIO::resetLastFailure();
            full = catchRaised([&] { status = db.saveDatabase(false, false); });
        }
        EXPECT_EQ(full.details, "Failed write of " + stopped);
        EXPECT_EQ(severityOf(status), OVSeverityUser);
        EXPECT_EQ(OVFileIO::lastFailure(), ENOSPC);
        EXPECT_EQ(readFile(plan), before);
        EXPECT_EQ(QDir(QString::fromStdString(directoryPart(plan)))
                      .entryList({ QString::fromStdString(fileNamePart(plan) + "*") }, QDir::Files),
            QStringList { QString::fromStdString(fileNamePart(plan)) });
        EXPECT_TRUE(db.hasChangedSince(0));

        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(db.undo(), OVErrC_ok);
        EXPECT_EQ(namesOf(db).size(), 1u);
        ASSERT_EQ(db.redo(), OVErrC_ok);
        db.close();
        ASSERT_NO_FATAL_FAILURE(expectUsersOnReopen(plan, 2u));
    }
}

// A plan whose folder went away (a share unmounted, a stick pulled) while the
// folder above it can be written: no save makes the folder again, where the
// plan would be hidden once the share is back.  The save says that the
// folder is gone and keeps every change, a step made after it too, and Save
// As writes them all elsewhere, with the steps that Undo takes back; before
// the session's first save and after it, when a base copy holds its start.
TEST_F(DBSave, ASaveNeverMakesThePlansFolderAgain)
{
    for (bool savedBefore : { false, true }) {
        SCOPED_TRACE(savedBefore);
        const std::string share = path(savedBefore ? "share2" : "share1");
        ASSERT_EQ(makeDirectory(share, true), OVErrC_ok);
        const std::string plan = makePlan(fileNamePart(share) + "/plan.ovp", { "Ann" });
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
        addUser(db, "Bea", "Add Bea");
        if (savedBefore)
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        ASSERT_TRUE(QDir(QString::fromStdString(share)).removeRecursively());
        addUser(db, "Cid", "Add Cid");
        for (int attempt = 0; attempt < 2; ++attempt) {
            int status = OVErrC_ok;
            OVFileIO::resetLastFailure();
            Raised gone = catchRaised([&] { status = db.saveDatabase(false, false); });
            EXPECT_EQ(gone.details, "Could not create the file " + plan + ".new");
            EXPECT_EQ(severityOf(status), OVSeverityUser);
            EXPECT_EQ(OVFileIO::lastFailure(), ENOENT);
            EXPECT_FALSE(directoryExists(share)) << "the plan's folder was made again";
            EXPECT_TRUE(db.isModified());
            EXPECT_EQ(namesOf(db).size(), 3u);
        }

        const std::string rescued = path(savedBefore ? "rescued2/plan.ovp" : "rescued1/plan.ovp");
        ASSERT_EQ(db.saveAs(rescued, false), OVErrC_ok);
        EXPECT_EQ(db.getCompleteFile(), rescued);
        EXPECT_FALSE(directoryExists(share));
        // Without a base copy the steps applied to the file that is gone:
        // Undo would take back nothing, or bring back what it never held.
        EXPECT_EQ(db.canUndo(), savedBefore);
        if (savedBefore) {
            ASSERT_EQ(db.undo(), OVErrC_ok);
            EXPECT_EQ(namesOf(db).size(), 2u);
            ASSERT_EQ(db.redo(), OVErrC_ok);
        }
        EXPECT_EQ(namesOf(db).size(), 3u);
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        db.close();
        ASSERT_NO_FATAL_FAILURE(expectUsersOnReopen(rescued, 3u));
    }
}

// The plan on one disk, its cache folder on another that fills (played at
// the copy of a backup): a save writes the plan and says that its backup
// failed, and nothing shifts, nothing stays beside the plan.  Saves while the
// disk is full shift nothing either; the first with room keeps the version
// the session began from as backup 0, every older one one down, once.  A
// close while the disk is still full keeps that version too: it leaves the
// base copy by a rename, which needs no room.
TEST_F(DBSave, ABackupTheDiskRefusesShiftsNothingAndTheVersionBeforeIsKeptLater)
{
    int plans = 0;
    for (bool roomAgain : { true, false }) {
        SCOPED_TRACE(roomAgain);
        OVDatabase db("OmvariProject");
        const std::string plan = makePlan("plan" + std::to_string(++plans) + ".ovp", { "Ann" });
        ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
        const std::string before = readFile(plan);
        const std::string cache = directoryPart(backup(plan, 0));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache)));
        for (int i = 0; i < 5; ++i)
            writeFile(backup(plan, i), "backup " + std::to_string(i));
        const auto expectBackups = [&](const std::string& newest, int shifted) {
            if (!newest.empty())
                EXPECT_EQ(readFile(backup(plan, 0)), newest);
            for (int i = newest.empty() ? 0 : 1; i < 5; ++i)
                EXPECT_EQ(readFile(backup(plan, i)), "backup " + std::to_string(i - shifted));
            EXPECT_FALSE(fileExists(backup(plan, 5)));
            EXPECT_EQ(QDir(QString::fromStdString(directoryPart(plan)))
                          .entryList({ QString::fromStdString(fileNamePart(plan) + "*") }),
                QStringList { QString::fromStdString(fileNamePart(plan)) })
                << "nothing beside the plan";
        };
        OvTest::FileFaults faults;
        faults.failRenames(cache);
        faults.failWrites(".bk", ENOSPC);
        for (const char* name : { "Bea", "Cid", "Dan" }) {
            SCOPED_TRACE(name);
            addUser(db, name, std::string("Add ") + name);
            int status = OVErrC_ok;
            OVFileIO::resetLastFailure();
            Raised full = catchRaised([&] { status = db.saveDatabase(false, false); });
            EXPECT_TRUE(isError(status) && severityOf(status) < OVSeverityInternal) << status;
            EXPECT_EQ(full.details, "Failed write of " + cache + fileNamePart(plan) + ".bk.new");
            EXPECT_EQ(OVFileIO::lastFailure(), ENOSPC);
            EXPECT_EQ(directoryPart(OVFileIO::lastFailedFile()), cache);
            EXPECT_TRUE(db.lastSaveWrotePlan());
            EXPECT_FALSE(db.isModified());
            EXPECT_NE(readFile(plan).find(name), std::string::npos);
            expectBackups(std::string(), 0);
        }
        const std::string written = readFile(plan);
        faults.clear();
        faults.failRenames(cache);
        if (roomAgain) {
            addUser(db, "Eve", "Add Eve");
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            expectBackups(before, 1);
            // The rotation is done: no other for two hours.
            addUser(db, "Fay", "Add Fay");
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            expectBackups(before, 1);
            advance(7201);
            addUser(db, "Gil", "Add Gil");
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            EXPECT_NE(readFile(backup(plan, 0)).find("Fay"), std::string::npos);
            EXPECT_EQ(readFile(backup(plan, 1)), before);
        }
        ASSERT_EQ(db.close(), OVErrC_ok);
        if (!roomAgain) {
            expectBackups(before, 1);
            EXPECT_EQ(readFile(plan), written);
        }
        EXPECT_FALSE(fileExists(backup(plan, 0) + ".new"));
    }
}

} // namespace
} // namespace OvDbTest
