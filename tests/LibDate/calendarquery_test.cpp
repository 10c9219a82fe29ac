// Tests of calendar queries: overlap, refresh on change, day sub-queries and result order.
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Omvari;

namespace {

// Local time in March and April 2024 (day of month from 1); daylight saving
// starts on Sunday 31 March.
OVDate march(int day, int hour, int minute = 0, int second = 0, int micro = 0)
{
    // The constructor counts month and day from 0, so 2 is March and day 1 becomes 0. A day past
    // the month's end carries on: march(32, 0) is midnight of 1 April.
    return OVDate(2024, 2, day - 1, hour, minute, second, micro, OVZoneDefault);
}

// The tests hand the new entry to addEntry and never delete it themselves.
OVCalendarEntry* item(
    const std::string& summary, const OVDate& start, const OVDate& end, int grouping = -1)
{
    return new OVCalendarEntry(
        -1, -1, -1, grouping, "", summary, "", OVDateSlot(start, end), "", 3, 0, false);
}

// Each result is used without a null check, so call this on a query refreshed since the calendar's
// last change: after clearEntries, getResult can give null for an index that was good before.
std::vector<std::string> results(const OVCalendarQuery& query)
{
    std::vector<std::string> out;
    for (int i = 0; i < query.getResultCount(); ++i)
        out.push_back(query.getResult(i)->getSummary());
    return out;
}

using Names = std::vector<std::string>;

// Days are local days of the machine's zone, daylight saving included.
class CalendarQueryTest : public ::testing::Test
{
protected:
    // Declared before m_calendar, so the zone is set when the calendar is built and its scope ends
    // after the calendar is gone.
    ZoneScope m_zone { tzBerlin };
    OVCalendar m_calendar;
};

} // namespace

// An entry is listed when it starts before the range's end and ends after the range's start, both
// strictly. With 10:00 to 12:00, an entry from 09:00 to 10:00 fails the second condition and one
// starting at 12:00 the first. A null or infinite end fails too, as such dates take part in no
// ordered comparison.
TEST_F(CalendarQueryTest, OnlyEntriesSharingTimeWithTheRangeAreResults)
{
    const OVDate from = march(15, 10);
    const OVDate to = march(15, 12);
    struct Case
    {
        const char* name;
        OVDate start, end;
        bool listed;
    };
    const Case cases[] = {
        { "inside", march(15, 10, 30), march(15, 11), true },
        { "around", march(15, 9), march(15, 13), true },
        { "overlapping the start", march(15, 9), march(15, 10, 0, 1), true },
        { "ending at the start", march(15, 9), from, false },
        { "starting at the end", to, march(15, 13), false },
        { "zero length at the start", from, from, false },
        { "zero length a second later", march(15, 10, 0, 1), march(15, 10, 0, 1), true },
        { "open end (null)", march(15, 9), OVDate::nullDate(), false },
        { "open end (infinite)", march(15, 9), OVDate::infinite(), false },
        { "another day", march(16, 10), march(16, 12), false },
    };
    Names expected;
    for (const Case& c : cases) {
        m_calendar.addEntry(item(c.name, c.start, c.end));
        if (c.listed)
            expected.push_back(c.name);
    }
    OVCalendarQuery query(&m_calendar);
    query.setRange(OVDateSlot(from, to), false);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    // Results come in calendar (start) order.
    EXPECT_EQ(results(query),
        (Names { "around", "overlapping the start", "zero length a second later", "inside" }));
    EXPECT_EQ(query.getResultCount(), static_cast<int>(expected.size()));
}

