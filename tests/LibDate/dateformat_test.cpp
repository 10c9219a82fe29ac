// Tests of date formatting: the code table, the relative parts and the zone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LibCore/idstring/ovidstring.h"
#include "LibDate/date/ovdateformat.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/LibDate/datetextfixture.h"
#include "tests/common/thoroughness.h"

using namespace Omvari;

namespace {
using DateFormatTest = DateTextTest;

struct FormatCase
{
    const char* format;
    const char* expected;
};

void expectFormats(const OVDate& date, std::initializer_list<FormatCase> cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(formatDate(date, c.format), c.expected) << "format \"" << c.format << "\"";
}

// date shown in the locale's formats, and with the long day and month names, reads back as the
// same instant, by the typed reader and the plain one.
void expectShownFormsReadBack(const OVDate& date)
{
    for (const char* shown : { "", "%E %T", "%D %T", "%A %E %T", "%d %B %Y %T" }) {
        const std::string text = formatDate(date, shown);
        SCOPED_TRACE(text);
        std::string reason;
        EXPECT_EQ(OVDate::readTyped(text, nullptr, nullptr, &reason), date) << reason;
        EXPECT_EQ(OVDate::parse(text), date);
    }
}
} // namespace

TEST_F(DateFormatTest, FieldCodes)
{
    OVDate date = local(2024, 3, 15, 9, 5, 7) + OVDuration(0, 0, 250000);
    expectFormats(date,
        { { "%j", "075" }, { "%k", "09" }, { "%l", " 9" }, { "%U", "07.250000" }, { "%u", "5" },
            { "%w", "5" }, { "%W", "010" }, { "%d.%m.%Y %H:%M:%S", "15.03.2024 09:05:07" },
            { "%e|%y|%n", "15|24|\n" }, { "%a %A %b %B", "Fri Friday Mar March" },
            { "%I%p %P", "09AM am" }, { "%Z", "GMT+01" }, { "%D|%E", "15/03/24|15/03/24" },
            { "%T", "09:05:07" }, { "%q and %", "%q and %" }, { "%%d", "%15" } });

    expectFormats(local(2024, 3, 3, 0, 0, 0),
        { { "%I %l %p", "12 12 AM" }, { "%e", " 3" }, { "%u %w", "7 0" } });
    expectFormats(local(2024, 3, 3, 12, 0, 0), { { "%I %l %p", "12 12 PM" } });
    expectFormats(inZone(0, 2024, 3, 15, 14, 30, 5), { { "%s", "1710513005" } });
}

TEST_F(DateFormatTest, ReservedDates)
{
    for (const char* format : { "", "%Y", "literal" }) {
        EXPECT_EQ(formatDate(OVDate::nullDate(), format), "");
        EXPECT_EQ(formatDate(OVDate::infinite(), format), "");
    }
    EXPECT_EQ(formatDate(OVDate::beginning(), "%Y-%m-%d %H:%M"), "0000-01-01 00:00");
}

TEST_F(DateFormatTest, DefaultFormatAndRelativeParts)
{
    const OVDate date = local(2024, 3, 15, 14, 30, 0);
    EXPECT_EQ(formatDate(date, ""), "Fri 15/03/24 14:30:00");

    const struct
    {
        OVDate today;
        const char* dayTime; // %C
        const char* day; // %F
        const char* shortDay; // %c
    } cases[] = {
        { local(2024, 3, 1, 9, 0, 0), "Fri 15/03 14:30", "Fri 15/03", "15/03" },
        { local(2024, 3, 11, 9, 0, 0), "Fri  14:30", "Fri ", "Fri" },
        { local(2024, 3, 15, 9, 0, 0), "14:30", "Fri", "Fri" },
        { local(2023, 12, 20, 9, 0, 0), "Fri 15/03/24 14:30", "Fri 15/03/24", "15/03/24" },
    };
    for (const auto& c : cases) {
        setNow(c.today);
        EXPECT_EQ(formatDate(date, "%C"), c.dayTime) << formatDate(c.today, "%D");
        EXPECT_EQ(formatDate(date, "%F"), c.day) << formatDate(c.today, "%D");
        EXPECT_EQ(formatDate(date, "%c"), c.shortDay) << formatDate(c.today, "%D");
    }
    // The time part keeps its seconds when they are not 0.
    EXPECT_EQ(formatDate(local(2024, 3, 15, 14, 30, 9), "%t"), "14:30:09");
}

