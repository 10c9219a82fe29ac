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
// a lock create or truncate a file elsewhere.  Where it cannot be used (a
// folder, a link, a file this user may not open), the lock is taken on the
// shared file itself when one is given: each copy that finds the lock's file
// unusable finds it so, and they take turns there.  The shared file is
// replaced by a rename, so that lock holds only while the name still leads
// to the file locked; one taken on a file already replaced is taken again.
class OVFileLock
{
public:
    // sharedFile, when given, is the file taken in turn where lockPath
    // cannot be used: the file itself, reached through no link.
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
    // Whether the lock held is the one on the shared file: a replacement of
    // that file frees the name for the next copy before this one unlocks.
    bool isOnSharedFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
