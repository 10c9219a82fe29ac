// OVWallClock: days and times of day on a zone's clock turned into instants and back.
#include "LibDate/date/ovwallclock.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

namespace {
constexpr std::int64_t daySeconds = 86400;
constexpr int hourSeconds = 3600;

// One instant a clock shows a day and time at, with the code it has then.
struct Pass
{
    std::int64_t instant = 0;
    int code = 0;
};

// The instants at which clock shows wall, the earlier first: two in an hour the clock repeats,
// else one (moved forward where the clock skips wall).
int passesOf(const OVWallClock& wall, int clock, Pass passes[2])
{
    int late = clock;
    const std::int64_t lateInstant = wall.instantOn(clock, OVZoneNoneHeld, late);
    int early = clock;
    const std::int64_t earlyInstant
        = clock == OVZoneLocal ? wall.instantOn(clock, OVZoneFirstHeld, early) : lateInstant;
    passes[0] = { earlyInstant, early };
    if (earlyInstant == lateInstant)
        return 1;
    passes[1] = { lateInstant, late };
    return 2;
}

OVDate dateAt(const Pass& pass, int micro)
{
    OVDate date;
    date.setTimeT(pass.instant, pass.code);
    return micro ? date + OVDuration(0, 0, micro) : date;
}

// The pass of wall on clock where it has one alone, with no change of the clock near it; false
// where one may lie near.
bool steadyPass(const OVWallClock& wall, int clock, Pass& pass)
{
    pass.code = clock;
    if (clock != OVZoneLocal) {
        pass.instant = wall.instantOn(clock, OVZoneNoneHeld, pass.code);
        return true;
    }
    if (!localClockSteadyAt(wall.wallSeconds(), pass.code))
        return false;
    pass.instant = wall.wallSeconds() - timeZoneOffset(pass.code, true);
    return true;
}

// A slot's ends placed as placeSlot places them where neither lies near a change of its clock:
// each has one pass, no start is moved across a skip, and ends on one clock keep their hours.
// False, placing nothing, where an end on the machine's clock may lie near a change.
bool placeSteadySlot(const OVWallClock& start, const OVWallClock& end, int startClock, int endClock,
    int startMicro, int endMicro, OVDate& placedStart, OVDate& placedEnd)
{
    Pass startPass;
    Pass endPass;
    if (!steadyPass(start, startClock, startPass) || !steadyPass(end, endClock, endPass))
        return false;
    placedStart = dateAt(startPass, startMicro);
    placedEnd = dateAt(endPass, endMicro);
    return true;
}
} // namespace

std::int64_t OVWallClock::wallSeconds() const
{
    return day * daySeconds + second;
}

std::int64_t OVWallClock::secondsOf(const OVDate& date)
{
    const std::int64_t days = DayNumber::daysBeforeYear(date.getYear())
        - DayNumber::daysBeforeYear(1970) + date.getDayOfYear();
    return days * daySeconds + date.getSeconds();
}

int OVWallClock::clockOf(const OVDate& date)
{
    const int code = date.getTimeZone();
    return isMachineZone(code, secondsOf(date)) ? OVZoneLocal : code;
}

OVWallClock OVWallClock::at(std::int64_t instant, int clock)
{
    const int code = clock == OVZoneLocal ? localZoneAt(instant) : clock;
    const std::int64_t wall = instant + timeZoneOffset(code, true);
    return { DayNumber::floorDiv(wall, daySeconds), DayNumber::floorMod(wall, daySeconds) };
}

OVWallClock OVWallClock::of(const OVDate& date)
{
    // Where a date runs on the machine's clock, that clock has the date's own code then: the code
    // alone tells the day and time, with no look-up of the machine's.
    return at(secondsOf(date), date.getTimeZone());
}

std::int64_t OVWallClock::instantOn(int clock, int held, int& code) const
{
    const std::int64_t wall = day * daySeconds + second;
    if (clock == OVZoneLocal)
        return localInstantOf(wall, held, code);
    code = clock;
    return wall - timeZoneOffset(clock, true);
}

OVDate OVWallClock::placedOn(int clock, int held, int micro) const
{
    Pass pass;
    pass.code = clock;
    pass.instant = instantOn(clock, held, pass.code);
    return dateAt(pass, micro);
}

OVDate OVWallClock::placedLike(const OVDate& like, int held) const
{
    return placedOn(clockOf(like), held, like.getMicro());
}

OVDate OVWallClock::after(const OVDate& date, const OVDuration& length)
{
    OVDate later = date + length;
    if (clockOf(date) == OVZoneLocal)
        later.setTimeZone(OVZoneLocal);
    return later;
}

void OVWallClock::placeSlot(const OVWallClock& start, const OVWallClock& end,
    const OVDate& startLike, const OVDate& endLike, OVDate& placedStart, OVDate& placedEnd)
{
    placeSlotOn(start, end, clockOf(startLike), clockOf(endLike), startLike.getMicro(),
        endLike.getMicro(), placedStart, placedEnd);
}

