// Qt date conversions.
#include "LibGui/qt/widgets/ovqtdate.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"

namespace Omvari {

namespace {
// Converts between OVDate and QDate by way of OVDateDetails, using this one zone value in both
// directions. The details count months and days of the month from 0 and QDate counts them from 1,
// so 3 March is 2 and 2 there. The year passes unchanged.
constexpr int ownZone = 90001;
} // namespace

QDate toQDate(const OVDate& date)
{
    const OVDateDetails details(date, ownZone);
    return QDate(details.m_year, details.m_month + 1, details.m_dayMonth + 1);
}

OVDate fromQDate(const QDate& day)
{
    OVDateDetails details;
    details.m_year = day.year();
    details.m_month = day.month() - 1;
    details.m_dayMonth = day.day() - 1;
    return details.toDate(ownZone);
}

OVDate fromQDateWithTime(const QDate& day, const OVDate& time)
{
    OVDateDetails details(time, ownZone);
    // Only the day is overwritten; the time of day stays as broken down from time.
    details.m_year = day.year();
    details.m_month = day.month() - 1;
    details.m_dayMonth = day.day() - 1;
    return details.toDate(ownZone);
}

std::string fullYearDayFormat()
{
    std::string format = OVLocale::instance().getDayFormat(false);
    // A replaced "%Y" no longer matches, so the search moves on and ends: "%d.%m.%y" becomes
    // "%d.%m.%Y".
    for (std::size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at))
        format[at + 1] = 'Y';
    return format;
}

} // namespace Omvari
