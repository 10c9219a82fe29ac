// Test table: dues that only their zone tells apart, and the machines the dialogs are tried on.
#pragma once

#include "LibDate/date/ovdate.h"
#include "tests/LibDate/zonescope.h"

#include <vector>

namespace OvZoneDues {

// A due, the zone code it is held in, and the machine whose own zone that is.
struct ZoneDue
{
    int zone;
    Omvari::OVDate due;
    const char* home;
    // The machines the due is tried on: its home, where its text leaves the zone out, and one
    // elsewhere, where the text names it.
    std::vector<const char*> machines() const
    {
        return { home, home == Omvari::tzBerlin ? Omvari::tzNewYork : Omvari::tzBerlin };
    }
};

// In the hour that autumn repeats, a due at its first or its second 01:30 (New York), 02:30
// (Berlin, Auckland) or 03:00 (Chatham) differs from the other only by its daylight-saving state;
// Tonga and Kiritimati lie east of +12:00 all year.
inline std::vector<ZoneDue> dues()
{
    using namespace Omvari;
    const auto at = [](const char* home, int month, int day, int hour, int minute, int zone) {
        return ZoneDue { zone, OVDate(2040, month, day, hour, minute, 0, 0, zone), home };
    };
    return {
        at(tzNewYork, 10, 3, 1, 30, -36001), // 4 November 2040 01:30 EDT
        at(tzNewYork, 10, 3, 1, 30, -36000), // an hour later, 01:30 EST
        at(tzBerlin, 9, 27, 2, 30, 7201), // 28 October 2040 02:30 CEST
        at(tzBerlin, 9, 27, 2, 30, 7200), // an hour later, 02:30 CET
        at(tzAuckland, 3, 0, 2, 30, 86401), // 1 April 2040 02:30 NZDT
        at(tzAuckland, 3, 0, 2, 30, 86400), // an hour later, 02:30 NZST
        at(tzChatham, 3, 0, 3, 0, 91801), // 1 April 2040 03:00 on Chatham, +13:45
        at(tzChatham, 3, 0, 3, 0, 91800), // an hour later, 03:00 at +12:45
        at(tzTonga, 3, 0, 3, 0, 93600), // 1 April 2040 03:00 in Tonga
        at(tzKiritimati, 3, 0, 3, 0, 100800), // 1 April 2040 03:00 on Kiritimati
    };
}

} // namespace OvZoneDues
