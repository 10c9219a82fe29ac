// Edit locks, change counters (also under two threads) and the update checker.
#include "dbtestsupport.h"

#include "LibCore/base/ovclock.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/database/ovupdatechecker.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovlockable.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

namespace OvDbTest {
namespace {

// Covers the edit lock, the change counters and the update checker that builds on change counts. A
// lock has one holder, and lock and unlock must alternate. Counters draw their values from one
// count shared by the whole process, so the tests compare with a value read beforehand instead of
// assuming a start at zero. The checker is driven through a database, changes marked on it or on
// an object in it, and a clock set by hand.
TEST(Lockable, SecondLockAndSecondUnlockFail)
{
    OVLockable lock;
    EXPECT_FALSE(lock.isLocked());
    ASSERT_EQ(lock.lock(7), OVErrC_ok);
    // The same ID is refused as well: the lock is not recursive, so a holder that locks twice gets
    // an error.
    const Raised locked = catchRaised([&] { lock.lock(7); });
    EXPECT_EQ(locked.code, OVErrC_ObjectLocked);
    EXPECT_EQ(locked.details, "Could not lock for ID 7");
    EXPECT_TRUE(lock.isLocked());

    ASSERT_EQ(lock.unlock(), OVErrC_ok);
    const Raised unlocked = catchRaised([&] { lock.unlock(); });
    EXPECT_EQ(unlocked.code, OVErrC_ObjectNotLocked);
    EXPECT_EQ(unlocked.details, "Object already unlocked.");
    EXPECT_FALSE(lock.isLocked());
}

TEST(Lockable, DumpShowsHolderAndState)
{
    OVLockable lock;
    lock.lock(12);
    std::ostringstream out;
    lock.dump(out, 1);
    // The indent level 1 gives four spaces before the class name and one more before the fields; a
    // held lock shows state 0.
    EXPECT_EQ(out.str(), "    OVLockable\n     id:    12\n     state: 0\n");
}

TEST(Lockable, OneOfTwoThreadsGetsTheLock)
{
    for (int round = 0; round < 50; ++round) {
        OVLockable lock;
        std::atomic<int> winners { 0 };
        auto contend = [&](int id) {
            // The exception must be caught inside the thread function, since one that leaves it
            // would end the program through std::terminate.
            try {
                if (lock.lock(id) == OVErrC_ok)
                    ++winners;
            } catch (const OVErrDetails&) {
                // The loser's error; the registry keeps it pending.
            }
        };
        std::thread first(contend, 1);
        std::thread second(contend, 2);
        first.join();
        second.join();
        // One winner rules out both faults of a race: two holders at once, or none.
        EXPECT_EQ(winners.load(), 1);
        EXPECT_TRUE(lock.isLocked());
        // Each round leaves the loser's error pending, so it is dropped before the next round
        // starts.
        OvTest::dropPendingErrors();
    }
}

TEST(UpdateCounter, LaterChangesCarryLargerCounts)
{
    OVUpdateCounter never;
    OVUpdateCounter first;
    OVUpdateCounter second;
    EXPECT_EQ(never.getLastUpdate(), -1);
    // -1 means never changed, and a counter in that state is not changed since anything, not even
    // since -1. After the first change the same question is answered with true.
    EXPECT_FALSE(never.isChangedSince(-1));

    const int firstCount = first.markChanged();
    const int secondCount = second.markChanged();
    EXPECT_GT(secondCount, firstCount);
    EXPECT_EQ(first.getLastUpdate(), firstCount);
    // With false the shared count is merely read; with true, as below, it is raised by one and the
    // new value returned.
    EXPECT_EQ(OVUpdateCounter::getGlobalCount(false), secondCount);
    EXPECT_TRUE(first.isChangedSince(-1));
    EXPECT_FALSE(first.isChangedSince(firstCount));
    EXPECT_TRUE(second.isChangedSince(firstCount));

    EXPECT_EQ(OVUpdateCounter::getGlobalCount(true), secondCount + 1);
    // This sets the object's own value directly, even to one lower than it had.
    first.setCounter(5);
    EXPECT_EQ(first.getLastUpdate(), 5);
}

TEST(UpdateCounter, TwoThreadsEachGetNewLargerCounts)
{
    constexpr int changes = 20000;
    const int start = OVUpdateCounter::getGlobalCount(false);
    std::vector<int> seen[2];
    // Each thread has its own counter object and its own vector, so the shared count is the single
    // point of contention.
    auto work = [&](int thread) {
        OVUpdateCounter object;
        seen[thread].reserve(changes);
        for (int i = 0; i < changes; ++i)
            seen[thread].push_back(object.markChanged());
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();

    // No increment was lost: 2 * 20000 changes move the count by exactly 40000.
    EXPECT_EQ(OVUpdateCounter::getGlobalCount(false), start + 2 * changes);
    std::vector<bool> taken(2 * changes, false);
    for (const std::vector<int>& counts : seen) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Counts begin at start + 1, so they map to offsets 0 to 39999. The range check must
            // come first because the offset indexes taken.
            const int offset = counts[i] - start - 1;
            ASSERT_TRUE(offset >= 0 && offset < 2 * changes) << counts[i];
            ASSERT_FALSE(taken[offset]) << "count handed out twice: " << counts[i];
            taken[offset] = true;
            if (i > 0) {
                ASSERT_GT(counts[i], counts[i - 1]);
            }
        }
    }
}

class UpdateCheckerTest : public ::testing::Test
{
protected:
    static constexpr std::int64_t start = 1710513005;
    void SetUp() override { setTime(start); }
    void TearDown() override { OVClock::clearFixed(); }
    // OVClock takes microseconds, while the tests reckon in seconds.
    static void setTime(std::int64_t seconds) { OVClock::setFixed(seconds * 1000000); }

