// Fuzzes the reader of plan files with the planner's classes: any input ends in a plan or an
// error, and a plan it reads writes a text that reads back.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "fuzz/planfileroundtrip.h"

using namespace Omvari;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzz::roundTrip<Diary>(data, size);
}
