// Tests of OVDate, the calendar functions, OVDateDetails and the day and week bounds.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovqdatetime.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDate/zonescope.h"

using namespace Omvari;

namespace {
std::string stored(const OVDate& date)
{
    std::ostringstream out;
    out << date;
    return out.str();
}

// Reading must not set the stream's fail state, even for empty or unreadable text; such input
// shows only in the date returned.
OVDate readStored(const std::string& text, std::string* rest = nullptr)
{
    std::istringstream in(text);
    OVDate date;
    in >> date;
    EXPECT_FALSE(in.fail()) << text;
    // The iterator reads the stream's buffer directly, so it skips no white space and gives an
    // empty string when the date used up the text.
    if (rest)
        *rest = std::string(std::istreambuf_iterator<char>(in), {});
    return date;
}

// Keeps the locale's first day of the week for the scope.
struct FirstDayScope
{
    // The old day is saved in the initialiser, before the body overwrites it. The destructor puts
    // it back even when a failed ASSERT leaves the test early.
    explicit FirstDayScope(int day)
        : m_saved(OVLocale::instance().getFirstDay())
    {
        OVLocale::instance().setFirstDay(day);
    }
    ~FirstDayScope() { OVLocale::instance().setFirstDay(m_saved); }
    int m_saved;
};

// The parts are those of universal time, whatever zone the date is shown in, and the day of the
// year counts from 0. For 15 March 2024 at 14:30:05 the day is 31 + 29 + 14 = 74 and the seconds
// are 14 * 3600 + 30 * 60 + 5 = 52205.
void expectParts(const OVDate& d, int year, int dayOfYear, int seconds, int micro)
{
    EXPECT_EQ(d.getYear(), year);
    EXPECT_EQ(d.getDayOfYear(), dayOfYear);
    EXPECT_EQ(d.getSeconds(), seconds);
    EXPECT_EQ(d.getMicro(), micro);
}
} // namespace

// Years 0 and -4 are leap years by the same rule as 2024, while 1900 and 2100 are not, as
// centuries need to divide by 400. Months count from 0 and carry into other years: month 13 of
// 2023 is February 2024 with 29 days, and month -1 of 2024 is December 2023 with 31.
TEST(Calendar, YearAndMonthLengths)
{
    for (int year : { 2000, 2024, 0, -4 })
        EXPECT_EQ(daysInYear(year), 366) << year;
    for (int year : { 1900, 2023, -1, 2100 })
        EXPECT_EQ(daysInYear(year), 365) << year;
    EXPECT_EQ(daysInMonth(1, 2024), 29);
    EXPECT_EQ(daysInMonth(13, 2023), 29);
    EXPECT_EQ(daysInMonth(-1, 2024), 31);
    EXPECT_EQ(daysInMonth(1, 1900), 28);
}

// Month, day and day of the year count from 0, and values outside their range move into the
// neighbouring month or year. Joining month 1, day 29 of 2024 gives 31 + 29 = 60, which is 1
// March. Splitting day 800 of 2000 takes off 366 and 365, leaving day 69 of 2002; less 31 and 28
// that is month 2, day 10, or 11 March.
TEST(Calendar, SplitAndJoinCarryOutOfRangeValues)
{
    const struct
    {
        int year, month, day, outYear, outDayOfYear;
    } joins[] = {
        { 2024, 0, 31, 2024, 31 },
        { 2024, 0, -1, 2023, 364 },
        { 2024, 12, 0, 2025, 0 },
        { 2024, -1, 0, 2023, 334 },
        { 2024, 1, 29, 2024, 60 },
        { 2023, 0, 365, 2024, 0 },
    };
    for (const auto& c : joins) {
        int year = 0, dayOfYear = 0;
        joinDayOfYear(c.year, c.month, c.day, year, dayOfYear);
        EXPECT_EQ(year, c.outYear) << c.year << "/" << c.month << "/" << c.day;
        EXPECT_EQ(dayOfYear, c.outDayOfYear) << c.year << "/" << c.month << "/" << c.day;
    }
    const struct
    {
        int dayOfYear, year, outYear, outMonth, outDay;
    } splits[] = {
        { 365, 2023, 2024, 0, 0 },
        { -1, 2024, 2023, 11, 30 },
        { 59, 2024, 2024, 1, 28 },
        { 365, 2024, 2024, 11, 30 },
        { 800, 2000, 2002, 2, 10 },
    };
    for (const auto& c : splits) {
        int year = 0, month = 0, day = 0;
        splitDayOfYear(c.dayOfYear, c.year, year, month, day);
        EXPECT_EQ(year, c.outYear) << c.dayOfYear << " " << c.year;
        EXPECT_EQ(month, c.outMonth) << c.dayOfYear << " " << c.year;
        EXPECT_EQ(day, c.outDay) << c.dayOfYear << " " << c.year;
    }
}

