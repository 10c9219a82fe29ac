// Time-zone codes, the machine's daylight-saving probes, zone names and resolution.
#include "LibDate/date/ovtimezone.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"

namespace Omvari {

namespace {
constexpr int hourSeconds = 3600;

bool hasDaylightBit(int code)
{
    return code % 2 != 0;
}

// The locale's default zone, trusted only when it is one the resolution can end on.
int localeDefaultZone()
{
    const int zone = OVLocale::instance().getTimeZone();
    return isExplicitTimeZone(zone) ? zone : OVZoneLocal;
}

std::string explicitZoneName(int code)
{
    const int offset = code / 2;
    const char sign = offset < 0 ? '-' : '+';
    const int magnitude = std::abs(offset);
    const int hours = magnitude / 3600;
    const int minutes = magnitude % 3600 / 60;
    const int seconds = magnitude % 60;
    std::string name;
    if (offset == 0)
        name = "GMT";
    else if (minutes == 0)
        name = formatString("GMT%c%02d", sign, hours);
    else if (seconds == 0)
        name = formatString("GMT%c%02d:%02d", sign, hours, minutes);
    else
        name = formatString("GMT%c%02d:%02d:%02d", sign, hours, minutes, seconds);
    return hasDaylightBit(code) ? name + " DST" : name;
}
} // namespace

int makeTimeZoneCode(int offset, bool dst, bool subtractHour)
{
    if (dst && subtractHour)
        offset -= hourSeconds;
    if (offset < -OVZoneOffsetLimit || offset > OVZoneOffsetLimit)
        return 0;
    const int code = setDaylightSavingBit(offset * 2, dst);
    return isClockZone(code) ? code : 0;
}

int setDaylightSavingBit(int code, bool dst)
{
    if (hasDaylightBit(code) == dst)
        return code;
    if (dst)
        return code >= 0 ? code + 1 : code - 1;
    return code > 0 ? code - 1 : code + 1;
}

int timeZoneOffset(int code, bool withDst)
{
    const int offset = code / 2;
    return withDst && hasDaylightBit(code) ? offset + hourSeconds : offset;
}

bool sameStandardZone(int a, int b)
{
    return a / 2 == b / 2;
}

namespace {

constexpr std::int64_t daySeconds = 86400;
// Beyond every offset from universal time a zone has had: the instant a wall clock shows lies
// within this of the wall clock read as universal time.
constexpr std::int64_t widestOffset = 16 * 3600;

// The machine's zone over one day of universal time: the code at its start and, where its
// offset or daylight saving changes within the day, the second of the change and the code after
// it.  Rules change a zone at most once a day.
struct DayZones
{
    int first = 0; // the code from the day's start
    std::int64_t changeAt = daySeconds; // seconds into the day of the change; daySeconds: none
    int then = 0; // the code from changeAt on
};

// The code the machine's rules give an instant; its standard zone where they give none.
int probeZone(std::int64_t seconds)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (localtime_r(&instant, &local) == nullptr)
        return setDaylightSavingBit(OVLocale::instance().getLocalTimeZone(), false);
    return makeTimeZoneCode(static_cast<int>(local.tm_gmtoff), local.tm_isdst > 0, true);
}

// A day (from 1970) in a year up to 1900 is judged as its day and month in 1970: zone rules
// begin later, and what a machine says of such years is its local mean time.
std::int64_t judgedDay(std::int64_t day)
{
    const std::int64_t epoch = DayNumber::daysBeforeYear(1970);
    if (day >= DayNumber::daysBeforeYear(1901) - epoch)
        return day;
    std::int64_t year = 0;
    int month = 0, dayOfMonth = 0;
    DayNumber::civilOfDay(day + epoch, year, month, dayOfMonth);
    return DayNumber::dayOfCivil(1970, month, dayOfMonth) - epoch;
}

DayZones probeDay(std::int64_t day)
{
    const std::int64_t start = judgedDay(day) * daySeconds;
    DayZones zones;
    zones.first = probeZone(start);
    zones.then = probeZone(start + daySeconds - 1);
    if (zones.then == zones.first)
        return zones;
    // The last second of the old zone and the first of the new bracket the change.
    std::int64_t before = 0, after = daySeconds - 1;
    while (after - before > 1) {
        const std::int64_t middle = (before + after) / 2;
        if (probeZone(start + middle) == zones.first)
            before = middle;
        else
            after = middle;
    }
    zones.changeAt = after;
    return zones;
}

// Counts the times the machine's zone setting has been read again (rereadMachineZone): a lookup
// compares it with the count its answers were kept under, rather than reading TZ, which scans
// the whole environment.
std::atomic<unsigned> machineZoneReads { 0 };

// The machine's zones by day of universal time.  Opening or recalculating a plan asks about the
// same few hundred days tens of thousands of times, and each answer of the C library is taken
// under its lock: each thread keeps the answers until the zone setting is read again.
class MachineZones
{
public:
    // This thread's answers, forgotten when the zone setting has been read again since.
    static MachineZones& current()
    {
        thread_local MachineZones zones;
        const unsigned reads = machineZoneReads.load(std::memory_order_acquire);
        if (reads != zones.m_reads) {
            zones.m_days.clear();
            for (Recent& recent : zones.m_recent)
                recent.held = false;
            zones.m_reads = reads;
        }
        return zones;
    }

