// The Date Formats of the settings page and the system's day and month names, one at a time, and
// days written in the format in force as a user types them.
#pragma once

#include "LibDate/date/ovlocale.h"
#include "tests/common/thoroughness.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The system's day and month names of a locale in force, with the choice of them ticked; puts back
// the system locale, its names and the choice in force before, also after a failure.
class LocalNamesScope
{
public:
    explicit LocalNamesScope(const QLocale& system)
    {
        QLocale::setDefault(system);
        Omvari::OVLocale& locale = Omvari::OVLocale::instance();
        locale.setNames();
        locale.setDefaultLocale(false);
    }
    LocalNamesScope(const LocalNamesScope&) = delete;
    LocalNamesScope& operator=(const LocalNamesScope&) = delete;
    ~LocalNamesScope()
    {
        QLocale::setDefault(m_savedSystem);
        Omvari::OVLocale& locale = Omvari::OVLocale::instance();
        locale.setNames();
        locale.setDefaultLocale(m_savedChoice);
    }

    // Locales whose names meet each other: a day and a month alike ("mar" in Spanish, Italian and
    // Romanian), a name inside another ("1月" in "11月", "ma" in "maalisk.", "пн" in "липня"),
    // names with blanks and digits ("thg 1", "Th 2"), hyphens ("il-ħadd") and letters outside
    // ASCII.  Under OV_TEST_THOROUGH, every locale that Qt knows.
    static std::vector<QLocale> locales()
    {
        if (OvTest::thoroughness() > 1) {
            const QList<QLocale> all = QLocale::matchingLocales(
                QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
            return std::vector<QLocale>(all.begin(), all.end());
        }
        std::vector<QLocale> table;
        for (const char* name : { "fr_FR", "es_ES", "it_IT", "ro_RO", "fi_FI", "uk_UA", "zh_CN",
                 "ja_JP", "vi_VN", "mt_MT", "cs_CZ" })
            table.emplace_back(QString::fromLatin1(name));
        return table;
    }

private:
    QLocale m_savedSystem; // Qt's default locale, which the names are read from
    bool m_savedChoice = Omvari::OVLocale::instance().isDefaultLocale(); // built-in names
};

// Runs check under the names of each locale of LocalNamesScope::locales in turn, the locale's name
// in the trace of every failure.
template <typename Check> void forEachLocalNames(Check check)
{
    for (const QLocale& system : LocalNamesScope::locales()) {
        SCOPED_TRACE(system.name().toStdString());
        LocalNamesScope scope(system);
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