TEST(Date, ReservedValues)
{
    const OVDate null;
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isValid());
    EXPECT_EQ(null.getTimeZone(), 0);
    EXPECT_TRUE(OVDate::infinite().isInfinite());
    EXPECT_FALSE(OVDate::infinite().isValid());
    EXPECT_TRUE(OVDate::beginning().isValid());
    EXPECT_TRUE(OVDate(OVDate::Beginning).isBeginning());

    const OVDate ordinary(2024, 2, 14, 14, 30, 5, 0, 0);
    EXPECT_TRUE(OVDate::beginning() < ordinary);
    // Null and infinite take part in no ordered comparison, not even with themselves.
    for (const OVDate& reserved : { OVDate::nullDate(), OVDate::infinite() }) {
        for (const OVDate& other : { reserved, ordinary, OVDate::beginning() }) {
            EXPECT_FALSE(reserved < other);
            EXPECT_FALSE(reserved <= other);
            EXPECT_FALSE(reserved > other);
            EXPECT_FALSE(reserved >= other);
            EXPECT_FALSE(other < reserved);
            EXPECT_FALSE(other >= reserved);
        }
        // Equality is the one comparison that holds for a reserved value, so code that orders
        // dates has to test for null and infinite first.
        EXPECT_TRUE(reserved == reserved);
    }
    // Arithmetic does not guard the reserved values.
    const OVDate afterNull = OVDate::nullDate() + OVDuration(60);
    // Null is a particular stored date in year 9998, so adding 60 seconds yields an ordinary
    // looking date that isNull no longer recognises.
    EXPECT_FALSE(afterNull.isNull());
    EXPECT_EQ(afterNull.getYear(), 9998);
}

// Changing the zone keeps the instant. Equality compares the zone as well, while ordering and
// subtraction look at the instant alone. So two dates can be unequal with neither before the
// other, and both <= and >= are true.
TEST(Date, SameInstantInTwoZones)
{
    const OVDate utc(2024, 2, 14, 14, 30, 5, 0, 0);
    OVDate shifted(utc);
    shifted.setTimeZone(7200);
    EXPECT_FALSE(utc == shifted);
    EXPECT_TRUE(utc != shifted);
    EXPECT_FALSE(utc < shifted);
    EXPECT_FALSE(shifted < utc);
    EXPECT_TRUE(utc <= shifted);
    EXPECT_TRUE(utc >= shifted);
    EXPECT_EQ(utc - shifted, OVDuration(0));
}

// A carry runs from microseconds up to the year in both directions: one microsecond before 2024 is
// day 364 of 2023, second 86399, microsecond 999999. In the last case 146097 days are 400
// Gregorian years, so ten times that leads from 1 January 2000 to 1 January 6000.
TEST(Date, NormalisingCarriesEveryPart)
{
    const OVDate lastMicro(2023, 11, 30, 23, 59, 59, 999999, 0);
    expectParts(lastMicro + OVDuration(0, 0, 1), 2024, 0, 0, 0);
    expectParts(OVDate(2024, 0, 365, 0, 0, 0, 0, 0), 2024, 365, 0, 0); // 31 December 2024
    expectParts(OVDate(2023, 0, 365, 0, 0, 0, 0, 0), 2024, 0, 0, 0);
    expectParts(OVDate(2024, 0, 0, 0, 0, 0, 0, 0) - OVDuration(0, 0, 1), 2023, 364, 86399, 999999);
    // Large additions carry across many years at once.
    expectParts(OVDate(2000, 0, 0, 0, 0, 0, 0, 0) + OVDuration(146097 * 10, 0, 0), 6000, 0, 0, 0);
}