    int at(std::int64_t seconds)
    {
        const std::int64_t day = DayNumber::floorDiv(seconds, daySeconds);
        const DayZones& zones = zonesOf(day);
        return seconds - day * daySeconds < zones.changeAt ? zones.first : zones.then;
    }

    bool steadyAround(std::int64_t wallClock, int& zone)
    {
        // Every instant that could show the wall clock, and every one instantOf asks about, lies
        // within these: one code over all of them decides alone.
        return steadyOver(wallClock - widestOffset, wallClock + widestOffset, zone);
    }

    bool steadyOver(std::int64_t from, std::int64_t until, int& zone)
    {
        const std::int64_t first = DayNumber::floorDiv(from, daySeconds);
        const std::int64_t last = DayNumber::floorDiv(until, daySeconds);
        for (std::int64_t day = first; day <= last; ++day) {
            const DayZones& zones = zonesOf(day);
            if (zones.changeAt != daySeconds || (day != first && zones.first != zone))
                return false;
            zone = zones.first;
        }
        return true;
    }

    std::int64_t instantOf(std::int64_t wallClock, int held, int& zone)
    {
        // The zones before and after any change that could make or take the wall clock.
        const int before = at(wallClock - widestOffset);
        const int after = at(wallClock + widestOffset);
        const std::int64_t early = wallClock - timeZoneOffset(before, true);
        // The same zone either side (no change within the day or so around it): the wall
        // clock's own.
        if (after == before) {
            zone = before;
            return early;
        }
        const std::int64_t late = wallClock - timeZoneOffset(after, true);
        const bool earlyShows = at(early) == before;
        const bool lateShows = at(late) == after;
        // In the repeated hour both show it, and the held code picks (the later without one);
        // in the skipped one neither does, and the offset before the change reads it.
        const bool lateChosen
            = earlyShows ? lateShows && held != before && held != OVZoneFirstHeld : lateShows;
        zone = lateChosen ? after : at(early);
        return lateChosen ? late : early;
    }

private:
    // A day's answer kept at hand: a placement asks about the days either side of its wall
    // clock, and a walk over the days asks about each of them again and again.
    struct Recent
    {
        bool held = false;
        std::int64_t day = 0;
        DayZones zones;
    };

    const DayZones& zonesOf(std::int64_t day)
    {
        // Four days by the low bits of their number: the two a placement asks, a day or two
        // apart, never share a place.
        Recent& recent = m_recent[static_cast<std::size_t>(day & 3)];
        if (recent.held && recent.day == day)
            return recent.zones;
        auto found = m_days.find(day);
        if (found == m_days.end())
            found = m_days.emplace(day, probeDay(day)).first;
        recent = { true, day, found->second };
        return recent.zones;
    }

    unsigned m_reads = 0; // machineZoneReads when the answers were kept
    std::unordered_map<std::int64_t, DayZones> m_days; // by day from 1970
    Recent m_recent[4]; // the days asked last
};

} // namespace

void rereadMachineZone()
{
    tzset();
    machineZoneReads.fetch_add(1, std::memory_order_acq_rel);
}

int localZoneAt(std::int64_t seconds)
{
    return MachineZones::current().at(seconds);
}

bool isDaylightSaving(std::int64_t seconds)
{
    return hasDaylightBit(localZoneAt(seconds));
}

std::int64_t localInstantOf(std::int64_t wallClock, int held, int& zone)
{
    return MachineZones::current().instantOf(wallClock, held, zone);
}

bool localClockSteadyAt(std::int64_t wallClock, int& zone)
{
    return MachineZones::current().steadyAround(wallClock, zone);
}

bool localZoneSteady(std::int64_t from, std::int64_t until, int& zone)
{
    return MachineZones::current().steadyOver(from, until, zone);
}

bool isMachineZone(int code, std::int64_t instant)
{
    return localZoneAt(instant) == code;
}

bool systemIsDaylightSaving()
{
    // Function-local statics are initialised once, safely for every thread.
    static const bool answer = [] {
        const std::time_t now = static_cast<std::time_t>(OVClock::nowSeconds());
        std::tm local {};
        return localtime_r(&now, &local) != nullptr && local.tm_isdst > 0;
    }();
    return answer;
}

std::string timeZoneName(int code, int other)
{
    if (code == OVZoneLocal)
        return "Local Time";
    if (code == OVZoneKeep) {
        if (other == OVZoneLocal || isExplicitTimeZone(other))
            return "Keep (" + timeZoneName(other, OVZoneKeep) + ")";
        return "Keep";
    }
    if (!isExplicitTimeZone(code))
        return timeZoneName(localeDefaultZone(), OVZoneKeep);
    return explicitZoneName(code);
}

int askedTimeZone(int code, const OVDate& date)
{
    // Straight-line rather than a loop: every path ends on an explicit code or the machine's
    // zone, whatever the date's or the locale's zone holds.
    if (code == OVZoneKeep && date.getTimeZone() != OVZoneKeep)
        code = date.getTimeZone();
    if (code != OVZoneLocal && !isExplicitTimeZone(code))
        code = localeDefaultZone();
    return code;
}

int resolveTimeZone(int code, const OVDate& date)
{
    code = askedTimeZone(code, date);
    return code == OVZoneLocal ? localZoneAt(date.toTimeT()) : code;
}

} // namespace Omvari