TEST_F(DateFormatTest, WeeksAtTheTurnOfTheYearDiffer)
{
    // Sunday 31 December 2023 and Monday 1 January 2024 are in different years,
    // so %C shows the full date even though they are neighbours.
    setNow(local(2023, 12, 31, 9, 0, 0));
    EXPECT_EQ(formatDate(local(2024, 1, 1, 8, 0, 0), "%C"), "Mon 01/01/24 08:00");
}

TEST_F(DateFormatTest, ZoneShownOnlyAwayFromTheSystemZone)
{
    const OVDate date = local(2024, 3, 15, 14, 30, 0);
    OVDate summer = date;
    summer.setTimeZone(7201); // the system's zone with daylight saving
    OVDate utc = date;
    utc.setTimeZone(0);
    OVDate west = date;
    west.setTimeZone(-36001);

    EXPECT_EQ(formatDate(date, "%H:%M %z"), "14:30");
    // In March Berlin keeps no daylight saving: read without its zone, "15:30" would be 15:30
    // CET, an hour after the date.  In July it does, and the zone goes unnamed.
    EXPECT_EQ(formatDate(summer, "%H:%M %z|%z"), "15:30 GMT+01 DST|GMT+01 DST");
    const OVDate july = local(2024, 7, 15, 14, 30, 0);
    EXPECT_EQ(july.getTimeZone(), 7201);
    EXPECT_EQ(formatDate(july, "%H:%M %z|%z"), "14:30|");
    EXPECT_EQ(formatDate(utc, "%H:%M %z"), "13:30 GMT");
    EXPECT_EQ(formatDate(utc, "%E %T"), "15/03/24 13:30:00 GMT");
    EXPECT_EQ(formatDate(west, "%H:%M %z %Z"), "09:30 GMT-05 DST GMT-05 DST");
}

// The stored forms are written without the code table; they must read as it
// writes them, the zone named only away from the system's own.
TEST_F(DateFormatTest, StoredFormsWriteAsTheCodeTable)
{
    OVDate summer = local(2024, 7, 1, 23, 59, 59);
    summer.setTimeZone(7201);
    OVDate west = local(2024, 3, 15, 14, 30, 0);
    west.setTimeZone(-36001);
    const struct
    {
        OVDate date;
        const char* dateTime;
        const char* day;
    } cases[] = {
        { local(2024, 3, 15, 9, 5, 7), "2024-03-15 09:05:07", "2024-03-15" },
        { summer, "2024-07-01 23:59:59", "2024-07-01" },
        { inZone(0, 1999, 12, 31, 12, 0, 0), "1999-12-31 12:00:00 GMT", "1999-12-31" },
        { west, "2024-03-15 09:30:00 GMT-05 DST", "2024-03-15" },
        { OVDate::beginning(), "0000-01-01 00:00:00 GMT", "0000-01-01" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate(c.date, storedDateTimeFormat), c.dateTime);
        EXPECT_EQ(formatDate(c.date, storedDayFormat), c.day);
        // A format the fast path does not know goes through the code table.
        const std::string table = formatDate(c.date, std::string(storedDateTimeFormat) + "|");
        EXPECT_EQ(table, std::string(c.dateTime) + "|");
    }
    EXPECT_EQ(formatDate(OVDate::nullDate(), storedDateTimeFormat), "");
    EXPECT_EQ(formatDate(OVDate::infinite(), storedDayFormat), "");
}

TEST_F(DateFormatTest, LocaleLayouts)
{
    OVLocale& locale = OVLocale::instance();
    const OVDate date = local(2024, 3, 15, 14, 30, 0);
    locale.set24HourClock(false);
    EXPECT_EQ(formatDate(date, ""), "Fri 15/03/24 02:30:00 PM");
    locale.setDateFormat(6); // %b %d, %Y
    EXPECT_EQ(formatDate(date, "%E"), "Mar 15, 2024");
    locale.setDateTimeFormat("%A %E");
    EXPECT_EQ(formatDate(date, ""), "Friday Mar 15, 2024");
}

