// Fuzzes the date-set reader and the operations that run on what it reads:
// any input ends in a set or an error, and sorting, merging and booking end.
#include "LibCore/error/overror.h"
#include "LibDate/dateset/ovdateset.h"

#include <cstdint>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Books out of a copy in one direction; the copy's entries are whatever the
// input made of them, reserved dates included.
void book(const OVDateSet& set, bool backward)
{
    OVDateSet free(set);
    OVDateSet target;
    const OVDate start = set.size() > 0 ? set.getEntry(0)->getSlot().getStart() : OVDate();
    free.allocate(target, OVDuration(7200), start, set.getEnd(), backward);
    free.allocate(target, OVDuration(3600), OVDate(), OVDate(), false);
    target.merge(free);
    target.removeTime(OVDateSlot(start, set.getEnd()), -1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        OVDateSet set;
        if (!isError(set.readFromText(input, 0))) {
            std::ostringstream out;
            set.writeObject(out, 0);
            book(set, false);
            book(set, true);
        }
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
