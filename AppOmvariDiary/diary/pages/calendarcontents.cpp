// DiaryDisplay::fillCalendars: the items, exceptions and report of the planner's calendars.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/pages/displayimpl.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/pages/spentreport.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/object/ovidlist.h"

#include <vector>

namespace Omvari {

namespace {

// The entry's display shown and planned shown as calendar items.
int addEntryItems(OVCalendar& calendar, const DiaryEntry& entry, const OVIdList& selected,
    int userId, const OVDate& until)
{
    // Both ends are infinite, so the range sets no bound of its own; the finite limit handed to
    // getShownSlots is until.
    const OVDateSlot range(OVDate::infinite(), OVDate::infinite());
    std::vector<OVDateSlot> shown;
    OV_CHECK(entry.getShownSlots(shown, userId, range, until, RepeatAppointments));
    const EntryProperties& props = *entry.getProps();
    // Worked out once and given to the planned items as well, so they carry the same rank as their
    // entry.
    const int rank = DiaryDisplay::getSortOrder(entry, '\0');
    // Looks for the entry under item id -1, the id its own items get below. The planned items
    // reuse the result, so they are highlighted together with their entry.
    const bool highlighted = selected.contains(entry.getId(), -1);
    for (const OVDateSlot& slot : shown)
        calendar.addEntry(new OVCalendarEntry(entry.getId(), -1, entry.getEntryType(), rank,
            DiaryDisplay::getEntryIcon(entry, userId), props.getTitle(), props.getDetails(), slot,
            DiaryDisplay::getGroupTitle(entry), DiaryDisplay::getViewType(entry),
            DiaryDisplay::getGroupOrder(entry), highlighted));
    // A planned item gets an id made from its index and 'p', which tells it apart from its
    // siblings. It also has type 'p' instead of the entry's type, and a fixed group.
    const OVDateSet& planned = entry.getPlan()->getPlanned();
    for (int i = 0; i < planned.size(); ++i)
        calendar.addEntry(new OVCalendarEntry(entry.getId(), DiaryEntry::makeItemId(i, 'p'), 'p',
            rank, DiaryDisplay::getTypeIcon('p'), props.getTitle(), props.getDetails(),
            planned.getEntry(i)->getSlot(), "Planned Time", 3, 25, highlighted));
    return OVErrC_ok;
}

} // namespace

// Returns the later of until and a year ahead: an until three months away still gives the full
// year, one two years away is kept.
OVDate DiaryDisplay::calendarHorizon(const OVDate& until)
{
    const OVDate yearAhead = EntryRepeat::yearAhead();
    return until > yearAhead ? until : yearAhead;
}

int DiaryDisplay::fillCalendars(OVCalendar& calendar, const OVIdList& selected, int userId) const
{
    return fillCalendars(calendar, selected, userId, EntryRepeat::yearAhead());
}

int DiaryDisplay::fillCalendars(
    OVCalendar& calendar, const OVIdList& selected, int userId, const OVDate& until) const
{
    const Diary& plan = *impl->m_diary;
    const OVDate horizon = calendarHorizon(until);
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        const auto* entry = dynamic_cast<const DiaryEntry*>(plan.getObjectAt(i));
        // The cast gives null for plan objects that are not entries; those and entries in state
        // 'D' add nothing.
        if (entry && entry->getState() != 'D')
            OV_CHECK(addEntryItems(calendar, *entry, selected, userId, horizon));
    }
    // The plan's default calendar goes in before the user's own. Either may be absent, and is then
    // skipped.
    if (const ResourceCalendar* defaults = plan.getCalendar())
        OV_CHECK(defaults->addToCalendar(&calendar));
    if (const Resource* resource = plan.getResource(userId))
        OV_CHECK(resource->getCalendar().addToCalendar(&calendar));
    // Sorting waits until everything is in, because the items arrive entry by entry and not in
    // calendar order.
    OV_CHECK(calendar.sort());
    // Cleared first, so that filling the same calendar again does not leave a second spent report
    // beside the new one.
    calendar.clearReporters();
    calendar.addReporter(new SpentReport(&plan, "Time Spent", getTypeIcon('P')));
    return OVErrC_ok;
}

} // namespace Omvari
