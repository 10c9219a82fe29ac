// Resource: working dates, calendar, stored form and the availability build over a range.
#include "AppOmvariDiary/diary/worktime/resource.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
// Ties a person's working dates to a calendar of their own and keeps the result of the last
// availability build. calculateAvailability cuts the asked range to the working dates and hands it
// to the calendar, which fills the date sets and the work-day list held here. Changing the dates
// or the calendar does not touch those results, so they stay as they were until the next build.
// The start and end dates count only while they are valid, and an infinite date stands for no
// limit.
const OVObjectRegistrar registrar(DiaryClassName::Resource, &Resource::create);
} // namespace

// The calendar, the dates and the derived results live behind a pointer, so the header needs only
// forward declarations of their types.
struct Resource::Impl
{
    OVDate m_startDate = OVDate::infinite(); // first moment of work; infinite: none
    OVDate m_endDate = OVDate::infinite(); // last moment of work; infinite: none
    ResourceCalendar m_calendar; // own day types, week and exceptions
    OVDateSetGroup m_availability; // from the last build, less what was booked
    WorkDayList m_workDays; // days of the last build with their time types
};

Resource::Resource()
    : impl(std::make_unique<Impl>())
{
    impl->m_calendar.reset(true);
    initClassId();
}

// Delegating to the default constructor creates impl first; the assignment writes through it and
// would otherwise follow a null pointer.
Resource::Resource(const Resource& source)
    : Resource()
{
    *this = source;
}

Resource& Resource::operator=(const Resource& source)
{
    if (this == &source)
        return *this;
    OVDBUser::copyFrom(source);
    impl->m_startDate = source.impl->m_startDate;
    impl->m_endDate = source.impl->m_endDate;
    impl->m_calendar = source.impl->m_calendar;
    // The availability is copied as it stands, bookings included, while a newly copied resource
    // has an empty work-day list until its own build.
    impl->m_availability = source.impl->m_availability;
    return *this;
}

Resource::~Resource() = default;

int Resource::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<Resource>(out, source, DiaryClassName::Resource);
}

void Resource::initClassId()
{
    identifyClass(DiaryClassName::Resource, &create);
}

std::ostream& Resource::dump(std::ostream& os, int indent) const
{
    OVDump d("Resource", os, indent);
    d.addObject("impl->m_startDate", impl->m_startDate);
    d.addObject("impl->m_endDate", impl->m_endDate);
    d.addObject("impl->m_calendar", impl->m_calendar);
    return d.base<OVDBUser>(*this);
}

// The two derived members are left out, so a resource that has been read needs
// calculateAvailability before its availability can be used.
int Resource::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<OVDate> startDate(&impl->m_startDate);
    OVSrlValue<OVDate> endDate(&impl->m_endDate);
    OVSrlObject<ResourceCalendar> calendar(&impl->m_calendar, flags);
    OV_CHECK(serialiseValue(in, out, prefix, "start", startDate));
    OV_CHECK(serialiseValue(in, out, prefix, "end", endDate));
    OV_CHECK(serialiseObject(in, out, prefix, "calendar", calendar));
    return OVDBUser::serialise(in, out, "U", flags);
}

bool Resource::usesObjectSpec() const
{
    return false;
}

const OVDate& Resource::getStartDate() const
{
    return impl->m_startDate;
}

void Resource::setStartDate(const OVDate& date)
{
    impl->m_startDate = date;
}

const OVDate& Resource::getEndDate() const
{
    return impl->m_endDate;
}

void Resource::setEndDate(const OVDate& date)
{
    impl->m_endDate = date;
}

const ResourceCalendar& Resource::getCalendar() const
{
    return impl->m_calendar;
}

ResourceCalendar& Resource::editCalendar()
{
    // The stamp is set when the calendar is handed out, even if the caller then changes nothing;
    // use getCalendar for reading.
    markModified();
    return impl->m_calendar;
}

OVDateSetGroup& Resource::getAvailability()
{
    return impl->m_availability;
}

const OVDateSetGroup& Resource::getAvailability() const
{
    return impl->m_availability;
}

const WorkDayList& Resource::getWorkDays() const
{
    return impl->m_workDays;
}

// The plan must not be null once the range reaches the calendar, while defaultCalendar may be.
// Both comparisons in the early exit are strict, so someone whose start date equals to, or whose
// end date equals from, still goes through the build.
int Resource::calculateAvailability(const OVDate& from, const OVDate& to,
    const ResourceCalendar* defaultCalendar, const DiaryBase* plan)
{
    const OVDate& startDate = impl->m_startDate;
    const OVDate& endDate = impl->m_endDate;
    // A person who starts after the range or has left before it has no time
    // in it; the calendar's reversed-range rule would still give them the
    // range's first day.
    if ((startDate.isValid() && startDate > to) || (endDate.isValid() && endDate < from)) {
        impl->m_availability.clear();
        impl->m_workDays.clear();
        return OVErrC_ok;
    }
    // The later start and the earlier end win: for a range of 1 to 31 March and a start date of 10
    // March with no end date, the build covers 10 to 31 March.
    const OVDate start = startDate.isValid() && startDate > from ? startDate : from;
    const OVDate end = endDate.isValid() && endDate < to ? endDate : to;
    OV_CHECK(impl->m_calendar.buildAvailability(
        start, end, getId(), &impl->m_availability, &impl->m_workDays, defaultCalendar, plan));
    return OVErrC_ok;
}

// The duration is a tolerance before the start: with a start at 9:00, a date of 8:00 and two hours
// reach 10:00 and give true, while half an hour reaches 8:30 and gives false.
bool Resource::isStartedAt(const OVDate& date, const OVDuration& duration) const
{
    return !(impl->m_startDate.isValid() && date + duration < impl->m_startDate);
}

// Here the tolerance runs past the end: with an end at 17:00, a date of 18:00 less one hour is
// 17:00, which is not after the end, so the answer is true.
bool Resource::isActiveAt(const OVDate& date, const OVDuration& duration) const
{
    return !(impl->m_endDate.isValid() && date - duration > impl->m_endDate);
}

bool Resource::compareByName(const Resource& a, const Resource& b)
{
    return a.getName() >= b.getName();
}

} // namespace Omvari
