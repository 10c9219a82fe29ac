// DayTypeEntry: members, stored form and the time-of-day texts of a slot.
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovtimezone.h"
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

namespace {

const char* const notATimeOfDay = "write the time alone, such as 9:30, 17:00 or 5pm";

// The seconds into base's day at which text reads from base, or -1 when it
// reads on another day; why it reads as no date at all goes to reason.
int readFrom(const OVDate& base, const std::string& text, std::string& reason)
{
    const OVDate read = OVDate::readTyped(text, nullptr, &base, &reason);
    if (!read.isValid())
        return -1;
    const OVDateDetails day(base, OVZoneKeep);
    const OVDateDetails time(read, OVZoneKeep);
    if (time.m_year != day.m_year || time.m_dayYear != day.m_dayYear)
        return -1;
    if (time.m_micro != 0) {
        reason = "the seconds must be whole";
        return -1;
    }
    return time.m_hour * 3600 + time.m_minute * 60 + time.m_second;
}

// A time of day reads as the same time whatever day and hour it is read
// from, where a date, a weekday or a relative text ("now", "+1h") moves with
// them: so it is read from a Monday's midnight and from the next day's noon.
// Universal time, which has no daylight saving to bend either day.
int readTimeAlone(const std::string& text, int& seconds, std::string& reason)
{
    const int fromMidnight = readFrom(OVDate(2000, 0, 3, 0, 0, 0, 0, 0), text, reason);
    if (fromMidnight < 0 && reason.empty())
        reason = notATimeOfDay;
    if (fromMidnight < 0)
        return OVErrC_InvalidValue;
    if (readFrom(OVDate(2000, 0, 4, 12, 0, 0, 0, 0), text, reason) != fromMidnight) {
        reason = notATimeOfDay;
        return OVErrC_InvalidValue;
    }
    seconds = fromMidnight;
    return OVErrC_ok;
}

// Where the hour 24 begins when text writes one before a colon ("24:00",
// " 24 : 00:00"); npos otherwise.
std::size_t hourTwentyFourAt(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text.compare(first, 2, "24") != 0)
        return std::string::npos;
    const std::size_t next = text.find_first_not_of(" \t", first + 2);
    return next != std::string::npos && text[next] == ':' ? first : std::string::npos;
}

} // namespace

int DayTypeEntry::readTimeOfDay(
    const std::string& text, Edge edge, int& seconds, std::string& reason)
{
    reason.clear();
    const std::size_t hourAt = hourTwentyFourAt(text);
    if (hourAt == std::string::npos)
        return readTimeAlone(text, seconds, reason);
    // The hour 24 is the next midnight only as 24:00: what follows it must
    // read as it would after 00.
    std::string afterMidnight = text;
    afterMidnight.replace(hourAt, 2, "00");
    int past = 0;
    if (readTimeAlone(afterMidnight, past, reason) != OVErrC_ok)
        return OVErrC_InvalidValue;
    if (past != 0)
        reason = "24:00 is the latest time of a day";
    else if (edge == Edge::Start)
        reason = "24:00 is the end of the day, which can end a slot but not start one";
    if (!reason.empty())
        return OVErrC_InvalidValue;
    seconds = secondsPerDay;
    return OVErrC_ok;
}

int DayTypeEntry::textToSeconds(const std::string& text)
{
    int seconds = 0;
    std::string reason;
    readTimeOfDay(text, Edge::End, seconds, reason);
    return seconds;
}

std::string DayTypeEntry::secondsToText(int seconds)
{
    return OVDuration(seconds).toText(false);
}

} // namespace Omvari
