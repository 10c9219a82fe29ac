// Tests of the availability that resource calendars build: the order of the four sources,
// the day window, the range clamps, the work-day list, the resource's own dates.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/AppOmvariDiary/worktimefixture.h"
#include "tests/common/raisedcapture.h"

#include <cstdio>
#include <functional>
#include <utility>

using namespace WorkTimeTest;

namespace {

// Holds a resource with its own default day types beside the plan's calendar m_default. A test
// first changes either calendar, then calls build, which runs the calculation and returns the
// slots as text. The work-day list of that run is read from m_resource afterwards.
class Availability : public WorkTimeFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the resource's day types are created with m_work,
        // which belongs to the base.
        WorkTimeFixture::SetUp();
        ASSERT_EQ(m_resource.editCalendar().createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Resource, true, m_work),
            OVErrC_ok);
    }

    // A day type of the calendar with the slots given in hours; its id.
    int addDayType(ResourceCalendar& calendar, const std::string& name,
        const std::vector<std::pair<int, int>>& hours, int timeType)
    {
        auto* dayType = new DayType();
        dayType->setName(name);
        for (const auto& [from, to] : hours)
            dayType->addEntry(new DayTypeEntry(from * 3600, to * 3600, timeType, ""));
        calendar.addDayType(dayType);
        // Read only after the calendar has taken the day type, as callers need the id under which
        // that calendar finds it.
        return dayType->getId();
    }

    // The end is exclusive: 4 March to 5 March covers the 4th alone.
    static void addException(ResourceCalendar& calendar, const OVDate& start, const OVDate& end,
        int dayType, const std::string& comment = "")
    {
        auto* entry = new ResourceCalEntry();
        entry->setDate(OVDateSlot(start, end));
        entry->setDayType(dayType);
        entry->setComment(comment);
        calendar.addEntry(entry);
    }

    int dayTypeId(const ResourceCalendar& calendar, const char* name)
    {
        // The name must exist in the calendar, as the result of the search is used without a
        // check.
        return calendar.findDayTypeByName(name)->getId();
    }

    std::string build(const OVDate& from, const OVDate& to)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_EQ(m_resource.calculateAvailability(from, to, &m_default, m_plan.get()), OVErrC_ok);
        return describe(m_resource.getAvailability(), { "Work", "Travel" });
    }

    Resource m_resource;
};

