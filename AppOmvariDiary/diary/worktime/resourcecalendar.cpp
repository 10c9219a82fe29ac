// ResourceCalendar: day types, week, exceptions, stored form, defaults and the availability build.
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Omvari {

namespace {
// Decides which day type applies to each day of a range and turns those day types into available
// time. A day type is found through its id, which both the standard week and the dated exceptions
// hold. buildAvailability walks the days, asks resolveDay for each one, lets the chosen day type
// add its slots and trims the result to the range. A second calendar can be passed in to supply
// what this one leaves open. createDefaultDayTypes fills in the usual day types and week without
// replacing what is already there.
const OVObjectRegistrar registrar(DiaryClassName::ResourceCalendar, &ResourceCalendar::create);

constexpr int daysPerWeek = 7;
// 22:59:59, where a day's window for its exceptions ends.
constexpr int dayWindowEnd = 23 * 3600 - 1;

// Names are compared byte for byte, so "Weekend" sorts before "on call".
int namedAfter(const DayType* a, const DayType* b)
{
    return a->getName() > b->getName();
}

int startsAfter(const ResourceCalEntry* a, const ResourceCalEntry* b)
{
    return ResourceCalEntry::compareStart(*a, *b);
}

// Nine to five of the work time type.
DayType* makeStandardWorkDay(const TimeType* workTimeType)
{
    auto dayType = std::make_unique<DayType>();
    // Without a work time type the slot gets -1, which stands for no time type.
    const int timeType = workTimeType ? workTimeType->getId() : -1;
    if (isError(dayType->addEntry(new DayTypeEntry(32400, 61200, timeType, "Work Hours"))))
        return nullptr;
    return dayType.release();
}

// The fields of a day on a clock at its midnight, read on that clock.
OVDateDetails fieldsOfDay(std::int64_t day, int clock)
{
    OVDateDetails fields;
    std::int64_t year = 0;
    // The day number counts from 1 January 1970, so it is shifted by the days before that year to
    // fit what civilOfDay expects; day 0 comes out as 1 January 1970.
    DayNumber::civilOfDay(
        DayNumber::daysBeforeYear(1970) + day, year, fields.m_month, fields.m_dayMonth);
    fields.m_year = static_cast<int>(year);
    fields.m_timeZone = clock;
    // buildAvailability takes the weekday from these fields, and it is not set by hand above, so
    // it rests on this call coming after the date and the clock are in place.
    fields.normalise();
    return fields;
}

// Monday to Friday are the working week everywhere else in the system (the
// work-day list, the date parser), so the default week agrees with them.
bool isWorkingWeekday(int weekday)
{
    // Weekday 0 is Sunday and 6 is Saturday, the two days this leaves out.
    return weekday >= 1 && weekday <= 5;
}
} // namespace

// The week and the exceptions refer to day types by id and not by position, so sorting the day
// types by name does not disturb them.
struct ResourceCalendar::Impl
{
    OVPtrArray<DayType> m_dayType; // the day types, sorted by name
    std::vector<int> m_standardDay; // day-type id by weekday; -1 leaves it to the default
    OVPtrArray<ResourceCalEntry> m_entry; // the exceptions, sorted by start
    bool m_defaultCreated = false; // createDefaultDayTypes has run
};

ResourceCalendar::ResourceCalendar()
    : impl(std::make_unique<Impl>())
{
    // Gives the week its seven entries of -1; without it the vector would be empty and
    // setStandardDay would ignore every weekday.
    reset(false);
}

ResourceCalendar::ResourceCalendar(const ResourceCalendar& source)
    : ResourceCalendar()
{
    *this = source;
}

ResourceCalendar& ResourceCalendar::operator=(const ResourceCalendar& source)
{
    if (this == &source)
        return *this;
    OVObject::operator=(source);
    impl->m_dayType.copyFrom(source.impl->m_dayType);
    impl->m_entry.copyFrom(source.impl->m_entry);
    impl->m_standardDay = source.impl->m_standardDay;
    impl->m_defaultCreated = source.impl->m_defaultCreated;
    return *this;
}

ResourceCalendar::~ResourceCalendar() = default;

int ResourceCalendar::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<ResourceCalendar>(out, source, DiaryClassName::ResourceCalendar);
}

