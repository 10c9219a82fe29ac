// Fuzzes the reader of transaction index files: any input ends in an index or
// an error, and the list never grows beyond what the file could describe.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/storage/ovdbindex.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Omvari;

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
    try {
        index.read();
    } catch (const OVErrDetails&) {
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    if (static_cast<size_t>(index.getTransactionCount()) > size / 8 + 1) {
        std::fprintf(stderr, "%d transactions from %zu bytes\n", index.getTransactionCount(), size);
        std::abort();
    }
    return 0;
}
