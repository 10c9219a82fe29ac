// The plan file's lock against a second running program.
#include "LibDatabase/db/storage/ovlockfile.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/storage/ovdbstorage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Omvari {

namespace {

const char* const lockExtension = ".dblock";

// Signal 0 only asks whether the process exists: 0 when it runs as this
// user (or this user may signal it), EPERM when it runs as another.
int probeProcess(qint64 pid)
{
    if (pid <= 0)
        return ESRCH;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno;
}

bool processIsRunning(qint64 pid)
{
    const int probed = probeProcess(pid);
    return probed == 0 || probed == EPERM;
}

// Who keeps lock, which an attempt did not take.
OVLockFile::Holder holderOf(QLockFile& lock)
{
    if (lock.error() != QLockFile::LockFailedError)
        return OVLockFile::Holder::Unusable;
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return OVLockFile::Holder::Gone;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return OVLockFile::Holder::OtherUser;
    const int probed = probeProcess(pid);
    if (probed == 0)
        return OVLockFile::Holder::ThisUser;
    return probed == EPERM ? OVLockFile::Holder::OtherUser : OVLockFile::Holder::Gone;
}

// Why a lock may not be taken from its owner; empty when the owner is gone.
std::string liveOwner(QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    // An unreadable lock file names no owner that could still need it.
    if (!lock.getLockInfo(&pid, &host, &application))
        return std::string();
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return formatString("it is held on the computer %s", fromQString(host).c_str());
    if (processIsRunning(pid))
        return formatString(
            "it is held by a running program (process %lld)", static_cast<long long>(pid));
    return std::string();
}

// Whether lock names a program on another computer, which no check here can
// find running or gone.
bool heldOnAnotherComputer(QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) && !host.isEmpty()
        && host != QSysInfo::machineHostName();
}

// The lock of the plan file at path by what the file is rather than by the
// path that names it: its folder (device and number, which a bind mount of
// the folder keeps, as a share mounted twice under one device does) and its
// name there.  Not the file's own number, which each save changes.  Empty
// when the folder cannot be looked at.
std::string identityLockName(const std::string& path)
{
    const std::string plan = followLinks(path);
    struct stat folder = {};
    if (::stat(directoryPart(plan).c_str(), &folder) != 0)
        return std::string();
    const std::string identity = std::to_string(folder.st_dev) + ':' + std::to_string(folder.st_ino)
        + '/' + fileNamePart(plan);
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha256);
    return joinPath(joinPath(OVApplication::cacheLocation(), "locks"),
        digest.toHex().left(16).toStdString() + lockExtension);
}

// The lock beside the plan file itself, where every user who can write the
// plan meets it (each keeps the other locks in a cache folder of their
// own): hidden, in the folder the plan's links lead to.
std::string besideLockName(const std::string& path)
{
    const std::string plan = followLinks(path);
    return joinPath(directoryPart(plan), "." + fileNamePart(plan) + lockExtension);
}

// A lock file of another user's whose owner is gone: the platform's removal
// opens it for writing, which its mode refuses; the folder, shared, lets
// it go.  Never a folder or a link, nor a file of this user's, which the
// platform's removal judges.
bool removeOthersStaleLock(const std::string& name)
{
    const QFileInfo info(toQString(name));
    if (!info.isFile() || info.isSymLink() || info.ownerId() == ::geteuid())
        return false;
    return QFile::remove(info.filePath());
}

// The lock files this program holds now, by name: a lock file naming this
// program that none of its locks holds is one it could not remove (its
// folder was away at the release: a stick pulled, a folder renamed), and
// stands for nothing once its folder is back.  GUI thread only.
std::set<std::string>& heldHere()
{
    static std::set<std::string> held;
    return held;
}

bool isOwnLeftover(QLockFile& lock, const std::string& name)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid()
        && (host.isEmpty() || host == QSysInfo::machineHostName()) && !heldHere().count(name);
}

} // namespace

struct OVLockFile::Impl
{
    // Lets every lock go.
    void release();
    void keep(std::unique_ptr<QLockFile> lock, const std::string& name);
    // Takes the lock file name: see lockDatabaseFile.  With refusable, a
    // lock file its folder refuses (read-only) is gone without: notLocked.
    int take(const std::string& name, bool force, bool refusable = false);

    std::string m_fileName; // plan file of the last attempt; empty when unlocked
    std::string m_lockFileName; // its lock file; empty when unlocked
    // The locks held, only after a successful attempt: that of the plan's
    // path, which the version before takes too, and that of its identity.
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    std::vector<std::string> m_lockNames; // their files' names
    Holder m_holder = Holder::None; // who kept the lock from the last attempt
    // The folder of the plan refused the lock beside it (the last attempt).
    bool m_besideRefused = false;
    bool m_besideTaken = false; // the lock beside the plan is among m_locks
};

OVLockFile::OVLockFile()
    : impl(std::make_unique<Impl>())
{
}

OVLockFile::~OVLockFile()
{
    impl->release();
}

