// Time-zone codes, the machine's daylight-saving probes, zone names and resolution.
#include "LibDate/date/ovtimezone.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>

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
    if (offset < -OVZoneOffsetLimit || offset > OVZoneOffsetLimit)
        return 0;
    const int code = setDaylightSavingBit(offset * 2, dst);
    return isExplicitTimeZone(code) ? code : 0;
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

bool probeDaylightSaving(int day, int month, int year)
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

} // namespace

// mktime reads the zone again on every call (without TZ set, glibc looks at /etc/localtime each
// time), and opening or recalculating a plan asks about the same few hundred days tens of
// thousands of times: each thread keeps the answers for as long as TZ stays the same.
bool isDaylightSaving(int day, int month, int year)
{
    if (day < 0 || day > 31 || month < 0 || month > 11)
        return probeDaylightSaving(day, month, year);
    struct Probes
    {
        bool hadZone = false; // whether TZ was set when the answers were kept
        std::string zone; // TZ then
        std::unordered_map<std::int64_t, bool> days; // by year, month and day
    };
    thread_local Probes probes;
    const char* zone = std::getenv("TZ");
    if ((zone != nullptr) != probes.hadZone || (zone && probes.zone != zone)) {
        probes.days.clear();
        probes.hadZone = zone != nullptr;
        probes.zone = zone ? zone : "";
    }
    const std::int64_t key = (static_cast<std::int64_t>(year) * 12 + month) * 32 + day;
    const auto found = probes.days.find(key);
    if (found != probes.days.end())
        return found->second;
    const bool answer = probeDaylightSaving(day, month, year);
    probes.days.emplace(key, answer);
    return answer;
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
