// OVLockFile: keeps a plan file open in one running program at a time.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// Guards one plan file with platform lock files: two under this user's
// cache location, one in the plan's part folder, found from its path, and
// one found from what the file is, so that a second path to the same plan
// (a bind mount of its folder, a share mounted twice) meets the same lock;
// and one beside the plan (hidden: "." + its name + ".dblock"), which every
// user who can write the plan meets, a second user of a shared folder
// included.  A folder that refuses that one (read-only: nobody writes the
// plan there) leaves the plan locked by the other two, and besideRefused
// says so.  The window that owns an open plan takes the lock before it
// opens or creates the file and releases it when the file closes.
class OVLockFile
{
public:
    OVLockFile();
    // Releases a held lock.
    virtual ~OVLockFile();
    OVLockFile(const OVLockFile&) = delete;
    OVLockFile& operator=(const OVLockFile&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Who keeps the lock from an attempt that did not take it.
    enum class Holder {
        None, // the last attempt took the lock, or none was made
        ThisUser, // a program of this user's on this computer, this one included
        OtherUser, // a program of another user's, or one on another computer
        Gone, // a lock file that names no program still running
        Unusable, // the lock file could not be made (a full disk, a folder refused)
    };

    // OVErrC_ok: the plan is locked for this program.  The bare number of
    // OVErrC_FileOpen (severity 0, no error raised): the lock was not taken,
    // holder() says why.  With force, a lock whose owner is gone is removed
    // first; a lock whose owner still runs, or may run on another machine,
    // is kept and a warning says so.  Any other error is raised and returned.
    int lockDatabaseFile(const std::string& path, bool force);
    // With the lock held: takes the lock beside the plan too where its
    // folder was not there at the attempt (Save As into a folder it then
    // made).  Its status as lockDatabaseFile's; a lock beside the plan
    // held elsewhere leaves the other locks held.
    int lockBeside();
    // Releases the lock, if held; never fails.
    int unlock();
    Holder holder() const;
    // The last attempt took the lock without the one beside the plan: the
    // plan's folder refuses new files, so another user's program that
    // opens the plan meets no lock of this one's.
    bool besideRefused() const;

    const std::string& fileName() const;
    // The lock file in the plan's part folder; after an attempt that did not
    // take the lock, the lock file that was not taken.
    const std::string& lockFileName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
