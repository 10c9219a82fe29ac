// Conversion of a Qt date-time into the system's date value.
#pragma once

class QDateTime;

namespace Omvari {

class OVDate;

// The instant in whole seconds (milliseconds dropped), shown in the
// locale's default zone.
OVDate fromQDateTime(const QDateTime& dateTime);

} // namespace Omvari
