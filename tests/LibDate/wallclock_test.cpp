// The wall clock's days on every zone a machine can be in: they tile the time line, a time placed
// on a day reads back as that day and time, a day added through the fields keeps the wall clock,
// and a date's fields placed back give its instant.
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/thoroughness.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

constexpr std::int64_t daySeconds = 86400;

std::int64_t offsetAt(std::int64_t instant)
{
    return timeZoneOffset(localZoneAt(instant), true);
}

OVWallClock shownAt(std::int64_t instant)
{
    return OVWallClock::at(instant, OVZoneLocal);
}

// The first instant of a day on the machine's clock.
std::int64_t startOf(std::int64_t day)
{
    int code = 0;
    return OVWallClock { day, 0 }.instantOn(OVZoneLocal, OVZoneFirstHeld, code);
}

OVDate dateAt(std::int64_t instant)
{
    OVDate date;
    date.setTimeT(instant, OVZoneLocal);
    return date;
}

std::string wallText(const OVWallClock& clock)
{
    std::int64_t year = 0;
    int month = 0, day = 0;
    DayNumber::civilOfDay(DayNumber::daysBeforeYear(1970) + clock.day, year, month, day);
    return std::to_string(year) + "-" + std::to_string(month + 1) + "-" + std::to_string(day + 1)
        + " +" + std::to_string(clock.second) + "s";
}

// Whether the machine's clock shows wall at instant, or wall lies in a gap its clock skipped and
// instant is it moved forward across the gap: no instant shows wall, and it reads later by the
// jump of the clock just before instant.
::testing::AssertionResult showsOrSkips(std::int64_t instant, const OVWallClock& wall)
{
    const std::int64_t moved = shownAt(instant).wallSeconds() - wall.wallSeconds();
    if (moved == 0)
        return ::testing::AssertionSuccess();
    const std::int64_t before = offsetAt(instant - moved);
    const std::int64_t after = offsetAt(instant);
    const bool skipped = shownAt(wall.wallSeconds() - before).wallSeconds() != wall.wallSeconds()
        && shownAt(wall.wallSeconds() - after).wallSeconds() != wall.wallSeconds();
    if (moved > 0 && moved == after - before && skipped)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wallText(wall) << " placed at " << instant
                                         << ", which shows " << wallText(shownAt(instant));
}

// Whether an instant lies in the day its clock shows; where the clock went back across the
// midnight that began the day (at 00:01 in Goose Bay in 1987), the second showing of the hour
// before it lies in the day begun, whose first instant came first.
::testing::AssertionResult inItsDay(std::int64_t instant, std::int64_t start, std::int64_t day)
{
    const OVWallClock shown = shownAt(instant);
    if (shown.day == day)
        return ::testing::AssertionSuccess();
    const std::int64_t repeat = offsetAt(start) - offsetAt(instant);
    if (shown.day == day - 1 && repeat > 0 && instant - repeat < start
        && shownAt(instant - repeat).wallSeconds() == shown.wallSeconds())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << instant << " shows " << wallText(shown) << ", not in " << wallText({ day, 0 });
}

// The seconds of a day a check places: every quarter hour (and an odd second past it) on a day
// near a change of the clock, four times of day elsewhere.
std::vector<std::int64_t> timesOfDay(bool nearChange)
{
    std::vector<std::int64_t> times;
    const std::int64_t step = nearChange ? 900 : 6 * 3600 + 1307;
    for (std::int64_t second = 0; second < daySeconds; second += step) {
        times.push_back(second);
        if (nearChange)
            times.push_back(second + 449);
    }
    return times;
}

