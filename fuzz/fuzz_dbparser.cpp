// Fuzzes the token reader of definition bodies: it ends on any input, and the
// tokens' line numbers never go back and never pass the body's last line.
#include "LibDatabase/db/spec/ovdbparser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Omvari;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const int lastLine = 1 + static_cast<int>(std::count(body.begin(), body.end(), '\n'));
    OVDBParser parser;
    parser.tokenise(body);
    if (parser.count() > static_cast<int>(size) * 3 + 1)
        std::abort();
    int previous = 1;
    while (parser.count() > 0) {
        parser.isIdentifier();
        const int line = parser.lineNo();
        if (parser.count() == 0)
            break;
        if (line < previous || line > lastLine) {
            std::fprintf(stderr, "line %d after %d (last %d)\n", line, previous, lastLine);
            std::abort();
        }
        previous = line;
        parser.take();
    }
    return 0;
}