TEST(Date, BrokenDownFieldsAreReadInTheirZone)
{
    // 15 March 2024 15:30:05 in GMT+01:00 is 14:30:05 universal time.
    const OVDate date(2024, 2, 14, 15, 30, 5, 0, 7200);
    expectParts(date, 2024, 74, 52205, 0);
    EXPECT_EQ(date.getTimeZone(), 7200);
    const OVDate daylight(2024, 6, 1, 12, 0, 0, 0, 7201);
    // A zone code is twice the offset in seconds, with an odd code adding an hour of daylight
    // saving. So 7201 is one hour plus one, and 12:00 there is 10:00 universal time.
    EXPECT_EQ(daylight.getSeconds(), 10 * 3600);
}

TEST(Date, DifferenceCountsTheYearsBetween)
{
    const OVDate a(2024, 0, 1, 0, 0, 0, 0, 0);
    // Day 31 counted from 0 is one past December's end, so this is 1 January 2021 at 12:00. From
    // there to 2 January 2024 at 00:00 are 1095 days and 43200 seconds.
    const OVDate b(2020, 11, 31, 12, 0, 0, 0, 0);
    const OVDuration forward = a - b;
    EXPECT_EQ(forward.getDays(), 1095);
    EXPECT_EQ(forward.getSeconds(), 43200);
    const OVDuration back = b - a;
    // Days and seconds carry the same sign: the reverse is -1095 days and -43200 seconds, not
    // -1096 days and +43200.
    EXPECT_EQ(back.getDays(), -1095);
    EXPECT_EQ(back.getSeconds(), -43200);
    EXPECT_EQ(b + forward, a);
}

TEST(Date, TimeTIsRightForEveryYear)
{
    OVDate date;
    for (std::int64_t seconds : { 0LL, 1710513005LL, -1LL, 1956528000LL /* 2032 */,
             4102444800LL /* 2100 */, -2208988800LL /* 1900 */ }) {
        date.setTimeT(seconds, 0);
        EXPECT_EQ(date.toTimeT(), seconds);
    }
    date.setTimeT(1710513005, 0);
    expectParts(date, 2024, 74, 52205, 0);
    EXPECT_EQ(OVDate(2031, 0, 0, 0, 0, 0, 0, 0).toTimeT(), 1924992000);
    EXPECT_EQ(OVDate(1939, 0, 0, 0, 0, 0, 0, 0).toTimeT(), -978307200);
    // Null and infinite give 0, the same as the first second of 1970, so the result alone cannot
    // tell them apart.
    EXPECT_EQ(OVDate::nullDate().toTimeT(), 0);
    EXPECT_EQ(OVDate::infinite().toTimeT(), 0);
}

// The digits are second, minute, hour, day and month with two each, five for the year and then the
// zone code; day and month count from 0. "053014140202024007200" is thus 14:30:05 on 15 March 2024
// with zone 7200. The time stays universal whatever the zone, and six digits of microseconds go in
// front only when they are not 0.
TEST(Date, StoredFormWorkedExamples)
{
    const OVDate date(2024, 2, 14, 14, 30, 5, 0, 0);
    OVDate shown(date);
    shown.setTimeZone(7200);
    EXPECT_EQ(stored(shown), "053014140202024007200");
    EXPECT_EQ(stored(shown + OVDuration(0, 0, 250000)), "250000053014140202024007200");
    OVDate newYork(date);
    newYork.setTimeZone(-36001);
    EXPECT_EQ(stored(newYork), "053014140202024-36001");
    EXPECT_EQ(stored(OVDate()), "000000000009998000000");

    // Text, date and text again must match exactly. A code such as -100800 takes seven characters
    // instead of six, so the reader cannot rely on one fixed length for the zone.
    const struct
    {
        const char* text;
    } roundTrips[] = { { "053014140202024007200" }, { "250000053014140202024007200" },
        { "000000000009998000000" }, { "000000000009999000000" }, { "053014140202024-36001" },
        { "595923301101999-86400" }, { "053014140202024086401" }, { "053014140202024091801" },
        { "053014140202024093601" }, { "053014140202024-100800" },
        { "250000053014140202024-100801" } };
    for (const auto& c : roundTrips) {
        const OVDate read = readStored(c.text);
        EXPECT_EQ(stored(read), c.text);
        EXPECT_EQ(readStored(stored(read)), read);
    }
    EXPECT_EQ(readStored("053014140202024007200"), shown);
    EXPECT_TRUE(readStored("000000000009998000000").isNull());
    // "GMT+14 DST" (+15:00), which the zone list once offered, keeps its offset and its code.
    const OVDate beyond = readStored("053014140202024100801");
    EXPECT_EQ(beyond.toTimeT(), shown.toTimeT());
    EXPECT_EQ(beyond.getTimeZone(), 100801);
    EXPECT_EQ(stored(beyond), "053014140202024100801");
}

