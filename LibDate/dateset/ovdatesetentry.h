// OVDateSetEntry: one time slot of a date set with the caller's id.
#pragma once

#include "LibDate/date/ovdateslot.h"

#include <iosfwd>
#include <string_view>

namespace Omvari {

// A plain value: pieces cut from an entry keep its id, and only entries of
// equal id are ever merged.
class OVDateSetEntry
{
public:
    OVDateSetEntry();
    OVDateSetEntry(const OVDateSlot& slot, int id);
    OVDateSetEntry(const OVDateSetEntry& other);
    OVDateSetEntry& operator=(const OVDateSetEntry& other);
    ~OVDateSetEntry();

    std::ostream& dump(std::ostream& os, int indent) const;

    const OVDateSlot& getSlot() const { return m_date; }
    OVDateSlot& slot() { return m_date; }
    int getId() const { return m_id; }
    void setSlot(const OVDateSlot& slot) { m_date = slot; }
    void setId(int id) { m_id = id; }
    // Start equals end (all five fields of each date).
    bool isEmpty() const;

private:
    friend std::istream& operator>>(std::istream& is, OVDateSetEntry& entry);

    OVDateSlot m_date; // the time slot; null until set
    int m_id = -1; // the caller's id of the slot
};

// True when a belongs after b: later start, else later end, else greater id.
// The shape is the pointer arrays' sort comparison.
int compareDateSetEntries(const OVDateSetEntry* a, const OVDateSetEntry* b);

// The slot's stored form, "=" and the id in decimal.
std::ostream& operator<<(std::ostream& os, const OVDateSetEntry& entry);
// Reads a slot (either stored form), then requires "=" and an int; any other
// character marks the stream failed.
std::istream& operator>>(std::istream& is, OVDateSetEntry& entry);
// The stored form of two stored dates and the id, "start=end=id", read
// directly; false for any other text, which the stream operator reads.
bool parseSrlText(std::string_view text, OVDateSetEntry& entry);

} // namespace Omvari
