// Display text of dates: the format codes and the relative day and time parts.
#pragma once

#include <string>

namespace Omvari {

class OVDate;

// The date shown in its own zone through a strftime-like format (see the
// code table in ovdateformat.cpp).  An empty format means the locale's full
// date-and-time format; a null or infinite date gives the empty text.
// OVDate::format is this function.
std::string formatDate(const OVDate& date, const std::string& format);

} // namespace Omvari
