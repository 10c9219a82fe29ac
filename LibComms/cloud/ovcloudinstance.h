// OVCloudInstance: picks and owns the store for a file's type letter.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVCloudFile;

// The user's handle on a stored file.  Type 'l' is a file on the local disk;
// 'i' (a cloud file) and 'n' (no file) have no store here, and every
// operation then answers its neutral default without touching any file.
class OVCloudInstance
{
public:
    OVCloudInstance();
    virtual ~OVCloudInstance();
    OVCloudInstance(const OVCloudInstance&) = delete;
    OVCloudInstance& operator=(const OVCloudInstance&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // A new type replaces the store; a new store also gets the current name.
    int setFileType(int fileType, const std::string& fileName);
    // Hands the name to the store only; the instance's own name stays.
    void setFileName(const std::string& name);
    bool canWrite() const;
    int read();
    bool hasNewData(bool readFirst);
    std::string takeData();
    int write(const std::string& content);
    std::string description() const;
    std::string statusText() const;

    static bool isCloudType(int fileType);
    // 'l' and 'i' unchanged, 'n' for anything else.
    static int validFileType(int fileType);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
