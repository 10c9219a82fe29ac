// Tests of the time allocator through whole recalculations of small plans, with the clock fixed
// on Sunday 1 March 2026 08:00 and work Monday to Friday 09:00 to 17:00.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "tests/AppOmvariDiary/schedulefixture.h"
#include "tests/LibDate/zonescope.h"

#include <map>

using namespace ScheduleTest;

namespace {

class Allocator : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        m_alice = addResource("Alice");
    }

    DiaryEntry* appointment(const std::string& title, const OVDateSlot& time, int timeType)
    {
        DiaryEntry* entry = addTask(title, 0, m_alice, nullptr, 'A');
        entry->getSpent()->setDate(time);
        entry->getProps()->setTimeType(timeType);
        return entry;
    }

    void TearDown() override
    {
        Diary::setProject(false);
        ScheduleFixture::TearDown();
    }

    void recalculate() { ASSERT_EQ(m_plan->recalculate(), OVErrC_ok); }

    Resource* m_alice = nullptr;
};

TEST_F(Allocator, DependencyPullsDueDatesAndPushesStartDates)
{
    DiaryEntry* a = addTask("A", 8, m_alice);
    DiaryEntry* b = addTask("B", 8, m_alice);
    b->getTime()->setDue(march(4, 17));
    b->getDepend()->addDepend(a->getId());
    recalculate();
    EXPECT_EQ(stamp(a->getPlan()->getPredDue().orig), "4.09:00");
    EXPECT_EQ(a->getPlan()->getPredDue().notes, "B");
    EXPECT_EQ(stamp(b->getPlan()->getPredStart().orig), "2.17:00");
    EXPECT_EQ(b->getPlan()->getPredStart().notes, "A");
    EXPECT_EQ(stamp(b->getPlan()->getMustStart()), "4.09:00");
    EXPECT_EQ(slotsOf(predicted(a)), "2.09:00-2.17:00");
    EXPECT_EQ(slotsOf(predicted(b)), "3.09:00-3.17:00");
}

// The second pass books a request after its predecessors' booked work, booking
// them first when they are less important, and not at all after one left short.
TEST_F(Allocator, DependantsFollowTheirPredecessorsBookedWork)
{
    struct Task
    {
        const char* title;
        bool bob; // else Alice
        double work;
        double priority;
        const char* after; // title of its predecessor, or empty
        const char* booked;
    };
    struct Case
    {
        const char* name;
        std::vector<Task> tasks;
    };
    const Case cases[] = {
        { "predecessor pushed back by a more important task",
            {
                { "A", false, 8, 1, "", "3.09:00-3.17:00" },
                { "B", false, 8, 5, "", "2.09:00-2.17:00" },
                { "C", true, 1, 1, "A", "4.09:00-4.10:00" },
            } },
        { "chain whose priorities run against its order",
            {
                { "X", false, 8, 1, "", "2.09:00-2.17:00" },
                { "Y", true, 4, 5, "X", "3.09:00-3.13:00" },
                { "Z", false, 4, 9, "Y", "3.13:00-3.17:00" },
                { "Other", true, 4, 3, "", "2.09:00-2.13:00" },
            } },
        { "predecessor that does not fit inside the window",
            {
                { "Huge", false, 2000, 1, "", "" },
                { "Next", true, 1, 1, "Huge", "" },
                { "Free", true, 1, 1, "", "2.09:00-2.10:00" },
            } },
    };
    for (const Case& c : cases) {
        SetUp();
        // A plan of more than one person.
        Diary::setProject(true);
        Resource* bob = addResource("Bob");
        std::map<std::string, DiaryEntry*> made;
        for (const Task& t : c.tasks) {
            DiaryEntry* task = addTask(t.title, t.work, t.bob ? bob : m_alice);
            task->getPriority()->setPriority(t.priority);
            if (*t.after)
                task->getDepend()->addDepend(made.at(t.after)->getId());
            made[t.title] = task;
        }
        recalculate();
        for (const Task& t : c.tasks) {
            const OVDateSet& booked = predicted(made.at(t.title));
            if (std::string(t.title) == "Huge")
                EXPECT_LT(booked.getTotalDuration(), hours(t.work)) << c.name;
            else
                EXPECT_EQ(slotsOf(booked), t.booked) << c.name << " " << t.title;
        }
        TearDown();
    }
}

TEST_F(Allocator, ShortFreeTimeGivesTheDueDateAsMustStartAndTheWindowStartAsPlannedStart)
{
    // Alice starts on Monday: no free time before it.
    m_alice->setStartDate(march(2));
    DiaryEntry* big = addTask("Big", 40, m_alice);
    big->getTime()->setDue(march(3, 17));
    DiaryEntry* fits = addTask("Fits", 4, m_alice);
    fits->getTime()->setDue(march(6, 17));
    recalculate();
    EXPECT_EQ(stamp(big->getPlan()->getMustStart()), "3.17:00");
    OVDate windowStart;
    // The period only sets the window start.
    ASSERT_TRUE(windowStart.setText("now +-" + m_plan->getSettings().getLookahead()));
    EXPECT_EQ(big->getPlan()->getPlannedStart(), windowStart);
    EXPECT_EQ(stamp(fits->getPlan()->getPlannedStart()), "6.13:00");
    EXPECT_EQ(stamp(fits->getPlan()->getMustStart()), "6.13:00");
    // Most important first; equal priorities: the late one gets the earliest time.
    EXPECT_EQ(predicted(big).getTotalDuration() + predicted(fits).getTotalDuration(), hours(44));
}

