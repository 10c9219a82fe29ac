// OVDateSlot: the set operations of spans and their stored form.
#include "LibDate/date/ovdateslot.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

namespace Omvari {

// Does the arithmetic of time spans: overlap, common part, joining, cutting, whole days and the
// text form. intersect and cut ask overlaps first and hand back empty slots when it says no, while
// merge has its own looser test that lets touching slots join. daySlotOn builds a day from two
// neighbouring midnights placed on a clock, and turns to skippedDayStart when no time lies between
// them. The size check stops the build if a field or a virtual function is added.
static_assert(
    sizeof(OVDateSlot) == 2 * sizeof(OVDate), "OVDateSlot carries nothing beyond its two dates");

OVDateSlot::OVDateSlot(int kind)
    : m_start(kind)
    , m_end(kind)
{
}

OVDateSlot::OVDateSlot(const OVDate& start, const OVDate& end, bool order)
    : m_start(start)
    , m_end(end)
{
    // A comparison with a null or infinite date is false, so such ends stay in the order given.
    if (order && m_start > m_end)
        std::swap(m_start, m_end);
}

OVDuration OVDateSlot::getDuration() const
{
    return m_end - m_start;
}

bool OVDateSlot::operator==(const OVDateSlot& other) const
{
    return m_start == other.m_start && m_end == other.m_end;
}

void OVDateSlot::setNull()
{
    *this = OVDateSlot(OVDate::Null);
}

void OVDateSlot::setInfinite()
{
    *this = OVDateSlot(OVDate::Infinite);
}

void OVDateSlot::setBeginning()
{
    *this = OVDateSlot(OVDate::Beginning);
}

void OVDateSlot::setTimeZone(int zone)
{
    m_start.setTimeZone(zone);
    m_end.setTimeZone(zone);
}

bool OVDateSlot::isValid() const
{
    return m_start.isValid() && m_end.isValid();
}

bool OVDateSlot::overlaps(const OVDateSlot& other) const
{
    // An empty slot strictly inside another does overlap it: 09:30 to 09:30 against 09:00 to 10:00
    // passes both tests.
    return m_start < other.m_end && m_end > other.m_start;
}

bool OVDateSlot::contains(const OVDate& date) const
{
    return m_start <= date && date <= m_end;
}

bool OVDateSlot::intersect(const OVDateSlot& other, OVDateSlot& out) const
{
    // Written before overlaps reads the two slots, so out must be a separate object from both.
    out = OVDateSlot(m_start, m_start);
    if (!overlaps(other))
        return false;
    if (m_start > other.m_start)
        out = OVDateSlot(m_start, m_end < other.m_end ? m_end : other.m_end, true);
    else
        out = OVDateSlot(other.m_start, m_end > other.m_end ? other.m_end : m_end, true);
    return true;
}

bool OVDateSlot::merge(OVDateSlot& other, bool keepDuration)
{
    if (m_start > other.m_end || m_end < other.m_start)
        return false;
    // Taken before m_start moves, which would change getDuration. Joining 09:00-11:00 with
    // 10:00-12:00 gives 09:00-13:00 with keepDuration and 09:00-12:00 without.
    const OVDuration total = getDuration() + other.getDuration();
    if (other.m_start < m_start)
        m_start = other.m_start;
    if (keepDuration)
        m_end = m_start + total;
    else if (other.m_end > m_end)
        m_end = other.m_end;
    other = OVDateSlot(m_end, m_end);
    return true;
}

bool OVDateSlot::cut(const OVDateSlot& removal, OVDateSlot& removed, OVDateSlot& after)
{
    // Both outputs are written before the ends are compared, so neither may be this slot or
    // removal.
    after = OVDateSlot(m_end, m_end);
    removed = OVDateSlot(removal.m_start, removal.m_start);
    if (!overlaps(removal))
        return false;
    const bool endsInside = removal.m_end < m_end;
    // Each branch fills removed and after before it shortens this slot, because they need its old
    // ends. From 09:00-17:00, removing 12:00-13:00 keeps 09:00-12:00 and puts 13:00-17:00 in
    // after; removing 15:00-18:00 keeps 09:00-15:00 and removed gets only 15:00-17:00.
    if (removal.m_start > m_start) {
        if (endsInside) {
            after = OVDateSlot(removal.m_end, m_end, true);
            removed = OVDateSlot(removal.m_start, removal.m_end, true);
        } else {
            removed = OVDateSlot(removal.m_start, m_end, true);
        }
        *this = OVDateSlot(m_start, removal.m_start, true);
    } else if (endsInside) {
        // Removing 08:00-10:00 from 09:00-17:00 takes 09:00-10:00 and keeps 10:00-17:00.
        removed = OVDateSlot(m_start, removal.m_end, true);
        *this = OVDateSlot(removal.m_end, m_end, true);
    } else {
        removed = OVDateSlot(m_start, m_end, true);
        *this = OVDateSlot(m_start, m_start);
    }
    return true;
}

std::string OVDateSlot::format(const std::string& format) const
{
    return formatDate(m_start, format) + " to " + formatDate(m_end, format);
}

std::ostream& OVDateSlot::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateSlot", os, indent);
    d.addObject("m_start", m_start);
    d.addObject("m_end", m_end);
    return os;
}

