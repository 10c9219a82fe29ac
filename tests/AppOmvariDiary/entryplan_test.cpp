// Booked and predicted time: scheduler write-backs, booked slots, planned-time questions, the
// plan flags and the calendar items.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/container/ovcalcpair.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace OvEntryTest;

// The clock of the tests that depend on the time is fixed here, at noon of 13 March 2024, so that
// the bookings from 14 March on lie ahead of it.
const OVDate now = utc(2024, 3, 13, 12);

// A slot within one day of March 2024. The hours are UTC, so the machine's own time zone does not
// shift them.
OVDateSlot at(int day, int fromHour, int toHour)
{
    return OVDateSlot(utc(2024, 3, day, fromHour), utc(2024, 3, day, toHour));
}

// The int of each pair is the resource id. The slots go in one by one through addSlot, so the
// set's own rules decide their order and how overlaps are kept.
OVDateSet setOf(std::initializer_list<std::pair<OVDateSlot, int>> items)
{
    OVDateSet set;
    for (const auto& [slot, id] : items)
        set.addSlot(slot, id);
    return set;
}

// Turns a set into plain pairs, which compare with ==. Since a vector is compared element by
// element, a test using this checks the order of the slots as well as their times and ids.
std::vector<std::pair<OVDateSlot, int>> slotsOf(const OVDateSet& set)
{
    std::vector<std::pair<OVDateSlot, int>> out;
    for (int i = 0; i < set.size(); ++i)
        out.emplace_back(set.getEntry(i)->getSlot(), set.getEntry(i)->getId());
    return out;
}

// A leaf task with work and dates, calculated as pass 1 and 3 would.
DiaryEntry* task(TestPlan& t, const std::string& title, double workHours, const OVDate& start,
    const OVDate& due, DiaryEntry* parent = nullptr)
{
    // The values are entered first and calculated afterwards. A duration set once these calls are
    // done stays unseen by getTimeToPlan until the next calculation, as TimeToPlanAsEntered shows.
    DiaryEntry* entry = t.add(title, parent);
    entry->getTime()->setDuration(hours(workHours));
    entry->getTime()->setStartAfter(start);
    entry->getTime()->setDue(due);
    entry->getTime()->initCalculated(parent, t.plan, std::string());
    entry->getTime()->calcProgress(true);
    return entry;
}

TEST(EntryPlan, WriteBacksKeepTheEarliestDatesAndEverySlot)
{
    // The first write-back has the earlier must-start and due, the second the earlier planned and
    // predicted start. The result therefore has to mix both, which keeping just the first or just
    // the last call would not give.
    EntryPlan plan;
    plan.setAllocation(utc(2024, 3, 14, 9), utc(2024, 3, 15), setOf({ { at(14, 9, 11), 1 } }),
        utc(2024, 3, 14, 9), "first start", utc(2024, 3, 14, 11), "first due");
    plan.setAllocation(utc(2024, 3, 12, 9), utc(2024, 3, 16), setOf({ { at(12, 9, 10), 2 } }),
        utc(2024, 3, 12, 9), "second start", utc(2024, 3, 16, 11), "second due");
    EXPECT_EQ(plan.getPlannedStart(), utc(2024, 3, 12, 9));
    EXPECT_EQ(plan.getMustStart(), utc(2024, 3, 15));
    EXPECT_EQ(plan.getPredStart().orig, utc(2024, 3, 12, 9));
    // Notes go with the date that won: the second call supplies the start and its note, the first
    // the due date and its note.
    EXPECT_EQ(plan.getPredStart().notes, "second start");
    EXPECT_EQ(plan.getPredDue().orig, utc(2024, 3, 14, 11));
    EXPECT_EQ(plan.getPredDue().notes, "first due");
    EXPECT_EQ(plan.getPredicted().size(), 2);
    // The slots add up instead of replacing one another: two hours on 14 March and one on 12
    // March.
    EXPECT_EQ(plan.getTotalPlan(), hours(3));
    EXPECT_TRUE(plan.isPredictedTrans());

    // Infinite stands for no date. Clearing has to bring the dates back to it, because an old
    // early date left in place would win over the later dates of the next run.
    plan.clearPredicted();
    EXPECT_EQ(plan.getPredicted().size(), 0);
    EXPECT_TRUE(plan.getMustStart().isInfinite());
    EXPECT_TRUE(plan.getPredDue().orig.isInfinite());
    EXPECT_EQ(plan.getPredDue().notes, "first due"); // notes stay
    EXPECT_FALSE(plan.isPredictedTrans());
}

