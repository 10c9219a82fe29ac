// OVLocalFile: the store of a file on the local disk.
#pragma once

#include "LibComms/cloud/ovcloudfile.h"

namespace Omvari {

// Reads the file when its size or modification time differs from what the
// store last saw (its own writes included), and replaces it crash-safely.
// A local store is never held from writing.
class OVLocalFile : public OVCloudFile
{
public:
    explicit OVLocalFile(const std::string& fileName);
    ~OVLocalFile() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Another name forgets what the store knew about the old file.
    void setFileName(const std::string& name) override;
    // The largest file read, checked before and while reading.
    static constexpr long long MaxReadSize = 1LL << 30;

    // A missing file or an empty name is no failure: nothing is read.  A file
    // that is not a regular file or holds more than MaxReadSize bytes is
    // refused without being read whole.
    int read() override;
    int write(const std::string& content) override;
    // "File: " and the file's name without its folder.
    std::string description() const override;
    std::string statusText() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
