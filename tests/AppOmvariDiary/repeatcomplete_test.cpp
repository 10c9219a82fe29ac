// Complete of repeating tasks as the window runs it: early, on time and late, in three zones,
// with a holiday ahead, and again and again after one.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "tests/AppOmvariDiary/actiontestsupport.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/testfiles.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// A task's rule as Make Repeat writes it, the day its first occurrence is due at 17:00, and how
// many days late it is completed: days late (at 20:00) and more than a period late (at 12:00).
// Those late ones fall where a rule stepped once from the moment of completion passes an
// occurrence still due: in the week after a weekly due, or on a day the next month lacks.
struct Rule
{
    const char* name;
    int unit;
    int count;
    int year, month, day; // the first due day, month from 1
    bool monthsLast; // repeats on each month's last day, from the 1st at 09:00 with a start
    int daysLate;
    int periodsLate;
};

const Rule rules[] = {
    { "daily", RepeatRule::Day, 1, 2026, 3, 7, false, 3, 6 },
    { "weekly", RepeatRule::Week, 1, 2026, 3, 25, false, 6, 13 },
    { "every two weeks", RepeatRule::Week, 2, 2026, 3, 25, false, 6, 20 },
    { "monthly on the 15th", RepeatRule::Month, 1, 2026, 1, 15, false, 16, 75 },
    { "monthly from the 31st", RepeatRule::Month, 1, 2026, 1, 31, false, 6, 34 },
    { "monthly on the month's last day", RepeatRule::Month, 1, 2026, 4, 30, true, 6, 34 },
};

// A day and time on the machine's clock; the day counted from 1 and carried past a month's end.
OVDate onClock(int year, int month, int day, int hour, int minute = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, OVZoneLocal);
}

// The day (year, month, day) of the k-th due of a rule, the first being k = 0.
void dueDay(const Rule& r, int k, int& year, int& month, int& day)
{
    year = r.year;
    month = r.month;
    day = r.day;
    if (r.unit != RepeatRule::Month) {
        day += k * r.count * (r.unit == RepeatRule::Week ? 7 : 1);
        return;
    }
    month += k;
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    const int days = daysInMonth(month - 1, year);
    day = r.monthsLast ? days : std::min(r.day, days);
}

OVDate dueAt(const Rule& r, int k)
{
    int year = 0, month = 0, day = 0;
    dueDay(r, k, year, month, day);
    return onClock(year, month, day, 17);
}

// The start-after of the k-th occurrence: 09:00 on its day (the 1st for a month's last day), or
// without a start of its own the start of its day, week or month, as Make Repeat's rule for no
// start names it.  "+1 Month 1st" from a due on a day the next month lacks comes after the next
// due: that occurrence starts where the one before did, at its due.
OVDate startAt(const Rule& r, int k, bool withStart)
{
    int year = 0, month = 0, day = 0;
    dueDay(r, k, year, month, day);
    if (withStart)
        return onClock(year, month, r.monthsLast ? 1 : day, 9);
    if (r.unit == RepeatRule::Month) {
        if (k == 1 && r.day > daysInMonth(r.month % 12, r.year + r.month / 12))
            return dueAt(r, 0);
        return onClock(year, month, 1, 0);
    }
    if (r.unit == RepeatRule::Week) {
        const int weekday = OVDateDetails(onClock(year, month, day, 12), OVZoneKeep).m_dayWeek;
        day -= (weekday - OVLocale::instance().getFirstDay() + 7) % 7;
    }
    return onClock(year, month, day, 0);
}

// When the first occurrence is completed.
enum class Moment { TwoDaysEarly, OnTime, HoursLate, DaysLate, PeriodsLate };

const struct
{
    Moment moment;
    const char* name;
} moments[] = {
    { Moment::TwoDaysEarly, "two days early" },
    { Moment::OnTime, "on time, begun" },
    { Moment::HoursLate, "hours late, at 03:17 the day after" },
    { Moment::DaysLate, "days late" },
    { Moment::PeriodsLate, "more than a period late" },
};

OVDate completedAt(const Rule& r, Moment m)
{
    const auto onDueDay = [&r](int days, int hour, int minute) {
        return onClock(r.year, r.month, r.day + days, hour, minute);
    };
    switch (m) {
    case Moment::TwoDaysEarly:
        return onDueDay(-2, 9, 0);
    case Moment::OnTime:
        return onDueDay(0, 14, 0);
    case Moment::HoursLate:
        return onDueDay(1, 3, 17);
    case Moment::DaysLate:
        return onDueDay(r.daysLate, 20, 0);
    case Moment::PeriodsLate:
        break;
    }
    return onDueDay(r.periodsLate, 12, 0);
}

// A date as its own clock shows it, and its instant.
std::string shown(const OVDate& date)
{
    return date.format("%Y-%m-%d %H:%M") + " (" + std::to_string(date.toTimeT()) + ")";
}

class RepeatComplete : public OvActionTest::ActionPlan
{
protected:
    // The plan written in full and read back.
    void saveAndReopen()
    {
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
    }
};

// Tasks repeating by Make Repeat's rules, with a start-after and a due or a due only, completed
// early, on time and late by hours, days and more than a period, on the machine's clock in Berlin,
// New York and universal time (the late ones across the change of clocks in spring): saved and
// read back, each has the first occurrence whose due is still to come, on time or early the one
// after the occurrence it had, and never starts after it is due.
TEST_F(RepeatComplete, ATaskMovesToTheFirstOccurrenceStillDue)
{
    struct Row
    {
        const Rule* rule;
        bool withStart;
        const char* moment;
        int id;
        std::string expected;
    };
    for (const char* tz : { tzBerlin, tzNewYork, "UTC0" }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        std::vector<Row> rows;
        // The tasks completed at each moment.
        std::vector<std::pair<OVDate, std::vector<std::pair<int, int>>>> completions;
        for (const Rule& r : rules) {
            for (const auto& m : moments) {
                const OVDate now = completedAt(r, m.moment);
                int k = 1;
                while (!(dueAt(r, k) > now))
                    ++k;
                completions.push_back({ now, {} });
                for (const bool withStart : { true, false }) {
                    const int id = add(r.name);
                    if (withStart)
                        at(id).getTime()->setStartAfter(startAt(r, 0, true));
                    at(id).getTime()->setDue(dueAt(r, 0));
                    RepeatRule::Choice choice;
                    choice.unit = r.unit;
                    choice.count = r.count;
                    RepeatRule::compose(at(id), choice).applyTo(at(id));
                    completions.back().second.emplace_back(id, -1);
                    rows.push_back({ &r, withStart, m.name, id,
                        shown(startAt(r, k, withStart)) + " to " + shown(dueAt(r, k)) });
                }
            }
        }
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        for (const auto& [now, selection] : completions) {
            OVClock::setFixed(now.toTimeT() * 1000000);
            ASSERT_EQ(run("Complete", selection), OVErrC_ok);
        }
        saveAndReopen();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.rule->name)
                + (row.withStart ? ", start and due, " : ", due only, ") + row.moment);
            const EntryTime& time = *at(row.id).getTime();
            EXPECT_EQ(
                shown(time.getOwnStartAfter()) + " to " + shown(time.getOwnDue()), row.expected);
            EXPECT_EQ(time.getCompletion(), 0.0);
        }
    }
}

// --- A holiday ahead ---------------------------------------------------------------------------

// A repeating task whose first occurrence starts on startDay at 09:00 and is due on dueDay at
// 17:00, repeating every count weeks or months by Make Repeat's rules, and how many days after
// its first due it is completed late, before the next due and more than a period on.
struct HolidayRule
{
    const char* name;
    int unit;
    int count;
    QDate startDay;
    QDate dueDay;
    int daysLate;
    int periodsLate;

    // The day k periods on, a month's last where the month lacks the day.
    QDate step(const QDate& day, int k) const
    {
        return unit == RepeatRule::Week ? day.addDays(7 * count * k) : day.addMonths(count * k);
    }
};

