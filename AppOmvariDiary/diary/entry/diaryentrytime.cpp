// DiaryEntry: where an entry lies in time: its date found, calendar items, busy, spent and planned
// time, and its working days.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"

namespace Omvari {

namespace {

// Sort groupings of the entry's own calendar items by entered type letter.
int entryGrouping(char type)
{
    switch (type) {
    case 'A':
        return 1;
    case 'T':
        return 2;
    case 'J':
        return 3;
    default:
        return 4;
    }
}

// A calendar range whose start is infinite stands for all time.
bool isAllTime(const OVDateSlot& range)
{
    return range.getStart().isInfinite();
}

OVDateSlot pointAt(const OVDate& date)
{
    return OVDateSlot(date, date);
}

// An item of the entry itself (sequence 0) or of one of its sub-items.
OVCalendarEntry* newItem(
    const DiaryEntry& entry, int sequence, int dataType, const OVDateSlot& time)
{
    const EntryProperties* props = entry.getProps();
    const std::string title = props ? props->getTitle() : std::string();
    // The icon, group title and view type are the display layer's to give
    // (DiaryDisplay::dressCalendarItem, when the plan fills a view's calendar);
    // a busy calendar needs none.
    return new OVCalendarEntry(entry.getId(), sequence, dataType,
        entryGrouping(static_cast<char>(dataType)), std::string(), title, std::string(), time,
        std::string(), 3, 0, false);
}

// The entry's own slots for the resource, with occurrences as its repeat
// occurrences (getDateSlots).
void appendDateSlots(const DiaryEntry& entry, const std::vector<OVDateSlot>& occurrences,
    std::vector<OVDateSlot>& out, int resourceId, const OVDateSlot& range, unsigned kinds)
{
    const EntryProperties* props = entry.getProps();
    const EntrySpent* spent = entry.getSpent();
    const EntryTime* time = entry.getTime();
    const char type = entry.getCalcEntryType();
    const bool ownResource = props && props->getResource() == resourceId;
    const bool allTime = isAllTime(range);

    if (occurrences.empty()) {
        OVDateSlot candidate;
        candidate.setInfinite();
        if (spent && (type == 'J' || (type == 'A' && ownResource))) {
            candidate = spent->getDate();
        } else if (type == 'T' && ownResource && entry.getChildCount() == 0) {
            if (entry.isComplete() && spent)
                candidate = pointAt(spent->getDate().getEnd());
            else if (time && !time->getDue().isInfinite())
                candidate = pointAt(time->getDue());
        }
        if (allTime || (!candidate.getStart().isInfinite() && candidate.overlaps(range)))
            out.push_back(candidate);
        return;
    }
    if (!ownResource)
        return;
    if (type == 'T') {
        for (const OVDateSlot& occurrence : occurrences) {
            const OVDate end = occurrence.getEnd();
            if (allTime || (end >= range.getStart() && end <= range.getEnd()))
                out.push_back(pointAt(end));
            if (!(kinds & RepeatTasks))
                break;
        }
    } else if (type == 'A') {
        for (const OVDateSlot& occurrence : occurrences) {
            if (allTime || occurrence.overlaps(range))
                out.push_back(occurrence);
            if (!(kinds & RepeatAppointments))
                break;
        }
    }
}

} // namespace

void DiaryEntry::getDateSlots(
    std::vector<OVDateSlot>& out, int resourceId, const OVDateSlot& range, unsigned kinds) const
{
    const EntryRepeat* repeat = getRepeat();
    const std::vector<OVDateSlot> none;
    appendDateSlots(*this, repeat ? repeat->getSlotCache() : none, out, resourceId, range, kinds);
}

int DiaryEntry::getShownSlots(std::vector<OVDateSlot>& out, int resourceId, const OVDateSlot& range,
    const OVDate& until, unsigned kinds) const
{
    EntryRepeat* repeat = getRepeat();
    if (!repeat || !repeat->isRepeating()) {
        // The cache holds the dates of when it was built, and the passes after the allocation
        // move them since (a due date pulled earlier by a successor that grew): the one
        // occurrence is taken from the entry as it is now, as the details and the tree show it.
        std::vector<OVDateSlot> current;
        if (repeat && !repeat->getSlotCache().empty())
            OV_CHECK(repeat->collectSlots(until, kinds, current));
        appendDateSlots(*this, current, out, resourceId, range, kinds);
        return OVErrC_ok;
    }
    // Only the range's occurrences are built: a week shown costs a week's, not a year's.
    const std::vector<OVDateSlot>* occurrences = nullptr;
    OV_CHECK(repeat->shownSlots(range.getStart(), until, kinds, occurrences));
    appendDateSlots(*this, *occurrences, out, resourceId, range, kinds);
    return OVErrC_ok;
}

int DiaryEntry::fillCalendar(const OVDateSlot& range, OVCalendar& calendar, int resourceId) const
{
    // Every occurrence the range shows, however far ahead it lies.
    const OVDate until = range.getEnd().isValid() ? range.getEnd() : EntryRepeat::yearAhead();
    std::vector<OVDateSlot> found;
    OV_CHECK(getShownSlots(found, resourceId, range, until, RepeatAppointments | RepeatTasks));
    for (const OVDateSlot& slot : found)
        calendar.addEntry(newItem(*this, 0, getEntryType(), slot));
    if (isType('T') || isType('A')) {
        if (const EntrySpent* spent = getSpent())
            OV_CHECK(spent->addCalendarItems(range, calendar, resourceId));
        if (const EntryPlan* plan = getPlan())
            OV_CHECK(plan->addCalendarItems(range, calendar, resourceId));
    }
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->fillCalendar(range, calendar, resourceId));
    return OVErrC_ok;
}

