// Durable file writes and whole-file reads.
#include "LibCore/fileutils/ovfileio.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"

#include <QFile>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Omvari {
namespace OVFileIO {

namespace {

DurabilityHook* installedHook = nullptr; // set by tests only

QString qPath(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<int>(path.size()));
}

// A user error (severity 1) names the file in both of its texts, as the
// user-error raise does; a warning keeps the default user text.
int fileFailure(int code, int severity, const std::string& location, const std::string& text)
{
    if (severity == 1)
        return raiseUserError(code, location, "%s", text.c_str());
    return raiseWarning(code, location, "%s", text.c_str());
}

int createFailure(const std::string& path, int severity, const std::string& location)
{
    return fileFailure(OVErrC_FileCreate, severity, location, "Could not create the file " + path);
}

int writeFailure(const std::string& path, int severity, const std::string& location)
{
    return fileFailure(OVErrC_FileWrite, severity, location, "Failed write of " + path);
}

bool syncHandle(int handle)
{
#ifdef _WIN32
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// Every byte written, the buffers flushed, the data on disk when asked, and
// the close without error.
bool writeAll(QFile& file, const std::string& data, bool sync)
{
    const qint64 size = static_cast<qint64>(data.size());
    bool ok = file.write(data.data(), size) == size && file.flush();
    if (ok && sync)
        ok = syncHandle(file.handle());
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

int writeFileUnobserved(const std::string& path, const std::string& data, QIODevice::OpenMode mode,
    bool sync, int severity);

int writeFile(const std::string& path, const std::string& data, QIODevice::OpenMode mode, bool sync,
    int severity)
{
    if (installedHook)
        installedHook->beforeWrite(path);
    const int status = writeFileUnobserved(path, data, mode, sync, severity);
    if (installedHook && sync && !isError(status))
        installedHook->afterSync(path);
    return status;
}

int writeFileUnobserved(const std::string& path, const std::string& data, QIODevice::OpenMode mode,
    bool sync, int severity)
{
    QFile file(qPath(path));
    if (!file.open(mode))
        return createFailure(path, severity, OV_HERE);
    if (!writeAll(file, data, sync))
        return writeFailure(path, severity, OV_HERE);
    return OVErrC_ok;
}

} // namespace

int appendDurably(const std::string& path, const std::string& data, bool sync, int severity)
{
    return writeFile(path, data, QIODevice::WriteOnly | QIODevice::Append, sync, severity);
}

int writeDurably(const std::string& path, const std::string& data, int severity)
{
    return writeFile(path, data, QIODevice::WriteOnly | QIODevice::Truncate, true, severity);
}

int replaceDurably(const std::string& path, const std::string& data, int severity)
{
    const std::string temporary = path + ".tmp";
    try {
        const int written = writeDurably(temporary, data, severity);
        if (isError(written)) {
            QFile::remove(qPath(temporary));
            return OV_TRACE();
        }
        OV_CHECK(renameFile(temporary, path, true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    syncFolder(path);
    return OVErrC_ok;
}

void syncFolder(const std::string& path)
{
#ifndef _WIN32
    const std::string folder = directoryPart(path);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    if (synced && installedHook)
        installedHook->afterFolderSync(path);
#else
    (void)path;
#endif
}

int readWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    QFile file(qPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return raiseUserError(OVErrC_FileRead, OV_HERE, "Could not read the file %s", path.c_str());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return raiseUserError(OVErrC_FileRead, OV_HERE, "Could not read the file %s", path.c_str());
    out.assign(data.constData(), static_cast<size_t>(data.size()));
    return OVErrC_ok;
}

DurabilityHook::~DurabilityHook() = default;

void DurabilityHook::beforeWrite(const std::string&) { }

void DurabilityHook::afterSync(const std::string&) { }

void DurabilityHook::beforeRename(const std::string&, const std::string&) { }

void DurabilityHook::afterFolderSync(const std::string&) { }

void setDurabilityHook(DurabilityHook* hook)
{
    installedHook = hook;
}

DurabilityHook* durabilityHook()
{
    return installedHook;
}

} // namespace OVFileIO
} // namespace Omvari
