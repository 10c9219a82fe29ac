// Durable file writes and whole-file reads.
#include "LibCore/fileutils/ovfileio.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace Omvari {
namespace OVFileIO {

namespace {

DurabilityHook* installedHook = nullptr; // set by tests only
thread_local int failureOfThread = 0; // errno of the last step that failed here
thread_local std::string failedFileOfThread; // the file that step named

// Keeps why a step on path failed; the error number of a step that failed
// without one (a short write that left errno alone) reads as an I/O error.
void noteFailure(int error, const std::string& path)
{
    failureOfThread = error != 0 ? error : EIO;
    failedFileOfThread = path;
}

// The failure a test plays for path, 0 for none.
int playedWriteFault(const std::string& path)
{
    return installedHook ? installedHook->writeFault(path) : 0;
}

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
    const int played = playedWriteFault(path);
    if (played != 0 && isWriteRefusal(played)) {
        noteFailure(played, path);
        return Outcome::NotCreated;
    }
    QFile file(toQString(path));
    errno = 0;
    if (!file.open(mode)) {
        noteFailure(errno, path);
        return Outcome::NotCreated;
    }
    const qint64 size = static_cast<qint64>(data.size());
    const bool written = played == 0 && file.write(data.data(), size) == size;
    const int writeError = played != 0 ? played : errno;
    const bool closed = closeWritten(file, sync && written);
    if (written && closed)
        return Outcome::Written;
    noteFailure(written ? errno : writeError, path);
    return Outcome::NotWritten;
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

// Names tried before a temporary is given up: each is new with near
// certainty, so only a folder that refuses every file exhausts them.
constexpr int temporaryAttempts = 64;

// A temporary's name: the path it is written for, a dot, a tag of these
// letters, and this ending.
const char tagLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int tagLength = 8;
const char temporaryEnding[] = ".tmp";

std::string temporaryCandidate(const std::string& path)
{
    std::string tag(tagLength, 'x');
    for (char& c : tag)
        c = tagLetters[QRandomGenerator::global()->bounded(int(sizeof tagLetters - 1))];
    return path + "." + tag + temporaryEnding;
}

// Whether name is that of a temporary written for the file named prefix
// without its dot.
bool isTemporaryName(const QString& name, const QString& prefixWithDot)
{
    const QString ending = QString::fromLatin1(temporaryEnding);
    if (name.size() != prefixWithDot.size() + tagLength + ending.size()
        || !name.startsWith(prefixWithDot) || !name.endsWith(ending))
        return false;
    const QString tag = name.mid(prefixWithDot.size(), tagLength);
    return std::all_of(tag.begin(), tag.end(), [](QChar c) {
        return c.unicode() < 128 && std::strchr(tagLetters, c.toLatin1()) != nullptr;
    });
}

// Creates the file temporary, never through a link, readable by its owner
// only when privately.
bool createNew(QFile& file, const std::string& temporary, bool privately)
{
#ifndef _WIN32
    if (privately) {
        const int handle
            = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (handle < 0)
            return false;
        file.setFileName(toQString(temporary));
        if (file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return true;
        ::close(handle);
        QFile::remove(toQString(temporary));
        return false;
    }
#else
    (void)privately;
#endif
    file.setFileName(toQString(temporary));
    // NewOnly creates the file or fails, and never follows a link.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// Opens a file beside path that this call created: in a folder that others
// can write, a name fixed in advance could hold their link or their file, and
// writing through it would change a file outside the folder.  temporary is
// the name tried last.
bool createTemporary(
    const std::string& path, QFile& file, std::string& temporary, bool privately = false)
{
    const int played = playedWriteFault(path);
    if (played != 0 && isWriteRefusal(played)) {
        temporary = temporaryCandidate(path);
        noteFailure(played, path);
        return false;
    }
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        temporary = temporaryCandidate(path);
        errno = 0;
        if (createNew(file, temporary, privately))
            return true;
        const int error = errno;
        const QFileInfo taken(toQString(temporary));
        if (!taken.exists() && !taken.isSymLink()) {
            noteFailure(error, path);
            return false;
        }
    }
    noteFailure(EEXIST, path);
    return false;
}

#ifndef _WIN32
// Gives the temporary open at handle the access of the file kept, which it
// is to replace at path (KeepAccess); false when its mode could not be made
// the same.
bool takeAccess(int handle, const struct stat& kept, const std::string& path)
{
    mode_t mode = kept.st_mode & 0777;
    // Only an administrator gives a file away; the owner changed first, as
    // a change of owner may clear mode bits.
    const uid_t owner = ::geteuid() == 0 ? kept.st_uid : static_cast<uid_t>(-1);
    if (::fchown(handle, owner, kept.st_gid) != 0
        && ::fchown(handle, static_cast<uid_t>(-1), kept.st_gid) != 0)
        mode = (mode & ~S_IRWXG) | ((mode & S_IRWXO) << 3);
    const int played = installedHook ? installedHook->accessFault(path) : 0;
    errno = 0;
    if (played == 0 && ::fchmod(handle, mode) == 0)
        return true;
    const int error = played != 0 ? played : errno;
    // A disk without modes of its own (FAT) refuses a change it cannot keep,
    // and shows both files alike.
    struct stat made;
    if (played == 0 && ::fstat(handle, &made) == 0 && (made.st_mode & 0777) == mode)
        return true;
    noteFailure(error, path);
    return false;
}
#endif

// Writes one piece into a file being written for path, or plays the failure
// a test set for path.
bool writePiece(QFile& file, const std::string& path, const char* data, qint64 size)
{
    const int played = playedWriteFault(path);
    errno = 0;
    if (played == 0 && file.write(data, size) == size)
        return true;
    noteFailure(played != 0 ? played : errno, path);
    return false;
}

// Writes data into a new temporary beside path, whole and on disk, or
// removes it again; with keepAccess it has the access of the file at path,
// if any.
Outcome writeTemporary(
    const std::string& path, const std::string& data, std::string& temporary, int flags)
{
    bool keepAccess = (flags & KeepAccess) != 0;
#ifndef _WIN32
    struct stat kept;
    keepAccess = keepAccess && ::stat(path.c_str(), &kept) == 0;
#else
    keepAccess = false;
#endif
    QFile file;
    if (!createTemporary(path, file, temporary, keepAccess || (flags & Private) != 0))
        return Outcome::NotCreated;
#ifndef _WIN32
    if (keepAccess && !takeAccess(file.handle(), kept, path)) {
        file.close();
        QFile::remove(toQString(temporary));
        return Outcome::NotWritten;
    }
#endif
    if (installedHook)
        installedHook->beforeWrite(temporary);
    const bool written = writePiece(file, path, data.data(), static_cast<qint64>(data.size()));
    errno = 0;
    const bool closed = closeWritten(file, written);
    if (written && !closed)
        noteFailure(errno, path);
    if (!written || !closed) {
        QFile::remove(toQString(temporary));
        return Outcome::NotWritten;
    }
    if (installedHook)
        installedHook->afterSync(temporary);
    return Outcome::Written;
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

namespace {

// No change of a file keeps its digest by chance, and it is several times
// quicker than the longer ones: a pair of files made to share one gains
// nothing, since whoever can write the file can change it after the read.
constexpr QCryptographicHash::Algorithm digestAlgorithm = QCryptographicHash::Sha1;

} // namespace

struct DurableWriter::Impl
{
    std::string path;
    std::string temporary; // where the pieces go until finish
    int severity = 1;
    QFile file;
    bool opened = false; // the temporary was created here
    bool finished = false;
    QCryptographicHash hash { digestAlgorithm }; // of the pieces written
};

DurableWriter::DurableWriter(const std::string& path, int severity)
    : impl(std::make_unique<Impl>())
{
    impl->path = path;
    impl->severity = severity;
}

DurableWriter::~DurableWriter()
{
    if (!impl->opened || impl->finished)
        return;
    impl->file.close();
    QFile::remove(toQString(impl->temporary));
}

int DurableWriter::open()
{
    if (impl->opened || !createTemporary(impl->path, impl->file, impl->temporary))
        return report(Outcome::NotCreated, impl->path, impl->severity, OV_HERE);
    impl->opened = true;
    if (installedHook)
        installedHook->beforeWrite(impl->temporary);
    return OVErrC_ok;
}

int DurableWriter::write(std::string_view data)
{
    const qint64 size = static_cast<qint64>(data.size());
    if (!impl->file.isOpen() || !writePiece(impl->file, impl->path, data.data(), size))
        return report(Outcome::NotWritten, impl->path, impl->severity, OV_HERE);
    impl->hash.addData(data.data(), static_cast<int>(size));
    return OVErrC_ok;
}

std::string DurableWriter::identity() const
{
    return impl->opened && !impl->finished ? fileIdentity(impl->temporary) : std::string();
}

std::string DurableWriter::digest() const
{
    return impl->hash.result().toHex().toStdString();
}

int DurableWriter::finish()
{
    errno = 0;
    if (!impl->file.isOpen() || !closeWritten(impl->file, true)) {
        noteFailure(errno, impl->path);
        return report(Outcome::NotWritten, impl->path, impl->severity, OV_HERE);
    }
    if (installedHook) {
        installedHook->afterSync(impl->temporary);
        installedHook->beforeRename(impl->temporary, impl->path);
    }
    // The rename replaces whatever entry holds the name, a link included,
    // and never writes through it.  A name it cannot take (a folder holds
    // it) is a file that could not be created.
    errno = 0;
    if (!replaceAtomically(impl->temporary, impl->path)) {
        noteFailure(errno, impl->path);
        return report(Outcome::NotCreated, impl->path, impl->severity, OV_HERE);
    }
    impl->finished = true;
    return OVErrC_ok;
}

int replaceDurably(const std::string& path, const std::string& data, int severity, int flags)
{
    std::string temporary;
    const Outcome outcome = writeTemporary(path, data, temporary, flags);
    if (outcome != Outcome::Written)
        return report(outcome, (flags & NameTemporary) ? temporary : path, severity, OV_HERE);
    if (isError(renameFile(temporary, path, true))) {
        QFile::remove(toQString(temporary));
        return OV_TRACE();
    }
    syncFolder(path);
    return OVErrC_ok;
}

bool replaceQuietly(const std::string& path, const std::string& data)
{
    // The error log, written as a failure is raised, must not take the place
    // of that failure's reason when its own write fails on the same disk.
    const struct KeptFailure
    {
        int error = failureOfThread;
        std::string path = failedFileOfThread;
        ~KeptFailure()
        {
            failureOfThread = error;
            failedFileOfThread = path;
        }
    } kept;
    std::string temporary;
    if (writeTemporary(path, data, temporary, 0) != Outcome::Written)
        return false;
    if (installedHook)
        installedHook->beforeRename(temporary, path);
    if (!replaceAtomically(temporary, path)) {
        QFile::remove(toQString(temporary));
        return false;
    }
    syncFolder(path);
    return true;
}

#ifndef _WIN32
int replaceRefusal(const std::string& path, bool& byFile)
{
    byFile = false;
    const int played = playedWriteFault(path);
    if (played != 0)
        return isWriteRefusal(played) ? played : 0;
    const QByteArray folder = QFileInfo(toQString(path)).absolutePath().toUtf8();
    // A new file needs the folder written and searched, by the rights this
    // process acts with (root's too), on a disk mounted for writing.
    errno = 0;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return isWriteRefusal(errno) ? errno : 0;
    struct statvfs disk = {};
    if (::statvfs(folder.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        return EROFS;
    // A save renames a new version over the file, which its folder allows
    // whatever the file's own mode: a file the user protected is refused
    // here, before anything replaces it.
    errno = 0;
    if (QFileInfo::exists(toQString(path))
        && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && isWriteRefusal(errno)) {
        byFile = true;
        return errno;
    }
    return 0;
}
#else
int replaceRefusal(const std::string& path, bool& byFile)
{
    byFile = false;
    const int failedBefore = failureOfThread;
    QFile probe;
    std::string temporary;
    int refusal = 0;
    if (createTemporary(path, probe, temporary)) {
        probe.close();
        QFile::remove(toQString(temporary));
    } else if (isWriteRefusal(failureOfThread)) {
        refusal = failureOfThread;
    }
    failureOfThread = failedBefore;
    return refusal;
}
#endif

namespace {

// The device of the nearest folder above folder (canonical) that lies on
// another device than device: the disk that folder's disk is mounted on.
bool deviceBeneath(const QString& folder, std::uint64_t device, std::uint64_t& beneath)
{
    QDir above(folder);
    while (above.cdUp()) {
        struct stat info = {};
        if (::stat(above.absolutePath().toUtf8().constData(), &info) != 0)
            return false;
        if (static_cast<std::uint64_t>(info.st_dev) != device) {
            beneath = static_cast<std::uint64_t>(info.st_dev);
            return true;
        }
    }
    return false;
}

} // namespace

FilePlace filePlace(const std::string& path)
{
    FilePlace place;
    struct stat folder = {};
    const QString folderPath = QFileInfo(toQString(path)).absolutePath();
    if (::stat(folderPath.toUtf8().constData(), &folder) != 0)
        return place;
    place.taken = true;
    place.folderDevice = static_cast<std::uint64_t>(folder.st_dev);
    place.folderNumber = static_cast<std::uint64_t>(folder.st_ino);
    const QString canonical = QFileInfo(folderPath).canonicalFilePath();
    place.folderReal = canonical.toStdString();
    place.beneathKnown
        = !canonical.isEmpty() && deviceBeneath(canonical, place.folderDevice, place.beneathDevice);
    // A folder or another entry in the file's place is no file of its.
    struct stat file = {};
    if (::stat(path.c_str(), &file) != 0 || (file.st_mode & S_IFMT) != S_IFREG)
        return place;
    place.present = true;
    place.fileDevice = static_cast<std::uint64_t>(file.st_dev);
    place.fileNumber = static_cast<std::uint64_t>(file.st_ino);
    place.size = static_cast<std::int64_t>(file.st_size);
#ifdef _WIN32
    place.modified = static_cast<std::int64_t>(file.st_mtime) * 1000000000LL;
#else
    place.modified = file.st_mtim.tv_sec * 1000000000LL + file.st_mtim.tv_nsec;
#endif
    return place;
}

namespace {

bool sameSizeAndTime(const FilePlace& a, const FilePlace& b)
{
    return a.size == b.size && a.modified == b.modified;
}

// Whether the file now at path is the one place saw there: see placeChange.
bool isFileLeft(
    const FilePlace& place, const FilePlace& now, const std::string& path, bool readBytes)
{
    const bool untouched = now.fileDevice == place.fileDevice && now.fileNumber == place.fileNumber
        && sameSizeAndTime(now, place);
    if (place.digest.empty())
        return untouched || sameSizeAndTime(now, place);
    if (now.size != place.size)
        return false;
    if (untouched && !readBytes)
        return true;
    return fileDigest(path) == place.digest;
}

} // namespace

int placeChange(const FilePlace& place, const std::string& path, bool readBytes)
{
    if (!place.taken)
        return 0;
    const FilePlace now = filePlace(path);
    // With its folder gone the write says so itself.
    if (!now.taken)
        return 0;
    const bool diskChanged = now.folderDevice != place.folderDevice;
    // A disk that left its mount point shows the disk beneath.
    if (diskChanged && place.beneathKnown && now.folderDevice == place.beneathDevice)
        return ENODEV;
    if (now.folderReal != place.folderReal)
        return ENOENT;
    // Not knowing the disk beneath, another disk there that holds no file
    // of the session's is taken for the disk beneath.
    const int otherDisk = diskChanged && !place.beneathKnown ? ENODEV : ENOENT;
    if (!place.present)
        return otherDisk == ENODEV ? ENODEV : 0;
    if (!now.present)
        return ENOENT;
    if (isFileLeft(place, now, path, readBytes))
        return 0;
    // In the very folder it was in, the file was changed there; another
    // folder under the name (a share mounted anew, a folder put in the
    // place of one renamed away) holds another file.
    const bool sameFolder = !diskChanged && now.folderNumber == place.folderNumber;
    return sameFolder ? changedElsewhere : otherDisk;
}

namespace {

// What a write, a rename or a change of times does to a file shows in its
// change time, which the system sets and no program can put back.
bool sameStatus(const struct stat& a, const struct stat& b)
{
#ifdef _WIN32
    const bool sameTimes = a.st_mtime == b.st_mtime && a.st_ctime == b.st_ctime;
#else
    const bool sameTimes = a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
#endif
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTimes;
}

} // namespace

int renameOverUnchanged(
    const std::string& from, const FilePlace& place, const std::string& path, int& change)
{
    struct stat before = {};
    const bool seenBefore = place.present && ::stat(path.c_str(), &before) == 0;
    change = placeChange(place, path, true);
    if (change == 0 && seenBefore) {
        struct stat last = {};
        if (::stat(path.c_str(), &last) != 0 || !sameStatus(before, last))
            change = changedElsewhere;
    }
    if (change != 0)
        return OVErrC_ok;
    OV_CHECK(renameFile(from, path, true));
    return OVErrC_ok;
}

void removeTemporariesOf(const std::string& path, const std::string& identity)
{
    const QFileInfo info(toQString(path));
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo found(folder.filePath(name));
        if (!isTemporaryName(name, prefix) || !found.isFile() || found.isSymLink())
            continue;
        if (identity.empty() || fileIdentity(found.filePath().toStdString()) == identity)
            QFile::remove(found.filePath());
    }
}

std::string fileIdentity(const std::string& path)
{
    struct stat info = {};
#ifdef _WIN32
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG)
#else
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
#endif
        return std::string();
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
}

bool sameContent(const std::string& a, const std::string& b)
{
    struct stat first = {};
    struct stat second = {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    if (first.st_dev == second.st_dev && first.st_ino == second.st_ino)
        return true;
    if (first.st_size != second.st_size)
        return false;
    const std::string digest = fileDigest(a);
    return !digest.empty() && digest == fileDigest(b);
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

std::string fileStamp(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return std::string();
#ifdef _WIN32
    const long long modified = info.st_mtime;
    const long long changed = info.st_ctime;
#else
    const long long modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    const long long changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
#endif
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':'
        + std::to_string(info.st_size) + ':' + std::to_string(modified) + ':'
        + std::to_string(changed);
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

namespace {

constexpr qint64 digestChunk = qint64(1) << 20;

// Reads a file forward for a stream and takes a digest of every byte it
// hands out, so that what the stream's reader took and the digest are of
// one read.  Tells its position, and the file's length for a seek to the
// end, which moves nothing: the readers of plans ask only those.
class DigestingBuffer : public std::streambuf
{
public:
    explicit DigestingBuffer(QFile& file)
        : m_file(file)
        , m_hash(digestAlgorithm)
        , m_data(new char[digestChunk])
    {
    }
    // Reads what the stream's reader left; false when a read failed.
    bool finish()
    {
        while (underflow() != traits_type::eof())
            setg(egptr(), egptr(), egptr());
        return !m_failed;
    }
    std::string digest() const { return m_hash.result().toHex().toStdString(); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const qint64 got = take(m_data.get(), digestChunk);
        if (got <= 0)
            return traits_type::eof();
        setg(m_data.get(), m_data.get(), m_data.get() + got);
        return traits_type::to_int_type(*gptr());
    }
    // A large request past what is buffered is read straight into place.
    std::streamsize xsgetn(char* out, std::streamsize want) override
    {
        std::streamsize given = 0;
        while (given < want) {
            if (gptr() == egptr() && want - given >= digestChunk) {
                const qint64 got = take(out + given, want - given);
                if (got <= 0)
                    break;
                given += got;
                continue;
            }
            if (gptr() == egptr() && underflow() == traits_type::eof())
                break;
            const std::streamsize n = std::min<std::streamsize>(want - given, egptr() - gptr());
            std::memcpy(out + given, gptr(), static_cast<size_t>(n));
            gbump(static_cast<int>(n));
            given += n;
        }
        return given;
    }
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override
    {
        if (offset != 0 || !(which & std::ios::in))
            return pos_type(off_type(-1));
        if (dir == std::ios::cur)
            return pos_type(off_type(m_taken - (egptr() - gptr())));
        if (dir == std::ios::end)
            return pos_type(off_type(m_file.size()));
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type at, std::ios::openmode which) override
    {
        return at == seekoff(0, std::ios::cur, which) ? at : pos_type(off_type(-1));
    }

private:
    qint64 take(char* into, qint64 most)
    {
        const qint64 got = m_file.read(into, most);
        if (got < 0)
            m_failed = true;
        if (got <= 0)
            return got;
        m_hash.addData(into, static_cast<int>(got));
        m_taken += got;
        return got;
    }

    QFile& m_file;
    QCryptographicHash m_hash;
    std::unique_ptr<char[]> m_data; // the buffered chunk
    qint64 m_taken = 0; // bytes read from the file
    bool m_failed = false;
};

} // namespace

int readDigested(
    const std::string& path, const std::function<int(std::istream&)>& read, std::string& digest)
{
    digest.clear();
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return raiseUserError(OVErrC_FileOpen, OV_HERE, "Could not open the file %s", path.c_str());
    DigestingBuffer buffer(file);
    std::istream in(&buffer);
    const int status = read(in);
    if (!isError(status) && buffer.finish())
        digest = buffer.digest();
    return status;
}

std::string fileDigest(const std::string& path)
{
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::string();
    DigestingBuffer buffer(file);
    return buffer.finish() ? buffer.digest() : std::string();
}

#ifndef _WIN32
namespace {

// Files whose reading says nothing of their size, or never ends: the
// kernel's own views of processes and devices.
bool isOnKernelFileSystem(int handle)
{
#ifdef __linux__
    struct statfs info = {};
    if (::fstatfs(handle, &info) != 0)
        return true;
    return info.f_type == PROC_SUPER_MAGIC || info.f_type == SYSFS_MAGIC;
#else
    (void)handle;
    return false;
#endif
}

} // namespace

RegularFile openRegularFile(
    const std::string& path, std::int64_t maxBytes, bool noLinks, int& handle)
{
    // Without waiting: opening a FIFO for reading would wait for a writer.
    const int opened
        = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0));
    if (opened < 0)
        return RegularFile::NotOpened;
    struct stat status = {};
    RegularFile found = RegularFile::Opened;
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode) || isOnKernelFileSystem(opened))
        found = RegularFile::NotRegular;
    else if (status.st_size > maxBytes)
        found = RegularFile::TooLarge;
    if (found == RegularFile::Opened)
        handle = opened;
    else
        ::close(opened);
    return found;
}

RegularFile readRegularFile(
    const std::string& path, std::int64_t maxBytes, bool noLinks, std::string& out)
{
    out.clear();
    int handle = -1;
    RegularFile found = openRegularFile(path, maxBytes, noLinks, handle);
    char chunk[65536];
    while (found == RegularFile::Opened) {
        const ssize_t got = ::read(handle, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            found = RegularFile::NotOpened;
        else if (std::int64_t(out.size()) + got > maxBytes)
            found = RegularFile::TooLarge;
        else
            out.append(chunk, static_cast<std::size_t>(got));
    }
    if (handle >= 0)
        ::close(handle);
    if (found != RegularFile::Opened)
        out.clear();
    return found;
}
#endif

DurabilityHook::~DurabilityHook() = default;

void DurabilityHook::beforeWrite(const std::string&) { }

void DurabilityHook::afterSync(const std::string&) { }

void DurabilityHook::beforeRename(const std::string&, const std::string&) { }

void DurabilityHook::afterFolderSync(const std::string&) { }

int DurabilityHook::writeFault(const std::string&)
{
    return 0;
}

int DurabilityHook::renameFault(const std::string&, const std::string&)
{
    return 0;
}

int DurabilityHook::accessFault(const std::string&)
{
    return 0;
}

int lastFailure()
{
    return failureOfThread;
}

const std::string& lastFailedFile()
{
    return failedFileOfThread;
}

void resetLastFailure()
{
    failureOfThread = 0;
    failedFileOfThread.clear();
}

void noteFileFailure(int error, const std::string& path)
{
    noteFailure(error, path);
}

bool isWriteRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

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
