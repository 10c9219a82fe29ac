// Fuzzes readCsvRecord: any input ends, and quoted fields read back as written.
#include "LibCore/textstr/ovtextstr.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// Reads the whole input record by record; every record consumes input, so
// the loop ends.
void readAllRecords(const std::string& input)
{
    std::istringstream stream(input);
    while (stream) {
        const std::streampos before = stream.tellg();
        readCsvRecord(stream);
        if (stream && stream.tellg() == before)
            std::abort(); // a record that consumed nothing would loop forever
    }
}

// Fields cut from the input at byte 1, written the way the system writes CSV
// (every field quoted), must read back unchanged.  Carriage returns are left
// out because a quoted one reads back as a line feed.
void checkQuotedRoundTrip(const std::string& input)
{
    std::vector<std::string> fields(1);
    for (char c : input) {
        if (c == '\x01')
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + quoteText(fields[i]);
    std::istringstream stream(line + "\nnext\n");
    if (readCsvRecord(stream) != fields)
        std::abort();
    if (readCsvRecord(stream) != std::vector<std::string> { "next" })
        std::abort(); // the record must end exactly where it was written to end
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    readAllRecords(input);
    checkQuotedRoundTrip(input);
    return 0;
}
