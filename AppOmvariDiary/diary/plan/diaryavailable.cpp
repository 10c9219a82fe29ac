// Diary::getAvailableTime: a resource's working time inside a slot.
#include "AppOmvariDiary/diary/plan/diary.h"

#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDate/dateset/ovdatesetgroup.h"

namespace Omvari {

OVDuration Diary::getAvailableTime(const OVDateSlot& slot, int resourceId) const
{
    OVDuration out;
    const Resource* resource = getResource(resourceId);
    if (!resource)
        return out;
    // A copy, so that asking never disturbs the availability the allocator uses.
    Resource copy(*resource);
    if (copy.calculateAvailability(slot.getStart(), slot.getEnd(), getCalendar(), this) != 0)
        return out;
    // Days are built whole: only the part inside the slot counts.
    OVDateSetGroup& group = copy.getAvailability();
    for (int i = 0; i < group.size(); ++i) {
        const OVDateSet* set = group.getSet(i);
        for (int j = 0; set && j < set->size(); ++j) {
            OVDateSlot inside;
            if (set->getEntry(j)->getSlot().intersect(slot, inside))
                out += inside.getDuration();
        }
    }
    return out;
}

} // namespace Omvari
