// Display text of dates: the format codes and the relative day and time parts.
#pragma once

#include <string>

namespace Omvari {

class OVDate;

// The date shown in its own zone through a strftime-like format (see the
// code table in ovdateformat.cpp).  An empty format means the locale's full
// date-and-time format; a null or infinite date gives the empty text.  "%z"
// names the zone unless a text without it, read in the machine's zone, gives
// the date back: the machine's own zone at the date's instant, which the
// machine's clock shows as the date shows.  OVDate::format is this function.
std::string formatDate(const OVDate& date, const std::string& format);

// The forms in which a date that the user entered is kept: year first, which
// the date reader reads as the same day under every date format, clock and
// language ("2026-12-17", "2026-12-17 14:30:00"; the zone is named, with its
// daylight-saving state, unless it is the system's own as it has it then).
constexpr const char* storedDayFormat = "%Y-%m-%d";
constexpr const char* storedDateTimeFormat = "%Y-%m-%d %H:%M:%S %z";

// The locale's date format (withTime: its date-and-time format) with the year
// in full, in which a kept date is shown to the user: it reads back as the
// same day, where two digits would take a day more than ten years ahead back
// a century.
std::string enteredDateFormat(bool withTime);

} // namespace Omvari