void OVWallClock::placeSlotOn(const OVWallClock& start, const OVWallClock& end, int startClock,
    int endClock, int startMicro, int endMicro, OVDate& placedStart, OVDate& placedEnd)
{
    if (placeSteadySlot(
            start, end, startClock, endClock, startMicro, endMicro, placedStart, placedEnd))
        return;
    Pass starts[2];
    const int startCount = passesOf(start, startClock, starts);
    // A start moved across a skipped hour moves its end by as much on the same clock.
    const std::int64_t skipped
        = at(starts[0].instant, startClock).wallSeconds() - start.wallSeconds();
    OVWallClock endWall = end;
    if (startClock == endClock && skipped > 0)
        endWall.second += skipped;
    Pass ends[2];
    const int endCount = passesOf(endWall, endClock, ends);

    // Later passes first, so that among equals the later one stays.  Ends on different clocks
    // have no hours between them on a clock: each takes its later pass.
    int bestStart = startCount - 1;
    int bestEnd = endCount - 1;
    if (startClock == endClock) {
        const std::int64_t hours = endWall.wallSeconds() - start.wallSeconds() - skipped;
        auto offHours = [&](int s, int e) {
            const std::int64_t length = ends[e].instant - starts[s].instant;
            return length > hours ? length - hours : hours - length;
        };
        for (int s = startCount - 1; s >= 0; --s)
            for (int e = endCount - 1; e >= 0; --e)
                if (offHours(s, e) < offHours(bestStart, bestEnd)) {
                    bestStart = s;
                    bestEnd = e;
                }
    }
    placedStart = dateAt(starts[bestStart], startMicro);
    placedEnd = dateAt(ends[bestEnd], endMicro);
}

void OVWallClock::moveSlot(const OVDate& start, const OVDate& end, const OVWallClock& startWall,
    const OVWallClock& endWall, OVDate& movedStart, OVDate& movedEnd)
{
    OVDate placedStart;
    OVDate placedEnd;
    placeSlot(startWall, endWall, start, end, placedStart, placedEnd);
    if (start < end && !(placedStart < placedEnd))
        placedEnd = after(placedStart, end - start);
    movedStart = placedStart;
    movedEnd = placedEnd;
}

OVDate OVWallClock::steadyOf(const OVDate& date)
{
    if (!date.isValid() || clockOf(date) != OVZoneLocal)
        return date;
    // Made directly rather than by makeTimeZoneCode, whose 0 for "no clock shows it" is also
    // GMT+0's own code.
    const int code = date.getTimeZone();
    const bool daylight = code % 2 != 0;
    const int offset = timeZoneOffset(code, true);
    const int steady = setDaylightSavingBit(2 * (daylight ? offset : offset - 3600), !daylight);
    if (!isExplicitTimeZone(steady))
        return date;
    OVDate onSteady = date;
    onSteady.setTimeZone(steady);
    return onSteady;
}

OVDate OVWallClock::standsFor(const OVDate& date)
{
    if (!date.isValid())
        return date;
    const std::int64_t instant = secondsOf(date);
    // No change of the machine's zone in the day before: no skip moved the date.
    int zone = 0;
    if (localZoneSteady(instant - 26 * std::int64_t { hourSeconds }, instant, zone)
        || !isMachineZone(date.getTimeZone(), instant))
        return date;
    // The offset before the skip shows an hour back after a skip of up to an hour, and 26 hours
    // back after a longer one (a day a zone left out to cross the date line).
    for (const std::int64_t back :
        { std::int64_t { hourSeconds }, 26 * std::int64_t { hourSeconds } }) {
        const int before = localZoneAt(instant - back);
        if (timeZoneOffset(before, true) >= timeZoneOffset(date.getTimeZone(), true))
            continue;
        OVDate skipped = date;
        skipped.setTimeZone(before);
        int code = before;
        if (of(skipped).instantOn(OVZoneLocal, OVZoneNoneHeld, code) == instant)
            return skipped;
    }
    return date;
}

OVDate OVWallClock::endStandsFor(const OVDate& start, const OVDate& end)
{
    if (!start.isValid() || !end.isValid() || end < start || clockOf(start) != clockOf(end))
        return end;
    const std::int64_t onClock = of(end).wallSeconds() - of(start).wallSeconds();
    if (onClock == secondsOf(end) - secondsOf(start))
        return end;
    const OVDate named = standsFor(end);
    if (named.getTimeZone() == end.getTimeZone())
        return end;
    // The skip's first instant is a time shown and typed (03:00 after a skip to 03:00, 02:30 on
    // Lord Howe) as often as one moved there, and any slot across the skip to it shows the
    // hours differ: it stands for itself.
    const OVDate before = end - OVDuration(1);
    return standsFor(before).getTimeZone() == before.getTimeZone() ? end : named;
}

