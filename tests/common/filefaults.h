// Failures of the file system played through the file layer's hook: a full disk, a read-only
// folder, a rename across file systems.
#pragma once

#include "LibCore/fileutils/ovfileio.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace OvTest {

// Installed while it lives.  A write fault applies to every file whose path
// contains one of the given parts (a folder, a file name, an extension such
// as ".bpu"); a rename fault to every rename, or to those whose target
// contains the part.  Counts what it failed, so that a test can tell a
// played failure was reached.
class FileFaults : public Omvari::OVFileIO::DurabilityHook
{
public:
    FileFaults() { Omvari::OVFileIO::setDurabilityHook(this); }
    ~FileFaults() override { Omvari::OVFileIO::setDurabilityHook(nullptr); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    // Creating or writing such a file fails with error (ENOSPC: the data does
    // not fit; EACCES or EROFS: the file is not created).
    void failWrites(const std::string& pathPart, int error)
    {
        writes.emplace_back(pathPart, error);
    }
    // A rename in one step to such a target fails with error (EXDEV by
    // default: the two names lie on different file systems).
    void failRenames(const std::string& targetPart = std::string(), int error = EXDEV)
    {
        renames.emplace_back(targetPart, error);
    }
    // Giving the temporary written for such a file the mode of the file it
    // replaces fails with error (EPERM: a disk that keeps no modes).
    void failAccess(const std::string& pathPart, int error)
    {
        accesses.emplace_back(pathPart, error);
    }
    // The disk has room again, the folder can be written.
    void clear()
    {
        writes.clear();
        renames.clear();
        accesses.clear();
    }

    int writeFault(const std::string& path) override { return played(writes, path, failedWrites); }
    int renameFault(const std::string&, const std::string& to) override
    {
        return played(renames, to, failedRenames);
    }
    int accessFault(const std::string& path) override
    {
        return played(accesses, path, failedAccesses);
    }

    int failedWrites = 0;
    int failedRenames = 0;
    int failedAccesses = 0;

private:
    using Faults = std::vector<std::pair<std::string, int>>;
    static int played(const Faults& faults, const std::string& path, int& count)
    {
        for (const auto& [part, error] : faults)
            if (path.find(part) != std::string::npos) {
                ++count;
                return error;
            }
        return 0;
    }
    Faults writes;
    Faults renames;
    Faults accesses;
};

// Calls step at each step of the file layer that decides what survives a
// crash (a write, a flush, a rename, a folder's flush): for a test that
// counts them, to stop or kill a process between any two.
class EachStep : public Omvari::OVFileIO::DurabilityHook
{
public:
    void beforeWrite(const std::string&) override { step(); }
    void afterSync(const std::string&) override { step(); }
    void beforeRename(const std::string&, const std::string&) override { step(); }
    void afterFolderSync(const std::string&) override { step(); }

protected:
    virtual void step() = 0;
};

} // namespace OvTest