// A date's fields placed back give its instant and its code: read on its own clock, on the
// machine's, or on another code, whatever pass of a repeated hour it is in.
void checkFieldsPlaceBack(const OVDate& date, const std::vector<int>& codes)
{
    const OVDate back = OVDateDetails(date, OVZoneKeep).toDate(OVZoneKeep);
    EXPECT_EQ(back.toTimeT(), date.toTimeT()) << timeZoneName(date.getTimeZone(), 0);
    EXPECT_EQ(back.getMicro(), date.getMicro());
    EXPECT_EQ(back.getTimeZone(), date.getTimeZone()) << date.toTimeT();
    std::vector<int> readIn = codes;
    readIn.push_back(OVZoneLocal);
    for (const int code : readIn) {
        const OVDateDetails fields(date, code);
        for (const int shown : { OVZoneKeep, code }) {
            const OVDate placed = fields.toDate(shown);
            EXPECT_EQ(placed.toTimeT(), date.toTimeT())
                << "read in " << timeZoneName(code, 0) << ", shown in " << timeZoneName(shown, 0);
            EXPECT_EQ(placed.getMicro(), date.getMicro());
        }
    }
}

// The codes a date near instant may carry: the machine's on either side of the days around it,
// each with daylight saving's bit turned, universal time and an offset of no whole hour.
std::vector<int> codesAround(std::int64_t start, std::int64_t next)
{
    std::vector<int> codes;
    for (const int code : { localZoneAt(start - daySeconds), localZoneAt(next + daySeconds) }) {
        codes.push_back(code);
        codes.push_back(setDaylightSavingBit(code, code % 2 == 0));
    }
    codes.push_back(0);
    codes.push_back(makeTimeZoneCode(5 * 3600 + 45 * 60, false, false));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// One day of the machine's clock: the day tiles the time line with the next, every instant of it
// is in it, its slot is that span, times placed on it read back, and a day added to any of them
// through the fields keeps its wall clock.
void checkDay(const OVDate& anchor, std::int64_t day)
{
    const std::int64_t start = startOf(day);
    const std::int64_t next = startOf(day + 1);
    ASSERT_LE(start, next) << wallText({ day, 0 });
    const OVDateSlot slot = daySlotOn(anchor, day - OVWallClock::of(anchor).day, OVZoneLocal);
    EXPECT_EQ(OVWallClock::of(slot.getStart()).day, day) << wallText({ day, 0 });
    if (start == next) {
        // A day the clock skipped: no instant shows it, and its slot is empty where the next
        // begins.
        EXPECT_LT(shownAt(start - 1).day, day) << wallText({ day, 0 });
        EXPECT_GT(shownAt(start).day, day) << wallText({ day, 0 });
        EXPECT_EQ(slot.getStart().toTimeT(), start) << wallText({ day, 0 });
        EXPECT_EQ(slot.getEnd(), slot.getStart()) << wallText({ day, 0 });
        return;
    }
    EXPECT_LT(shownAt(start - 1).day, day) << wallText({ day, 0 });
    EXPECT_EQ(slot.getStart().toTimeT(), start) << wallText({ day, 0 });
    EXPECT_EQ(slot.getEnd().toTimeT(), next - 1) << wallText({ day, 0 });
    const bool nearChange
        = next - start != daySeconds || offsetAt(start - daySeconds) != offsetAt(next + daySeconds);
    const std::vector<int> codes = codesAround(start, next);
    const std::vector<int> none;
    for (const std::int64_t second : timesOfDay(nearChange)) {
        // Every instant lies in the day that its date's clock shows.
        const std::int64_t instant = std::min(start + second, next - 1);
        const OVDate date = dateAt(instant);
        EXPECT_TRUE(inItsDay(instant, start, day));
        const std::int64_t before = day - shownAt(instant).day;
        EXPECT_EQ(OVWallClock::dayStart(date, before).toTimeT(), start) << instant;
        EXPECT_EQ(OVWallClock::dayStart(date, before + 1).toTimeT(), next) << instant;

        // In the hour a change repeats the first held is the earlier; both read back.
        const OVWallClock wall = { day, second };
        int firstCode = 0, laterCode = 0;
        const std::int64_t first = wall.instantOn(OVZoneLocal, OVZoneFirstHeld, firstCode);
        const std::int64_t later = wall.instantOn(OVZoneLocal, OVZoneNoneHeld, laterCode);
        EXPECT_TRUE(showsOrSkips(first, wall));
        EXPECT_TRUE(showsOrSkips(later, wall));
        EXPECT_LE(first, later) << wallText(wall);
        EXPECT_EQ(firstCode, localZoneAt(first)) << wallText(wall);
        EXPECT_EQ(laterCode, localZoneAt(later)) << wallText(wall);

        // A day added to the fields of a date keeps the wall clock it shows.
        const OVDate placed = wall.placedOn(OVZoneLocal, OVZoneFirstHeld);
        OVDateDetails fields(placed, OVZoneKeep);
        ++fields.m_dayMonth;
        const OVDate added = fields.toDate(OVZoneKeep);
        EXPECT_TRUE(showsOrSkips(added.toTimeT(), OVWallClock::of(placed).plusDays(1)));

        // Fields read and placed back give the same instant, on the machine's clock in either
        // pass of a repeated hour and, near a change, read on other codes and on explicit codes
        // that are not the machine's then.
        checkFieldsPlaceBack(placed + OVDuration(0, 0, 123456), nearChange ? codes : none);
        if (!nearChange)
            continue;
        checkFieldsPlaceBack(wall.placedOn(OVZoneLocal, OVZoneNoneHeld), none);
        for (const int code : codes) {
            OVDate explicitDate;
            explicitDate.setTimeT(instant, code);
            checkFieldsPlaceBack(explicitDate, none);
        }
    }
}

// Days from 1970 of the first of January of a year.
std::int64_t firstDayOf(int year)
{
    return DayNumber::daysBeforeYear(year) - DayNumber::daysBeforeYear(1970);
}

// The zones whose clocks do what others' do not: negative daylight saving (Dublin), two changes a
// year both ways (Casablanca), half an hour (Lord Howe), 45 minutes past the hour (Chatham), at
// midnight (Santiago, Havana, Tehran), a day skipped (Apia in 2011, Kiritimati in 1994).
const char* const namedZones[]
    = { "Europe/Berlin", "America/New_York", "Australia/Sydney", "America/Santiago",
          "America/Havana", "Asia/Tehran", "Pacific/Apia", "Pacific/Kiritimati", "Europe/Dublin",
          "Africa/Casablanca", "Australia/Lord_Howe", "Pacific/Chatham", "Pacific/Auckland" };

// Every zone the machine knows under OV_TEST_THOROUGH; by default the named ones and every
// twenty-fifth of the rest.
std::vector<std::string> zonesChecked()
{
    std::vector<std::string> zones(std::begin(namedZones), std::end(namedZones));
    const QList<QByteArray> known = QTimeZone::availableTimeZoneIds();
    const int stride = OvTest::thoroughness() > 1 ? 1 : 25;
    for (int i = 0; i < known.size(); i += stride)
        zones.push_back(known[i].toStdString());
    return zones;
}

// Every year from 1970 to 2037 under OV_TEST_THOROUGH; by default the first and last and those of
// the named zones' strangest days.
std::vector<int> yearsChecked()
{
    if (OvTest::thoroughness() <= 1)
        return { 1970, 1994, 2011, 2021, 2026, 2037 };
    std::vector<int> years;
    for (int year = 1970; year <= 2037; ++year)
        years.push_back(year);
    return years;
}

} // namespace

