// Fuzzes the whole-file reader of plan files: any input ends in a database or
// an error, and a database it reads writes a text that reads back the same.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "fuzz/planfileroundtrip.h"

using namespace Omvari;

namespace {

// The database of the project kind, as a plan file names it.
struct ProjectDatabase : OVDatabase
{
    ProjectDatabase()
        : OVDatabase("OmvariProject")
    {
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzz::roundTrip<ProjectDatabase>(data, size);
}
