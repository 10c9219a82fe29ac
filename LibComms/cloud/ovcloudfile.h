// OVCloudFile: the base of the stores that exchange a whole file's text.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVDate;

// A store keeps the complete text of one file.  It reads the file only when
// the file has changed since the store last saw it, holds the content until
// its user takes it (once), and writes a complete new content back.  The base
// reads and writes nothing; it only holds writes for 30 seconds after its
// construction.
class OVCloudFile
{
public:
    OVCloudFile();
    virtual ~OVCloudFile();
    OVCloudFile(const OVCloudFile&) = delete;
    OVCloudFile& operator=(const OVCloudFile&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Called after a new file name was given.
    virtual int prepare();
    virtual void setFileName(const std::string& name);
    // Takes in the file's content when the file has changed.
    virtual int read();
    // Replaces the file with the content.
    virtual int write(const std::string& content);
    virtual std::string description() const;
    virtual std::string statusText() const;

    // False while less than 30 seconds have passed since the hold time.
    bool canWrite() const;
    // Reads first when asked (its status is not looked at: a failure has been
    // raised already); then whether content waits to be taken.
    bool hasNewData(bool readFirst);
    // The waiting content, once; empty when none waits.
    std::string takeData();
    int setData(const std::string& content);
    void clearData();

    const std::string& fileName() const;

protected:
    void setCanWrite(bool canWrite);
    void setHoldTime(const OVDate& holdTime);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