TEST_F(DateFormatTest, ZoneListNamesEveryQuarterHour)
{
    const OVIdString zones = OVLocale::instance().getTimeZoneList();
    ASSERT_EQ(zones.count(), 221);
    EXPECT_EQ(zones.idAt(0), OVZoneLocal);
    EXPECT_EQ(zones.nameAt(0), "Local Time");
    EXPECT_EQ(zones.idAt(1), 100800);
    EXPECT_EQ(zones.nameAt(1), "GMT+14");
    EXPECT_EQ(zones.idAt(8), 91801);
    EXPECT_EQ(zones.nameAt(8), "GMT+12:45 DST");
    EXPECT_EQ(zones.nameAt(9), "GMT+12:15");
    EXPECT_EQ(zones.nameAt(11), "GMT+12");
    EXPECT_EQ(zones.nameAt(220), "GMT-14 DST");
}

// Whatever the date format and clock, a date shown with the locale's formats
// reads back as the same instant, by the typed reader and the plain one: a
// two-digit year that would read back in another century (the window is
// 1935 to 2034 at the fixture's 2024) is written in full, and the years of
// the first centuries keep their leading zeros.
TEST_F(DateFormatTest, WhatTheLocaleFormatsShowReadsBackAsTheSameDate)
{
    OVLocale& locale = OVLocale::instance();
    std::mt19937 random(20261216);
    std::vector<int> years
        = { 1, 9, 10, 99, 100, 999, 1000, 1934, 1935, 1999, 2024, 2034, 2035, 2040, 2100, 9997 };
    for (int i = 0; i < 40 * OvTest::thoroughness(); ++i)
        years.push_back(OVDate::firstYear + int(random() % (OVDate::lastYear - OVDate::firstYear)));
    const int formats = 7;
    for (int format = 0; format < formats; ++format) {
        locale.setDateFormat(format);
        for (const bool clock24 : { true, false }) {
            locale.set24HourClock(clock24);
            for (const int year : years) {
                // Hours from 04:00 keep clear of the daylight-saving switch.
                const OVDate date = local(year, 1 + int(random() % 12), 1 + int(random() % 28),
                    4 + int(random() % 20), int(random() % 60), int(random() % 60));
                SCOPED_TRACE("format " + std::to_string(format));
                expectShownFormsReadBack(date);
            }
        }
    }
}

// With the system's day and month names, every date shown reads back as itself under every Date
// Format and clock: a name is read whole, never inside another ("1月" in "11月"), and a name that
// is a day and a month alike ("mar") is told by its place.  Every month and every weekday, in 2040
// and 1900, whose two-digit years are not written.
TEST_F(DateFormatTest, DatesShownWithTheSystemsNamesReadBackAsTheSameDate)
{
    std::vector<OVDate> dates;
    for (const int year : { 1900, 2040 }) {
        for (int month = 1; month <= 12; ++month)
            dates.push_back(local(year, month, 1 + month * 5 % 28, 3 + month, month * 4, month));
    }
    for (int day = 1; day <= 7; ++day)
        dates.push_back(local(2040, 3, day, 14, 0, 0));
    OVLocale& locale = OVLocale::instance();
    OvDateFormatTest::forEachLocalNames([&] {
        OvDateFormatTest::forEachDateFormat([&] {
            for (const bool clock24 : { true, false }) {
                locale.set24HourClock(clock24);
                for (const OVDate& date : dates)
                    expectShownFormsReadBack(date);
            }
        });
    });
}

TEST_F(DateFormatTest, TwoDigitsOnlyWhileTheyReadBackAsTheYear)
{
    const struct
    {
        int year;
        const char* shown;
    } cases[] = { { 2024, "24" }, { 2034, "34" }, { 1935, "35" }, { 2035, "2035" },
        { 1934, "1934" }, { 2040, "2040" }, { 99, "0099" }, { 1, "0001" } };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(local(c.year, 6, 15, 12, 0, 0), "%y"), c.shown) << c.year;
}
