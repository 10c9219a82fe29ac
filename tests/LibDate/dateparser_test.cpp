// Tests of the date-text parser: items, relative words, work days, passes and limits.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtokenset.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovworkdaylist.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/LibDate/datetextfixture.h"

using namespace Omvari;

namespace {
using DateParserTest = DateTextTest;

struct ParseCase
{
    const char* text;
    OVDate expected;
};

void expectParses(std::initializer_list<ParseCase> cases, const OVWorkDayList* workDays = nullptr,
    const OVDate* base = nullptr)
{
    for (const ParseCase& c : cases) {
        const OVDate result = parseDate(c.text, workDays, base);
        EXPECT_EQ(result, c.expected)
            << "text \"" << c.text << "\" gave " << formatDate(result, "%A %d/%m/%Y %H:%M:%S %Z");
    }
}

// Work days by weekday, separately for the default calendar and one named NIGHT;
// counts the questions so a test can see the bound of a search.
class WeekdayList : public OVWorkDayList
{
public:
    WeekdayList(int defaultDay, int nightDay)
        : m_defaultDay(defaultDay)
        , m_nightDay(nightDay)
    {
    }
    bool isWorkDay(const OVDateDetails& day, const std::string& calendar) const override
    {
        ++m_asked;
        if (calendar == "NIGHT")
            return day.m_dayWeek == m_nightDay;
        return calendar.empty() && day.m_dayWeek == m_defaultDay;
    }
    mutable long m_asked = 0;

private:
    int m_defaultDay; // weekday that is a work day of the default calendar; -1 none
    int m_nightDay; // weekday that is a work day of NIGHT
};
} // namespace

// Today is Wednesday 13 March 2024, 10:15:00 Berlin time (see the fixture).
TEST_F(DateParserTest, WordsNamesAndOffsets)
{
    expectParses({
        { "tomorrow", local(2024, 3, 14, 12, 0, 0) },
        { "now", local(2024, 3, 13, 10, 15, 0) },
        { "friday", local(2024, 3, 15, 12, 0, 0) },
        { "next friday", local(2024, 3, 22, 12, 0, 0) },
        { "last monday", local(2024, 3, 4, 12, 0, 0) },
        { "Next Week", local(2024, 3, 20, 12, 0, 0) },
        { "last month", local(2024, 2, 13, 12, 0, 0) },
        { "next year", local(2025, 3, 13, 12, 0, 0) },
        { "yesterday", local(2024, 3, 12, 12, 0, 0) },
        { "tod", local(2024, 3, 13, 12, 0, 0) },
        { "+3d", local(2024, 3, 16, 12, 0, 0) },
        { "+-1 week", local(2024, 3, 6, 12, 0, 0) },
        { "+2 workdays", local(2024, 3, 15, 12, 0, 0) },
        { "+-3 workdays", local(2024, 3, 8, 12, 0, 0) },
        { "+90 minutes", local(2024, 3, 13, 13, 30, 0) },
        { "+2 hours +5 s", local(2024, 3, 13, 14, 0, 5) },
        { "+1:30", local(2024, 3, 13, 13, 30, 0) },
        { "+1:30:15", local(2024, 3, 13, 13, 30, 15) },
        { "+-1:30", local(2024, 3, 13, 10, 30, 0) },
        { "+5 M", local(2024, 3, 13, 12, 0, 0) },
        { "+5", local(2024, 3, 13, 12, 0, 0) },
        { "saturday workday", local(2024, 3, 18, 12, 0, 0) },
        { "workday", local(2024, 3, 13, 12, 0, 0) },
        { "friday next workday", local(2024, 3, 18, 12, 0, 0) },
        { "monday last workday", local(2024, 3, 8, 12, 0, 0) },
        { "now +-2 months", local(2024, 1, 13, 10, 15, 0) },
        { "now +10y", local(2034, 3, 13, 10, 15, 0) },
        { "now +1 year", local(2025, 3, 13, 10, 15, 0) },
        { "now +1 Year", local(2025, 3, 13, 10, 15, 0) },
        { "now +9 months ", local(2024, 12, 13, 10, 15, 0) },
        { "  TOMORROW\t+1d.", local(2024, 3, 15, 12, 0, 0) },
    });
}

