// Fuzzes the reader of transaction index files: any input ends in an index or
// an error, the list never grows beyond what the file could describe, and an
// index cut back and written anew reads back as it stood.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/storage/ovdbindex.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Omvari;

namespace {

bool sameSteps(const OVDBIndex& a, const OVDBIndex& b)
{
    if (a.getTransactionCount() != b.getTransactionCount() || a.getLastSave() != b.getLastSave()
        || a.savedStepsChanged() != b.savedStepsChanged())
        return false;
    for (int id = 0; id < a.getTransactionCount(); ++id) {
        const OVDBTransaction* x = a.getTransaction(id);
        const OVDBTransaction* y = b.getTransaction(id);
        if (x->getStatus() != y->getStatus() || x->getOperation() != y->getOperation())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/fuzz.ovdbindex";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    OVDBIndex index;
    index.setFileName(file);
    int read = OVErrC_ok;
    try {
        read = index.read();
    } catch (const OVErrDetails&) {
        read = -1;
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    if (static_cast<size_t>(index.getTransactionCount()) > size / 8 + 1) {
        std::fprintf(stderr, "%d transactions from %zu bytes\n", index.getTransactionCount(), size);
        std::abort();
    }
    if (isError(read))
        return 0;
    // Cut back to its first steps, as a replay that broke off cuts it, the
    // index is written anew: read again, it stands as it stood.
    int status = OVErrC_ok;
    OVDBIndex again;
    again.setFileName(file);
    try {
        status = index.keepFirst(index.getTransactionCount() / 2);
        if (!isError(status))
            status = again.read();
    } catch (const OVErrDetails&) {
        status = -1;
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    if (isError(status) || !sameSteps(index, again)) {
        std::fprintf(stderr, "the index written anew reads back otherwise\n");
        std::abort();
    }
    return 0;
}
