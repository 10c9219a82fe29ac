// OVQueryField: column construction, date-range division, stored form and registration.
#include "LibDatabase/db/spec/ovqueryfield.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// A division stops after this many columns whatever the step: a range of
// centuries in one-second steps must not exhaust memory.
constexpr size_t MaxDivisionSlots = 10000;
} // namespace

std::string queryDateText(const OVDate& date)
{
    return formatDate(date, storedDateTimeFormat);
}

struct OVQueryField::Impl
{
    std::string m_title; // column title; for a divided field the date format of its columns
    int m_fieldType = NoRange; // range type as made
    OVDateSlot m_dateRange { 1 }; // a division column's slot, else the beginning of time
    std::string m_expStart; // date text of the range start
    std::string m_expEnd; // date text of the range end
    std::string m_expDivision; // the step, a date offset read after "+"
};

OVQueryField::OVQueryField()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

OVQueryField::OVQueryField(const std::string& title, const std::string& objectText,
    const std::string& field, const std::string& qualifierText)
    : OVQueryCond(objectText, field, qualifierText)
    , impl(std::make_unique<Impl>())
{
    impl->m_title = title;
    initClassId();
}

OVQueryField::OVQueryField(const std::string& title, const std::string& objectText,
    const std::string& field, const std::string& qualifierText, int rangeType,
    const std::string& start, const std::string& end, const std::string& step)
    : OVQueryField(title, objectText, field, qualifierText)
{
    impl->m_fieldType = rangeType;
    impl->m_expStart = start;
    impl->m_expEnd = end;
    impl->m_expDivision = step;
}

OVQueryField::OVQueryField(const std::string& columnTitle, const std::string& objectText,
    const std::string& field, const std::string& qualifierText, const OVDateSlot& slot)
    : OVQueryField(columnTitle, objectText, field, qualifierText)
{
    impl->m_dateRange = slot;
    impl->m_fieldType = DateRange;
    addQualifier("Start=" + queryDateText(slot.getStart()));
    addQualifier("End=" + queryDateText(slot.getEnd()));
}

OVQueryField::OVQueryField(const OVQueryField& source)
    : OVQueryCond(source)
    , impl(std::make_unique<Impl>(*source.impl))
{
    initClassId();
}

OVQueryField& OVQueryField::operator=(const OVQueryField& source)
{
    copyFrom(source);
    return *this;
}

OVQueryField::~OVQueryField() = default;

void OVQueryField::copyFrom(const OVQueryField& source)
{
    if (&source == this)
        return;
    OVQueryCond::copyFrom(source);
    *impl = *source.impl;
}

OV_STORED_CLASS(OVQueryField);

std::ostream& OVQueryField::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryField", os, indent);
    OV_DUMP(d, impl->m_title);
    OV_DUMP(d, impl->m_fieldType);
    OV_DUMP(d, impl->m_dateRange);
    OV_DUMP(d, impl->m_expStart);
    OV_DUMP(d, impl->m_expEnd);
    OV_DUMP(d, impl->m_expDivision);
    return d.base<OVQueryCond>(*this);
}

int OVQueryField::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> type(&impl->m_fieldType);
    OVSrlValue<OVDateSlot> range(&impl->m_dateRange);
    OV_CHECK(serialiseString(in, out, prefix, "Title", impl->m_title, false));
    OV_CHECK(serialiseValue(in, out, prefix, "FieldType", type));
    OV_CHECK(serialiseValue(in, out, prefix, "DateRange", range));
    OV_CHECK(serialiseString(in, out, prefix, "ExpStart", impl->m_expStart, false));
    OV_CHECK(serialiseString(in, out, prefix, "ExpEnd", impl->m_expEnd, false));
    OV_CHECK(serialiseString(in, out, prefix, "ExpDivision", impl->m_expDivision, false));
    OV_CHECK(OVQueryCond::serialise(in, out, "OVQueryCond", flags));
    return OVErrC_ok;
}

const std::string& OVQueryField::getTitle() const
{
    return impl->m_title;
}

int OVQueryField::getRangeType() const
{
    const int type = impl->m_fieldType;
    return (type == NumberRange || type == DateRange) ? type : NoRange;
}

bool OVQueryField::hasDivision() const
{
    return !impl->m_expDivision.empty();
}

const OVDateSlot& OVQueryField::getDateRange() const
{
    return impl->m_dateRange;
}

void OVQueryField::expandDateRange(std::vector<OVDateSlot>& out) const
{
    out.clear();
    // The range's texts are kept with the query, as the steps between them
    // are written: each leaves out only the machine's zone, whatever the zone
    // preference says now.
    const OVDate end = parseDate(impl->m_expEnd, nullptr, nullptr, OVZoneLocal);
    OVDate current = parseDate(impl->m_expStart, nullptr, nullptr, OVZoneLocal);
    while (current < end && out.size() < MaxDivisionSlots) {
        const OVDate next = parseDate(
            queryDateText(current) + " +" + impl->m_expDivision, nullptr, nullptr, OVZoneLocal);
        // An unreadable step gives no valid date; "not after" also stops a
        // step of zero or a negative one.
        if (!next.isValid() || next <= current)
            return;
        out.emplace_back(current, next - OVDuration(1));
        current = next;
    }
}

} // namespace Omvari