TEST_F(CalendarQueryTest, RefreshRecomputesOnlyAfterTheCalendarChanged)
{
    const OVDateSlot range(march(15, 8), march(15, 18));
    m_calendar.addEntry(item("moved", march(15, 9), march(15, 10)));
    OVCalendarQuery query(&m_calendar);
    query.setRange(range, false);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    EXPECT_EQ(results(query), (Names { "moved" }));

    // The calendar is not told of a changed entry, and the same range again
    // keeps the results.
    m_calendar.getEntry(0)->setTime(OVDateSlot(march(16, 9), march(16, 10)));
    query.setRange(range, false);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    EXPECT_EQ(results(query), (Names { "moved" }));

    // One added entry is enough for the next refresh to recompute.
    m_calendar.addEntry(item("added", march(15, 11), march(15, 12)));
    // "moved" now lies on 16 March, so its absence shows that the whole list is rebuilt, not just
    // extended.
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    EXPECT_EQ(results(query), (Names { "added" }));

    // A producer's refill: clear, then add.
    m_calendar.clearEntries();
    m_calendar.addEntry(item("refilled", march(15, 13), march(15, 14)));
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    EXPECT_EQ(results(query), (Names { "refilled" }));

    // Empties the results at once and makes the next refresh recompute, although the calendar has
    // not changed.
    query.invalidate();
    EXPECT_EQ(query.getResultCount(), 0);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    EXPECT_EQ(results(query), (Names { "refilled" }));
}

TEST_F(CalendarQueryTest, WeekQueryHasOneSubQueryPerLocalDay)
{
    // Monday 25 March to Monday 1 April, across the change to summer time.
    OVCalendarQuery week(&m_calendar);
    // The clock change makes this range 167 hours long, not 168, so the days must be stepped by
    // local date: counting whole blocks of 24 hours would give 6.
    week.setRange(OVDateSlot(march(25, 0), march(32, 0)), true);
    ASSERT_EQ(week.getSubQueryCount(), 7);
    for (int day = 0; day < 7; ++day) {
        const OVDateSlot slot = week.getSubQuery(day)->getRange();
        EXPECT_EQ(slot.getStart().toTimeT(), march(25 + day, 0).toTimeT()) << day;
        EXPECT_EQ(slot.getEnd().toTimeT(), march(25 + day, 23, 59, 59).toTimeT()) << day;
        EXPECT_EQ(week.getSubQuery(day)->getSubQueryCount(), 0);
    }
    EXPECT_EQ(week.getSubQuery(-1), nullptr);
    EXPECT_EQ(week.getSubQuery(7), nullptr);

    m_calendar.addEntry(item("night", march(26, 22), march(27, 2)));
    // Lies inside the week but starts exactly at the end of its day's slot, 23:59:59, and a start
    // at the end is no overlap. So the week lists it while the sub-query of 28 March, index 3,
    // stays empty.
    m_calendar.addEntry(item("last second", march(28, 23, 59, 59), march(28, 23, 59, 59, 500000)));
    m_calendar.addEntry(item("summer sunday", march(31, 12), march(31, 13)));
    // One refresh of the week fills the day queries too; they are read below without a refresh of
    // their own.
    ASSERT_EQ(week.refresh(), OVErrC_ok);
    EXPECT_EQ(results(week), (Names { "night", "last second", "summer sunday" }));
    const Names perDay[7] = { {}, { "night" }, { "night" }, {}, {}, {}, { "summer sunday" } };
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(results(*week.getSubQuery(day)), perDay[day]) << day;
}

