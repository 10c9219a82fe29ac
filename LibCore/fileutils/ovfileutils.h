// Path helpers and file-system operations with the system's status codes.
#pragma once

#include <string>

namespace Omvari {

// Both '/' and '\' separate folders in every path given to these functions;
// paths are UTF-8.  Results use the platform's separator.
#ifdef _WIN32
constexpr char OVNativeSeparator = '\\';
#else
constexpr char OVNativeSeparator = '/';
#endif

// ---------------------------------------------------------------------------
// Path parts; none touches the file system.
// ---------------------------------------------------------------------------
// Up to and including the last separator; "../" for "..", "./" for any other
// path without one (the empty one included).
std::string directoryPart(const std::string& path);
// After the last separator; the whole path when there is none.
std::string fileNamePart(const std::string& path);
// From the last '.' of the file name on, the '.' included; empty when none.
std::string extensionPart(const std::string& path);
// The path without extensionPart.
std::string removeExtension(const std::string& path);
// Begins with a separator, or with a letter and ':'.
bool isAbsolutePath(const std::string& path);
// "." and resolvable ".." parts removed, doubled separators collapsed (a
// doubled one at the start, a network path, stays), trailing separator
// dropped; with native, separators become the platform's.
std::string cleanPath(const std::string& path, bool native);
// folder, one platform separator, name (no doubled separator).
std::string joinPath(const std::string& folder, const std::string& name);
// The file that path names once the symbolic links it ends in are followed;
// path itself when it names no link.  Writing the file there keeps a link
// a link, where replacing path would put a file in its place.
std::string followLinks(const std::string& path);

// ---------------------------------------------------------------------------
// File-system operations.  Everyday failures (a missing or existing file, a
// copy, rename or delete that fails) are warnings: they never end the program.
// ---------------------------------------------------------------------------
// True only for a regular file that can be opened for reading.
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);
// Creates the folder and its missing parents.
int makeDirectory(const std::string& path, bool allowExisting);
// A missing file is no failure unless mustExist.
int deleteFile(const std::string& path, bool mustExist);
// Creates the target's folder when needed.
int copyFile(const std::string& from, const std::string& to, bool overwrite);
// With overwrite the target is replaced in one atomic step, so a reader
// finds either the old target or the new file.  No folder is created.
// Where the two names lie on different file systems (a plan on a second
// disk, its backups in the cache), the file is copied durably beside the
// target, renamed over it in one step, and the source removed after: the
// target still holds the old or the new file in full at every moment.
int renameFile(const std::string& from, const std::string& to, bool overwrite);
// Replaces to by from in one step, raising nothing: false when it failed.
bool replaceAtomically(const std::string& from, const std::string& to);
// Hooks for a lasting file-access grant; nothing to keep on this platform.
int storeBookmark(const std::string& key, const std::string& path);
int resolveBookmark(const std::string& key);

} // namespace Omvari
