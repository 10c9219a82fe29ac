// Date formatting: the relative parts, then every code replaced in a fixed order.
#include "LibDate/date/ovdateformat.h"

#include <functional>
#include <utility>

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

namespace {
// The format pieces that depend on how far the date lies from today.
struct RelativeParts
{
    std::string m_day; // "%F": weekday and as much of the date as needed
    std::string m_shortDay; // "%c": the date alone, or the weekday within this week
    std::string m_time; // "%t": time, with seconds only when they are not 0
    std::string m_dayTime; // "%C": the time alone today, else day part and time
};

RelativeParts relativeParts(const OVDateDetails& date, const OVDateDetails& now)
{
    const OVLocale& locale = OVLocale::instance();
    RelativeParts parts;
    parts.m_time = locale.getTimeFormat(date.m_second == 0);
    if (date.m_year != now.m_year) {
        parts.m_shortDay = locale.getDayFormat(false);
        parts.m_day = "%a " + parts.m_shortDay;
    } else if (date.m_weekYear != now.m_weekYear) {
        parts.m_shortDay = locale.getDayFormat(true);
        parts.m_day = "%a " + parts.m_shortDay;
    } else if (date.m_dayYear != now.m_dayYear) {
        parts.m_shortDay = "%a";
        parts.m_day = "%a ";
    } else {
        parts.m_shortDay = "%a";
        parts.m_day = "%a";
        parts.m_dayTime = parts.m_time;
        return parts;
    }
    parts.m_dayTime = parts.m_day + " " + parts.m_time;
    return parts;
}

// "%y": two digits while they read back as the date's own year, else the
// year in full, so that a date shown in a two-digit-year format (2040, 1936,
// 99) is read back as itself rather than moved a century.
std::string shortYear(int year, int currentYear)
{
    const int digits = DayNumber::floorMod(year, 100);
    if (yearOfTwoDigits(digits, currentYear) == year)
        return formatString("%02d", digits);
    return formatString("%04d", year);
}

int twelveHour(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

// Whether a text of the date, shown as shown, may leave its zone out: read
// without one, it is the instant the machine's clock shows, in the zone the
// machine has then, which must be the date's own.  In the hour that autumn
// repeats (01:30 EDT, then 01:30 EST) the earlier one is not, nor is a date
// whose zone keeps a daylight-saving state its instant does not have; their
// zones are named.
bool leavesZoneOut(const OVDate& date, const OVDateDetails& shown)
{
    const OVDate read(shown.m_year, shown.m_month, shown.m_dayMonth, shown.m_hour, shown.m_minute,
        shown.m_second, shown.m_micro, OVZoneLocal);
    return read == date;
}

// The zone codes: hidden when a text without them reads back in the date's
// own zone, else named.
std::string replaceZone(std::string text, const OVDate& date, const OVDateDetails& shown)
{
    const std::string name = timeZoneName(date.getTimeZone(), OVZoneKeep);
    if (leavesZoneOut(date, shown)) {
        text = replaceText(text, " %z", "");
        text = replaceText(text, "%z", "");
    } else {
        text = replaceText(text, "%z", name);
    }
    return replaceText(text, "%Z", name);
}

// Writes value at out as printf's "%0*d" writes it: at least width characters,
// the sign counted, zeros after the sign; gives the end of what it wrote.
char* putPadded(char* out, int value, int width)
{
    char digits[12];
    int count = 0;
    long long rest = value < 0 ? -static_cast<long long>(value) : value;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (value < 0) {
        *out++ = '-';
        --width;
    }
    for (; width > count; --width)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// A stored form (storedDayFormat, storedDateTimeFormat) written straight from
// the date's fields, as the code table writes it: it holds no locale part and
// nothing relative to today, and imports and forms write one per value.
std::string formatStoredDate(const OVDate& date, bool withTime)
{
    const OVDateDetails d(date, OVZoneKeep);
    char text[64];
    char* end = putPadded(text, d.m_year, 4);
    *end++ = '-';
    end = putPadded(end, d.m_month + 1, 2);
    *end++ = '-';
    end = putPadded(end, d.m_dayMonth + 1, 2);
    if (withTime) {
        *end++ = ' ';
        end = putPadded(end, d.m_hour, 2);
        *end++ = ':';
        end = putPadded(end, d.m_minute, 2);
        *end++ = ':';
        end = putPadded(end, d.m_second, 2);
    }
    std::string stored(text, end);
    if (withTime && !leavesZoneOut(date, d))
        stored += ' ' + timeZoneName(date.getTimeZone(), OVZoneKeep);
    return stored;
}
} // namespace

std::string formatDate(const OVDate& date, const std::string& format)
{
    if (!date.isValid())
        return std::string();
    if (format == storedDateTimeFormat || format == storedDayFormat)
        return formatStoredDate(date, format == storedDateTimeFormat);
    const OVLocale& locale = OVLocale::instance();
    const OVDateDetails d(date, OVZoneKeep);
    const OVDateDetails now(OVDate::now(), OVZoneKeep);
    const RelativeParts parts = relativeParts(d, now);

    // Each code is replaced throughout before the next, so the layouts
    // inserted by the first rows are expanded by the later ones.
    const std::pair<const char*, std::function<std::string()>> codes[] = {
        { "%D", [&] { return locale.getDayFormat(false); } },
        { "%E", [&] { return locale.getDayFormat(false); } },
        { "%T", [&] { return locale.getTimeFormat(false); } },
        { "%F", [&] { return parts.m_day; } },
        { "%C", [&] { return parts.m_dayTime; } },
        { "%t", [&] { return parts.m_time; } },
        { "%c", [&] { return parts.m_shortDay; } },
        { "%a", [&] { return locale.getDayName(d.m_dayWeek, true); } },
        { "%A", [&] { return locale.getDayName(d.m_dayWeek, false); } },
        { "%b", [&] { return locale.getMonthName(d.m_month, true); } },
        { "%B", [&] { return locale.getMonthName(d.m_month, false); } },
        { "%d", [&] { return formatString("%02d", d.m_dayMonth + 1); } },
        { "%e", [&] { return formatString("%2d", d.m_dayMonth + 1); } },
        { "%H", [&] { return formatString("%02d", d.m_hour); } },
        { "%I", [&] { return formatString("%02d", twelveHour(d.m_hour)); } },
        { "%j", [&] { return formatString("%03d", d.m_dayYear + 1); } },
        { "%k", [&] { return formatString("%02d", d.m_hour); } },
        { "%l", [&] { return formatString("%2d", twelveHour(d.m_hour)); } },
        { "%m", [&] { return formatString("%02d", d.m_month + 1); } },
        { "%M", [&] { return formatString("%02d", d.m_minute); } },
        { "%n", [&] { return std::string("\n"); } },
        { "%p", [&] { return std::string(d.m_hour < 12 ? "AM" : "PM"); } },
        { "%P", [&] { return std::string(d.m_hour < 12 ? "am" : "pm"); } },
        { "%s", [&] { return formatString("%lld", static_cast<long long>(date.toTimeT())); } },
        { "%S", [&] { return formatString("%02d", d.m_second); } },
        { "%u", [&] { return formatString("%d", d.m_dayWeek == 0 ? 7 : d.m_dayWeek); } },
        { "%U", [&] { return formatString("%02d.%06d", d.m_second, d.m_micro); } },
        { "%w", [&] { return formatString("%d", d.m_dayWeek); } },
        { "%W", [&] { return formatString("%03d", d.m_weekYear); } },
        { "%y", [&] { return shortYear(d.m_year, now.m_year); } },
        { "%Y", [&] { return formatString("%04d", d.m_year); } },
    };
    std::string text = format.empty() ? locale.getDateFormat() : format;
    for (const auto& [code, value] : codes) {
        if (text.find(code) != std::string::npos)
            text = replaceText(text, code, value());
    }
    return replaceZone(text, date, d);
}

std::string enteredDateFormat(bool withTime)
{
    const OVLocale& locale = OVLocale::instance();
    return replaceText(withTime ? locale.getDateFormat() : locale.getDayFormat(false), "%y", "%Y");
}

std::string OVDate::format(const std::string& format) const
{
    return formatDate(*this, format);
}

} // namespace Omvari
