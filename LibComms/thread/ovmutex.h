// OVMutex, OVMutexLocker and OVCondVar: the locks that the GUI thread and the workers share.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

namespace Omvari {

// A non-recursive lock.  The holder must not lock it again (that blocks for
// ever) and only the holder unlocks it.
class OVMutex
{
public:
    OVMutex();
    virtual ~OVMutex();
    OVMutex(const OVMutex&) = delete;
    OVMutex& operator=(const OVMutex&) = delete;

    // Both always answer OVErrC_ok.
    int lock();
    int unlock();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Holds a mutex for the lifetime of the scope that declares it.
class OVMutexLocker
{
public:
    // Locks the given mutex, which must be a real one.
    explicit OVMutexLocker(OVMutex* mutex);
    // Holds nothing.
    OVMutexLocker();
    virtual ~OVMutexLocker();
    OVMutexLocker(const OVMutexLocker&) = delete;
    OVMutexLocker& operator=(const OVMutexLocker&) = delete;

private:
    OVMutex* m_mutex; // not owned; null when none is held
};

// A condition variable with its own lock.
//
// A bare wait() carries no condition, so a wakeAll() that comes just before
// the wait starts is lost; such a waiter must use a time-out and test its own
// condition after each return.  waitFor() closes that gap: it tests the
// caller's condition under the internal lock, and wakeAll() takes the same
// lock, so a waker that makes the condition true before calling wakeAll() is
// always seen.
class OVCondVar
{
public:
    OVCondVar();
    virtual ~OVCondVar();
    OVCondVar(const OVCondVar&) = delete;
    OVCondVar& operator=(const OVCondVar&) = delete;

    // Waits up to the time-out (ULONG_MAX: without limit); true when woken,
    // false when the time-out passed.
    bool wait(unsigned long milliseconds);
    // Returns as soon as the condition holds, or when the time-out has passed;
    // the answer is the condition's value at that moment.  The condition is
    // called with the internal lock held and must not wait on this object.
    bool waitFor(unsigned long milliseconds, const std::function<bool()>& condition);
    // Wakes every thread that waits at this moment.
    void wakeAll();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
