// Fuzzes the replay of partial-change text: any input ends in a replay or an
// error, over a plan that already holds objects and an index of transactions; the
// plan it names is read without a crash.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/storage/ovdbindex.h"

#include <cstdint>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

const char plan[] = "OVDatabase:7685\n!Version!0\n"
                    "@O:\n{OVDBUser\n!Name!Ann\n!D+I!1\n}\n"
                    "@O:\n{OVDBUser\n!Name!Bea\n!D+I!2\n!D+P!1\n!D+S!D\n}\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    OVDatabase db("OmvariProject");
    try {
        std::istringstream base(plan);
        db.readDatabaseStream(base, false, false);
        std::string caption;
        for (int i = 0; i < 4; ++i)
            db.getDBIndex().addTransaction("t", caption, 0);
        db.getDBIndex().markSaved();
        db.getDBIndex().undo();
        std::istringstream in(text);
        db.readDatabaseStream(in, true, size % 2 == 0);
        // The plan the file names is read apart, before any replay.
        std::string saving;
        const std::string named = OVDatabase::recordedPlanOf(text, &saving);
        if (named.size() + saving.size() > text.size())
            __builtin_trap();
    } catch (const OVErrDetails&) {
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return 0;
}