TEST_F(CalendarQueryTest, DaySubQueriesStartOnTheStartsDayAndStopBeforeTheEnd)
{
    struct Case
    {
        const char* name;
        OVDateSlot range;
        int days;
    };
    // The counts fit stepping through local midnights from the start's own day while the midnight
    // is before the end. From 11 March 15:30 to 13 March 10:00, the midnights of the 11th, 12th
    // and 13th qualify, giving 3. A null or infinite end makes the first comparison false, giving
    // 0.
    const Case cases[] = {
        { "mid-day start", OVDateSlot(march(11, 15, 30), march(13, 10)), 3 },
        { "end at the next midnight", OVDateSlot(march(11, 15, 30), march(12, 0)), 1 },
        { "end at the start's midnight", OVDateSlot(march(11, 15, 30), march(11, 0)), 0 },
        { "infinite end", OVDateSlot(march(11, 15, 30), OVDate::infinite()), 0 },
        { "null end", OVDateSlot(march(11, 15, 30), OVDate::nullDate()), 0 },
        { "null range", OVDateSlot(), 0 },
    };
    for (const Case& c : cases) {
        OVCalendarQuery query(&m_calendar);
        query.setRange(c.range, true);
        ASSERT_EQ(query.getSubQueryCount(), c.days) << c.name;
        if (c.days > 0) {
            EXPECT_EQ(query.getSubQuery(0)->getRange().getStart().toTimeT(), march(11, 0).toTimeT())
                << c.name;
        }
    }

    // An open range refreshes like any other; nothing overlaps an infinite end.
    m_calendar.addEntry(item("later", march(20, 9), march(20, 10)));
    OVCalendarQuery open(&m_calendar);
    open.setRange(OVDateSlot(march(11, 15, 30), OVDate::infinite()), true);
    ASSERT_EQ(open.refresh(), OVErrC_ok);
    EXPECT_EQ(open.getResultCount(), 0);
}

TEST_F(CalendarQueryTest, RangeChangesRebuildSubQueriesAndTheSameRangeKeepsThem)
{
    const OVDateSlot week(march(25, 0), march(32, 0));
    OVCalendarQuery query(&m_calendar);
    query.setRange(week, true);
    // Kept only to compare addresses: the same pointer after the second setRange shows that the
    // sub-query was not rebuilt. Do not use it once the range has changed.
    OVCalendarQuery* monday = query.getSubQuery(0);
    query.setRange(week, true);
    EXPECT_EQ(query.getSubQuery(0), monday);
    query.setRange(week, false); // the same range: nothing changes, sub-queries included
    EXPECT_EQ(query.getSubQueryCount(), 7);

    query.setRange(OVDateSlot(march(25, 0), march(27, 0)), true);
    EXPECT_EQ(query.getSubQueryCount(), 2);
    // With a new range the flag counts again: false drops the old day queries and builds none.
    query.setRange(OVDateSlot(march(25, 0), march(28, 0)), false);
    EXPECT_EQ(query.getSubQueryCount(), 0);
}

TEST_F(CalendarQueryTest, SortedResultsGoByGroupingThenStartKeepingCalendarOrder)
{
    m_calendar.addEntry(item("07:00", march(15, 7), march(15, 7, 30), 10));
    m_calendar.addEntry(item("08:00", march(15, 8), march(15, 8, 30), 10));
    m_calendar.addEntry(item("09:00", march(15, 9), march(15, 9, 30), 5));
    m_calendar.addEntry(item("09:00 again", march(15, 9), march(15, 9, 45), 5));
    OVCalendarQuery query(&m_calendar);
    query.setRange(OVDateSlot(march(15, 0), march(16, 0)), false);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    query.sortResults();
    // Grouping 5 comes before 10 although its entries start later. The two 09:00 entries tie on
    // both grouping and start, so a sort that did not keep equal items in order could swap them.
    EXPECT_EQ(results(query), (Names { "09:00", "09:00 again", "07:00", "08:00" }));
}

TEST_F(CalendarQueryTest, ResultsOutsideTheListOrTheCalendarAreNull)
{
    m_calendar.addEntry(item("one", march(15, 9), march(15, 10)));
    OVCalendarQuery query(&m_calendar);
    EXPECT_TRUE(query.getRange().getStart().isNull());
    query.setRange(OVDateSlot(march(15, 0), march(16, 0)), false);
    ASSERT_EQ(query.refresh(), OVErrC_ok);
    ASSERT_EQ(query.getResultCount(), 1);
    EXPECT_EQ(query.getResult(-1), nullptr);
    EXPECT_EQ(query.getResult(1), nullptr);

    // Read without a refresh after a change, an index may point past the calendar.
    m_calendar.clearEntries();
    // The index is still in the result list, so getResult has to check it against the calendar's
    // entries as well.
    EXPECT_EQ(query.getResult(0), nullptr);
}
