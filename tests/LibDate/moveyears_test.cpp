// The one move of a slot at both ends of the years a date may hold: over start dates on fixed
// and changing clocks and offsets of every size and sign, a move is refused with the date
// reader's reason and leaves its outputs alone, or lands within the years and reads back from
// the stored form; by whole days or elapsed time on a fixed clock, it is refused exactly where the
// days counted out land outside the years.
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/thoroughness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

constexpr std::int64_t daySeconds = 86400;
const std::string years = "the year must be 1 to 9997";

// The clocks the starts are shown on: the machine's in Berlin and New York, and fixed offsets
// from the farthest east to the farthest west (codes are twice the offset in seconds).
struct Clock
{
    const char* name;
    const char* tz; // the machine's zone
    int zone; // the dates' zone: OVZoneLocal or a fixed code
};

const Clock clocks[] = {
    { "Berlin", tzBerlin, OVZoneLocal },
    { "New York", tzNewYork, OVZoneLocal },
    { "GMT+14", tzBerlin, 2 * 14 * 3600 },
    { "GMT", tzBerlin, 0 },
    { "GMT-12", tzBerlin, -2 * 12 * 3600 },
};

// Starts near both ends of the years and between them, as (year, month, day, hour, minute) on
// the clock; under OV_TEST_THOROUGH a start on every month's first and last day of the first and
// last years as well.
std::vector<std::vector<int>> starts()
{
    std::vector<std::vector<int>> fields = { { 1, 1, 1, 0, 0 }, { 1, 1, 1, 10, 0 },
        { 1, 3, 1, 0, 30 }, { 2026, 5, 5, 10, 0 }, { 9996, 2, 29, 12, 0 }, { 9997, 12, 31, 0, 0 },
        { 9997, 12, 31, 22, 0 }, { 9997, 12, 31, 23, 59 } };
    if (OvTest::thoroughness() > 1) {
        for (const int year : { 1, 9997 }) {
            for (int month = 1; month <= 12; ++month) {
                fields.push_back({ year, month, 1, 0, 0 });
                fields.push_back({ year, month, DayNumber::monthLength(month - 1, year), 23, 30 });
            }
        }
    }
    return fields;
}

// Counts of every size: one, a year's worth of small units, the whole span of the years, the
// largest count a text reads, and the ends of the integer range.
const std::int64_t counts[] = { 1, 2, 12, 365, 366, 7971, 9996, 9997, 10000, 3652059, 3652425,
    999999999, 1000000000000000LL, std::numeric_limits<std::int64_t>::max() };

// Offsets of one unit, each count either way, and sums of two units pulling apart.
std::vector<OVSlotOffset> offsets()
{
    std::vector<OVSlotOffset> all;
    for (const std::int64_t count : counts) {
        for (const std::int64_t sign : { 1, -1 }) {
            const std::int64_t k = sign * count;
            all.push_back({ k, 0, 0, 0, 0 });
            all.push_back({ 0, k, 0, 0, 0 });
            all.push_back({ 0, 0, k, 0, 0 });
            all.push_back({ 0, 0, 0, k, 0 });
            all.push_back({ 0, 0, 0, 0, k });
            all.push_back({ 0, 0, 0, 0, sign * (count % 1000000 * 3600) });
            all.push_back({ k, 0, 0, -k, 0 });
            all.push_back({ 0, k, -k, 0, k });
        }
    }
    all.push_back({ std::numeric_limits<std::int64_t>::min(), 0, 0, 0, 0 });
    all.push_back({ 0, 0, std::numeric_limits<std::int64_t>::min(), 0, 0 });
    all.push_back({ 0, 0, 0, 0, std::numeric_limits<std::int64_t>::min() });
    return all;
}

std::string partsOf(const OVSlotOffset& o)
{
    return std::to_string(o.years) + "y " + std::to_string(o.months) + "m "
        + std::to_string(o.weeks) + "w " + std::to_string(o.days) + "d " + std::to_string(o.seconds)
        + "s";
}

// The date written in its stored form and read back.
OVDate storedAndRead(const OVDate& date)
{
    std::ostringstream out;
    out << date;
    std::istringstream in(out.str());
    OVDate back;
    in >> back;
    return back;
}

