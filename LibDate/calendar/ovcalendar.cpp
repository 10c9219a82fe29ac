// OVCalendar: adding, ordering, counting and storing the items of a calendar.
#include "LibDate/calendar/ovcalendar.h"

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovidlist.h"
#include "LibObject/object/ovidlookup.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// The pointer array's sort places an element before the first element of the
// ordered run that this answers true for; answering true for equal starts is
// what keeps them in the order added.
int startsNotEarlier(const OVCalendarEntry* a, const OVCalendarEntry* b)
{
    return !(a->getTime().getStart() < b->getTime().getStart());
}
} // namespace

OVCalendar::OVCalendar()
{
    initClassId();
}

OVCalendar::OVCalendar(const OVCalendar& other)
    : OVObject(other)
    , m_updateCount(other.m_updateCount)
{
    m_entry.copyFrom(other.m_entry);
    initClassId();
}

OVCalendar::~OVCalendar()
{
    m_reporter.clear();
    m_entry.clear();
}

OV_STORED_CLASS(OVCalendar);

std::ostream& OVCalendar::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCalendar", os, indent);
    d.addObjects("m_entry", m_entry);
    OV_DUMP(d, m_sorted);
    OV_DUMP(d, m_updateCount);
    d.addObjects("m_reporter", m_reporter);
    return d.base<OVObject>(*this);
}

int OVCalendar::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    if (in) {
        // The entries come in stored order, whatever the flag said before.
        m_sorted = false;
    }
    OVSrlObjectArray<OVCalendarEntry> entries(&m_entry, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "Entry", entries));
    OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
    return OVErrC_ok;
}

void OVCalendar::addEntry(OVCalendarEntry* entry)
{
    if (entry && !entry->getTime().getStart().isValid()) {
        delete entry;
        return;
    }
    m_entry.push(entry); // a null entry raises the array's assertion
    m_sorted = false;
}

void OVCalendar::addReporter(OVCalendarReporter* reporter)
{
    m_reporter.push(reporter);
}

int OVCalendar::getEntryCount() const
{
    return m_entry.count();
}

OVCalendarEntry* OVCalendar::getEntry(int index) const
{
    return m_entry.valueAt(index);
}

int OVCalendar::getReporterCount() const
{
    return m_reporter.count();
}

OVCalendarReporter* OVCalendar::getReporter(int index) const
{
    return m_reporter.valueAt(index);
}

int OVCalendar::getUpdateCount() const
{
    return m_updateCount;
}

int OVCalendar::sort()
{
    if (m_sorted)
        return OVErrC_ok;
    try {
        OV_CHECK(m_entry.sort(&startsNotEarlier));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    ++m_updateCount;
    m_sorted = true;
    return OVErrC_ok;
}

void OVCalendar::clearEntries()
{
    m_entry.clear();
    ++m_updateCount;
    m_sorted = true;
}

void OVCalendar::clearReporters()
{
    m_reporter.clear();
}

void OVCalendar::clear(bool clearReadEntries)
{
    if (clearReadEntries)
        OVObject::clearReadEntries();
    m_entry.clear();
    m_sorted = false;
    m_updateCount = 0;
    m_reporter.clear();
    initClassId();
}

void OVCalendar::setHighlighted(const OVIdList& ids)
{
    // Asked for each entry: a walk of the list for each would cost the entries times the ids.
    const OVIdLookup highlighted(ids);
    for (OVCalendarEntry* entry : m_entry)
        entry->setHighlighted(highlighted.contains(entry->getId(), entry->getSequence()));
}

} // namespace Omvari
