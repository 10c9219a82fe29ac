// OVFileLock: taking and dropping the lock on a shared file's lock file.
#include "LibCore/fileutils/ovfilelock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Omvari {

namespace {
// Between two tries while another copy holds the lock: a holder keeps it for
// one write of a small file.
constexpr unsigned long retryMs = 5;
// Names found holding another file after their lock was taken, before a lock
// gives up as held elsewhere: each is a write of another copy, or a hand
// changing the file, within one lock's wait.
constexpr int replacedLimit = 64;
} // namespace

struct OVFileLock::Impl
{
    std::string m_path; // the lock's file
    std::string m_sharedFile; // locked beside m_path, alone where m_path cannot be; may be empty
    int m_lockHandle = -1; // m_path's file, open while its lock is held
    int m_sharedHandle = -1; // m_sharedFile's, open while its lock is held
    bool m_held = false; // the lock is held
};

OVFileLock::OVFileLock(const std::string& lockPath, const std::string& sharedFile)
    : impl(std::make_unique<Impl>())
{
    impl->m_path = lockPath;
    impl->m_sharedFile = sharedFile;
}

OVFileLock::~OVFileLock()
{
    unlock();
}

std::string OVFileLock::lockPathFor(const std::string& path)
{
    return path + ".lock";
}

bool OVFileLock::isLocked() const
{
    return impl->m_held;
}

#ifndef _WIN32

namespace {

// Opens a regular file to lock, never through a link, never waiting on a
// pipe, closed on exec (a program started while the lock is held does not
// keep it); -1 when path is anything else or cannot be opened.  A file
// missing is made with mode.
int openToLock(const std::string& path, int access, mode_t mode)
{
    const int handle
        = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    struct stat info;
    if (handle >= 0 && (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Whether path still names the file open at handle, and that file is in a
// folder: a lock on a file removed or replaced keeps out nobody who opens
// the name now.
bool namesFile(const std::string& path, int handle)
{
    struct stat named;
    struct stat open;
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(handle, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino && open.st_nlink > 0;
}

// Locks the file that path names, waiting for its holder until limit; handle
// receives the file locked, open, when Locked.  A file that lost its name
// while it was waited for is left for the one that took the name.
OVFileLock::Taken lockNamed(
    const std::string& path, int access, mode_t mode, const QDeadlineTimer& limit, int& handle)
{
    for (int replaced = 0; replaced <= replacedLimit; ++replaced) {
        handle = openToLock(path, access, mode);
        if (handle < 0)
            return OVFileLock::Unavailable;
        while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK || errno == EINTR;
            if (!held || limit.hasExpired()) {
                ::close(std::exchange(handle, -1));
                return held ? OVFileLock::HeldElsewhere : OVFileLock::Unavailable;
            }
            QThread::msleep(retryMs);
        }
        if (namesFile(path, handle))
            return OVFileLock::Locked;
        ::close(std::exchange(handle, -1));
    }
    return OVFileLock::HeldElsewhere;
}

} // namespace

bool OVFileLock::holdsLockFile() const
{
    return isLocked() && impl->m_lockHandle >= 0 && namesFile(impl->m_path, impl->m_lockHandle);
}

OVFileLock::Taken OVFileLock::lock(int waitMs)
{
    if (isLocked())
        return Locked;
    const QDeadlineTimer limit(waitMs);
    int lockHandle = -1;
    // The lock's file holds nothing: only its owner needs it.
    if (lockNamed(impl->m_path, O_RDWR, 0600, limit, lockHandle) == HeldElsewhere)
        return HeldElsewhere;
    int sharedHandle = -1;
    // A lock needs no write access: a shared file only readable is locked
    // too.  One missing is made as its first write would make it.
    const Taken shared = impl->m_sharedFile.empty()
        ? Unavailable
        : lockNamed(impl->m_sharedFile, O_RDONLY, 0666, limit, sharedHandle);
    if (shared == HeldElsewhere || (lockHandle < 0 && sharedHandle < 0)) {
        if (lockHandle >= 0)
            ::close(lockHandle);
        return shared == HeldElsewhere ? HeldElsewhere : Unavailable;
    }
    impl->m_lockHandle = lockHandle;
    impl->m_sharedHandle = sharedHandle;
    impl->m_held = true;
    return Locked;
}

void OVFileLock::unlock()
{
    if (!isLocked())
        return;
    // Closing the only handles drops the locks.
    for (int* handle : { &impl->m_lockHandle, &impl->m_sharedHandle })
        if (*handle >= 0)
            ::close(std::exchange(*handle, -1));
    impl->m_held = false;
}

#else

// Without advisory locks between processes, copies take no turns here; each
// still writes only its own changes into the file as it finds it.
bool OVFileLock::holdsLockFile() const
{
    return isLocked();
}

OVFileLock::Taken OVFileLock::lock(int)
{
    impl->m_held = true;
    return Locked;
}

void OVFileLock::unlock()
{
    impl->m_held = false;
}

#endif

} // namespace Omvari