namespace {

// A move of each kind longer than this, with a year to spare, leaves the years a date may hold
// from any date in them: its count is refused before it is added, so that no sum can overflow.
constexpr std::int64_t spanYears = OVDate::lastYear - OVDate::firstYear + 2;
constexpr std::int64_t longestMonths = 12 * spanYears;
constexpr std::int64_t longestDays = 366 * spanYears;
constexpr std::int64_t longestSeconds = daySeconds * longestDays;

// Whether count lies within -longest to longest.
bool isWithin(std::int64_t count, std::int64_t longest)
{
    return count >= -longest && count <= longest;
}

// The calendar part of offset as months (years folded in) and days (weeks folded in); false
// where either is longer than any move that stays within the years.
bool calendarCounts(const OVSlotOffset& offset, std::int64_t& months, std::int64_t& days)
{
    std::int64_t yearMonths = 0;
    std::int64_t weekDays = 0;
    return !__builtin_mul_overflow(offset.years, 12, &yearMonths)
        && !__builtin_add_overflow(yearMonths, offset.months, &months)
        && !__builtin_mul_overflow(offset.weeks, 7, &weekDays)
        && !__builtin_add_overflow(weekDays, offset.days, &days) && isWithin(months, longestMonths)
        && isWithin(days, longestDays);
}

// wall moved by a calendar part of months and days, as a date text's offset moves a date's
// fields, then by clockSeconds on the clock.
OVWallClock calendarMoved(
    OVWallClock wall, std::int64_t months, std::int64_t days, std::int64_t clockSeconds)
{
    std::int64_t year = 0;
    int month = 0;
    int dayOfMonth = 0;
    const std::int64_t epoch = DayNumber::daysBeforeYear(1970);
    DayNumber::civilOfDay(wall.day + epoch, year, month, dayOfMonth);
    const std::int64_t second = wall.second + clockSeconds;
    wall.day = DayNumber::dayOfCivil(year, month + months, dayOfMonth + days) - epoch
        + DayNumber::floorDiv(second, daySeconds);
    wall.second = DayNumber::floorMod(second, daySeconds);
    return wall;
}

// Whether a day and time on a clock lies in the years a date may hold, before it is placed.
bool wallInHeldYears(const OVWallClock& wall)
{
    std::int64_t year = 0;
    int month = 0;
    int dayOfMonth = 0;
    const std::int64_t day = DayNumber::floorDiv(wall.wallSeconds(), daySeconds);
    DayNumber::civilOfDay(day + DayNumber::daysBeforeYear(1970), year, month, dayOfMonth);
    return OVDate::holdsYears(year, year);
}

// A date an offset moves: none leaves the reserved values (not set, never, the beginning).
bool isOrdinary(const OVDate& date)
{
    return date.isValid() && !date.isBeginning();
}

bool refusedYears(std::string& reason)
{
    reason = OVDate::heldYearsReason();
    return false;
}

} // namespace

bool OVWallClock::moveSlotBy(const OVDate& start, const OVDate& end, const OVSlotOffset& offset,
    OVDate& movedStart, OVDate& movedEnd, std::string& reason)
{
    return moveSlotBy(start, end, offset, offset, movedStart, movedEnd, reason);
}

bool OVWallClock::moveSlotBy(const OVDate& start, const OVDate& end,
    const OVSlotOffset& startOffset, const OVSlotOffset& endOffset, OVDate& movedStart,
    OVDate& movedEnd, std::string& reason)
{
    OVDate newStart = start;
    OVDate newEnd = end;
    std::int64_t months = 0;
    std::int64_t days = 0;
    if (startOffset != endOffset || isOrdinary(start) != isOrdinary(end)) {
        OVDate unused;
        if (!moveSlotBy(start, start, startOffset, newStart, unused, reason)
            || !moveSlotBy(end, end, endOffset, unused, newEnd, reason))
            return false;
    } else if (!startOffset.isNone() && isOrdinary(start)) {
        if (!calendarCounts(startOffset, months, days)
            || !isWithin(startOffset.seconds, longestSeconds)
            || !isWithin(startOffset.clockSeconds, longestSeconds))
            return refusedYears(reason);
        if (startOffset.hasCalendarPart()) {
            const OVWallClock startWall
                = calendarMoved(of(start), months, days, startOffset.clockSeconds);
            const OVWallClock endWall = calendarMoved(
                of(endStandsFor(start, end)), months, days, startOffset.clockSeconds);
            if (!wallInHeldYears(startWall) || !wallInHeldYears(endWall))
                return refusedYears(reason);
            moveSlot(start, end, startWall, endWall, newStart, newEnd);
        }
        if (startOffset.seconds != 0) {
            const OVDuration elapsed(static_cast<int>(startOffset.seconds / daySeconds),
                static_cast<int>(startOffset.seconds % daySeconds), 0);
            newStart = after(newStart, elapsed);
            newEnd = after(newEnd, elapsed);
        }
        if (!newStart.isInHeldYears() || !newEnd.isInHeldYears())
            return refusedYears(reason);
    }
    if (!(end < start) && newEnd < newStart) {
        reason = "the start would come after the end";
        return false;
    }
    movedStart = newStart;
    movedEnd = newEnd;
    return true;
}

OVDate OVWallClock::dayStart(const OVDate& date, std::int64_t days)
{
    const OVWallClock midnight = { of(date).day + days, 0 };
    return midnight.placedLike(date, OVZoneFirstHeld);
}

} // namespace Omvari
