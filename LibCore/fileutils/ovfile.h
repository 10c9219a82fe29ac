// OVFile: a path with its file's times and size.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// A path (cleaned, platform separators) and the file's times and size as
// they were when the path was set.
class OVFile
{
public:
    explicit OVFile(const std::string& path);
    virtual ~OVFile();
    OVFile(const OVFile&) = delete;
    OVFile& operator=(const OVFile&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual bool isDirectory() const { return false; }

    void setPath(const std::string& path);
    const std::string& pathName() const { return m_pathName; }
    // Seconds since 1970 UTC; 4294967295 when the file system gives no time.
    std::int64_t created() const { return m_created; }
    std::int64_t modified() const { return m_modified; }
    // The low 32 bits of the size in bytes.
    std::int32_t size() const { return m_size; }

private:
    std::string m_pathName; // cleaned with platform separators
    std::int64_t m_created = 0; // creation time
    std::int64_t m_modified = 0; // last modification time
    std::int32_t m_size = 0; // low 32 bits of the size
};

} // namespace Omvari
