// The thread body, its stop request, result status and the thread ids.
#include "LibComms/thread/ovthread.h"

#include "LibComms/thread/ovmutex.h"
#include "LibCore/application/ovdebug.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <ostream>

namespace Omvari {

OV_ERROR_CODE(OVErrC_ThreadStart, "Could not start a new thread.");

namespace {
// Ids are handed out once and never reused; 0 names every thread that is no
// OVThread.  Thread objects are built on several threads.
std::atomic<int> nextThreadId { 1 };
// The id of the OVThread whose run() the current thread is executing.
thread_local int runningThreadId = 0;

// Turns an exception that is not one of ours into a pending internal error,
// so the run's result says what went wrong.
int statusOfForeignException(const std::string& details, const std::string& location)
{
    try {
        raiseInternalError(OVErrC_Error, location, "%s", details.c_str());
    } catch (const OVErrDetails&) {
        // Internal errors throw by default; here the status is all we need.
    }
    return currentStatus();
}

// Qt lets a thread go on touching its QThread object after run() has
// returned (the end flags, the wake-up of wait()), ordered with wait() only
// by Qt's own lock, which the thread checker cannot see; and the thread is
// detached, so nothing joins it.  The thread's last act, from its
// thread-local storage (whose destructors run after all of that), is to set
// this mark; waitFinished() waits for it, so an owner that frees the thread
// object next never frees it under Qt's feet.
struct ThreadEnd
{
    std::mutex m_mutex; // guards m_ended
    std::condition_variable m_changed; // notified once m_ended is set
    bool m_ended = false; // guarded by m_mutex
};

// Sets its thread's end mark as the thread exits.
struct ThreadEndNotice
{
    std::shared_ptr<ThreadEnd> m_end; // null on threads that are no OVThread

    ~ThreadEndNotice()
    {
        if (!m_end)
            return;
        std::lock_guard<std::mutex> hold(m_end->m_mutex);
        m_end->m_ended = true;
        m_end->m_changed.notify_all();
    }
};
thread_local ThreadEndNotice threadEndNotice;
} // namespace

struct OVThread::Impl
{
    // Result of the last completed run; written under m_mutex as the run
    // ends, atomic so that a reader who saw the thread end without
    // waitFinished() still reads a whole value.
    std::atomic<int> m_status { OVErrC_ok };
    bool m_stop = false; // the stop request; guarded by m_mutex
    mutable OVMutex m_mutex; // guards m_stop; the run ends inside it
    int m_threadId = 0; // names this thread in the profiler
    // The end mark of the thread last started and not yet waited for;
    // guarded by m_mutex.
    std::shared_ptr<ThreadEnd> m_end;
    Function m_function = nullptr; // the default work; null for none
    void* m_argument = nullptr; // handed to m_function
};

OVThread::OVThread()
    : QThread(nullptr)
    , impl(std::make_unique<Impl>())
{
    impl->m_threadId = nextThreadId.fetch_add(1);
}

OVThread::~OVThread()
{
    if (QThread::isRunning())
        requestStop();
    waitFinished();
}

QThread::Priority OVThread::priorityOfKind(int priorityKind)
{
    switch (priorityKind) {
    case 1:
        return TimeCriticalPriority;
    case 2:
        return LowestPriority;
    case 3:
        return IdlePriority;
    default:
        return InheritPriority;
    }
}

int OVThread::start(int priorityKind)
{
    OVDebug::instance()->setThreadIdFunction(&OVThread::currentThreadId);
    {
        OVMutexLocker hold(&impl->m_mutex);
        impl->m_stop = false;
        // A running thread is not started twice and keeps its own mark.
        if (!QThread::isRunning())
            impl->m_end = std::make_shared<ThreadEnd>();
    }
    QThread::start(priorityOfKind(priorityKind));
    return OVErrC_ok;
}

void OVThread::requestStop()
{
    OVMutexLocker hold(&impl->m_mutex);
    impl->m_stop = true;
}

bool OVThread::stopRequested() const
{
    OVMutexLocker hold(&impl->m_mutex);
    return impl->m_stop;
}

int OVThread::waitFinished()
{
    if (QThread::isRunning())
        QThread::wait();
    std::shared_ptr<ThreadEnd> end;
    {
        OVMutexLocker hold(&impl->m_mutex);
        end = std::move(impl->m_end);
    }
    // Only a thread that ran sets its mark: one that Qt could not create
    // never finished.
    if (end && QThread::isFinished()) {
        std::unique_lock<std::mutex> hold(end->m_mutex);
        end->m_changed.wait(hold, [&end] { return end->m_ended; });
    }
    // The run ends inside m_mutex; passing through it here orders everything
    // the run did before whatever the caller does next, in a way the thread
    // checker can see (it cannot see inside Qt's wait).
    OVMutexLocker hold(&impl->m_mutex);
    return OVErrC_ok;
}

bool OVThread::isRunning() const
{
    return QThread::isRunning();
}

int OVThread::status() const
{
    return impl->m_status;
}

int OVThread::threadId() const
{
    return impl->m_threadId;
}

void OVThread::setFunction(Function function, void* argument)
{
    impl->m_function = function;
    impl->m_argument = argument;
}

int OVThread::currentThreadId()
{
    return runningThreadId;
}

void OVThread::run()
{
    runningThreadId = impl->m_threadId;
    {
        // Registered before the work can register thread-local objects of
        // its own, so it is destroyed after them.
        OVMutexLocker hold(&impl->m_mutex);
        threadEndNotice.m_end = impl->m_end;
    }
    int status = OVErrC_ok;
    // Nothing may leave the thread body: an escaping exception would end the
    // whole process.
    try {
        status = process();
        if (isError(status)) {
            addErrorTrace(OV_HERE, nullptr);
            // A negative status stands for the newest pending error.
            if (status < 0)
                status = currentStatus();
        }
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
        addErrorTrace(OV_HERE, nullptr);
    } catch (const std::exception& e) {
        status = statusOfForeignException(
            std::string("Unexpected exception in a thread: ") + e.what(), OV_HERE);
    } catch (...) {
        status = statusOfForeignException(
            "Unexpected exception of an unknown type in a thread.", OV_HERE);
    }
    runningThreadId = 0;
    OVMutexLocker hold(&impl->m_mutex);
    impl->m_status = status;
    impl->m_stop = false;
}

int OVThread::process()
{
    if (!impl->m_function)
        return OVErrC_ok;
    try {
        OV_CHECK(impl->m_function(impl->m_argument));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& OVThread::dump(std::ostream& os, int indent) const
{
    OVDump d("OVThread", os, indent);
    OV_DUMP(d, impl->m_threadId);
    return os;
}

} // namespace Omvari
