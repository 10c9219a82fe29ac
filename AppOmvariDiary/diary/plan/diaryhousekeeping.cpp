// Diary: set-up after opening and the plan-wide housekeeping that the forms call.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"

#include <memory>

namespace Omvari {

namespace {

constexpr int currentTimeItemId = -110;
constexpr int currentTimeViewType = 10;

// Whether the plan's calendar or a person's lacks the default day types.
bool hasCalendarToComplete(const Diary& plan)
{
    if (!plan.getCalendar()->isDefaultCreated())
        return true;
    for (int i = 0; i < plan.getResourceCount(); ++i) {
        const Resource* resource = plan.getResourceAt(i);
        if (resource && !resource->getCalendar().isDefaultCreated())
            return true;
    }
    return false;
}

// The entry and its descendants that name the resource as their own.
int countOwnResource(const DiaryEntry& entry, int resourceId)
{
    int count = entry.getProps() && entry.getProps()->getOwnResource() == resourceId ? 1 : 0;
    for (int i = 0; i < entry.getChildCount(); ++i)
        count += countOwnResource(*entry.getChild(i), resourceId);
    return count;
}

} // namespace

int Diary::initialise(bool continuePastUserErrors)
{
    // Left initialising after a failure, so that no recalculation starts on a
    // plan that is not set up.
    RecalculateMgr& mgr = *getRecalculateMgr();
    mgr.setInitialising(true);
    OV_CHECK(mgr.initialise(this));
    OV_CHECK(OVDatabase::initialise(continuePastUserErrors));
    // The database's initialisation has applied every spec and run the start-up triggers.  The
    // steps below may add a resource or a time type or replace or complete the calendars, which
    // the recalculation reads; each marks what it changes.  The specs are applied again only when
    // that application could find something new (needsSpecsApplied): otherwise it would leave
    // everything as the first left it, after another pass over every entry.
    //
    // A document reused for a new plan (File, New after another plan) still holds the closed
    // plan's calendar, which no file replaced.  Every plan read from a file has a time type, which
    // its calendar's work days name; a calendar set up without one would give the new plan no
    // work time at all, so nothing could ever be scheduled.
    if (getTimeTypeCount() == 0 && getCalendar()->isDefaultCreated())
        *editCalendar() = ResourceCalendar();
    if (getResourceCount() == 0) {
        auto resource = std::make_unique<Resource>();
        resource->setName("Default");
        Resource* raw = resource.get();
        const int status = addObject(raw, this, "R", "", -1, "Initialise");
        // The table owns the resource once it holds it, even after a failure.
        if (getObject(raw->getId()) == raw)
            resource.release();
        OV_CHECK(status);
    }
    // Every calendar, not only the plan's: a reload for undo or redo reads the committed steps,
    // and a person whose calendar was completed after their step was committed (the first person
    // of a new plan, say) comes back without the day types the user saw.
    if (hasCalendarToComplete(*this))
        OV_CHECK(ensureWorkTimeType());
    if (needsSpecsApplied())
        OV_CHECK(applyAllSpecs());
    // The locale is the process's: a background copy, on the worker, leaves
    // it to the live plan, whose settings it shares.
    if (!mgr.getParent())
        OVLocale::instance().setHoursPerDay(getSettings().getWorkHours());
    mgr.setInitialising(false);
    return OVErrC_ok;
}

int Diary::ensureWorkTimeType()
{
    TimeType* work = findTimeType("Work");
    if (!work) {
        auto created = std::make_unique<TimeType>();
        created->setName("Work");
        TimeType* raw = created.get();
        const int status = addObject(raw, this, "T", "", -1, "Create Time Type");
        if (getObject(raw->getId()) == raw)
            created.release();
        OV_CHECK(status);
        work = raw;
    }
    if (!getCalendar()->isDefaultCreated())
        OV_CHECK(editCalendar()->createDefaultDayTypes(
            ResourceCalendar::CalendarOwner::Plan, isProject(), work));
    for (int i = 0; i < getResourceCount(); ++i) {
        Resource* resource = getResourceAt(i);
        if (resource && !resource->getCalendar().isDefaultCreated())
            OV_CHECK(resource->editCalendar().createDefaultDayTypes(
                ResourceCalendar::CalendarOwner::Resource, isProject(), work));
    }
    return OVErrC_ok;
}

int Diary::deleteResource(int resourceId)
{
    return deleteResource(resourceId, getSuccessorResource(resourceId));
}

int Diary::deleteResource(int resourceId, int successorId)
{
    // The entries change before the removal: a step the disk refused goes first.
    OV_CHECK(commitRefusedStep());
    const bool handedOver = successorId != resourceId && getResource(successorId);
    const int newOwner = handedOver ? successorId : DiaryId::Parent;
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = getTopEntry(i))
            OV_CHECK(entry->clearResource(resourceId, newOwner));
    }
    OV_CHECK(deleteObject(resourceId, "Delete Resource"));
    // The person's tasks get their new dates at the next step, not after the wait that collapses
    // the requests of edits still going on.
    requestPromptRecalculate();
    return OVErrC_ok;
}

