// OVWallClock: days and times of day on a zone's clock turned into instants and back.
#include "LibDate/date/ovwallclock.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovtimezone.h"

#include <utility>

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
    int code = clock;
    OVDate date;
    date.setTimeT(instantOn(clock, held, code), code);
    return micro ? date + OVDuration(0, 0, micro) : date;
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
    const OVDate& startLike, const OVDate& endLike, OVDate& placedStart, OVDate& placedEnd,
    int startHeld, int endHeld)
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

    const std::int64_t hours = endWall.wallSeconds() - start.wallSeconds() - skipped;
    int bestStart = startCount - 1;
    int bestEnd = endCount - 1;
    if (startClock == endClock) {
        // Later passes first, so that among equals the later one stays unless a held code wins.
        auto score = [&](int s, int e) {
            const std::int64_t length = ends[e].instant - starts[s].instant;
            const std::int64_t off = length > hours ? length - hours : hours - length;
            const int held = (starts[s].code == startHeld) + (ends[e].code == endHeld);
            return std::make_pair(off, -held);
        };
        for (int s = startCount - 1; s >= 0; --s)
            for (int e = endCount - 1; e >= 0; --e)
                if (score(s, e) < score(bestStart, bestEnd)) {
                    bestStart = s;
                    bestEnd = e;
                }
    } else {
        for (int s = 0; s < startCount; ++s)
            if (starts[s].code == startHeld)
                bestStart = s;
        for (int e = 0; e < endCount; ++e)
            if (ends[e].code == endHeld)
                bestEnd = e;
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

OVDate OVWallClock::dayStart(const OVDate& date, std::int64_t days)
{
    const OVWallClock midnight = { of(date).day + days, 0 };
    return midnight.placedLike(date, OVZoneFirstHeld);
}

} // namespace Omvari
