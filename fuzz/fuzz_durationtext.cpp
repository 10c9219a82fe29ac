// Fuzzes the reader of entered duration text: no crash, no hang, and always a normalised result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LibDate/date/ovduration.h"

using namespace Omvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    OVDuration duration;
    duration.setText(text, 60);
    if (duration.getSeconds() <= -86400 || duration.getSeconds() >= 86400)
        std::abort();
    if (duration.getMicro() <= -1000000 || duration.getMicro() >= 1000000)
        std::abort();
    (void)duration.toText(true);
    // A reason is given only for a text that is refused.
    std::string reason;
    if (OVDuration::isEnteredText(text, &reason) && !reason.empty())
        std::abort();
    return 0;
}