const HolidayRule holidayRules[] = {
    { "weekly", RepeatRule::Week, 1, QDate(2026, 3, 9), QDate(2026, 3, 13), 4, 9 },
    { "every two weeks", RepeatRule::Week, 2, QDate(2026, 3, 23), QDate(2026, 3, 27), 6, 16 },
    { "monthly", RepeatRule::Month, 1, QDate(2026, 3, 2), QDate(2026, 3, 16), 10, 35 },
    { "monthly to the 31st", RepeatRule::Month, 1, QDate(2026, 3, 2), QDate(2026, 3, 31), 10, 35 },
};

// The clock a task's date steps on: the machine's own where the task was made, or, on a machine
// in another zone, the fixed offset its date was written with.
struct Clock
{
    bool onMachine = true;
    int offset = 0; // seconds east of universal time, where not the machine's

    QDateTime at(const QDate& day, int hour) const
    {
        return onMachine ? QDateTime(day, QTime(hour, 0), Qt::LocalTime)
                         : QDateTime(day, QTime(hour, 0), Qt::OffsetFromUTC, offset);
    }
};

OVDate ovDate(const QDateTime& at)
{
    OVDate date;
    date.setTimeT(at.toSecsSinceEpoch(), OVZoneLocal);
    return date;
}

// A date as its clock shows it, and its instant, as the machine's own arithmetic gives it.
std::string shownQt(const QDateTime& at)
{
    return at.toString("yyyy-MM-dd HH:mm").toStdString() + " ("
        + std::to_string(at.toSecsSinceEpoch()) + ")";
}

// What a slot holds, by instants.
std::string instants(const OVDateSlot& slot)
{
    return std::to_string(slot.getStart().toTimeT()) + " to "
        + std::to_string(slot.getEnd().toTimeT());
}

// A task's start-after and due as their clocks show them, and their instants.
std::string datesOf(DiaryEntry& entry)
{
    return shown(entry.getTime()->getOwnStartAfter()) + " to "
        + shown(entry.getTime()->getOwnDue());
}

// The planned slots of an entry, by instants.
std::vector<std::string> plannedOf(DiaryEntry& entry)
{
    std::vector<std::string> out;
    const OVDateSet& planned = entry.getPlan()->getPlanned();
    for (int i = 0; i < planned.size(); ++i)
        out.push_back(instants(planned.getEntry(i)->getSlot()));
    return out;
}

