// The summary page, the task order and the task and plan navigation.
#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/displaypagesfixture.h"

#include <algorithm>
#include <random>
#include <set>

using namespace DisplayPagesTest;

namespace {

// Monday to Friday 09:00 to 17:00 of "Work" for everybody.
class Summary : public PagesFixture
{
protected:
    // The time type has to be in the plan before the default day types are made from it. With the
    // fixed clock at 11:00, these hours leave 6 hours of work today.
    Summary()
    {
        auto* work = new TimeType();
        work->setName("Work");
        EXPECT_EQ(t.plan.addObject(work, &t.plan, "T", "", -1, ""), OVErrC_ok);
        EXPECT_EQ(t.plan.editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, work),
            OVErrC_ok);
    }

    // An open task of Anna's with remaining work.
    DiaryEntry* task(const std::string& title, double hoursLeft = 0, DiaryEntry* parent = nullptr)
    {
        // With hoursLeft at 0 the task has no planned length, so it can be listed without adding
        // time. The due date is left unset, and callers run the passes themselves once their
        // changes are made.
        DiaryEntry* entry = t.add(title, parent, 'T');
        entry->getProps()->setResource(anna);
        entry->getTime()->setDuration(hours(hoursLeft));
        return entry;
    }

    struct Result
    {
        // A score of -1 lies outside the range 0 to 100, so a summary that never wrote its score
        // would be noticed.
        EntrySet set;
        double score = -1;
        std::string message;
    };

    Result summary(bool compact, const OVCalendar& calendar = OVCalendar())
    {
        Result r;
        EXPECT_EQ(
            display.getSummary(anna, calendar, r.set, r.score, r.message, compact), OVErrC_ok);
        return r;
    }

    // Takes only the entries directly in this set, in their order. Entries of its sub-sets need
    // collectIds.
    static std::vector<int> ids(const EntrySet& set)
    {
        std::vector<int> out;
        for (int i = 0; i < set.getEntryCount(); ++i)
            out.push_back(set.getEntry(i));
        return out;
    }

    // The sub-set with the title, or null.
    static EntrySet* subSet(EntrySet& set, const std::string& title)
    {
        // The pointer leads into the set passed in, so the caller must keep its Result alive while
        // using it. Titles are compared exactly, spaces included.
        for (int i = 0; i < set.getSubSetCount(); ++i)
            if (set.getSubSet(i).getTitle() == title)
                return &set.getSubSet(i);
        return nullptr;
    }

    // At 16:00 the must-start is still ahead of the clock at 11:00 but falls on the same day.
    const OVDate today = utc(2026, 6, 3, 16);
    const OVDate tomorrow = utc(2026, 6, 4, 16);
};

TEST_F(Summary, NoTasksIsFullMarks)
{
    Result r = summary(false);
    EXPECT_EQ(r.score, 100);
    EXPECT_EQ(r.message, "Well done... Everything under control for today!");
    EXPECT_EQ(r.set.getSubSetCount(), 0);
}

// Open tasks that nobody will do (no person, or a person no longer in the plan) are listed, and the
// work is not said to be under control; finished tasks and other people's tasks are not listed.
TEST_F(Summary, OpenTasksWithoutAPersonAreListedAndNotUnderControl)
{
    // The ids -1, -3 and 987654 are three ways of having no person: two negative values and an id
    // that no resource of the plan has.
    DiaryEntry* cleared = task("Cleared", 2);
    cleared->getProps()->setResource(-1);
    DiaryEntry* unassigned = task("Unassigned", 1);
    unassigned->getProps()->setResource(-3);
    DiaryEntry* left = task("Left", 1);
    left->getProps()->setResource(987654);
    DiaryEntry* finished = task("Finished", 1);
    finished->getProps()->setResource(-1);
    finished->getTime()->setCompletion(100);
    task("Bert's", 1)->getProps()->setResource(bert);
    runPasses();
    Result r = summary(false);
    EntrySet* nobody = subSet(r.set, "Tasks without a person...");
    ASSERT_NE(nobody, nullptr);
    std::vector<int> listed = ids(*nobody);
    // Sorting takes the order of the list out of the test. The expected ids are written in the
    // order of creation, so this relies on ids that rise as entries are added.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int> { cleared->getId(), unassigned->getId(), left->getId() }));
    EXPECT_EQ(r.message, "3 open tasks have no person.");
    EXPECT_DOUBLE_EQ(r.score, 50) << "in the band of delayed work, nothing to do today";

    // Two of the three tasks now get Anna, which leaves only "Cleared" and brings up the singular
    // wording.
    left->getProps()->setResource(anna);
    unassigned->getProps()->setResource(anna);
    runPasses();
    EXPECT_EQ(summary(false).message, "An open task has no person.");
}

