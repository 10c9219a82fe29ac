// Tests of OVLocale: system defaults, stored settings, names, zones and number texts.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <sstream>

#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamfile.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/common/paramstorescope.h"

using namespace Omvari;

namespace {
// Keeps the system locale (Qt's default) for the scope and restores it.
class SystemLocaleScope
{
public:
    // QLocale() yields the current default, which must be copied before setDefault replaces it. An
    // OVLocale takes its defaults and names when built, so build it inside the scope, or call
    // setNames afterwards.
    explicit SystemLocaleScope(const QLocale& locale)
        : m_saved(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~SystemLocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Copies of what a locale gives for the keys it stores.
struct StoredLocale
{
    // Plain values, so the copy stays as it was when the locale it came from is changed later.
    // Hours per day are not among them; a key added here must also go into the constructor and the
    // comparison, or the round trip will not check it.
    int firstDay, dateFormat, timeZone;
    bool clock24, defaultLocale;
    std::string currency, groupSep, decimal;

    explicit StoredLocale(const OVLocale& l)
        : firstDay(l.getFirstDay())
        , dateFormat(l.getDateFormatIndex())
        , timeZone(l.getTimeZone())
        , clock24(l.is24HourClock())
        , defaultLocale(l.isDefaultLocale())
        , currency(l.getCurrency())
        , groupSep(l.getGroupSep())
        , decimal(l.getDecimal())
    {
    }
    bool operator==(const StoredLocale& o) const
    {
        return firstDay == o.firstDay && dateFormat == o.dateFormat && timeZone == o.timeZone
            && clock24 == o.clock24 && defaultLocale == o.defaultLocale && currency == o.currency
            && groupSep == o.groupSep && decimal == o.decimal;
    }
};
} // namespace

// The row is an index into the locale's date formats, and the first day counts from 0 for Sunday,
// so 1 is Monday.
TEST(Locale, DefaultsFollowTheSystemLocale)
{
    const struct
    {
        QLocale locale;
        int row;
        bool clock24;
        int firstDay;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), 4, false, 0 },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), 1, true, 1 },
        { QLocale(QLocale::German, QLocale::Germany), 2, true, 1 },
        { QLocale(QLocale::Swedish, QLocale::Sweden), 6, true, 1 },
    };
    for (const auto& c : cases) {
        // The row is derived from the system's short date pattern, so the trace prints that
        // pattern; Qt's locale data can differ between Qt versions.
        SCOPED_TRACE(c.locale.name().toStdString() + " "
            + c.locale.dateFormat(QLocale::ShortFormat).toStdString());
        // Must stand before the OVLocale, whose constructor reads the system locale.
        SystemLocaleScope system(c.locale);
        OVLocale locale;
        EXPECT_EQ(locale.getDateFormatIndex(), c.row);
        EXPECT_EQ(locale.is24HourClock(), c.clock24);
        EXPECT_EQ(locale.getFirstDay(), c.firstDay);
        EXPECT_EQ(locale.getTimeZone(), OVZoneLocal);
        EXPECT_EQ(locale.getHoursPerDay(), 24.0);
        EXPECT_TRUE(locale.isDefaultLocale());
    }
    SystemLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    OVLocale locale;
    EXPECT_EQ(locale.getDecimal(), ",");
    EXPECT_EQ(locale.getGroupSep(), ".");
    EXPECT_EQ(locale.getCurrency(), "€");
}

TEST(Locale, FormatsAndClock)
{
    OVLocale locale;
    locale.setDateFormat(0);
    locale.set24HourClock(true);
    // The clock setting rewrites the time part of the format: %H becomes %I, with %p added after
    // the seconds.
    EXPECT_EQ(locale.getDateFormat(), "%a %d/%m/%y %H:%M:%S %z");
    // True asks for the short form, which drops the seconds but keeps the zone.
    EXPECT_EQ(locale.getTimeFormat(true), "%H:%M %z");
    locale.set24HourClock(false);
    EXPECT_EQ(locale.getTimeFormat(false), "%I:%M:%S %p %z");
    EXPECT_EQ(locale.getDateFormat(), "%a %d/%m/%y %I:%M:%S %p %z");
    locale.setDateFormat(6);
    EXPECT_TRUE(locale.isUSDate());
    EXPECT_EQ(locale.getDayFormat(true), "%b %d");
    // Rows run from 0 to 6. The first bad index is tried while row 6, a US format, is set, so
    // falling back to row 0 also has to clear the US flag.
    for (int index : { 7, -1 }) {
        locale.setDateFormat(index);
        EXPECT_EQ(locale.getDateFormatIndex(), 0);
        EXPECT_FALSE(locale.isUSDate());
    }
    // A format given as text replaces the whole row's format, not just its time.
    locale.setDateTimeFormat("%H");
    EXPECT_EQ(locale.getDateFormat(), "%H");
}

