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
class OVFileLock
{
public:
    explicit OVFileLock(const std::string& lockPath);
    ~OVFileLock(); // releases the lock when held
    OVFileLock(const OVFileLock&) = delete;
    OVFileLock& operator=(const OVFileLock&) = delete;

    // The lock's file for the shared file at path.
    static std::string lockPathFor(const std::string& path);

    enum Taken {
        Locked, // this handle holds the lock
        HeldElsewhere, // another handle held it all the time waited
        // The lock's file cannot be opened (a folder that may not be
        // written, a name too long): the shared file cannot be replaced
        // there either, and taking turns is moot.
        Unavailable,
    };
    // Takes the lock, waiting for its holder up to waitMs (0: one try).
    Taken lock(int waitMs);
    void unlock();
    bool isLocked() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