TEST(WallClockDays, TileTheTimeLineAndKeepTheWallClockInEveryZone)
{
    for (const char* name : namedZones)
        ASSERT_TRUE(hasZoneData(name)) << name << ": the zone database (tzdata) is needed";
    for (const std::string& zone : zonesChecked()) {
        if (!hasZoneData(zone))
            continue;
        SCOPED_TRACE(zone);
        ZoneScope scope(zone.c_str());
        const OVDate anchor = dateAt(startOf(firstDayOf(2000)));
        for (const int year : yearsChecked()) {
            for (std::int64_t day = firstDayOf(year); day < firstDayOf(year + 1); ++day) {
                checkDay(anchor, day);
                ASSERT_FALSE(::testing::Test::HasFailure());
            }
        }
    }
}

namespace {

// A day and time of day as numbers, placed on the machine's clock by the civil calendar.
OVWallClock wallOf(int year, int month, int day, int hour, int minute)
{
    return { DayNumber::dayOfCivil(year, month - 1, day - 1) - DayNumber::daysBeforeYear(1970),
        hour * 3600 + minute * 60 };
}

std::string shownText(const OVDate& date)
{
    const OVWallClock shown = OVWallClock::of(date);
    return wallText(shown) + " code " + std::to_string(date.getTimeZone());
}

} // namespace