// Runs body for each zone a task is made in, completed there and on a machine in the next zone:
// the other's clocks change on other days, or the other way round.
template <typename Body> void inZonePairs(Body body)
{
    const char* const zones[] = { tzBerlin, tzNewYork, tzSydney };
    for (std::size_t z = 0; z < std::size(zones); ++z) {
        const char* home = zones[z];
        for (const char* machine : { home, zones[(z + 1) % std::size(zones)] }) {
            SCOPED_TRACE(std::string("made in ") + home + ", completed in " + machine);
            body(home, machine);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Weekly and monthly tasks (every week and every two, on the 16th and to the 31st or a shorter
// month's last) whose occurrence reached at Complete has a holiday on its due, completed early,
// on time, late before the next due and more than a period late, made in Berlin, New York and
// Sydney and completed there and on a machine in another of them (where their dates step on the
// offsets they were written with): saved and read back, each keeps the start-after of the
// occurrence reached, with the working days before the holiday, and its due alone is stepped a
// period on over the holiday.  A slot the user planned on the last working day before the
// holiday stays; one in the past goes.  Undo of the last Complete gives the dates and both slots
// back, and Redo the new ones.
TEST_F(RepeatComplete, AHolidayOnTheDueStepsTheDueAloneAndKeepsTheWorkingDaysPlanned)
{
    inZonePairs([&](const char* home, const char* machine) {
        struct Row
        {
            std::string name;
            int id;
            std::string expected;
            std::string original; // the dates before Complete
            std::vector<std::string> before; // the slots before Complete
            std::vector<std::string> kept; // the slot in the days kept
        };
        std::vector<Row> rows;
        std::vector<std::pair<OVDate, std::vector<std::pair<int, int>>>> completions;
        {
            ZoneScope zone(home);
            const int resource = addResource("Ann");
            for (const HolidayRule& r : holidayRules) {
                const QDateTime firstStart = Clock().at(r.startDay, 9);
                const QDateTime firstDue = Clock().at(r.dueDay, 17);
                // Away, each date steps on the offset it was written with.
                Clock startClock;
                Clock dueClock;
                if (home != machine) {
                    startClock = { false, firstStart.offsetFromUtc() };
                    dueClock = { false, firstDue.offsetFromUtc() };
                }
                const struct
                {
                    const char* name;
                    QDateTime now;
                } moments[] = {
                    { "two days early", Clock().at(r.dueDay.addDays(-2), 9) },
                    { "on time", Clock().at(r.dueDay, 14) },
                    { "late, before the next due", Clock().at(r.dueDay.addDays(r.daysLate), 20) },
                    { "more than a period late", Clock().at(r.dueDay.addDays(r.periodsLate), 12) },
                };
                for (const auto& m : moments) {
                    int k = 1;
                    while (!(dueClock.at(r.step(r.dueDay, k), 17) > m.now))
                        ++k;
                    const int id = add(std::string(r.name) + ", " + m.name);
                    at(id).getTime()->setStartAfter(ovDate(firstStart));
                    at(id).getTime()->setDue(ovDate(firstDue));
                    RepeatRule::Choice choice;
                    choice.unit = r.unit;
                    choice.count = r.count;
                    RepeatRule::compose(at(id), choice).applyTo(at(id));
                    const QDate holiday = r.step(r.dueDay, k);
                    at(id).getRepeat()->setExcludeRepeat(
                        holiday.toString("yyyy-MM-dd").toStdString());
                    // The last working day before the holiday, and the day before now.
                    const OVDateSlot planned(ovDate(dueClock.at(holiday.addDays(-1), 10)),
                        ovDate(dueClock.at(holiday.addDays(-1), 12)));
                    const QDate dayBefore = m.now.date().addDays(-1);
                    const OVDateSlot past(
                        ovDate(Clock().at(dayBefore, 10)), ovDate(Clock().at(dayBefore, 11)));
                    at(id).getPlan()->editPlanned().addSlot(planned, resource);
                    at(id).getPlan()->editPlanned().addSlot(past, resource);
                    EXPECT_EQ(at(id).getPlan()->getPlanned().size(), 2);
                    completions.push_back({ ovDate(m.now), { { id, -1 } } });
                    rows.push_back({ at(id).getProps()->getTitle(), id,
                        shownQt(startClock.at(r.step(r.startDay, k), 9)) + " to "
                            + shownQt(dueClock.at(r.step(r.dueDay, k + 1), 17)),
                        datesOf(at(id)), plannedOf(at(id)), { instants(planned) } });
                }
            }
            ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
            ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        }
        ZoneScope zone(machine);
        saveAndReopen();
        for (const auto& [now, selection] : completions) {
            OVClock::setFixed(now.toTimeT() * 1000000);
            ASSERT_EQ(run("Complete", selection), OVErrC_ok);
        }
        const auto expectCompleted = [&](const Row& row) {
            SCOPED_TRACE(row.name);
            const EntryTime& time = *at(row.id).getTime();
            EXPECT_EQ(datesOf(at(row.id)), row.expected);
            EXPECT_EQ(time.getCompletion(), 0.0);
            EXPECT_EQ(plannedOf(at(row.id)), row.kept);
        };
        // The last Complete taken back and given again.
        const Row& last = rows.back();
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        EXPECT_EQ(datesOf(at(last.id)), last.original);
        EXPECT_EQ(plannedOf(at(last.id)), last.before);
        ASSERT_EQ(plan.redo(), OVErrC_ok);
        expectCompleted(last);
        saveAndReopen();
        for (const Row& row : rows)
            expectCompleted(row);
    });
}

// Where each date stepped on its own over the excluded days would start the task after its due,
// the occurrence is passed whole as the walk passes it, and the start-after stays no later than
// the due: a weekly task, Monday 09:00 to Friday 17:00, completed on time with the next Monday
// excluded, or a whole year of days from the Saturday on.  A rule of working days only steps its
// due over the holiday by itself.  With every later day excluded none is left: Complete says so
// and changes nothing.
TEST_F(RepeatComplete, WhereTheDatesSteppedAloneWouldStartAfterTheDueTheOccurrenceIsPassedWhole)
{
    const struct
    {
        const char* name;
        const char* excluded;
        bool workDays;
        QDate start; // the occurrence Complete moves to, 09:00 to 17:00
        QDate due;
    } cases[] = {
        { "the start on the holiday", "2026-03-16", false, QDate(2026, 3, 16), QDate(2026, 3, 20) },
        { "a whole year excluded", "2026-03-14&2027-03-17", false, QDate(2027, 3, 15),
            QDate(2027, 3, 19) },
        { "working days only", "2026-03-20", true, QDate(2026, 3, 16), QDate(2026, 3, 23) },
    };
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        const auto weekly = [this](const std::string& name, const char* excluded, bool workDays) {
            const int id = add(name);
            at(id).getTime()->setStartAfter(ovDate(Clock().at(QDate(2026, 3, 9), 9)));
            at(id).getTime()->setDue(ovDate(Clock().at(QDate(2026, 3, 13), 17)));
            RepeatRule::Choice choice;
            choice.unit = RepeatRule::Week;
            if (workDays)
                choice.work = " Workday";
            RepeatRule::compose(at(id), choice).applyTo(at(id));
            at(id).getRepeat()->setExcludeRepeat(excluded);
            return id;
        };
        std::vector<std::pair<int, int>> selection;
        for (const auto& c : cases)
            selection.emplace_back(weekly(c.name, c.excluded, c.workDays), -1);
        const int none = weekly("every later day excluded", "2026-03-14&9997-12-31", false);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        saveAndReopen();
        const std::string held = datesOf(at(none));
        OVClock::setFixed(Clock().at(QDate(2026, 3, 13), 14).toSecsSinceEpoch() * 1000000);
        ASSERT_EQ(run("Complete", selection), OVErrC_ok);
        EXPECT_NE(run("Complete", { { none, -1 } }), OVErrC_ok);
        EXPECT_NE(pendingErrorMessage().find("has no occurrence after now"), std::string::npos)
            << pendingErrorMessage();
        OVError::instance()->popPendingError();
        saveAndReopen();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(datesOf(at(selection[i].first)),
                shownQt(Clock().at(cases[i].start, 9)) + " to "
                    + shownQt(Clock().at(cases[i].due, 17)));
        }
        EXPECT_EQ(datesOf(at(none)), held);
        EXPECT_FALSE(at(none).isComplete());
    }
}

// --- Completed again and again ----------------------------------------------------------------

// A day and an hour on a task's clock, the hour carried into the days after.
struct When
{
    QDate day;
    int hour;

    QDateTime on(const Clock& clock) const { return clock.at(day.addDays(hour / 24), hour % 24); }
};

// A repeating task whose first occurrence starts on startDay at startHour and is due on dueDay at
// dueHour, repeating every count weeks or months by Make Repeat's rules (to each month's last day
// where monthsLast), or by a typed rule every count hours; and how long before its held due it is
// completed early and on time, and how long after it late, in hours; the dues excluded in a row
// from the one its first Complete reaches.
struct ChainRule
{
    const char* name;
    int unit; // RepeatRule::Week or RepeatRule::Month; 0 for hours
    int count;
    When start;
    When due;
    bool monthsLast;
    int earlyHours;
    int onTimeHours;
    int lateHours;
    int holidays = 1;

    // The date of the k-th occurrence whose first is first, as the machine's calendar counts.
    When step(const When& first, int k, bool isDue) const
    {
        if (unit == 0)
            return { first.day, first.hour + k * count };
        if (unit == RepeatRule::Week)
            return { first.day.addDays(7 * count * k), first.hour };
        const QDate month = QDate(first.day.year(), first.day.month(), 1).addMonths(count * k);
        if (isDue && monthsLast)
            return { month.addDays(month.daysInMonth() - 1), first.hour };
        return { first.day.addMonths(count * k), first.hour };
    }
    When startOf(int k) const { return step(start, k, false); }
    When dueOf(int k) const { return step(due, k, true); }
};

const ChainRule chainRules[] = {
    { "weekly", RepeatRule::Week, 1, { QDate(2026, 3, 9), 9 }, { QDate(2026, 3, 13), 17 }, false,
        48, 3, 9 * 24 },
    { "weekly, two holidays in a row", RepeatRule::Week, 1, { QDate(2026, 12, 14), 9 },
        { QDate(2026, 12, 18), 17 }, false, 24, 3, 2 * 24, 2 },
    { "every two weeks", RepeatRule::Week, 2, { QDate(2026, 3, 23), 9 }, { QDate(2026, 3, 27), 17 },
        false, 72, 3, 5 * 24 },
    { "monthly on a day", RepeatRule::Month, 1, { QDate(2026, 3, 4), 9 },
        { QDate(2026, 3, 15), 17 }, false, 5 * 24, 3, 35 * 24 },
    { "monthly to the month's last day", RepeatRule::Month, 1, { QDate(2026, 3, 2), 9 },
        { QDate(2026, 3, 31), 17 }, true, 5 * 24, 3, 20 * 24 },
    { "every 6 hours", 0, 6, { QDate(2026, 4, 17), 9 }, { QDate(2026, 4, 17), 15 }, false, 4, 1,
        8 },
};

enum class When3 { Early, OnTime, Late };

// Weekly, every two weeks, monthly on a day and to the month's last day, and every 6 hours
// (09:00 to 15:00), each with the day of the due that its first Complete reaches excluded, so
// that Complete steps that due alone, then completed twice more, on time, early and late in
// each order, made in Berlin, New York and Sydney and completed there and on a machine in
// another of them.  After each Complete the task holds the first occurrence of its rules whose
// due comes after the due it held and is still to come, each date stepped on its own over the
// holiday: the expected dates come from the machine's calendar (QDateTime in the zone), counted
// by occurrence.  A slot planned in the days of the occurrence the second Complete reaches
// stays; Undo of the second Complete gives the first's dates back, Redo the second's; saved and
// read back, each task keeps its last dates.
TEST_F(RepeatComplete, CompletedAgainAfterAHolidayTheStartAndDueStayOneOccurrence)
{
    const When3 orders[][3] = { { When3::OnTime, When3::Early, When3::Late },
        { When3::Early, When3::Late, When3::OnTime },
        { When3::Late, When3::OnTime, When3::Early } };
    inZonePairs([&](const char* home, const char* machine) {
        struct Row
        {
            std::string name;
            int id;
            std::string original;
            QDateTime now[3];
            std::string expected[3];
            OVDateSlot slot; // planned in the days of the second Complete's occurrence
        };
        std::vector<Row> rows;
        {
            ZoneScope zone(home);
            const int resource = addResource("Ann");
            for (const ChainRule& r : chainRules) {
                const QDateTime firstStart = r.start.on(Clock());
                const QDateTime firstDue = r.due.on(Clock());
                Clock startClock;
                Clock dueClock;
                if (home != machine) {
                    startClock = { false, firstStart.offsetFromUtc() };
                    dueClock = { false, firstDue.offsetFromUtc() };
                }
                for (const auto& order : orders) {
                    const auto offset = [&r](When3 w) {
                        return w == When3::Early ? -r.earlyHours
                            : w == When3::OnTime ? -r.onTimeHours
                                                 : r.lateHours;
                    };
                    // The occurrence a Complete at now reaches from the one held (index i, its
                    // due held stepped to heldDue).
                    const auto reached
                        = [&](int i, const QDateTime& heldDue, const QDateTime& now) {
                              const QDateTime after = std::max(heldDue, now);
                              int j = i + 1;
                              while (!(r.dueOf(j).on(dueClock) > after))
                                  ++j;
                              return j;
                          };
                    const QDateTime now1 = firstDue.addSecs(offset(order[0]) * 3600);
                    const int first = reached(0, dueClock.at(r.due.day, r.due.hour), now1);
                    std::vector<QDate> holidays;
                    std::string excluded;
                    for (int k = first; k < first + r.holidays; ++k) {
                        holidays.push_back(r.dueOf(k).on(dueClock).date());
                        excluded += (excluded.empty() ? "" : ",")
                            + holidays.back().toString("yyyy-MM-dd").toStdString();
                    }
                    const auto isHoliday = [&holidays](const QDate& day) {
                        return std::find(holidays.begin(), holidays.end(), day) != holidays.end();
                    };
                    // A date of occurrence k, stepped on by its own rule off the holiday.
                    const auto stepped = [&](bool isDue, int k) {
                        const Clock& clock = isDue ? dueClock : startClock;
                        QDateTime at = (isDue ? r.dueOf(k) : r.startOf(k)).on(clock);
                        while (isHoliday(at.date()))
                            at = (isDue ? r.dueOf(++k) : r.startOf(++k)).on(clock);
                        return at;
                    };
                    Row row;
                    row.name = std::string(r.name) + ", order " + std::to_string(&order - orders);
                    int held = 0;
                    QDateTime heldDue = r.due.on(dueClock);
                    QDateTime now = now1;
                    for (int c = 0; c < 3; ++c) {
                        if (c > 0)
                            now = heldDue.addSecs(offset(order[c]) * 3600);
                        held = reached(held, heldDue, now);
                        const QDateTime start = stepped(false, held);
                        heldDue = stepped(true, held);
                        ASSERT_LE(start, heldDue) << row.name;
                        // A time on the machine's clock is read by the zone in force.
                        row.now[c] = now.toUTC();
                        row.expected[c] = shownQt(start) + " to " + shownQt(heldDue);
                        if (c == 1) {
                            const QDateTime slotStart = heldDue.addSecs(-2 * 3600);
                            ASSERT_GT(slotStart, std::max(now, start)) << row.name;
                            row.slot
                                = OVDateSlot(ovDate(slotStart), ovDate(heldDue.addSecs(-3600)));
                        }
                    }
                    row.id = add(row.name);
                    DiaryEntry& entry = at(row.id);
                    entry.getTime()->setStartAfter(ovDate(firstStart));
                    entry.getTime()->setDue(ovDate(firstDue));
                    if (r.unit == 0) {
                        const std::string rule = "+" + std::to_string(r.count) + " Hours";
                        entry.getRepeat()->setRepeating(true);
                        entry.getRepeat()->setStartRepeat(rule);
                        entry.getRepeat()->setDueRepeat(rule);
                    } else {
                        RepeatRule::Choice choice;
                        choice.unit = r.unit;
                        choice.count = r.count;
                        RepeatRule::compose(entry, choice).applyTo(entry);
                    }
                    entry.getRepeat()->setExcludeRepeat(excluded);
                    entry.getPlan()->editPlanned().addSlot(row.slot, resource);
                    row.original = datesOf(entry);
                    rows.push_back(std::move(row));
                }
            }
            ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
            ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        }
        ZoneScope zone(machine);
        saveAndReopen();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const auto complete = [&](int c) {
                OVClock::setFixed(row.now[c].toSecsSinceEpoch() * 1000000);
                ASSERT_EQ(run("Complete", { { row.id, -1 } }), OVErrC_ok);
                EXPECT_EQ(datesOf(at(row.id)), row.expected[c]) << "Complete " << c + 1;
                EXPECT_EQ(at(row.id).getTime()->getCompletion(), 0.0);
            };
            const std::vector<std::string> slot = { instants(row.slot) };
            complete(0);
            complete(1);
            EXPECT_EQ(plannedOf(at(row.id)), slot);
            ASSERT_EQ(plan.undo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(row.id)), row.expected[0]);
            EXPECT_EQ(plannedOf(at(row.id)), slot);
            ASSERT_EQ(plan.redo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(row.id)), row.expected[1]);
            EXPECT_EQ(plannedOf(at(row.id)), slot);
            complete(2);
        }
        saveAndReopen();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(datesOf(at(row.id)), row.expected[2]);
        }
    });
}