TEST(Date, StoredFormReadingStopsAtTheFirstOtherCharacter)
{
    std::string rest;
    // The reader leaves the "=" and what follows in the stream, so that a caller can read a pair
    // of dates one after the other.
    const OVDate start = readStored("053014140202024007200=000000150202024007200", &rest);
    EXPECT_EQ(rest, "=000000150202024007200");
    EXPECT_EQ(start.getSeconds(), 52205);

    OVLocale& locale = OVLocale::instance();
    const int savedZone = locale.getTimeZone();
    locale.setTimeZone(0);
    // Fewer than 12 characters are seconds since 1970.
    const OVDate fromSeconds = readStored("1710513005+", &rest);
    EXPECT_EQ(rest, "+");
    expectParts(fromSeconds, 2024, 74, 52205, 0);
    EXPECT_EQ(readStored("00000000001").toTimeT(), 1);
    // After ten digits for the time, day and month, the remaining "01" is a shortened year, read
    // as 1.
    EXPECT_EQ(readStored("000000000001").getYear(), 1); // 12 characters: the fixed form
    // With no digits to read, the count of seconds is 0, which gives the start of 1970 and not a
    // null date.
    expectParts(readStored(""), 1970, 0, 0, 0);
    expectParts(readStored("x"), 1970, 0, 0, 0);
    locale.setTimeZone(savedZone);

    // A zone code that names no zone is replaced, never kept.
    const OVDate odd = readStored("053014140202024200000");
    EXPECT_TRUE(isExplicitTimeZone(odd.getTimeZone()));
}

TEST(Date, QuotedTextIsReadAsADateText)
{
    std::string rest;
    EXPECT_EQ(readStored("\"10:15:30.5\"=1", &rest), parseDate("10:15:30.5", nullptr, nullptr));
    EXPECT_EQ(rest, "=1");
    EXPECT_EQ(readStored("\"10:15:30.5\"").getMicro(), 500000);
    // Text that cannot be read as a date, or that lacks its closing quote, gives a null date
    // without failing the stream.
    EXPECT_TRUE(readStored("\"no such date\"").isNull());
    EXPECT_TRUE(readStored("\"other").isNull());
    // An empty quoted text leaves the digits before it.
    EXPECT_EQ(readStored("053014140202024007200\"\"").getDayOfYear(), 74);
}

TEST(Date, AQtDateTimeGivesItsInstantInWholeSeconds)
{
    // The first second of 2024, and the hour that daylight saving in Europe
    // repeats on 27 October 2024, which only the instant tells apart.
    for (const qint64 seconds : { 1704067200LL, 1729989000LL, 1729992600LL }) {
        // The 999 milliseconds must be cut off: rounding would give the next second. The last two
        // instants are 00:30 and 01:30 universal time, both shown as 02:30 in Berlin.
        const QDateTime qt = QDateTime::fromMSecsSinceEpoch(seconds * 1000 + 999);
        EXPECT_EQ(fromQDateTime(qt).toTimeT(), seconds) << seconds;
        EXPECT_EQ(fromQDateTime(qt).getMicro(), 0);
    }
}

