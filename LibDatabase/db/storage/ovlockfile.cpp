// The plan file's lock against a second running program.
#include "LibDatabase/db/storage/ovlockfile.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/storage/ovdbstorage.h"

#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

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

} // namespace

struct OVLockFile::Impl
{
    std::string m_fileName; // plan file of the last attempt; empty when unlocked
    std::string m_lockFileName; // its lock file; empty when unlocked
    std::unique_ptr<QLockFile> m_lock; // holds the lock only after a successful attempt
    Holder m_holder = Holder::None; // who kept the lock from the last attempt
};

OVLockFile::OVLockFile()
    : impl(std::make_unique<Impl>())
{
}

OVLockFile::~OVLockFile() = default;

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
    impl->m_lock.reset();
    impl->m_fileName = path;
    impl->m_lockFileName = OVDBStorage::makePartPath(path, true) + lockExtension;
    // A part folder that cannot be made holds no lock file either.
    impl->m_holder = Holder::Unusable;
    OV_CHECK(makeDirectory(directoryPart(impl->m_lockFileName), true));

    impl->m_lock = std::make_unique<QLockFile>(toQString(impl->m_lockFileName));
    // No lock is stale for its age; one whose process has ended is taken over
    // by the platform's own check.
    impl->m_lock->setStaleLockTime(0);
    impl->m_holder = Holder::None;
    if (impl->m_lock->tryLock(0))
        return OVErrC_ok;
    impl->m_holder = holderOf(*impl->m_lock);
    if (!force)
        return OVErrC_FileOpen;

    const std::string owner = liveOwner(*impl->m_lock);
    if (owner.empty() && impl->m_lock->removeStaleLockFile() && impl->m_lock->tryLock(0)) {
        impl->m_holder = Holder::None;
        return OVErrC_ok;
    }
    if (owner.empty()) {
        impl->m_holder = holderOf(*impl->m_lock);
        return raiseWarning(
            OVErrC_FileOpen, OV_HERE, "Could not lock %s", impl->m_lockFileName.c_str());
    }
    return raiseWarning(OVErrC_FileOpen, OV_HERE, "Could not lock %s: %s.",
        impl->m_lockFileName.c_str(), owner.c_str());
}

int OVLockFile::unlock()
{
    impl->m_fileName.clear();
    impl->m_lockFileName.clear();
    impl->m_lock.reset();
    impl->m_holder = Holder::None;
    return OVErrC_ok;
}

OVLockFile::Holder OVLockFile::holder() const
{
    return impl->m_holder;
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