TEST_F(DateParserTest, AbsoluteDatesAndTimes)
{
    expectParses({
        { "15/03/2024 14:30", local(2024, 3, 15, 14, 30, 0) },
        { "15 mar 2024 2:30pm", local(2024, 3, 15, 14, 30, 0) },
        { "march 15, 2025", local(2025, 3, 15, 12, 0, 0) },
        { "Mar. 15", local(2024, 3, 15, 12, 0, 0) },
        { "2nd tuesday", local(2024, 3, 12, 12, 0, 0) },
        { "31st", local(2024, 3, 31, 12, 0, 0) },
        { "1-Jan-2005", local(2005, 1, 1, 12, 0, 0) },
        { "5 nov", local(2024, 11, 5, 12, 0, 0) },
        { "5 NOVEMBER", local(2024, 11, 5, 12, 0, 0) },
        { "5 s", local(2024, 9, 5, 12, 0, 0) },
        { "2024-03-15", local(2024, 3, 15, 12, 0, 0) },
        { "2024-Mar-15 14:30", local(2024, 3, 15, 14, 30, 0) },
        // Not a whole year-first date: read as before, the first number the day.
        { "2030-4", local(2024, 4, 2030, 12, 0, 0) },
        { "15/03/34", local(2034, 3, 15, 12, 0, 0) },
        { "15/03/35", local(1935, 3, 15, 12, 0, 0) },
        { "15.03.2024.", local(2024, 3, 15, 12, 0, 0) },
        { "2030", local(2030, 3, 13, 12, 0, 0) },
        { "12PM", local(2024, 3, 13, 12, 0, 0) },
        { "12AM", local(2024, 3, 13, 0, 0, 0) },
        { "12:15 AM", local(2024, 3, 13, 0, 15, 0) },
        { "14:30PM", local(2024, 3, 13, 14, 30, 0) },
        { "2:30:10 pm", local(2024, 3, 13, 14, 30, 10) },
        { "17:00", local(2024, 3, 13, 17, 0, 0) },
        { "5pm", local(2024, 3, 13, 17, 0, 0) },
        { "12PM +1 week", local(2024, 3, 20, 12, 0, 0) },
        { "12:00AM +3 days", local(2024, 3, 16, 0, 0, 0) },
        { "+1 Day 12:00AM", local(2024, 3, 14, 0, 0, 0) },
        { "+1 Month 1st 12:00AM", local(2024, 4, 1, 0, 0, 0) },
        // A day a month lacks: carried into the next month, or with OrLast the month's last day.
        { "1st +-1 Month 30th", local(2024, 3, 1, 12, 0, 0) },
        { "1st +-1 Month 30th OrLast", local(2024, 2, 29, 12, 0, 0) },
        { "1st +11 Months 29th orlast 09:00AM", local(2025, 2, 28, 9, 0, 0) },
        { "1st +-1 Month 29th OrLast", local(2024, 2, 29, 12, 0, 0) },
        { "1st +1 Month 31st OrLast", local(2024, 4, 30, 12, 0, 0) },
        { "30th OrLast", local(2024, 3, 30, 12, 0, 0) },
        { "31st OrLast +1 Month", local(2024, 5, 1, 12, 0, 0) },
        { "today 17:00 gmt", inZone(0, 2024, 3, 13, 17, 0, 0) },
        { "15/03/24 13:30:00 GMT +3d", inZone(0, 2024, 3, 18, 13, 30, 0) },
        { "17:00 GMT+5:30", inZone(39600, 2024, 3, 13, 17, 0, 0) },
        { "17:00 GMT-8", inZone(-57600, 2024, 3, 13, 17, 0, 0) },
        { "17:00 GMT+1 DST", inZone(7201, 2024, 3, 13, 17, 0, 0) },
        { "17:00 GMT+1", local(2024, 3, 13, 17, 0, 0) },
    });
    EXPECT_EQ(parseDate("10:15:30.5", nullptr, nullptr).getMicro(), 500000);
    EXPECT_EQ(parseDate("10:15:30.000007", nullptr, nullptr).getMicro(), 7);
    EXPECT_EQ(parseDate("10:15:30.1234567", nullptr, nullptr).getMicro(), 123456);
}

TEST_F(DateParserTest, MonthFirstOrder)
{
    OVLocale::instance().setDateFormat(4); // mm/dd/yy
    expectParses({
        { "03/15/2024", local(2024, 3, 15, 12, 0, 0) },
        { "15/03/2024", local(2025, 3, 3, 12, 0, 0) },
    });
}

TEST_F(DateParserTest, EmptyAndUnreadableTexts)
{
    for (const char* text : { "", "   ", "\t\n" })
        EXPECT_TRUE(parseDate(text, nullptr, nullptr).isInfinite()) << text;
    for (const char* text : { "5", "t", "5 XYZ", "-3d", "+d", "next", "next xyz", "10:", "10:15:",
             "15/", "15/xyz", "15/03/", "GMT+5:", "bogus", "3 # 4", "na_me", "\xc3\xa4" })
        EXPECT_TRUE(parseDate(text, nullptr, nullptr).isNull()) << text;
    EXPECT_TRUE(parseDate(std::string(600, '1'), nullptr, nullptr).isNull());
    EXPECT_TRUE(parseDate("now " + std::string(600, 'x'), nullptr, nullptr).isNull());
}

TEST_F(DateParserTest, BaseDate)
{
    const OVDate base = inZone(-36000, 2024, 1, 10, 15, 45, 0); // GMT-05
    expectParses(
        {
            { "+1d", inZone(-36000, 2024, 1, 11, 15, 45, 0) },
            { "+1 Month 1st 12:00AM", inZone(-36000, 2024, 2, 1, 0, 0, 0) },
            // The day comes from today, the time of day from the base.
            { "tomorrow", inZone(-36000, 2024, 3, 14, 15, 45, 0) },
        },
        nullptr, &base);
    const OVDate invalid = OVDate::nullDate();
    expectParses({ { "+1d", local(2024, 3, 14, 12, 0, 0) } }, nullptr, &invalid);
}

TEST_F(DateParserTest, WorkDayList)
{
    const WeekdayList tuesdays(2, 4); // default calendar: Tuesdays; NIGHT: Thursdays
    expectParses(
        {
            { "+2 workdays", local(2024, 3, 26, 12, 0, 0) },
            { "workday", local(2024, 3, 19, 12, 0, 0) },
            { "workdayfor night", local(2024, 3, 14, 12, 0, 0) },
            { "next workday", local(2024, 3, 19, 12, 0, 0) },
            { "last workdayfor Night", local(2024, 3, 7, 12, 0, 0) },
            { "+1d fixedfor night", local(2024, 3, 14, 12, 0, 0) },
            { "+1d fixed", local(2024, 3, 19, 12, 0, 0) },
            // NOW does not move the cursor again on the repeated passes.
            { "now +1d fixed", local(2024, 3, 19, 10, 15, 0) },
        },
        &tuesdays);
}