TEST_F(Summary, PriorityOfFourHundredIsListAAndUrgent)
{
    DiaryEntry* pressing = task("Pressing");
    pressing->getPriority()->setPriority(400);
    runPasses();
    // Checks that the passes left the priority at exactly 400, since the test is about that limit.
    // The task has no due date and no planned time, so the priority alone must bring it into
    // today's set.
    ASSERT_EQ(pressing->getPriority()->getPriority(), 400);
    Result r = summary(false);
    EntrySet* todaySet = subSet(r.set, "Complete these today...");
    ASSERT_NE(todaySet, nullptr);
    EXPECT_EQ(ids(*todaySet), std::vector<int> { pressing->getId() });
    EXPECT_EQ(r.message, "You have an urgent task.");
    EXPECT_EQ(r.score, 20);
}

TEST_F(Summary, ThreeHoursOfSixAvailableIsOnTrack)
{
    DiaryEntry* report = task("Report", 3);
    runPasses();
    // Set after the passes so that the summary sees this very value. The 3 hours of work then
    // stand against the 6 hours from 11:00 to 17:00, which is half of the time left.
    report->getPlan()->setMustStart(today);
    Result r = summary(false);
    EXPECT_DOUBLE_EQ(r.score, 87.5);
    EXPECT_EQ(r.message, "On track!   03:00 to get completely under control.");
    EXPECT_EQ(ids(*subSet(r.set, "Complete these today...")), std::vector<int> { report->getId() });
}

TEST_F(Summary, InactiveTasksCountByTheirDatesOnly)
{
    DiaryEntry* waitingToday = task("Waiting today", 1);
    DiaryEntry* waitingTomorrow = task("Waiting tomorrow", 1);
    // A start-after a week ahead of the clock makes both tasks inactive, which the ASSERT below
    // confirms before the dates are set.
    for (DiaryEntry* entry : { waitingToday, waitingTomorrow })
        entry->getTime()->setStartAfter(utc(2026, 6, 10));
    runPasses();
    ASSERT_FALSE(waitingToday->isActive());
    waitingToday->getPlan()->setMustStart(today);
    waitingTomorrow->getPlan()->setMustStart(tomorrow);
    Result r = summary(false);
    ASSERT_NE(subSet(r.set, "Complete these today..."), nullptr);
    EXPECT_EQ(
        ids(*subSet(r.set, "Complete these today...")), std::vector<int> { waitingToday->getId() });
    // The task for tomorrow is not moved to another set but left out altogether, hence the single
    // sub-set.
    EXPECT_EQ(subSet(r.set, "Tasks for tomorrow..."), nullptr);
    EXPECT_EQ(r.set.getSubSetCount(), 1);
}

