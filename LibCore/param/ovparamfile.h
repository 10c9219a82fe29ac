// OVParamFile: the user's settings file of "name=value" lines.
#pragma once

#include "LibCore/param/ovparamcmdline.h"

namespace Omvari {

// A parameter file is a command line whose forms declare the names the file
// may hold; its own set mirrors the values that belong to the file.  Lines
// the program does not own (comments, unknown names, lines it cannot read)
// are kept on rewrite.  The file is replaced crash-safely: a reader always
// finds the old file or the new one, whole.
class OVParamFile : public OVParamCmdLine
{
public:
    OVParamFile(const std::string& fileName, bool userConfig);
    OVParamFile(const OVParamFile& other);
    ~OVParamFile() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int validate() override;

    const std::string& fileName() const { return m_fileName; }
    bool isUserConfig() const { return m_userConfig; }

    // Reads the file into params and the file's own set.  A missing file is
    // first copied from the application-data location when a default is
    // there.  A missing or unreadable file answers OVErrC_okEndOfFile; a line
    // that cannot be read is reported as a warning and passed over.
    int read(OVParamSet& params);
    // Rewrites the file from the file's own set.
    int write();
    // Whether a value of the file changed after it was last read.
    bool changedSinceRead() const;

    // Largest file read or rewritten; a settings file is a few kilobytes.
    static constexpr long long maxFileSize = 16LL * 1024 * 1024;

private:
    void copyDefaultFile() const;

    std::string m_fileName; // full path; also the source of every value read
    bool m_userConfig; // the file settings are written into
    int m_readStamp = 0; // change stamp of the last complete read
};

} // namespace Omvari
