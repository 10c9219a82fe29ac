// OVDateSetEntry: copies, ordering, dump and text form of one date-set slot.
#include "LibDate/dateset/ovdatesetentry.h"

#include "LibCore/debug/ovdump.h"
#include "LibObject/object/ovsrl.h"

#include <istream>
#include <ostream>

namespace Omvari {

// Gives a date-set entry its sort order and its text form: the slot, "=" and the id. Two readers
// take that text back: the stream operator piece by piece, and parseSrlText from a whole string,
// which sets the entry only once both parts have parsed. The assertion stops the build if a new
// member, a virtual method or padding makes the entry larger than its slot and id.
static_assert(sizeof(OVDateSetEntry) == sizeof(OVDateSlot) + sizeof(int),
    "OVDateSetEntry carries nothing beyond its slot and id");

OVDateSetEntry::OVDateSetEntry() = default;

OVDateSetEntry::OVDateSetEntry(const OVDateSlot& slot, int id)
    : m_date(slot)
    , m_id(id)
{
}

OVDateSetEntry::OVDateSetEntry(const OVDateSetEntry& other) = default;
OVDateSetEntry& OVDateSetEntry::operator=(const OVDateSetEntry& other) = default;
OVDateSetEntry::~OVDateSetEntry() = default;

std::ostream& OVDateSetEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateSetEntry", os, indent);
    d.addObject("m_date", m_date);
    OV_DUMP(d, m_id);
    return os;
}

bool OVDateSetEntry::isEmpty() const
{
    return m_date.getStart() == m_date.getEnd();
}

// Answers 1 or 0, never a negative number for "before". The id decides only between equal slots:
// ids 5 and 3 on one slot give 1 for (5, 3) and 0 for (3, 5).
int compareDateSetEntries(const OVDateSetEntry* a, const OVDateSetEntry* b)
{
    const OVDate aStart = a->getSlot().getStart();
    const OVDate bStart = b->getSlot().getStart();
    if (aStart > bStart)
        return 1;
    if (aStart != bStart)
        return 0;
    const OVDate aEnd = a->getSlot().getEnd();
    const OVDate bEnd = b->getSlot().getEnd();
    if (aEnd > bEnd)
        return 1;
    return aEnd == bEnd && a->getId() > b->getId();
}

std::ostream& operator<<(std::ostream& os, const OVDateSetEntry& entry)
{
    return os << entry.getSlot() << '=' << entry.getId();
}

std::istream& operator>>(std::istream& is, OVDateSetEntry& entry)
{
    if (!(is >> entry.m_date))
        return is;
    // get() skips no white space, so the "=" must follow the slot directly.
    if (is.get() != '=') {
        is.setstate(std::ios::failbit);
        return is;
    }
    return is >> entry.m_id;
}

bool parseSrlText(std::string_view text, OVDateSetEntry& entry)
{
    // The slot's own text holds an "=" as well, so the id starts after the last one: "a=b=7"
    // splits into "a=b" and "7".
    const size_t mark = text.rfind('=');
    if (mark == std::string_view::npos)
        return false;
    OVDateSlot slot;
    int id = -1;
    if (!parseSrlText(text.substr(0, mark), slot) || !parseSrlText(text.substr(mark + 1), id))
        return false;
    entry = OVDateSetEntry(slot, id);
    return true;
}

} // namespace Omvari
