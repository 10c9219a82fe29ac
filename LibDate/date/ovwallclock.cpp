// OVWallClock: days and times of day on a zone's clock turned into instants and back.
#include "LibDate/date/ovwallclock.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

namespace {
constexpr std::int64_t daySeconds = 86400;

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
    return at(secondsOf(date), clockOf(date));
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
    const int startClock = clockOf(startLike);
    const int endClock = clockOf(endLike);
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
    placedStart = dateAt(starts[bestStart], startLike.getMicro());
    placedEnd = dateAt(ends[bestEnd], endLike.getMicro());
}

void OVWallClock::moveSlotDays(
    const OVDate& start, const OVDate& end, std::int64_t days, OVDate& movedStart, OVDate& movedEnd)
{
    moveSlot(start, end, of(start).plusDays(days), of(end).plusDays(days), movedStart, movedEnd);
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
    const int code = date.getTimeZone();
    const bool daylight = code % 2 != 0;
    const int steady = makeTimeZoneCode(timeZoneOffset(code, true), !daylight, !daylight);
    if (steady == 0)
        return date;
    OVDate onSteady = date;
    onSteady.setTimeZone(steady);
    return onSteady;
}

OVDate OVWallClock::dayStart(const OVDate& date, std::int64_t days)
{
    const OVWallClock midnight = { of(date).day + days, 0 };
    return midnight.placedLike(date, OVZoneFirstHeld);
}

} // namespace Omvari