// The result of a run's write-backs does not depend on their order.
TEST(EntryPlan, WriteBacksGiveTheSameResultInAnyOrder)
{
    // The fixed seed makes the generator give the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 random(11);
    auto date = [&random]() {
        // One pick in twelve gives an infinite date, so missing dates are mixed with real ones.
        // The others fall on 2 to 12 March, a range small enough for write-backs to share a day.
        const int pick = static_cast<int>(random() % 12);
        return pick == 0 ? OVDate::infinite()
                         : utc(2024, 3, 1 + pick, static_cast<int>(random() % 20));
    };
    for (int round = 0; round < 40; ++round) {
        struct WriteBack
        {
            OVDate plannedStart, mustStart, predStart, predDue;
            OVDateSet booked;
        };
        // Two to five write-backs make up a round.
        std::vector<WriteBack> backs(2 + random() % 4);
        for (WriteBack& b : backs) {
            b.plannedStart = date();
            b.mustStart = date();
            b.predStart = date();
            b.predDue = date();
            // The slots start at 8 and end between 9 and 16, so none is empty. Two on the same day
            // overlap, and with just three ids some of them share the resource too, so the merging
            // must not depend on the order either.
            const int day = 1 + static_cast<int>(random() % 20);
            const int hour = 9 + static_cast<int>(random() % 8);
            b.booked.addSlot(at(day, 8, hour), static_cast<int>(random() % 3));
        }
        // Starts from a fresh plan each time, so nothing of the first order reaches the second.
        // The notes are left empty: dates, slots and the total are what is compared.
        auto apply = [](const std::vector<WriteBack>& order) {
            EntryPlan plan;
            for (const WriteBack& b : order)
                plan.setAllocation(
                    b.plannedStart, b.mustStart, b.booked, b.predStart, "", b.predDue, "");
            return plan;
        };
        const EntryPlan first = apply(backs);
        std::shuffle(backs.begin(), backs.end(), random);
        const EntryPlan second = apply(backs);
        EXPECT_EQ(first.getPlannedStart(), second.getPlannedStart());
        EXPECT_EQ(first.getMustStart(), second.getMustStart());
        EXPECT_EQ(first.getPredStart().orig, second.getPredStart().orig);
        EXPECT_EQ(first.getPredDue().orig, second.getPredDue().orig);
        EXPECT_EQ(slotsOf(first.getPredicted()), slotsOf(second.getPredicted()));
        EXPECT_EQ(first.getTotalPlan(), second.getTotalPlan());
    }
}

TEST(EntryPlan, PlannedTimeCountsWholeSlotsOfTheResource)
{
    TestPlan t;
    DiaryEntry* entry = t.add("Task");
    entry->getPlan()->editPlanned().addSlot(at(14, 9, 13), 1);
    entry->getPlan()->editPlanned().addSlot(at(15, 9, 10), 2);
    OVDuration out;
    // The question covers 10 to 11, one hour of a slot running from 9 to 13. The slot counts in
    // full as soon as it overlaps, hence four hours and not one.
    EXPECT_EQ(entry->getPlan()->getPlannedTime(out, at(14, 10, 11), 1), hours(4));
    // Resource 2 is booked on 15 March only, outside the range asked about, and the four hours of
    // resource 1 are not counted for it.
    EXPECT_EQ(entry->getPlan()->getPlannedTime(out, at(14, 10, 11), 2), OVDuration());
    // The id -1 asks for all resources: four hours of resource 1 and one of resource 2.
    EXPECT_EQ(
        entry->getPlan()->getPlannedTime(out, OVDateSlot(utc(2024, 3, 1), utc(2024, 4, 1)), -1),
        hours(5));
}

TEST(EntryPlan, ClearingPlansReachesTheDescendants)
{
    TestPlan t;
    DiaryEntry* parent = t.add("Parent");
    DiaryEntry* child = t.add("Child", parent);
    parent->getPlan()->editPlanned().addSlot(at(14, 9, 10), 1);
    child->getPlan()->editPlanned().addSlot(at(14, 10, 11), 1);
    child->getPlan()->editPlanned().addSlot(at(14, 12, 13), 1);

    // The range 11 to 12 lies between the child's two slots and shares only its ends with them.
    // Ends that meet are no overlap.
    EXPECT_EQ(parent->getPlan()->clearPlans(at(14, 11, 12)), OVErrC_ok); // touching slots stay
    EXPECT_EQ(child->getPlan()->getPlanned().size(), 2);
    // Called on the parent, this removes the child's slot from 12 to 13. The parent's own slot
    // from 9 to 10 is outside the range and stays.
    parent->getPlan()->clearPlans(at(14, 12, 14));
    EXPECT_EQ(slotsOf(child->getPlan()->getPlanned()),
        (std::vector<std::pair<OVDateSlot, int>> { { at(14, 10, 11), 1 } }));
    EXPECT_EQ(parent->getPlan()->getPlanned().size(), 1);
    parent->getPlan()->clearPlans(OVDateSlot(now, now)); // zero length: everything
    EXPECT_EQ(parent->getPlan()->getPlanned().size(), 0);
    EXPECT_EQ(child->getPlan()->getPlanned().size(), 0);
    EXPECT_FALSE(parent->getPlan()->hasPlans());
}

