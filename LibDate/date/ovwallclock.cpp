// OVWallClock: days and times of day on a zone's clock turned into instants and back.
#include "LibDate/date/ovwallclock.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

namespace {
constexpr std::int64_t daySeconds = 86400;
} // namespace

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

OVDate OVWallClock::dayStart(const OVDate& date, std::int64_t days)
{
    const OVWallClock midnight = { of(date).day + days, 0 };
    return midnight.placedLike(date, OVZoneFirstHeld);
}

} // namespace Omvari
