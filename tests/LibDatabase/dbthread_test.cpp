// The database's background loop: wake-up, stop, failing task, recalculation requests.
#include "dbtestsupport.h"

#include "LibCore/error/overrorcodes.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "tests/common/errorscope.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace OvDbTest {
namespace {

// The loop of these cases sleeps a day between runs unless woken, so whatever
// happens in them comes from a wake-up or a stop; a wait for it gives up only
// when the program hangs.
constexpr unsigned long dayMs = 24UL * 60 * 60 * 1000;
constexpr qint64 hangGuardMs = 10 * 60 * 1000;

// Polls until the condition holds; false when it never did and the program
// hangs.
bool within(qint64 milliseconds, const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Counts its runs; a run can be held until released, and can fail.
class WorkerDatabase : public OVDatabase
{
public:
    WorkerDatabase() { setBackgroundWakeInterval(dayMs); }
    ~WorkerDatabase() override { stopBackgroundThread(); }

    int backgroundRecalculate() override
    {
        ++runs;
        requestRecalc();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_gate.wait(lock, [this] { return m_open; });
        if (failNext.exchange(false))
            return raiseWarning(OVErrC_InvalidState, OV_HERE, "%s", "Task failed.");
        return OVErrC_ok;
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_gate.notify_all();
    }

    std::atomic<int> runs { 0 };
    std::atomic<bool> failNext { false };

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = true; // guarded by m_mutex
};

TEST(DBThread, StoppingAThreadThatNeverRanReturnsAtOnce)
{
    WorkerDatabase db;
    EXPECT_EQ(db.stopBackgroundThread(), OVErrC_ok);
    EXPECT_EQ(db.runs, 0);
}

TEST(DBThread, ARecalculationRequestIsTakenOnce)
{
    WorkerDatabase db;
    EXPECT_FALSE(db.takeRecalcRequest());
    db.requestRecalc();
    db.requestRecalc();
    EXPECT_TRUE(db.takeRecalcRequest());
    EXPECT_FALSE(db.takeRecalcRequest());
}

TEST(DBThread, AWakeUpRunsTheTaskAndAStopEndsTheWaitingLoopPromptly)
{
    WorkerDatabase db;
    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    // A wake-up given before the loop first waits is not lost either.
    db.wakeBackgroundThread();
    ASSERT_TRUE(within(hangGuardMs, [&] { return db.runs == 1; }));
    EXPECT_TRUE(within(hangGuardMs, [&] { return db.takeRecalcRequest(); }));

    // Without the stop's wake-up the loop would sleep for a day.
    std::atomic<int> stopStatus { -1 };
    std::thread stopper([&] { stopStatus = db.stopBackgroundThread(); });
    ASSERT_TRUE(within(hangGuardMs, [&] { return stopStatus != -1; }))
        << "the stop waited for the loop's sleep to end";
    stopper.join();
    EXPECT_EQ(stopStatus, OVErrC_ok);
    EXPECT_FALSE(db.isRunning());
    EXPECT_EQ(db.runs, 1);
    EXPECT_EQ(db.status(), OVErrC_ok);
}

TEST(DBThread, AWakeUpDuringTheTaskRunsItAgain)
{
    WorkerDatabase db;
    db.hold();
    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    db.wakeBackgroundThread();
    ASSERT_TRUE(within(hangGuardMs, [&] { return db.runs == 1; }));
    db.wakeBackgroundThread();
    db.release();
    EXPECT_TRUE(within(hangGuardMs, [&] { return db.runs == 2; }));
    db.stopBackgroundThread();
    EXPECT_EQ(db.runs, 2);
}

TEST(DBThread, AFailingTaskEndsTheLoopAndAStartRunsItAgain)
{
    WorkerDatabase db;
    db.failNext = true;
    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    db.wakeBackgroundThread();
    ASSERT_TRUE(within(hangGuardMs, [&] { return !db.isRunning(); }));
    db.waitFinished();
    EXPECT_EQ(db.status(), 200000 + OVErrC_InvalidState);
    OvTest::dropPendingErrors();

    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    db.wakeBackgroundThread();
    EXPECT_TRUE(within(hangGuardMs, [&] { return db.runs == 2; }));
    EXPECT_TRUE(db.isRunning());
}

} // namespace
} // namespace OvDbTest
