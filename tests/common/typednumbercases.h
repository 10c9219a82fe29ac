// The typed numbers every number field is tried with, under five locales, and what each reads as.
#pragma once

#include "LibDate/date/ovlocale.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string>

namespace OvTest {

// OVLocale's separators set to those of a Qt locale while the scope lives.
class TypedNumberLocale
{
public:
    explicit TypedNumberLocale(const char* name)
        : m_decimal(Omvari::OVLocale::instance().getDecimal())
        , m_group(Omvari::OVLocale::instance().getGroupSep())
    {
        const QLocale locale { QString::fromLatin1(name) };
        Omvari::OVLocale::instance().setDecimal(QString(locale.decimalPoint()).toStdString());
        Omvari::OVLocale::instance().setGroupSep(QString(locale.groupSeparator()).toStdString());
    }
    ~TypedNumberLocale()
    {
        Omvari::OVLocale::instance().setDecimal(m_decimal);
        Omvari::OVLocale::instance().setGroupSep(m_group);
    }
    TypedNumberLocale(const TypedNumberLocale&) = delete;
    TypedNumberLocale& operator=(const TypedNumberLocale&) = delete;

private:
    std::string m_decimal;
    std::string m_group;
};

inline const char* const typedNumberLocales[] = { "de_DE", "pt_BR", "fr_FR", "pl_PL", "en_GB" };
inline const char* const typedNumberTexts[]
    = { "0.5", "50.5", "2.5", "1.000", "1 000", "0,5", "12.345,5" };

// The number a text typed under a locale names, or none when the reader refuses it.  A text
// the locale writes reads as such; a dot is a decimal point where it cannot group thousands;
// a plain space groups where the locale groups with a no-break space; "1.000" under a locale
// that groups with a space is refused, as it may mean 1 or 1000.
inline std::optional<double> typedNumberExpected(const std::string& locale, const std::string& text)
{
    const bool dotGroups = locale == "de_DE" || locale == "pt_BR";
    const bool spaceGroups = locale == "fr_FR" || locale == "pl_PL";
    const bool english = locale == "en_GB";
    if (text == "0.5")
        return 0.5;
    if (text == "50.5")
        return 50.5;
    if (text == "2.5")
        return 2.5;
    if (text == "1.000")
        return dotGroups ? std::optional<double>(1000)
            : english    ? std::optional<double>(1)
                         : std::nullopt;
    if (text == "1 000")
        return spaceGroups ? std::optional<double>(1000) : std::nullopt;
    if (text == "0,5")
        return english ? std::nullopt : std::optional<double>(0.5);
    if (text == "12.345,5")
        return dotGroups ? std::optional<double>(12345.5) : std::nullopt;
    return std::nullopt;
}

} // namespace OvTest