// A task without a due date has no day by which it must start: only time
// planned by hand brings it to today; time the planner books for it does not.
TEST_F(Summary, ATaskWithoutADueDateIsTodaysOnlyWhenPlannedByHand)
{
    DiaryEntry* predicted = task("Predicted today", 1);
    DiaryEntry* handPlanned = task("Planned by hand today", 1);
    // editPlanned holds the time planned by hand. The other task gets the same hour through
    // setAllocation, so the two differ only in who planned it.
    handPlanned->getPlan()->editPlanned().addSlot(
        OVDateSlot(utc(2026, 6, 3, 13), utc(2026, 6, 3, 14)), anna);
    runPasses();
    OVDateSet booked;
    booked.addSlot(OVDateSlot(utc(2026, 6, 3, 13), utc(2026, 6, 3, 14)), anna);
    // The booking is made after the passes, with the dates left infinite so that none of them can
    // bring the task to today. The check on getPredicted makes sure that the booking really
    // arrived.
    predicted->getPlan()->setAllocation(OVDate::infinite(), OVDate::infinite(), booked,
        OVDate::infinite(), "", OVDate::infinite(), "");
    ASSERT_GT(predicted->getPlan()->getPredicted().size(), 0);
    Result r = summary(false);
    ASSERT_NE(subSet(r.set, "Complete these today..."), nullptr);
    EXPECT_EQ(
        ids(*subSet(r.set, "Complete these today...")), std::vector<int> { handPlanned->getId() });
    ASSERT_NE(subSet(r.set, "Once you are under control..."), nullptr);
    EXPECT_EQ(ids(*subSet(r.set, "Once you are under control...")),
        std::vector<int> { predicted->getId() });
}

TEST_F(Summary, CompactFormTopsTodayUpToFive)
{
    // Seven tasks of half an hour and ten without any length give the compact form more than
    // enough to choose from.
    std::vector<DiaryEntry*> now;
    for (int i = 0; i < 7; ++i)
        now.push_back(task("Now " + std::to_string(i), 0.5));
    for (int i = 0; i < 10; ++i)
        task("Later " + std::to_string(i));
    runPasses();
    // Two tasks must start today, so three others are added to reach five. The message still
    // counts only the two: 2 x 0.5 hours is 01:00.
    for (int i = 0; i < 2; ++i)
        now[i]->getPlan()->setMustStart(today);
    Result two = summary(true);
    EXPECT_EQ(two.set.getEntryCount(), 5);
    EXPECT_EQ(two.set.getEntry(0), now[0]->getId());
    EXPECT_EQ(two.set.getSubSetCount(), 0);
    EXPECT_EQ(two.message, "01:00 to complete today.");

    // Starting at 2 adds the remaining five, so all seven must start today. Five is what the list
    // is filled up to, not a limit: none of the seven is cut and none of the others is added.
    for (int i = 2; i < 7; ++i)
        now[i]->getPlan()->setMustStart(today);
    Result seven = summary(true);
    std::set<int> expected;
    for (DiaryEntry* entry : now)
        expected.insert(entry->getId());
    const std::vector<int> shown = ids(seven.set);
    // The sets compare the ids without their order. The count of 7 below then rules out an id
    // shown twice.
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()), expected);
    EXPECT_EQ(seven.set.getEntryCount(), 7);
}

TEST_F(Summary, TheLastDaysOfAWeekPlanTheNextWeek)
{
    const OVDate weekEnd = endOfWeek(utc(2026, 6, 3, 11));
    // 86400 + 3600 seconds put the clock 25 hours before the end of the week, in place of the
    // fixture's Wednesday. The task must start three days after that end, so it belongs to the
    // next week.
    FixedClock late(weekEnd - OVDuration(86400 + 3600));
    DiaryEntry* next = task("Next week", 1);
    runPasses();
    next->getPlan()->setMustStart(weekEnd + OVDuration(3 * 86400));
    Result r = summary(false);
    EntrySet* week = subSet(r.set, "Tasks  for next week");
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(ids(*week), std::vector<int> { next->getId() });
}

// Tomorrow is the next day on the clock, however long today is: late on the day before a day of
// 23 hours, or early on a day of 25, a task that must start in the first or the last hour of the
// day after is tomorrow's only when that day is tomorrow.
TEST_F(Summary, TomorrowIsTheNextDayOnTheClock)
{
    ZoneScope berlin(tzBerlin);
    // This constructor counts months and days from 0, so 2, 27 is 28 March and 9, 24 is 25
    // October. In the first case 30 March 00:30 is only 0.5 + 23 + 0.5 = 24 hours away, yet it is
    // the day after tomorrow. In the second, 26 October 23:30 is 24.5 + 23.5 = 48 hours away, yet
    // it is tomorrow. Adding 24 hours to the clock would get both wrong.
    const struct
    {
        const char* name;
        OVDate now;
        OVDate mustStart;
        bool tomorrow;
    } cases[] = {
        { "before a day of 23 hours", OVDate(2026, 2, 27, 23, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 2, 29, 0, 30, 0, 0, OVZoneLocal), false },
        { "on a day of 25 hours", OVDate(2026, 9, 24, 0, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 9, 25, 23, 30, 0, 0, OVZoneLocal), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock now(c.now);
        DiaryEntry* next = task(c.name, 1);
        runPasses();
        next->getPlan()->setMustStart(c.mustStart);
        Result r = summary(false);
        const EntrySet* tomorrow = subSet(r.set, "Tasks for tomorrow...");
        // When nothing is due tomorrow the sub-set may be absent, which counts as an empty list.
        const std::vector<int> listed = tomorrow ? ids(*tomorrow) : std::vector<int>();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), next->getId()), c.tomorrow ? 1 : 0);
        // Finishes the task so that it cannot appear in the summary of the next case, which shares
        // the plan.
        next->getTime()->setCompletion(100);
    }
}