TEST_F(DateParserTest, FixedRepeatsUntilWorkDay)
{
    setNow(local(2024, 3, 15, 10, 0, 0)); // a Friday
    expectParses({
        { "+1d fixed", local(2024, 3, 18, 12, 0, 0) },
        { "next friday fixed", local(2024, 3, 22, 12, 0, 0) },
    });
}

// A FIXED text whose pass cannot move the date off a rest day stops at the
// first repeat that leaves it unchanged instead of reading it 1,000 times.
TEST_F(DateParserTest, FixedStopsWhenAPassLeavesTheDateUnchanged)
{
    const WeekdayList tuesdays(2, 4);
    for (const char* text :
        { "sun fixed", "-sun FIXED", "mon FIXED", "15 mar 2024 fixedfor night" }) {
        SCOPED_TRACE(text);
        const std::string plain = std::string(text).substr(0, std::string(text).rfind(' '));
        tuesdays.m_asked = 0;
        const OVDate fixed = parseDate(text, &tuesdays, nullptr);
        EXPECT_EQ(fixed, parseDate(plain, &tuesdays, nullptr));
        // Each pass that moved something asks whether its day works; the
        // first repeat that changed nothing ends the call.
        EXPECT_LE(tuesdays.m_asked, 2);
    }
}

TEST_F(DateParserTest, SearchesEndOnAListThatIsNeverTrue)
{
    const WeekdayList never(-1, -1);
    // The pass limit: a FIXED text is applied at most 1,000 times.
    expectParses({ { "+1d fixed", local(2024, 3, 13 + 1000, 12, 0, 0) } }, &never);
    // The searches stop after 10,000 days where they got to.
    expectParses(
        {
            { "workday", local(2024, 3, 13 + 10000, 12, 0, 0) },
            { "next workday", local(2024, 3, 13 + 10000, 12, 0, 0) },
            { "+3 workdays", local(2024, 3, 13 + 10000, 12, 0, 0) },
        },
        &never);
    // A search repeated by FIXED exhausts the work allowed for one call.
    never.m_asked = 0;
    EXPECT_TRUE(parseDate("workday fixed", &never, nullptr).isNull());
    EXPECT_LT(never.m_asked, 1100000);
}

TEST_F(DateParserTest, QuotedTextInStoredForm)
{
    std::istringstream in("\"tomorrow 17:00\"=");
    OVDate date;
    in >> date;
    EXPECT_EQ(date, local(2024, 3, 14, 17, 0, 0));
    std::istringstream bad("\"5\"");
    bad >> date;
    EXPECT_TRUE(date.isNull());
}

TEST_F(DateParserTest, TokensAndAmPm)
{
    OVTokenSet tokens;
    ASSERT_TRUE(tokeniseDateText(tokens, "12pm  +3 Work_days\t,x"));
    std::string joined;
    while (tokens.count() > 0) {
        joined += "[" + tokens.front() + "]";
        tokens.take();
        if (tokens.front() == " ") {
            joined += "[ ]";
            tokens.skipSpaces();
        }
    }
    EXPECT_EQ(joined, "[12][PM][ ][+][3][ ][WORK_DAYS][ ][,][X]");

    OVDateDetails cursor;
    OVTokenSet amPm;
    tokeniseDateText(amPm, " AM");
    EXPECT_TRUE(applyAmPm(amPm, 12, cursor));
    EXPECT_EQ(cursor.m_hour, 0);
    tokeniseDateText(amPm, "PM");
    EXPECT_TRUE(applyAmPm(amPm, 14, cursor));
    EXPECT_EQ(cursor.m_hour, 14);
    tokeniseDateText(amPm, "APRIL");
    EXPECT_FALSE(applyAmPm(amPm, 3, cursor));
    EXPECT_EQ(amPm.front(), "APRIL");
}

// Formatting a date and reading the text back gives the same date, for the
// readable layouts of every day format, both clocks and zones the text names.
TEST_F(DateParserTest, FormattedDatesReadBack)
{
    std::mt19937 random(20240313);
    const OVDate today = local(2024, 3, 13, 10, 15, 0);
    const int zones[]
        = { OVZoneLocal, 0, -36001, 39600, -19800, 86401, 91801, 93600, 100800, -100800 };
    OVLocale& locale = OVLocale::instance();
    for (int round = 0; round < 400; ++round) {
        locale.setDateFormat(round % 7);
        locale.set24HourClock(round % 2 == 0);
        const int zone = zones[random() % std::size(zones)];
        // Within the two-digit-year window, mostly near today so that every
        // column of the relative parts comes up.
        const int days = round % 4 == 0 ? int(random() % 32000) - 29000 : int(random() % 800) - 400;
        const OVDateDetails day(today + OVDuration(days, 0, 0), OVZoneKeep);
        // Hours from 04:00 keep clear of the daylight-saving switch.
        const int hour = 4 + random() % 20, minute = random() % 60;
        const int second = round % 3 == 0 ? 0 : random() % 60;
        const auto at = [&](int extraDays) {
            return OVDate(
                day.m_year, day.m_month, day.m_dayMonth + extraDays, hour, minute, second, 0, zone);
        };
        const OVDate date = at(0);
        if (zone != OVZoneLocal) {
            ASSERT_EQ(date.getTimeZone(), zone);
        }
        for (const char* format : { "", "%C", "%E %T", "%A %E %I:%M:%S %p %z" }) {
            const std::string text = formatDate(date, format);
            EXPECT_EQ(parseDate(text, nullptr, nullptr), date)
                << "format \"" << format << "\" text \"" << text << "\"";
        }
        // A formatted date followed by a step, as the planner writes them.
        const std::string stepped = formatDate(date, "%E %T ") + "+1d";
        EXPECT_EQ(parseDate(stepped, nullptr, nullptr), at(1)) << stepped;
    }
}

