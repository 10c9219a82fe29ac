// Day-number arithmetic of the Gregorian calendar, in closed form.
#include "LibDate/date/ovdaynumber.h"

#include <climits>

namespace Omvari {
namespace DayNumber {

namespace {
constexpr int commonMonths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
// Days of a common year before each month.
constexpr int commonDaysBefore[12] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
constexpr std::int64_t daysIn400Years = 146097;
// Day number of 1 March of year 0 (a leap year): the calendar below counts
// its years from March, so that the leap day closes each year.
constexpr std::int64_t firstMarch = 31 + 29;

// The date of day number n, months counted from March: every load and save
// converts each stored date, so this is closed form (no search, no loop).
// Year, month 0..11 (January 0) and day of month 0-based.
void civilFromDayNumber(std::int64_t n, std::int64_t& year, int& month, int& day)
{
    const std::int64_t shifted = n - firstMarch;
    const std::int64_t era = floorDiv(shifted, daysIn400Years);
    const std::int64_t dayOfEra = shifted - era * daysIn400Years; // 0 .. 146096
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365; // 0 .. 399
    const std::int64_t dayOfMarchYear
        = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100); // 0 .. 365
    const std::int64_t marchMonth = (5 * dayOfMarchYear + 2) / 153; // 0 (March) .. 11
    day = static_cast<int>(dayOfMarchYear - (153 * marchMonth + 2) / 5);
    month = static_cast<int>(marchMonth < 10 ? marchMonth + 2 : marchMonth - 10);
    year = era * 400 + yearOfEra + (month < 2 ? 1 : 0);
}
} // namespace

bool isLeapYear(std::int64_t year)
{
    // C++ remainders truncate toward zero, as the rule requires for negative years.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int monthLength(int month, std::int64_t year)
{
    return month == 1 && isLeapYear(year) ? 29 : commonMonths[month];
}

int daysBeforeMonth(int month, std::int64_t year)
{
    if (month <= 0)
        return 0;
    if (month >= 12)
        return isLeapYear(year) ? 366 : 365;
    return commonDaysBefore[month] + (month >= 2 && isLeapYear(year) ? 1 : 0);
}

void yearOfDay(std::int64_t n, std::int64_t& year, std::int64_t& dayOfYear)
{
    int month = 0;
    int day = 0;
    civilFromDayNumber(n, year, month, day);
    dayOfYear = daysBeforeMonth(month, year) + day;
}

void civilOfDay(std::int64_t n, std::int64_t& year, int& month, int& dayOfMonth)
{
    civilFromDayNumber(n, year, month, dayOfMonth);
}

std::int64_t dayOfCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    year += floorDiv(month, 12);
    const int m = static_cast<int>(floorMod(month, 12));
    return daysBeforeYear(year) + daysBeforeMonth(m, year) + day;
}

int weekdayOf(std::int64_t n)
{
    // 1 January 1970 was a Thursday.
    return static_cast<int>(floorMod(n - daysBeforeYear(1970) + 4, 7));
}

int clampToInt(std::int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace DayNumber
} // namespace Omvari