TEST_F(Availability, SourcesAndDayWindow)
{
    // These ids are taken once but used after the loop has rebuilt both calendars. That works only
    // because creating the default day types afresh gives them the same ids again.
    const int holiday = dayTypeId(m_default, "Public Holiday");
    const int leave = dayTypeId(m_resource.getCalendar(), "On Leave");
    struct Case
    {
        const char* what;
        // Runs after the calendars are rebuilt and before the build. It captures by reference, so
        // it changes the fixture's current calendars.
        std::function<void()> setUp;
        OVDate from;
        OVDate to;
        // Each slot reads day.hour:minute at both ends, so "2.09:00-2.17:00" is 9 to 17 o'clock on
        // 2 March. Time types are parted by a semicolon.
        std::string expected;
    };
    // 1 March 2026 is a Sunday, so 2 to 6 March are the working days and 7 March a Saturday.
    // Expected texts are easiest to check against that week.
    const std::vector<Case> cases = {
        { "the default week alone: Monday to Friday", [] {}, march(1), march(7),
            "Work: 2.09:00-2.17:00 3.09:00-3.17:00 4.09:00-4.17:00 5.09:00-5.17:00 "
            "6.09:00-6.17:00" },
        { "a holiday of the default calendar holds for every resource",
            [&] { addException(m_default, march(4), march(5), holiday); }, march(3), march(5, 23),
            "Work: 3.09:00-3.17:00 5.09:00-5.17:00" },
        { "an own exception with an own day type beats the default's holiday",
            [&] {
                addException(m_default, march(4), march(5), holiday);
                const int late = addDayType(
                    m_resource.editCalendar(), "Late", { { 14, 20 } }, m_work->getId());
                // Both calendars now hold an exception for the 4th. The own one is asked first, so
                // the day gets its 14 to 20 o'clock slot and not the empty holiday.
                addException(m_resource.editCalendar(), march(4), march(5), late);
            },
            march(4), march(4, 23), "Work: 4.14:00-4.20:00" },
        { "an own exception whose day type is missing falls through to the default's",
            [&] {
                addException(m_default, march(4), march(5), holiday);
                // No day type has the id 77. The own exception spans the 3rd to the 5th, but it
                // decides nothing: the 4th goes to the default's holiday, and the 3rd and 5th go
                // to the default week.
                addException(m_resource.editCalendar(), march(3), march(6), 77);
            },
            march(3), march(5, 23), "Work: 3.09:00-3.17:00 5.09:00-5.17:00" },
        { "leave from the 1st to the 20th, a one-day exception on the 10th wins",
            [&] {
                ResourceCalendar& own = m_resource.editCalendar();
                // Both exceptions cover the 10th and the one with the later start counts. The
                // other days asked for stay on leave, so only the 10th has time.
                addException(own, march(1), march(21), leave);
                addException(own, march(10), march(11),
                    addDayType(own, "Half", { { 9, 13 } }, m_work->getId()));
            },
            march(8), march(12), "Work: 10.09:00-10.13:00" },
        { "an exception starting at 23:00 leaves its first day alone",
            [&] { addException(m_resource.editCalendar(), march(3, 23), march(5), leave); },
            march(3), march(5, 23), "Work: 3.09:00-3.17:00 5.09:00-5.17:00" },
        { "an exception ending at midnight does not cover the next day",
            [&] { addException(m_resource.editCalendar(), march(2), march(4), leave); }, march(2),
            march(4, 23), "Work: 4.09:00-4.17:00" },
        { "an exception for Mondays only leaves the other days to the week",
            [&] {
                addException(m_resource.editCalendar(), march(1), march(15), leave);
                ResourceCalEntry* entry = m_resource.editCalendar().getEntry(0);
                // Weekday 1 is Monday, counting from Sunday as 0. Of the days asked for, the 9th
                // is the Monday that the leave takes away, the 8th is a Sunday, and the 10th keeps
                // its normal hours.
                for (int weekday = 0; weekday < 7; ++weekday)
                    entry->setAppliesToDay(weekday, weekday == 1);
            },
            march(8), march(10, 23), "Work: 10.09:00-10.17:00" },
        { "the own week beats the default week",
            [&] {
                ResourceCalendar& own = m_resource.editCalendar();
                // Weekday 6 is Saturday, here 7 March. The own week names nothing for Friday the
                // 6th, so that day still comes from the default week.
                own.setStandardDay(6, addDayType(own, "Shop", { { 10, 12 } }, m_travel->getId()));
            },
            march(6), march(8), "Work: 6.09:00-6.17:00; Travel: 7.10:00-7.12:00" },
        { "a range from 10:30 to 15:00 keeps that part of the day", [] {}, march(2, 10, 30),
            march(2, 15), "Work: 2.10:30-2.15:00" },
        { "the end clamp stops at 23:59:59",
            [&] { m_default.findDayTypeByName("Standard Work Day")->getEntry(0)->setEnd(86400); },
            march(2), march(2, 20), "Work: 2.09:00-2.20:00 2.23:59:59-3.00:00" },
        { "a reversed range still keeps the first day after from", [] {}, march(2, 12), march(1),
            "Work: 2.12:00-2.17:00" },
        { "slots of a time type the plan lacks are skipped",
            [&] {
                DayType* standard = m_default.findDayTypeByName("Standard Work Day");
                // The added slot from 18 to 19 o'clock would show up in the text if the unknown id
                // were not skipped. The day's other slot must be unaffected.
                standard->addEntry(new DayTypeEntry(18 * 3600, 19 * 3600, 4242, "gone"));
            },
            march(2), march(2, 23), "Work: 2.09:00-2.17:00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both calendars and the resource start afresh for each case, otherwise the exceptions of
        // one case would carry over into the next.
        m_default = ResourceCalendar();
        m_default.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, m_work);
        m_resource = Resource();
        m_resource.editCalendar().createDefaultDayTypes(
            ResourceCalendar::CalendarOwner::Resource, true, m_work);
        c.setUp();
        EXPECT_EQ(build(c.from, c.to), c.expected);
    }
}