TEST(Date, NowIsCachedPerSecondAndZone)
{
    OVLocale& locale = OVLocale::instance();
    const int savedZone = locale.getTimeZone();
    locale.setTimeZone(7200);
    // The fixed clock counts in microseconds. The fraction 123456 is there to be dropped, as now()
    // gives whole seconds.
    OVClock::setFixed(1710513005LL * 1000000 + 123456);
    const OVDate first = OVDate::now();
    expectParts(first, 2024, 74, 52205, 0);
    EXPECT_EQ(first.getTimeZone(), 7200);
    // The second has not changed, so a cache that looked at the second alone would still return
    // the date in zone 7200.
    locale.setTimeZone(-7200);
    EXPECT_EQ(OVDate::now().getTimeZone(), -7200);
    OVClock::setFixed(1710513006LL * 1000000);
    EXPECT_EQ(OVDate::now().getSeconds(), 52206);
    OVClock::clearFixed();
    locale.setTimeZone(savedZone);
}

TEST(Date, NowIsWholeWhenReadFromTwoThreads)
{
    // One thread moves the clock between two seconds while both read now();
    // every date read must be one of the two instants, never a mix.
    constexpr std::int64_t first = 1710513005;
    // Both threads may set the flag, hence the atomic; the check itself is made once, on the main
    // thread after the join.
    std::atomic<bool> torn { false };
    const auto reader = [&torn](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            const OVDate now = OVDate::now();
            const std::int64_t t = now.toTimeT();
            if ((t != first && t != first + 1) || now.getMicro() != 0)
                torn = true;
        }
    };
    // Fixed before the thread starts, otherwise its first reads could see the real time and count
    // as torn.
    OVClock::setFixed(first * 1000000);
    std::thread other(reader, 20000);
    for (int i = 0; i < 2000; ++i) {
        OVClock::setFixed((first + i % 2) * 1000000);
        // 2000 rounds of 10 reads match the 20000 reads of the other thread, with the clock set
        // anew before each round.
        reader(10);
    }
    // The join has to come before clearFixed: a reader still running would get the real time and
    // set the flag.
    other.join();
    OVClock::clearFixed();
    EXPECT_FALSE(torn);
}

