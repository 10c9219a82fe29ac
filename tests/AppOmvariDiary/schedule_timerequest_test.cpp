// Tests of the time request: filling from an entry, the late-request predicates, the planned
// start and the two sort orders.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

using namespace ScheduleTest;

namespace {

// Gives the first test a plan with its calendar, resources and entries; the predicate tests
// further down use plain TEST, as they fill their requests by hand and need no plan.
class Request : public ScheduleFixture
{
};

// Each task is 16 hours long, so at 50 percent completion 8 hours remain, and a 3 hour manual plan
// that counts brings the request down to 5. Only occurrence 0 takes the remaining work; index 1
// asks for the full 16 again.
TEST_F(Request, WorkComesFromRemainingOrFullDurationLessWholeManualPlans)
{
    struct Case
    {
        const char* name;
        bool repeats; // else the occurrence is the task's only one
        double completion;
        int index;
        OVDateSlot occurrence;
        OVDateSlot manual; // null: none
        double expected;
    };
    const OVDateSlot week(march(2, 9), march(6, 17));
    const OVDateSlot none(OVDate::Null);
    // A manual plan that touches the occurrence is taken off at its whole length, never clipped.
    // The one from the 6th 16:00 to the 9th 11:00 has a single hour inside the week: clipping
    // would leave 7 hours, but the expected work is 0, which is also the floor when the plan
    // exceeds the work.
    const Case cases[] = {
        { "remaining", true, 50, 0, week, none, 8 },
        { "nothing remaining takes the full duration", true, 100, 0, week, none, 16 },
        { "later occurrence takes the full duration", true, 50, 1, week, none, 16 },
        { "manual plan inside", true, 50, 0, week, OVDateSlot(march(3, 9), march(3, 12)), 5 },
        { "manual plan longer than the work", true, 50, 0, week,
            OVDateSlot(march(2, 9), march(3, 15)), 0 },
        { "manual plan counts whole when it sticks out", true, 50, 0, week,
            OVDateSlot(march(6, 16), march(9, 11)), 0 },
        { "manual plan outside", true, 50, 0, week, OVDateSlot(march(10, 9), march(10, 12)), 8 },
        // Its dates may have been pulled in front of the plan by a dependant.
        { "manual plan outside the only occurrence", false, 50, 0, week,
            OVDateSlot(march(10, 9), march(10, 12)), 5 },
        { "open start lets an early plan count", true, 50, 0,
            OVDateSlot(OVDate::infinite(), march(6, 17)), OVDateSlot(march(1, 9), march(1, 12)),
            5 },
        { "beginning of time as end lets a late plan count", true, 50, 0,
            OVDateSlot(march(2, 9), OVDate::beginning()), OVDateSlot(march(20, 9), march(20, 12)),
            5 },
    };
    Resource* alice = addResource("Alice");
    for (const Case& c : cases) {
        // The tasks of earlier cases stay in the same plan and on the same resource, so the
        // expected hours must depend on the case's own task alone.
        DiaryEntry* task = addTask(c.name, 16, alice);
        task->getTime()->setCompletion(c.completion);
        task->getRepeat()->setRepeating(c.repeats);
        if (c.manual.getStart().isValid())
            task->getPlan()->editPlanned().addSlot(c.manual, alice->getId());
        // Must follow the edits above and precede setFromEntry, so that the request is filled from
        // an entry whose passes have seen its completion, repeat and manual plan.
        m_plan->runEntryPasses();
        TimeRequest request(3);
        ASSERT_EQ(request.setFromEntry(*m_plan, *task, c.index, c.occurrence), OVErrC_ok);
        EXPECT_EQ(request.duration(), hours(c.expected)) << c.name;
        EXPECT_EQ(request.getId(), 3);
        EXPECT_EQ(request.getTitle(), c.name);
        EXPECT_EQ(request.getResource(), alice->getId());
        EXPECT_EQ(request.timeType(), "Work");
        // The start is handed over unchanged, even when it is infinite, that is, when the
        // occurrence has no lower limit.
        EXPECT_EQ(request.startAfter(), c.occurrence.getStart()) << c.name;
    }
}

// A request booked from 10:00 to 12:00 on the 4th and 14:00 to 16:00 on the 5th.
TimeRequest booked()
{
    // Sets nothing but the slots, 4 hours in all. Due date, must-start, entry type, work and the
    // allocated flag are left to the test that needs them.
    TimeRequest r(0);
    r.allocated().addSlot(OVDateSlot(march(4, 10), march(4, 12)), 1);
    r.allocated().addSlot(OVDateSlot(march(5, 14), march(5, 16)), 1);
    return r;
}

TEST(RequestPredicates, LateBetweenAndMustStart)
{
    const OVDate inf = OVDate::infinite();
    TimeRequest r = booked();
    EXPECT_FALSE(r.isLate()) << "no due date";
    r.setDue(march(5, 16), "");
    // The comparison is strict: a booking ending at 16:00 is on time for 16:00 and late for 15:00.
    EXPECT_FALSE(r.isLate()) << "ends on its due date";
    r.setDue(march(5, 15), "");
    EXPECT_TRUE(r.isLate());
    EXPECT_FALSE(TimeRequest(1).isLate()) << "nothing booked";

    struct Between
    {
        OVDate after;
        OVDate before;
        bool has;
        double hoursBetween;
    };
    // An infinite bound means no limit on that side, and slots are clipped at the bounds: from the
    // 4th 11:00 to the 5th 15:00 leaves 11:00-12:00 and 14:00-15:00, 2 hours. Merely touching a
    // bound is no allocation. With the bounds crossed the two methods differ, no allocation but
    // still 2 hours, so neither answer can be derived from the other.
    const Between cases[] = {
        { inf, inf, true, 4 },
        { march(4, 11), inf, true, 3 },
        { march(5, 16), inf, false, 0 },
        { inf, march(4, 10), false, 0 },
        { inf, march(4, 11), true, 1 },
        { march(4, 11), march(5, 15), true, 2 },
        { march(5, 15), march(4, 11), false, 2 },
        { march(4, 11), march(4, 11), false, 0 },
    };
    for (const Between& c : cases) {
        EXPECT_EQ(r.hasAllocationBetween(c.after, c.before), c.has)
            << stamp(c.after) << " " << stamp(c.before);
        EXPECT_EQ(r.getAllocatedBetween(c.after, c.before), hours(c.hoursBetween))
            << stamp(c.after) << " " << stamp(c.before);
    }
    EXPECT_FALSE(TimeRequest(1).hasAllocationBetween(inf, inf));

    EXPECT_TRUE(r.startsBeforeMustStart()) << "no must-start";
    r.setMustStart(march(4, 11));
    EXPECT_TRUE(r.startsBeforeMustStart());
    // Starting exactly at the must-start does not count as before it; the booking starts at 10:00
    // on the 4th.
    r.setMustStart(march(4, 10));
    EXPECT_FALSE(r.startsBeforeMustStart());
    TimeRequest empty(1);
    empty.setMustStart(march(4, 10));
    EXPECT_TRUE(empty.startsBeforeMustStart()) << "an empty booking starts at the beginning";
}

TEST(RequestPredicates, PlannedStart)
{
    const OVDate fallback = march(1);
    struct Case
    {
        const char* name;
        char type;
        bool due;
        bool allocated;
        double work;
        OVDate expected;
    };
    // The booked start is taken only if the 4 booked hours cover the work; with 5 hours of work
    // the fallback passed to setPlannedStart is used. Without a due date, without the allocated
    // flag or for type 'A', the planned start stays infinite.
    const Case cases[] = {
        { "booked in full", 'T', true, true, 4, march(4, 10) },
        { "did not fit", 'T', true, true, 5, fallback },
        { "no due date", 'T', false, true, 4, OVDate::infinite() },
        { "not dealt with", 'T', true, false, 4, OVDate::infinite() },
        { "appointment", 'A', true, true, 4, OVDate::infinite() },
    };
    for (const Case& c : cases) {
        TimeRequest r = booked();
        r.setEntry(7, c.type);
        r.setWork(hours(c.work), 0, 1, "Work");
        if (c.due)
            r.setDue(march(6), "");
        r.setAllocated(true);
        // Puts the slots in again after setAllocated(true), so that the case does not depend on
        // what that call does to them.
        r.allocated() = booked().allocated();
        if (!c.allocated)
            r.setAllocated(false);
        r.setPlannedStart(fallback);
        EXPECT_EQ(r.plannedStart(), c.expected) << c.name;
    }
}

TEST(RequestPredicates, SortOrdersAndTheirTies)
{
    TimeRequestArray requests;
    auto add = [&](const OVDate& startAfter, const OVDate& due, double priority) {
        // The id is the position of insertion, a single digit here, so the text made by ids()
        // shows the order directly.
        const int id = requests.count();
        auto* r = new TimeRequest(id);
        r->setStartAfter(startAfter, "");
        r->setDue(due, "");
        r->setWork(OVDuration(), priority, 1, "");
        requests.add(r, id);
    };
    const OVDate inf = OVDate::infinite();
    add(inf, inf, 5); // 0: no dates, last by date
    add(march(2), inf, 5); // 1: by its start-after
    add(inf, march(9), 1); // 2
    add(march(1), march(3), 5); // 3: by its due date
    add(inf, march(9), 1); // 4: ties with 2
    auto ids = [&] {
        std::string text;
        for (const TimeRequest* r : requests)
            text += std::to_string(r->getId());
        return text;
    };
    ASSERT_EQ(requests.sort(&TimeRequest::compareDates), OVErrC_ok);
    // The keys are 2 March for 1, 3 March for 3 and 9 March for 2 and 4. Request 3 also has a
    // start-after of 1 March; were that its key, it would come before 1.
    EXPECT_EQ(ids(), "13420") << "ascending key, equal keys reversed, no key last";
    ASSERT_EQ(requests.sort(&TimeRequest::comparePriority), OVErrC_ok);
    // This sort starts from the order left by the previous one, 13420, and reverses ties within
    // it: 4, 2 become 2, 4 and 1, 3, 0 become 0, 3, 1. Dropping or moving the date sort would
    // change the expected text.
    EXPECT_EQ(ids(), "24031") << "ascending priority, equal priorities reversed";
}

} // namespace
