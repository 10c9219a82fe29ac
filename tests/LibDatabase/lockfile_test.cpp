// The plan file's lock against a second running program.
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "tests/common/locationsandbox.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Omvari;

namespace {

class LockFileTest : public ::testing::Test
{
protected:
    std::string plan(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    static void writeLockFile(const std::string& path, const QByteArray& content)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Where the lock of the plan at path lives; no lock is left there.
    static std::string lockFileOf(const std::string& path)
    {
        OVLockFile probe;
        EXPECT_EQ(probe.lockDatabaseFile(path, false), OVErrC_ok);
        const std::string lockPath = probe.lockFileName();
        probe.unlock();
        return lockPath;
    }

    // Drops the warning a refused forced attempt leaves pending.
    static std::string takeWarning()
    {
        const std::string text = OVError::instance()->pendingAspect(0);
        OVError::instance()->popPendingError();
        return text;
    }

    LocationSandbox sandbox;
    QTemporaryDir dir;
};

} // namespace

TEST_F(LockFileTest, LocksInThePartFolderAndReleases)
{
    OVLockFile lock;
    const std::string path = plan("plan.dat");
    ASSERT_EQ(lock.lockDatabaseFile(path, false), OVErrC_ok);
    EXPECT_EQ(lock.fileName(), path);
    EXPECT_NE(lock.lockFileName().find(sandbox.root()), std::string::npos);
    EXPECT_EQ(lock.lockFileName().substr(lock.lockFileName().size() - 15), "plan.dat.dblock");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(lock.lockFileName())));

    // Locking again releases the first lock before the attempt.
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_ok);

    const std::string lockPath = lock.lockFileName();
    EXPECT_EQ(lock.unlock(), OVErrC_ok);
    EXPECT_TRUE(lock.fileName().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lockPath)));
    EXPECT_EQ(lock.unlock(), OVErrC_ok);
}

// One plan, one lock, whichever path reaches it: through a link to its
// folder, or a bind mount of the folder (mounts need root).
TEST_F(LockFileTest, APlanReachedByAnotherPathMeetsTheSameLock)
{
    const std::string folder = plan("home");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = folder + "/plan.dat";
    writeLockFile(file, "plan\n");
    const std::string linked = plan("linked");
    ASSERT_EQ(::symlink(folder.c_str(), linked.c_str()), 0);
    const std::string mirror = plan("mirror");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mirror)));
    const bool bound = ::mount(folder.c_str(), mirror.c_str(), nullptr, MS_BIND, nullptr) == 0;
    const struct Unmount
    {
        std::string at;
        bool bound;
        ~Unmount()
        {
            if (bound)
                ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount { mirror, bound };

    OVLockFile owner;
    ASSERT_EQ(owner.lockDatabaseFile(file, false), OVErrC_ok);
    std::vector<std::string> others { linked + "/plan.dat" };
    if (bound)
        others.push_back(mirror + "/plan.dat");
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        OVLockFile second;
        EXPECT_EQ(second.lockDatabaseFile(other, false), OVErrC_FileOpen);
        EXPECT_EQ(second.holder(), OVLockFile::Holder::ThisUser);
    }
    owner.unlock();
    for (const std::string& other : others) {
        OVLockFile second;
        EXPECT_EQ(second.lockDatabaseFile(other, false), OVErrC_ok) << other;
    }
    if (!bound)
        GTEST_SKIP()
            << "a folder cannot be bind-mounted here (needs root): only the link was tried";
}

TEST_F(LockFileTest, LiveOwnerKeepsItsLockEvenWhenForced)
{
    OVLockFile owner;
    OVLockFile other;
    const std::string path = plan("plan.dat");
    ASSERT_EQ(owner.lockDatabaseFile(path, false), OVErrC_ok);

    // Locked elsewhere: a plain status, not an error.
    const int status = other.lockDatabaseFile(path, false);
    EXPECT_EQ(status, OVErrC_FileOpen);
    EXPECT_EQ(other.holder(), OVLockFile::Holder::ThisUser);
    EXPECT_FALSE(isError(status));
    EXPECT_FALSE(OVError::instance()->hasPendingError());

    const int forced = other.lockDatabaseFile(path, true);
    EXPECT_EQ(severityOf(forced), 2);
    EXPECT_EQ(takeWarning(),
        formatString("Could not lock %s: it is held by a running program (process %lld).",
            other.lockFileName().c_str(), static_cast<long long>(getpid())));

    // The owner's lock survived the forced attempt.
    other.unlock();
    EXPECT_EQ(other.lockDatabaseFile(path, false), OVErrC_FileOpen);
    owner.unlock();
    EXPECT_EQ(other.lockDatabaseFile(path, false), OVErrC_ok);
}