// A slot placed on the machine's clock keeps its hours on it: a start the clock skips takes its
// end along, an end in a repeated hour takes the pass that keeps the hours, and each end shows
// the code its clock has at its instant.
TEST(WallClockSlots, KeepTheirHoursOnTheClockAcrossEveryChange)
{
    struct Case
    {
        const char* zone;
        OVWallClock start, end;
        OVWallClock shownStart, shownEnd;
        std::int64_t elapsed;
    };
    const Case cases[] = {
        // Berlin, spring (02:00 to 03:00 skipped) and autumn (02:00 to 03:00 twice).
        { tzBerlin, wallOf(2027, 3, 28, 1, 30), wallOf(2027, 3, 28, 2, 30),
            wallOf(2027, 3, 28, 1, 30), wallOf(2027, 3, 28, 3, 30), 3600 },
        { tzBerlin, wallOf(2027, 3, 28, 2, 30), wallOf(2027, 3, 28, 3, 30),
            wallOf(2027, 3, 28, 3, 30), wallOf(2027, 3, 28, 4, 30), 3600 },
        { tzBerlin, wallOf(2027, 3, 27, 22, 0), wallOf(2027, 3, 28, 6, 0),
            wallOf(2027, 3, 27, 22, 0), wallOf(2027, 3, 28, 6, 0), 7 * 3600 },
        { tzBerlin, wallOf(2027, 10, 31, 1, 30), wallOf(2027, 10, 31, 2, 30),
            wallOf(2027, 10, 31, 1, 30), wallOf(2027, 10, 31, 2, 30), 3600 },
        { tzBerlin, wallOf(2027, 10, 31, 2, 30), wallOf(2027, 10, 31, 3, 30),
            wallOf(2027, 10, 31, 2, 30), wallOf(2027, 10, 31, 3, 30), 3600 },
        { tzBerlin, wallOf(2027, 10, 30, 22, 0), wallOf(2027, 10, 31, 6, 0),
            wallOf(2027, 10, 30, 22, 0), wallOf(2027, 10, 31, 6, 0), 9 * 3600 },
        // New York, where the clocks change at 02:00 and go back to 01:00.
        { tzNewYork, wallOf(2027, 3, 14, 2, 30), wallOf(2027, 3, 14, 3, 30),
            wallOf(2027, 3, 14, 3, 30), wallOf(2027, 3, 14, 4, 30), 3600 },
        { tzNewYork, wallOf(2027, 11, 7, 0, 30), wallOf(2027, 11, 7, 1, 30),
            wallOf(2027, 11, 7, 0, 30), wallOf(2027, 11, 7, 1, 30), 3600 },
        { tzNewYork, wallOf(2027, 11, 7, 1, 30), wallOf(2027, 11, 7, 2, 30),
            wallOf(2027, 11, 7, 1, 30), wallOf(2027, 11, 7, 2, 30), 3600 },
        // Santiago's clocks change at midnight: Sunday begins at 01:00 in September.
        { tzSantiago, wallOf(2027, 9, 4, 23, 30), wallOf(2027, 9, 5, 0, 30),
            wallOf(2027, 9, 4, 23, 30), wallOf(2027, 9, 5, 1, 30), 3600 },
        { tzSantiago, wallOf(2027, 9, 5, 0, 30), wallOf(2027, 9, 5, 1, 30),
            wallOf(2027, 9, 5, 1, 30), wallOf(2027, 9, 5, 2, 30), 3600 },
    };
    for (const Case& c : cases) {
        ZoneScope scope(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + wallText(c.start) + " to " + wallText(c.end));
        OVDate like;
        like.setTimeT(startOf(c.start.day), OVZoneLocal);
        OVDate start, end;
        OVWallClock::placeSlot(c.start, c.end, like, like, start, end);
        EXPECT_EQ(wallText(OVWallClock::of(start)), wallText(c.shownStart));
        EXPECT_EQ(wallText(OVWallClock::of(end)), wallText(c.shownEnd));
        EXPECT_EQ(OVWallClock::secondsOf(end) - OVWallClock::secondsOf(start), c.elapsed);
        EXPECT_EQ(start.getTimeZone(), localZoneAt(OVWallClock::secondsOf(start)))
            << shownText(start);
        EXPECT_EQ(end.getTimeZone(), localZoneAt(OVWallClock::secondsOf(end))) << shownText(end);
    }
}

