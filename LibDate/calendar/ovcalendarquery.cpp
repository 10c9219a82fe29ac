// OVCalendarQuery: refreshing, per-day splitting and ordering of a calendar's results.
#include "LibDate/calendar/ovcalendarquery.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Omvari {

struct OVCalendarQuery::Impl
{
    explicit Impl(OVCalendar* calendar)
        : m_calendar(calendar)
    {
    }

    OVCalendar* m_calendar; // not owned; outlives the query
    OVDateSlot m_range; // null until set
    int m_updateCount = -1; // calendar counter at the last refresh; -1: results not valid
    std::vector<int> m_result; // indexes into the calendar's entries
    OVPtrArray<OVCalendarQuery> m_subQuery { true }; // one per day, in date order
};

OVCalendarQuery::OVCalendarQuery(OVCalendar* calendar)
    : impl(std::make_unique<Impl>(calendar))
{
}

OVCalendarQuery::~OVCalendarQuery() = default;

std::ostream& OVCalendarQuery::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCalendarQuery", os, indent);
    d.addObject("impl->m_range", impl->m_range);
    OV_DUMP(d, impl->m_updateCount);
    d.addArray("impl->m_result", impl->m_result);
    d.addObjects("impl->m_subQuery", impl->m_subQuery);
    return os;
}

void OVCalendarQuery::setRange(const OVDateSlot& range, bool byDay)
{
    if (range == impl->m_range)
        return;
    impl->m_range = range;
    invalidate();
    impl->m_subQuery.clear();
    if (byDay)
        addDaySubQueries();
}

const OVDateSlot& OVCalendarQuery::getRange() const
{
    return impl->m_range;
}

// The days are counted on the start's own clock and placed on the locale's default one, each
// keeping the start's microseconds: they tile the time line, each as long as its clock makes it.
void OVCalendarQuery::addDaySubQueries()
{
    const OVDateSlot& range = impl->m_range;
    // Without a real end the day walk would never stop.
    if (!range.isValid())
        return;
    for (std::int64_t days = 0;; ++days) {
        const OVDateSlot day = daySlotOn(range.getStart(), days, OVZoneDefault);
        if (day.getStart() >= range.getEnd())
            return;
        auto* query = new OVCalendarQuery(impl->m_calendar);
        query->setRange(day, false);
        impl->m_subQuery.push(query);
    }
}

int OVCalendarQuery::refresh()
{
    OV_ASSERT(impl->m_calendar != nullptr);
    OVCalendar& calendar = *impl->m_calendar;
    try {
        // An entry added since the last refresh leaves the counter alone
        // until the calendar is sorted, so the sort comes before the test.
        OV_CHECK(calendar.sort());
        const int count = calendar.getUpdateCount();
        if (count <= impl->m_updateCount)
            return OVErrC_ok;
        invalidate();
        const int entries = calendar.getEntryCount();
        for (int i = 0; i < entries; ++i) {
            const OVCalendarEntry* entry = calendar.getEntry(i);
            if (entry)
                OV_CHECK(visit(entry, i));
        }
        impl->m_updateCount = count;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVCalendarQuery::visit(const OVCalendarEntry* entry, int index)
{
    if (!entry->getTime().overlaps(impl->m_range))
        return OVErrC_ok;
    impl->m_result.push_back(index);
    try {
        for (OVCalendarQuery* query : impl->m_subQuery)
            OV_CHECK(query->visit(entry, index));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVCalendarQuery::invalidate()
{
    impl->m_result.clear();
    impl->m_updateCount = -1;
    for (OVCalendarQuery* query : impl->m_subQuery)
        query->invalidate();
}

bool OVCalendarQuery::resultAfter(int a, int b) const
{
    const OVCalendarEntry* first = getResult(a);
    const OVCalendarEntry* second = getResult(b);
    if (!first || !second)
        return false;
    if (first->getGrouping() != second->getGrouping())
        return first->getGrouping() > second->getGrouping();
    return first->getTime().getStart() > second->getTime().getStart();
}

// Only neighbours that are strictly out of order swap, which keeps equal
// entries in calendar order; each swap removes one inversion, so it ends.
void OVCalendarQuery::sortResults()
{
    std::vector<int>& result = impl->m_result;
    bool swapped = result.size() > 1;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < getResultCount(); ++i) {
            if (!resultAfter(i, i + 1))
                continue;
            std::swap(result[static_cast<size_t>(i)], result[static_cast<size_t>(i + 1)]);
            swapped = true;
        }
    }
}

int OVCalendarQuery::getResultCount() const
{
    return static_cast<int>(impl->m_result.size());
}

OVCalendarEntry* OVCalendarQuery::getResult(int index) const
{
    if (index < 0 || index >= getResultCount() || !impl->m_calendar)
        return nullptr;
    return impl->m_calendar->getEntry(impl->m_result[static_cast<size_t>(index)]);
}

int OVCalendarQuery::getSubQueryCount() const
{
    return impl->m_subQuery.count();
}

OVCalendarQuery* OVCalendarQuery::getSubQuery(int index) const
{
    return impl->m_subQuery.valueAt(index);
}

} // namespace Omvari
