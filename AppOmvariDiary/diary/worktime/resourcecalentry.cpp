// ResourceCalEntry: members, weekday flags, stored form and start order of an exception.
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
// Holds one dated exception: the dates it covers, the id of the day type that applies there, a
// flag for each weekday and a note. The constructor and reset give the same defaults, and copying
// sets those defaults first and then assigns over them. A stored entry can come back with a flag
// list of another length, so appliesToDay and setAppliesToDay check the length before they index
// it, and a flag that is not there counts as true.
const OVObjectRegistrar registrar(DiaryClassName::ResourceCalEntry, &ResourceCalEntry::create);

constexpr int daysPerWeek = 7;
} // namespace

ResourceCalEntry::ResourceCalEntry()
{
    reset(false);
}

ResourceCalEntry::ResourceCalEntry(const ResourceCalEntry& source)
    : ResourceCalEntry()
{
    *this = source;
}

ResourceCalEntry& ResourceCalEntry::operator=(const ResourceCalEntry& source)
{
    if (this == &source)
        return *this;
    OVObject::operator=(source);
    m_date = source.m_date;
    m_dayType = source.m_dayType;
    m_dayApplic = source.m_dayApplic;
    m_comment = source.m_comment;
    return *this;
}

ResourceCalEntry::~ResourceCalEntry() = default;

int ResourceCalEntry::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<ResourceCalEntry>(out, source, DiaryClassName::ResourceCalEntry);
}

void ResourceCalEntry::initClassId()
{
    identifyClass(DiaryClassName::ResourceCalEntry, &create);
}

void ResourceCalEntry::reset(bool clearRead)
{
    m_date = OVDateSlot(OVDate::Infinite);
    m_dayType = -1;
    // Replaces the whole list, so flags beyond the seventh left by an earlier read go as well.
    m_dayApplic.assign(daysPerWeek, true);
    m_comment.clear();
    initClassId();
    if (clearRead)
        clearReadEntries();
}

std::ostream& ResourceCalEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourceCalEntry", os, indent);
    d.addObject("m_date", m_date);
    OV_DUMP(d, m_dayType);
    for (size_t i = 0; i < m_dayApplic.size(); ++i)
        d.add("m_dayApplic", static_cast<bool>(m_dayApplic[i]), static_cast<int>(i));
    OV_DUMP(d, m_comment);
    return d.base<OVObject>(*this);
}

int ResourceCalEntry::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<OVDateSlot> date(&m_date);
    OVSrlValue<int> dayType(&m_dayType);
    OVSrlValueVector<bool> dayApplic(&m_dayApplic);
    OV_CHECK(serialiseValue(in, out, prefix, "date", date));
    OV_CHECK(serialiseValue(in, out, prefix, "dayType", dayType));
    OV_CHECK(serialiseValue(in, out, prefix, "dayApplic", dayApplic));
    OV_CHECK(serialiseString(in, out, prefix, "comment", m_comment, false));
    return OVObject::serialise(in, out, "OVObject", flags);
}

void ResourceCalEntry::setDate(const OVDateSlot& date)
{
    m_date = date;
}

void ResourceCalEntry::setComment(const std::string& comment)
{
    // The argument may be the reference that getComment returned, in which case there is nothing
    // to copy.
    if (&comment != &m_comment)
        m_comment = comment;
}

bool ResourceCalEntry::appliesToDay(int weekday) const
{
    if (weekday < 0 || weekday >= daysPerWeek)
        return true;
    const size_t index = static_cast<size_t>(weekday);
    // A short list is not read past its end: with five flags stored, weekday 6 gives 6 >= 5 and
    // applies.
    return index >= m_dayApplic.size() || m_dayApplic[index];
}

void ResourceCalEntry::setAppliesToDay(int weekday, bool applies)
{
    // Only ever grows the list, and the new flags are true, so switching one weekday off in an
    // empty list leaves the other six on. A longer list keeps its extra flags.
    if (m_dayApplic.size() < daysPerWeek)
        m_dayApplic.resize(daysPerWeek, true);
    if (weekday >= 0 && weekday < daysPerWeek)
        m_dayApplic[static_cast<size_t>(weekday)] = applies;
}

bool ResourceCalEntry::compareStart(const ResourceCalEntry& a, const ResourceCalEntry& b)
{
    // Between two real dates this means that a starts later: 5 May against 3 May is true, while 3
    // May against 3 May is false either way round.
    return !(a.m_date.getStart() <= b.m_date.getStart());
}

} // namespace Omvari
