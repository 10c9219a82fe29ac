// OVDirectory: the matching entries of a folder, optionally of its subfolders too.
#pragma once

#include "LibCore/fileutils/ovfile.h"

namespace Omvari {

// The entries of a folder matching comma-separated name patterns ("*.db,
// *.cfg", without regard to case), optionally with those of all subfolders.
class OVDirectory : public OVFile
{
public:
    explicit OVDirectory(const std::string& path);
    ~OVDirectory() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool isDirectory() const override { return true; }

    // Lists the entries anew.  A recursive scan visits every folder once,
    // so links that lead back up the tree are not followed round.
    int scan(const std::string& filter, bool recursive);
    const std::string& filter() const;
    int count() const;
    // Null outside 0..count-1; the directory keeps ownership.
    OVFile* entry(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