int DiaryEntry::fillBusyCalendar(
    OVCalendar& calendar, const OVDateSlot& range, int resourceId) const
{
    OV_CHECK(addBusyItems(calendar, range, resourceId));
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->fillBusyCalendar(calendar, range, resourceId));
    return OVErrC_ok;
}

int DiaryEntry::addBusyItems(OVCalendar& calendar, const OVDateSlot& range, int resourceId) const
{
    const EntryProperties* props = getProps();
    const int calcResource = props ? props->getResource() : DiaryId::None;
    if (isType('T') && calcResource == resourceId) {
        if (const EntryPlan* plan = getPlan()) {
            const OVDateSet& planned = plan->getPlanned();
            for (int i = 0; i < planned.size(); ++i)
                calendar.addEntry(
                    newItem(*this, makeItemId(i, 'p'), 'p', planned.getEntry(i)->getSlot()));
        }
    } else if (isBusyForAnyResource()) {
        std::vector<OVDateSlot> found;
        getDateSlots(found, resourceId, range, RepeatAppointments | RepeatTasks);
        for (const OVDateSlot& slot : found)
            calendar.addEntry(newItem(*this, 0, getEntryType(), slot));
    }
    return OVErrC_ok;
}

bool DiaryEntry::isBusyForAnyResource() const
{
    const EntryProperties* props = getProps();
    return isType('A') && props && props->getOwnTimeType() == DiaryId::Blocking;
}

int DiaryEntry::getBusySlots(OVDateSet& free, int resourceId, bool withSpent) const
{
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->getBusySlots(free, resourceId, withSpent));
    if (withSpent) {
        if (const EntrySpent* spent = getSpent())
            OV_CHECK(spent->removeSessionsFrom(free, resourceId));
    }
    if (getChildCount() > 0)
        return OVErrC_ok;
    if (const EntryPlan* plan = getPlan())
        OV_CHECK(plan->removePlannedFrom(free, resourceId));
    const EntryProperties* props = getProps();
    const EntrySpent* spent = getSpent();
    EntryRepeat* repeat = getRepeat();
    if (getEntryType() != 'A' || !props || !spent || props->getTimeType() != DiaryId::Blocking)
        return OVErrC_ok;
    if (resourceId >= 0 && props->getResource() != resourceId)
        return OVErrC_ok;
    // The free set holds one resource's time: every slot of it is cut.
    const int freeId = -1;
    free.removeTime(spent->getDate(), freeId);
    if (!repeat)
        return OVErrC_ok;
    OV_CHECK(repeat->buildSlots(
        EntryRepeat::yearAhead(), RepeatAppointments, EntryRepeat::SlotCache::Keep));
    for (const OVDateSlot& occurrence : repeat->getSlotCache())
        free.removeTime(occurrence, freeId);
    return OVErrC_ok;
}