void OVLockFile::Impl::release()
{
    for (const std::string& name : m_lockNames)
        heldHere().erase(name);
    m_lockNames.clear();
    m_locks.clear();
}

void OVLockFile::Impl::keep(std::unique_ptr<QLockFile> lock, const std::string& name)
{
    heldHere().insert(name);
    m_lockNames.push_back(name);
    m_locks.push_back(std::move(lock));
}

std::ostream& OVLockFile::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLockFile", os, indent);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_lockFileName);
    return os;
}

int OVLockFile::lockDatabaseFile(const std::string& path, bool force)
{
    // A lock held for another file is released before anything else.
    impl->release();
    impl->m_fileName = path;
    impl->m_besideRefused = false;
    impl->m_besideTaken = false;
    // One plan, one lock, whichever of its paths names it, and whoever opens
    // it: the lock beside the plan is every user's.
    const std::string byPath = OVDBStorage::makePartPath(path, true) + lockExtension;
    const std::string beside = besideLockName(path);
    for (const std::string& name : { byPath, identityLockName(path), beside }) {
        if (name.empty())
            continue;
        impl->m_lockFileName = name;
        const int status = impl->take(name, force, name == beside);
        if (status != OVErrC_ok) {
            impl->release();
            return status;
        }
    }
    impl->m_lockFileName = byPath;
    return OVErrC_ok;
}

int OVLockFile::lockBeside()
{
    if (impl->m_locks.empty() || impl->m_besideTaken || impl->m_besideRefused)
        return OVErrC_ok;
    const int status = impl->take(besideLockName(impl->m_fileName), false, true);
    if (status != OVErrC_ok)
        impl->m_lockFileName = besideLockName(impl->m_fileName);
    return status;
}

int OVLockFile::Impl::take(const std::string& name, bool force, bool refusable)
{
    // A part folder that cannot be made holds no lock file either.  The
    // plan's own folder is never made here: one that is not there (a disk
    // gone, a folder Save As makes next) holds no plan to guard yet.
    if (!refusable) {
        m_holder = Holder::Unusable;
        OV_CHECK(makeDirectory(directoryPart(name), true));
    } else if (!directoryExists(directoryPart(name))) {
        return OVErrC_ok;
    }
    // A folder refusal a test plays is the folder's, for its lock too.
    OVFileIO::DurabilityHook* hook = OVFileIO::durabilityHook();
    if (refusable && hook && OVFileIO::isWriteRefusal(hook->writeFault(name))) {
        m_besideRefused = true;
        return OVErrC_ok;
    }

    auto lock = std::make_unique<QLockFile>(toQString(name));
    // No lock is stale for its age; one whose process has ended is taken over
    // by the platform's own check.
    lock->setStaleLockTime(0);
    m_holder = Holder::None;
    if (lock->tryLock(0)
        || (isOwnLeftover(*lock, name) && lock->removeStaleLockFile() && lock->tryLock(0))) {
        m_besideTaken = m_besideTaken || refusable;
        keep(std::move(lock), name);
        return OVErrC_ok;
    }
    // A folder nobody may write in keeps every user from writing the plan
    // there, and from making its lock: none is taken, and that is said.
    if (refusable && lock->error() == QLockFile::PermissionError) {
        m_besideRefused = true;
        return OVErrC_ok;
    }
    m_holder = holderOf(*lock);
    if (!force)
        return OVErrC_FileOpen;

    // The lock beside the plan left by another computer (a stick carried over
    // after a crash there) gives way to Open Anyway: the user knows what runs
    // there, and a save still replaces the plan only while it holds the bytes
    // this program read.  This user's own cache locks never meet another
    // computer but through a shared home, where they stay.
    const std::string owner
        = refusable && heldOnAnotherComputer(*lock) ? std::string() : liveOwner(*lock);
    if (owner.empty() && (lock->removeStaleLockFile() || removeOthersStaleLock(name))
        && lock->tryLock(0)) {
        m_besideTaken = m_besideTaken || refusable;
        m_holder = Holder::None;
        keep(std::move(lock), name);
        return OVErrC_ok;
    }
    if (owner.empty()) {
        m_holder = holderOf(*lock);
        return raiseWarning(OVErrC_FileOpen, OV_HERE, "Could not lock %s", name.c_str());
    }
    return raiseWarning(
        OVErrC_FileOpen, OV_HERE, "Could not lock %s: %s.", name.c_str(), owner.c_str());
}

int OVLockFile::unlock()
{
    impl->m_fileName.clear();
    impl->m_lockFileName.clear();
    impl->release();
    impl->m_holder = Holder::None;
    impl->m_besideRefused = false;
    impl->m_besideTaken = false;
    return OVErrC_ok;
}

OVLockFile::Holder OVLockFile::holder() const
{
    return impl->m_holder;
}

bool OVLockFile::besideRefused() const
{
    return impl->m_besideRefused;
}

const std::string& OVLockFile::fileName() const
{
    return impl->m_fileName;
}
const std::string& OVLockFile::lockFileName() const
{
    return impl->m_lockFileName;
}

} // namespace Omvari
