// The locks over the standard mutex and condition variable.
#include "LibComms/thread/ovmutex.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <ostream>

namespace Omvari {

// The standard types rather than Qt's: they behave the same, and the thread
// checker sees every ordering they create.
struct OVMutex::Impl
{
    std::mutex m_mutex; // non-recursive
};

OVMutex::OVMutex()
    : impl(std::make_unique<Impl>())
{
}

OVMutex::~OVMutex() = default;

int OVMutex::lock()
{
    impl->m_mutex.lock();
    return OVErrC_ok;
}

int OVMutex::unlock()
{
    impl->m_mutex.unlock();
    return OVErrC_ok;
}

std::ostream& OVMutex::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMutex", os, indent);
    return os;
}

OVMutexLocker::OVMutexLocker(OVMutex* mutex)
    : m_mutex(mutex)
{
    m_mutex->lock();
}

OVMutexLocker::OVMutexLocker()
    : m_mutex(nullptr)
{
}

OVMutexLocker::~OVMutexLocker()
{
    if (m_mutex)
        m_mutex->unlock();
}

struct OVCondVar::Impl
{
    std::condition_variable m_condition; // what waiters sleep on
    std::mutex m_mutex; // held by a waiter while it tests and starts its wait
};

namespace {
using Clock = std::chrono::steady_clock;

// Time-outs beyond about 30 years are as good as none and would overflow the clock.
Clock::time_point deadlineAfter(unsigned long milliseconds)
{
    constexpr unsigned long longest = 1000000000000UL;
    return Clock::now() + std::chrono::milliseconds(std::min(milliseconds, longest));
}
} // namespace

OVCondVar::OVCondVar()
    : impl(std::make_unique<Impl>())
{
}

OVCondVar::~OVCondVar() = default;

bool OVCondVar::wait(unsigned long milliseconds)
{
    std::unique_lock<std::mutex> hold(impl->m_mutex);
    if (milliseconds == ULONG_MAX) {
        impl->m_condition.wait(hold);
        return true;
    }
    return impl->m_condition.wait_until(hold, deadlineAfter(milliseconds))
        == std::cv_status::no_timeout;
}

bool OVCondVar::waitFor(unsigned long milliseconds, const std::function<bool()>& condition)
{
    std::unique_lock<std::mutex> hold(impl->m_mutex);
    if (milliseconds == ULONG_MAX) {
        impl->m_condition.wait(hold, condition);
        return true;
    }
    // One deadline for the whole wait, so spurious or foreign wakes do not
    // stretch it.
    return impl->m_condition.wait_until(hold, deadlineAfter(milliseconds), condition);
}

void OVCondVar::wakeAll()
{
    // Taking the lock makes the wake wait for a waiter that has tested its
    // condition but not yet started to sleep.
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    impl->m_condition.notify_all();
}

std::ostream& OVCondVar::dump(std::ostream& os, int indent) const
{
    os << OVDump::indentText(indent) << "OVCondVar" << std::endl;
    return os;
}

} // namespace Omvari