// --- The occurrence a task is on -----------------------------------------------------------------

// A task repeating by Make Repeat's rules of unit from its first occurrence (start to due, on
// the machine's clock), with the days excluded (one before the first occurrence among them, a
// trap for reading the occurrence back from the dates), completed at three moments in a row.
struct ShapeRule
{
    const char* name;
    int unit;
    QDateTime start;
    QDateTime due;
    std::vector<QDate> excluded;
    QDateTime now[3];
    bool workDays = false; // by rules of working days, which step a date to the next one

    // The k-th occurrence's date, the first being k = 0, as the machine's calendar counts.
    QDateTime step(const QDateTime& first, int k) const
    {
        switch (unit) {
        case RepeatRule::Day:
            return first.addDays(k);
        case RepeatRule::Week:
            return first.addDays(7 * k);
        case RepeatRule::Month:
            return first.addMonths(k);
        default:
            return first.addYears(k);
        }
    }
    bool isExcluded(const QDate& day) const
    {
        return std::find(excluded.begin(), excluded.end(), day) != excluded.end();
    }
    // A date of occurrence k stepped on by its own rule off the excluded days: by rules of
    // working days to the next working day.
    QDateTime stepped(const QDateTime& first, int k) const
    {
        QDateTime at = step(first, k);
        while (workDays && (isExcluded(at.date()) || at.date().dayOfWeek() > 5))
            at = at.addDays(1);
        while (isExcluded(step(first, k).date()))
            ++k;
        return workDays ? at : step(first, k);
    }
    std::string exclusionText() const
    {
        std::string text;
        for (const QDate& day : excluded)
            text += (text.empty() ? "" : ",") + day.toString("yyyy-MM-dd").toStdString();
        return text;
    }
    // The dates after each Complete, counted by occurrence: the first whose due comes after the
    // due held and after now, each date then stepped on its own.
    std::vector<std::string> expected() const
    {
        std::vector<std::string> out;
        int held = 0;
        QDateTime heldDue = due;
        for (const QDateTime& at : now) {
            const QDateTime after = std::max(heldDue, at);
            int j = held + 1;
            while (!(step(due, j) > after))
                ++j;
            held = j;
            heldDue = stepped(due, j);
            out.push_back(shownQt(stepped(start, j)) + " to " + shownQt(heldDue));
        }
        return out;
    }
};

