// Diary: the resources' busy time, free slots and plan moves.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDate/dateset/ovdatesetgroup.h"

namespace Omvari {

namespace {

constexpr int boundedSlotZone = 90002;

// Replaces the planned slot at index by the given pieces, on the same resource.
void replacePlanned(EntryPlan& plan, int index, const OVDateSlot& with, const OVDateSlot& extra)
{
    OVDateSet& planned = plan.editPlanned();
    const int resourceId = planned.getEntry(index)->getId();
    planned.removeEntry(index);
    planned.addSlot(with, resourceId);
    if (OVDuration() < extra.getDuration())
        planned.addSlot(extra, resourceId);
}

} // namespace

int Diary::getBusySlots(OVDateSet& free, int resourceId, bool withSpent) const
{
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (const DiaryEntry* entry = getTopEntry(i))
            OV_CHECK(entry->getBusySlots(free, resourceId, withSpent));
    }
    return OVErrC_ok;
}

int Diary::getAvailableSlots(OVDateSet& out, const OVDateSlot& slot, int entryId, bool allTimeTypes,
    const OVDuration& maxLength) const
{
    OVDateSet working;
    int busyResource = -1;
    if (const DiaryEntry* entry = getEntry(entryId)) {
        const EntryProperties* props = entry->getProps();
        const int calcResource = props ? props->getResource() : -1;
        const Resource* live = getResource(calcResource);
        if (!live && getResourceCount() > 0)
            live = getResourceAt(0);
        if (live) {
            const OVDateSetGroup& group = live->getAvailability();
            if (allTimeTypes) {
                group.mergeInto(working);
            } else {
                const OVDateSet* set
                    = group.findSet(getTimeTypeName(props ? props->getTimeType() : -1));
                if (!set && group.size() > 0)
                    set = group.getSet(0);
                if (set)
                    working.merge(*set);
            }
        }
        working.removeTime(OVDateSlot(OVDate::beginning(), slot.getStart()), -1);
        working.removeTime(OVDateSlot(slot.getEnd(), OVDate::parse("now +10y"), true), -1);
        busyResource = calcResource;
    } else {
        working.addSlot(slot, -1);
    }
    OV_CHECK(getBusySlots(working, busyResource, true));
    out.merge(working);
    if (!(maxLength == OVDuration())) {
        for (int i = 0; i < out.size(); ++i) {
            OVDateSlot& piece = out.getEntry(i)->slot();
            OVDate start = piece.getStart();
            OVDate end = piece.getEnd();
            if (maxLength < piece.getDuration())
                end = start + maxLength;
            start.setTimeZone(boundedSlotZone);
            end.setTimeZone(boundedSlotZone);
            piece = OVDateSlot(start, end, true);
        }
    }
    return OVErrC_ok;
}

int Diary::movePlan(int entryId, int itemId, bool up, const OVCalendar& calendar)
{
    DiaryEntry* entry = getEntry(entryId);
    if (!entry || !entry->getPlan() || DiaryEntry::getItemKind(itemId) != 'p')
        return OVErrC_ok;
    EntryPlan& plan = *entry->getPlan();
    const int index = DiaryEntry::getItemIndex(itemId);
    if (index < 0 || index >= plan.getPlanned().size())
        return OVErrC_ok;
    const OVDateSlot g = plan.getPlanned().getEntry(index)->getSlot();
    if (g.getStart() == OVDate::beginning())
        return OVErrC_ok;
    const OVDuration d = g.getDuration();

    OVDateSet free;
    OV_CHECK(getAvailableSlots(free, OVDateSlot(OVDate::now(), OVDate::parse("now +1 year"), true),
        entryId, false, OVDuration()));
    OVDateSlot v;
    OVDateSlot u;
    bool haveU = false;
    for (int i = 0; i < free.size(); ++i) {
        const OVDateSlot& f = free.getEntry(i)->getSlot();
        if (up) {
            if (f.getEnd() == g.getStart()) {
                v = OVDateSlot(f.getStart(), f.getStart() + d);
                break;
            }
            if (f.getEnd() < g.getStart() && !(f.getDuration() < d)
                && (!haveU || u.getEnd() < f.getEnd())) {
                u = OVDateSlot(f.getEnd() - d, f.getEnd());
                haveU = true;
            }
        } else {
            if (f.getStart() == g.getEnd()) {
                v = OVDateSlot(f.getEnd() - d, f.getEnd());
                break;
            }
            if (g.getEnd() < f.getStart() && !(f.getDuration() < d)
                && (!haveU || f.getStart() < u.getStart())) {
                u = OVDateSlot(f.getStart(), f.getStart() + d);
                haveU = true;
            }
        }
    }
    if (OVDuration() < v.getDuration()) {
        replacePlanned(plan, index, v, OVDateSlot());
        return OVErrC_ok;
    }

    // The neighbouring planned item in the view's calendar.
    const OVCalendarEntry* other = nullptr;
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const OVCalendarEntry* item = calendar.getEntry(i);
        if (!item || item->getDataType() != 'p')
            continue;
        const OVDate start = item->getTime().getStart();
        if (up ? (start < g.getStart() && (!other || other->getTime().getStart() < start))
               : (g.getStart() < start && (!other || start < other->getTime().getStart())))
            other = item;
    }
    const bool uFits = haveU && !(u.getDuration() < d);
    if (uFits
        && (!other
            || (up ? other->getTime().getEnd() < u.getEnd()
                   : u.getEnd() < other->getTime().getEnd()))) {
        replacePlanned(plan, index, u, OVDateSlot());
        return OVErrC_ok;
    }
    if (!other)
        return OVErrC_ok;

    DiaryEntry* neighbour = getEntry(other->getId());
    if (!neighbour || !neighbour->getPlan())
        return OVErrC_ok;
    EntryPlan& otherPlan = *neighbour->getPlan();
    const int otherIndex = DiaryEntry::getItemIndex(other->getSequence());
    if (DiaryEntry::getItemKind(other->getSequence()) != 'p' || otherIndex < 0
        || otherIndex >= otherPlan.getPlanned().size())
        return OVErrC_ok;
    if (neighbour == entry) {
        OV_CHECK(movePlan(entryId, other->getSequence(), up, calendar));
        return OVErrC_ok;
    }
    const OVDateSlot z = otherPlan.getPlanned().getEntry(otherIndex)->getSlot();
    const OVDuration zd = z.getDuration();
    OVDateSlot newMoved = z;
    OVDateSlot newOther = g;
    OVDateSlot w;
    OVDateSlot x;
    if (zd < d) {
        // The moved slot is longer: the neighbour takes its length at the near end.
        newOther = up ? OVDateSlot(g.getEnd() - zd, g.getEnd())
                      : OVDateSlot(g.getStart(), g.getStart() + zd);
        w = up ? OVDateSlot(g.getStart(), newOther.getStart())
               : OVDateSlot(newOther.getEnd(), g.getEnd());
    } else if (d < zd) {
        newMoved = up ? OVDateSlot(z.getStart(), z.getStart() + d)
                      : OVDateSlot(z.getEnd() - d, z.getEnd());
        x = up ? OVDateSlot(newMoved.getEnd(), z.getEnd())
               : OVDateSlot(z.getStart(), newMoved.getStart());
    }
    replacePlanned(plan, index, newMoved, w);
    replacePlanned(otherPlan, otherIndex, newOther, x);
    return OVErrC_ok;
}

} // namespace Omvari
