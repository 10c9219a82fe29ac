// Time-zone codes, the machine's daylight-saving probes, zone names and resolution.
#include "LibDate/date/ovtimezone.h"

#include <cstdlib>
#include <ctime>

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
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
    if (offset < -OVZoneExplicitLimit || offset > OVZoneExplicitLimit)
        return 0;
    const int code = offset * 2;
    return dst ? setDaylightSavingBit(code, true) : code;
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

bool isDaylightSaving(int day, int month, int year)
{
    std::tm local {};
    local.tm_mday = day + 1;
    local.tm_mon = month;
    local.tm_year = (year <= 1900 ? 1970 : year) - 1900;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    if (std::mktime(&local) == static_cast<std::time_t>(-1) && local.tm_isdst < 0)
        return false;
    return local.tm_isdst > 0;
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
    // The settings page also lists +-12:00 with daylight saving, one step
    // beyond the explicit range; those are named like explicit codes.
    if (code < -OVZoneExplicitLimit - 1 || code > OVZoneExplicitLimit + 1)
        return timeZoneName(localeDefaultZone(), OVZoneKeep);
    return explicitZoneName(code);
}

int resolveTimeZone(int code, const OVDate& date)
{
    // Straight-line rather than a loop: every path ends on an explicit code,
    // whatever the date's or the locale's zone holds.
    if (code == OVZoneKeep && date.getTimeZone() != OVZoneKeep)
        code = date.getTimeZone();
    if (code != OVZoneLocal && !isExplicitTimeZone(code))
        code = localeDefaultZone();
    if (isExplicitTimeZone(code))
        return code;
    int year = 0, month = 0, day = 0;
    splitDayOfYear(date.getDayOfYear(), date.getYear(), year, month, day);
    const int local = OVLocale::instance().getLocalTimeZone();
    return setDaylightSavingBit(local, isDaylightSaving(day, month, year));
}

} // namespace Omvari