void ResourceCalendar::initClassId()
{
    identifyClass(DiaryClassName::ResourceCalendar, &create);
}

// Afterwards the calendar has no day types and no exceptions, and each weekday is left to the
// default calendar. Resource passes true for clearRead when it sets up its own calendar, while the
// constructor here passes false.
void ResourceCalendar::reset(bool clearRead)
{
    impl->m_dayType.clear();
    impl->m_entry.clear();
    impl->m_standardDay.assign(daysPerWeek, -1);
    impl->m_defaultCreated = false;
    initClassId();
    if (clearRead)
        clearReadEntries();
}

std::ostream& ResourceCalendar::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourceCalendar", os, indent);
    d.addObjects("impl->m_dayType", impl->m_dayType);
    d.addArray("impl->m_standardDay", impl->m_standardDay);
    d.addObjects("impl->m_entry", impl->m_entry);
    OV_DUMP(d, impl->m_defaultCreated);
    return d.base<OVObject>(*this);
}

// Nothing here forces the week back to seven values after a read, which is why getStandardDay and
// setStandardDay test against the vector's size and padWeek exists.
int ResourceCalendar::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValueVector<int> standardDay(&impl->m_standardDay);
    OVSrlObjectArray<DayType> dayTypes(&impl->m_dayType, flags);
    OVSrlObjectArray<ResourceCalEntry> entries(&impl->m_entry, flags);
    OVSrlValue<bool> defaultCreated(&impl->m_defaultCreated);
    OV_CHECK(serialiseValue(in, out, prefix, "standardDay", standardDay));
    OV_CHECK(serialiseObject(in, out, prefix, "dayType", dayTypes));
    OV_CHECK(serialiseObject(in, out, prefix, "nonstandard", entries));
    OV_CHECK(serialiseValue(in, out, prefix, "defaultCreated", defaultCreated));
    return OVObject::serialise(in, out, "OVObject", flags);
}

// --- Day types ----------------------------------------------------------------

int ResourceCalendar::addDayType(DayType* dayType)
{
    // The count tells whether the push took effect; if it has not grown, the method fails before
    // giving an id.
    const int before = impl->m_dayType.count();
    impl->m_dayType.push(dayType);
    if (impl->m_dayType.count() == before)
        return OV_TRACE();
    // The new id is one above the highest present, so ids 0, 1 and 3 lead to 4 and the gap at 2
    // stays. The loop runs after the push and therefore counts the new day type's own id too; the
    // initial -1 has no effect, and the first day type gets 0.
    int highest = -1;
    for (const DayType* present : impl->m_dayType)
        highest = std::max(highest, present->getId());
    dayType->setId(highest + 1);
    OV_CHECK(sortDayTypes());
    return OVErrC_ok;
}

// An index out of range is ignored and still returns ok. The week and the exceptions are not
// adjusted, so ask isDayTypeUsed first if the day type may still be referred to.
int ResourceCalendar::removeDayType(int index)
{
    if (index >= 0 && index < impl->m_dayType.count())
        impl->m_dayType.remove(index);
    return OVErrC_ok;
}

// Returns null for an id that no day type has. addDayType gives ids from 0 upwards, so the -1 of
// an open weekday finds nothing among them.
DayType* ResourceCalendar::findDayType(int id) const
{
    for (DayType* dayType : impl->m_dayType) {
        if (dayType->getId() == id)
            return dayType;
    }
    return nullptr;
}

DayType* ResourceCalendar::findDayTypeByName(const std::string& name) const
{
    for (DayType* dayType : impl->m_dayType) {
        if (dayType->getName() == name)
            return dayType;
    }
    return nullptr;
}

DayType* ResourceCalendar::getDayType(int index) const
{
    return impl->m_dayType.valueAt(index);
}

int ResourceCalendar::getDayTypeCount() const
{
    return impl->m_dayType.count();
}

// Call this after renaming a day type in place, since setName on the day type does not move it in
// the list.
int ResourceCalendar::sortDayTypes()
{
    OV_CHECK(impl->m_dayType.sort(&namedAfter));
    return OVErrC_ok;
}

