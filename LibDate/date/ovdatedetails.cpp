// Broken-down dates, the calendar functions and the day and week bounds.
#include "LibDate/date/ovdatedetails.h"

#include <ostream>

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

namespace Omvari {

using namespace DayNumber;

namespace {
// The locale's first day of the week, 0 Sunday .. 6 Saturday, whatever was stored.
int firstDayOfWeek()
{
    // Floor modulo keeps a negative setting in range: -1 gives 6, where plain % would give -1.
    return static_cast<int>(floorMod(OVLocale::instance().getFirstDay(), 7));
}

// Carries value into range 0..unit-1, adding whole units to larger (floor division).
template <class T> void carry(T& value, T& larger, T unit)
{
    // The quotient is taken before value is reduced: -1 second with unit 60 takes one minute away
    // and leaves 59.
    larger += floorDiv(value, unit);
    value = floorMod(value, unit);
}
} // namespace

int daysInYear(int year)
{
    return isLeapYear(year) ? 366 : 365;
}

int daysInMonth(int month, int year)
{
    // A month outside 0..11 moves the year first: month 12 of 2023 is January 2024, month -1 is
    // December 2022.
    const std::int64_t y = year + floorDiv(month, 12);
    return monthLength(static_cast<int>(floorMod(month, 12)), y);
}

void splitDayOfYear(int dayOfYear, int year, int& outYear, int& outMonth, int& outDay)
{
    std::int64_t y = 0;
    // Going through the absolute day number lets a day past the year's end roll over: day 365 of
    // 2023 comes out as year 2024, month 0, day 0.
    civilOfDay(daysBeforeYear(year) + dayOfYear, y, outMonth, outDay);
    outYear = clampToInt(y);
}

// The inputs are copies, so a caller may pass the same variable as year and outYear.
void joinDayOfYear(int year, int month, int day, int& outYear, int& outDayOfYear)
{
    std::int64_t y = 0, dayOfYear = 0;
    yearOfDay(dayOfCivil(year, month, day), y, dayOfYear);
    outYear = clampToInt(y);
    outDayOfYear = static_cast<int>(dayOfYear);
}

OVDateDetails::OVDateDetails()
    : m_timeZone(OVLocale::instance().getTimeZone())
{
}

OVDateDetails::OVDateDetails(const OVDate& date, int zone)
    : OVDateDetails()
{
    setDate(date, zone);
}

void OVDateDetails::setDate(const OVDate& date, int zone)
{
    const std::int64_t instant = OVWallClock::secondsOf(date);
    const int code = resolveTimeZone(zone, date);
    const OVWallClock clock = OVWallClock::at(instant, code);
    const bool machine = askedTimeZone(zone, date) == OVZoneLocal || isMachineZone(code, instant);
    // Local time is kept as OVZoneLocal rather than as this instant's code, so fields edited later
    // are resolved for their new instant. The code itself goes to m_heldZone, which toDate passes
    // on to pick the right hour when a clock change repeats one.
    m_timeZone = machine ? OVZoneLocal : code;
    m_heldZone = code;
    std::int64_t year = 0;
    civilOfDay(daysBeforeYear(1970) + clock.day, year, m_month, m_dayMonth);
    m_year = clampToInt(year);
    m_hour = static_cast<int>(clock.second / 3600);
    m_minute = static_cast<int>(clock.second % 3600 / 60);
    m_second = static_cast<int>(clock.second % 60);
    m_micro = date.getMicro();
    // Fills the day of the year, the weekday and the week numbers, which are not set above.
    normalise();
}

void OVDateDetails::normalise()
{
    // Wide arithmetic, so fields set far out of range carry without overflow.
    std::int64_t micro = m_micro, second = m_second, minute = m_minute, hour = m_hour;
    std::int64_t day = m_dayMonth, month = m_month, year = m_year;
    // Smallest unit first, since each carry may overflow the next: 23:59:60 becomes 00:00:00 a day
    // later.
    carry<std::int64_t>(micro, second, 1000000);
    carry<std::int64_t>(second, minute, 60);
    carry<std::int64_t>(minute, hour, 60);
    carry<std::int64_t>(hour, day, 24);
    const std::int64_t n = dayOfCivil(year, month, day);
    std::int64_t y = 0;
    civilOfDay(n, y, m_month, m_dayMonth);
    m_year = clampToInt(y);
    m_micro = static_cast<int>(micro);
    m_second = static_cast<int>(second);
    m_minute = static_cast<int>(minute);
    m_hour = static_cast<int>(hour);
    m_dayYear = m_dayMonth + daysBeforeMonth(m_month, y);
    m_dayWeek = weekdayOf(n);
    // k is the number of days left in the week. With weeks starting on Monday (1), a Wednesday (3)
    // gives 4. Adding it moves to the week's last day, so all days of a week divide to the same
    // number, and week 0 is the one holding the first day, however short.
    const int k = (6 - m_dayWeek + firstDayOfWeek()) % 7;
    m_weekYear = (m_dayYear + k) / 7;
    m_weekMonth = (m_dayMonth + k) / 7;
}

OVDate OVDateDetails::toDate(int zone) const
{
    // Normalising a copy leaves this object as the caller set it.
    OVDateDetails fields(*this);
    fields.normalise();
    const OVLocale& locale = OVLocale::instance();
    // Local time, asked or kept, stays asked: the result resolves it for its own instant.
    int shown = zone;
    if (zone == OVZoneKeep)
        shown = m_timeZone == OVZoneDefault ? locale.getTimeZone() : m_timeZone;
    else if (zone == OVZoneDefault)
        shown = locale.getTimeZone();
    else if (zone != OVZoneLocal && !isExplicitTimeZone(zone))
        shown = m_timeZone;
    // The fields are always read in m_timeZone; shown only changes the zone of display afterwards,
    // never the instant.
    OVDate date(fields.m_year, fields.m_month, fields.m_dayMonth, fields.m_hour, fields.m_minute,
        fields.m_second, fields.m_micro, m_timeZone, m_heldZone);
    // The zone the fields were read in resolves alike for the date made.
    if (shown != m_timeZone)
        date.setTimeZone(shown);
    return date;
}

bool OVDateDetails::isWeekday() const
{
    // Counted from Sunday as 0 whatever the locale's first day, and current only after normalise.
    return m_dayWeek != 0 && m_dayWeek != 6;
}

// Moves to the given weekday within the locale's week that holds the given day. With weeks
// starting on Monday, asking for Sunday (0) from a Wednesday adds 6 - 2 = 4 days. The result may
// leave the month, which the last normalise carries.
void OVDateDetails::setDayInWeek(int weekday, int day, int month, int year)
{
    OVDateDetails scratch(*this);
    scratch.m_year = year;
    scratch.m_month = month;
    scratch.m_dayMonth = day;
    scratch.normalise();
    const int first = firstDayOfWeek();
    m_year = year;
    m_month = month;
    m_dayMonth = day + (weekday - first + 7) % 7 - (scratch.m_dayWeek - first + 7) % 7;
    normalise();
}

void OVDateDetails::setWeekdayOfMonth(int weekday, int n, int month, int year)
{
    m_year = year;
    m_month = month;
    m_dayMonth = 0;
    normalise();
    // m_dayWeek is now the weekday of the month's first day, and n counts from 0. If that is a
    // Friday (5), Tuesday (2) with n = 1 gives 4 + 7 = 11, the 12th. Too large an n runs into the
    // next month.
    m_dayMonth = (weekday - m_dayWeek + 7) % 7 + 7 * n;
    normalise();
}

std::ostream& OVDateDetails::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateDetails", os, indent);
    OV_DUMP(d, m_year);
    OV_DUMP(d, m_weekYear);
    OV_DUMP(d, m_dayYear);
    OV_DUMP(d, m_month);
    OV_DUMP(d, m_weekMonth);
    OV_DUMP(d, m_dayMonth);
    OV_DUMP(d, m_dayWeek);
    OV_DUMP(d, m_hour);
    OV_DUMP(d, m_minute);
    OV_DUMP(d, m_second);
    OV_DUMP(d, m_micro);
    OV_DUMP(d, m_timeZone);
    OV_DUMP(d, m_heldZone);
    return os;
}

OVDate startOfDay(const OVDate& date)
{
    return OVWallClock::dayStart(date);
}

// The last second before the next day's first instant, so that a day of 23 or 25 hours ends
// where its clock ends it.
OVDate endOfDay(const OVDate& date)
{
    return OVWallClock::dayStart(date, 1) - OVDuration(1);
}

OVDate endOfWeek(const OVDate& date)
{
    const OVDateDetails fields(date, OVZoneKeep);
    // Zero on the week's last day, so the week then ends with the date's own day.
    const int daysLeft = 6 - (fields.m_dayWeek - firstDayOfWeek() + 7) % 7;
    return OVWallClock::dayStart(date, daysLeft + 1) - OVDuration(1);
}

} // namespace Omvari
