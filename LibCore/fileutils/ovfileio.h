// Durable file writes and whole-file reads: every file the user would miss is written here.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace Omvari {
namespace OVFileIO {

// Appends data in one write and, with sync, flushes it to disk before the
// file is closed.  A file that cannot be opened raises "Could not create the
// file %s", a failed write, flush or close "Failed write of %s", at the given
// severity: a user error by default (a full disk or a read-only folder is no
// program fault), a warning where a failed save must not stop the caller, or
// an internal error where the caller's contract says so.
int appendDurably(const std::string& path, const std::string& data, bool sync, int severity = 1);
// Creates or truncates path, writes data, flushes it to disk and closes it,
// with the same errors as appendDurably.
int writeDurably(const std::string& path, const std::string& data, int severity = 1);
// A file written durably in pieces, for a text too large to hold whole:
// open creates a new temporary beside path under a name of its own, each
// write adds a piece, finish flushes it to disk, closes it and renames it
// over path; the errors are writeDurably's (a name the rename cannot take is
// a file that could not be created), and name path.
// Until finish succeeds path keeps what it held; a writer destroyed before
// then removes its temporary.
class DurableWriter
{
public:
    explicit DurableWriter(const std::string& path, int severity = 1);
    ~DurableWriter();
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    int open();
    int write(std::string_view data);
    int finish();
    // fileIdentity's answer for the temporary once open has made it, which
    // finish renames into place: empty before.
    std::string identity() const;
    // What fileDigest gives of the file once finish has put it in place:
    // the digest of every piece written.
    std::string digest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
// What replaceDurably keeps of the file it replaces, and names.
enum ReplaceFlag {
    // The texts name the temporary, not path (the settings file reports it so).
    NameTemporary = 1,
    // The new file has the mode and the group of the file it replaces (and
    // its owner, for an administrator): a private file stays private, a
    // group's file stays the group's.  The temporary is private until it
    // has them.  A group that cannot be given (this user is not in it) gets
    // what everyone else had: nobody gains access.  A mode that cannot be
    // given is a file that could not be written, and path stays as it was.
    KeepAccess = 2,
    // A new file is this user's alone (a file it replaces keeps its access
    // with KeepAccess): what a copy keeps of the settings for its next run
    // is no more readable than the settings themselves may be.
    Private = 4,
};
// Replaces path by a file holding data: a temporary beside it is written
// durably and renamed over it in one step, so that path always holds the old
// or the new data in full.  The temporary is a file this call creates, under
// a fresh name (path, a dot, a random tag and ".tmp"): nothing that another
// user put in the folder is followed or written.  The texts name path unless
// flags (ReplaceFlag) say otherwise.  A temporary that could not be written
// whole is removed.
int replaceDurably(
    const std::string& path, const std::string& data, int severity = 1, int flags = 0);
// The same without raising anything, for the error log, whose own failure
// must not raise another error, nor replace the reason lastFailure keeps:
// false when path was not replaced.
bool replaceQuietly(const std::string& path, const std::string& data);
// The error number (errno) of the last file step that failed on this thread,
// 0 when none failed since resetLastFailure: what lets a message say why
// (the disk is full, the folder cannot be written) beside what failed.
int lastFailure();
// The file that step named, as its caller named it (never a temporary
// written for it): what lets a message name the disk that refused, the
// plan's or that of its companions.  Empty when none failed.
const std::string& lastFailedFile();
void resetLastFailure();
// Keeps error as the reason why the step on path just failed on this thread.
void noteFileFailure(int error, const std::string& path);
// Whether an error number says that the file or its folder may not be
// written (a permission, a read-only file system), rather than that the
// data did not fit or the device failed.
bool isWriteRefusal(int error);
// Whether the file at path could be replaced where it is, asked before any
// write: the error number (errno) with which its folder refuses a new file
// beside it, or with which the file's own permissions or mount refuse a
// write (EACCES, EPERM, EROFS); 0 when it can be, or when the step fails for
// another cause (a folder gone, a full disk).  Asked of the system by the
// rights this process writes with and the disk's mount, with nothing made
// in the folder: a file made to find out would outlive a kill, and stay in
// a folder that lets files be added but not removed.  path is judged as
// named: a link there is judged by the folder it lies in, so the caller
// names the file the link leads to.  byFile says that the file's own
// permissions refuse it where its folder would take a new file.  Raises
// nothing, and leaves lastFailure as it was.
int replaceRefusal(const std::string& path, bool& byFile);
// Where the file at path lies and which file it is, as a program that
// opened or wrote it saw it then: what tells that file from another that
// took its name (a share gone with its mount point left, the folder of a
// disk no longer connected, a folder link that leads elsewhere now, a folder
// renamed away with another put in its place).
struct FilePlace
{
    bool taken = false; // the folder was there to look at
    bool present = false; // a regular file was at path
    std::uint64_t folderDevice = 0; // the folder's device
    std::uint64_t folderNumber = 0; // with folderDevice: the folder itself
    std::string folderReal; // the folder's absolute path, every link resolved
    bool beneathKnown = false; // the folder lies on a disk mounted on another
    std::uint64_t beneathDevice = 0; // that other disk's device, the mount point's
    std::uint64_t fileDevice = 0; // with fileNumber: the file itself
    std::uint64_t fileNumber = 0; // its inode
    std::int64_t size = 0; // with modified: the file as it was left
    std::int64_t modified = 0; // nanoseconds since 1970
    // fileDigest's answer for the bytes the program last read or wrote
    // there, set by the caller; empty when not known.
    std::string digest;
};
FilePlace filePlace(const std::string& path);
// The error number placeChange gives for the file at path, in the folder
// it was in, holding other bytes than those last read or written there:
// another program changed it (rewrote it in place, renamed another file
// over it) since.  The system's own number for a file that another client
// replaced under an open handle.
constexpr int changedElsewhere = ESTALE;
// Whether path still holds the file that place saw, as far as a save must
// know before it replaces it: 0 when it does (or place saw nothing, or the
// folder is gone, which the write itself finds); ENODEV when the folder now
// lies on the disk beneath the one it was on (that disk gone, its mount
// point left, whatever lies there); ENOENT when the name leads to another
// folder now, or the file is no longer there; changedElsewhere when the
// folder is the same and the file there holds other bytes.  The file is the
// one left there when it holds the same bytes (place's digest), whatever
// its size, times and numbers say: a program that rewrites it in place and
// puts its time back (a sync tool, cp --preserve, touch -r), or writes it
// within the second on a disk of whole-second times, keeps all of them; and
// the same bytes under other numbers (a disk mounted again, a file moved
// away and back) lose nothing when replaced.  Without readBytes the bytes
// are read only when the file's numbers or time changed: a look before a
// save's work, which the replace itself repeats by the bytes.  Without a
// digest, the same size and time stand for the bytes.
int placeChange(const FilePlace& place, const std::string& path, bool readBytes = true);
// Renames from over path, as renameFile does, only while path holds the
// file place saw (placeChange, by the bytes): change is what was found
// instead, and nothing is renamed.  The bytes are read last, and the file
// is looked at once more right before the rename: a write while they were
// read (its change time, which no program can put back, moved) counts as a
// change.  What remains is the moment between that last look and the
// rename: no system call replaces a name only if it still holds a given
// file, so a write in that moment is replaced as it would have been
// without the check.  Raises nothing for a change; a rename that fails
// raises as renameFile does.
int renameOverUnchanged(
    const std::string& from, const FilePlace& place, const std::string& path, int& change);
// Removes the temporaries that writes of path left beside it when their
// process was killed before they were renamed or removed: the regular files
// named as this layer names them (path, a dot, the tag, ".tmp"); with an
// identity, only the one that is that file (fileIdentity).  Only for a path
// that nothing else writes now.  Best effort: raises nothing.
void removeTemporariesOf(const std::string& path, const std::string& identity = std::string());
// Which file the regular file at path is (not followed through a link):
// its device and number, as a text; empty when there is none.  A file
// keeps it when renamed, and none other has it while the file exists.
std::string fileIdentity(const std::string& path);
// Whether the files at a and b hold the same bytes; false when either
// cannot be read.  Raises nothing.
bool sameContent(const std::string& a, const std::string& b);
// Flushes the folder's entry list to disk after a rename, so that the
// rename survives a power failure.  Best effort: a failure is not reported.
void syncFolder(const std::string& path);
// What tells one version of the file at path from another: the file
// itself (its device and number), its size and the times its content and
// its entry last changed; empty when there is none.  A file replaced by a
// rename is another file, so a stamp that stands means the same content,
// within the file system's clock.
std::string fileStamp(const std::string& path);
// The whole content of path; raises "Could not read the file %s" when it
// cannot be opened or read.
int readWholeFile(const std::string& path, std::string& out);
// Hands the file at path to read as a stream and, in the same pass, takes a
// digest of all its bytes (those read left are read after it): what lets a
// later read tell whether the file still holds what read took, without
// reading it again.  The stream tells its position and the file's length,
// and seeks nowhere else.  A file that cannot be opened raises "Could not
// open the file %s"; otherwise read's status, and digest is set only when
// it succeeded and every byte was read.
int readDigested(
    const std::string& path, const std::function<int(std::istream&)>& read, std::string& digest);
// The digest readDigested gives of the file at path now; empty when it
// cannot be read.  Raises nothing.
std::string fileDigest(const std::string& path);

// What openRegularFile found at a path.
enum class RegularFile { Opened, NotOpened, NotRegular, TooLarge };
// Opens path for reading only when it is a regular file of at most maxBytes
// whose reading ends where its size says: a FIFO is never waited on, and a
// device, a folder or a file of the kernel's views of processes and devices
// is not read.  With noLinks a link at path is not followed (NotOpened).
// Opened leaves the open descriptor in handle, for the caller to close.
// Raises nothing.
RegularFile openRegularFile(
    const std::string& path, std::int64_t maxBytes, bool noLinks, int& handle);
// The whole of the regular file at path, as openRegularFile opens it, in
// out; TooLarge too when it grew past maxBytes while read, and NotOpened when
// a read failed.  out is empty unless the answer is Opened.
RegularFile readRegularFile(
    const std::string& path, std::int64_t maxBytes, bool noLinks, std::string& out);

// Sees every step that decides what survives a power failure, so that a test
// can play one: what was written since a file's last flush, and renames whose
// folder was not flushed since, are then lost.  Only tests install one.
class DurabilityHook
{
public:
    virtual ~DurabilityHook();
    // Data is about to be written to path, appended or after truncation.
    virtual void beforeWrite(const std::string& path);
    // The data written to path is on disk.
    virtual void afterSync(const std::string& path);
    // from is about to replace to, or take its name.
    virtual void beforeRename(const std::string& from, const std::string& to);
    // The entry list of path's folder is on disk.
    virtual void afterFolderSync(const std::string& path);
    // Plays a failure of the system: the error number (errno) with which
    // creating or writing path fails, 0 for none.  path is the file the
    // caller names, never the temporary written for it.  EACCES, EPERM and
    // EROFS refuse the file's creation, as a read-only folder does; any other
    // fails its data after it was opened, as a full disk (ENOSPC) does.
    virtual int writeFault(const std::string& path);
    // The error number with which renaming from to to in one step fails, 0
    // for none: EXDEV plays a rename across file systems.
    virtual int renameFault(const std::string& from, const std::string& to);
    // The error number with which giving the temporary written for path the
    // mode of the file it replaces fails (KeepAccess), 0 for none.
    virtual int accessFault(const std::string& path);
};
// Not owned; null removes it.  Not for use while other threads write files.
void setDurabilityHook(DurabilityHook* hook);
DurabilityHook* durabilityHook();

} // namespace OVFileIO
} // namespace Omvari