// Covers which days get listed and with which ids: a day type without slots lists its day with no
// ids, several slots of one time type give its id once, and a day without a day type is not
// listed.
TEST_F(Availability, WorkDaysListDaysWithADayType)
{
    const int leave = dayTypeId(m_resource.getCalendar(), "On Leave");
    addException(m_resource.editCalendar(), march(4), march(5), leave);
    ResourceCalendar& own = m_resource.editCalendar();
    own.setStandardDay(
        5, addDayType(own, "Mixed", { { 8, 9 }, { 9, 10 }, { 11, 12 } }, m_travel->getId()));
    // Added last but starting at midnight, this slot sorts to the front of the day. That is why
    // Friday the 6th lists the work id before the travel id.
    own.findDayTypeByName("Mixed")->addEntry(new DayTypeEntry(0, 3600, m_work->getId(), ""));
    build(march(1), march(7));
    const std::string work = std::to_string(m_work->getId());
    const std::string travel = std::to_string(m_travel->getId());
    // A key with nothing after its colon is a day without time: Sunday the 1st, the leave on the
    // 4th and Saturday the 7th.
    EXPECT_EQ(listedDays(m_resource.getWorkDays()),
        marchKey(1) + ": " + marchKey(2) + ":" + work + " " + marchKey(3) + ":" + work + " "
            + marchKey(4) + ": " + marchKey(5) + ":" + work + " " + marchKey(6) + ":" + work + ","
            + travel + " " + marchKey(7) + ":");
    // Asking for -1 counts the listed days that have no time type, here the 1st, 4th and 7th out
    // of seven.
    EXPECT_EQ(m_resource.getWorkDays().getDayCount(-1), 3);

    // Without any calendar naming a day type, days stay unlisted.
    ResourceCalendar none;
    WorkDayList workDays;
    OVDateSetGroup group;
    // The empty calendar is also passed as its own fallback, so none of the four sources can name
    // a day type.
    ASSERT_EQ(none.buildAvailability(march(2), march(3), 1, &group, &workDays, &none, m_plan.get()),
        OVErrC_ok);
    EXPECT_EQ(listedDays(workDays), "");
    EXPECT_EQ(group.size(), 0);
}

TEST_F(Availability, ResourceDatesCutTheRange)
{
    struct Case
    {
        const char* what;
        OVDate start;
        OVDate end;
        std::string expected;
        // Only the day keys, without the time-type ids.
        std::string days;
    };
    // An infinite date stands for a date that is not set, so it cuts nothing.
    const OVDate none = OVDate::infinite();
    const std::vector<Case> cases = {
        { "a new resource gets its calendar's time", none, none,
            "Work: 9.09:00-9.17:00 10.09:00-10.17:00 11.09:00-11.17:00",
            marchKey(9) + " " + marchKey(10) + " " + marchKey(11) },
        { "starting on the 10th", march(10), none, "Work: 10.09:00-10.17:00 11.09:00-11.17:00",
            marchKey(10) + " " + marchKey(11) },
        { "ending at noon on the 10th", none, march(10, 12),
            "Work: 9.09:00-9.17:00 10.09:00-10.12:00", marchKey(9) + " " + marchKey(10) },
        // Someone who has left, or not yet started, has no time at all: the
        // calendar's reversed-range rule would give them the range's first day.
        { "left before the range", none, march(5), "", "" },
        { "starting after the range", march(20), none, "", "" },
        { "a start at the beginning of time is set but early", OVDate::beginning(), none,
            "Work: 9.09:00-9.17:00 10.09:00-10.17:00 11.09:00-11.17:00",
            marchKey(9) + " " + marchKey(10) + " " + marchKey(11) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both dates are set in each case, so neither keeps a value from the case before.
        m_resource.setStartDate(c.start);
        m_resource.setEndDate(c.end);
        EXPECT_EQ(build(march(9), march(11, 23)), c.expected);
        std::string days = listedDays(m_resource.getWorkDays());
        std::string keys;
        // Takes the seven-character key at the start of each entry, then jumps past the next
        // space. An empty list skips the loop.
        for (size_t at = 0; at < days.size(); at = days.find(' ', at) + 1) {
            keys += (keys.empty() ? "" : " ") + days.substr(at, 7);
            // Needed to end the loop: find returns npos after the last entry, and npos + 1 wraps
            // to 0, which would start over from the first key.
            if (days.find(' ', at) == std::string::npos)
                break;
        }
        EXPECT_EQ(keys, c.days);
    }
}

TEST_F(Availability, DaysFollowTheLocalZoneAcrossTheClockChange)
{
    // Summer time starts on Sunday 29 March 2026 in this zone: the working
    // day stays 09:00 to 17:00 local time on both sides, no day lost or doubled.
    ZoneScope berlin(tzBerlin);
    // The text shows universal time. On Friday the 27th 9:00 is 08:00 at one hour ahead, and from
    // Monday the 30th it is 07:00 at two hours ahead. The range begins at 23:00 on the 26th, which
    // is already midnight of the 27th in Berlin.
    EXPECT_EQ(build(march(26, 23), march(31, 20)),
        "Work: 27.08:00-27.16:00 30.07:00-30.15:00 31.07:00-31.15:00");
    // The weekend of the 28th and 29th, with the clock change in it, is listed as two days without
    // time.
    EXPECT_EQ(m_resource.getWorkDays().getDayCount(-1), 2);
}

TEST_F(Availability, CopiesCarryTheTimeButNotTheDays)
{
    const std::string built = build(march(6), march(9, 20));
    // Makes sure there are days to lose; without this the empty lists expected below would prove
    // nothing.
    ASSERT_NE(listedDays(m_resource.getWorkDays()), "");
    Resource copy(m_resource);
    EXPECT_EQ(describe(copy.getAvailability(), { "Work" }), built);
    EXPECT_EQ(listedDays(copy.getWorkDays()), "");
    Resource assigned;
    assigned = m_resource;
    EXPECT_EQ(describe(assigned.getAvailability(), { "Work" }), built);
    EXPECT_EQ(listedDays(assigned.getWorkDays()), "");
}

TEST_F(Availability, RangeEndsMustBeRealDates)
{
    // Puts a slot in place by hand, so that the refused build has something to clear.
    m_resource.getAvailability().addSlot(OVDateSlot(march(1, 9), march(1, 10)), 1, "Work", false);
    for (const OVDate& to : { OVDate::infinite(), OVDate::nullDate() }) {
        const OvTest::Raised raised = OvTest::catchRaised(
            [&] { m_resource.calculateAvailability(march(1), to, &m_default, m_plan.get()); });
        EXPECT_EQ(raised.code, OVErrC_InvalidValue);
        EXPECT_EQ(raised.details, "Availability needs a range of two real dates.");
        // Stale time never survives a refused build.
        EXPECT_EQ(describe(m_resource.getAvailability(), { "Work" }), "");
    }
}

// Availability sets are found by name, so slots of two time types that are both called "Work" land
// in one set although their ids differ.
TEST_F(Availability, TwoTimeTypesOfOneNameShareTheirSet)
{
    TimeType* twin = addTimeType("Work");
    ASSERT_TRUE(twin);
    ResourceCalendar& own = m_resource.editCalendar();
    const int both = addDayType(own, "Both", { { 8, 9 } }, twin->getId());
    own.findDayTypeByName("Both")->addEntry(
        new DayTypeEntry(10 * 3600, 11 * 3600, m_work->getId(), ""));
    // Weekday 1 is Monday, and 2 March is one. The own day type replaces the default 9 to 17 for
    // that day.
    own.setStandardDay(1, both);
    EXPECT_EQ(build(march(2), march(2, 23)), "Work: 2.08:00-2.09:00 2.10:00-2.11:00");
}

} // namespace

