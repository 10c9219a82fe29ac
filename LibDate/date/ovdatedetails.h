// OVDateDetails: a date broken down in a zone, and the calendar rules under it.
#pragma once

#include <iosfwd>

#include "LibDate/date/ovtimezone.h"

namespace Omvari {

class OVDate;

// Gregorian calendar; months, days of month and days of year count from 0.
int daysInYear(int year);
// A month outside 0..11 is first moved into range, changing the year.
int daysInMonth(int month, int year);
// A day count from 1 January of year as a calendar date; any count.
void splitDayOfYear(int dayOfYear, int year, int& outYear, int& outMonth, int& outDay);
// The reverse; months and days out of range are carried.
void joinDayOfYear(int year, int month, int day, int& outYear, int& outDayOfYear);

// A date's fields as shown in a zone.  The inputs (year, month, day of month,
// hour, minute, second, micro) may be set out of range and normalised; the
// week and weekday fields are derived by every normalise.
class OVDateDetails
{
public:
    OVDateDetails();
    OVDateDetails(const OVDate& date, int zone);
    OVDateDetails(const OVDateDetails&) = default;
    OVDateDetails& operator=(const OVDateDetails&) = default;
    virtual ~OVDateDetails() = default;

    void setDate(const OVDate& date, int zone);
    void normalise();
    // The date the fields denote, read in this record's zone and shown in zone; on the
    // machine's clock, the instant it shows the fields (see m_heldZone).
    OVDate toDate(int zone) const;
    bool isWeekday() const;
    // The given weekday of the week (starting on the locale's first day)
    // that holds day/month/year; the time fields are untouched.
    void setDayInWeek(int weekday, int day, int month, int year);
    // The n-th (0-based) given weekday on or after the 1st of the month.
    void setWeekdayOfMonth(int weekday, int n, int month, int year);

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int m_year = 0;
    int m_weekYear = 0; // week of the year, 0-based; weeks begin on the locale's first day
    int m_dayYear = 0;
    int m_month = 0;
    int m_weekMonth = 0;
    int m_dayMonth = 0;
    int m_dayWeek = 0; // 0 Sunday .. 6 Saturday
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_micro = 0;
    // The clock on which the fields are read: an explicit code, OVZoneLocal for the machine's
    // (a date set in its code at its instant runs on it, see OVWallClock), or OVZoneDefault.
    int m_timeZone = 0;
    // The code of the date the fields were set from, or OVZoneNoneHeld: on the machine's clock,
    // fields in the hour a change repeats are that code's hour when it is one of the two, else
    // the later one.
    int m_heldZone = OVZoneNoneHeld;
};

// Day and week bounds in the date's own zone; microseconds are kept.
OVDate startOfDay(const OVDate& date);
OVDate endOfDay(const OVDate& date);
OVDate endOfWeek(const OVDate& date);

} // namespace Omvari
