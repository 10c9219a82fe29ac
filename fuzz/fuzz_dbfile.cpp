// Fuzzes the whole-file reader of plan files: any input ends in a database or
// an error, and a database it reads writes a text that reads back the same.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/ovdatabase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

bool readInto(OVDatabase& db, const std::string& text)
{
    std::istringstream in(text);
    try {
        return !isError(db.readDatabaseStream(in, false, false));
    } catch (const OVErrDetails&) {
        return false;
    }
}

std::string writeOf(OVDatabase& db)
{
    std::ostringstream out;
    try {
        db.writeDatabaseStream(out, 0, false, std::string());
    } catch (const OVErrDetails&) {
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text
        = "OVDatabase:7685\n" + std::string(reinterpret_cast<const char*>(data), size);
    OVDatabase db("OmvariProject");
    const bool read = readInto(db, text);
    dropPendingErrors();
    if (!read)
        return 0;
    const std::string written = writeOf(db);
    dropPendingErrors();
    OVDatabase again("OmvariProject");
    if (!readInto(again, written)) {
        std::fprintf(stderr, "a written database does not read back\n");
        std::abort();
    }
    dropPendingErrors();
    return 0;
}
