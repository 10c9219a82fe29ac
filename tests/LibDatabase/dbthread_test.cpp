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

namespace OvDbTest {
namespace {

// Below the loop's 10 s sleep, so a result within it comes from a wake-up,
// yet far beyond what a wake-up takes on a busy machine.
constexpr qint64 promptMs = 8000;

// Polls until the condition holds or the time is up; true when it held.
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
    ASSERT_TRUE(within(promptMs, [&] { return db.runs == 1; }));
    EXPECT_TRUE(within(promptMs, [&] { return db.takeRecalcRequest(); }));

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(db.stopBackgroundThread(), OVErrC_ok);
    EXPECT_LT(timer.elapsed(), promptMs) << "the stop waited for the loop's sleep to end";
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
    ASSERT_TRUE(within(promptMs, [&] { return db.runs == 1; }));
    db.wakeBackgroundThread();
    db.release();
    EXPECT_TRUE(within(promptMs, [&] { return db.runs == 2; }));
    db.stopBackgroundThread();
    EXPECT_EQ(db.runs, 2);
}

TEST(DBThread, AFailingTaskEndsTheLoopAndAStartRunsItAgain)
{
    WorkerDatabase db;
    db.failNext = true;
    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    db.wakeBackgroundThread();
    ASSERT_TRUE(within(promptMs, [&] { return !db.isRunning(); }));
    db.waitFinished();
    EXPECT_EQ(db.status(), 200000 + OVErrC_InvalidState);
    OvTest::dropPendingErrors();

    ASSERT_EQ(db.startBackgroundThread(0), OVErrC_ok);
    db.wakeBackgroundThread();
    EXPECT_TRUE(within(promptMs, [&] { return db.runs == 2; }));
    EXPECT_TRUE(db.isRunning());
}

} // namespace
} // namespace OvDbTest
