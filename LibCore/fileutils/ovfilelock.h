// OVFileLock: the lock that running copies of the program take in turn on a file they share.
#pragma once

#include <memory>
#include <string>

namespace Omvari {

// An advisory lock on a file of its own (the shared file's name with ".lock"),
// held by one open handle at a time, across processes.  The system drops it
// when its holder ends in any way, a crash or a kill included: a lock left
// behind never blocks a later copy, and its file, which stays, holds
// nothing.  Only those who take it are kept out; the shared file itself is
// read and written as ever.
//
// The lock's file is never followed through a link, so that nobody can make
// a lock create or truncate a file elsewhere.  Where a shared file is given,
// it is locked too, after the lock's file, in that order for every copy: the
// lock's file can be removed or turned into a folder, a link or a pipe while
// copies run, and one copy may then hold the file that was there while
// another holds a new one or none; the shared file keeps them apart all the
// same.  Where the lock's file cannot be used, the shared file alone takes
// turns, as the version before did.  A name can lose its file at any moment
// (the shared file is replaced by a rename at each write): each lock is
// taken again, on the file the name holds then, until the name still leads
// to the very file locked.
class OVFileLock
{
public:
    // sharedFile, when given, is the file locked beside lockPath, and alone
    // where lockPath cannot be used: the file itself, reached through no
    // link, made empty when it is missing.
    explicit OVFileLock(const std::string& lockPath, const std::string& sharedFile = std::string());
    ~OVFileLock(); // releases the lock when held
    OVFileLock(const OVFileLock&) = delete;
    OVFileLock& operator=(const OVFileLock&) = delete;

    // The lock's file for the shared file at path.
    static std::string lockPathFor(const std::string& path);

    enum Taken {
        Locked, // this handle holds the lock
        HeldElsewhere, // another handle held it all the time waited
        // Neither the lock's file nor the shared file can be locked: no
        // turn can be taken, and nothing may be written as if one were.
        Unavailable,
    };
    // Takes the lock, waiting for its holder up to waitMs (0: one try).
    Taken lock(int waitMs);
    void unlock();
    bool isLocked() const;
    // Whether the lock's own file is held and its name still leads to it:
    // else a replacement of the shared file may free it for the next copy
    // before this one unlocks.
    bool holdsLockFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
