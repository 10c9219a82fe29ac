// Conversions between the system's dates and Qt's, and date texts that are parsed again.
#pragma once

#include <QDate>

#include <string>

namespace Omvari {

class OVDate;

// Year, month and day of the date broken down in its own zone.
QDate toQDate(const OVDate& date);
// The day at 00:00:00 in the locale's default zone.
OVDate fromQDate(const QDate& day);
// time's time of day in its own zone on day.
OVDate fromQDateWithTime(const QDate& day, const OVDate& time);

// The locale's day format with the year in full: a text handed on to be
// parsed again must not carry a two-digit year, which the parser places
// within a window around today.
std::string fullYearDayFormat();

} // namespace Omvari
