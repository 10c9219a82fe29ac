// Path helpers and file-system operations.
#include "LibCore/fileutils/ovfileutils.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#endif

namespace Omvari {

namespace {
// Splits, joins and cleans path text, and copies, renames and deletes files, reporting failures as
// raised warnings. renameFile first tries renameInOneStep and turns to moveAcrossFileSystems only
// when that answers EXDEV. Copy and rename both end in checkMoved, which looks at the disk again
// instead of relying on the call's own result. Copy, rename and delete all ask fileExists whether
// a file is there, so a file that cannot be opened for reading counts as missing to them.
std::string::size_type lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// Position of the extension's '.', or npos when the file name has none.
std::string::size_type extensionDot(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    const std::string::size_type sep = lastSeparator(path);
    // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is no extension.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return std::string::npos;
    return dot;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The checks every copy and rename ends with.
int checkMoved(const std::string& from, const std::string& to, bool fromMustBeGone)
{
    if (!fileExists(to))
        return raiseWarning(OVErrC_FileDelete, OV_HERE, "Could not create %s", to.c_str());
    // Catches a rename that reported success but left the source, as POSIX rename does when both
    // names are hard links to one file.
    if (fromMustBeGone && fileExists(from))
        return raiseWarning(OVErrC_FileDelete, OV_HERE, "Could not delete %s", from.c_str());
    return OVErrC_ok;
}

// Renames in one step: 0, or the error number it failed with.  Without
// overwrite an existing target is never replaced, even one that appeared
// after the caller looked.
int renameInOneStep(const std::string& from, const std::string& to, bool overwrite)
{
    if (OVFileIO::DurabilityHook* hook = OVFileIO::durabilityHook()) {
        hook->beforeRename(from, to);
        // A nonzero number from the hook stands as the rename's result and no rename is tried.
        // Playing EXDEV this way leads renameFile into the copying path.
        if (const int played = hook->renameFault(from, to))
            return played;
    }
    errno = 0;
#ifdef _WIN32
    // QFile::rename refuses an existing target, as the case without overwrite needs. Both calls
    // answer only yes or no, so every failure becomes EIO here.
    const bool renamed
        = overwrite ? replaceAtomically(from, to) : QFile::rename(toQString(from), toQString(to));
    return renamed ? 0 : EIO;
#else
#ifdef RENAME_NOREPLACE
    if (!overwrite) {
        // The kernel checks for the target and renames in a single call, so no other program can
        // create the target in between.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        // A file system that cannot promise it is asked as before.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The std::rename below would replace an existing target without asking, so the target has
        // to be looked for first.
        if (fileExists(to))
            return EEXIST;
    }
#endif
    (void)overwrite;
    // Cleared so that a number left by the attempt above is not reported for this call. EIO fills
    // in when none is set, because 0 would read as success.
    errno = 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : (errno != 0 ? errno : EIO);
#endif
}

// A rename cannot cross file systems: from is copied durably beside to,
// renamed over it in one step, and only then removed, so that to holds the
// old or the new file in full at every moment and a failure keeps from.
int moveAcrossFileSystems(const std::string& from, const std::string& to)
{
    QFile source(toQString(from));
    if (!source.open(QIODevice::ReadOnly))
        return raiseWarning(OVErrC_FileRead, OV_HERE, "Could not read the file %s", from.c_str());
    OVFileIO::DurableWriter copy(to, OVSeverityWarning);
    OV_CHECK(copy.open());
    // Copying in pieces of 1 << 20 = 1048576 bytes keeps memory use the same for a file of any
    // size.
    std::vector<char> piece(1 << 20);
    for (;;) {
        const qint64 got = source.read(piece.data(), static_cast<qint64>(piece.size()));
        // A negative count is an error and 0 is the end of the file. Taking an error for the end
        // would finish a shortened copy and then delete the source.
        if (got < 0)
            return raiseWarning(
                OVErrC_FileRead, OV_HERE, "Could not read the file %s", from.c_str());
        if (got == 0)
            break;
        OV_CHECK(copy.write(std::string_view(piece.data(), static_cast<std::size_t>(got))));
    }
    OV_CHECK(copy.finish());
    // The new name has to be on disk before the source is removed; otherwise a crash could lose
    // both.
    OVFileIO::syncFolder(to);
    // Windows does not normally let an open file be deleted, so the source is closed first.
    source.close();
    OV_CHECK(deleteFile(from, false));
    OVFileIO::syncFolder(from);
    return OVErrC_ok;
}

int missingSource(const std::string& path)
{
    return raiseWarning(OVErrC_FileNotExist, OV_HERE, "The file %s does not exist.", path.c_str());
}

int existingTarget(const std::string& path)
{
    return raiseWarning(OVErrC_FileExists, OV_HERE, "The file %s already exists.", path.c_str());
}
} // namespace

// The result is never empty, so copyFile always has a folder to test: "plan.txt" gives "./" on
// Unix.
std::string directoryPart(const std::string& path)
{
    const std::string::size_type sep = lastSeparator(path);
    if (sep != std::string::npos)
        return path.substr(0, sep + 1);
    return (path == ".." ? std::string("..") : std::string(".")) + OVNativeSeparator;
}

std::string fileNamePart(const std::string& path)
{
    const std::string::size_type sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Only the last dot counts: "x.tar.gz" gives ".gz", and ".profile" is all extension, which leaves
// removeExtension an empty name.
std::string extensionPart(const std::string& path)
{
    const std::string::size_type dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string removeExtension(const std::string& path)
{
    const std::string::size_type dot = extensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

bool isAbsolutePath(const std::string& path)
{
    if (!path.empty() && isSeparator(path[0]))
        return true;
    // The cast is needed because isalpha is undefined for the negative values that UTF-8 bytes can
    // have as plain char. "C:notes" counts as absolute too.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string cleanPath(const std::string& path, bool native)
{
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    // Qt keeps a leading "//" (a network path) only where the platform has
    // such paths; keep it everywhere.
    const bool network = slashed.size() >= 2 && slashed[0] == '/' && slashed[1] == '/';
    // One of the two leading slashes is held back from Qt and put back afterwards: "//srv/a/../b"
    // goes in as "/srv/a/../b", comes out as "/srv/b" and ends as "//srv/b".
    std::string text
        = fromQString(QDir::cleanPath(toQString(network ? slashed.substr(1) : slashed)));
    if (network)
        text.insert(0, 1, '/');
    if (native)
        for (char& c : text)
            if (c == '/')
                c = OVNativeSeparator;
    std::string out;
    out.reserve(text.size());
    // The first two characters are exempt so that a network path keeps its double separator. A
    // third one in a row is dropped, so "///a" ends as "//a".
    for (std::string::size_type i = 0; i < text.size(); ++i)
        if (i < 2 || !isSeparator(text[i]) || text[i - 1] != text[i])
            out += text[i];
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // Adding a separator to an empty folder would turn a relative name into a path from the root.
    if (folder.empty())
        return name;
    if (isSeparator(folder.back()))
        return folder + name;
    return folder + OVNativeSeparator + name;
}

// A symbolic link is judged by the file it leads to, so a dangling link counts as missing.
bool fileExists(const std::string& path)
{
    // Only a regular file: opening a folder, a pipe or a device for reading
    // would fail or block.
    if (!QFileInfo(toQString(path)).isFile())
        return false;
    QFile file(toQString(path));
    return file.open(QIODevice::ReadOnly);
}

std::string followLinks(const std::string& path)
{
    // A loop of links is given up after as many steps as the system follows.
    constexpr int maxLinks = 40;
    QString current = toQString(path);
    int step = 0;
    // For a link a to b and b to the file c, two steps are taken and c is returned. A closed loop
    // of links ends with whichever name the last step reached.
    for (QFileInfo info(current); info.isSymLink() && step < maxLinks; info.setFile(current)) {
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            break;
        current = target;
        ++step;
    }
    return step == 0 ? path : fromQString(current);
}

bool directoryExists(const std::string& path)
{
    return !path.empty() && QFileInfo(toQString(path)).isDir();
}

int makeDirectory(const std::string& path, bool allowExisting)
{
    // mkpath also succeeds for a folder that is already there, so allowExisting has to be decided
    // before it is called.
    if (directoryExists(path)) {
        if (allowExisting)
            return OVErrC_ok;
        return raiseWarning(OVErrC_FileExists, OV_HERE, "%s already exists", path.c_str());
    }
    if (!QDir().mkpath(toQString(path)))
        return raiseWarning(OVErrC_FileCreate, OV_HERE, "Could not create %s", path.c_str());
    return OVErrC_ok;
}

int deleteFile(const std::string& path, bool mustExist)
{
    if (fileExists(path)) {
        if (std::remove(path.c_str()) != 0) {
            // Saved at once, since later library calls may change errno before the message is
            // built.
            const int error = errno;
            return raiseWarning(OVErrC_FileDelete, OV_HERE, "Could not delete %s (error %d - %s)",
                path.c_str(), error, std::strerror(error));
        }
    } else if (mustExist) {
        return missingSource(path);
    }
    // A name that still opens is a failure even after remove reported success.
    if (fileExists(path))
        return raiseWarning(OVErrC_FileDelete, OV_HERE, "Could not delete %s", path.c_str());
    return OVErrC_ok;
}

int copyFile(const std::string& from, const std::string& to, bool overwrite)
{
    if (!fileExists(from))
        return missingSource(from);
    const std::string folder = directoryPart(to);
    if (!directoryExists(folder))
        OV_CHECK(makeDirectory(folder, true));
    if (fileExists(to)) {
        if (!overwrite)
            return existingTarget(to);
        // QFile::copy does not overwrite, so the old target has to go first.
        OV_CHECK(deleteFile(to, false));
    }
    OVFileIO::DurabilityHook* hook = OVFileIO::durabilityHook();
    const int played = hook ? hook->writeFault(to) : 0;
    if (played != 0)
        OVFileIO::noteFileFailure(played, to);
    // A fault played by the hook skips the real copy and takes the same failure path.
    if (played != 0 || !QFile::copy(toQString(from), toQString(to)))
        return raiseWarning(
            OVErrC_FileDelete, OV_HERE, "Could not copy %s to %s", from.c_str(), to.c_str());
    OV_CHECK(checkMoved(from, to, false));
    return OVErrC_ok;
}

// A reader sees either file, never neither.
bool replaceAtomically(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    // The temporary QStrings live until the whole expression ends, so the UTF-16 pointers stay
    // valid during the call.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(toQString(from).utf16()),
               reinterpret_cast<LPCWSTR>(toQString(to).utf16()),
               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

int renameFile(const std::string& from, const std::string& to, bool overwrite)
{
    if (!fileExists(from))
        return missingSource(from);
    if (!overwrite && fileExists(to))
        return existingTarget(to);
    // With overwrite the old target is never deleted first: the rename
    // replaces it in one step.
    const int failure = renameInOneStep(from, to, overwrite);
    if (failure == EXDEV) {
        OV_CHECK(moveAcrossFileSystems(from, to));
    } else if (failure == EEXIST && !overwrite) {
        // Reached when the target appeared after the check above but before the rename.
        return existingTarget(to);
    } else if (failure != 0) {
        OVFileIO::noteFileFailure(failure, to);
        return raiseWarning(
            OVErrC_FileDelete, OV_HERE, "Could not rename %s to %s", from.c_str(), to.c_str());
    }
    OV_CHECK(checkMoved(from, to, true));
    return OVErrC_ok;
}

// Ignores both arguments and reports success, so callers need no special case.
int storeBookmark(const std::string&, const std::string&)
{
    return OVErrC_ok;
}

int resolveBookmark(const std::string&)
{
    return OVErrC_ok;
}

} // namespace Omvari