TEST_F(Allocator, AppointmentsTakeLeaveOrTurnTheirTime)
{
    struct Case
    {
        const char* name;
        int timeType; // -4 blocking, -5 free, 0 "Travel"
        const char* work;
        const char* travel;
    };
    const Case cases[] = {
        { "<Blocking>", -4, "2.12:00-2.16:00", "" },
        { "<Free>", -5, "2.09:00-2.13:00", "" },
        { "Travel", 0, "2.12:00-2.16:00", "2.09:00-2.11:00" },
    };
    for (const Case& c : cases) {
        SetUp();
        appointment("Meeting", OVDateSlot(march(2, 9), march(2, 12)),
            c.timeType ? c.timeType : m_travel->getId());
        DiaryEntry* work = addTask("Work task", 4, m_alice);
        DiaryEntry* travel = addTask("Travel task", 2, m_alice);
        travel->getProps()->setTimeType(m_travel->getId());
        recalculate();
        EXPECT_EQ(slotsOf(predicted(work)), c.work) << c.name;
        EXPECT_EQ(slotsOf(predicted(travel)), c.travel) << c.name;
        TearDown();
    }
}

TEST_F(Allocator, EqualPrioritiesAreBookedInBuildOrderAndManualPlansAreTakenOut)
{
    DiaryEntry* manual = addTask("Manual", 8, m_alice);
    manual->getPlan()->editPlanned().addSlot(
        OVDateSlot(march(2, 9), march(2, 17)), m_alice->getId());
    DiaryEntry* first = addTask("First", 8, m_alice);
    DiaryEntry* second = addTask("Second", 8, m_alice);
    recalculate();
    EXPECT_EQ(slotsOf(predicted(manual)), "");
    EXPECT_EQ(slotsOf(predicted(first)), "3.09:00-3.17:00");
    EXPECT_EQ(slotsOf(predicted(second)), "4.09:00-4.17:00");
}

// Hand-planned work is taken out of the free time and never booked again: a
// dependant waits for its end all the same, whatever work is left to book.
TEST_F(Allocator, DependantsStartAfterTheirPredecessorsHandPlannedWork)
{
    struct Case
    {
        const char* name;
        double work; // the predecessor's
        OVDateSlot byHand; // the predecessor's manual plan
        int due; // day of March the dependant is due at 17:00; 0 none
        const char* booked; // the dependant's
        const char* start; // the dependant's predicted start
        bool late; // the dependant is likely overdue
        const char* left; // the predecessor's work booked besides its manual plan
    };
    const Case cases[] = {
        { "no work left to book", 4, OVDateSlot(march(4, 9), march(4, 13)), 0, "4.13:00-4.17:00",
            "4.13:00", false, "" },
        { "work left beyond the hand plan", 8, OVDateSlot(march(4, 9), march(4, 13)), 0,
            "4.13:00-4.17:00", "4.13:00", false, "2.09:00-2.13:00" },
        { "hand plan ending before the booked work", 12, OVDateSlot(march(2, 9), march(2, 13)), 0,
            "3.13:00-3.17:00", "3.13:00", false, "2.13:00-2.17:00 3.09:00-3.13:00" },
        { "dependant due before the hand plan ends", 4, OVDateSlot(march(4, 9), march(4, 13)), 3,
            "4.13:00-4.17:00", "4.13:00", true, "" },
    };
    for (const Case& c : cases) {
        SetUp();
        DiaryEntry* b8 = addTask("B8", c.work, m_alice);
        b8->getPlan()->editPlanned().addSlot(c.byHand, m_alice->getId());
        DiaryEntry* b5 = addTask("B5", 4, m_alice);
        b5->getDepend()->addDepend(b8->getId());
        if (c.due)
            b5->getTime()->setDue(march(c.due, 17));
        // Once as the plan is, once more as a recalculation of it.
        for (int run = 1; run <= 2; ++run) {
            recalculate();
            EXPECT_EQ(slotsOf(predicted(b8)), c.left) << c.name << " run " << run;
            EXPECT_EQ(slotsOf(predicted(b5)), c.booked) << c.name << " run " << run;
            EXPECT_EQ(stamp(b5->getPlan()->getPredStart().orig), c.start) << c.name;
            EXPECT_EQ(b5->getPlan()->getPredStart().notes, "B8") << c.name;
            EXPECT_EQ(b5->getPlan()->isLikelyOverdue(), c.late) << c.name << " run " << run;
        }
        TearDown();
    }
}

