// A save replaces only the bytes it last read or wrote, and removes beside the plan only files it
// made.
#include "dbplanfixture.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/storage/ovdbstorage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OvDbTest {
namespace {

class DBSaveBytes : public PlanTest
{
protected:
    // Rewrites the file at path in place (the same file, as cp --preserve
    // does) with text of the same length, and puts its times back.
    static void rewriteInPlace(const std::string& path, const std::string& text)
    {
        struct stat before = {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ASSERT_EQ(
            static_cast<std::int64_t>(text.size()), static_cast<std::int64_t>(before.st_size));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
        file.close();
        const struct timespec times[2] = { before.st_atim, before.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The same text with one user's name changed to another of its length.
    static std::string withName(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // The pending error's text, dropped.
    static std::string takeError()
    {
        const std::string text = OVError::instance()->pendingAspect(0);
        OvTest::dropPendingErrors();
        return text;
    }
};

// Shows the plan's time as a disk of whole seconds keeps it, from the
// moment a save put it in place.
class WholeSecondDisk : public OvTest::EachStep
{
public:
    explicit WholeSecondDisk(const std::string& plan)
        : m_plan(plan)
    {
    }
    void afterFolderSync(const std::string& path) override
    {
        struct stat info = {};
        if (path != m_plan || ::stat(path.c_str(), &info) != 0)
            return;
        const struct timespec whole[2] = { { info.st_atim.tv_sec, 0 }, { info.st_mtim.tv_sec, 0 } };
        applied = ::utimensat(AT_FDCWD, path.c_str(), whole, 0) == 0;
    }
    bool applied = false;

private:
    void step() override { }
    std::string m_plan;
};

// Another program rewrites the open plan in place and puts its size and
// time back, or writes it within the second of the last save on a disk
// whose times have whole seconds: a Save refuses with true words, keeps
// every change, and the other program's bytes stay; the next Save too;
// Save As writes the changes.  A plan replaced by a copy of itself (the
// same bytes) saves.
TEST_F(DBSaveBytes, AFileChangedWithItsSizeAndTimeKeptIsNotWrittenOver)
{
    enum class Other { InPlaceTimePutBack, SameSecondOnWholeSecondDisk, CopyOfItself };
    for (const Other other :
        { Other::InPlaceTimePutBack, Other::SameSecondOnWholeSecondDisk, Other::CopyOfItself }) {
        SCOPED_TRACE(static_cast<int>(other));
        const std::string name = "case" + std::to_string(static_cast<int>(other));
        const std::string file = makePlan(name + "/plan.ovp", { "Ann", "Bob" });
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        if (other == Other::SameSecondOnWholeSecondDisk) {
            // A save whose file the disk keeps with its time in whole seconds.
            WholeSecondDisk disk(file);
            OVFileIO::setDurabilityHook(&disk);
            ASSERT_GT(addUser(db, "Cid", "Add Cid"), 0);
            const int saved = db.saveDatabase(false, false);
            OVFileIO::setDurabilityHook(nullptr);
            ASSERT_EQ(saved, OVErrC_ok);
            ASSERT_TRUE(disk.applied);
        }
        const std::string ours = readFile(file);
        const std::string theirs = withName(ours, "Bob", "Bea");
        switch (other) {
        case Other::InPlaceTimePutBack:
        case Other::SameSecondOnWholeSecondDisk:
            ASSERT_NO_FATAL_FAILURE(rewriteInPlace(file, theirs));
            break;
        case Other::CopyOfItself:
            ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
            writeFile(file, ours);
            break;
        }
        ASSERT_GT(addUser(db, "Dan", "Add Dan"), 0);
        OVFileIO::resetLastFailure();
        const int saved = db.saveDatabase(false, false);
        if (other == Other::CopyOfItself) {
            EXPECT_EQ(saved, OVErrC_ok);
            EXPECT_NE(readFile(file).find("Dan"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(isError(saved));
        EXPECT_EQ(takeError(),
            "The file " + file + " was changed by another program since it was opened.");
        EXPECT_EQ(OVFileIO::lastFailure(), OVFileIO::changedElsewhere);
        EXPECT_EQ(readFile(file), theirs) << "the other program's bytes stay";
        EXPECT_TRUE(db.isModified());
        EXPECT_EQ(QDir(QString::fromStdString(directoryPart(file)))
                      .entryList(QDir::Files | QDir::Hidden)
                      .join(", ")
                      .toStdString(),
            "plan.ovp")
            << "nothing of the refused save is left beside the plan";

        // The next save is refused as well, until Save As, and before it
        // writes anything while the file stays as it was found.
        struct Writes : OvTest::EachStep
        {
            int count = 0;
            void step() override { ++count; }
        } writes;
        OVFileIO::setDurabilityHook(&writes);
        EXPECT_TRUE(isError(db.saveDatabase(false, false)));
        OVFileIO::setDurabilityHook(nullptr);
        EXPECT_EQ(writes.count, 0);
        EXPECT_EQ(takeError(),
            "The file " + file + " was changed by another program since it was opened.");
        EXPECT_EQ(readFile(file), theirs);
        const std::string rescued = path(name + "/rescued.ovp");
        ASSERT_EQ(db.saveAs(rescued, false), OVErrC_ok);
        EXPECT_FALSE(db.isModified());
        EXPECT_NE(readFile(rescued).find("Dan"), std::string::npos);
        EXPECT_NE(readFile(rescued).find("Bob"), std::string::npos);
        EXPECT_EQ(readFile(file), theirs);
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
}

// Writes the other user's save while this save's new version is being
// written: the moment two users' saves of one plan overlap.
class OtherSaveDuringWrite : public OvTest::EachStep
{
public:
    explicit OtherSaveDuringWrite(std::function<void()> save)
        : m_save(std::move(save))
    {
    }
    void afterSync(const std::string& path) override
    {
        if (!m_done && path.find(".new.") != std::string::npos) {
            m_done = true;
            m_save();
        }
    }

private:
    void step() override { }
    std::function<void()> m_save;
    bool m_done = false;
};

// Two users open one plan in a shared folder, each with a cache folder of
// their own (a second process with another XDG_CACHE_HOME); one saves while
// the other's save writes its new version.  That save then refuses with
// true words, the first user's save stays whole, and the refused user's
// changes are kept: Save As writes them.
TEST_F(DBSaveBytes, TwoUsersSavesOfOnePlanNeverReplaceEachOtherUnseen)
{
    const std::string file = makePlan("shared/plan.ovp", { "Ann" });
    OVDatabase mine("OmvariProject");
    ASSERT_EQ(openPlan(mine, file), OVErrC_ok);
    ASSERT_GT(addUser(mine, "Mine", "Add Mine"), 0);

    int toOther[2];
    int fromOther[2];
    ASSERT_EQ(::pipe(toOther), 0);
    ASSERT_EQ(::pipe(fromOther), 0);
    const std::string otherCache = path("other-user-cache");
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::setenv("XDG_CACHE_HOME", otherCache.c_str(), 1);
        OVDatabase theirs("OmvariProject");
        char go = 'n';
        const char opened = isError(openPlan(theirs, file)) ? 'n' : 'y';
        if (::write(fromOther[1], &opened, 1) != 1 || ::read(toOther[0], &go, 1) != 1)
            _exit(2);
        if (addUser(theirs, "Theirs", "Add Theirs") <= 0)
            _exit(3);
        _exit(isError(theirs.saveDatabase(false, false)) ? 4 : 0);
    }
    char opened = 'n';
    ASSERT_EQ(::read(fromOther[0], &opened, 1), 1);
    ASSERT_EQ(opened, 'y');

    int otherStatus = -1;
    OtherSaveDuringWrite hook([&] {
        const char go = 'g';
        ASSERT_EQ(::write(toOther[1], &go, 1), 1);
        ASSERT_EQ(::waitpid(other, &otherStatus, 0), other);
    });
    OVFileIO::setDurabilityHook(&hook);
    OVFileIO::resetLastFailure();
    const int saved = mine.saveDatabase(false, false);
    OVFileIO::setDurabilityHook(nullptr);
    for (int fd : { toOther[0], toOther[1], fromOther[0], fromOther[1] })
        ::close(fd);
    ASSERT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0) << otherStatus;

    EXPECT_TRUE(isError(saved));
    EXPECT_EQ(
        takeError(), "The file " + file + " was changed by another program since it was opened.");
    const std::string onDisk = readFile(file);
    EXPECT_NE(onDisk.find("Theirs"), std::string::npos) << "the other user's save stays";
    EXPECT_EQ(onDisk.find("Mine"), std::string::npos);
    EXPECT_TRUE(mine.isModified());
    const std::string rescued = path("mine.ovp");
    ASSERT_EQ(mine.saveAs(rescued, false), OVErrC_ok);
    EXPECT_NE(readFile(rescued).find("Mine"), std::string::npos);
    EXPECT_EQ(readFile(file), onDisk);
    ASSERT_EQ(mine.close(), OVErrC_ok);
}

// Kills its process right after the save's record reached the disk the
// n-th time: the first (the names) or the second (the files made).
class KillAfterRecord : public OvTest::EachStep
{
public:
    explicit KillAfterRecord(int records)
        : m_recordsLeft(records)
    {
    }
    void afterFolderSync(const std::string& path) override
    {
        if (path.size() > 7 && path.compare(path.size() - 7, 7, ".saving") == 0
            && --m_recordsLeft == 0)
            ::kill(::getpid(), SIGKILL);
    }

private:
    void step() override { }
    int m_recordsLeft;
};

// A save killed right after its record: the user then keeps files of their
// own under the names the record lists (the new and the previous version).
// The next open, as the window's and as the library's, leaves them as they
// are, and the save after it too; a save killed after it made its new
// version leaves nothing of it beside the plan.
TEST_F(DBSaveBytes, ASaveKilledAfterItsRecordNeverTakesTheUsersFilesOfItsNames)
{
    for (const int records : { 1, 2 }) {
        for (const bool asTheWindow : { false, true }) {
            SCOPED_TRACE(
                std::to_string(records) + (asTheWindow ? ", the window" : ", the library"));
            const std::string name = std::to_string(records) + std::to_string(asTheWindow);
            const std::string plan = makePlan(name + "/plan.ovp", { "Ann" });
            KillAfterRecord kill(records);
            int status = 0;
            ASSERT_NO_FATAL_FAILURE(saveInAProcess(plan, kill, status));
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            ASSERT_TRUE(fileExists(OVDatabase::makePartPath(plan, true) + ".saving"));

            const std::vector<std::string> usersFiles { plan + ".new", plan + ".old" };
            for (const std::string& file : usersFiles) {
                if (!fileExists(file))
                    writeFile(file, "the user's " + fileNamePart(file) + "\n");
            }
            OVDatabase db("OmvariProject");
            if (asTheWindow)
                ASSERT_EQ(OVDBStorage::clearInterruptedSave(plan, db.getBackupCount()), OVErrC_ok);
            ASSERT_EQ(
                db.openWritable(plan, false, "", true, db.hasPartialFile(plan), true, "", true),
                OVErrC_ok);
            ASSERT_GT(addUser(db, "Cid", "Add Cid"), 0);
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            ASSERT_EQ(db.close(), OVErrC_ok);
            for (const std::string& file : usersFiles)
                EXPECT_EQ(readFile(file), "the user's " + fileNamePart(file) + "\n") << file;
            EXPECT_EQ(QDir(QString::fromStdString(directoryPart(plan)))
                          .entryList(QDir::Files | QDir::Hidden)
                          .join(", ")
                          .toStdString(),
                "plan.ovp, plan.ovp.new, plan.ovp.old");
        }
    }
}

} // namespace
} // namespace OvDbTest
