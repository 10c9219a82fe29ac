// The one clock of the process: every "now" of the system comes from here.
#pragma once

#include <cstdint>

namespace Omvari {

// Wall-clock time in universal time.  Tests fix it to a chosen instant so that
// anything stamped with "now" is reproducible; nothing else in the system
// reads the system time directly.
class OVClock
{
public:
    // Microseconds since 1970-01-01 00:00 UTC.
    static std::int64_t nowMicroseconds();
    // Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t nowSeconds();

    // Freezes the clock at the given instant until clearFixed().
    static void setFixed(std::int64_t microsecondsSinceEpoch);
    static void clearFixed();
    static bool isFixed();
};

} // namespace Omvari
