// The process clock, settable by tests.
#include "LibCore/base/ovclock.h"

#include <atomic>
#include <chrono>

namespace Omvari {

namespace {
// Fixed instant in microseconds; the minimum value means "not fixed".  Read
// by every thread, so it is atomic.
constexpr std::int64_t notFixed = INT64_MIN;
std::atomic<std::int64_t> fixedMicroseconds { notFixed };
} // namespace

std::int64_t OVClock::nowMicroseconds()
{
    const std::int64_t fixed = fixedMicroseconds.load(std::memory_order_relaxed);
    if (fixed != notFixed)
        return fixed;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t OVClock::nowSeconds()
{
    const std::int64_t us = nowMicroseconds();
    // Floor division, so instants before 1970 round towards the past.
    return us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
}

void OVClock::setFixed(std::int64_t microsecondsSinceEpoch)
{
    fixedMicroseconds.store(microsecondsSinceEpoch, std::memory_order_relaxed);
}

void OVClock::clearFixed()
{
    fixedMicroseconds.store(notFixed, std::memory_order_relaxed);
}

bool OVClock::isFixed()
{
    return fixedMicroseconds.load(std::memory_order_relaxed) != notFixed;
}

} // namespace Omvari
