// Time-zone codes: making, taking apart, naming and resolving them.
#pragma once

#include <string>

namespace Omvari {

class OVDate;

// A zone code is one int: an explicit zone is twice the offset east of
// universal time in seconds, with the lowest bit (added away from zero)
// meaning daylight saving, one more hour.  Offsets reach +-14:00, where the
// easternmost zones lie.  Three special codes name a zone indirectly; they
// fall on +12:30 (no zone in use) and on an offset of no whole minute.
constexpr int OVZoneLocal = 90000; // the machine's zone, daylight saving per date
constexpr int OVZoneKeep = 90001; // the zone the date already has
constexpr int OVZoneDefault = 90002; // the locale's default zone
constexpr int OVZoneOffsetLimit = 14 * 3600; // the largest offset an explicit code holds
constexpr int OVZoneExplicitLimit = 2 * OVZoneOffsetLimit + 1; // its code, with daylight saving

// Whether a code names a zone by its offset: the one test of it, which every
// resolution, name, reader and list goes by.
constexpr bool isExplicitTimeZone(int code)
{
    return code >= -OVZoneExplicitLimit && code <= OVZoneExplicitLimit && code != OVZoneLocal
        && code != OVZoneKeep && code != OVZoneDefault;
}

// offset x 2 plus the daylight-saving bit; with dst and subtractHour the hour
// of daylight saving is taken off the offset first.  0 for an offset that has
// no explicit code (beyond +-14:00, or +12:30).
int makeTimeZoneCode(int offset, bool dst, bool subtractHour);
int setDaylightSavingBit(int code, bool dst);
// Offset in seconds of an explicit code; the daylight hour only with withDst.
int timeZoneOffset(int code, bool withDst);
bool sameStandardZone(int a, int b);

// Whether the machine's rules put noon of that local day (day and month
// 0-based) into daylight saving.
bool isDaylightSaving(int day, int month, int year);
// Whether the machine is in daylight saving now; asked once per process.
bool systemIsDaylightSaving();

// Display name of a code, such as "GMT+01 DST" or "Keep (GMT+01)".
std::string timeZoneName(int code, int other);
// The explicit code that date gets when code is asked for.
int resolveTimeZone(int code, const OVDate& date);

} // namespace Omvari
