// Tests of OVThread, OVMutex, OVMutexLocker and OVCondVar.
#include "LibComms/thread/ovmutex.h"
#include "LibComms/thread/ovthread.h"
#include "LibCore/application/ovdebug.h"
#include "LibCore/error/overror.h"
#include "tests/common/errorscope.h"

#include <QElapsedTimer>
#include <atomic>
#include <climits>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace Omvari;

namespace {

// Drops whatever a test left pending, so each test judges its own errors.
void clearPendingErrors()
{
    OvTest::dropPendingErrors();
}

class ThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { clearPendingErrors(); }
    void TearDown() override { clearPendingErrors(); }
};

// Records, from inside its own run, what the thread looks like to itself.
class ProbeThread : public OVThread
{
public:
    int process() override
    {
        seenId = currentThreadId();
        seenStop = stopRequested();
        seenPriority = priority();
        return OVErrC_ok;
    }
    std::atomic<int> seenId { -1 };
    std::atomic<bool> seenStop { true };
    std::atomic<int> seenPriority { -1 };
};

// A process that fails in a chosen way.
class FailingThread : public OVThread
{
public:
    enum Way { ReturnWarning, ThrowInternal, ThrowStd, ThrowInt };
    explicit FailingThread(Way way)
        : m_way(way)
    {
    }
    int process() override
    {
        switch (m_way) {
        case ReturnWarning:
            return raiseWarning(OVErrC_InvalidValue, "work.cpp:1", "%s", "bad value");
        case ThrowInternal:
            raiseInternalError(OVErrC_Assert, "work.cpp:2", "%s", "broken");
            return OVErrC_ok;
        case ThrowStd:
            throw std::runtime_error("disk on fire");
        case ThrowInt:
            throw 42;
        }
        return OVErrC_ok;
    }

private:
    Way m_way;
};

int pollUntilStopped(void* argument)
{
    auto* thread = static_cast<OVThread*>(argument);
    while (!thread->stopRequested())
        QThread::msleep(1);
    return OVErrC_ok;
}

} // namespace

TEST_F(ThreadTest, IdsCountUpAndAreNeverReused)
{
    auto* first = new OVThread;
    auto* second = new OVThread;
    EXPECT_GT(first->threadId(), 0);
    EXPECT_EQ(second->threadId(), first->threadId() + 1);
    delete first;
    OVThread third;
    EXPECT_EQ(third.threadId(), second->threadId() + 1);
    delete second;
}

TEST_F(ThreadTest, CurrentThreadIdNamesTheRunningThreadAndIsInstalledInTheProfiler)
{
    EXPECT_EQ(OVThread::currentThreadId(), 0);
    ProbeThread thread;
    EXPECT_EQ(thread.start(0), OVErrC_ok);
    EXPECT_EQ(thread.waitFinished(), OVErrC_ok);
    EXPECT_EQ(thread.seenId, thread.threadId());
    // Installed from the starting thread, which is no OVThread.
    EXPECT_EQ(OVDebug::instance()->threadId(), 0);
    EXPECT_EQ(OVThread::currentThreadId(), 0);
}

TEST_F(ThreadTest, PriorityKinds)
{
    const struct
    {
        int kind;
        QThread::Priority priority;
    } cases[] = {
        { 0, QThread::InheritPriority },
        { 4, QThread::InheritPriority },
        { -1, QThread::InheritPriority },
        { 1, QThread::TimeCriticalPriority },
        { 2, QThread::LowestPriority },
        { 3, QThread::IdlePriority },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OVThread::priorityOfKind(c.kind), c.priority) << "kind " << c.kind;

    ProbeThread thread;
    thread.start(2);
    thread.waitFinished();
    EXPECT_EQ(thread.seenPriority, QThread::LowestPriority);
}

TEST_F(ThreadTest, StartClearsAnEarlierStopRequestAndTheEndClearsItAgain)
{
    ProbeThread thread;
    thread.requestStop();
    EXPECT_TRUE(thread.stopRequested());
    thread.start(0);
    thread.waitFinished();
    EXPECT_FALSE(thread.seenStop);
    EXPECT_FALSE(thread.stopRequested());
    EXPECT_FALSE(thread.isRunning());
}

TEST_F(ThreadTest, DefaultProcessRunsTheFunctionOrNothing)
{
    OVThread idle;
    EXPECT_EQ(idle.waitFinished(), OVErrC_ok); // never started
    idle.start(0);
    idle.waitFinished();
    EXPECT_EQ(idle.status(), OVErrC_ok);

    OVThread worker;
    int calls = 0;
    worker.setFunction(
        [](void* argument) {
            ++*static_cast<int*>(argument);
            return raiseWarning(OVErrC_InvalidValue, "fn.cpp:7", "%s", "no");
        },
        &calls);
    worker.start(0);
    worker.waitFinished();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(severityOf(worker.status()), 2);
    EXPECT_EQ(worker.status(), currentStatus());
    // Traced by the default process and by the run.
    EXPECT_EQ(
        OVError::instance()->pendingDetails()->location().rfind("fn.cpp:7, ovthread.cpp:", 0), 0u);
}