TEST_F(Summary, WeekDaysListTheComingAppointments)
{
    DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
    meeting->getProps()->setResource(anna);
    meeting->getSpent()->setDate(OVDateSlot(utc(2026, 6, 5, 14), utc(2026, 6, 5, 15)));
    runPasses();
    // The summary gets its calendar from the caller, so it is filled first, after the passes. The
    // other tests of the summary pass an empty one.
    OVCalendar calendar;
    ASSERT_EQ(display.fillCalendars(calendar, OVIdList(), anna), OVErrC_ok);
    Result r = summary(false, calendar);
    // The title is built from the date with the same format that the sub-set uses, and the meeting
    // lies two days ahead of the clock.
    EntrySet* friday = subSet(r.set, utc(2026, 6, 5).format("%a %b %d"));
    ASSERT_NE(friday, nullptr);
    EXPECT_EQ(ids(*friday), std::vector<int> { meeting->getId() });
}

// Overdue is one decision: the row's red, the summary's count and the "OVERDUE: " alert agree,
// and an appointment is overdue only once its time has ended.
TEST_F(Summary, AnAppointmentIsOverdueOnlyOnceItHasEnded)
{
    // The fixed clock makes this 11:00. The case "ending now" runs from 10:50 to 11:00 and counts
    // as overdue, so the end itself already belongs to the time after the meeting.
    const OVDate now = OVDate::now();
    const struct
    {
        const char* name;
        int fromMinutes; // the appointment's time, from now
        int toMinutes;
        bool overdue;
    } cases[] = {
        { "under way", -1, 9, false },
        { "ending now", -10, 0, true },
        { "ended", -20, -10, true },
        { "ahead", 10, 20, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* meeting = t.add(c.name, nullptr, 'A');
        meeting->getProps()->setResource(anna);
        // Above the bare overdue step, which the summary counts as urgent.
        meeting->getPriority()->setPriority(1);
        // OVDuration takes seconds, hence the factor of 60. "Under way" becomes 10:59 to 11:09.
        meeting->getSpent()->setDate(
            OVDateSlot(now + OVDuration(c.fromMinutes * 60), now + OVDuration(c.toMinutes * 60)));
        runPasses();
        const OVColour colour = DiaryDisplay::getEntryColour(*meeting, false);
        EXPECT_EQ(colour.red() == 100 && colour.green() == 0 && colour.blue() == 0, c.overdue);
        EXPECT_EQ(summary(false).message == "You have an overdue task.", c.overdue)
            << summary(false).message;
        const EntryProperties& props = *meeting->getProps();
        bool alerted = false;
        // The alert is recognised by its scheme number 900, so other notices on the entry do not
        // count.
        for (int i = 0; i < props.getNotifyItemCount(); ++i)
            alerted = alerted || props.getNotifyItem(i).getScheme() == 900;
        EXPECT_EQ(alerted, c.overdue);
        // Completes the meeting and runs the passes again, because the next case reads the message
        // of the whole summary and an overdue meeting left open would decide it.
        meeting->getTime()->setCompletion(100);
        runPasses();
    }
}

TEST_F(Summary, ProjectTitlesNameThePerson)
{
    DiaryEntry* pressing = task("Pressing");
    DiaryEntry* someday = task("Someday");
    DiaryEntry* soon = task("Soon", 1);
    DiaryEntry* nobodys = task("Nobody's");
    // No resource has the id 9999. The task is therefore missing from Anna's sets and turns up
    // below, when the summary is asked for 9999 itself.
    nobodys->getProps()->setResource(9999);
    nobodys->getPriority()->setPriority(450);
    pressing->getPriority()->setPriority(450);
    runPasses();
    soon->getPlan()->setMustStart(tomorrow);
    // The product is switched only now, after the passes, and stays on to the end of the test. The
    // second summary thus shows that the diary's titles come from the unknown id and not from the
    // product.
    ProjectScope project;
    Result r = summary(false);
    EXPECT_EQ(ids(*subSet(r.set, "Today for Anna")), std::vector<int> { pressing->getId() });
    EXPECT_EQ(ids(*subSet(r.set, "Anna Tomorrow")), std::vector<int> { soon->getId() });
    EXPECT_EQ(ids(*subSet(r.set, "Anna Future Work")), std::vector<int> { someday->getId() });
    EXPECT_EQ(r.message, "You have an overdue task.");

    // An id that names no resource takes the diary's titles.
    EntrySet other;
    double score = 0;
    std::string message;
    ASSERT_EQ(display.getSummary(9999, OVCalendar(), other, score, message, false), OVErrC_ok);
    ASSERT_EQ(other.getSubSetCount(), 1);
    EXPECT_EQ(
        ids(*subSet(other, "Complete these today...")), std::vector<int> { nobodys->getId() });
}

// ---------------------------------------------------------------------------
// Navigation

TEST_F(Summary, TaskNavigationWrapsForwardAndStopsBackward)
{
    // Group has a child, so it is no work of its own and does not appear in the order. The others
    // follow their priorities 90, 50 and 10.
    DiaryEntry* group = task("Group");
    DiaryEntry* high = task("High", 1);
    DiaryEntry* inner = task("Inner", 1, group);
    DiaryEntry* low = task("Low", 1);
    high->getPriority()->setPriority(90);
    inner->getPriority()->setPriority(50);
    low->getPriority()->setPriority(10);
    low->getTime()->setDue(utc(2026, 6, 20, 17));
    runPasses();
    std::vector<int> order;
    ASSERT_EQ(display.getTaskOrder(order, anna, false), OVErrC_ok);
    ASSERT_EQ(order, (std::vector<int> { high->getId(), inner->getId(), low->getId() }));

    OVDate date;
    EXPECT_EQ(display.findFirstTask(anna, date), high->getId());
    // High has no due date, so the date comes back invalid. Low below returns its own due date.
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(display.findNextTask(high->getId(), anna, date), inner->getId());
    EXPECT_EQ(display.findNextTask(inner->getId(), anna, date), low->getId());
    EXPECT_EQ(date, utc(2026, 6, 20, 17));
    // Going on from the last task starts again at the first.
    EXPECT_EQ(display.findNextTask(low->getId(), anna, date), high->getId());
    // Group is not in the order, yet the step from it leads to its child Inner and not to the
    // first task, High.
    EXPECT_EQ(display.findNextTask(group->getId(), anna, date), inner->getId());
    // Despite its name, findLastTask steps to the task before the given one. At the first task it
    // stays where it is.
    EXPECT_EQ(display.findLastTask(high->getId(), anna, date), high->getId());
    EXPECT_EQ(display.findLastTask(low->getId(), anna, date), inner->getId());
    EXPECT_EQ(display.findFirstTask(bert, date), -1);
}

TEST_F(Summary, PlanNavigationStopsAtTheEnds)
{
    DiaryEntry* write = task("Write", 3);
    // Three slots, at 09:00 on 4, 5 and 6 June, become the items 0, 1 and 2 of the plan.
    for (int day = 4; day <= 6; ++day)
        write->getPlan()->editPlanned().addSlot(
            OVDateSlot(utc(2026, 6, day, 9), utc(2026, 6, day, 10)), anna);
    runPasses();
    OVCalendar calendar;
    ASSERT_EQ(display.fillCalendars(calendar, OVIdList(), anna), OVErrC_ok);

    int id = -1, sequence = -1;
    OVDate date;
    display.findFirstPlan(calendar, id, sequence, date);
    EXPECT_EQ(id, write->getId());
    EXPECT_EQ(sequence, DiaryEntry::makeItemId(0, 'p'));
    EXPECT_EQ(date, utc(2026, 6, 4, 9));
    // The same variables serve as the starting point and as the result, so each call moves one
    // slot on.
    display.findNextPlan(calendar, id, sequence, id, sequence, date);
    EXPECT_EQ(sequence, DiaryEntry::makeItemId(1, 'p'));
    display.findNextPlan(calendar, id, sequence, id, sequence, date);
    EXPECT_EQ(sequence, DiaryEntry::makeItemId(2, 'p'));
    EXPECT_EQ(date, utc(2026, 6, 6, 9));

    // The value -7 is a marker. Past the last slot only the sequence becomes -1 while the id is
    // left alone, so callers must test the sequence to see the end.
    int nextId = -7, nextSequence = 0;
    OVDate untouched;
    display.findNextPlan(calendar, id, sequence, nextId, nextSequence, untouched);
    EXPECT_EQ(nextSequence, -1);
    EXPECT_EQ(nextId, -7);
    display.findLastPlan(calendar, id, sequence, nextId, nextSequence, untouched);
    EXPECT_EQ(nextSequence, DiaryEntry::makeItemId(1, 'p'));
    // Before the first slot the sequence is -1 again. Plans do not wrap in either direction,
    // unlike findNextTask.
    display.findLastPlan(calendar, id, DiaryEntry::makeItemId(0, 'p'), nextId, nextSequence, date);
    EXPECT_EQ(nextSequence, -1);
}

// ---------------------------------------------------------------------------
// Random plans

bool isOpenLeafWorkOf(const DiaryEntry* entry, int user)
{
    // The test for null comes first because a listed id may name no entry, which then counts as
    // not being the user's work. A parent does not count either, as its work lies in its children.
    return entry && (entry->getEntryType() == 'T' || entry->getEntryType() == 'A')
        && !entry->isComplete() && entry->getChildCount() == 0
        && entry->getProps()->getResource() == user && entry->getState() != 'D';
}

void collectIds(EntrySet& set, std::vector<int>& out)
{
    // Takes the entries of the set first and then goes down into each sub-set. An id that is
    // listed twice is kept twice.
    for (int i = 0; i < set.getEntryCount(); ++i)
        out.push_back(set.getEntry(i));
    for (int i = 0; i < set.getSubSetCount(); ++i)
        collectIds(set.getSubSet(i), out);
}

TEST_F(Summary, RandomPlansKeepTheOrderAndTheSets)
{
    // The fixed seed gives the same plans on every run, so a failing round can be repeated. One
    // draw more or less changes all the plans after it.
    std::mt19937 random(34);
    for (int round = 0; round < 20; ++round) {
        TestPlan plan;
        DiaryDisplay own(&plan.plan);
        std::vector<DiaryEntry*> entries;
        for (int i = 0; i < 25; ++i) {
            // About one entry in three gets a parent, picked from the entries already made, so no
            // loop can arise. The first entry has none to pick.
            DiaryEntry* parent
                = entries.empty() || random() % 3 ? nullptr : entries[random() % entries.size()];
            const char types[] = { 'T', 'T', 'T', 'A', 'J' };
            DiaryEntry* entry = plan.add("E" + std::to_string(i), parent, types[random() % 5]);
            entry->getProps()->setResource(random() % 4 ? anna : bert);
            // The cast comes first because the draw is unsigned, and 0 * 100 - 50 would wrap
            // round. The priorities are -50, 50, 150, 250 and 350, few enough for ties to be
            // certain among 25 entries.
            entry->getPriority()->setPriority(static_cast<double>(random() % 5) * 100 - 50);
            entry->getTime()->setDuration(hours(random() % 4));
            if (random() % 5 == 0)
                entry->getTime()->setCompletion(100);
            if (random() % 3 == 0)
                entry->getTime()->setStartAfter(utc(2026, 6, 1 + random() % 14));
            entries.push_back(entry);
        }
        // runPasses works on the fixture's plan, so the passes are run here by hand on the plan of
        // this round.
        for (int pass = 0; pass <= 5; ++pass)
            ASSERT_EQ(DiaryEntry::calculatePass(pass, plan.plan, 5000 + round), OVErrC_ok);
        // Must-start dates from 1 to 14 June fall on both sides of the clock. They are set after
        // the passes so that the summary sees them as drawn.
        for (DiaryEntry* entry : entries)
            if (random() % 3 == 0)
                entry->getPlan()->setMustStart(utc(2026, 6, 1 + random() % 14, 10));

        std::vector<int> order;
        // With -1 as the user the order covers everybody's tasks, so the expected ids are gathered
        // without looking at the person.
        ASSERT_EQ(own.getTaskOrder(order, -1, true), OVErrC_ok);
        std::set<int> expected;
        for (DiaryEntry* entry : entries)
            if ((entry->getEntryType() == 'T' || entry->getEntryType() == 'A')
                && !entry->isComplete() && entry->getChildCount() == 0)
                expected.insert(entry->getId());
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), expected);
        // Equal sets could still hide an entry listed twice; equal sizes rule that out.
        EXPECT_EQ(order.size(), expected.size());
        // Comparing neighbours is enough to prove the whole order: higher priority first, and a
        // rising display order among equals. Starting at 1 also copes with an empty list.
        for (size_t i = 1; i < order.size(); ++i) {
            const EntryPriority& a = *plan.plan.getEntry(order[i - 1])->getPriority();
            const EntryPriority& b = *plan.plan.getEntry(order[i])->getPriority();
            EXPECT_TRUE(a.getPriority() > b.getPriority()
                || (a.getPriority() == b.getPriority()
                    && a.getDisplayOrder() <= b.getDisplayOrder()))
                << "round " << round << " position " << i;
        }

        for (bool compact : { false, true }) {
            EntrySet set;
            double score = -1;
            std::string message;
            ASSERT_EQ(own.getSummary(anna, OVCalendar(), set, score, message, compact), OVErrC_ok);
            EXPECT_GE(score, 0);
            EXPECT_LE(score, 100);
            std::vector<int> shown;
            collectIds(set, shown);
            for (int id : shown) {
                // Besides the user's work, open tasks of nobody in the plan: the people of this
                // plan are not the fixture's.
                const DiaryEntry* entry = plan.plan.getEntry(id);
                // Without an entry the person falls back to Anna, so nothing is read through null
                // and the check below fails with the id in its message.
                const int person = entry ? entry->getProps()->getResource() : anna;
                // The exception holds for tasks only, not appointments, and only in the full form:
                // the compact form must show the user's own work and nothing else.
                const bool nobodys = !compact && entry && entry->getEntryType() == 'T'
                    && !plan.plan.getResource(person) && isOpenLeafWorkOf(entry, person);
                EXPECT_TRUE(isOpenLeafWorkOf(entry, anna) || nobodys)
                    << "round " << round << " id " << id;
            }
        }
    }
}

} // namespace

namespace {

// Shows what the list holds now.
class ShownList : public OVNotifyList
{
public:
    // Copies the texts in the order of the list, so that they can be compared in one step.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const OVNotifyItem* item : notifications())
            out.push_back(item->getMessage());
        return out;
    }
};

TEST_F(Summary, NotificationsOfLiveEntriesOnly)
{
    // The passes are not run, so the notices added by hand are the ones to be collected. Both have
    // the same scheme, which leaves the state 'D' as the reason why the second is dropped.
    DiaryEntry* late = task("Late");
    DiaryEntry* gone = task("Gone");
    late->getProps()->addNotifyItem(
        OVNotifyItem("Late is overdue", late->getId(), 900, OVDate::now()));
    gone->getProps()->addNotifyItem(
        OVNotifyItem("Gone is overdue", gone->getId(), 900, OVDate::now()));
    gone->setState('D');
    ShownList list;
    ASSERT_EQ(display.collectNotifications(list), OVErrC_ok);
    EXPECT_EQ(list.messages(), std::vector<std::string> { "Late is overdue" });
}

} // namespace