namespace {

// A date as its universal-time fields, "2026-03-31 07:00:00".
std::string universal(const OVDate& date)
{
    const OVDateDetails fields(date, 0);
    char text[40];
    // Month and day of the month count from 0 in the fields, hence the + 1 on both.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.m_year,
        fields.m_month + 1, fields.m_dayMonth + 1, fields.m_hour, fields.m_minute, fields.m_second);
    return text;
}

// The slots of a set that lie in [from, to], cut to it, one "start - end" a line.
std::string slotsWithin(const OVDateSet* set, const OVDate& from, const OVDate& to)
{
    std::string text;
    // A null set, as findSet may return, gives an empty text rather than a failure.
    for (int i = 0; set && i < set->size(); ++i) {
        const OVDateSlot& slot = set->getEntry(i)->getSlot();
        const OVDate start = std::max(slot.getStart(), from);
        const OVDate end = std::min(slot.getEnd(), to);
        // Strict, so a slot that lies outside the range or only touches its edge is dropped
        // instead of printed empty or reversed.
        if (start < end)
            text += universal(start) + " - " + universal(end) + "\n";
    }
    return text;
}

// A day of 2026 at a time of day on the machine's clock, or at a fixed code.
OVDate on2026(int month, int day, int hour, int zone = OVZoneLocal)
{
    // Callers count months and days from 1, while the date's constructor counts them from 0.
    return OVDate(2026, month - 1, day - 1, hour, 0, 0, 0, zone);
}

} // namespace

