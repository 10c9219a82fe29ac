// The date fuzz targets' machines: a zone with daylight saving the input picks, and instants on
// the days its clocks change.
#pragma once

#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace OvFuzz {

// Daylight saving of an hour north and south, west and east, with a standard offset of half an
// hour, and of half an hour; universal time, which has none; and the zones east of +12:00
// (Auckland in its summer +13:00, Chatham +12:45 and +13:45, Tonga, Kiritimati).
constexpr const char* machineZones[] = { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3",
    "EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3", "NST3:30NDT,M3.2.0,M11.1.0",
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3",
    "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "<+13>-13", "<+14>-14" };

// Puts the process in the zone pick chooses, the locale's system defaults read again when it
// changes.
inline void pickMachineZone(std::uint8_t pick)
{
    const char* zone = machineZones[pick % (sizeof machineZones / sizeof machineZones[0])];
    const char* current = std::getenv("TZ");
    if (current && std::strcmp(current, zone) == 0)
        return;
    setenv("TZ", zone, 1);
    Omvari::rereadMachineZone();
    Omvari::OVLocale::instance().setDefaults();
}

// An instant within a day either side of a day of universal time on which the machine's zone
// changes, in a year from 1971 to 2100 and at a time the bits pick; false in a zone that never
// changes.
inline bool instantOnChangeDay(std::uint64_t bits, std::int64_t& instant)
{
    constexpr std::int64_t day = 86400;
    // About the 1st of January of the year, in days from 1970.
    const std::int64_t year = 365 + std::int64_t(bits % 130) * 36524 / 100;
    bits /= 130;
    std::int64_t changes[4];
    int found = 0;
    for (std::int64_t d = year; d < year + 366 && found < 4; ++d) {
        if (Omvari::localZoneAt(d * day) != Omvari::localZoneAt(d * day + day - 1))
            changes[found++] = d * day;
    }
    if (found == 0)
        return false;
    instant = changes[bits % found] + std::int64_t(bits / found % (3 * day)) - day;
    return true;
}

// The same, picked by the last eight bytes of an input.
inline bool instantOnChangeDay(const std::uint8_t* data, std::size_t size, std::int64_t& instant)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        bits = bits << 8 | data[size - 1 - i];
    return instantOnChangeDay(bits, instant);
}

} // namespace OvFuzz
