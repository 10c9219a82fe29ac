// OVFileLock: taking and dropping the lock on a shared file's lock file.
#include "LibCore/fileutils/ovfilelock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>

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
} // namespace

struct OVFileLock::Impl
{
    std::string m_path; // the lock's file
    std::string m_sharedFile; // locked itself where m_path cannot be; may be empty
    int m_handle = -1; // open while the lock is held
    bool m_onSharedFile = false; // m_handle is the shared file's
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
    return impl->m_handle >= 0;
}

bool OVFileLock::isOnSharedFile() const
{
    return isLocked() && impl->m_onSharedFile;
}

#ifndef _WIN32

namespace {

// Opens a regular file to lock, never through a link, never waiting on a
// pipe, closed on exec (a program started while the lock is held does not
// keep it); -1 when path is anything else or cannot be opened.
int openToLock(const std::string& path, int access)
{
    const int handle
        = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info;
    if (handle >= 0 && (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Whether path still names the file open at handle.
bool namesFile(const std::string& path, int handle)
{
    struct stat named;
    struct stat open;
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(handle, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

} // namespace

OVFileLock::Taken OVFileLock::lock(int waitMs)
{
    if (isLocked())
        return Locked;
    int handle = openToLock(impl->m_path, O_RDWR);
    // A lock needs no write access: a shared file only readable is locked too.
    const bool onShared = handle < 0 && !impl->m_sharedFile.empty();
    if (onShared)
        handle = openToLock(impl->m_sharedFile, O_RDONLY);
    if (handle < 0)
        return Unavailable;
    const QDeadlineTimer limit(waitMs);
    for (;;) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
            if (!onShared || namesFile(impl->m_sharedFile, handle)) {
                impl->m_handle = handle;
                impl->m_onSharedFile = onShared;
                return Locked;
            }
            // Replaced by the copy that held it: the turn is on the new file.
            ::close(handle);
            handle = openToLock(impl->m_sharedFile, O_RDONLY);
            if (handle < 0)
                return Unavailable;
            continue;
        }
        const bool held = errno == EWOULDBLOCK || errno == EINTR;
        if (!held || limit.hasExpired()) {
            ::close(handle);
            return held ? HeldElsewhere : Unavailable;
        }
        QThread::msleep(retryMs);
    }
}

void OVFileLock::unlock()
{
    if (!isLocked())
        return;
    // Closing the only handle drops the lock.
    ::close(impl->m_handle);
    impl->m_handle = -1;
}

#else

// Without advisory locks between processes, copies take no turns here; each
// still writes only its own changes into the file as it finds it.
OVFileLock::Taken OVFileLock::lock(int)
{
    impl->m_handle = 0;
    return Locked;
}

void OVFileLock::unlock()
{
    impl->m_handle = -1;
}

#endif

} // namespace Omvari