// The walk's clock is the preference's fixed zone or the machine's, wherever the range begins:
// working time over a range is the whole year's cut to the range, its hours on that clock.
TEST_F(Availability, TheSameWhateverDayTheRangeBeginsOn)
{
    // Nuuk's clocks skip Saturday 23:00 to midnight before the last Sunday of March.
    const char* const zones[] = { tzBerlin, tzNewYork, "<-02>2<-01>,M3.5.0/-1,M10.5.0/0" };
    // Local time, GMT+01, GMT+01 DST, GMT-05, GMT-02, universal time, GMT+14.
    const int preferences[] = { OVZoneLocal, 7200, 7201, -36000, -14400, 0, 100800 };
    // Every day a working day: the clocks change on a Sunday night in all three zones.
    const int standard = dayTypeId(m_default, "Standard Work Day");
    for (int weekday = 0; weekday < 7; ++weekday)
        m_default.setStandardDay(weekday, standard);
    OVLocale& locale = OVLocale::instance();
    // The locale is one shared instance, so its zone is kept here and put back at the end for the
    // tests that follow.
    const int before = locale.getTimeZone();
    for (const char* zone : zones) {
        ZoneScope scope(zone);
        for (const int preference : preferences) {
            SCOPED_TRACE(std::string(zone) + ", preference " + std::to_string(preference));
            locale.setTimeZone(preference);
            const int clock = preference == OVZoneLocal ? OVZoneLocal : preference;
            const OVDate yearStart = on2026(1, 1, 0, 0);
            const OVDate yearEnd = on2026(12, 31, 0, 0);
            build(yearStart, yearEnd);
            const OVDateSet* year = m_resource.getAvailability().findSet("Work");
            ASSERT_TRUE(year);
            // The range spans 364 days with a slot on each, so a much smaller set would mean lost
            // days and would leave the loop below with little to check.
            ASSERT_GT(year->size(), 360);
            // Nine to five on the walk's clock every working day, but where the year's ends cut.
            for (int i = 0; i < year->size(); ++i) {
                const OVDateSlot& slot = year->getEntry(i)->getSlot();
                // Slots cut by the year's ends do not show the full hours. At GMT+14 the year
                // starts at 14:00 local time, so the first slot begins in the middle of the
                // working day.
                if (slot.getStart() == yearStart || slot.getEnd() == yearEnd)
                    continue;
                EXPECT_EQ(OVWallClock::at(slot.getStart().toTimeT(), clock).second, 9 * 3600)
                    << universal(slot.getStart());
                EXPECT_EQ(OVWallClock::at(slot.getEnd().toTimeT(), clock).second, 17 * 3600)
                    << universal(slot.getEnd());
            }
            // The set belongs to the resource's availability, which each build below replaces, so
            // the year's result has to be copied before the ranges are built.
            const OVDateSet yearCopy(*year);
            // Ranges begun before, on and after both changes, on the machine's clock, in
            // universal time and at the far ends of the offsets.
            const std::pair<OVDate, OVDate> ranges[] = {
                { on2026(3, 1, 0), on2026(4, 30, 0) },
                { on2026(3, 7, 0), on2026(4, 30, 0) },
                { on2026(3, 9, 0), on2026(4, 30, 0) },
                { on2026(3, 28, 0), on2026(4, 30, 0) },
                { on2026(3, 31, 0), on2026(4, 30, 0) },
                { on2026(10, 1, 0), on2026(11, 30, 0) },
                { on2026(10, 24, 0), on2026(11, 30, 0) },
                { on2026(10, 26, 0), on2026(11, 30, 0) },
                { on2026(11, 2, 0), on2026(11, 30, 0) },
                { on2026(3, 2, 0, 100800), on2026(4, 2, 12, -100800) },
                { on2026(3, 2, 0, -100800), on2026(4, 2, 12, 100800) },
                { on2026(10, 26, 15, 0), on2026(11, 3, 12, 0) },
            };
            for (const auto& [from, to] : ranges) {
                SCOPED_TRACE(universal(from) + " to " + universal(to));
                build(from, to);
                // Day boundaries found from the range's start must agree with those found from
                // January. A walk that drifted by an hour at a clock change would differ here.
                EXPECT_EQ(slotsWithin(m_resource.getAvailability().findSet("Work"), from, to),
                    slotsWithin(&yearCopy, from, to));
                // Checks that nothing lies outside the range: cutting to the whole year must give
                // the same text as cutting to the range.
                EXPECT_EQ(
                    slotsWithin(m_resource.getAvailability().findSet("Work"), yearStart, yearEnd),
                    slotsWithin(m_resource.getAvailability().findSet("Work"), from, to));
            }
        }
    }
    // Put back only after all zones and preferences have run, since each round sets its own.
    locale.setTimeZone(before);
}