// The year of an instant on a fixed offset, counted from day numbers alone.
std::int64_t yearAt(std::int64_t instant, std::int64_t offset)
{
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    DayNumber::civilOfDay(
        DayNumber::daysBeforeYear(1970) + DayNumber::floorDiv(instant + offset, daySeconds), year,
        month, day);
    return year;
}

// Whether an instant shown on a fixed offset lies in the years a date may hold.
bool heldAt(std::int64_t instant, std::int64_t offset)
{
    const std::int64_t shown = yearAt(instant, offset);
    return shown >= 1 && shown <= 9997 && yearAt(instant, 0) <= 9997;
}

// Whether a date lies in the years a date may hold, shown on its own code's offset.
bool held(const OVDate& date)
{
    return date.isValid() && !date.isBeginning()
        && heldAt(OVWallClock::secondsOf(date), timeZoneOffset(date.getTimeZone(), true));
}

// A move by whole days or elapsed seconds only, small enough to count out, on a fixed offset:
// how far it moves an instant; false for any other.
bool countedMove(const OVSlotOffset& o, std::int64_t& seconds)
{
    if (o.years || o.months)
        return false;
    const std::int64_t limit = 100000000;
    if (o.weeks > limit || o.weeks < -limit || o.days > limit || o.days < -limit
        || o.seconds > limit * daySeconds || o.seconds < -limit * daySeconds)
        return false;
    seconds = (7 * o.weeks + o.days) * daySeconds + o.seconds;
    return true;
}

} // namespace

TEST(SlotMoveYears, AMoveIsRefusedOrLandsWithinTheYearsAndReadsBack)
{
    const std::vector<OVSlotOffset> moves = offsets();
    for (const Clock& clock : clocks) {
        ZoneScope zone(clock.tz);
        for (const std::vector<int>& f : starts()) {
            const OVDate start(f[0], f[1] - 1, f[2] - 1, f[3], f[4], 0, 0, clock.zone);
            // West of universal time the last evening of 9997 is already 9998 there: no date.
            if (!held(start))
                continue;
            // An hour's slot, or a lone date where that hour would leave the years.
            const OVDate hourLater = OVWallClock::after(start, OVDuration(3600));
            const OVDate end = held(hourLater) ? hourLater : start;
            for (const OVSlotOffset& offset : moves) {
                SCOPED_TRACE(std::string(clock.name) + " " + start.format("%Y-%m-%d %H:%M") + " "
                    + partsOf(offset));
                const OVDate untouched = OVDate::infinite();
                OVDate movedStart = untouched;
                OVDate movedEnd = untouched;
                std::string why;
                const bool moved
                    = OVWallClock::moveSlotBy(start, end, offset, movedStart, movedEnd, why);
                std::int64_t seconds = 0;
                if (clock.zone != OVZoneLocal && countedMove(offset, seconds)) {
                    const std::int64_t at = OVWallClock::secondsOf(start) + seconds;
                    const std::int64_t endAt = OVWallClock::secondsOf(end) + seconds;
                    EXPECT_EQ(moved, heldAt(at, clock.zone / 2) && heldAt(endAt, clock.zone / 2));
                    if (moved)
                        EXPECT_EQ(OVWallClock::secondsOf(movedStart), at);
                }
                if (!moved) {
                    EXPECT_EQ(why, years);
                    EXPECT_EQ(movedStart, untouched);
                    EXPECT_EQ(movedEnd, untouched);
                    continue;
                }
                for (const OVDate& date : { movedStart, movedEnd }) {
                    EXPECT_TRUE(held(date)) << date.format("%Y-%m-%d %H:%M %Z");
                    EXPECT_EQ(storedAndRead(date), date) << date.format("%Y-%m-%d %H:%M %Z");
                }
            }
        }
    }
}