// A code is twice the offset in seconds, plus 1 for daylight saving: 86401 is +12:00 with daylight
// saving. 90000 would be +12:30 but stands for local time, which is why that offset cannot be
// chosen. Codes beyond 14 hours either way are refused.
TEST(Locale, TimeZoneChoices)
{
    OVLocale locale;
    const struct
    {
        int code, stored;
    } cases[] = { { -7200, -7200 }, { 90002, 90000 }, { 90001, 90000 }, { 86401, 86401 },
        { 91801, 91801 }, { 100800, 100800 }, { 100802, 90000 }, { -100802, 90000 },
        { 86400, 86400 }, { 90000, 90000 }, { 100801, 100801 }, { 95401, 95401 }, { 93601, 93601 },
        { -100801, -100801 } };
    for (const auto& c : cases) {
        // Each case starts from local time, so no result is left over from the case before; a
        // refused code shows as 90000.
        locale.setTimeZone(90000);
        locale.setTimeZone(c.code);
        EXPECT_EQ(locale.getTimeZone(), c.stored) << c.code;
    }
    // The count is 113 quarter hours less +12:30, which is 112, and 108 with daylight saving once
    // the four offsets above +13:00 are left out; with local time that makes 221. Order matters
    // too: each zone's daylight entry follows it directly.
    const OVIdString zones = locale.getTimeZoneList();
    // Local time, then every quarter hour from +14:00 to -14:00 but +12:30, with and without
    // daylight saving, but for those east of +13:00, whose daylight hour would pass +14:00.
    ASSERT_EQ(zones.count(), 221);
    EXPECT_EQ(zones.idAt(0), 90000);
    EXPECT_EQ(zones.nameAt(0), "Local Time");
    EXPECT_EQ(zones.idAt(1), 100800);
    EXPECT_EQ(zones.nameAt(1), "GMT+14");
    EXPECT_EQ(zones.idAt(2), 99000);
    EXPECT_EQ(zones.nameAt(2), "GMT+13:45");
    EXPECT_EQ(zones.nameAt(6), "GMT+13 DST");
    EXPECT_EQ(zones.idAt(7), 91800);
    EXPECT_EQ(zones.nameAt(7), "GMT+12:45");
    EXPECT_EQ(zones.idAt(9), 88200); // +12:30 is no zone
    EXPECT_EQ(zones.idAt(11), 86400);
    EXPECT_EQ(zones.idAt(220), -100801);
    // Starts at 1 because local time has no fixed offset. The offset asked for includes the
    // daylight hour, so GMT+13 DST lands exactly on the limit of 14 hours.
    for (int i = 1; i < zones.count(); ++i) {
        const int offset = timeZoneOffset(zones.idAt(i), true);
        EXPECT_TRUE(offset >= -14 * 3600 && offset <= 14 * 3600) << zones.nameAt(i);
    }
}

TEST(Locale, Names)
{
    OVLocale locale;
    // A beginning that fits more than one name finds none: ma fits March and May, T fits Tuesday
    // and Thursday. Months count from 0 for January and days from 0 for Sunday.
    EXPECT_EQ(locale.findMonthName("ma"), -1);
    EXPECT_EQ(locale.findMonthName("sep"), 8);
    EXPECT_EQ(locale.findMonthName("jun"), 5);
    EXPECT_EQ(locale.findDayName("T"), -1);
    EXPECT_EQ(locale.findDayName("mon"), 1);
    EXPECT_EQ(locale.findDayName("MONDAY"), 1);
    // An index outside the names gives an empty text, not a failure.
    EXPECT_EQ(locale.getDayName(7, false), "");
    EXPECT_EQ(locale.getDayName(0, true), "Sun");
    EXPECT_EQ(locale.getMonthName(11, false), "December");
    EXPECT_EQ(locale.getMonthName(-1, false), "");

    SystemLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    // This locale was built before the German scope, so its names have to be read again; turning
    // off the default locale then puts them to use.
    locale.setNames();
    locale.setDefaultLocale(false);
    EXPECT_EQ(locale.getDayName(1, false), "Montag");
    EXPECT_EQ(locale.findDayName("mont"), 1);
    EXPECT_EQ(locale.findMonthName("January"), 0); // the built-in long names still count
    EXPECT_EQ(locale.findMonthName("Dez"), 11);
    // Translation goes from the system's names to the English ones and leaves digits and
    // punctuation as they are.
    EXPECT_EQ(locale.translateNames("Freitag, 3. Dezember"), "Friday, 3. December");
}

