// Fuzzes the schema language: any text compiles or ends in a user error that
// names the object spec and the statement's line; nothing is thrown.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Omvari;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OVObjectSpec spec("Fuzz");
    spec.addVarSpec(new OVVarSpec("Title", "", false, false, true));
    spec.setText(std::string(reinterpret_cast<const char*>(data), size));
    // Starts at a value neither outcome accepts: success must leave -1 and an error a line of 1 or
    // more, so a compile that never sets it aborts either way.
    int line = -2;
    int status = 0;
    try {
        status = spec.compile(&line);
    } catch (const OVErrDetails& error) {
        std::fprintf(stderr, "thrown: %s\n", error.aspect(0).c_str());
        std::abort();
    }
    if (isError(status)) {
        const std::string message = OVError::instance()->pendingAspect(0);
        const std::string prefix = "Fuzz:" + std::to_string(line) + ": error  ";
        if (severityOf(status) != 1 || line < 1 || message.compare(0, prefix.size(), prefix) != 0) {
            std::fprintf(stderr, "status %d line %d: %s\n", status, line, message.c_str());
            std::abort();
        }
    } else if (line != -1) {
        std::abort();
    }
    // The error instance outlives this call and the fuzzer runs many inputs in one process, so
    // errors left pending would carry over into the next input's check.
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return 0;
}