// The texts the issue was found with, read as an offset and moved a meeting of 5 May 2026: each
// is refused, and those within the years move.  A reserved value (not set, never, the beginning)
// is left as it is by any offset.
TEST(SlotMoveYears, OffsetTextsAndReservedValues)
{
    ZoneScope zone(tzBerlin);
    const OVDate start(2026, 4, 4, 10, 0, 0, 0, OVZoneLocal);
    const OVDate end(2026, 4, 4, 11, 0, 0, 0, OVZoneLocal);
    const struct
    {
        const char* text;
        const char* moved; // the new start; empty: refused
    } cases[] = {
        { "+8000 Years", "" },
        { "+-2030 Years", "" },
        { "+999999999 Days +999999999 Days", "" },
        { "+999999999 Years +999999999 Years +999999999 Years", "" },
        { "+7971 Years", "9997-05-05 10:00" },
        { "+-2025 Years", "0001-05-05 10:00" },
        { "+8000 Years +-8000 Years", "2026-05-05 10:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OVSlotOffset offset;
        ASSERT_TRUE(OVSlotOffset::read(c.text, offset));
        OVDate movedStart;
        OVDate movedEnd;
        std::string why;
        const bool moved = OVWallClock::moveSlotBy(start, end, offset, movedStart, movedEnd, why);
        EXPECT_EQ(moved, *c.moved != 0) << movedStart.format("%Y-%m-%d %H:%M");
        if (moved)
            EXPECT_EQ(movedStart.format("%Y-%m-%d %H:%M"), c.moved);
        else
            EXPECT_EQ(why, years);
    }
    OVSlotOffset day;
    day.days = 1;
    for (const OVDate& reserved : { OVDate::nullDate(), OVDate::infinite(), OVDate::beginning() }) {
        OVDate movedStart;
        OVDate movedEnd;
        std::string why;
        EXPECT_TRUE(OVWallClock::moveSlotBy(reserved, reserved, day, movedStart, movedEnd, why));
        EXPECT_EQ(movedStart, reserved);
        EXPECT_EQ(movedEnd, reserved);
    }
}

// The calendar part of a move is judged on its own: one that leaves the years is refused though
// the elapsed part after it would bring the slot back, at either end of the years and on a fixed
// offset as on the machine's clock; within them, the elapsed part moves on from where the calendar
// part put the slot.
TEST(SlotMoveYears, ACalendarPartPastTheYearsIsRefusedWhateverTheElapsedPartBringsBack)
{
    ZoneScope zone(tzBerlin);
    const struct
    {
        const char* text;
        int startYear; // of a meeting on 5 May, 10:00 to 11:00
        int zone; // of its dates
        const char* moved; // the new start; empty: refused
    } cases[] = {
        { "+1 Year +-8760 Hours", 9997, OVZoneLocal, "" },
        { "+1 Year +-8760 Hours", 9997, 0, "" },
        { "+-1 Year +8760 Hours", 1, OVZoneLocal, "" },
        { "+-5000 Weeks +840000 Hours", 1, 0, "" },
        // The calendar part is judged whole, its days after its months.
        { "+12 Months +-365 Days +-1 Hour", 9997, OVZoneLocal, "9997-05-05 09:00" },
        { "+1 Year +-1 Hour", 9996, OVZoneLocal, "9997-05-05 09:00" },
        { "+-1 Year +1 Hour", 2, 0, "0001-05-05 11:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.startYear));
        OVSlotOffset offset;
        ASSERT_TRUE(OVSlotOffset::read(c.text, offset));
        const OVDate start(c.startYear, 4, 4, 10, 0, 0, 0, c.zone);
        const OVDate end(c.startYear, 4, 4, 11, 0, 0, 0, c.zone);
        const OVDate untouched = OVDate::infinite();
        OVDate movedStart = untouched;
        OVDate movedEnd = untouched;
        std::string why;
        const bool moved = OVWallClock::moveSlotBy(start, end, offset, movedStart, movedEnd, why);
        EXPECT_EQ(moved, *c.moved != 0) << movedStart.format("%Y-%m-%d %H:%M");
        if (moved) {
            EXPECT_EQ(movedStart.format("%Y-%m-%d %H:%M"), c.moved);
            continue;
        }
        EXPECT_EQ(why, years);
        EXPECT_EQ(movedStart, untouched);
        EXPECT_EQ(movedEnd, untouched);
    }
}
