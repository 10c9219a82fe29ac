// DayType: slots, their order and overlap check, stored form, and expansion into dated slots.
#include "AppOmvariDiary/diary/worktime/daytype.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "LibObject/object/ovsrl.h"

#include <cstdint>

namespace Omvari {

namespace {
const OVObjectRegistrar registrar(DiaryClassName::DayType, &DayType::create);

// Later start first means "belongs after": ascending starts.
int startsLater(const DayTypeEntry* a, const DayTypeEntry* b)
{
    return a->getStart() > b->getStart();
}

// A slot's time of day that is the next midnight.
constexpr int nextMidnight = 86400;

// A day on its clock, where a day type's times of day are placed.
struct ClockDay
{
    const OVDate& start; // the day's first instant
    std::int64_t day; // days since 1970 on the clock
    int clock; // the clock the day is on: OVZoneLocal or a fixed code

    // The instant a slot's time of day (seconds from midnight) shows: midnight is the day's
    // first instant, 86,400 the next day's, and a time of a skipped hour lies where the clock
    // moves it, so that a day of 23 or 25 hours holds as many hours of a whole-day slot.
    OVDate at(int seconds) const
    {
        if (seconds <= 0)
            return start;
        const int held = seconds >= nextMidnight ? OVZoneFirstHeld : OVZoneNoneHeld;
        const OVWallClock clockTime
            = seconds >= nextMidnight ? OVWallClock { day + 1, 0 } : OVWallClock { day, seconds };
        return clockTime.placedOn(clock, held, start.getMicro());
    }
};
} // namespace

DayType::DayType()
{
    initClassId();
}

DayType::DayType(const DayType& source)
    : OVObject(source)
    , m_id(source.m_id)
    , m_name(source.m_name)
{
    m_entry.copyFrom(source.m_entry);
    initClassId();
}

DayType& DayType::operator=(const DayType& source)
{
    if (this == &source)
        return *this;
    OVObject::operator=(source);
    m_id = source.m_id;
    m_name = source.m_name;
    m_entry.copyFrom(source.m_entry);
    return *this;
}

DayType::~DayType() = default;

int DayType::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DayType>(out, source, DiaryClassName::DayType);
}

void DayType::initClassId()
{
    identifyClass(DiaryClassName::DayType, &create);
}

std::ostream& DayType::dump(std::ostream& os, int indent) const
{
    OVDump d("DayType", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_name);
    d.addObjects("m_entry", m_entry);
    return d.base<OVObject>(*this);
}

int DayType::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> id(&m_id);
    OVSrlObjectArray<DayTypeEntry> entries(&m_entry, flags);
    OV_CHECK(serialiseValue(in, out, prefix, "id", id));
    OV_CHECK(serialiseString(in, out, prefix, "name", m_name, false));
    OV_CHECK(serialiseObject(in, out, prefix, "entry", entries));
    return OVObject::serialise(in, out, "OVObject", flags);
}

void DayType::setName(const std::string& name)
{
    if (&name != &m_name)
        m_name = name;
}

int DayType::addEntry(DayTypeEntry* entry)
{
    const int before = m_entry.count();
    m_entry.push(entry);
    if (m_entry.count() == before)
        return OV_TRACE();
    OV_CHECK(sortEntries());
    return OVErrC_ok;
}

int DayType::removeEntry(int index)
{
    if (index < 0 || index >= m_entry.count())
        return raiseInternalError(OVErrC_ArrayBounds, OV_HERE, "Index %d is out of range.", index);
    OV_CHECK(m_entry.remove(index));
    return OVErrC_ok;
}

int DayType::sortEntries()
{
    OV_CHECK(m_entry.sort(&startsLater));
    return OVErrC_ok;
}

bool DayType::checkOverlaps(std::string& message)
{
    if (isError(sortEntries())) {
        OV_TRACE();
        return false;
    }
    for (int i = 0; i + 1 < m_entry.count(); ++i) {
        if (m_entry[i]->getEnd() > m_entry[i + 1]->getStart()) {
            message = "Time slot " + std::to_string(i + 1) + " overlaps time slot "
                + std::to_string(i + 2) + ".";
            return false;
        }
    }
    return true;
}

int DayType::addSlots(const DiaryBase* plan, const OVDate& dayStart, const OVDateDetails& day,
    int ownerId, OVDateSetGroup* group, WorkDayList* workDays) const
{
    workDays->addDay(day, -1);
    const std::int64_t days = DayNumber::dayOfCivil(day.m_year, day.m_month, day.m_dayMonth)
        - DayNumber::daysBeforeYear(1970);
    // The day's fields are read on the clock the day is walked on: a fixed zone of the same
    // offset as the machine's at dayStart stays fixed all day, across a change of the machine's.
    const int clock = day.m_timeZone == OVZoneLocal || isExplicitTimeZone(day.m_timeZone)
        ? day.m_timeZone
        : OVWallClock::clockOf(dayStart);
    const ClockDay onDay { dayStart, days, clock };
    for (const DayTypeEntry* entry : m_entry) {
        const TimeType* timeType = plan->getTimeType(entry->getTimeType());
        if (!timeType)
            continue;
        const OVDateSlot slot(onDay.at(entry->getStart()), onDay.at(entry->getEnd()), true);
        OV_CHECK(group->addSlot(slot, ownerId, timeType->getName(), true));
        workDays->addDay(day, timeType->getId());
    }
    return OVErrC_ok;
}

} // namespace Omvari