// A date kept in its stored form reads as the same instant under every date
// format and clock, and shown in the user's format with the year in full it
// reads back as the same day, a century ahead or not.
TEST_F(DateParserTest, StoredAndEnteredFormsReadBackUnderEveryDateFormat)
{
    const OVDate dates[] = { local(2026, 12, 17, 9, 30, 0), local(2027, 1, 5, 23, 59, 59),
        local(2040, 5, 1, 0, 0, 0), inZone(-19800, 2026, 7, 4, 14, 5, 6),
        inZone(0, 1999, 12, 31, 12, 0, 0) };
    OVLocale& locale = OVLocale::instance();
    for (int format = 0; format < 7; ++format) {
        for (const bool clock24 : { true, false }) {
            locale.setDateFormat(format);
            locale.set24HourClock(clock24);
            for (const OVDate& date : dates) {
                const std::string stored = formatDate(date, storedDateTimeFormat);
                EXPECT_EQ(parseDate(stored, nullptr, nullptr), date)
                    << "format " << format << " stored \"" << stored << "\"";
                const std::string day = formatDate(date, storedDayFormat);
                EXPECT_EQ(formatDate(parseDate(day, nullptr, nullptr), "%Y%m%d"),
                    formatDate(date, "%Y%m%d"))
                    << "format " << format << " day \"" << day << "\"";
                const std::string shown = formatDate(date, enteredDateFormat(true));
                EXPECT_EQ(parseDate(shown, nullptr, nullptr), date)
                    << "format " << format << " shown \"" << shown << "\"";
            }
        }
    }
    locale.setDateFormat(0);
    locale.set24HourClock(true);
    EXPECT_EQ(
        formatDate(local(2026, 12, 17, 9, 30, 0), storedDateTimeFormat), "2026-12-17 09:30:00");
    EXPECT_EQ(formatDate(local(2026, 12, 17, 9, 30, 0), enteredDateFormat(false)), "17/12/2026");
}

TEST_F(DateParserTest, DateTextOperations)
{
    const OVDate base = local(2024, 1, 10, 15, 45, 0);
    EXPECT_EQ(OVDate::fromText("+1d", nullptr, &base), local(2024, 1, 11, 15, 45, 0));
    EXPECT_EQ(OVDate("tomorrow", nullptr, nullptr), local(2024, 3, 14, 12, 0, 0));
    EXPECT_EQ(OVDate::parse("friday"), local(2024, 3, 15, 12, 0, 0));
    EXPECT_TRUE(OVDate::fromText("").isInfinite());

    OVDate date = base;
    EXPECT_TRUE(date.setText("17:00"));
    EXPECT_EQ(date.format("%H:%M"), "17:00");
    EXPECT_TRUE(date.setText(""));
    EXPECT_TRUE(date.isInfinite());
    EXPECT_FALSE(date.setText("5"));
    EXPECT_TRUE(date.isNull());
}