OVDateSlot daySlot(const OVDate& date)
{
    return OVDateSlot(startOfDay(date), endOfDay(date));
}

namespace {
// The instant where a skipped day's clock jumped, shown at the offset its midnight had before
// the jump, so that it names that day rather than the next.
OVDate skippedDayStart(const OVWallClock& midnight, const OVDate& jump)
{
    // Wall clock seconds minus UTC seconds give the offset at which the jump reads as midnight. If
    // the jump falls at 10:00 UTC on the skipped day, the offset is -36000, ten hours behind UTC.
    const std::int64_t offset = midnight.day * 86400 - jump.toTimeT();
    const int code = makeTimeZoneCode(static_cast<int>(offset), false, false);
    // The code is turned back into an offset to see that it can express this one; if not, the jump
    // keeps the zone it came with.
    if (timeZoneOffset(code, true) != offset)
        return jump;
    OVDate shown = jump;
    shown.setTimeZone(code);
    return shown;
}
} // namespace

OVDateSlot daySlotOn(const OVDate& date, std::int64_t days, int zone)
{
    const int clock = askedTimeZone(zone, date);
    const OVWallClock midnight = { OVWallClock::of(date).day + days, 0 };
    const OVDate start = midnight.placedOn(clock, OVZoneFirstHeld, date.getMicro());
    const OVDate next = midnight.plusDays(1).placedOn(clock, OVZoneFirstHeld, date.getMicro());
    // The end is one second before the next midnight, so a day of 23 hours gives a slot of 82799
    // seconds. Midnights that do not advance mean the clock skipped the day.
    if (start < next)
        return OVDateSlot(start, next - OVDuration(1));
    const OVDate skipped = skippedDayStart(midnight, start);
    return OVDateSlot(skipped, skipped);
}

std::ostream& operator<<(std::ostream& os, const OVDateSlot& slot)
{
    return os << slot.getStart() << '=' << slot.getEnd();
}

bool parseSrlText(std::string_view text, OVDateSlot& slot)
{
    const size_t mark = text.find('=');
    if (mark == std::string_view::npos)
        return false;
    // Both dates are read into locals, so slot is untouched when either fails. Reversed ends are
    // kept as written.
    OVDate start;
    OVDate end;
    if (!parseSrlText(text.substr(0, mark), start) || !parseSrlText(text.substr(mark + 1), end))
        return false;
    slot = OVDateSlot(start, end);
    return true;
}

std::istream& operator>>(std::istream& is, OVDateSlot& slot)
{
    OVDate start;
    is >> start;
    // Starts as the old end, which the slot keeps when the separator is not one of the two known
    // ones.
    OVDate end = slot.getEnd();
    const int separator = is.get();
    if (separator == '=') {
        is >> end;
        slot = OVDateSlot(start, end);
        return is;
    }
    long long seconds = 0;
    // The number is read only after a "+", since the test stops at any other character.
    if (separator != '+' || !(is >> seconds)) {
        // The start keeps what was read; the end stays as it was.
        slot = OVDateSlot(start, end);
        is.setstate(std::ios::failbit);
        return is;
    }
    // Longer spans than the int range are no real slot; they are held at its ends.
    seconds = std::clamp<long long>(
        seconds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // A negative count puts the end before the start, and ordering swaps them: "+-3600" gives the
    // hour leading up to the start read.
    slot = OVDateSlot(start, start + OVDuration(static_cast<int>(seconds)), true);
    return is;
}

} // namespace Omvari
