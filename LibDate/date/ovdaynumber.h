// Day numbers: whole days counted from 1 January of year 0, for the date module.
#pragma once

#include <cstdint>

namespace Omvari {
namespace DayNumber {

// Division and remainder rounding towards minus infinity.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

bool isLeapYear(std::int64_t year);
// Days from 1 January of year 0 to 1 January of year (negative before year 0).  Inline: every
// date turned to its wall clock asks it twice, once for 1970.
constexpr std::int64_t daysBeforeYear(std::int64_t year)
{
    // Each term counts the multiples of 4, 100 and 400 in [0, year), negative for those in
    // [year, 0).
    const std::int64_t before = year - 1;
    return 365 * year + (floorDiv(before, 4) + 1) - (floorDiv(before, 100) + 1)
        + (floorDiv(before, 400) + 1);
}
// Days of the months before month (0..11) in year.
int daysBeforeMonth(int month, std::int64_t year);
int monthLength(int month, std::int64_t year);

// The year holding day number n and n's day within it.
void yearOfDay(std::int64_t n, std::int64_t& year, std::int64_t& dayOfYear);
// The same with month and day of month.
void civilOfDay(std::int64_t n, std::int64_t& year, int& month, int& dayOfMonth);
// Day number of a (year, month, day) whose month and day may be out of range.
std::int64_t dayOfCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// Weekday of day number n, 0 Sunday .. 6 Saturday.
int weekdayOf(std::int64_t n);

// Saturates a wide value into the int range, so hostile inputs never overflow.
int clampToInt(std::int64_t value);

} // namespace DayNumber
} // namespace Omvari
