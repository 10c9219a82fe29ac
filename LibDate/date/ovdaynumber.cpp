// Day-number arithmetic of the Gregorian calendar, in closed form.
#include "LibDate/date/ovdaynumber.h"

#include <climits>

namespace Omvari {
namespace DayNumber {

namespace {
constexpr int commonMonths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
constexpr std::int64_t daysIn400Years = 146097;

// Multiples of k in [0, year), negative for the multiples in [year, 0).
std::int64_t multiplesBefore(std::int64_t year, std::int64_t k)
{
    return floorDiv(year - 1, k) + 1;
}
} // namespace

bool isLeapYear(std::int64_t year)
{
    // C++ remainders truncate toward zero, as the rule requires for negative years.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t daysBeforeYear(std::int64_t year)
{
    return 365 * year + multiplesBefore(year, 4) - multiplesBefore(year, 100)
        + multiplesBefore(year, 400);
}

int monthLength(int month, std::int64_t year)
{
    return month == 1 && isLeapYear(year) ? 29 : commonMonths[month];
}

int daysBeforeMonth(int month, std::int64_t year)
{
    int days = 0;
    for (int m = 0; m < month; ++m)
        days += monthLength(m, year);
    return days;
}

void yearOfDay(std::int64_t n, std::int64_t& year, std::int64_t& dayOfYear)
{
    // Whole 400-year cycles first, so the search below takes at most two steps.
    std::int64_t y = floorDiv(n, daysIn400Years) * 400;
    std::int64_t rest = n - daysBeforeYear(y);
    y += rest / 366;
    while (daysBeforeYear(y + 1) <= n)
        ++y;
    while (daysBeforeYear(y) > n)
        --y;
    year = y;
    dayOfYear = n - daysBeforeYear(y);
}

void civilOfDay(std::int64_t n, std::int64_t& year, int& month, int& dayOfMonth)
{
    std::int64_t dayOfYear = 0;
    yearOfDay(n, year, dayOfYear);
    month = 0;
    int day = static_cast<int>(dayOfYear);
    while (day >= monthLength(month, year)) {
        day -= monthLength(month, year);
        ++month;
    }
    dayOfMonth = day;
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