TEST_F(ThreadTest, EveryFailureOfTheWorkEndsInTheStatusNotTheProcess)
{
    const struct
    {
        FailingThread::Way way;
        int severity;
        int code;
        const char* raisedAt; // foreign exceptions are raised by the run itself
    } cases[] = {
        { FailingThread::ReturnWarning, 2, OVErrC_InvalidValue, "work.cpp:1, ovthread.cpp:" },
        { FailingThread::ThrowInternal, 3, OVErrC_Assert, "work.cpp:2, ovthread.cpp:" },
        { FailingThread::ThrowStd, 3, OVErrC_Error, "ovthread.cpp:" },
        { FailingThread::ThrowInt, 3, OVErrC_Error, "ovthread.cpp:" },
    };
    for (const auto& c : cases) {
        clearPendingErrors();
        FailingThread thread(c.way);
        thread.start(0);
        thread.waitFinished();
        SCOPED_TRACE(c.raisedAt);
        EXPECT_EQ(thread.status(), c.severity * 100000 + c.code);
        ASSERT_TRUE(OVError::instance()->hasPendingError());
        EXPECT_EQ(OVError::instance()->pendingStatus(), thread.status());
        const std::string& trace = OVError::instance()->pendingDetails()->location();
        EXPECT_EQ(trace.rfind(c.raisedAt, 0), 0u) << trace;
    }
    clearPendingErrors();
    FailingThread thread(FailingThread::ThrowStd);
    thread.start(0);
    thread.waitFinished();
    EXPECT_NE(OVError::instance()->pendingAspect(0).find("disk on fire"), std::string::npos);
}

TEST_F(ThreadTest, DestroyingARunningThreadStopsItAndWaits)
{
    auto* thread = new OVThread;
    thread->setFunction(pollUntilStopped, thread);
    thread->start(0);
    EXPECT_TRUE(thread->isRunning());
    delete thread; // returns only when the work has seen the stop request
}

// An owner frees the thread object as soon as waitFinished() returns.  By then
// the thread must have ended whole: Qt's own end of the thread touches the
// object after the work, and only the thread's thread-local destructors come
// after that.  Under the thread checker the plain flag and the freeing both
// race when the wait returns any earlier.
TEST_F(ThreadTest, WaitFinishedReturnsOnlyOnceTheThreadHasEnded)
{
    struct ExitMark
    {
        bool* exited = nullptr;
        ~ExitMark()
        {
            if (exited)
                *exited = true;
        }
    };
    for (int round = 0; round < 64; ++round) {
        bool exited = false;
        auto* thread = new OVThread;
        thread->setFunction(
            [](void* argument) {
                static thread_local ExitMark mark;
                mark.exited = static_cast<bool*>(argument);
                return OVErrC_ok;
            },
            &exited);
        thread->start(0);
        EXPECT_EQ(thread->waitFinished(), OVErrC_ok);
        EXPECT_TRUE(exited) << "round " << round;
        delete thread;
    }
    OVThread neverStarted;
    EXPECT_EQ(neverStarted.waitFinished(), OVErrC_ok);
}

TEST_F(ThreadTest, LockerSerialisesTheWorkers)
{
    struct Shared
    {
        OVMutex mutex;
        long counter = 0;
    } shared;
    auto add = [](void* argument) {
        auto* s = static_cast<Shared*>(argument);
        for (int i = 0; i < 20000; ++i) {
            OVMutexLocker hold(&s->mutex);
            ++s->counter;
        }
        return OVErrC_ok;
    };
    OVThread a, b;
    a.setFunction(add, &shared);
    b.setFunction(add, &shared);
    a.start(0);
    b.start(0);
    a.waitFinished();
    b.waitFinished();
    EXPECT_EQ(shared.counter, 40000);

    {
        OVMutexLocker none;
    } // unlocks nothing
    EXPECT_EQ(shared.mutex.lock(), OVErrC_ok);
    EXPECT_EQ(shared.mutex.unlock(), OVErrC_ok);
}

TEST_F(ThreadTest, BareWaitTimesOutAndLosesAnEarlierWake)
{
    OVCondVar condition;
    EXPECT_FALSE(condition.wait(0));
    condition.wakeAll(); // nobody waits: lost
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(condition.wait(50));
    EXPECT_GE(timer.elapsed(), 45);
}

TEST_F(ThreadTest, StoppingASleepingWorkerNeverMissesTheWake)
{
    // The worker's loop: sleep without limit unless a stop is requested.  The
    // owner requests the stop at every possible moment of the worker's
    // test-then-wait; after a missed wake the worker would sleep on, so its
    // end is awaited with a generous limit and only a missed wake runs into it.
    struct Loop
    {
        OVThread thread;
        OVCondVar wake;
        std::atomic<bool> finished { false };
        OVCondVar ended; // woken once finished is set
    };
    for (int round = 0; round < 200; ++round) {
        Loop loop;
        loop.thread.setFunction(
            [](void* argument) {
                auto* l = static_cast<Loop*>(argument);
                l->wake.waitFor(ULONG_MAX, [l] { return l->thread.stopRequested(); });
                l->finished = true;
                l->ended.wakeAll();
                return OVErrC_ok;
            },
            &loop);
        loop.thread.start(0);
        if (round % 2)
            QThread::usleep(round % 7 * 50);
        loop.thread.requestStop();
        loop.wake.wakeAll();
        const bool woken = loop.ended.waitFor(120000, [&loop] { return loop.finished.load(); });
        EXPECT_TRUE(woken) << "round " << round << ": the worker slept through its wake";
        if (!woken)
            loop.wake.wakeAll(); // a second wake, so that the worker can end
        loop.thread.waitFinished();
    }
}

TEST_F(ThreadTest, WaitForAnswersTheConditionAtTheTimeOut)
{
    OVCondVar condition;
    EXPECT_TRUE(condition.waitFor(0, [] { return true; }));
    EXPECT_FALSE(condition.waitFor(20, [] { return false; }));
}

TEST_F(ThreadTest, Dumps)
{
    OVThread thread;
    OVMutex mutex;
    OVCondVar condition;
    std::ostringstream out;
    thread.dump(out, 0);
    mutex.dump(out, 1);
    condition.dump(out, 1);
    EXPECT_EQ(out.str(),
        "OVThread\n threadId: " + std::to_string(thread.threadId())
            + "\n    OVMutex\n    OVCondVar\n");
}
