// Timesheets: which entries get rows, their order, editing and dropping edits, and saving edits as
// spent time.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "tests/AppOmvariDiary/worktimefixture.h"

#include <sstream>

using namespace WorkTimeTest;

namespace {

// Fractions work down to the second: hours(1.5) is 5400 seconds and hours(0.5) is 1800; the cast
// cuts off whatever is left below a second.
OVDuration hours(double count)
{
    return OVDuration(static_cast<int>(count * 3600));
}

// The week of Monday 2 to Sunday 8 March 2026 for Ann.
class TimesheetTest : public WorkTimeFixture
{
protected:
    // The base set-up runs first because the plan used here comes from it. An ASSERT that fails in
    // SetUp keeps the test body from running, so no test starts on a half-built plan.
    void SetUp() override
    {
        WorkTimeFixture::SetUp();
        // These day types give the available hours that the first test checks: 8 on Monday, none
        // on Saturday.
        ASSERT_EQ(m_plan->editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
        ann = addResource("Ann");
        bob = addResource("Bob");
        sheet.setUser(ann->getId());
        // 2 March is column 0, so in the tests an index of 1 is Tuesday 3 March and 5 is Saturday
        // 7 March.
        sheet.setPeriod(march(2), 7);
    }

    // Uses EXPECT, since gtest's ASSERT macros need a function that returns void.
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
        return resource;
    }