TEST(DateDetails, WeekdaysAndWeekNumbers)
{
    // Weekdays run from 0 for Sunday to 6 for Saturday, so Thursday 1 January 1970 is 4. The last
    // case, 31 December of year -1, checks that the count also holds before year 0.
    const struct
    {
        int year, month, day, weekday;
    } weekdays[] = { { 1970, 0, 0, 4 }, { 1969, 11, 30, 3 }, { 2024, 0, 0, 1 }, { 1900, 0, 0, 1 },
        { 1600, 0, 0, 6 }, { -1, 11, 30, 5 } };
    OVDateDetails details;
    for (const auto& c : weekdays) {
        details.m_year = c.year;
        details.m_month = c.month;
        details.m_dayMonth = c.day;
        details.normalise();
        EXPECT_EQ(details.m_dayWeek, c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }

    // Week numbers count from 0 and rise on the locale's first day of the week. 1 January 2024 is
    // a Monday: with weeks from Monday, day 7 (the 8th) opens week 1, while with weeks from Sunday
    // day 6 (the 7th) already does.
    const struct
    {
        int firstDay, day, weekYear;
    } weeks[] = { { 1, 0, 0 }, { 1, 7, 1 }, { 1, 6, 0 }, { 0, 6, 1 }, { 0, 5, 0 } };
    for (const auto& c : weeks) {
        // The locale's first day must be set before normalise, which works out the week numbers
        // from it.
        FirstDayScope first(c.firstDay);
        details.m_year = 2024;
        details.m_month = 0;
        details.m_dayMonth = c.day;
        details.normalise();
        EXPECT_EQ(details.m_weekYear, c.weekYear) << c.firstDay << " " << c.day;
        EXPECT_EQ(details.m_weekMonth, c.weekYear);
    }
}

TEST(DateDetails, NegativeFieldsBorrow)
{
    OVDateDetails details;
    details.m_year = 2024;
    details.m_month = 0;
    details.m_dayMonth = 0;
    // One second before midnight of 1 January borrows through each larger field, ending at
    // 23:59:59 on 31 December 2023.
    details.m_second = -1;
    details.normalise();
    EXPECT_EQ(details.m_year, 2023);
    EXPECT_EQ(details.m_month, 11);
    EXPECT_EQ(details.m_dayMonth, 30);
    EXPECT_EQ(details.m_hour, 23);
    EXPECT_EQ(details.m_minute, 59);
    EXPECT_EQ(details.m_second, 59);

    details = OVDateDetails();
    details.m_year = 2024;
    details.m_second = 10;
    details.m_micro = -1;
    details.normalise();
    EXPECT_EQ(details.m_second, 9);
    EXPECT_EQ(details.m_micro, 999999);
    EXPECT_EQ(details.m_dayYear, 0);

    details = OVDateDetails();
    details.m_year = 2024;
    // Month -13 is two years back plus month 11, so December 2022. Hour 49 is two days and one
    // hour, which moves day 0 to day 2.
    details.m_month = -13;
    details.m_hour = 49;
    details.normalise();
    EXPECT_EQ(details.m_year, 2022);
    EXPECT_EQ(details.m_month, 11);
    EXPECT_EQ(details.m_dayMonth, 2);
    EXPECT_EQ(details.m_hour, 1);
}

TEST(DateDetails, ShownInAZoneAndBack)
{
    const OVDate date(2024, 2, 14, 23, 30, 0, 5, 0);
    // 23:30 universal time is 00:30 the next day in this zone, so the day moves from 14 to 15.
    const OVDateDetails plusTwo(date, 7200);
    EXPECT_EQ(plusTwo.m_dayMonth, 15);
    EXPECT_EQ(plusTwo.m_hour, 0);
    EXPECT_EQ(plusTwo.m_minute, 30);
    EXPECT_EQ(plusTwo.m_micro, 5);
    EXPECT_EQ(plusTwo.m_timeZone, 7200);
    const OVDate back = plusTwo.toDate(OVZoneKeep);
    EXPECT_EQ(back.getTimeZone(), 7200);
    // Compared by difference because == would also compare the zones, which differ here.
    EXPECT_EQ(back - date, OVDuration(0));
    // The fields are read in the record's zone, whichever zone the result is shown in.
    EXPECT_EQ(plusTwo.toDate(-7200) - date, OVDuration(0));
    EXPECT_EQ(plusTwo.toDate(-7200).getTimeZone(), -7200);
}

TEST(DateDetails, WeekdayMoves)
{
    FirstDayScope monday(1);
    OVDateDetails details;
    details.m_hour = 9;
    // The arguments are the weekday, then a day, month and year that pick the week. With weeks
    // from Monday, 10 January lies in the week of 8 to 14 January, so Friday is day 11 and Sunday
    // day 13. The time of day is kept.
    details.setDayInWeek(5, 9, 0, 2024); // the Friday of the week of Wednesday 10 January
    EXPECT_EQ(details.m_dayMonth, 11);
    EXPECT_EQ(details.m_hour, 9);
    details.setDayInWeek(0, 9, 0, 2024); // that week's Sunday comes last
    EXPECT_EQ(details.m_dayMonth, 13);
    // The second argument counts occurrences from 0. January's Tuesdays fall on the 2nd and 9th,
    // giving day 8. February 2024 has four Mondays, so occurrence 4 lands on 4 March.
    details.setWeekdayOfMonth(2, 1, 0, 2024); // the second Tuesday of January 2024
    EXPECT_EQ(details.m_dayMonth, 8);
    details.setWeekdayOfMonth(1, 4, 1, 2024); // the fifth Monday of February runs into March
    EXPECT_EQ(details.m_month, 2);
    EXPECT_EQ(details.m_dayMonth, 3);
    EXPECT_TRUE(details.isWeekday());
}

TEST(DateDetails, DayAndWeekBounds)
{
    const OVDate wednesday(2024, 0, 9, 10, 15, 0, 7, 7200); // 10 January 2024, GMT+01
    const OVDateDetails start(startOfDay(wednesday), OVZoneKeep);
    EXPECT_EQ(start.m_dayMonth, 9);
    EXPECT_EQ(start.m_hour, 0);
    // The bounds change hour, minute and second but leave the microseconds as they were.
    EXPECT_EQ(start.m_micro, 7);
    EXPECT_EQ(startOfDay(wednesday).getTimeZone(), 7200);
    const OVDateDetails end(endOfDay(wednesday), OVZoneKeep);
    EXPECT_EQ(end.m_hour * 3600 + end.m_minute * 60 + end.m_second, 86399);

    // The end is the last day before the locale's first weekday comes round again. For Wednesday
    // 10 January that is Sunday the 14th with weeks from Monday and Saturday the 13th with weeks
    // from Sunday. With weeks from Wednesday the date itself opens the week, which ends on Tuesday
    // the 16th.
    const struct
    {
        int firstDay, lastDay;
    } cases[] = { { 1, 13 }, { 0, 12 }, { 3, 15 } };
    for (const auto& c : cases) {
        FirstDayScope first(c.firstDay);
        const OVDateDetails week(endOfWeek(wednesday), OVZoneKeep);
        EXPECT_EQ(week.m_dayMonth, c.lastDay) << c.firstDay;
        EXPECT_EQ(week.m_hour, 23);
        EXPECT_EQ(week.m_second, 59);
    }
}

// Text, stored form and arithmetic against Qt's date and time, in universal
// time and in a zone with daylight saving.
class DateReference : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DateReference, AgreesWithQDateTime)
{
    ZoneScope zone(GetParam());
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20240315);
    const qint64 from = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
    std::uniform_int_distribution<qint64> instants(from, to);
    std::uniform_int_distribution<int> micros(0, 999999);
    for (int i = 0; i < 3000; ++i) {
        const qint64 seconds = instants(random);
        // Every second date has no microseconds, so both lengths of the stored form, 21 and 27
        // characters, are exercised.
        const int micro = i % 2 ? micros(random) : 0;
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        const QDate qd = utc.date();
        const QTime qt = utc.time();
        // Qt counts months and days from 1, this constructor from 0.
        const OVDate date(
            qd.year(), qd.month() - 1, qd.day() - 1, qt.hour(), qt.minute(), qt.second(), micro, 0);
        ASSERT_EQ(date.toTimeT(), seconds) << utc.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(date.getDayOfYear(), qd.dayOfYear() - 1);

        // What is written reads back equal, and in the zone the digits stay UTC.
        OVDate local(date);
        local.setTimeZone(OVZoneLocal);
        ASSERT_EQ(readStored(stored(local)), local) << stored(local);
        ASSERT_EQ(stored(local).size(), micro ? 27u : 21u);

        // Shown in the local zone, the fields are those of Qt's local time, in the years Qt
        // asks the machine's rules about (beyond 2037 it takes another year's days).
        const QDateTime qtLocal = utc.toLocalTime();
        const OVDateDetails shown(local, OVZoneKeep);
        if (qd.year() > 1970 && qd.year() < 2038) {
            ASSERT_EQ(shown.m_hour, qtLocal.time().hour()) << utc.toString().toStdString();
            ASSERT_EQ(shown.m_dayMonth, qtLocal.date().day() - 1);
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the
            // others.
            ASSERT_EQ(shown.m_dayWeek, qtLocal.date().dayOfWeek() % 7);
            ASSERT_EQ(shown.toDate(OVZoneKeep) - local, OVDuration(0));
        }

        // Differences agree with Qt's.
        const qint64 otherSeconds = instants(random);
        OVDate other;
        other.setTimeT(otherSeconds, OVZoneLocal);
        const OVDuration difference = date - other;
        // The cast comes before the multiplication because two centuries of seconds do not fit in
        // 32 bits.
        const qint64 totalMicro
            = (static_cast<qint64>(difference.getDays()) * 86400 + difference.getSeconds())
                * 1000000
            + difference.getMicro();
        // other holds whole seconds, so the only fraction in the difference is that of date.
        ASSERT_EQ(totalMicro, (seconds - otherSeconds) * 1000000 + micro);
        ASSERT_EQ((other + difference) - date, OVDuration(0)) << i;
    }
}

// "UTC0" has no daylight saving; the other two zones lie on either side of universal time and do.
INSTANTIATE_TEST_SUITE_P(Zones, DateReference, ::testing::Values("UTC0", tzBerlin, tzNewYork));
