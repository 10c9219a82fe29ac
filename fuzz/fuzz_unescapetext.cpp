// Fuzzes unescapeText and its round trip with escapeText.
#include "LibCore/textstr/ovtextstr.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Omvari;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // Any stored value unescapes without growing.
    if (unescapeText(input).size() > input.size())
        std::abort();

    // Escaping gives one line that unescapes to the input without its
    // carriage returns and zero bytes.
    const std::string escaped = escapeText(input);
    if (escaped.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        std::abort();
    std::string expected;
    for (char c : input) {
        if (c != '\r' && c != '\0')
            expected += c;
    }
    if (unescapeText(escaped) != expected)
        std::abort();
    return 0;
}
