// The Date Formats of the settings page, one at a time, and days written in the one in force as a
// user types them.
#pragma once

#include "LibDate/date/ovlocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace OvDateFormatTest {

// Puts back the Date Format in force when it was made, also after a failure: the locale is the
// process's, and the next test finds it as it was.
class DateFormatScope
{
public:
    DateFormatScope() = default;
    DateFormatScope(const DateFormatScope&) = delete;
    DateFormatScope& operator=(const DateFormatScope&) = delete;
    ~DateFormatScope() { Omvari::OVLocale::instance().setDateFormat(m_saved); }

    // The number of Date Formats, and each one's name as the settings page shows it.
    static int count() { return static_cast<int>(Omvari::OVLocale::dateFormatTable().size()); }
    static std::string name(int format)
    {
        return Omvari::OVLocale::dateFormatTable()[format].m_display;
    }

private:
    int m_saved = Omvari::OVLocale::instance().getDateFormatIndex();
};

// Runs check under each Date Format in turn, the format's name in the trace of every failure, and
// puts back the one in force before.
template <typename Check> void forEachDateFormat(Check check)
{
    DateFormatScope scope;
    for (int format = 0; format < DateFormatScope::count(); ++format) {
        SCOPED_TRACE(DateFormatScope::name(format));
        Omvari::OVLocale::instance().setDateFormat(format);
        check();
    }
}

// The day (month 1 to 12) written in the Date Format in force, as a user types it, whether or
// not it names a date ("31/04/27", "Apr 31, 2027"): a two-digit year is the year's last two
// digits.
inline std::string writtenDay(int day, int month, int year)
{
    const Omvari::OVLocale& locale = Omvari::OVLocale::instance();
    const std::string format
        = Omvari::OVLocale::dateFormatTable()[locale.getDateFormatIndex()].m_dayFormat;
    const auto twoDigits = [](int value) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", value % 100);
        return std::string(text);
    };
    std::string text;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 == format.size()) {
            text += format[at];
            continue;
        }
        const char code = format[++at];
        if (code == 'd')
            text += twoDigits(day);
        else if (code == 'm')
            text += twoDigits(month);
        else if (code == 'b')
            text += locale.getMonthName(month - 1, true);
        else if (code == 'Y')
            text += std::to_string(year);
        else if (code == 'y')
            text += twoDigits(year);
        else
            text += std::string("%") + code;
    }
    return text;
}

} // namespace OvDateFormatTest
