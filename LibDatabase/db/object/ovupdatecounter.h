// OVUpdateCounter: a stored object's change count against the process-wide count.
#pragma once

#include <iosfwd>

namespace Omvari {

// The process-wide count is advanced by the GUI thread and the recalculation
// worker independently; every advance yields a new, larger value.  The
// per-object count is used by one thread at a time, like its object.
class OVUpdateCounter
{
public:
    OVUpdateCounter() = default;
    OVUpdateCounter(const OVUpdateCounter&) = default;
    OVUpdateCounter& operator=(const OVUpdateCounter&) = default;
    virtual ~OVUpdateCounter();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Advances the global count, stamps it on this object and returns it.
    int markChanged();
    // With advance, first advances the global count; returns the global count.
    static int getGlobalCount(bool advance);
    bool isChangedSince(int count) const { return m_lastUpdate > count; }
    int getLastUpdate() const { return m_lastUpdate; }
    // For reloaded data that must keep the counts it had.
    void setCounter(int value) { m_lastUpdate = value; }

private:
    int m_lastUpdate = -1; // global count at this object's last change; -1: never changed
};

} // namespace Omvari