QDateTime onMachine(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

// Every weekend from 2026-11-07 to 2026-12-27.
std::vector<QDate> weekends()
{
    std::vector<QDate> days;
    for (QDate day(2026, 11, 7); day < QDate(2026, 12, 28); day = day.addDays(7)) {
        days.push_back(day);
        days.push_back(day.addDays(1));
    }
    return days;
}

// The rules, their dates made on the clock of the zone in force.
std::vector<ShapeRule> shapeRules()
{
    return {
        { "weekly, of no length", RepeatRule::Week, onMachine(2026, 11, 13, 17),
            onMachine(2026, 11, 13, 17), { QDate(2026, 11, 6), QDate(2026, 11, 27) },
            { onMachine(2026, 11, 13, 16), onMachine(2026, 11, 20, 16),
                onMachine(2026, 12, 4, 16) } },
        { "daily, of no length, weekends excluded", RepeatRule::Day, onMachine(2026, 11, 16, 17),
            onMachine(2026, 11, 16, 17), weekends(),
            { onMachine(2026, 11, 16, 16), onMachine(2026, 11, 20, 18),
                onMachine(2026, 11, 23, 16) } },
        { "monthly, of no length", RepeatRule::Month, onMachine(2026, 11, 15, 17),
            onMachine(2026, 11, 15, 17), { QDate(2026, 10, 15), QDate(2027, 1, 15) },
            { onMachine(2026, 11, 15, 16), onMachine(2026, 12, 15, 16),
                onMachine(2027, 2, 15, 16) } },
        { "weekly, over two weeks", RepeatRule::Week, onMachine(2026, 11, 2, 9),
            onMachine(2026, 11, 13, 17), { QDate(2026, 11, 6), QDate(2026, 11, 27) },
            { onMachine(2026, 11, 13, 15), onMachine(2026, 11, 20, 15),
                onMachine(2026, 12, 4, 15) } },
        { "monthly, into the next month", RepeatRule::Month, onMachine(2027, 6, 4, 9),
            onMachine(2027, 7, 15, 17), { QDate(2027, 6, 15), QDate(2027, 9, 15) },
            { onMachine(2027, 7, 15, 15), onMachine(2027, 8, 15, 15),
                onMachine(2027, 10, 15, 15) } },
        { "yearly", RepeatRule::Year, onMachine(2026, 12, 1, 9), onMachine(2026, 12, 24, 17),
            { QDate(2027, 12, 24) },
            { onMachine(2026, 12, 24, 15), onMachine(2028, 12, 24, 15),
                onMachine(2029, 12, 24, 15) } },
        { "weekly, working days only, the due excluded", RepeatRule::Week, onMachine(2026, 3, 9, 9),
            onMachine(2026, 3, 13, 17), { QDate(2026, 3, 6), QDate(2026, 3, 20) },
            { onMachine(2026, 3, 13, 14), onMachine(2026, 3, 23, 15), onMachine(2026, 3, 27, 15) },
            true },
    };
}

// Tasks of no length (weekly, daily with weekends excluded, monthly), tasks longer than a step
// (weekly over two weeks, monthly into the next month), a yearly one and one by rules of working
// days, each with an excluded day a step before its dates and one on a reached occurrence's due
// (the working days' Friday due, which their rule steps to the Monday), completed three times in
// a row in Berlin and New York: after each Complete the task holds the first occurrence of its
// rules whose due comes after the due it held and after now, each date stepped on its own over
// the excluded days, as the machine's calendar counts them.  Undo of the last Complete gives the
// second's dates back, Redo the third's, and a save and reopen keeps them.
TEST_F(RepeatComplete, EveryShapeOfTaskStaysOnTheOccurrenceItWasPutOn)
{
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        const std::vector<ShapeRule> rules = shapeRules();
        std::vector<int> ids;
        for (const ShapeRule& r : rules) {
            const int id = add(r.name);
            at(id).getTime()->setStartAfter(ovDate(r.start));
            at(id).getTime()->setDue(ovDate(r.due));
            RepeatRule::Choice choice;
            choice.unit = r.unit;
            if (r.workDays)
                choice.work = " Workday";
            RepeatRule::compose(at(id), choice).applyTo(at(id));
            at(id).getRepeat()->setExcludeRepeat(r.exclusionText());
            ids.push_back(id);
        }
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        saveAndReopen();
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const ShapeRule& r = rules[i];
            SCOPED_TRACE(r.name);
            const std::vector<std::string> expected = r.expected();
            for (int c = 0; c < 3; ++c) {
                OVClock::setFixed(r.now[c].toSecsSinceEpoch() * 1000000);
                ASSERT_EQ(run("Complete", { { ids[i], -1 } }), OVErrC_ok);
                EXPECT_EQ(datesOf(at(ids[i])), expected[c]) << "Complete " << c + 1;
            }
            ASSERT_EQ(plan.undo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(ids[i])), expected[1]);
            ASSERT_EQ(plan.redo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(ids[i])), expected[2]);
        }
        saveAndReopen();
        for (std::size_t i = 0; i < rules.size(); ++i)
            EXPECT_EQ(datesOf(at(ids[i])), rules[i].expected()[2]) << rules[i].name;
    }
}

// The plan file without what a version that keeps no occurrence would not have written.
void dropKeptOccurrences(const std::string& file)
{
    QFile plan(QString::fromStdString(file));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray& line : plan.readAll().split('\n')) {
        if (!line.startsWith("!ro!") && !line.startsWith("!rh!"))
            kept += line + '\n';
    }
    plan.close();
    kept.chop(1);
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(plan.write(kept), kept.size());
}

