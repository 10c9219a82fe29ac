// OVFileLock: taking and dropping the lock on a shared file's lock file.
#include "LibCore/fileutils/ovfilelock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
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
    int m_handle = -1; // open while the lock is held
};

OVFileLock::OVFileLock(const std::string& lockPath)
    : impl(std::make_unique<Impl>())
{
    impl->m_path = lockPath;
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

#ifndef _WIN32

OVFileLock::Taken OVFileLock::lock(int waitMs)
{
    if (isLocked())
        return Locked;
    // Closed on exec: a program started while the lock is held does not keep it.
    const int handle
        = ::open(impl->m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        return Unavailable;
    const QDeadlineTimer limit(waitMs);
    for (;;) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
            impl->m_handle = handle;
            return Locked;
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
