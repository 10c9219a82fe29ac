// The machine zones the date fuzz targets run under, picked by a byte of the input.
#pragma once

#include "LibDate/date/ovlocale.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iterator>

namespace OvFuzz {

// Universal time and zones with daylight saving on both sides of the equator, and those east of
// +12:00 (Auckland in its summer +13:00, Chatham +12:45 and +13:45, Tonga, Kiritimati).
inline void useMachineZone(std::uint8_t pick)
{
    static const char* const zones[] = { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3",
        "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3",
        "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "<+13>-13", "<+14>-14" };
    static const char* current = nullptr;
    const char* zone = zones[pick % std::size(zones)];
    if (zone == current)
        return;
    current = zone;
    setenv("TZ", zone, 1);
    tzset();
    Omvari::OVLocale::instance().setDefaults();
}

} // namespace OvFuzz
