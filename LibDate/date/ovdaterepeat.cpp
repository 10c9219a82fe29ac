// OVDateRepeat: the repeat rule's setters, copies, dump and stored form.
#include "LibDate/date/ovdaterepeat.h"

#include "LibCore/debug/ovdump.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Holds a repeat rule in a private Impl with one member for each kind. The setters go through
// clearKinds before they write, which keeps two kinds from being in use together. Copying, dump
// and serialise carry all four members without asking which is in use, so a new kind has to be
// added to Impl, clearKinds, dump and serialise alike.
const char* const REPEAT_DAYS = "REPEAT_DAYS";
const char* const REPEAT_WEEKDAY = "REPEAT_WEEKDAY";
const char* const REPEAT_MONTHDAY = "REPEAT_MONTHDAY";
const char* const REPEAT_YEARDAY = "REPEAT_YEARDAY";

struct OVDateRepeat::Impl
{
    int m_days = -1; // every this many days; -1 when another kind (or none) is in use
    std::vector<int> m_weekDay; // chosen days of the week
    std::vector<int> m_monthDay; // chosen days of the month
    std::vector<int> m_yearDay; // chosen days of the year
};

OVDateRepeat::OVDateRepeat()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

// Copies the whole Impl into a new one, so the two rules share no lists and a setter on one leaves
// the other as it was.
OVDateRepeat::OVDateRepeat(const OVDateRepeat& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
    initClassId();
}

OVDateRepeat& OVDateRepeat::operator=(const OVDateRepeat& other)
{
    // Writes into the Impl this rule already has, so references from the list getters stay
    // attached and show the new contents.
    if (this != &other)
        *impl = *other.impl;
    return *this;
}

// Defaulted here, where Impl is complete: unique_ptr cannot delete a type that is only declared,
// as it is in the header.
OVDateRepeat::~OVDateRepeat() = default;

OV_STORED_CLASS(OVDateRepeat);

std::ostream& OVDateRepeat::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateRepeat", os, indent);
    OV_DUMP(d, impl->m_days);
    d.addArray("impl->m_weekDay", impl->m_weekDay);
    d.addArray("impl->m_monthDay", impl->m_monthDay);
    d.addArray("impl->m_yearDay", impl->m_yearDay);
    return d.base<OVObject>(*this);
}

int OVDateRepeat::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // No declared default: always written, and kept when a block lacks it.
    OVSrlValue<int> days(&impl->m_days);
    OV_CHECK(serialiseValue(in, out, prefix, "days", days));
    OVSrlValueVector<int> weekDay(&impl->m_weekDay);
    OV_CHECK(serialiseValue(in, out, prefix, "weekDay", weekDay));
    OVSrlValueVector<int> monthDay(&impl->m_monthDay);
    OV_CHECK(serialiseValue(in, out, prefix, "monthDay", monthDay));
    OVSrlValueVector<int> yearDay(&impl->m_yearDay);
    OV_CHECK(serialiseValue(in, out, prefix, "yearDay", yearDay));
    return OVObject::serialise(in, out, "OVObject", flags);
}

void OVDateRepeat::clearKinds()
{
    impl->m_days = -1;
    impl->m_weekDay.clear();
    impl->m_monthDay.clear();
    impl->m_yearDay.clear();
}

// After setWeekDays({1, 3}), setDays(14) leaves m_days at 14 and m_weekDay empty.
void OVDateRepeat::setDays(int n)
{
    clearKinds();
    impl->m_days = n;
}

void OVDateRepeat::setWeekDays(const std::vector<int>& days)
{
    // Clearing first means that an empty list leaves no kind in use, rather than the old one.
    clearKinds();
    impl->m_weekDay = days;
}

void OVDateRepeat::setMonthDays(const std::vector<int>& days)
{
    clearKinds();
    impl->m_monthDay = days;
}

void OVDateRepeat::setYearDays(const std::vector<int>& days)
{
    clearKinds();
    impl->m_yearDay = days;
}

int OVDateRepeat::getDays() const
{
    return impl->m_days;
}

const std::vector<int>& OVDateRepeat::getWeekDays() const
{
    return impl->m_weekDay;
}

const std::vector<int>& OVDateRepeat::getMonthDays() const
{
    return impl->m_monthDay;
}

const std::vector<int>& OVDateRepeat::getYearDays() const
{
    return impl->m_yearDay;
}

} // namespace Omvari
