// Complete of repeating tasks as the window runs it: early, on time and late, in three zones.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "tests/AppOmvariDiary/actiontestsupport.h"
#include "tests/LibDate/zonescope.h"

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

} // namespace