    OVDatabase database;
    OVUpdateChecker checker;
};

TEST_F(UpdateCheckerTest, AnyChangeWithTimeOut)
{
    database.markModified();
    ASSERT_EQ(checker.watch(&database, OVUpdateChecker::AnyChange, 300), OVErrC_ok);
    // The first check after watch is due in each mode, whatever happened before.
    EXPECT_TRUE(checker.isUpdateDue());
    setTime(start + 300);
    // Exactly 300 seconds have passed, which is not yet over the limit.
    EXPECT_FALSE(checker.isUpdateDue());
    database.markModified();
    EXPECT_TRUE(checker.isUpdateDue());
    EXPECT_FALSE(checker.isUpdateDue());
    // The time-out runs from the last due check, at start + 300, so 301 seconds have passed here.
    setTime(start + 601);
    EXPECT_TRUE(checker.isUpdateDue());
    EXPECT_FALSE(checker.isUpdateDue());
}

TEST_F(UpdateCheckerTest, StructureChangeWatchesOnlyStructure)
{
    OVDBObject object;
    object.setParent(nullptr, "", "", &database);
    object.markStructureChanged();
    checker.watch(&database, OVUpdateChecker::StructureChange, 0);
    EXPECT_TRUE(checker.isUpdateDue());
    // Ordinary changes, on the object or on the database, do not count in this mode.
    object.markModified();
    database.markModified();
    EXPECT_FALSE(checker.isUpdateDue());
    object.markStructureChanged();
    EXPECT_TRUE(checker.isUpdateDue());
    // The object passes its change on to its database, which records the same count.
    EXPECT_EQ(database.getLastStructureChange(), object.getLastUpdate());
}

TEST_F(UpdateCheckerTest, NoChangeIsDueOnceAfterEachReset)
{
    checker.watch(&database, OVUpdateChecker::NoChange, 0);
    EXPECT_TRUE(checker.isUpdateDue());
    database.markModified();
    // Neither a change nor any amount of time makes this mode due again; reset is what rearms it.
    setTime(start + 100000);
    EXPECT_FALSE(checker.isUpdateDue());
    checker.reset();
    EXPECT_TRUE(checker.isUpdateDue());
    EXPECT_FALSE(checker.isUpdateDue());
}

TEST_F(UpdateCheckerTest, WithoutADatabaseNothingIsDue)
{
    EXPECT_FALSE(checker.isUpdateDue());
    checker.watch(&database, OVUpdateChecker::NoChange, 0);
    // clear also drops the first check that watch had made due.
    checker.clear();
    EXPECT_FALSE(checker.isUpdateDue());
}

} // namespace
} // namespace OvDbTest