// A weekly task, Monday 9 November 09:00 to Friday 13 November 17:00 by "+1 Week" at both
// ends, with Friday 20 November excluded: Complete on the 13th puts it on 16 to 20 November, its
// due stepped to the 27th.  What the user does next moves it, or its rules, and the next Complete
// lands on one occurrence of the rules as they then are, counted from the one the task is on
// (Postpone and Postpone Day move that occurrence as far as the task's dates; a due typed a week
// on makes it a week longer); dates moved by what keeps no occurrence (the version before) leave
// the kept one behind, and are read as they tell: Undo and Redo of that Complete, and a save and
// reopen, keep it.  The occurrences the calendars show after the stepped Complete follow the
// occurrence the task is on.  A plan written without the occurrence kept reads the dates back as
// they tell, as before; its exclusion removed, the task stays on the occurrence they told.
TEST_F(RepeatComplete, WhatComesAfterASteppedCompleteLandsOnOneOccurrence)
{
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        const auto at9 = [](int month, int day) { return onMachine(2026, month, day, 9); };
        const auto at17 = [](int month, int day) { return onMachine(2026, month, day, 17); };
        const struct
        {
            const char* name;
            // An action with both texts, "Due_Date" for the due's field, or "" for an edit of the
            // rules, the exclusions or the dates themselves.
            const char* action;
            const char* startText;
            const char* dueText;
            const char* rule; // the rules after the edit, or null
            const char* excluded; // the exclusions after the edit, or null
            QDateTime now; // the second Complete
            QDateTime start; // where it lands
            QDateTime due;
            QDateTime movedStart; // where the edit puts the dates themselves, where it does
            QDateTime movedDue;
        } cases[] = {
            { "Postpone Day", "PostponeDay", "", "", nullptr, nullptr, onMachine(2026, 11, 28, 15),
                at9(12, 1), at17(12, 5), QDateTime(), QDateTime() },
            { "Postpone by a week", "Postpone", "+1 Week", "+1 Week", nullptr, nullptr,
                onMachine(2026, 12, 4, 15), at9(12, 7), at17(12, 11), QDateTime(), QDateTime() },
            { "a due typed in Postpone", "Postpone", "", "2026-12-04 17:00", nullptr, nullptr,
                onMachine(2026, 12, 4, 15), at9(11, 30), at17(12, 11), QDateTime(), QDateTime() },
            { "a due typed in its field", "Due_Date", "", "2026-12-04 17:00", nullptr, nullptr,
                onMachine(2026, 12, 4, 15), at9(11, 30), at17(12, 11), QDateTime(), QDateTime() },
            { "rules made every two weeks", "", "", "", "+2 Weeks", nullptr,
                onMachine(2026, 11, 27, 15), at9(11, 30), at17(12, 4), QDateTime(), QDateTime() },
            { "the exclusion removed", "", "", "", nullptr, "", onMachine(2026, 11, 27, 15),
                at9(11, 30), at17(12, 4), QDateTime(), QDateTime() },
            // Where the walk from the held dates puts them, the kept occurrence left behind.
            { "its dates moved as the version before moves them", "", "", "", nullptr, nullptr,
                onMachine(2026, 12, 4, 15), at9(11, 30), at17(12, 11), at9(11, 23), at17(12, 4) },
        };
        const auto weekly = [&](const std::string& name) {
            const int id = add(name);
            at(id).getTime()->setStartAfter(ovDate(at9(11, 9)));
            at(id).getTime()->setDue(ovDate(at17(11, 13)));
            at(id).getRepeat()->setRepeating(true);
            at(id).getRepeat()->setStartRepeat("+1 Week");
            at(id).getRepeat()->setDueRepeat("+1 Week");
            at(id).getRepeat()->setExcludeRepeat("2026-11-20");
            return id;
        };
        std::vector<std::pair<int, int>> selection;
        for (const auto& c : cases)
            selection.emplace_back(weekly(c.name), -1);
        const int calendar = weekly("shown in the calendars");
        const int old = weekly("written without the occurrence kept");
        const int oldEdited = weekly("written without it, its exclusion removed");
        selection.emplace_back(calendar, -1);
        selection.emplace_back(old, -1);
        selection.emplace_back(oldEdited, -1);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        saveAndReopen();
        OVClock::setFixed(onMachine(2026, 11, 13, 15).toSecsSinceEpoch() * 1000000);
        ASSERT_EQ(run("Complete", selection), OVErrC_ok);
        const std::string stepped = shownQt(at9(11, 16)) + " to " + shownQt(at17(11, 27));
        for (const auto& [id, sequence] : selection)
            EXPECT_EQ(datesOf(at(id)), stepped);

        // The calendars, once the plan is worked out again: the task's own occurrence, then each
        // one after the one it is on.
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        const std::vector<OVDateSlot>* occurrences = nullptr;
        ASSERT_EQ(at(calendar).getRepeat()->shownSlots(ovDate(at9(11, 16)),
                      ovDate(onMachine(2026, 12, 14, 0)), RepeatTasks, occurrences),
            OVErrC_ok);
        std::vector<std::string> shownDates;
        for (const OVDateSlot& slot : *occurrences)
            shownDates.push_back(shown(slot.getStart()) + " to " + shown(slot.getEnd()));
        const std::vector<std::string> rulesGive
            = { stepped, shownQt(at9(11, 30)) + " to " + shownQt(at17(12, 4)),
                  shownQt(at9(12, 7)) + " to " + shownQt(at17(12, 11)) };
        EXPECT_EQ(shownDates, rulesGive);

        ASSERT_NO_FATAL_FAILURE(saveAndReopen());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const int id = selection[&c - cases].first;
            if (std::string(c.action) == "Due_Date") {
                ASSERT_EQ(at(id).setVariable(c.action, c.dueText), OVErrC_ok);
                ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
            } else if (*c.action) {
                auto param = record({ { id, -1 } });
                param->setFromAction(c.action, c.startText, c.dueText, "", "");
                ASSERT_EQ(mgr.doAction(c.action, param.get(), ""), OVErrC_ok);
            } else {
                if (c.rule) {
                    at(id).getRepeat()->setStartRepeat(c.rule);
                    at(id).getRepeat()->setDueRepeat(c.rule);
                }
                if (c.excluded)
                    at(id).getRepeat()->setExcludeRepeat(c.excluded);
                if (c.movedStart.isValid()) {
                    at(id).getTime()->setStartAfter(ovDate(c.movedStart));
                    at(id).getTime()->setDue(ovDate(c.movedDue));
                }
                ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
            }
        }
        ASSERT_NO_FATAL_FAILURE(saveAndReopen());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const int id = selection[&c - cases].first;
            const std::string before = datesOf(at(id));
            OVClock::setFixed(c.now.toSecsSinceEpoch() * 1000000);
            ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
            const std::string landed = shownQt(c.start) + " to " + shownQt(c.due);
            EXPECT_EQ(datesOf(at(id)), landed);
            ASSERT_EQ(plan.undo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(id)), before);
            ASSERT_EQ(plan.redo(), OVErrC_ok);
            EXPECT_EQ(datesOf(at(id)), landed);
        }
        // Read back as a plan written without it: the dates tell no more than they did.
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_NO_FATAL_FAILURE(dropKeptOccurrences(m_file));
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
        OVClock::setFixed(onMachine(2026, 11, 27, 15).toSecsSinceEpoch() * 1000000);
        // Its exclusion removed, it stays on the occurrence its dates told before.
        at(oldEdited).getRepeat()->setExcludeRepeat("");
        ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        ASSERT_EQ(run("Complete", { { old, -1 }, { oldEdited, -1 } }), OVErrC_ok);
        for (const int id : { old, oldEdited })
            EXPECT_EQ(datesOf(at(id)), shownQt(at9(11, 30)) + " to " + shownQt(at17(12, 4)));
        saveAndReopen();
        for (const auto& c : cases) {
            EXPECT_EQ(datesOf(at(selection[&c - cases].first)),
                shownQt(c.start) + " to " + shownQt(c.due))
                << c.name;
        }
    }
}

// --- Dates the user moves after a stepped Complete ---------------------------------------------

// A repeating task's occurrences as Make Repeat's rules give them on the task's own clock, counted
// from its first (k = 0): each date the first's moved k periods on the wall clock, then one that
// falls on an excluded day stepped on (a period at a time, or by rules of working days to the next
// working day).  Complete takes the task to the first occurrence that starts after the start it
// holds and is due after the due it holds and after now.
struct Occurrences
{
    const char* name;
    int unit; // RepeatRule::Week or RepeatRule::Year
    QDateTime start; // the first occurrence
    QDateTime due;
    std::vector<QDate> excluded;
    bool workDays = false;

    QDateTime step(const QDateTime& first, int k) const
    {
        return unit == RepeatRule::Week ? first.addDays(7 * k) : first.addYears(k);
    }
    bool isExcluded(const QDate& day) const
    {
        return std::find(excluded.begin(), excluded.end(), day) != excluded.end();
    }
    QDateTime stepped(const QDateTime& first, int k) const
    {
        QDateTime at = step(first, k);
        while (workDays && (isExcluded(at.date()) || at.date().dayOfWeek() > 5))
            at = at.addDays(1);
        while (!workDays && isExcluded(at.date()))
            at = step(first, ++k);
        return at;
    }
    // The start and due Complete at now gives a task holding start and due.
    std::pair<QDateTime, QDateTime> next(
        const QDateTime& heldStart, const QDateTime& heldDue, const QDateTime& now) const
    {
        const QDateTime after = std::max(heldDue, now);
        int k = 0;
        while (!(step(start, k) > heldStart && step(due, k) > after))
            ++k;
        return { stepped(start, k), stepped(due, k) };
    }
    std::string exclusionText() const
    {
        std::string text;
        for (const QDate& day : excluded)
            text += (text.empty() ? "" : ",") + day.toString("yyyy-MM-dd").toStdString();
        return text;
    }
};

std::string datesOf(const std::pair<QDateTime, QDateTime>& dates)
{
    return shownQt(dates.first) + " to " + shownQt(dates.second);
}

// How a move reaches the task's date: its field written as a script or a query writes it, a date
// picked in the editor, a row of the import, or Postpone with the date typed or an offset.
enum class Path { Field, Picked, Import, PostponeTyped, PostponeOffset };

class MovedDates : public RepeatComplete
{
protected:
    // A task repeating by Make Repeat's rules from the first occurrence of o, its days excluded;
    // of the plan's default spec, whose objects the import finds by their title.
    int repeating(const Occurrences& o, const std::string& title)
    {
        const OVObjectSpec* spec = plan.findObjectSpec("Default");
        EXPECT_NE(spec, nullptr);
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(
            plan.createEntry(nullptr, std::string(), spec ? spec->getId() : -1, &entry), OVErrC_ok);
        entry->getProps()->setTitle(title);
        entry->setEntryType('T');
        const int id = entry->getId();
        at(id).getTime()->setStartAfter(ovDate(o.start));
        at(id).getTime()->setDue(ovDate(o.due));
        RepeatRule::Choice choice;
        choice.unit = o.unit;
        if (o.workDays)
            choice.work = " Workday";
        RepeatRule::compose(at(id), choice).applyTo(at(id));
        at(id).getRepeat()->setExcludeRepeat(o.exclusionText());
        return id;
    }

