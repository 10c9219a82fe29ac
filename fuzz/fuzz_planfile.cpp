// Fuzzes the reader of plan files with the planner's classes: any input ends in a plan or an
// error, and a plan it reads writes a text that reads back.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"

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

bool readInto(Diary& plan, const std::string& text)
{
    std::istringstream in(text);
    try {
        return !isError(plan.readDatabaseStream(in, false, false));
    } catch (const OVErrDetails&) {
        return false;
    }
}

std::string writeOf(Diary& plan)
{
    std::ostringstream out;
    try {
        plan.writeDatabaseStream(out, 0, false, std::string());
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
    Diary plan;
    const bool read = readInto(plan, text);
    dropPendingErrors();
    if (!read)
        return 0;
    const std::string written = writeOf(plan);
    dropPendingErrors();
    Diary again;
    if (!readInto(again, written)) {
        std::fprintf(stderr, "a written plan does not read back\n");
        std::abort();
    }
    dropPendingErrors();
    return 0;
}
