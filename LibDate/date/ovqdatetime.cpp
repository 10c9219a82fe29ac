// Conversion of a Qt date-time into the system's date value.
#include "LibDate/date/ovqdatetime.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovtimezone.h"

#include <QDateTime>

namespace Omvari {

OVDate fromQDateTime(const QDateTime& dateTime)
{
    OVDate date;
    // Going through the instant rather than the broken-down local fields keeps
    // the hour that daylight saving repeats unambiguous.
    date.setTimeT(dateTime.toSecsSinceEpoch(), OVZoneDefault);
    return date;
}

} // namespace Omvari