    // The task's start-after (field "Start_After") or due ("Due_Date") moved to to by path; an
    // offset path moves it by offset.
    void move(
        int id, Path path, const std::string& field, const QDateTime& to, const std::string& offset)
    {
        const std::string typed = to.toString("yyyy-MM-dd HH:mm").toStdString();
        const bool start = field == "Start_After";
        switch (path) {
        case Path::Field:
            ASSERT_EQ(at(id).setVariable(field, typed), OVErrC_ok);
            ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
            return;
        case Path::Picked:
            ASSERT_EQ(at(id).setFieldDate(field, ovDate(to)), OVErrC_ok);
            ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
            return;
        case Path::Import: {
            const std::string file = QDir(m_dir.path()).filePath("tasks.csv").toStdString();
            OvTest::writeFile(file,
                "Title," + field + "\n\"" + at(id).getProps()->getTitle() + "\"," + typed + "\n");
            ImportTasks definition;
            definition.setName("Moved");
            definition.setFile(file);
            definition.setEntry(plan.getId());
            definition.setSpec(at(id).getSpecId());
            definition.setPreClose(false);
            ASSERT_EQ(definition.run(plan), OVErrC_ok);
            return;
        }
        case Path::PostponeTyped:
        case Path::PostponeOffset: {
            const std::string text = path == Path::PostponeTyped ? typed : offset;
            auto param = record({ { id, -1 } });
            param->setFromAction("Postpone", start ? text : "", start ? "" : text, "", "");
            ASSERT_EQ(mgr.doAction("Postpone", param.get(), ""), OVErrC_ok);
            return;
        }
        }
    }

    // The occurrences the calendars show from the task's own on, as many as wanted.
    std::vector<std::string> shownFrom(
        int id, const QDateTime& from, const QDateTime& until, std::size_t wanted)
    {
        EXPECT_EQ(plan.recalculate(), OVErrC_ok);
        const std::vector<OVDateSlot>* occurrences = nullptr;
        EXPECT_EQ(
            at(id).getRepeat()->shownSlots(ovDate(from), ovDate(until), RepeatTasks, occurrences),
            OVErrC_ok);
        std::vector<std::string> out;
        for (std::size_t i = 0; occurrences && i < occurrences->size() && i < wanted; ++i)
            out.push_back(
                shown((*occurrences)[i].getStart()) + " to " + shown((*occurrences)[i].getEnd()));
        return out;
    }

    // After the move, three Completes on each due day at 15:00 land where the count of
    // occurrences puts them, the calendars showing the same beforehand; Undo of the last gives
    // the second's dates back and Redo the third's.
    void completeThrice(int id, const Occurrences& o, std::pair<QDateTime, QDateTime> held)
    {
        std::vector<std::pair<QDateTime, QDateTime>> expected;
        std::vector<std::string> shownExpected { datesOf(held) };
        for (int c = 0; c < 3; ++c) {
            const QDateTime now(held.second.date(), QTime(15, 0), Qt::LocalTime);
            held = o.next(held.first, held.second, std::min(now, held.second));
            expected.push_back(held);
            shownExpected.push_back(datesOf(held));
        }
        EXPECT_EQ(shownFrom(id,
                      QDateTime::fromSecsSinceEpoch(at(id).getTime()->getOwnStartAfter().toTimeT()),
                      expected.back().second.addSecs(3600), 4),
            shownExpected)
            << "the calendars";
        for (int c = 0; c < 3; ++c) {
            const OVDate due = at(id).getTime()->getOwnDue();
            const QDateTime dueQt = QDateTime::fromSecsSinceEpoch(due.toTimeT());
            const QDateTime now(dueQt.date(), QTime(15, 0), Qt::LocalTime);
            OVClock::setFixed(std::min(now, dueQt).toSecsSinceEpoch() * 1000000);
            ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
            EXPECT_EQ(datesOf(at(id)), datesOf(expected[c])) << "Complete " << c + 1;
        }
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        EXPECT_EQ(datesOf(at(id)), datesOf(expected[1]));
        ASSERT_EQ(plan.redo(), OVErrC_ok);
        EXPECT_EQ(datesOf(at(id)), datesOf(expected[2]));
    }
};

// A task Monday 14 to Friday 18 December 2026, 09:00 to 17:00, weekly by Make Repeat's rules,
// with Friday 25 December excluded: Complete on the 18th puts it on Monday 21 December to Friday
// 1 January, its due stepped over the holiday.  Its due set back to Thursday 24 December, the
// day before the holiday, or its start-after on to Tuesday 29 December, through its field, a
// picked date, the import and Postpone (the date typed or an offset), and saved and read back;
// then three Completes, each landing on the first occurrence the task's own clock counts after
// the dates it holds (the due set back: 28 December to 1 January, 4 to 8 January, 11 to 15
// January), never starting after its due, and the calendars show those before.  Undo of the move
// gives the stepped dates back, Redo the moved ones.  A due the field refuses moves nothing.  In
// Berlin and New York.
TEST_F(MovedDates, ADateMovedAfterASteppedCompleteKeepsTheTaskOnOneOccurrence)
{
    const struct
    {
        const char* name;
        Path path;
        const char* field;
        QDate day; // where the date goes, at its own time of day
        const char* offset;
    } cases[] = {
        { "due in its field", Path::Field, "Due_Date", QDate(2026, 12, 24), "" },
        { "due picked", Path::Picked, "Due_Date", QDate(2026, 12, 24), "" },
        { "due imported", Path::Import, "Due_Date", QDate(2026, 12, 24), "" },
        { "due typed in Postpone", Path::PostponeTyped, "Due_Date", QDate(2026, 12, 24), "" },
        { "due postponed by -8 days", Path::PostponeOffset, "Due_Date", QDate(2026, 12, 24),
            "+-8 Days" },
        { "start in its field", Path::Field, "Start_After", QDate(2026, 12, 29), "" },
        { "start picked", Path::Picked, "Start_After", QDate(2026, 12, 29), "" },
        { "start imported", Path::Import, "Start_After", QDate(2026, 12, 29), "" },
        { "start typed in Postpone", Path::PostponeTyped, "Start_After", QDate(2026, 12, 29), "" },
        { "start postponed by 8 days", Path::PostponeOffset, "Start_After", QDate(2026, 12, 29),
            "+8 Days" },
    };
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        const Occurrences o { "Monday to Friday", RepeatRule::Week, onMachine(2026, 12, 14, 9),
            onMachine(2026, 12, 18, 17), { QDate(2026, 12, 25) } };
        std::vector<std::pair<int, int>> selection;
        // Titles of their own in each zone, which the import finds the task by.
        for (const auto& c : cases)
            selection.emplace_back(repeating(o, std::string(c.name) + " in " + tz), -1);
        const int refused = repeating(o, "a due refused");
        selection.emplace_back(refused, -1);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        OVClock::setFixed(onMachine(2026, 12, 18, 15).toSecsSinceEpoch() * 1000000);
        ASSERT_EQ(run("Complete", selection), OVErrC_ok);
        const std::pair<QDateTime, QDateTime> stepped { onMachine(2026, 12, 21, 9),
            QDateTime(QDate(2027, 1, 1), QTime(17, 0), Qt::LocalTime) };
        for (const auto& [id, sequence] : selection)
            ASSERT_EQ(datesOf(at(id)), datesOf(stepped));

        std::vector<std::pair<QDateTime, QDateTime>> held;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const int id = selection[&c - cases].first;
            const bool start = std::string(c.field) == "Start_After";
            const QDateTime to(c.day, QTime(start ? 9 : 17, 0), Qt::LocalTime);
            ASSERT_NO_FATAL_FAILURE(move(id, c.path, c.field, to, c.offset));
            held.emplace_back(start ? to : stepped.first, start ? stepped.second : to);
            EXPECT_EQ(datesOf(at(id)), datesOf(held.back()));
        }
        // The last move taken back and given again.
        const int last = selection[std::size(cases) - 1].first;
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        EXPECT_EQ(datesOf(at(last)), datesOf(stepped));
        ASSERT_EQ(plan.redo(), OVErrC_ok);
        EXPECT_EQ(datesOf(at(last)), datesOf(held.back()));
        EXPECT_NE(at(refused).setVariable("Due_Date", "2026-12-32 17:00"), OVErrC_ok);
        ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
        held.push_back(stepped);
        saveAndReopen();
        for (std::size_t i = 0; i < selection.size(); ++i) {
            SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "a due refused");
            ASSERT_NO_FATAL_FAILURE(completeThrice(selection[i].first, o, held[i]));
        }
        saveAndReopen();
    }
}

