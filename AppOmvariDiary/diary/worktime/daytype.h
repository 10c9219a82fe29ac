// DayType: a named template of one day's working time, a list of time slots.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

class DiaryBase;
class DayTypeEntry;
class OVDate;
class OVDateDetails;
class OVDateSetGroup;
class WorkDayList;

// Owned by a resource calendar, which refers to it by its id.  The slots are
// kept sorted by start; whether they overlap is the editors' concern
// (checkOverlaps).
class DayType : public OVObject
{
public:
    DayType();
    DayType(const DayType& source);
    DayType& operator=(const DayType& source);
    ~DayType() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "id", "name", then one "entry" member object per slot.  Reading keeps
    // the stored order of the slots.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name);

    int getEntryCount() const { return m_entry.count(); }
    // Null outside 0 .. count - 1.
    DayTypeEntry* getEntry(int index) const { return m_entry.valueAt(index); }
    // Takes ownership, then sorts.
    int addEntry(DayTypeEntry* entry);
    int removeEntry(int index);
    int sortEntries();
    // Sorts; false with message "Time slot i overlaps time slot j." (counted
    // from 1) at the first neighbours that overlap.
    bool checkOverlaps(std::string& message);

    // Adds this day type's slots for the day starting at dayStart to group
    // (bulk, under each time type's name, with ownerId) and lists the day and
    // its time types in workDays.  Slots of a time type the plan lacks are
    // skipped; the day is listed in any case.  The times of day are placed on
    // the clock day is read on (OVZoneLocal or a fixed code), else on
    // dayStart's own.
    int addSlots(const DiaryBase* plan, const OVDate& dayStart, const OVDateDetails& day,
        int ownerId, OVDateSetGroup* group, WorkDayList* workDays) const;

private:
    int m_id = -1; // unique within the owning calendar
    std::string m_name; // display name; the default day types are found by it
    OVPtrArray<DayTypeEntry> m_entry; // the slots, sorted by start
};

} // namespace Omvari
