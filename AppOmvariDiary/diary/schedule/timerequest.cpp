// TimeRequest: filling from an entry, the late-request predicates, planned start and sort orders.
#include "AppOmvariDiary/diary/schedule/timerequest.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/aspectlinks.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdatesetentry.h"

namespace Omvari {

namespace {

// The default time zone: requests compare dates of one zone.
constexpr int defaultZone = 90002;

// The date comes in by value, so the slot or plan it was read from keeps its own zone.
OVDate inZone(OVDate date)
{
    date.setTimeZone(defaultZone);
    return date;
}

// Either side infinite or the beginning of time lets the slot count.
bool isOpenEnd(const OVDate& date)
{
    return date.isInfinite() || date.isBeginning();
}

} // namespace

TimeRequest::TimeRequest(int id)
{
    // clear() sets m_id to -1, so the id has to be stored after it.
    clear();
    m_id = id;
}

void TimeRequest::clear()
{
    m_id = -1;
    m_title.clear();
    m_entryType = 'T';
    m_entryId = -1;
    m_startAfter.setInfinite();
    m_startSource.clear();
    m_due.setInfinite();
    m_dueSource.clear();
    m_duration = OVDuration();
    m_priority = 0.0;
    m_depend.clear();
    m_rdepend.clear();
    m_resource = -1;
    m_timeType.clear();
    m_isAllocated = false;
    m_plannedStart.setInfinite();
    m_mustStart.setInfinite();
    m_plannedEnd.setInfinite();
}

std::ostream& TimeRequest::dump(std::ostream& os, int indent) const
{
    OVDump d("TimeRequest", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_title);
    OV_DUMP(d, m_entryType);
    OV_DUMP(d, m_entryId);
    d.addObject("m_startAfter", m_startAfter);
    OV_DUMP(d, m_startSource);
    d.addObject("m_due", m_due);
    OV_DUMP(d, m_dueSource);
    d.addObject("m_duration", m_duration);
    OV_DUMP(d, m_priority);
    d.addArray("m_depend", m_depend);
    d.addArray("m_rdepend", m_rdepend);
    OV_DUMP(d, m_resource);
    OV_DUMP(d, m_timeType);
    d.addObject("m_allocated", m_allocated);
    OV_DUMP(d, m_isAllocated);
    d.addObject("m_plannedStart", m_plannedStart);
    d.addObject("m_mustStart", m_mustStart);
    d.addObject("m_plannedEnd", m_plannedEnd);
    return os;
}

int TimeRequest::setFromEntry(
    const DiaryBase& plan, const DiaryEntry& entry, int index, const OVDateSlot& slot)
{
    const EntryProperties* props = entry.getProps();
    const EntryTime* time = entry.getTime();
    m_entryType = entry.getEntryType();
    m_entryId = entry.getId();
    m_title = props ? props->getTitle() : std::string();
    m_startAfter = inZone(slot.getStart());
    m_due = inZone(slot.getEnd());
    if (time) {
        // The first occurrence books what is left. With 8 hours entered and 3 remaining, index 0
        // takes 3 hours and index 1 takes 8. A remaining time of zero falls back to the entered
        // duration as well.
        m_duration = time->getRemaining();
        if (m_duration == 0 || index > 0)
            m_duration = time->getDuration();
    }
    if (const EntryPriority* priority = entry.getPriority())
        m_priority = priority->getNonDueEntryPriority();
    // Without properties the resource and time type stay as they were, which after construction is
    // -1 and an empty name.
    if (props) {
        m_resource = props->getResource();
        m_timeType = plan.getTimeTypeName(props->getTimeType());
    }
    // A manual plan counts whole for every occurrence it touches.
    const EntryPlan* entryPlan = entry.getPlan();
    if (!entryPlan)
        return OVErrC_ok;
    // All of a single task's hand-planned work belongs to its one
    // occurrence, even where its dates were pulled in front of a slot (a
    // dependant's due does that): it is done work, never booked again.
    const bool single = !isRepeating(entry);
    const OVDateSet& planned = entryPlan->getPlanned();
    for (int i = 0; i < planned.size(); ++i) {
        const OVDateSlot& p = planned.getEntry(i)->getSlot();
        // Both tests include equality, so a plan that ends exactly at the slot's start still
        // counts for it. isOpenEnd is needed because an ordered comparison with an infinite date
        // is false and would otherwise drop every plan of an open slot.
        const bool afterStart = p.getEnd() >= slot.getStart() || isOpenEnd(slot.getStart());
        const bool beforeEnd = p.getStart() <= slot.getEnd() || isOpenEnd(slot.getEnd());
        if (!single && !(afterStart && beforeEnd))
            continue;
        // m_plannedEnd acts as a running maximum here: finishWithPlans returns the later of this
        // end and the one kept so far, so the order of the planned slots does not matter.
        m_plannedEnd = finishWithPlans(inZone(p.getEnd()));
        const OVDuration length = p.getDuration();
        // The work left stops at zero and never goes negative: 5 hours less plans of 2 and 4 hours
        // goes to 3 and then to 0.
        m_duration = length >= m_duration ? OVDuration() : m_duration - length;
    }
    return OVErrC_ok;
}

void TimeRequest::setEntry(int entryId, char type)
{
    m_entryId = entryId;
    m_entryType = type;
}

void TimeRequest::setWork(
    const OVDuration& duration, double priority, int resource, const std::string& timeType)
{
    m_duration = duration;
    m_priority = priority;
    m_resource = resource;
    m_timeType = timeType;
}

void TimeRequest::setStartAfter(const OVDate& date, const std::string& source)
{
    m_startAfter = date;
    m_startSource = source;
}

void TimeRequest::setDue(const OVDate& date, const std::string& source)
{
    m_due = date;
    m_dueSource = source;
}

void TimeRequest::setMustStart(const OVDate& date)
{
    m_mustStart = date;
}

OVDate TimeRequest::finishWithPlans(const OVDate& finish) const
{
    // A null or infinite finish makes the comparison false, so a valid planned end is returned
    // without a separate test.
    if (!m_plannedEnd.isValid() || finish > m_plannedEnd)
        return finish;
    return m_plannedEnd;
}

// Passing true sets only the flag. A request can therefore count as dealt with while nothing is
// booked, which is why setPlannedStart looks at both.
void TimeRequest::setAllocated(bool allocated)
{
    m_isAllocated = allocated;
    if (!allocated)
        m_allocated.reset();
}

// Records one direction only and does not look for duplicates; the caller adds the matching
// addRDepend on the other request.
void TimeRequest::addDepend(int requestId)
{
    m_depend.push_back(requestId);
}

void TimeRequest::addRDepend(int requestId)
{
    m_rdepend.push_back(requestId);
}

bool TimeRequest::isLate() const
{
    // A booking that ends exactly on the due date is in time, and a request with nothing booked is
    // never late.
    return m_due.isValid() && m_allocated.size() > 0 && m_allocated.getEnd() > m_due;
}

// Looks only at the outer ends of the booking, so a gap still counts: bookings 9-10 and 14-15 give
// true for the window 11-13. Use getAllocatedBetween for the time really booked inside.
bool TimeRequest::hasAllocationBetween(const OVDate& after, const OVDate& before) const
{
    if (m_allocated.size() == 0)
        return false;
    if (after.isValid() && before.isValid() && after >= before)
        return false;
    if (after.isValid() && !(m_allocated.getEnd() > after))
        return false;
    if (!before.isValid())
        return true;
    return m_allocated.getStart() < before;
}

bool TimeRequest::startsBeforeMustStart() const
{
    // An empty booking stands at the beginning of time, so it passes whatever the must-start is. A
    // start exactly at the must-start does not pass.
    const OVDate start = m_allocated.size() > 0 ? m_allocated.getStart() : OVDate::beginning();
    return !(m_mustStart.isValid() && start >= m_mustStart);
}

OVDuration TimeRequest::getAllocatedBetween(const OVDate& after, const OVDate& before) const
{
    // An empty set has no ends to stand in for a missing bound, so it is answered first.
    if (m_allocated.size() == 0)
        return OVDuration();
    const OVDate from = after.isValid() ? after : m_allocated.getStart();
    const OVDate to = before.isValid() ? before : m_allocated.getEnd();
    return m_allocated.getDuration(OVDateSlot(from, to, true), -1);
}

void TimeRequest::setPlannedStart(const OVDate& fallback)
{
    // Reads the booking as it stands, so this has to run before setAllocated(false) empties it. A
    // request with no work left is not short, but has no booked start either, and so also gets the
    // fallback.
    if (!m_due.isValid() || !m_isAllocated || m_entryType != 'T')
        m_plannedStart.setInfinite();
    else if (m_allocated.getTotalDuration() < m_duration)
        m_plannedStart = fallback;
    else
        m_plannedStart = m_allocated.size() > 0 ? m_allocated.getStart() : fallback;
}

namespace {

// The due date wins over the start-after date, so a request without a due date is sorted by its
// start-after among the due dates of others.
OVDate dateKey(const TimeRequest& request)
{
    if (!request.due().isInfinite())
        return request.due();
    if (!request.startAfter().isInfinite())
        return request.startAfter();
    return OVDate::infinite();
}

} // namespace

int TimeRequest::compareDates(const TimeRequest* a, const TimeRequest* b)
{
    const OVDate keyA = dateKey(*a);
    const OVDate keyB = dateKey(*b);
    // Requests without any date go last. They need their own branches because a plain comparison
    // with an infinite key is false both ways and would make them tie with every other request.
    // Two undated requests do tie.
    if (keyA.isInfinite())
        return !keyB.isInfinite();
    if (keyB.isInfinite())
        return 0;
    return keyA > keyB;
}

int TimeRequest::comparePriority(const TimeRequest* a, const TimeRequest* b)
{
    // Sorts ascending, so the most important request ends up last in the array.
    return a->m_priority > b->m_priority;
}

} // namespace Omvari