TEST(EntryPlan, LockingTurnsPredictedSlotsIntoPlannedOnes)
{
    TestPlan t;
    DiaryEntry* entry = t.add("Task");
    EntryPlan& plan = *entry->getPlan();
    // Infinite dates leave the plan's dates unset, so only the three predicted slots matter here.
    plan.setAllocation(OVDate::infinite(), OVDate::infinite(),
        setOf({ { at(14, 9, 10), 1 }, { at(15, 9, 10), 1 }, { at(16, 9, 10), 1 } }),
        OVDate::infinite(), "", OVDate::infinite(), "");
    // An item id holds a position and a letter for the kind of slot, 'r' for predicted and 'p' for
    // planned. Position 1 exists among the predicted slots, so it is the letter alone that makes
    // this call do nothing.
    plan.lockSession(DiaryEntry::makeItemId(1, 'p')); // a planned item id: nothing moves
    EXPECT_EQ(plan.getPlanned().size(), 0);
    plan.lockSession(DiaryEntry::makeItemId(7, 'r')); // out of range: nothing moves
    EXPECT_EQ(plan.getPredicted().size(), 3);
    // Positions count from zero, so 1 is the slot of 15 March. It moves over instead of being
    // copied, leaving two predicted slots.
    plan.lockSession(DiaryEntry::makeItemId(1, 'r'));
    EXPECT_EQ(slotsOf(plan.getPlanned()),
        (std::vector<std::pair<OVDateSlot, int>> { { at(15, 9, 10), 1 } }));
    EXPECT_EQ(plan.getPredicted().size(), 2);

    // Locking marks the entry changed, which drops the rest of the prediction.
    plan.lockSessions(at(16, 0, 23));
    // The range holds only the slot of 16 March, which joins that of the 15th. The slot of 14
    // March is dropped without having been booked.
    EXPECT_EQ(plan.getPlanned().size(), 2);
    EXPECT_EQ(plan.getPredicted().size(), 0);
}

TEST(EntryPlan, TimeToPlan)
{
    const FixedClock clock(now);
    TestPlan t;
    // Four hours of work with six booked below: the difference of minus two hours is given as zero
    // for a task that does not repeat.
    DiaryEntry* once = task(t, "Once", 4, utc(2024, 3, 14, 9), utc(2024, 3, 20));
    once->getPlan()->editPlanned().addSlot(at(15, 9, 15), 1);
    EXPECT_EQ(once->getPlan()->getTimeToPlan(now), OVDuration()); // never below zero

    DiaryEntry* weekly = task(t, "Weekly", 2, utc(2024, 3, 14, 9), utc(2024, 3, 14, 17));
    EntryRepeat& repeat = *weekly->getRepeat();
    // Set after task() has already calculated the entry, so initCalculated has to run again below
    // for the repeat to take effect.
    repeat.setRepeating(true);
    // Start and due move together, so the occurrence of 14 March from 9 to 17 is followed by one
    // on 21 March at the same hours, again with two hours of work.
    repeat.setStartRepeat("+1 Week");
    repeat.setDueRepeat("+1 Week");
    weekly->getTime()->initCalculated(nullptr, t.plan, std::string());
    weekly->getPlan()->editPlanned().addSlot(at(21, 9, 12), 1);
    // The occurrence of 21 March has three hours booked for two hours of work.
    EXPECT_EQ(weekly->getPlan()->getTimeToPlan(utc(2024, 3, 21, 8)), OVDuration() - hours(1));
    // The week after has an occurrence of its own without bookings. The surplus of 21 March is not
    // carried over, so the full two hours are left to plan.
    EXPECT_EQ(weekly->getPlan()->getTimeToPlan(utc(2024, 3, 28, 8)), hours(2));
}