OVDuration DiaryEntry::sumTimeSpent(const OVDateSlot& slot, int resourceId) const
{
    OVDuration sum;
    const EntrySpent* spent = getSpent();
    if (getChildCount() > 0) {
        for (int i = 0; i < getChildCount(); ++i)
            sum += getChild(i)->sumTimeSpent(slot, resourceId);
    } else if (getEntryType() == 'J' && spent && spent->getSession().size() == 0) {
        OVDateSlot part;
        if (spent->getDate().intersect(slot, part))
            sum += part.getDuration();
    }
    if (!spent || spent->getSession().size() == 0)
        return sum;
    const OVDateSet& sessions = spent->getSession();
    if (!slot.isValid()
        || (slot.getEnd() >= sessions.getStart() && slot.getStart() <= sessions.getEnd()))
        sum += sessions.getDuration(slot, resourceId);
    return sum;
}

OVDuration DiaryEntry::getPlannedTime(const OVDateSlot& slot, int resourceId) const
{
    OVDuration total;
    const OVDate now = OVDate::now();
    if (now >= slot.getEnd())
        return total;
    const OVDateSlot working(slot.getStart() > now ? slot.getStart() : now, slot.getEnd());
    for (int i = 0; i < getChildCount(); ++i)
        total += getChild(i)->getPlannedTime(slot, resourceId);
    if (const EntryPlan* plan = getPlan()) {
        OVDuration planned;
        total += plan->getPlannedTime(planned, working, resourceId);
    }
    const EntryProperties* props = getProps();
    if (getEntryType() != 'A' || !props || props->getResource() != resourceId)
        return total;
    EntryRepeat* repeat = getRepeat();
    const EntrySpent* spent = getSpent();
    // A year of occurrences, as a calendar shown before used to leave them, whether or not one
    // was: the calendars now build only the range they show.  A failed generation leaves its
    // error pending and the occurrences it built.
    if (repeat && repeat->isRepeating())
        repeat->buildYearSlots();
    if (repeat && !repeat->getSlotCache().empty()) {
        for (const OVDateSlot& occurrence : repeat->getSlotCache()) {
            if (occurrence.overlaps(working))
                total += occurrence.getDuration();
        }
    } else if (spent && spent->getDate().overlaps(working)) {
        total += spent->getDate().getDuration();
    }
    return total;
}

bool DiaryEntry::isWorkDay(const OVDateDetails& day, const std::string& timeTypeName) const
{
    const EntryRepeat* repeat = getRepeat();
    if (repeat && !repeat->getExcludeRepeat().empty() && repeat->isExcluded(day.toDate(90001)))
        return false;
    return isWorkDayBesideExclusions(day, timeTypeName);
}

bool DiaryEntry::isWorkDayBesideExclusions(
    const OVDateDetails& day, const std::string& timeTypeName) const
{
    const DiaryBase* plan = getDiary();
    const EntryProperties* props = getProps();
    const Resource* resource = plan && props ? plan->getResource(props->getResource()) : nullptr;
    if (!resource)
        return day.isWeekday();
    if (const TimeType* named = timeTypeName.empty() ? nullptr : plan->findTimeType(timeTypeName))
        return resource->getWorkDays().isWorkDay(day, named->getId());
    const int timeType = props->getTimeType();
    if (!plan->getTimeType(timeType))
        return true;
    return resource->getWorkDays().isWorkDay(day, timeType);
}

} // namespace Omvari
