// Durable file writes and whole-file reads.
#include "LibCore/fileutils/ovfileio.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"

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

// A user error (OVSeverityUser) names the file in both of its texts, as the
// user-error raise does; other severities keep the code's default user text.
int fileFailure(int code, int severity, const std::string& location, const std::string& text)
{
    if (severity == OVSeverityUser)
        return raiseUserError(code, location, "%s", text.c_str());
    return raiseError(code, severity, location, text);
}

bool syncHandle(int handle)
{
#ifdef _WIN32
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// What went wrong with a write, without raising anything.
enum class Outcome { Written, NotCreated, NotWritten };

// Closes a file that was written: true when its buffers were flushed, its
// data is on disk when asked, and no write or the close failed.
bool closeWritten(QFile& file, bool sync)
{
    bool ok = file.flush();
    if (ok && sync)
        ok = syncHandle(file.handle());
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

// Every byte written, the buffers flushed, the data on disk when asked, and
// the close without error.
Outcome writeFileUnobserved(
    const std::string& path, const std::string& data, QIODevice::OpenMode mode, bool sync)
{
    QFile file(toQString(path));
    if (!file.open(mode))
        return Outcome::NotCreated;
    const qint64 size = static_cast<qint64>(data.size());
    const bool written = file.write(data.data(), size) == size;
    const bool closed = closeWritten(file, sync && written);
    return written && closed ? Outcome::Written : Outcome::NotWritten;
}

Outcome writeFile(
    const std::string& path, const std::string& data, QIODevice::OpenMode mode, bool sync)
{
    if (installedHook)
        installedHook->beforeWrite(path);
    const Outcome outcome = writeFileUnobserved(path, data, mode, sync);
    if (installedHook && sync && outcome == Outcome::Written)
        installedHook->afterSync(path);
    return outcome;
}

int report(Outcome outcome, const std::string& path, int severity, const std::string& location)
{
    switch (outcome) {
    case Outcome::Written:
        return OVErrC_ok;
    case Outcome::NotCreated:
        return fileFailure(
            OVErrC_FileCreate, severity, location, "Could not create the file " + path);
    case Outcome::NotWritten:
        break;
    }
    return fileFailure(OVErrC_FileWrite, severity, location, "Failed write of " + path);
}

std::string temporaryFor(const std::string& path)
{
    return path + ".tmp";
}

// The temporary written whole and on disk, or removed again.
Outcome writeTemporary(const std::string& path, const std::string& data)
{
    const std::string temporary = temporaryFor(path);
    const Outcome outcome
        = writeFile(temporary, data, QIODevice::WriteOnly | QIODevice::Truncate, true);
    if (outcome != Outcome::Written)
        QFile::remove(toQString(temporary));
    return outcome;
}

} // namespace

int appendDurably(const std::string& path, const std::string& data, bool sync, int severity)
{
    return report(writeFile(path, data, QIODevice::WriteOnly | QIODevice::Append, sync), path,
        severity, OV_HERE);
}

int writeDurably(const std::string& path, const std::string& data, int severity)
{
    return report(writeFile(path, data, QIODevice::WriteOnly | QIODevice::Truncate, true), path,
        severity, OV_HERE);
}

struct DurableWriter::Impl
{
    std::string path;
    int severity = 1;
    QFile file;
    bool opened = false; // the file was created or truncated here
    bool finished = false;
};

DurableWriter::DurableWriter(const std::string& path, int severity)
    : impl(std::make_unique<Impl>())
{
    impl->path = path;
    impl->severity = severity;
    impl->file.setFileName(toQString(path));
}

DurableWriter::~DurableWriter()
{
    if (!impl->opened || impl->finished)
        return;
    impl->file.close();
    QFile::remove(impl->file.fileName());
}

int DurableWriter::open()
{
    if (installedHook)
        installedHook->beforeWrite(impl->path);
    if (!impl->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return report(Outcome::NotCreated, impl->path, impl->severity, OV_HERE);
    impl->opened = true;
    return OVErrC_ok;
}

int DurableWriter::write(std::string_view data)
{
    const qint64 size = static_cast<qint64>(data.size());
    if (!impl->file.isOpen() || impl->file.write(data.data(), size) != size)
        return report(Outcome::NotWritten, impl->path, impl->severity, OV_HERE);
    return OVErrC_ok;
}

int DurableWriter::finish()
{
    if (!impl->file.isOpen() || !closeWritten(impl->file, true))
        return report(Outcome::NotWritten, impl->path, impl->severity, OV_HERE);
    impl->finished = true;
    if (installedHook)
        installedHook->afterSync(impl->path);
    return OVErrC_ok;
}

int replaceDurably(
    const std::string& path, const std::string& data, int severity, bool nameTemporary)
{
    const Outcome outcome = writeTemporary(path, data);
    if (outcome != Outcome::Written)
        return report(outcome, nameTemporary ? temporaryFor(path) : path, severity, OV_HERE);
    if (isError(renameFile(temporaryFor(path), path, true))) {
        QFile::remove(toQString(temporaryFor(path)));
        return OV_TRACE();
    }
    syncFolder(path);
    return OVErrC_ok;
}

bool replaceQuietly(const std::string& path, const std::string& data)
{
    if (writeTemporary(path, data) != Outcome::Written)
        return false;
    const std::string temporary = temporaryFor(path);
    if (installedHook)
        installedHook->beforeRename(temporary, path);
    if (!replaceAtomically(temporary, path)) {
        QFile::remove(toQString(temporary));
        return false;
    }
    syncFolder(path);
    return true;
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
    QFile file(toQString(path));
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