// The occurrence of a day is the one on that day of the clock: on a day of 25 hours one in its
// last hour is the day's, and the time booked in it counts.
TEST(EntryPlan, TimeToPlanTakesTheOccurrenceOfTheWholeDay)
{
    // The zone has to be in force before the dates below are made, since they are given in local
    // time.
    ZoneScope berlin(tzBerlin);
    // This OVDate constructor counts months and days from zero: 9 is October, and the day is
    // lowered by one.
    const auto october = [](int day, int hour, int minute) {
        return OVDate(2024, 9, day - 1, hour, minute, 0, 0, OVZoneLocal);
    };
    const FixedClock clock(october(20, 12, 0));
    TestPlan t;
    // The next occurrence starts on 27 October at 23:15. The clock goes back that night, so 24
    // hours after midnight it is only 23:00, and a day measured as 24 hours would end before the
    // occurrence begins.
    DiaryEntry* daily = task(t, "Daily", 1, october(26, 23, 15), october(26, 23, 45));
    EntryRepeat& repeat = *daily->getRepeat();
    repeat.setRepeating(true);
    repeat.setStartRepeat("+1 Day");
    repeat.setDueRepeat("+1 Day");
    daily->getTime()->initCalculated(nullptr, t.plan, std::string());
    daily->getPlan()->editPlanned().addSlot(
        OVDateSlot(october(27, 23, 15), october(27, 23, 30)), 1);
    // Sunday 27 October has 25 hours; a quarter of an hour of its occurrence is booked.
    EXPECT_EQ(daily->getPlan()->getTimeToPlan(october(27, 0, 0)), OVDuration(2700));
}

// Before a recalculation takes an edit over, only the entered values know
// the work: a task's typed duration, an appointment's own time.
TEST(EntryPlan, TimeToPlanAsEntered)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* edited = task(t, "Edited", 1, utc(2024, 3, 14, 9), utc(2024, 3, 20));
    // The calculated work stays at one hour, because nothing is recalculated after this edit. With
    // one hour booked, the calculated answer is zero, while the entered one is three less one, two
    // hours.
    edited->getTime()->setDuration(hours(3));
    edited->getPlan()->editPlanned().addSlot(at(15, 9, 10), 1);
    EXPECT_EQ(edited->getPlan()->getTimeToPlan(now), OVDuration());
    EXPECT_EQ(edited->getPlan()->getTimeToPlanAsEntered(now), hours(2));

    DiaryEntry* meeting = t.add("Meeting");
    meeting->setEntryType('A');
    // An appointment has no typed duration here. Its work is the length of its own time, 9 to 11,
    // and without a calculation only the question about entered values finds it.
    meeting->getSpent()->setDate(at(14, 9, 11));
    EXPECT_EQ(meeting->getPlan()->getTimeToPlan(now), OVDuration());
    EXPECT_EQ(meeting->getPlan()->getTimeToPlanAsEntered(now), hours(2));
}

TEST(EntryPlan, PlannedAndLikelyOverdueFlagsOfAParent)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* parent = t.add("Parent");
    DiaryEntry* booked = task(t, "Booked", 2, now, utc(2024, 3, 20), parent);
    DiaryEntry* open = task(t, "Open", 2, now, utc(2024, 3, 20), parent);
    booked->getPlan()->editPlanned().addSlot(at(14, 9, 11), 1);
    for (DiaryEntry* child : { booked, open })
        child->getPlan()->calcPlanned(true);
    // The parent comes after its children because its flag is drawn from theirs. One child without
    // bookings is enough to keep it from counting as planned.
    parent->getPlan()->calcPlanned(true);
    EXPECT_TRUE(booked->getPlan()->isPlanned());
    EXPECT_FALSE(open->getPlan()->isPlanned());
    EXPECT_FALSE(parent->getPlan()->isPlanned());

    // Predicted to have less time than work is left: likely overdue.
    open->getPlan()->setAllocation(OVDate::infinite(), OVDate::infinite(),
        setOf({ { at(14, 9, 10), 1 } }), OVDate::infinite(), "", OVDate::infinite(), "");
    // Children first again: a single child that is likely overdue passes the flag on to the
    // parent.
    open->getPlan()->calcLikelyOverdue();
    booked->getPlan()->calcLikelyOverdue();
    parent->getPlan()->calcLikelyOverdue();
    EXPECT_TRUE(open->getPlan()->isLikelyOverdue());
    EXPECT_FALSE(booked->getPlan()->isLikelyOverdue());
    EXPECT_TRUE(parent->getPlan()->isLikelyOverdue());
}

