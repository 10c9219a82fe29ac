// DayTypeEntry: members, stored form and the time-of-day texts of a slot.
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
const OVObjectRegistrar registrar(DiaryClassName::DayTypeEntry, &DayTypeEntry::create);

constexpr int secondsPerDay = 86400;
} // namespace

DayTypeEntry::DayTypeEntry()
{
    initClassId();
}

DayTypeEntry::DayTypeEntry(int start, int end, int timeType, const std::string& comment)
    : m_start(start)
    , m_end(end)
    , m_timeType(timeType)
    , m_comment(comment)
{
    initClassId();
}

DayTypeEntry::DayTypeEntry(const DayTypeEntry& source)
    : OVObject(source)
    , m_start(source.m_start)
    , m_end(source.m_end)
    , m_timeType(source.m_timeType)
    , m_comment(source.m_comment)
{
    initClassId();
}

DayTypeEntry& DayTypeEntry::operator=(const DayTypeEntry& source)
{
    if (this == &source)
        return *this;
    OVObject::operator=(source);
    m_start = source.m_start;
    m_end = source.m_end;
    m_timeType = source.m_timeType;
    m_comment = source.m_comment;
    return *this;
}

DayTypeEntry::~DayTypeEntry() = default;

int DayTypeEntry::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DayTypeEntry>(out, source, DiaryClassName::DayTypeEntry);
}

void DayTypeEntry::initClassId()
{
    identifyClass(DiaryClassName::DayTypeEntry, &create);
}

std::ostream& DayTypeEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("DayTypeEntry", os, indent);
    OV_DUMP(d, m_start);
    OV_DUMP(d, m_end);
    OV_DUMP(d, m_timeType);
    OV_DUMP(d, m_comment);
    return d.base<OVObject>(*this);
}

int DayTypeEntry::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> start(&m_start);
    OVSrlValue<int> end(&m_end);
    OVSrlValue<int> timeType(&m_timeType);
    OV_CHECK(serialiseValue(in, out, prefix, "start", start));
    OV_CHECK(serialiseValue(in, out, prefix, "end", end));
    OV_CHECK(serialiseValue(in, out, prefix, "timeType", timeType));
    OV_CHECK(serialiseString(in, out, prefix, "comment", m_comment, false));
    return OVObject::serialise(in, out, "OVObject", flags);
}

void DayTypeEntry::setComment(const std::string& comment)
{
    if (&comment != &m_comment)
        m_comment = comment;
}

int DayTypeEntry::textToSeconds(const std::string& text)
{
    // Both texts are read against the same clock, so the day part of the
    // difference says which day the text named and is dropped.
    const OVDate time = OVDate::parse(text);
    if (!time.isValid())
        return 0;
    const OVDate midnight = OVDate::parse("12AM");
    const int seconds = (time - midnight).getSeconds();
    return seconds >= 0 && seconds <= secondsPerDay ? seconds : 0;
}

std::string DayTypeEntry::secondsToText(int seconds)
{
    return OVDuration(seconds).toText(false);
}

} // namespace Omvari