TEST_F(LockFileTest, LockOfAGoneOwnerIsTakenOver)
{
    const std::string path = plan("plan.dat");
    const std::string lockPath = lockFileOf(path);

    // A process that has ended: its lock is stale whatever its age.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    writeLockFile(lockPath,
        QByteArray::number(child) + "\nplanner\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    OVLockFile lock;
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_ok);
    lock.unlock();

    // A lock file that names no owner is kept until the user forces it.
    writeLockFile(lockPath, "garbage");
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_FileOpen);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::Gone);
    EXPECT_EQ(lock.lockDatabaseFile(path, true), OVErrC_ok);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::None);
}

// A lock held on another computer is another user's, and stays; a lock file the disk
// refuses (here its name is too long for the file system, as a full disk refuses it) is
// unusable, forced or not.
TEST_F(LockFileTest, AnotherComputersLockAndAnUnusableOneAreToldApart)
{
    const std::string path = plan("plan.dat");
    const std::string lockPath = lockFileOf(path);
    writeLockFile(lockPath, "4242\nplanner\nanother-computer\n");
    OVLockFile lock;
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_FileOpen);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::OtherUser);
    EXPECT_EQ(severityOf(lock.lockDatabaseFile(path, true)), 2);
    EXPECT_NE(takeWarning().find("another-computer"), std::string::npos);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::OtherUser);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(lockPath)));

    const std::string tooLong = plan((std::string(250, 'p') + ".dat").c_str());
    EXPECT_EQ(lock.lockDatabaseFile(tooLong, false), OVErrC_FileOpen);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::Unusable);
    EXPECT_EQ(severityOf(lock.lockDatabaseFile(tooLong, true)), 2);
    takeWarning();
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::Unusable);
}

// The lock beside the plan left by another computer (a stick carried over after a crash there)
// refuses an ordinary open, and gives way to Open Anyway, which takes every lock of the plan.
TEST_F(LockFileTest, AnotherComputersLockBesideThePlanGivesWayToOpenAnyway)
{
    const std::string path = plan("carried.dat");
    const std::string beside = plan(".carried.dat.dblock");
    writeLockFile(beside, "4242\nplanner\nanother-computer\n");
    OVLockFile lock;
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_FileOpen);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::OtherUser);
    ASSERT_EQ(lock.lockDatabaseFile(path, true), OVErrC_ok);
    OVLockFile second;
    EXPECT_EQ(second.lockDatabaseFile(path, false), OVErrC_FileOpen)
        << "the lock is this one's now";
    lock.unlock();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(beside)));
}

TEST_F(LockFileTest, SecondProcessIsRefusedUntilTheFirstIsKilled)
{
    const std::string path = plan("shared.dat");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        OVLockFile lock;
        const char answer = lock.lockDatabaseFile(path, false) == OVErrC_ok ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    OVLockFile lock;
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_FileOpen);
    EXPECT_EQ(lock.holder(), OVLockFile::Holder::ThisUser);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(lock.lockDatabaseFile(path, false), OVErrC_ok);
    close(ready[0]);
    close(ready[1]);
}

// Two users of one plan in a shared folder, each with a cache folder of
// their own (a second process with another XDG_CACHE_HOME): the second
// meets the first's lock beside the plan, and takes it once the first lets
// the plan go.  A folder that refuses the lock beside the plan (played, as
// a read-only folder refuses it) leaves the plan locked by this user's
// cache alone, and says so.
TEST_F(LockFileTest, EveryUserOfASharedFolderMeetsThePlansLock)
{
    const std::string path = plan("shared.dat");
    OVLockFile first;
    ASSERT_EQ(first.lockDatabaseFile(path, false), OVErrC_ok);
    EXPECT_FALSE(first.besideRefused());
    const std::string otherCache = plan("other-user-cache");
    const auto otherUserLocks = [&] {
        const pid_t child = fork();
        if (child == 0) {
            ::setenv("XDG_CACHE_HOME", otherCache.c_str(), 1);
            OVLockFile second;
            const int status = second.lockDatabaseFile(path, false);
            const bool ownCache = OVDBStorage::makePartPath(path, true).rfind(otherCache, 0) == 0;
            _exit(!ownCache ? 3 : status == OVErrC_ok ? 0 : status == OVErrC_FileOpen ? 1 : 2);
        }
        int status = -1;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(otherUserLocks(), 1) << "the second user is refused";
    first.unlock();
    EXPECT_EQ(otherUserLocks(), 0);

    struct ReadOnlyFolder : OVFileIO::DurabilityHook
    {
        int writeFault(const std::string&) override { return EROFS; }
    } readOnly;
    OVFileIO::setDurabilityHook(&readOnly);
    const int locked = first.lockDatabaseFile(path, false);
    OVFileIO::setDurabilityHook(nullptr);
    EXPECT_EQ(locked, OVErrC_ok);
    EXPECT_TRUE(first.besideRefused());
    OVLockFile again;
    EXPECT_EQ(again.lockDatabaseFile(path, false), OVErrC_FileOpen) << "this user's lock holds";
}
