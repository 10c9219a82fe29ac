// Fuzzes the parameter-file reader and writer, with the changes an ended run kept beside the file:
// any file reads without an error and survives a rewrite.
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "fuzz/zerosplit.h"
#include "tests/common/paramfileform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // In memory where the system has such a folder: every rewrite is flushed to disk.
    static QTemporaryDir dir(QDir("/dev/shm").exists()
            ? "/dev/shm/fuzz_paramfile-XXXXXX"
            : QDir::tempPath() + "/fuzz_paramfile-XXXXXX");
    // The cache folder, where kept changes are looked for too, is the target's own: no file a
    // real run kept is taken.
    static const bool quiet = (OVError::instance()->setStream(nullptr, 5),
        qputenv("XDG_CACHE_HOME", (dir.path() + "/cache").toUtf8()), true);
    (void)quiet;
    const std::string path = dir.path().toStdString() + "/fuzz.cfg";
    const std::string kept = path + ".unwritten.1";
    QFile::remove(QString::fromStdString(kept));

    // The settings file, then, after a zero byte, the changes an ended run kept for it. Its
    // first line, naming the settings file, is the target's: the input cannot know the folder.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = OvFuzz::splitAtZeros(input, 2);
    writeFile(path, parts[0]);
    if (input.find('\0') != std::string::npos)
        writeFile(kept, "File=" + path + "\n" + parts[1]);

    OVParamFile file = OvTest::makeParamFile(path);
    const OVParamSet first = readBack(file);
    // A rewrite with one more setting must read back to the same values.
    file.setSystemValue(OVParamSystemName, "fuzz", "x\ny");
    if (isError(file.write()))
        std::abort();
    // Kept changes taken in are in the file now, and their file is gone; a file left was
    // passed over, and is passed over again.
    const bool left = exists(kept);
    OVParamFile again = OvTest::makeParamFile(path);
    const OVParamSet second = readBack(again);
    if (exists(kept) != left)
        std::abort();
    for (const char* name : { "Editor", "Recent", "System" }) {
        const OVParamBase* before = file.params().find(name);
        const OVParamBase* after = again.params().find(name);
        if (before->values() != after->values())
            std::abort();
    }
    return 0;
}