// A slot moved by days never comes out empty: one from the first pass of a repeated hour to the
// same time on the second holds no hours on the clock, and keeps its elapsed hour instead, moved
// out of the change or into the next one.
TEST(WallClockSlots, AMovedSlotOfSomeLengthIsNeverEmpty)
{
    const struct
    {
        const char* zone;
        OVWallClock wall; // both ends on the clock, the start on the first pass
        std::int64_t days; // moved by
    } cases[] = {
        { tzBerlin, wallOf(2027, 10, 31, 2, 30), 1 },
        { tzBerlin, wallOf(2027, 10, 31, 2, 30), -7 },
        { tzNewYork, wallOf(2027, 11, 7, 1, 30), 1 },
    };
    for (const auto& c : cases) {
        ZoneScope scope(c.zone);
        SCOPED_TRACE(
            std::string(c.zone) + " " + wallText(c.wall) + " moved " + std::to_string(c.days));
        const OVWallClock& wall = c.wall;
        const OVDate start = wall.placedOn(OVZoneLocal, OVZoneFirstHeld);
        const OVDate end = OVWallClock::after(start, OVDuration(3600));
        ASSERT_EQ(wallText(OVWallClock::of(end)), wallText(wall));
        OVDate movedStart, movedEnd;
        OVSlotOffset offset;
        offset.days = c.days;
        std::string why;
        ASSERT_TRUE(OVWallClock::moveSlotBy(start, end, offset, movedStart, movedEnd, why));
        EXPECT_EQ(wallText(OVWallClock::of(movedStart)), wallText(wall.plusDays(c.days)));
        EXPECT_EQ(OVWallClock::secondsOf(movedEnd) - OVWallClock::secondsOf(movedStart), 3600);
        EXPECT_EQ(movedEnd.getTimeZone(), localZoneAt(OVWallClock::secondsOf(movedEnd)));
    }
}

namespace {

// An offset's parts as "years months weeks days seconds".
std::string partsOf(const OVSlotOffset& offset)
{
    return std::to_string(offset.years) + " " + std::to_string(offset.months) + " "
        + std::to_string(offset.weeks) + " " + std::to_string(offset.days) + " "
        + std::to_string(offset.seconds);
}

} // namespace

