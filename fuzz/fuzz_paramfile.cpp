// Fuzzes the parameter-file reader and writer: any file reads without an error and survives a
// rewrite.
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "tests/common/paramfileform.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Omvari;

namespace {

// Reads path into a fresh file object and store set; the read must not fail.
OVParamSet readBack(OVParamFile& file)
{
    OVParamSet set;
    file.collectParams(set);
    int status = OVErrC_ok;
    try {
        status = file.read(set);
    } catch (const OVErrDetails&) {
        std::abort();
    }
    if (isError(status) || OVError::instance()->hasPendingError())
        std::abort(); // bad lines are warnings that start-up passes over
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // In memory where the system has such a folder: every rewrite is flushed to disk.
    static QTemporaryDir dir(QDir("/dev/shm").exists()
            ? "/dev/shm/fuzz_paramfile-XXXXXX"
            : QDir::tempPath() + "/fuzz_paramfile-XXXXXX");
    static const bool quiet = (OVError::instance()->setStream(nullptr, 5), true);
    (void)quiet;
    const std::string path = dir.path().toStdString() + "/fuzz.cfg";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    OVParamFile file = OvTest::makeParamFile(path);
    const OVParamSet first = readBack(file);
    // A rewrite with one more setting must read back to the same values.
    file.setSystemValue(OVParamSystemName, "fuzz", "x\ny");
    if (isError(file.write()))
        std::abort();
    OVParamFile again = OvTest::makeParamFile(path);
    const OVParamSet second = readBack(again);
    for (const char* name : { "Editor", "Recent", "System" }) {
        const OVParamBase* before = file.params().find(name);
        const OVParamBase* after = again.params().find(name);
        if (before->values() != after->values())
            std::abort();
    }
    return 0;
}