// A typed date is read exactly: a day, month, hour, minute or second out of
// range is refused with the reason, never carried into another date; four
// digits first are the year.  Relative items still carry.
TEST_F(DateParserTest, TypedDatesAreReadExactlyOrRefusedWithAReason)
{
    struct Case
    {
        const char* text;
        OVDate expected; // null: refused
        const char* reason;
    };
    const OVDate refused = OVDate::nullDate();
    const Case cases[] = {
        { "31/04/27", refused, "the day must be 1 to 30 in April" },
        { "30/02/28", refused, "the day must be 1 to 29 in February 2028" },
        { "29/02/27", refused, "the day must be 1 to 28 in February 2027" },
        { "32/01/27", refused, "the day must be 1 to 31 in January" },
        { "0/1/27", refused, "the day must be 1 to 31 in January" },
        { "13/13/26", refused, "the month must be 1 to 12" },
        { "20/12/26 24:30", refused, "the hour must be 0 to 23" },
        { "20/12/26 12:61", refused, "the minute must be 0 to 59" },
        { "20/12/26 12:30:60", refused, "the second must be 0 to 59" },
        { "12:00 31/04/27", refused, "the day must be 1 to 30 in April" },
        { "31 apr 2027", refused, "the day must be 1 to 30 in April" },
        // With AM or PM the hour is one of the 12-hour clock's.
        { "25pm", refused, "with AM or PM the hour must be 1 to 12" },
        { "13pm", refused, "with AM or PM the hour must be 1 to 12" },
        { "0pm", refused, "with AM or PM the hour must be 1 to 12" },
        { "20/12/26 17:00pm", refused, "with AM or PM the hour must be 1 to 12" },
        { "20/12/26 00:30 AM", refused, "with AM or PM the hour must be 1 to 12" },
        { "20/12/26 12:30 PM", local(2026, 12, 20, 12, 30, 0), "" },
        { "31/04/27 +1d", refused, "the day must be 1 to 30 in April" },
        { "2027-02-30", refused, "the day must be 1 to 28 in February 2027" },
        { "2027-13-01", refused, "the month must be 1 to 12" },
        { "2026-12-20", local(2026, 12, 20, 12, 0, 0), "" },
        { "2027-2-3", local(2027, 2, 3, 12, 0, 0), "" },
        { "2026/12/20 14:30", local(2026, 12, 20, 14, 30, 0), "" },
        { "2026-dec-20", local(2026, 12, 20, 12, 0, 0), "" },
        { "29/02/28", local(2028, 2, 29, 12, 0, 0), "" },
        // The year comes after the day: the plain reader has carried the
        // 29th of this year's February into March by then.
        { "29 feb 2028", local(2028, 2, 29, 12, 0, 0), "" },
        { "feb 29, 2028 23:59:59", local(2028, 2, 29, 23, 59, 59), "" },
        { "20/12/26 00:00", local(2026, 12, 20, 0, 0, 0), "" },
        { "12:15 AM", local(2024, 3, 13, 0, 15, 0), "" },
        { "31st", local(2024, 3, 31, 12, 0, 0), "" },
        { "20/12/26 +12d", local(2027, 1, 1, 12, 0, 0), "" },
        { "31/03/24 +1 month", local(2024, 5, 1, 12, 0, 0), "" },
        { "now +2 weeks", local(2024, 3, 27, 10, 15, 0), "" },
        { "next friday", local(2024, 3, 22, 12, 0, 0), "" },
        { "5th friday", local(2024, 3, 29, 12, 0, 0), "" },
        { "+3d", local(2024, 3, 16, 12, 0, 0), "" },
        { "5", refused, "" },
        { "2026-12", refused, "" },
        // A dot separates a year-first date as "-" and "/" do; one after a
        // month name may be the separator too.
        { "2027.03.21", local(2027, 3, 21, 12, 0, 0), "" },
        { "2027.Mar.21 14:00", local(2027, 3, 21, 14, 0, 0), "" },
        { "2027-Mar.-21", local(2027, 3, 21, 12, 0, 0), "" },
        { "2027.02.30", refused, "the day must be 1 to 28 in February 2027" },
        // The years of "not set" and "never" are no typed date, whatever
        // the zone; the last minute of 9997 is one.
        { "31/12/9997 23:59", local(9997, 12, 31, 23, 59, 0), "" },
        { "1/1/9998", refused, "the year must be 1 to 9997" },
        { "1/1/9998 00:30", refused, "the year must be 1 to 9997" },
        { "1/1/9999 00:00", refused, "the year must be 1 to 9997" },
        { "31/12/9999", refused, "the year must be 1 to 9997" },
        { "31/12/9997 23:30 GMT-5", refused, "the year must be 1 to 9997" },
        { "1/1/1 00:00", local(1, 1, 1, 0, 0, 0), "" },
        { "31/12/0", refused, "the year must be 1 to 9997" },
        { "now +8000 years", refused, "the year must be 1 to 9997" },
    };
    for (const Case& c : cases) {
        std::string reason = "unset";
        const OVDate result = OVDate::readTyped(c.text, nullptr, nullptr, &reason);
        EXPECT_EQ(result, c.expected)
            << c.text << " gave " << formatDate(result, "%d/%m/%Y %H:%M:%S");
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    EXPECT_TRUE(OVDate::readTyped(" ").isInfinite());
    // Stored and composed texts keep the plain reading, which carries.
    EXPECT_EQ(parseDate("31/04/27", nullptr, nullptr), local(2027, 5, 1, 12, 0, 0));
    EXPECT_EQ(parseDate("2027-02-30", nullptr, nullptr), local(2027, 3, 2, 12, 0, 0));
    // What the plain reader reads without carrying, the typed reader reads alike.
    for (const char* text :
        { "15/03/2024 14:30", "15 mar 2024 2:30pm", "march 15, 2025", "2nd tuesday", "1-Jan-2005",
            "15.03.2024.", "2030", "12PM +1 week", "+1 Month 1st 12:00AM",
            "15/03/24 13:30:00 GMT +3d", "17:00 GMT+1 DST", "saturday workday", "+1d fixed" }) {
        EXPECT_EQ(OVDate::readTyped(text), parseDate(text, nullptr, nullptr)) << text;
    }
}

// A time of day alone, read exactly, or refused with a reason about the time: a day written in
// it is no part of a time, whatever its range.
TEST_F(DateParserTest, TypedTimeOfDayIsReadExactlyOrRefusedAboutTheTime)
{
    const std::string alone = "write the time alone, such as 9:30, 17:00 or 5pm";
    const std::string twelve = "with AM or PM the hour must be 1 to 12";
    struct Case
    {
        const char* text;
        int seconds; // -1: refused
        std::string reason;
    };
    const Case cases[] = {
        { "9:30", 9 * 3600 + 1800, "" },
        { " 17:00:15 ", 17 * 3600 + 15, "" },
        { "5pm", 17 * 3600, "" },
        { "12AM", 0, "" },
        { "12 pm", 12 * 3600, "" },
        { "12:59:59 PM", 12 * 3600 + 59 * 60 + 59, "" },
        { "0:00", 0, "" },
        { "9:00 +1h", 10 * 3600, "" },
        { "13pm", -1, twelve },
        { "17:00pm", -1, twelve },
        { "0pm", -1, twelve },
        { "0:30 am", -1, twelve },
        { "24:00", -1, "the hour must be 0 to 23" },
        { "9:60", -1, "the minute must be 0 to 59" },
        { "9:30:00.5", -1, "the seconds must be whole" },
        { "9.30", -1, alone },
        { "9.30pm", -1, alone },
        { "30.9", -1, alone },
        { "9/30", -1, alone },
        { "monday 9:00", -1, alone },
        { "2026-03-15 9:00", -1, alone },
        { "tomorrow 9:00", -1, alone },
        { "now", -1, alone },
        { "23:00 +2h", -1, alone },
        { "9", -1, alone },
        { "", -1, alone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int seconds = -7;
        std::string reason = "left over";
        EXPECT_EQ(parseTypedTimeOfDay(c.text, seconds, reason), c.seconds >= 0);
        EXPECT_EQ(seconds, c.seconds < 0 ? -7 : c.seconds);
        EXPECT_EQ(reason, c.reason);
    }
}

// A typed offset names its unit: every unit word reads as the plain reader reads it and moves
// the date, and an offset with any other word, or none, is refused with its reason rather than
// read as moving nothing ("+3 zz") or by a unit nobody named ("+1 Doodle" as days).
TEST_F(DateParserTest, TypedOffsetNamesItsUnit)
{
    const OVDate base = local(2024, 3, 13, 10, 15, 0);
    for (const char* unit :
        { "s", "sec", "secs", "second", "seconds", "min", "mins", "minute", "minutes", "h", "hr",
            "hrs", "hour", "hours", "d", "day", "days", "workday", "workdays", "w", "wk", "wks",
            "week", "weeks", "mo", "month", "months", "y", "yr", "yrs", "year", "years" }) {
        for (const std::string& text :
            { std::string("+2 ") + unit, std::string("+-2") + unit, std::string(" +2 ") + unit }) {
            const OVDate typed = OVDate::readTyped(text, nullptr, &base);
            EXPECT_EQ(typed, parseDate(text, nullptr, &base)) << text;
            EXPECT_NE(typed, base) << text;
        }
    }
    const std::string reason = "an offset needs its unit: seconds, minutes, hours, days, "
                               "workdays, weeks, months or years";
    for (const char* text : { "+3 zz", "+3zz", "+3", "+3 ", "+5 M", "+1 Doodle", "+1 Dayzz",
             "+2 Mon", "+1.5 days", "+1 2", "now +1 fortnight" }) {
        std::string why;
        EXPECT_TRUE(OVDate::readTyped(text, nullptr, &base, &why).isNull()) << text;
        EXPECT_EQ(why, reason) << text;
    }
}

// A weekday typed or shown beside a date checks it: a text shown under one
// day order ("Tue 05/01/27" is 5 January) and read under another (1 May, a
// Saturday) is refused, never taken for the other day.  A weekday alone
// still moves to that day of the week.
TEST_F(DateParserTest, TypedWeekdayMustAgreeWithItsDate)
{
    struct Case
    {
        int dateFormat; // index into the locale's table
        const char* text;
        OVDate expected; // null: refused
        const char* reason;
    };
    const OVDate refused = OVDate::nullDate();
    const char* const notTuesday = "1 May 2027 is a Saturday, not a Tuesday";
    const char* const notSaturday = "5 January 2027 is a Tuesday, not a Saturday";
    const Case cases[] = {
        { 0, "Tue 05/01/27 13:00:00", local(2027, 1, 5, 13, 0, 0), "" },
        { 0, "Sat 05/01/27 13:00", refused, notSaturday },
        { 0, "05/01/27 14:00 Sat", refused, notSaturday },
        { 0, "05/01/27 tuesday", local(2027, 1, 5, 12, 0, 0), "" },
        { 0, "Saturday 1 may 2027", local(2027, 5, 1, 12, 0, 0), "" },
        { 0, "Tue, May 1, 2027", refused, notTuesday },
        { 0, "Tue 2027-01-05 14:00", local(2027, 1, 5, 14, 0, 0), "" },
        { 0, "Wed 2027-01-05", refused, "5 January 2027 is a Tuesday, not a Wednesday" },
        { 0, "Tue 31st", refused, "31 March 2024 is a Sunday, not a Tuesday" },
        { 0, "Sat 05/01/27 +4d", refused, notSaturday },
        { 0, "Tue 05/01/27 +4d", local(2027, 1, 9, 12, 0, 0), "" },
        { 4, "Tue 05/01/27 14:00:00", refused, notTuesday },
        { 4, "Sat 05/01/27 14:00:00", local(2027, 5, 1, 14, 0, 0), "" },
        { 6, "Tue 05/01/27 14:00:00", refused, notTuesday },
        { 6, "Tue Jan 05, 2027 14:00:00", local(2027, 1, 5, 14, 0, 0), "" },
        { 6, "Sat Jan 05, 2027", refused, notSaturday },
    };
    OVLocale& locale = OVLocale::instance();
    for (const Case& c : cases) {
        locale.setDateFormat(c.dateFormat);
        std::string reason = "unset";
        const OVDate result = OVDate::readTyped(c.text, nullptr, nullptr, &reason);
        EXPECT_EQ(result, c.expected)
            << c.text << " gave " << formatDate(result, "%d/%m/%Y %H:%M:%S");
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    locale.setDateFormat(0);
    // A weekday without a date reads as it always did.
    for (const char* text : { "tue 13:00", "Saturday", "friday +1d", "sun 9am" })
        EXPECT_EQ(OVDate::readTyped(text), parseDate(text, nullptr, nullptr)) << text;
    // Stored and composed texts keep the plain reading.
    EXPECT_EQ(parseDate("Sat 05/01/27 13:00", nullptr, nullptr), local(2027, 1, 5, 13, 0, 0));
}

// For random day, month, year, hour and minute, in range and out of it, a
// date typed in the locale's own format is accepted exactly when it exists,
// and then shows as it was typed.
TEST_F(DateParserTest, TypedDateIsAcceptedExactlyWhenItExists)
{
    std::mt19937 random(20261215);
    OVLocale& locale = OVLocale::instance();
    const int formats = 7;
    for (int round = 0; round < 3000; ++round) {
        locale.setDateFormat(round % formats);
        const std::string format = locale.getDayFormat(false);
        const bool monthName = format.find("%b") != std::string::npos;
        // Years inside the two-digit window; hours from 04:00 keep clear of
        // the daylight-saving switch, so every existing time is one instant.
        const int year = 1940 + int(random() % 90);
        const int month = monthName ? 1 + int(random() % 12) : int(random() % 15);
        const int day = int(random() % 33);
        const int hour = 4 + int(random() % 22);
        const int minute = int(random() % 62);
        std::string typed = format;
        const auto put = [&typed](const char* code, const std::string& value) {
            const std::size_t at = typed.find(code);
            if (at != std::string::npos)
                typed.replace(at, 2, value);
        };
        put("%d", formatString("%02d", day));
        put("%m", formatString("%02d", month));
        put("%y", formatString("%02d", year % 100));
        put("%Y", formatString("%04d", year));
        if (monthName)
            put("%b", locale.getMonthName(month - 1, true));
        typed += formatString(" %02d:%02d", hour, minute);
        const bool exists = month >= 1 && month <= 12 && day >= 1
            && day <= daysInMonth(month - 1, year) && hour <= 23 && minute <= 59;
        std::string reason;
        const OVDate result = OVDate::readTyped(typed, nullptr, nullptr, &reason);
        SCOPED_TRACE(typed);
        ASSERT_EQ(result.isValid(), exists) << formatDate(result, "%d/%m/%Y %H:%M");
        if (!exists) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_EQ(result, local(year, month, day, hour, minute, 0));
        EXPECT_EQ(formatDate(result, format + " %H:%M"), typed);
    }
}

// What a person types names a day or month only whole or by a beginning as long as its usual
// short form: a stray letter or two ("d" after a time, a lone "P") is refused with why, never read
// as the one month it begins, under the built-in names and under the system's.  The system's own
// short forms read, also those of fewer letters ("wt." for Tuesday, "ke", "月"), and so do whole
// names; stored and composed texts keep reading a unique beginning.
TEST_F(DateParserTest, TypedNamesAreReadWholeOrByTheirShortForm)
{
    const std::string tooShort = "write a day or month name whole or by its first three letters";
    const OVDate refused = OVDate::nullDate();
    const struct
    {
        const char* locale; // empty: the built-in names
        const char* text;
        OVDate expected; // null: refused
        std::string reason;
    } cases[] = {
        { "", "d", refused, tooShort },
        { "", "09:00d", refused, tooShort },
        { "", "09:00 d", refused, tooShort },
        { "", "Wed 16/12/26 09:00:00d", refused, tooShort },
        { "", "5 s", refused, tooShort },
        { "", "next mo", refused, tooShort },
        { "", "15-de-2026", refused, tooShort },
        { "", "2026-de-15", refused, tooShort },
        { "", "P", refused, "" },
        { "", "dec", local(2024, 12, 13, 12, 0, 0), "" },
        { "", "09:00 December", local(2024, 12, 13, 9, 0, 0), "" },
        { "", "next mon", local(2024, 3, 18, 12, 0, 0), "" },
        { "", "15-dec-2026", local(2026, 12, 15, 12, 0, 0), "" },
        { "pl_PL", "P", refused, tooShort },
        { "pl_PL", "g", refused, tooShort },
        { "pl_PL", "lu", refused, tooShort },
        { "pl_PL", "09:00d", refused, tooShort },
        { "pl_PL", "15 P 2026", refused, tooShort },
        { "pl_PL", "wt", local(2024, 3, 12, 12, 0, 0), "" },
        { "pl_PL", "wt.", local(2024, 3, 12, 12, 0, 0), "" },
        { "pl_PL", "paź", local(2024, 10, 13, 12, 0, 0), "" },
        { "pl_PL", "15 października 2026", local(2026, 10, 15, 12, 0, 0), "" },
        { "pl_PL", "15 paz 2026", refused, "" },
        { "fi_FI", "e", refused, tooShort },
        { "fi_FI", "lo", refused, tooShort },
        { "fi_FI", "ke", local(2024, 3, 13, 12, 0, 0), "" },
        { "fi_FI", "lok", local(2024, 10, 13, 12, 0, 0), "" },
        { "fi_FI", "15 lokakuuta 2026", local(2026, 10, 15, 12, 0, 0), "" },
        { "ja_JP", "d", refused, tooShort },
        { "ja_JP", "m", refused, tooShort },
        { "ja_JP", "ja", refused, tooShort },
        { "ja_JP", "月", local(2024, 3, 11, 12, 0, 0), "" },
        { "ja_JP", "15 10月 2026", local(2026, 10, 15, 12, 0, 0), "" },
        { "ja_JP", "dec", local(2024, 12, 13, 12, 0, 0), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        std::unique_ptr<OvDateFormatTest::LocalNamesScope> names;
        if (*c.locale)
            names = std::make_unique<OvDateFormatTest::LocalNamesScope>(
                QLocale(QString::fromLatin1(c.locale)));
        std::string reason = "unset";
        const OVDate result = OVDate::readTyped(c.text, nullptr, nullptr, &reason);
        EXPECT_EQ(result, c.expected) << formatDate(result, "%d/%m/%Y %H:%M:%S");
        EXPECT_EQ(reason, c.reason);
    }
    // Stored and composed texts read a unique beginning as they always did.
    EXPECT_EQ(parseDate("09:00 d", nullptr, nullptr), local(2024, 12, 13, 9, 0, 0));
    EXPECT_EQ(parseDate("5 s", nullptr, nullptr), local(2024, 9, 5, 12, 0, 0));
    // A time field says what a time is.
    int seconds = -1;
    std::string why;
    EXPECT_FALSE(parseTypedTimeOfDay("09:00 d", seconds, why));
    EXPECT_EQ(why, "write the time alone, such as 9:30, 17:00 or 5pm");
}

namespace {
// The locales whose names the property below runs over: a few by default, with short forms of
// fewer than three letters ("wt.", "ma", "月", "1月"), dotted ones ("Mo.", "tammik.") and names
// with blanks ("Th 2"); every locale Qt knows under OV_TEST_THOROUGH.
std::vector<QLocale> typedNameLocales()
{
    if (OvTest::thoroughness() > 1)
        return OvDateFormatTest::LocalNamesScope::locales();
    std::vector<QLocale> table;
    for (const char* name : { "pl_PL", "fi_FI", "ja_JP", "de_DE", "en_GB", "vi_VN", "es_ES" })
        table.emplace_back(QString::fromLatin1(name));
    return table;
}

QString withoutEndingDots(QString name)
{
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

// The names of a day (0 Sunday) or a month: the long and short ones in force (the system's or the
// built-in ones), then the built-in long and short ones.  The first three read as the day or month
// under either choice; the built-in short ones are searched after the system's long names.
struct NameSet
{
    bool month;
    int index;
    std::vector<std::string> names;
    std::string shortForm; // the short form in force
};
constexpr std::size_t namesReadWhole = 3;

// Words the reader takes for something else than a name after a number or a time: AM and PM, and
// the ordinal endings.
bool isReaderWord(const QString& text)
{
    for (const char* word : { "am", "pm", "st", "nd", "rd", "th" }) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::vector<NameSet> namesInForce()
{
    const OVLocale& locale = OVLocale::instance();
    std::vector<NameSet> sets;
    for (const bool month : { false, true }) {
        for (int index = 0; index < (month ? 12 : 7); ++index) {
            const auto name = [&](bool shortForm) {
                return month ? locale.getMonthName(index, shortForm)
                             : locale.getDayName(index, shortForm);
            };
            const auto builtIn = [&](bool shortForm) {
                return month ? OVLocale::builtInMonthName(index, shortForm)
                             : OVLocale::builtInDayName(index, shortForm);
            };
            sets.push_back({ month, index,
                { name(false), name(true), builtIn(false), builtIn(true) }, name(true) });
        }
    }
    return sets;
}

// Whether text is, case and ending dots aside, a whole name of any day or month in force, which
// reads as that name.
bool isAWholeName(const QString& text, const std::vector<NameSet>& sets)
{
    for (const NameSet& set : sets) {
        for (const std::string& name : set.names) {
            if (withoutEndingDots(QString::fromStdString(name))
                    .compare(withoutEndingDots(text), Qt::CaseInsensitive)
                == 0)
                return true;
        }
    }
    return false;
}

// Whether another day (or month) has a name equal to name, case aside: such a name names neither.
bool isShared(const std::string& name, const NameSet& own, const std::vector<NameSet>& sets)
{
    const QString text = QString::fromStdString(name);
    for (const NameSet& set : sets) {
        if (set.month != own.month || set.index == own.index)
            continue;
        for (const std::string& other : set.names) {
            if (QString::fromStdString(other).compare(text, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}
} // namespace

// Over every name of the locales (and the built-in names): typed whole, the name reads as its own
// day or month, the short form included; a beginning shorter than three letters and shorter than
// the name's short form, unless it is itself a whole name, is refused, alone, as a month after a
// day number, and as a day after NEXT.
TEST_F(DateParserTest, TypedBeginningsShorterThanAShortFormNameNothing)
{
    const auto check = [] {
        const std::vector<NameSet> sets = namesInForce();
        for (const NameSet& set : sets) {
            for (std::size_t n = 0; n < set.names.size(); ++n) {
                const std::string& name = set.names[n];
                SCOPED_TRACE(name);
                if (name.empty() || isShared(name, set, sets))
                    continue;
                const std::string whole = set.month ? "15 " + name + " 2030" : name;
                const OVDate wholeRead = OVDate::readTyped(whole);
                const OVDateDetails read(wholeRead, OVZoneKeep);
                if (n < namesReadWhole) {
                    EXPECT_TRUE(wholeRead.isValid()) << whole;
                    EXPECT_EQ(set.month ? read.m_month : read.m_dayWeek, set.index) << whole;
                }
                const QString text = QString::fromStdString(name);
                const QVector<uint> points = text.toUcs4();
                const int shortLetters
                    = withoutEndingDots(QString::fromStdString(set.shortForm)).toUcs4().size();
                for (int k = 1; k < 3 && k < shortLetters && k < points.size(); ++k) {
                    const QString prefix = QString::fromUcs4(points.data(), k);
                    if (isAWholeName(prefix, sets) || isReaderWord(prefix))
                        continue;
                    const std::string typed = prefix.toStdString();
                    for (const std::string& around :
                        { typed, "15 " + typed + " 2030", "next " + typed, "09:00 " + typed }) {
                        EXPECT_TRUE(OVDate::readTyped(around).isNull()) << around;
                    }
                }
            }
        }
    };
    {
        SCOPED_TRACE("built-in names");
        check();
    }
    for (const QLocale& system : typedNameLocales()) {
        SCOPED_TRACE(system.name().toStdString());
        OvDateFormatTest::LocalNamesScope scope(system);
        check();
    }
}
