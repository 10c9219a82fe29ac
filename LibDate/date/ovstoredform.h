// Helpers shared by the readers of the stored digit forms of dates and durations.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace Omvari {
namespace StoredForm {

// Longest run a reader keeps; the forms need at most 27 characters, and the
// rest of a longer run is consumed but not stored, so no input grows memory.
constexpr std::size_t maxRun = 64;

// Collects the run of digits and minus signs at the stream's position; stops
// before any other character, which stays in the stream.  Returns that
// character, or EOF when the stream ended.
int collectRun(std::istream& is, std::string& run);

// Takes up to width characters off the front of run (from pos) and converts
// them as a decimal integer: an optional leading minus, then digits up to the
// first other character.  Missing characters count as 0.
int takeField(std::string_view run, std::size_t& pos, std::size_t width);
// The whole run converted the same way, without a width limit.
long long runValue(std::string_view run);

} // namespace StoredForm
} // namespace Omvari