int Diary::deleteTimeType(int timeTypeId)
{
    OV_CHECK(commitRefusedStep());
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = getTopEntry(i))
            OV_CHECK(entry->clearTimeType(timeTypeId));
    }
    OV_CHECK(deleteObject(timeTypeId, "Delete Time Type"));
    return OVErrC_ok;
}

int Diary::getSuccessorResource(int resourceId) const
{
    for (int i = 0; i < getResourceCount(); ++i) {
        const Resource* resource = getResourceAt(i);
        if (resource && resource->getId() != resourceId)
            return resource->getId();
    }
    return -1;
}

int Diary::countResourceEntries(int resourceId) const
{
    int count = 0;
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (const DiaryEntry* entry = getTopEntry(i))
            count += countOwnResource(*entry, resourceId);
    }
    return count;
}

bool Diary::isResourceUsed(int resourceId) const
{
    for (int i = 0; i < getTopEntryCount(); ++i) {
        const DiaryEntry* entry = getTopEntry(i);
        if (entry && entry->usesResource(resourceId))
            return true;
    }
    return false;
}

bool Diary::checkTimeTypeUsed(int timeTypeId, std::string* outMessage) const
{
    const TimeType* timeType = getTimeType(timeTypeId);
    if (!timeType)
        return false;
    std::string calendarName = "the default calendar";
    std::string dayTypeName;
    bool used = getCalendar()->isTimeTypeUsed(timeTypeId, dayTypeName);
    for (int i = 0; !used && i < getResourceCount(); ++i) {
        const Resource* resource = getResourceAt(i);
        if (!resource)
            continue;
        calendarName = resource->getName();
        used = resource->getCalendar().isTimeTypeUsed(timeTypeId, dayTypeName);
    }
    if (used) {
        if (outMessage)
            *outMessage = "The " + timeType->getName() + " time type is used by " + calendarName
                + "/" + dayTypeName + " day type.";
        return true;
    }
    for (int i = 0; i < getTopEntryCount(); ++i) {
        const DiaryEntry* entry = getTopEntry(i);
        std::string entryText;
        if (entry && entry->isTimeTypeUsed(timeTypeId, &entryText)) {
            if (outMessage)
                *outMessage = "The " + timeType->getName() + entryText;
            return true;
        }
    }
    return false;
}

int Diary::fillCalendar(const OVDateSlot& slot, OVCalendar& calendar, int resourceId) const
{
    calendar.clearEntries();
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (const DiaryEntry* entry = getTopEntry(i))
            OV_CHECK(entry->fillCalendar(slot, calendar, resourceId));
    }
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        OVCalendarEntry* item = calendar.getEntry(i);
        if (const DiaryEntry* entry = getEntry(item->getId()))
            DiaryDisplay::dressCalendarItem(*item, *entry, resourceId);
    }
    const OVDate now = OVDate::now();
    if (!(now < slot.getStart()) && now < slot.getEnd()) {
        calendar.addEntry(new OVCalendarEntry(currentTimeItemId, 0, 'n', -2, "", "Current Time", "",
            OVDateSlot(now, now), "Current Time", currentTimeViewType, 0, false));
    }
    return OVErrC_ok;
}

int Diary::clearPlans(const OVDateSlot& slot)
{
    for (int i = 0; i < getTopEntryCount(); ++i) {
        DiaryEntry* entry = getTopEntry(i);
        if (entry && entry->getPlan())
            OV_CHECK(entry->getPlan()->clearPlans(slot));
    }
    return OVErrC_ok;
}

int Diary::lockSessions(const OVDateSlot& slot)
{
    for (int i = 0; i < getTopEntryCount(); ++i) {
        DiaryEntry* entry = getTopEntry(i);
        if (entry && entry->getPlan())
            OV_CHECK(entry->getPlan()->lockSessions(slot));
    }
    return OVErrC_ok;
}

int Diary::setSortOrder(int order)
{
    getSettings().setSortOrder(order);
    OV_CHECK(updateDisplayOrder());
    return OVErrC_ok;
}

} // namespace Omvari
