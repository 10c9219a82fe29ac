// Time-zone codes: making, taking apart, naming and resolving them.
#pragma once

#include <cstdint>
#include <string>

namespace Omvari {

class OVDate;

// A zone code is one int: an explicit zone is twice the offset east of
// universal time in seconds, with the lowest bit (added away from zero)
// meaning daylight saving, one more hour.  Standard offsets reach +-14:00,
// where the easternmost and westernmost zones lie; a clock's offset, daylight
// saving's hour included, stays within them too.  Three special codes name a
// zone indirectly; they fall on +12:30 (no zone in use) and on an offset of no
// whole minute.
constexpr int OVZoneLocal = 90000; // the machine's zone, as its rules give each instant
constexpr int OVZoneKeep = 90001; // the zone the date already has
constexpr int OVZoneDefault = 90002; // the locale's default zone
// Where a held zone picks one of the two hours a change repeats: none held takes the later one,
// and the first held the earlier one, where a day's first instant lies.
constexpr int OVZoneNoneHeld = OVZoneLocal;
constexpr int OVZoneFirstHeld = OVZoneKeep;
constexpr int OVZoneOffsetLimit = 14 * 3600; // the largest standard offset an explicit code holds
// The explicit code farthest from zero: +-14:00 with daylight saving's bit.
constexpr int OVZoneExplicitLimit = 2 * OVZoneOffsetLimit + 1;

// Whether a code names a zone by its offset: every code a plan may hold, which every
// resolution, name and stored form goes by.  It includes the codes whose daylight-saving hour
// passes +14:00 ("GMT+14 DST", +15:00; "GMT+13:45 DST"): no clock shows them, but plans written
// when the zone list offered them hold them, and such a date keeps its offset and its code.
constexpr bool isExplicitTimeZone(int code)
{
    return code >= -OVZoneExplicitLimit && code <= OVZoneExplicitLimit && code != OVZoneLocal
        && code != OVZoneKeep && code != OVZoneDefault;
}

// Whether a clock can show the zone of a code: explicit, and its offset, daylight saving's hour
// included, within +-14:00.  The one test of what may be chosen or typed now: the zone list,
// the zone editor and every typed date go by it; a code held from before that fails it still
// reads as explicit, and the user is told when the plan opens.
constexpr bool isClockZone(int code)
{
    const int offsetWithDst = code / 2 + (code % 2 != 0 ? 3600 : 0);
    return isExplicitTimeZone(code) && offsetWithDst <= OVZoneOffsetLimit;
}

// offset x 2 plus the daylight-saving bit; with dst and subtractHour the hour
// of daylight saving is taken off the offset first.  0 for an offset that no
// clock shows (isClockZone: beyond +-14:00 with daylight saving's hour, or +12:30).
int makeTimeZoneCode(int offset, bool dst, bool subtractHour);
int setDaylightSavingBit(int code, bool dst);
// Offset in seconds of an explicit code; the daylight hour only with withDst.
int timeZoneOffset(int code, bool withDst);
bool sameStandardZone(int a, int b);

// Reads the machine's zone setting (TZ) again, as tzset does, and forgets the zones kept under the
// old one, in every thread.  Whoever changes TZ calls it (OVLocale::setDefaults does): the
// lookups below read the setting only after it, never on their own.
void rereadMachineZone();
// The machine's zone at an instant (seconds since 1970, universal time): the code of the offset
// and daylight-saving state its rules give that instant.  Daylight saving of other than an hour
// (half an hour on Lord Howe Island) is carried as the hour's bit on the standard offset the hour
// completes, as makeTimeZoneCode with subtractHour makes it: +11:00 in daylight saving is
// "GMT+10 DST", which reads as +11:00 on every machine, as every code written before reads as it
// did.  An instant in a year up to 1900 takes the zone of its day and time in 1970.
int localZoneAt(std::int64_t seconds);
// Whether the machine's rules put that instant into daylight saving.
bool isDaylightSaving(std::int64_t seconds);
// The instant at which the machine's clock shows wallClock (local fields counted in seconds
// since 1970 as if they were universal time).  In the hour a change repeats, the one whose code
// is held (the earlier one for OVZoneFirstHeld), else the later one, whatever the sign of the
// change; in the hour a change skips, the
// fields are read with the offset before the change, which moves them forward by the change as
// mktime does.  zone is set to the machine's zone at that instant.  Wall-clock arithmetic goes
// through OVWallClock (ovwallclock.h), which calls this.
std::int64_t localInstantOf(std::int64_t wallClock, int held, int& zone);
// Whether no change of the machine's zone lies near wallClock (counted as for localInstantOf):
// then its clock shows that day and time once, at the wall clock less the offset of zone, the
// code it has then and all around, which is set.  False where a change may lie near, for
// localInstantOf to decide.
bool localClockSteadyAt(std::int64_t wallClock, int& zone);
// Whether the machine's zone is one code, which is set in zone, from instant from to until
// (seconds since 1970), with no change between; false where one may lie between.
bool localZoneSteady(std::int64_t from, std::int64_t until, int& zone);
// Whether a date of code at instant is in the machine's own zone: code is the machine's code at
// that instant, offset and daylight saving both.  The one test of it: a date that passes runs
// on the machine's clock, one that fails keeps its own offset.
bool isMachineZone(int code, std::int64_t instant);
// Whether the machine is in daylight saving now; asked once per process.
bool systemIsDaylightSaving();

// Display name of a code, such as "GMT+01 DST" or "Keep (GMT+01)".
std::string timeZoneName(int code, int other);
// The zone code stands for on date: an explicit code, or OVZoneLocal where it asks for the
// machine's zone, which depends on the instant.
int askedTimeZone(int code, const OVDate& date);
// The explicit code that date gets when code is asked for: the machine's zone is the one its
// rules give the date's instant.
int resolveTimeZone(int code, const OVDate& date);

} // namespace Omvari