// --- Standard week --------------------------------------------------------------

DayType* ResourceCalendar::getStandardDay(int weekday) const
{
    // Null has three causes: a weekday outside the week, a weekday left at -1, and an id that no
    // day type has. resolveDay treats them alike and turns to the default calendar.
    if (weekday < 0 || weekday >= static_cast<int>(impl->m_standardDay.size()))
        return nullptr;
    return findDayType(impl->m_standardDay[static_cast<size_t>(weekday)]);
}

// The id is stored without checking that such a day type exists, and a weekday outside the week is
// ignored.
void ResourceCalendar::setStandardDay(int weekday, int id)
{
    if (weekday >= 0 && weekday < static_cast<int>(impl->m_standardDay.size()))
        impl->m_standardDay[static_cast<size_t>(weekday)] = id;
}

// --- Exceptions -------------------------------------------------------------------

int ResourceCalendar::addEntry(ResourceCalEntry* entry)
{
    const int before = impl->m_entry.count();
    impl->m_entry.push(entry);
    if (impl->m_entry.count() == before)
        return OV_TRACE();
    OV_CHECK(sortEntries());
    return OVErrC_ok;
}

int ResourceCalendar::removeEntry(int index)
{
    // Unlike removeDayType, this does not test the index first but leaves that to the array's
    // remove.
    try {
        OV_CHECK(impl->m_entry.remove(index));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

ResourceCalEntry* ResourceCalendar::getEntry(int index) const
{
    return impl->m_entry.valueAt(index);
}

int ResourceCalendar::getEntryCount() const
{
    return impl->m_entry.count();
}

// addEntry calls this itself. An entry whose start is changed through getEntry keeps its old place
// until this is called.
int ResourceCalendar::sortEntries()
{
    OV_CHECK(impl->m_entry.sort(&startsAfter));
    return OVErrC_ok;
}

// --- Questions --------------------------------------------------------------------

bool ResourceCalendar::isDefaultCreated() const
{
    return impl->m_defaultCreated;
}

// The answer covers this calendar alone, because an id is unique only within the calendar that
// owns it. The pointer must not be null.
bool ResourceCalendar::isDayTypeUsed(const DayType* dayType) const
{
    const int id = dayType->getId();
    if (std::find(impl->m_standardDay.begin(), impl->m_standardDay.end(), id)
        != impl->m_standardDay.end())
        return true;
    return std::any_of(impl->m_entry.begin(), impl->m_entry.end(),
        [id](const ResourceCalEntry* entry) { return entry->getDayType() == id; });
}

// The first day type in list order with a matching slot gives its name; when the answer is false,
// dayTypeName is left untouched.
bool ResourceCalendar::isTimeTypeUsed(int timeTypeId, std::string& dayTypeName) const
{
    for (const DayType* dayType : impl->m_dayType) {
        for (int i = 0; i < dayType->getEntryCount(); ++i) {
            if (dayType->getEntry(i)->getTimeType() == timeTypeId) {
                dayTypeName = dayType->getName();
                return true;
            }
        }
    }
    return false;
}

// --- Defaults ---------------------------------------------------------------------

int ResourceCalendar::ensureDayType(const std::string& name, DayType** out,
    DayType* (*make)(const TimeType*), const TimeType* workTimeType)
{
    // A day type that already has the name is kept as it is, slots included, so a repeated call
    // adds no second one and undoes no edits.
    DayType* dayType = findDayTypeByName(name);
    if (!dayType) {
        // Without a make function the day type is created with no slots, which suits days without
        // working time.
        dayType = make ? make(workTimeType) : new DayType();
        if (!dayType)
            return OV_TRACE();
        // The name has to be set before the day type is added, because addDayType sorts by name.
        dayType->setName(name);
        OV_CHECK(addDayType(dayType));
    }
    if (out)
        *out = dayType;
    return OVErrC_ok;
}

// Only ever lengthens the week: five stored values stay and two of -1 follow, while a longer
// vector is left alone.
void ResourceCalendar::padWeek()
{
    if (impl->m_standardDay.size() < daysPerWeek)
        impl->m_standardDay.resize(daysPerWeek, -1);
}

// A plan's calendar, or any calendar when project is false, gets the work day, weekend and public
// holiday types and a filled week; project being false adds the leave type. Any other owner with
// project set gets only the leave type, and its open weekdays stay at -1, so that resolveDay takes
// them from the default calendar.
int ResourceCalendar::createDefaultDayTypes(
    CalendarOwner owner, bool project, const TimeType* workTimeType)
{
    if (owner == CalendarOwner::Plan || !project) {
        DayType* standard = nullptr;
        DayType* weekend = nullptr;
        OV_CHECK(ensureDayType(
            DiaryDayTypeName::StandardWorkDay, &standard, &makeStandardWorkDay, workTimeType));
        OV_CHECK(ensureDayType(DiaryDayTypeName::Weekend, &weekend, nullptr, nullptr));
        OV_CHECK(ensureDayType(DiaryDayTypeName::PublicHoliday, nullptr, nullptr, nullptr));
        if (!project)
            OV_CHECK(ensureDayType(DiaryDayTypeName::OnLeave, nullptr, nullptr, nullptr));
        padWeek();
        for (int weekday = 0; weekday < daysPerWeek; ++weekday) {
            int& id = impl->m_standardDay[static_cast<size_t>(weekday)];
            // Only open weekdays are filled, so a day set earlier keeps its id. In a new week, 1
            // to 5 get the work day and 0 and 6 the weekend.
            if (id == -1)
                id = isWorkingWeekday(weekday) ? standard->getId() : weekend->getId();
        }
    } else {
        OV_CHECK(ensureDayType(DiaryDayTypeName::OnLeave, nullptr, nullptr, nullptr));
        padWeek();
    }
    // Reached only when every step before it has succeeded. The flag records the run for
    // isDefaultCreated; it does not stop a second one.
    impl->m_defaultCreated = true;
    return OVErrC_ok;
}

// --- Availability -----------------------------------------------------------------

const DayType* ResourceCalendar::findExceptionDayType(
    const OVDate& windowStart, const OVDate& windowEnd, int weekday) const
{
    // Among the exceptions that overlap the window and apply to the weekday, the one with the
    // latest start wins. With leave from 1 to 31 July and a course from 10 to 12 July, 11 July
    // gets the day type of the course and 13 July that of the leave.
    const OVDateSlot window(windowStart, windowEnd);
    const ResourceCalEntry* chosen = nullptr;
    const DayType* found = nullptr;
    for (const ResourceCalEntry* entry : impl->m_entry) {
        if (!window.overlaps(entry->getDate()) || !entry->appliesToDay(weekday))
            continue;
        // Equal starts keep the one met first.
        if (chosen && !(chosen->getDate().getStart() < entry->getDate().getStart()))
            continue;
        chosen = entry;
        // The id is looked up in this calendar, where it belongs. If no day type has it, the
        // result is null and resolveDay goes on to its next source.
        found = findDayType(entry->getDayType());
    }
    return found;
}

// Exceptions from both calendars come before either week. A public holiday in the default calendar
// therefore overrides a person's own Monday, while the person's own exception for that date
// overrides the holiday. Null means that no source names a day type.
const DayType* ResourceCalendar::resolveDay(const OVDate& windowStart, const OVDate& windowEnd,
    int weekday, const ResourceCalendar* defaultCalendar) const
{
    if (const DayType* own = findExceptionDayType(windowStart, windowEnd, weekday))
        return own;
    if (defaultCalendar) {
        if (const DayType* holiday
            = defaultCalendar->findExceptionDayType(windowStart, windowEnd, weekday))
            return holiday;
    }
    if (const DayType* week = getStandardDay(weekday))
        return week;
    return defaultCalendar ? defaultCalendar->getStandardDay(weekday) : nullptr;
}

int ResourceCalendar::buildAvailability(const OVDate& from, const OVDate& to, int resourceId,
    OVDateSetGroup* availability, WorkDayList* workDays, const ResourceCalendar* defaultCalendar,
    const DiaryBase* plan) const
{
    OV_ASSERT(availability && workDays && plan);
    // Both results are emptied before the range is checked, so a refused range leaves nothing from
    // an earlier build behind.
    availability->clear();
    workDays->clear();
    // The day loop stops at the first day after to: without a real date at
    // both ends it would never stop or never start.
    if (!from.isValid() || !to.isValid())
        return raiseInternalError(
            OVErrC_InvalidValue, OV_HERE, "%s", "Availability needs a range of two real dates.");

    // Days are walked on the preference's clock, a fixed zone, or else the machine's, whatever
    // date the range begins on: each from its first instant, so a day is as long as the clock
    // makes it, and a day the clock skipped is no day.  The first is the day from shows on that
    // clock, so that no working time between from and the next midnight is lost.
    const int preference = OVLocale::instance().getTimeZone();
    const int clock = isExplicitTimeZone(preference) ? preference : OVZoneLocal;
    const std::int64_t first = OVWallClock::at(from.toTimeT(), clock).day;
    const OVDate walkStart
        = OVWallClock { first, 0 }.placedOn(clock, OVZoneFirstHeld, from.getMicro());
    // Declared outside the loop because the trimming below needs the start of the day at which the
    // walk stopped.
    OVDate start = walkStart;
    for (std::int64_t day = first;; ++day) {
        start = OVWallClock { day, 0 }.placedOn(clock, OVZoneFirstHeld, from.getMicro());
        // The first day is walked even when it begins after to, which is how a reversed range gets
        // its one day. A day that begins exactly at to is walked as well, and the trimming then
        // takes its time away.
        if (day != first && start > to)
            break;
        // A zone that moves across the date line can lose a whole day, as Samoa lost 30 December
        // 2011. The instant placed for such a day reads back as a different day number, and the
        // day is passed over.
        if (OVWallClock::at(start.toTimeT(), clock).day != day)
            continue;
        // The window ends an hour before midnight on the day's clock, so an exception that
        // starts late in the evening leaves its first day alone.
        const OVDate windowEnd = OVWallClock { day, dayWindowEnd }.placedOn(clock);
        const OVDateDetails fields = fieldsOfDay(day, clock);
        const DayType* dayType = resolveDay(start, windowEnd, fields.m_dayWeek, defaultCalendar);
        // A day without a day type adds no time and is not listed in workDays, whereas an empty
        // day type, such as a default weekend, still has its day listed.
        if (dayType)
            OV_CHECK(dayType->addSlots(plan, start, fields, resourceId, availability, workDays));
    }

    // addSlots adds in bulk, so the commit has to come before the removals below, which work on
    // the finished sets.
    OV_CHECK(availability->commitBulk());
    // The walked days may reach past either end where the walk's clock is not the ends' own: the
    // availability starts at from and ends at to all the same.  A reversed range keeps its first
    // day after from, as it always has.
    const OVDate walkEnd = to < from ? endOfDay(to) : start - OVDuration(1);
    // The walk adds whole days, so the time before from is cut off here and the time after to on
    // the next line. For a single day with a slot of 9:00 to 17:00 and a range of 10:00 to 15:00,
    // the first cut leaves 10:00 to 17:00 and the second 10:00 to 15:00.
    OV_CHECK(availability->removeTime(OVDateSlot(std::min(walkStart, startOfDay(from)), from)));
    OV_CHECK(availability->removeTime(OVDateSlot(to, std::max(walkEnd, endOfDay(to)))));
    return OVErrC_ok;
}

// --- Calendar view ----------------------------------------------------------------

int ResourceCalendar::addToCalendar(OVCalendar* calendar) const
{
    // Only this calendar's exceptions are shown, not its week. One that applies to certain
    // weekdays still appears as a single unbroken span, as appliesToDay is not asked here.
    for (const ResourceCalEntry* entry : impl->m_entry) {
        const OVDateSlot& date = entry->getDate();
        // Widened to whole days: an exception from 14:00 on 10 July to 9:00 on 12 July is shown
        // from the start of the 10th to the end of the 12th. The exception itself keeps its times.
        const OVDateSlot time(startOfDay(date.getStart()), endOfDay(date.getEnd()));
        calendar->addEntry(new OVCalendarEntry(-1, 0, -1, -1, ":/LibGui/images/16/Calendar.png",
            entry->getComment(), "", time, "Calendar", 3, 45, false));
    }
    return OVErrC_ok;
}

} // namespace Omvari
