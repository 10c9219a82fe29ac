// OVUpdateCounter: the process-wide change count and its time stamp.
#include "LibDatabase/db/object/ovupdatecounter.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"

#include <atomic>
#include <cstdint>

namespace Omvari {

namespace {
// Class-wide state.  Atomic: both threads advance it without a lock.
std::atomic<int> m_mainCounter { 0 };
// Seconds since 1970 (32 bits) of the last advance; the program's start
// until the first one.
std::atomic<std::int32_t> m_lastTime { static_cast<std::int32_t>(OVClock::nowSeconds()) };

int advanceGlobalCount()
{
    const int count = m_mainCounter.fetch_add(1) + 1;
    m_lastTime.store(static_cast<std::int32_t>(OVClock::nowSeconds()));
    return count;
}
} // namespace

OVUpdateCounter::~OVUpdateCounter() = default;

std::ostream& OVUpdateCounter::dump(std::ostream& os, int indent) const
{
    OVDump d("OVUpdateCounter", os, indent);
    d.add("m_mainCounter", m_mainCounter.load());
    d.add("m_lastTime", m_lastTime.load());
    OV_DUMP(d, m_lastUpdate);
    return os;
}

int OVUpdateCounter::markChanged()
{
    m_lastUpdate = advanceGlobalCount();
    return m_lastUpdate;
}

int OVUpdateCounter::getGlobalCount(bool advance)
{
    return advance ? advanceGlobalCount() : m_mainCounter.load();
}

} // namespace Omvari