// An offset text reads with the date reader's words into a calendar part and an elapsed part,
// its items apart by any blank the date reader takes for one (a carriage return too);
// anything else (a date, workdays, a word that is no unit) is no offset, a refused unit with why.
TEST(WallClockSlots, AnOffsetTextReadsAsItsCalendarAndElapsedParts)
{
    const struct
    {
        const char* text;
        const char* parts; // empty: no offset
        bool refused; // with a reason
    } cases[] = {
        { "+1 Day +1 Hour", "0 0 0 1 3600", false },
        { "+24 Hours", "0 0 0 0 86400", false },
        { "+0 Days", "0 0 0 0 0", false },
        { " +-1 Week", "0 0 -1 0 0", false },
        { "+2 mo +1 yr +3 mins +4 secs", "1 2 0 0 184", false },
        { "+1:30", "0 0 0 0 5400", false },
        { "+1 Day +-1 Day", "0 0 0 0 0", false },
        { "\r+1 Day\r+1 Hour\r", "0 0 0 1 3600", false },
        { "+2 Workdays", "", false },
        { "next friday", "", false },
        { "2026-03-29 10:00", "", false },
        { "+1 Day 10:00", "", false },
        { "", "", false },
        { "+3 zz", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OVSlotOffset offset;
        offset.days = 99;
        std::string reason;
        const bool read = OVSlotOffset::read(c.text, offset, &reason);
        EXPECT_EQ(read, *c.parts != 0);
        EXPECT_EQ(partsOf(offset), *c.parts ? c.parts : "0 0 0 99 0");
        EXPECT_EQ(!reason.empty(), c.refused) << reason;
    }
}

// Every date on the machine's clock has a steady twin, the same day and time on a fixed offset:
// GMT+0 with or without the daylight-saving flag (Dublin's winter, London's), half-hour changes
// and every other offset alike.
TEST(WallClockSlots, EveryCodeHasASteadyClock)
{
    const struct
    {
        const char* zone;
        OVDate date;
    } cases[] = {
        { tzDublin, OVDate(2026, 2, 27, 22, 0, 0, 0, 0) },
        { tzDublin, OVDate(2026, 6, 1, 22, 0, 0, 0, 0) },
        { tzLondon, OVDate(2026, 0, 10, 9, 0, 0, 0, 0) },
        { tzLondon, OVDate(2026, 6, 10, 9, 0, 0, 0, 0) },
        { tzLordHowe, OVDate(2026, 0, 10, 9, 0, 0, 0, 0) },
        { tzLordHowe, OVDate(2026, 6, 10, 9, 0, 0, 0, 0) },
        { tzBerlin, OVDate(2026, 0, 10, 9, 0, 0, 0, 0) },
        { tzNewYork, OVDate(2026, 6, 10, 9, 0, 0, 0, 0) },
        { tzKiritimati, OVDate(2026, 6, 10, 9, 0, 0, 0, 0) },
    };
    for (const auto& c : cases) {
        ZoneScope scope(c.zone);
        OVDate date = c.date;
        date.setTimeZone(OVZoneLocal);
        SCOPED_TRACE(std::string(c.zone) + " " + shownText(date));
        const OVDate steady = OVWallClock::steadyOf(date);
        EXPECT_NE(OVWallClock::clockOf(steady), OVZoneLocal) << steady.getTimeZone();
        EXPECT_EQ(OVWallClock::of(steady).wallSeconds(), OVWallClock::of(date).wallSeconds());
    }
}

// A date the clock moved out of a skipped hour stands for the skipped time, at the same instant;
// any other date, the repeated hour's included, for itself.
TEST(WallClockSlots, ADateOutOfASkippedHourStandsForTheSkippedTime)
{
    const struct
    {
        const char* zone;
        OVWallClock wall;
        OVWallClock standsFor;
    } cases[] = {
        { tzBerlin, wallOf(2027, 3, 28, 2, 30), wallOf(2027, 3, 28, 2, 30) },
        { tzBerlin, wallOf(2027, 3, 28, 4, 0), wallOf(2027, 3, 28, 4, 0) },
        { tzDublin, wallOf(2027, 3, 28, 1, 30), wallOf(2027, 3, 28, 1, 30) },
        { tzLordHowe, wallOf(2027, 10, 3, 2, 15), wallOf(2027, 10, 3, 2, 15) },
        { tzLordHowe, wallOf(2027, 10, 3, 3, 15), wallOf(2027, 10, 3, 3, 15) },
        { tzNewYork, wallOf(2027, 11, 7, 1, 30), wallOf(2027, 11, 7, 1, 30) },
        // Samoa left out 30 December 2011 to cross the date line: the day after stands for it.
        { "Pacific/Apia", wallOf(2011, 12, 30, 0, 30), wallOf(2011, 12, 30, 0, 30) },
        { "Pacific/Apia", wallOf(2011, 12, 30, 13, 0), wallOf(2011, 12, 30, 13, 0) },
        { "Pacific/Apia", wallOf(2012, 1, 1, 0, 30), wallOf(2012, 1, 1, 0, 30) },
    };
    for (const auto& c : cases) {
        if (!hasZoneData(c.zone) && std::string(c.zone).find('/') != std::string::npos)
            continue;
        ZoneScope scope(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + wallText(c.wall));
        const OVDate date = c.wall.placedOn(OVZoneLocal);
        const OVDate named = OVWallClock::standsFor(date);
        EXPECT_EQ(named.toTimeT(), date.toTimeT());
        EXPECT_EQ(wallText(OVWallClock::of(named)), wallText(c.standsFor));
    }
}