TEST(EntryPlan, TrimmingDropsTheEarliestSlotsOfTheResource)
{
    TestPlan t;
    DiaryEntry* entry = task(t, "Task", 2, OVDate::infinite(), OVDate::infinite());
    EntryPlan& plan = *entry->getPlan();
    plan.editPlanned().addSlot(at(14, 9, 10), 1);
    plan.editPlanned().addSlot(at(14, 11, 12), 2);
    plan.editPlanned().addSlot(at(15, 9, 11), 1);
    plan.editPlanned().addSlot(at(16, 9, 12), 1);
    EXPECT_EQ(plan.trimPlanned(1), OVErrC_ok); // 7 booked, 2 left: 5 too many
    // Resource 1 loses one hour on 14 March and two on the 15th, three of the five too many. The
    // slot of 16 March has three hours, more than the two still to go, and stays whole. The slot
    // of resource 2 counts among the seven booked hours but is not removed.
    EXPECT_EQ(slotsOf(plan.getPlanned()),
        (std::vector<std::pair<OVDateSlot, int>> { { at(14, 11, 12), 2 }, { at(16, 9, 12), 1 } }));
}

TEST(EntryPlan, CalendarItemsOfTheResourceInsideTheRange)
{
    TestPlan t;
    DiaryEntry* entry = t.add("Task");
    EntryPlan& plan = *entry->getPlan();
    plan.editPlanned().addSlot(at(14, 9, 12), 1);
    plan.editPlanned().addSlot(at(14, 13, 14), 2);
    plan.setAllocation(OVDate::infinite(), OVDate::infinite(), setOf({ { at(15, 9, 10), 1 } }),
        OVDate::infinite(), "", OVDate::infinite(), "");
    OVCalendar calendar;
    // The range starts inside the first planned slot, and the slot from 13 to 14 belongs to
    // resource 2. That leaves one planned and one predicted item for resource 1.
    EXPECT_EQ(
        plan.addCalendarItems(OVDateSlot(utc(2024, 3, 14, 10), utc(2024, 3, 16)), calendar, 1),
        OVErrC_ok);
    ASSERT_EQ(calendar.getEntryCount(), 2);
    // Predicted items are added before planned ones, so the item of 15 March comes ahead of that
    // of 14 March.
    const OVCalendarEntry* predicted = calendar.getEntry(0);
    // The sequence carries the item id in the form lockSession takes. Positions start at zero in
    // both sets, so only the letter tells these two items apart.
    EXPECT_EQ(predicted->getSequence(), DiaryEntry::makeItemId(0, 'r'));
    EXPECT_EQ(predicted->getDataType(), 'r');
    EXPECT_EQ(predicted->getSummary(), "Task");
    const OVCalendarEntry* planned = calendar.getEntry(1);
    EXPECT_EQ(planned->getSequence(), DiaryEntry::makeItemId(0, 'p'));
    EXPECT_EQ(planned->getTime(), at(14, 10, 12)); // clipped to the range
    EXPECT_EQ(planned->getId(), entry->getId());
}

TEST(EntryPlan, OnlyThePlannedSlotsAreStored)
{
    TestPlan t;
    DiaryEntry* entry = t.add("Task");
    entry->getPlan()->editPlanned().addSlot(at(14, 9, 12), 3);
    entry->getPlan()->setAllocation(utc(2024, 3, 14), utc(2024, 3, 14),
        setOf({ { at(15, 9, 10), 1 } }), utc(2024, 3, 15, 9), "", utc(2024, 3, 15, 10), "");
    // A second diary reads the text written from the first, so whatever is found in it must have
    // been stored.
    Diary back;
    ASSERT_EQ(OvPlanTest::readPlan(back, OvPlanTest::planText(t.plan)), OVErrC_ok);
    const EntryPlan& read = *back.getTopEntry(0)->getPlan();
    EXPECT_EQ(slotsOf(read.getPlanned()),
        (std::vector<std::pair<OVDateSlot, int>> { { at(14, 9, 12), 3 } }));
    EXPECT_EQ(read.getPredicted().size(), 0);
    // The planned flag is set after reading, though the test never calls calcPlanned. Predicted
    // slots, the must-start and the predicted flag belong to a scheduler run and are back at their
    // empty state.
    EXPECT_TRUE(read.isPlanned());
    EXPECT_FALSE(read.isPredictedTrans());
    EXPECT_TRUE(read.getMustStart().isInfinite());
}

} // namespace