    // The owner is only the assigned resource; time is booked separately through spend, and may be
    // booked for someone else.
    DiaryEntry* addTask(const std::string& title, Resource* owner, DiaryEntry* parent = nullptr)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(parent, "", -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        entry->getProps()->setResource(owner->getId());
        return entry;
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void spend(DiaryEntry* entry, const OVDate& from, double count, Resource* who)
    {
        ASSERT_EQ(entry->getSpent()->addSpent(from, hours(count), who->getId()), OVErrC_ok);
    }

    // "title: h h h h h h h" in row order, hours per day.
    std::string rows() const
    {
        std::ostringstream out;
        for (int i = 0; i < sheet.getRowCount(); ++i) {
            const TimesheetRow* row = sheet.getRow(i);
            out << row->getTitle() << ":";
            // Reads the updated hours, so unsaved edits show as well. Dividing by 3600.0 keeps
            // fractions: 5400 seconds print as 1.5, while 7200 print as 2.
            for (int d = 0; d < row->getDayCount(); ++d)
                out << " " << row->getUpdated(d).getTotalSeconds() / 3600.0;
            out << (row->isReadOnly() ? " (read-only)" : "") << "\n";
        }
        return out.str();
    }

    Resource* ann = nullptr;
    Resource* bob = nullptr;
    Timesheet sheet;
};

// Builds one entry for each reason to have or lack a row, then compares the whole sheet as text,
// so that a missing, extra or misplaced row fails too.
TEST_F(TimesheetTest, RowsForTheUsersTimeAndOpenWorkSortedByTitle)
{
    // Time spent is enough for a row, even on a task assigned to someone else. Only the user's own
    // hours count: Ann's 2 on Tuesday show, Bob's 5 on Wednesday do not.
    DiaryEntry* others = addTask("Bob's task", bob);
    spend(others, march(3, 10), 2, ann);
    spend(others, march(4, 10), 5, bob);
    addTask("Open task", ann);
    // Far and Near differ only in their start, 29 and 27 days after 8 March (6 and 4 April). Only
    // Near gets a row, which pins how far ahead open work is listed.
    DiaryEntry* later = addTask("Far task", ann);
    later->getTime()->setStartAfter(march(8) + OVDuration(29, 0, 0));
    ASSERT_EQ(later->getTime()->initCalculated(nullptr, *m_plan, ""), OVErrC_ok);
    DiaryEntry* nearer = addTask("Near task", ann);
    nearer->getTime()->setStartAfter(march(8) + OVDuration(27, 0, 0));
    ASSERT_EQ(nearer->getTime()->initCalculated(nullptr, *m_plan, ""), OVErrC_ok);
    // Completed, dated 30 January to 9 February, and without time in the week: no row. The next
    // entry has the same dates and completion, but its 1.5 hours on Tuesday bring it in.
    DiaryEntry* old = addTask("Old done", ann);
    old->getSpent()->initDate(
        OVDateSlot(march(1) - OVDuration(30, 0, 0), march(1) - OVDuration(20, 0, 0)));
    old->setCompletion(100, false);
    DiaryEntry* oldWorked = addTask("Old done, worked Tuesday", ann);
    oldWorked->getSpent()->initDate(old->getSpent()->getCalcDate());
    oldWorked->setCompletion(100, false);
    spend(oldWorked, march(3, 9), 1.5, ann);
    DiaryEntry* gone = addTask("Deleted", ann);
    spend(gone, march(3, 9), 1, ann);
    // The deleted state outweighs the hour spent in the week, so this entry gets no row.
    gone->setState('D');
    // The parent's row adds its child's time to its own: 1 + 2 = 3 hours on Wednesday.
    DiaryEntry* parent = addTask("Parent", ann);
    spend(parent, march(4, 9), 1, ann);
    DiaryEntry* child = addTask("Child", ann, parent);
    spend(child, march(4, 13), 2, ann);
    // The details tell the two equally titled entries apart when their order is checked.
    addTask("Same", ann)->getProps()->setDetails("X");
    addTask("Same", ann)->getProps()->setDetails("Y");
    // The order is by character code, not by alphabet: lower-case "alpha" comes after "Zulu".
    addTask("alpha", ann);
    addTask("Zulu", ann);

    ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
    EXPECT_EQ(rows(),
        "Bob's task: 0 2 0 0 0 0 0\n"
        "Child: 0 0 2 0 0 0 0\n"
        "Near task: 0 0 0 0 0 0 0\n"
        "Old done, worked Tuesday: 0 1.5 0 0 0 0 0\n"
        "Open task: 0 0 0 0 0 0 0\n"
        "Parent: 0 0 3 0 0 0 0 (read-only)\n"
        "Same: 0 0 0 0 0 0 0\n"
        "Same: 0 0 0 0 0 0 0\n"
        "Zulu: 0 0 0 0 0 0 0\n"
        "alpha: 0 0 0 0 0 0 0\n");
    // Equal titles end in the reverse of the order they were met in.
    EXPECT_EQ(m_plan->getEntry(sheet.getRow(6)->getId())->getProps()->getDetails(), "Y");
    EXPECT_EQ(m_plan->getEntry(sheet.getRow(7)->getId())->getProps()->getDetails(), "X");
    EXPECT_EQ(sheet.getAvailable(0), hours(8));
    EXPECT_EQ(sheet.getAvailable(5), hours(0));
    // Columns run from 0 to 6; a day past the end has zero hours available, and a row past the end
    // is null.
    EXPECT_EQ(sheet.getAvailable(7), hours(0));
    EXPECT_EQ(sheet.getRow(10), nullptr);

    // A new user: no rows until the next load; the old availability stays.
    sheet.setUser(bob->getId());
    EXPECT_EQ(sheet.getRowCount(), 0);
    EXPECT_EQ(sheet.getAvailable(0), hours(8));
    ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
    EXPECT_EQ(rows(), "Bob's task: 0 0 5 0 0 0 0\n");
}

TEST_F(TimesheetTest, EditsAreChangesUntilUndoneDroppedOrSaved)
{
    DiaryEntry* task = addTask("Task", ann);
    spend(task, march(3, 9), 1, ann); // Tuesday
    spend(task, march(4, 9), 2, ann); // Wednesday
    spend(task, march(4, 14), 4, bob); // Bob's Wednesday
    spend(task, march(5, 9), 3, ann); // Thursday
    DiaryEntry* parent = addTask("Parent", ann);
    DiaryEntry* child = addTask("Child", ann, parent);
    spend(child, march(4, 9), 1, ann);
    spend(parent, march(3, 14), 1, ann);
    ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
    ASSERT_EQ(rows(),
        "Child: 0 0 1 0 0 0 0\n"
        "Parent: 0 1 1 0 0 0 0 (read-only)\n"
        "Task: 0 1 2 3 0 0 0\n");
    // Rows are sorted by title, so index 2 is Task. The pointer is used across clearChanges, which
    // puts the loaded hours back into the same row, but not after the next load.
    TimesheetRow* row = sheet.getRow(2);
    EXPECT_FALSE(sheet.isChanged());
    row->setUpdated(2, hours(5));
    EXPECT_TRUE(sheet.isChanged());
    // A change is a difference from the loaded hours, not the fact of an edit: going from 2 to 5
    // and back to 2 leaves nothing to save.
    row->setUpdated(2, hours(2));
    EXPECT_FALSE(sheet.isChanged());
    row->setUpdated(0, hours(1));
    row->setUpdated(2, hours(5));
    ASSERT_EQ(sheet.clearChanges(), OVErrC_ok);
    EXPECT_FALSE(sheet.isChanged());
    EXPECT_EQ(row->getUpdated(0), hours(0));
    EXPECT_EQ(row->getUpdated(2), hours(2));

    // A parent's row would record its child's time again as its own.
    sheet.getRow(1)->setUpdated(2, hours(4));
    EXPECT_FALSE(sheet.isChanged());

    // Lowering the hours makes save cut recorded time from 2 hours to 0.5, rather than add a
    // session. Bob's 4 hours on the same day and Ann's on the days around it must stay.
    row->setUpdated(2, hours(0.5));
    ASSERT_EQ(sheet.save(*m_plan), OVErrC_ok);
    const OVDateSet& sessions = task->getSpent()->getSession();
    EXPECT_EQ(sessions.getDuration(*sheet.getDay(2), ann->getId()), hours(0.5));
    EXPECT_EQ(sessions.getDuration(*sheet.getDay(2), bob->getId()), hours(4));
    EXPECT_EQ(sessions.getDuration(*sheet.getDay(1), ann->getId()), hours(1));
    EXPECT_EQ(sessions.getDuration(*sheet.getDay(3), ann->getId()), hours(3));
    // The parent's own sessions still hold just its hour on Tuesday; the child's hour in its row
    // was not written to it.
    EXPECT_EQ(parent->getSpent()->getSession().getTotalDuration(), hours(1));
    ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
    EXPECT_EQ(rows(),
        "Child: 0 0 1 0 0 0 0\n"
        "Parent: 0 1 1 0 0 0 0 (read-only)\n"
        "Task: 0 1 0.5 3 0 0 0\n");
}

TEST_F(TimesheetTest, DaysOfAPeriodAndOfTheCurrentWeek)
{
    // The start keeps its time of 15:20, but the days are whole calendar days: day 0 begins at
    // midnight.
    sheet.setPeriod(march(30, 15, 20), 3);
    ASSERT_EQ(sheet.getDayCount(), 3);
    EXPECT_EQ(sheet.getStartDate(), march(30, 15, 20));
    EXPECT_EQ(sheet.getDay(0)->getStart(), march(30));
    // OVDate counts months and days from 0, so month 3, day 0 is 1 April. A day ends on its last
    // second, 23:59:59.
    EXPECT_EQ(sheet.getDay(2)->getStart(), OVDate(2026, 3, 0, 0, 0, 0, 0, 0)); // 1 April
    EXPECT_EQ(sheet.getDay(2)->getEnd(), OVDate(2026, 3, 0, 23, 59, 59, 0, 0));
    EXPECT_EQ(sheet.getDay(3), nullptr);
    std::ostringstream dump;
    sheet.dump(dump, 0);
    EXPECT_NE(dump.str().find("days"), std::string::npos);
    EXPECT_NE(dump.str().find("7"), std::string::npos);

    // The clock takes microseconds, hence the factor. It is fixed before the next Timesheet is
    // built, because a new one takes the current week as its period.
    OVClock::setFixed(march(11, 15).toTimeT() * 1000000); // a Wednesday
    Timesheet week;
    ASSERT_EQ(week.getDayCount(), 7);
    const OVDateDetails first(week.getDay(0)->getStart(), 0);
    // The week begins on the locale's first day, so the test asks the locale instead of expecting
    // Monday.
    EXPECT_EQ(first.m_dayWeek, OVLocale::instance().getFirstDay());
    EXPECT_EQ(first.m_hour, 0);
    EXPECT_LE(week.getDay(0)->getStart(), march(11, 15));
    EXPECT_LE(march(11, 15), week.getDay(6)->getEnd());
    EXPECT_EQ(week.getRowCount(), 0);
    EXPECT_EQ(week.getUser(), -1);
}

// A day's column holds the day as long as the clock makes it: a session across the hour Santiago
// repeats counts whole, on the days it falls on; the day Apia skipped names itself and holds
// nothing, and the next day's time is counted once.
TEST_F(TimesheetTest, EachDayIsAsLongAsTheClockMakesIt)
{
    // Months and days are written from 1 here and reduced by one where an OVDate is built.
    struct Case
    {
        const char* zone;
        int year, month, first; // the period's first day
        int day, hour; // the session's start
        double hours;
        const char* row;
    };
    // Columns count from the period's first day. For Santiago, column 3 is 4 April: 21:00 to
    // midnight lasts 4 hours, and the fifth falls in column 4. For Apia, column 3 gets 2 hours,
    // column 4 none and column 5 the other 2.
    const Case cases[] = {
        // Saturday 4 April 2026: 21:00 -03 to 01:00 -04 on Sunday, through 23:00-24:00 twice.
        { tzSantiago, 2026, 4, 1, 4, 21, 5, "Task: 0 0 0 4 1 0 0\n" },
        // Friday 30 December 2011 never began: Thursday 29 at 23:59:59 was followed by Saturday 31.
        { "Pacific/Apia", 2011, 12, 26, 29, 22, 4, "Task: 0 0 0 2 0 2 0\n" },
    };
    for (const Case& c : cases) {
        // A name that starts with '<' is a POSIX rule carrying its own clock changes; other names
        // need the zone database, and the test fails without it.
        ASSERT_TRUE(c.zone[0] == '<' || hasZoneData(c.zone)) << c.zone << ": tzdata is needed";
        // Has to come before the dates below, which are built on the local clock.
        ZoneScope zone(c.zone);
        DiaryEntry* task = addTask("Task", ann);
        spend(task, OVDate(c.year, c.month - 1, c.day - 1, c.hour, 0, 0, 0, OVZoneLocal), c.hours,
            ann);
        sheet.setPeriod(OVDate(c.year, c.month - 1, c.first - 1, 12, 0, 0, 0, OVZoneLocal), 7);
        ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
        EXPECT_EQ(rows(), c.row) << c.zone;
        for (int d = 0; d < 7; ++d) {
            // Built without the local zone, so that the expected names include the day the local
            // clock skipped.
            const OVDate named(c.year, c.month - 1, c.first - 1 + d, 12, 0, 0, 0, 0);
            EXPECT_EQ(sheet.getDay(d)->getStart().format("%D"), named.format("%D")) << c.zone << d;
        }
        // Both cases share one plan; deleting the task keeps its row out of the next case.
        task->setState('D');
    }
}

} // namespace

// Hours submitted for one entry are that entry's spent time only: an appointment of the same
// person keeps its completion, and spent time shortens what remains only where the task's
// progress follows the time spent.
TEST_F(TimesheetTest, SubmittedHoursTouchOnlyTheirOwnEntry)
{
    DiaryEntry* meeting = addTask("Meeting", ann);
    meeting->setEntryType('A');
    meeting->getSpent()->setDate(OVDateSlot(march(3, 10), march(3, 11)));
    DiaryEntry* manual = addTask("Manual", ann);
    manual->getTime()->setDuration(hours(8));
    DiaryEntry* tracked = addTask("Tracked", ann);
    tracked->getTime()->setDuration(hours(8));
    tracked->getTime()->setAutoProgress(1);
    // Calculates first, so that the completion read next is a settled value to compare with after
    // saving.
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    const double meetingBefore = meeting->getTime()->getCalcCompletion();

    ASSERT_EQ(sheet.load(*m_plan), OVErrC_ok);
    ASSERT_EQ(rows(),
        "Manual: 0 0 0 0 0 0 0\n"
        "Meeting: 0 0 0 0 0 0 0\n"
        "Tracked: 0 0 0 0 0 0 0\n");
    // Row 0 is Manual and row 2 is Tracked; Meeting, row 1, is left unedited.
    sheet.getRow(0)->setUpdated(0, hours(6));
    sheet.getRow(0)->setUpdated(1, hours(2));
    sheet.getRow(2)->setUpdated(0, hours(6));
    ASSERT_EQ(sheet.save(*m_plan), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);

    EXPECT_EQ(meeting->getSpent()->getSession().getTotalDuration(), hours(0));
    EXPECT_EQ(meeting->getTime()->getCompletion(), 0);
    EXPECT_EQ(meeting->getTime()->getCalcCompletion(), meetingBefore);
    EXPECT_EQ(manual->getSpent()->getTimeSpent(), hours(8));
    // Manual has 6 + 2 = 8 hours spent and still 8 remaining, as its progress does not follow time
    // spent. Tracked has automatic progress, so 8 - 6 leaves 2.
    EXPECT_EQ(manual->getTime()->getCalcRemaining(), hours(8));
    EXPECT_EQ(tracked->getTime()->getCalcRemaining(), hours(2));
}
