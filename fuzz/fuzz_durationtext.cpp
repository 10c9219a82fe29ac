// Fuzzes the readers of typed numbers and of duration text under a locale picked by the input: no
// crash, no hang, a normalised duration, and a typed number read only as the number its text
// writes, in the locale's form or the C form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"

using namespace Omvari;

namespace {

// Decimal point and group separator of de_DE, pt_BR, fr_FR, pl_PL, en_GB, de_CH and C.
const char* const separators[][2] = { { ",", "." }, { ",", "." }, { ",", "\xE2\x80\xAF" },
    { ",", "\xC2\xA0" }, { ".", "," }, { ".", "'" }, { ".", "" } };

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return text;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

// The number text names read in the C form, after the locale's separators are made C.
double cValue(std::string text, const std::string& decimal, const std::string& group)
{
    for (const char* space : { "\xE2\x80\xAF", "\xC2\xA0", " " }) {
        if (group == "\xE2\x80\xAF" || group == "\xC2\xA0")
            text = replaced(text, space, "");
    }
    text = replaced(text, group, "");
    text = replaced(text, decimal, ".");
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto& [decimal, group] = separators[data[0] % std::size(separators)];
    OVLocale& locale = OVLocale::instance();
    locale.setDecimal(decimal);
    locale.setGroupSep(group);
    locale.setCurrency("");
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    OVDuration duration;
    duration.setText(text, 60);
    if (duration.getSeconds() <= -86400 || duration.getSeconds() >= 86400)
        std::abort();
    if (duration.getMicro() <= -1000000 || duration.getMicro() >= 1000000)
        std::abort();
    (void)duration.toText(true);
    // A reason is given only for a text that is refused, and a refused text changes nothing.
    std::string reason;
    const OVDuration untouched(3, 7, 0);
    OVDuration typed = untouched;
    const bool read = OVDuration::readTyped(text, typed, &reason);
    if (read != OVDuration::isEnteredText(text) || (read && !reason.empty())
        || (!read && typed != untouched))
        std::abort();
    if (read && (typed.getSeconds() < 0 || typed.getSeconds() >= 86400))
        std::abort();

    double value = -0.25;
    if (!locale.readTypedNumber(text, value)) {
        if (value != -0.25)
            std::abort();
        return 0;
    }
    if (!std::isfinite(value))
        std::abort();
    // Read as the locale writes it, or in the C form: never a third number.
    if (value != cValue(text, decimal, group) && value != cValue(text, ".", ""))
        std::abort();
    return 0;
}