TEST_F(Allocator, WindowEndsNineMonthsAfterNow)
{
    DiaryEntry* inside = addTask("Inside", 8, m_alice);
    inside->getTime()->setStartAfter(march(1) + OVDuration(260, 0, 0));
    DiaryEntry* outside = addTask("Outside", 8, m_alice);
    outside->getTime()->setStartAfter(march(1) + OVDuration(280, 0, 0));
    recalculate();
    EXPECT_EQ(predicted(inside).getTotalDuration(), hours(8));
    EXPECT_EQ(predicted(outside).getTotalDuration(), OVDuration());
}

TEST_F(Allocator, RepeatingTaskGetsOneRequestPerOccurrence)
{
    DiaryEntry* weekly = addTask("Weekly", 2, m_alice);
    weekly->getTime()->setStartAfter(march(2, 9));
    weekly->getTime()->setDue(march(2, 17));
    weekly->getTime()->setCompletion(50);
    weekly->getRepeat()->setRepeating(true);
    weekly->getRepeat()->setStartRepeat("+1 Week");
    m_plan->runEntryPasses();
    TimeAllocator allocator(*m_plan);
    OVDate end;
    ASSERT_TRUE(end.setText("now +9 months "));
    ASSERT_EQ(allocator.addRequests(weekly, end), OVErrC_ok);
    TimeRequestArray& requests = allocator.getRequests();
    // The current occurrence, then every weekly one before the window end.
    ASSERT_EQ(requests.count(), 40);
    for (int i = 1; i < requests.count(); ++i)
        EXPECT_EQ(requests[i]->startAfter(), march(2, 9) + OVDuration(7 * i, 0, 0)) << i;
    EXPECT_EQ(requests[0]->startAfter(), march(2, 9));
    EXPECT_EQ(requests[0]->duration(), hours(1));
    EXPECT_EQ(requests[1]->duration(), hours(2));
}

// Occurrences of a start rule alone share one due date: an undated dependant
// links to the last one built, which must be one the window can book.
TEST_F(Allocator, UndatedDependantOfARepeatingTaskIsBooked)
{
    Diary::setProject(true);
    DiaryEntry* weekly = addTask("Weekly", 2, m_alice);
    weekly->getTime()->setStartAfter(march(2, 9));
    weekly->getTime()->setDue(march(2, 17));
    weekly->getRepeat()->setRepeating(true);
    weekly->getRepeat()->setStartRepeat("+1 Week");
    DiaryEntry* after = addTask("After", 1, addResource("Bob"));
    after->getDepend()->addDepend(weekly->getId());
    recalculate();
    OVDate windowEnd;
    ASSERT_TRUE(windowEnd.setText("now +9 months "));
    const OVDateSet& booked = predicted(after);
    ASSERT_EQ(booked.getTotalDuration(), hours(1));
    EXPECT_FALSE(booked.getStart() < predicted(weekly).getEnd());
    EXPECT_TRUE(booked.getEnd() < windowEnd);
}

// "Today" ends at midnight on the machine's clock: late on Sunday evening in New York, a task that
// cannot start before Monday morning is work for tomorrow, booked backward before the more
// important one that may start today, though Sunday has already ended in universal time.
TEST_F(Allocator, WorkThatCannotStartTodayIsBookedFirstByTheLocalDay)
{
    ZoneScope newYork(tzNewYork);
    const auto local
        = [](int day, int hour) { return OVDate(2026, 2, day - 1, hour, 0, 0, 0, OVZoneLocal); };
    OVClock::setFixed(local(1, 20).toTimeT() * 1000000);
    DiaryEntry* tomorrow = addTask("Tomorrow", 8, m_alice);
    tomorrow->getTime()->setStartAfter(local(2, 9));
    tomorrow->getTime()->setDue(local(3, 17));
    tomorrow->getPriority()->setPriority(9);
    DiaryEntry* today = addTask("Today", 8, m_alice);
    today->getTime()->setDue(local(3, 17));
    today->getPriority()->setPriority(1);
    m_plan->getSettings().refresh();
    ASSERT_EQ(m_plan->expandDependencies(), OVErrC_ok);
    m_plan->runEntryPasses();
    TimeAllocator allocator(*m_plan);
    const OVDate windowEnd = local(30, 0);
    for (int i = 0; i < m_plan->getTopEntryCount(); ++i)
        ASSERT_EQ(allocator.addRequests(m_plan->getTopEntry(i), windowEnd), OVErrC_ok);
    ASSERT_EQ(allocator.linkRequests(), OVErrC_ok);
    ASSERT_EQ(allocator.allocateLatest(local(1, 0), windowEnd), OVErrC_ok);
    std::map<std::string, OVDateSet> booked;
    for (const TimeRequest* r : allocator.getRequests())
        booked[r->getTitle()] = r->allocated();
    // Tuesday and Monday 09:00 to 17:00 in New York, as universal time.
    EXPECT_EQ(slotsOf(booked["Tomorrow"]), "3.14:00-3.22:00");
    EXPECT_EQ(slotsOf(booked["Today"]), "2.14:00-2.22:00");
}

} // namespace
