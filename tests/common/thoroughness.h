// The opt-in for the long runs of the heaviest cases: OV_TEST_THOROUGH=<n> repeats their rounds.
#pragma once

#include <cstdlib>

namespace OvTest {

// How many times the heaviest cases repeat their rounds or lengthen their runs: 1 unless the
// environment's OV_TEST_THOROUGH names more.  The sizes they use by default already show the
// faults they guard; the long runs are for a search after a rare fault, and scripts/test leaves
// them off.
inline int thoroughness()
{
    const char* text = std::getenv("OV_TEST_THOROUGH");
    const long factor = text ? std::strtol(text, nullptr, 10) : 1;
    return factor > 1 && factor < 1000 ? static_cast<int>(factor) : 1;
}

} // namespace OvTest