// The system's names are read as whole names, case aside, never inside another word; a name that
// is a day and a month alike is the month after a day number or year, or before a day number under
// a month-first Date Format, and the weekday elsewhere.
TEST(Locale, SystemNamesAreReadWholeAndByTheirPlace)
{
    // Spanish mar is both martes and marzo. In "mar 05-mar-2040" under row 3 the first stands
    // before a day number without a month-first format, so it is Tuesday; the second follows the
    // 05, so it is March. Under row 6 the mar directly before 05 is the month. Before the
    // all-number date 03/05/40 it stays the weekday.
    const struct
    {
        const char* locale;
        int dateFormat;
        // The texts also try names that contain others or hold digits: 1月 must not be found at the
        // end of 11月, a lone 月 is Monday, and the Vietnamese Th 2 is a weekday although it ends in
        // a number. A full stop belonging to a short name goes with it, and marzon is left alone.
        const char* text;
        const char* read;
    } cases[] = {
        { "es_ES", 3, "mar 05-mar-2040 14:00", "Tuesday 05-March-2040 14:00" },
        { "es_ES", 6, "mar mar 05, 2040 14:00", "Tuesday March 05, 2040 14:00" },
        { "es_ES", 6, "mar  14:00", "Tuesday  14:00" },
        { "es_ES", 4, "mar 03/05/40", "Tuesday 03/05/40" },
        { "es_ES", 0, "5 MAR 2040, 2040-mar-05", "5 March 2040, 2040-March-05" },
        { "es_ES", 0, "14:00 mar", "14:00 Tuesday" },
        { "es_ES", 0, "marzo martes marzon", "March Tuesday marzon" },
        { "ro_RO", 1, "mar. 05/mar./2040", "Tuesday 05/March/2040" },
        { "fr_FR", 6, "lun. mars 05, 2040", "Monday March 05, 2040" },
        { "fr_FR", 1, "05/Févr./2040 05/DÉC./2040", "05/February/2040 05/December/2040" },
        { "fi_FI", 1, "ma 05/maalisk./2040", "Monday 05/March/2040" },
        { "zh_CN", 1, "周一 05/11月/2040 01/1月/2040", "Monday 05/November/2040 01/January/2040" },
        { "ja_JP", 6, "月 11月 05, 2040 日曜日", "Monday November 05, 2040 Sunday" },
        { "vi_VN", 1, "Th 2 05/thg 11/2040 thg 1", "Monday 05/November/2040 January" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        SystemLocaleScope system(QLocale(QString::fromLatin1(c.locale)));
        OVLocale locale;
        locale.setDefaultLocale(false);
        locale.setDateFormat(c.dateFormat);
        EXPECT_EQ(locale.translateNames(c.text), c.read);
    }
}

TEST(Locale, NumberTexts)
{
    OVLocale locale;
    // Set by hand, so the expected texts do not depend on the machine's locale.
    locale.setGroupSep(",");
    locale.setDecimal(".");
    locale.setCurrency("$");
    const struct
    {
        // The minus sign is no digit for the grouping: -123 gets no separator, -1234 gets one
        // after the 1.
        int value;
        const char* text;
    } ints[] = { { 1234567, "1,234,567" }, { -123, "-123" }, { -1234, "-1,234" }, { 12, "12" } };
    for (const auto& c : ints)
        EXPECT_EQ(locale.formatInt(c.value, "%d"), c.text);
    EXPECT_EQ(locale.formatInt(1234, ""), "1,234");
    EXPECT_EQ(locale.formatInt(1234, "%s"), "1,234"); // a format that does not fit is refused
    EXPECT_EQ(locale.formatNumber(1234567.891, "$$$$%.2f"), "$1,234,567.89");
    // Empty formats fall back to two decimals with the currency in front, ahead of the minus sign.
    EXPECT_EQ(locale.formatCurrency(-1234.5, "", ""), "$-1,234.50");
    // The largest double needs 309 digits before the point; a text that long is answered with an
    // empty one instead of being cut.
    EXPECT_EQ(locale.formatNumber(1.7976931348623157e308, "%.2f"), "");
    EXPECT_DOUBLE_EQ(locale.toDouble("$1,234.50"), 1234.5);
    EXPECT_EQ(locale.toInt("1,234"), 1234);
    EXPECT_EQ(locale.toDouble(""), 0.0);
    EXPECT_EQ(locale.toInt("abc"), 0);

    // The separators trade places, which catches a conversion that replaces one and then mistakes
    // it for the other. Reading 1.234,5 has to drop the dot before the comma becomes the decimal
    // point.
    locale.setGroupSep(".");
    locale.setDecimal(",");
    EXPECT_EQ(locale.formatNumber(1234567.891, "%.2f"), "1.234.567,89");
    EXPECT_DOUBLE_EQ(locale.toDouble("1.234,5"), 1234.5);
}

TEST(Locale, SettingsRoundTripThroughTheParameterFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("settings.cfg").toStdString();
    {
        ParamStoreScope param(path);
        OVLocale locale;
        locale.load();
        EXPECT_EQ(locale.getDateFormatIndex(), 0); // no stored format: row 0
        // The values differ from what a fresh locale holds, so a key that was not written or read
        // shows up as a difference. -36000 is five hours west.
        locale.setFirstDay(3);
        locale.setDateFormat(5);
        locale.set24HourClock(false);
        locale.setDefaultLocale(false);
        locale.setTimeZone(-36000);
        locale.setCurrency("€");
        locale.setGroupSep("'");
        locale.setDecimal(",");
        EXPECT_EQ(locale.save(), 0);
        const StoredLocale saved(locale);

        // A second scope on the same path and a new OVLocale take the values from what was saved,
        // not from the object they were set on.
        ParamStoreScope reread(path);
        OVLocale loaded;
        loaded.load();
        EXPECT_TRUE(StoredLocale(loaded) == saved);
        EXPECT_TRUE(loaded.isUSDate());
        EXPECT_EQ(loaded.getDayFormat(false), "%m-%d-%y");
    }
    {
        ParamStoreScope param(path);
        // Codes the zone resolution cannot end on are refused when read.
        for (const char* code : { "90002", "100802", "90001", "-100802" }) {
            // Writes the code straight into the settings, past the check in setTimeZone, so load
            // has to judge it by itself.
            ASSERT_EQ(OVParam::instance()->setSystemValue("DateTimezone", code), 0);
            OVLocale locale;
            locale.load();
            const int zone = locale.getTimeZone();
            EXPECT_TRUE(zone == OVZoneLocal) << code << " gave " << zone;
        }
    }
    // Without a user file the failure is answered, not hidden.
    OVLocale locale;
    EXPECT_TRUE(isError(locale.save()));
    // The failed save leaves errors pending in the shared OVError; they are taken off here so that
    // no later test finds them.
    while (OVError::instance()->pendingStatus() != 0)
        OVError::instance()->popPendingError();
}

TEST(Locale, ProcessLocaleChangesNothingStored)
{
    // Month and day count from 0, so this is 15 March 2024, and 7200 is the code for one hour
    // east.
    const OVDate date(2024, 2, 14, 14, 30, 5, 250000, 7200);
    const OVDuration duration(1, 9000, 250000);
    // Covers writing a date and a duration and reading a decimal fraction. German and French write
    // that fraction with a comma, so number functions that follow the process locale would change
    // the result.
    const auto storedForms = [&] {
        std::ostringstream out;
        out << date << " " << duration << " " << OVDuration::fromText("1.5h").getSeconds();
        return out.str();
    };
    // Taken before either locale is set, as the form the others are compared with.
    const std::string inC = storedForms();
    QTemporaryDir dir;
    const std::string path = dir.filePath("settings.cfg").toStdString();
    std::string keysInC;
    {
        ParamStoreScope param(path);
        OVLocale locale;
        locale.setHoursPerDay(7.5);
        EXPECT_EQ(locale.save(), 0);
        keysInC = OVParam::instance()->systemValue("DateTimezone")
            + OVParam::instance()->systemValue("DateFirstDay");
    }
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8" }) {
        SystemLocaleScope system(QLocale(QString::fromLatin1(name).left(5)));
        // Null means the machine does not have this locale. The test then goes on with only Qt's
        // default changed, and the message says so.
        const bool haveProcessLocale = std::setlocale(LC_ALL, name) != nullptr;
        EXPECT_EQ(storedForms(), inC) << name << (haveProcessLocale ? "" : " (Qt only)");
        OVLocale& shared = OVLocale::instance();
        // The shared instance serves the other tests as well, so its hours are put back below. 1.5
        // days of 7.5 hours are 40500 seconds.
        const double hours = shared.getHoursPerDay();
        shared.setHoursPerDay(7.5);
        EXPECT_EQ(OVDuration::fromText("1.5D").getSeconds(), 40500);
        shared.setHoursPerDay(hours);
        ParamStoreScope param(path);
        OVLocale locale;
        locale.load();
        EXPECT_EQ(OVParam::instance()->systemValue("DateTimezone")
                + OVParam::instance()->systemValue("DateFirstDay"),
            keysInC);
        // The process locale is global and no scope restores it; without this line the tests that
        // follow would run under it.
        std::setlocale(LC_ALL, "C");
    }
}
