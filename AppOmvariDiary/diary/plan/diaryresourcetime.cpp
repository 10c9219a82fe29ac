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

// Where a planned slot could go in the free time when it moves one step
// (earlier when up): into a free slot that touches it on that side, or else
// into the nearest free slot on that side that is long enough.
struct FreeMove
{
    OVDateSlot adjacent; // zero length when no free slot touches it
    OVDateSlot nearest; // set when haveNearest
    bool haveNearest = false;
};

FreeMove findFreeMove(const OVDateSet& free, const OVDateSlot& moved, bool up)
{
    const OVDuration length = moved.getDuration();
    FreeMove found;
    for (int i = 0; i < free.size(); ++i) {
        const OVDateSlot& f = free.getEntry(i)->getSlot();
        if (up) {
            if (f.getEnd() == moved.getStart()) {
                found.adjacent = OVDateSlot(f.getStart(), f.getStart() + length);
                break;
            }
            if (f.getEnd() < moved.getStart() && !(f.getDuration() < length)
                && (!found.haveNearest || found.nearest.getEnd() < f.getEnd())) {
                found.nearest = OVDateSlot(f.getEnd() - length, f.getEnd());
                found.haveNearest = true;
            }
        } else {
            if (f.getStart() == moved.getEnd()) {
                found.adjacent = OVDateSlot(f.getEnd() - length, f.getEnd());
                break;
            }
            if (moved.getEnd() < f.getStart() && !(f.getDuration() < length)
                && (!found.haveNearest || f.getStart() < found.nearest.getStart())) {
                found.nearest = OVDateSlot(f.getStart(), f.getStart() + length);
                found.haveNearest = true;
            }
        }
    }
    return found;
}

// The planned item of the view's calendar next to start on the side of the
// move (earlier when up); null when there is none.
const OVCalendarEntry* neighbourItem(const OVCalendar& calendar, const OVDate& start, bool up)
{
    const OVCalendarEntry* other = nullptr;
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const OVCalendarEntry* item = calendar.getEntry(i);
        if (!item || item->getDataType() != 'p')
            continue;
        const OVDate at = item->getTime().getStart();
        if (up ? (at < start && (!other || other->getTime().getStart() < at))
               : (start < at && (!other || at < other->getTime().getStart())))
            other = item;
    }
    return other;
}

// The nearest free slot holds the moved one and lies nearer to it than the
// neighbouring item (there is none, or the item ends farther away).
bool nearestFitsBefore(
    const FreeMove& into, const OVDuration& length, const OVCalendarEntry* other, bool up)
{
    if (!into.haveNearest || into.nearest.getDuration() < length)
        return false;
    if (!other)
        return true;
    return up ? other->getTime().getEnd() < into.nearest.getEnd()
              : into.nearest.getEnd() < other->getTime().getEnd();
}

// The moved planned slot and its neighbour's trade places.  Where their
// lengths differ, the owner of the longer one keeps the part of its old place
// that the shorter one does not take.
void swapPlanned(EntryPlan& plan, int index, EntryPlan& otherPlan, int otherIndex, bool up)
{
    const OVDateSlot g = plan.getPlanned().getEntry(index)->getSlot();
    const OVDuration d = g.getDuration();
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
    const OVDateSlot moved = plan.getPlanned().getEntry(index)->getSlot();
    if (moved.getStart() == OVDate::beginning())
        return OVErrC_ok;

    OVDateSet free;
    OV_CHECK(getAvailableSlots(free, OVDateSlot(OVDate::now(), OVDate::parse("now +1 year"), true),
        entryId, false, OVDuration()));
    const FreeMove into = findFreeMove(free, moved, up);
    if (OVDuration() < into.adjacent.getDuration()) {
        replacePlanned(plan, index, into.adjacent, OVDateSlot());
        return OVErrC_ok;
    }
    const OVCalendarEntry* other = neighbourItem(calendar, moved.getStart(), up);
    if (nearestFitsBefore(into, moved.getDuration(), other, up)) {
        replacePlanned(plan, index, into.nearest, OVDateSlot());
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
    swapPlanned(plan, index, otherPlan, otherIndex, up);
    return OVErrC_ok;
}

} // namespace Omvari
