// ResourceCalendar: day types, standard week and dated exceptions, and the availability they give.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>

namespace Omvari {

class DayType;
class DiaryBase;
class OVCalendar;
class OVDate;
class OVDateSetGroup;
class ResourceCalEntry;
class TimeType;
class WorkDayList;

// Every resource owns one calendar and the plan owns the default one.  Day
// type ids mean something only inside the calendar that holds the day types:
// its standard week and its exceptions are resolved against its own day
// types.  A resource's calendar is consulted first; the default calendar
// fills what it leaves open.
class ResourceCalendar : public OVObject
{
public:
    ResourceCalendar();
    ResourceCalendar(const ResourceCalendar& source);
    ResourceCalendar& operator=(const ResourceCalendar& source);
    ~ResourceCalendar() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "standardDay", "dayType", "nonstandard", "defaultCreated".  Reading
    // keeps the stored order and ids.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // No day types or exceptions, a week of -1, not default-created.
    void reset(bool clearRead);

    // --- Day types (sorted by name) -------------------------------------------
    // Takes ownership; the day type gets one more than the highest id present.
    int addDayType(DayType* dayType);
    // Does nothing outside 0 .. count - 1; never fails.
    int removeDayType(int index);
    DayType* findDayType(int id) const;
    DayType* findDayTypeByName(const std::string& name) const;
    // Null outside 0 .. count - 1.
    DayType* getDayType(int index) const;
    int getDayTypeCount() const;
    int sortDayTypes();

    // --- Standard week (0 Sunday .. 6 Saturday) ---------------------------------
    // Null for a weekday outside the week or an id this calendar lacks.
    DayType* getStandardDay(int weekday) const;
    // A weekday outside the week is ignored; any id is accepted.
    void setStandardDay(int weekday, int id);

    // --- Exceptions (sorted by start) -----------------------------------------
    // Takes ownership.
    int addEntry(ResourceCalEntry* entry);
    int removeEntry(int index);
    // Null outside 0 .. count - 1.
    ResourceCalEntry* getEntry(int index) const;
    int getEntryCount() const;
    int sortEntries();

    bool isDefaultCreated() const;
    // In the standard week or an exception of this calendar.
    bool isDayTypeUsed(const DayType* dayType) const;
    // The first day type with a slot of the time type names itself in dayTypeName.
    bool isTimeTypeUsed(int timeTypeId, std::string& dayTypeName) const;

    // Whose calendar createDefaultDayTypes fills.
    enum class CalendarOwner { Plan, Resource };
    // The default day types and week of a new plan's default calendar, or
    // "On Leave" alone for a resource's calendar of the project application.
    // Day types already present by name are kept as they are, and weekdays
    // already set keep their ids.
    int createDefaultDayTypes(CalendarOwner owner, bool project, const TimeType* workTimeType);

    // Rebuilds availability (one date set per time type name, slots carrying
    // resourceId) and workDays from nothing, day by day from from's day to
    // to's day, then clamps the time to from .. to.  Both ends must be real
    // dates.
    int buildAvailability(const OVDate& from, const OVDate& to, int resourceId,
        OVDateSetGroup* availability, WorkDayList* workDays,
        const ResourceCalendar* defaultCalendar, const DiaryBase* plan) const;

    // Lists every exception as a whole-day item of the calendar view.
    int addToCalendar(OVCalendar* calendar) const;

private:
    // The day type of the applicable exception with the latest start that
    // overlaps the day window; null when none does or its id is missing.
    const DayType* findExceptionDayType(
        const OVDate& windowStart, const OVDate& windowEnd, int weekday) const;
    // The day a calendar pair gives: own exception, default exception, own
    // week, default week.
    const DayType* resolveDay(const OVDate& windowStart, const OVDate& windowEnd, int weekday,
        const ResourceCalendar* defaultCalendar) const;
    // The day type of that name, created empty (or by make) when missing.
    int ensureDayType(const std::string& name, DayType** out, DayType* (*make)(const TimeType*),
        const TimeType* workTimeType);
    void padWeek();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
