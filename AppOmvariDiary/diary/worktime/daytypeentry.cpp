// DayTypeEntry: members, stored form and the time-of-day texts of a slot.
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
// Holds one slot of a day as two second counts from midnight, a time type id and a comment, and
// turns typed times into those counts and back. readTimeOfDay leaves ordinary texts to the date
// library's parser and handles the hour 24 itself, since midnight at the end of a day is 86,400
// and not 0. textToSeconds wraps it for callers that want a plain number. Nothing here compares
// start with end, so a slot holds whatever its setters are given.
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
    // During construction a virtual call runs this class's own override, so the class identity set
    // here is that of DayTypeEntry even when a derived object is being built.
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

// Where the hour 24 begins when text writes one before a colon ("24:00",
// " 24 : 00:00"); npos otherwise.
std::size_t hourTwentyFourAt(const std::string& text)
{
    // Only the hour itself is tested: "240:00" fails because a 0 and not a colon follows the 24,
    // and a bare "24" goes on to the ordinary parser.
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
    // An empty reason is the sign of success further down, so text left from an earlier call has
    // to go first.
    reason.clear();
    const std::size_t hourAt = hourTwentyFourAt(text);
    if (hourAt == std::string::npos)
        return parseTypedTimeOfDay(text, seconds, reason) ? OVErrC_ok : OVErrC_InvalidValue;
    // The hour 24 is the next midnight only as 24:00: what follows it must
    // read as it would after 00.
    std::string afterMidnight = text;
    // " 24:00" becomes " 00:00" and gives 0, which is accepted for an End. "24:30" becomes
    // "00:30", gives 1,800 and is refused.
    afterMidnight.replace(hourAt, 2, "00");
    int past = 0;
    if (!parseTypedTimeOfDay(afterMidnight, past, reason))
        return OVErrC_InvalidValue;
    if (past != 0)
        reason = "24:00 is the latest time of a day";
    else if (edge == Edge::Start)
        reason = "24:00 is the end of the day, which can end a slot but not start one";
    if (!reason.empty())
        return OVErrC_InvalidValue;
    // Set only once every test has passed, so a refused 24:00 leaves the caller's value alone.
    seconds = secondsPerDay;
    return OVErrC_ok;
}

// Midnight at the start of the day also gives 0, so a caller that must tell "00:00" from an
// unreadable text needs readTimeOfDay.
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