// Tasks of no length, longer than a step, by rules of working days, and yearly, each with the
// day excluded that the due of the occurrence the first Complete reaches falls on, so that the
// due is stepped over it.  Each date then set earlier or later in its field (back before the
// holiday, past the other date of the occurrence kept, or within its own period), saved and read
// back, and three Completes land where the count of occurrences puts them, start never after
// due, and the calendars show the same.  In Berlin and New York.
TEST_F(MovedDates, EveryShapeOfTaskMovedEitherWayStaysOnOneOccurrence)
{
    const auto at = [](int year, int month, int day, int hour) {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
    };
    const struct
    {
        Occurrences o;
        const char* field;
        QDateTime to;
    } cases[] = {
        { { "of no length, start set back before the holiday", RepeatRule::Week,
              at(2026, 12, 4, 17), at(2026, 12, 4, 17), { QDate(2026, 12, 11) } },
            "Start_After", at(2026, 12, 10, 17) },
        { { "of no length, start set after its due", RepeatRule::Week, at(2026, 12, 4, 17),
              at(2026, 12, 4, 17), { QDate(2026, 12, 11) } },
            "Start_After", at(2026, 12, 19, 17) },
        { { "of no length, due set a day earlier", RepeatRule::Week, at(2026, 12, 4, 17),
              at(2026, 12, 4, 17), { QDate(2026, 12, 11) } },
            "Due_Date", at(2026, 12, 17, 17) },
        { { "of no length, due set a day later", RepeatRule::Week, at(2026, 12, 4, 17),
              at(2026, 12, 4, 17), { QDate(2026, 12, 11) } },
            "Due_Date", at(2026, 12, 19, 17) },
        { { "over two weeks, due set back before the holiday", RepeatRule::Week,
              at(2026, 11, 30, 9), at(2026, 12, 11, 17), { QDate(2026, 12, 18) } },
            "Due_Date", at(2026, 12, 17, 17) },
        { { "over two weeks, due set a day later", RepeatRule::Week, at(2026, 11, 30, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) } },
            "Due_Date", at(2026, 12, 26, 17) },
        { { "over two weeks, start set a day later", RepeatRule::Week, at(2026, 11, 30, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) } },
            "Start_After", at(2026, 12, 8, 9) },
        { { "over two weeks, start set an hour earlier", RepeatRule::Week, at(2026, 11, 30, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) } },
            "Start_After", at(2026, 12, 7, 8) },
        { { "working days, due set back before the holiday", RepeatRule::Week, at(2026, 12, 7, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) }, true },
            "Due_Date", at(2026, 12, 17, 17) },
        { { "working days, due set a day later", RepeatRule::Week, at(2026, 12, 7, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) }, true },
            "Due_Date", at(2026, 12, 22, 17) },
        { { "working days, start set after its due", RepeatRule::Week, at(2026, 12, 7, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) }, true },
            "Start_After", at(2026, 12, 22, 9) },
        { { "working days, start set a day later", RepeatRule::Week, at(2026, 12, 7, 9),
              at(2026, 12, 11, 17), { QDate(2026, 12, 18) }, true },
            "Start_After", at(2026, 12, 15, 9) },
        { { "yearly, due set back before the holiday", RepeatRule::Year, at(2026, 12, 1, 9),
              at(2026, 12, 24, 17), { QDate(2027, 12, 24) } },
            "Due_Date", at(2027, 12, 23, 17) },
        { { "yearly, due set two days later", RepeatRule::Year, at(2026, 12, 1, 9),
              at(2026, 12, 24, 17), { QDate(2027, 12, 24) } },
            "Due_Date", at(2028, 12, 26, 17) },
        { { "yearly, start set after the holiday", RepeatRule::Year, at(2026, 12, 1, 9),
              at(2026, 12, 24, 17), { QDate(2027, 12, 24) } },
            "Start_After", at(2028, 1, 2, 9) },
        { { "yearly, start set a day earlier", RepeatRule::Year, at(2026, 12, 1, 9),
              at(2026, 12, 24, 17), { QDate(2027, 12, 24) } },
            "Start_After", at(2027, 11, 30, 9) },
    };
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        std::vector<int> ids;
        for (const auto& c : cases)
            ids.push_back(repeating(c.o, c.o.name));
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        std::vector<std::pair<QDateTime, QDateTime>> held;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.o.name);
            const int id = ids[&c - cases];
            const QDateTime now(c.o.due.date(), QTime(15, 0), Qt::LocalTime);
            OVClock::setFixed(now.toSecsSinceEpoch() * 1000000);
            ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
            const std::pair<QDateTime, QDateTime> stepped = c.o.next(c.o.start, c.o.due, now);
            ASSERT_EQ(datesOf(this->at(id)), datesOf(stepped));
            const bool start = std::string(c.field) == "Start_After";
            ASSERT_NO_FATAL_FAILURE(move(id, Path::Field, c.field, c.to, ""));
            held.emplace_back(start ? c.to : stepped.first, start ? stepped.second : c.to);
            EXPECT_EQ(datesOf(this->at(id)), datesOf(held.back()));
        }
        saveAndReopen();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.o.name);
            ASSERT_NO_FATAL_FAILURE(completeThrice(ids[&c - cases], c.o, held[&c - cases]));
        }
    }
}

// The plan file with every line that holds from replaced by to.
void replaceInPlan(const std::string& file, const QByteArray& from, const QByteArray& to)
{
    QFile plan(QString::fromStdString(file));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    QByteArray text = plan.readAll();
    plan.close();
    ASSERT_TRUE(text.contains(from)) << from.toStdString();
    text.replace(from, to);
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(plan.write(text), text.size());
}

// The task of the kind, Monday 21 December to Friday 1 January after a stepped Complete,
// its due set back to Thursday 24 December by the version that moved the occurrence it keeps by
// the due's move alone: the plan holds that occurrence as 21 to 17 December, beside the dates it
// was kept for.  Read back, the task is taken as its dates are, and three Completes land where
// the count of occurrences puts them: 28 December to 1 January, 4 to 8 and 11 to 15 January.
TEST_F(MovedDates, AnOccurrenceKeptStartingAfterItsDueIsReadAsTheDatesItWasKeptFor)
{
    ZoneScope zone(tzBerlin);
    const Occurrences o { "Monday to Friday", RepeatRule::Week, onMachine(2026, 12, 14, 9),
        onMachine(2026, 12, 18, 17), { QDate(2026, 12, 25) } };
    const int id = repeating(o, "kept by the version before");
    ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
    OVClock::setFixed(onMachine(2026, 12, 18, 15).toSecsSinceEpoch() * 1000000);
    ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
    const QDateTime due = onMachine(2026, 12, 24, 17);
    at(id).getTime()->setDue(ovDate(due));
    ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(plan.close(), OVErrC_ok);
    // Kept 21 to 25 December for 21 December to 1 January; written 21 to 17 December for 21 to
    // 24 December (16:00 universal time is 17:00 in Berlin).
    ASSERT_NO_FATAL_FAILURE(replaceInPlan(m_file, "!ro!000008201102026007200=000016241102026",
        "!ro!000008201102026007200=000016161102026"));
    ASSERT_NO_FATAL_FAILURE(replaceInPlan(m_file, "!rh!000008201102026007200=000016000002027",
        "!rh!000008201102026007200=000016231102026"));
    ASSERT_EQ(
        plan.openWritable(m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
        OVErrC_ok);
    ASSERT_EQ(datesOf(at(id)), datesOf({ onMachine(2026, 12, 21, 9), due }));
    completeThrice(id, o, { onMachine(2026, 12, 21, 9), due });
}

} // namespace
