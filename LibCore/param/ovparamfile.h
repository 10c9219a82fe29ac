// OVParamFile: the user's settings file of "name=value" lines.
#pragma once

#include "LibCore/param/ovparamcmdline.h"

#include <functional>
#include <memory>

namespace Omvari {

// A parameter file is a command line whose forms declare the names the file
// may hold; its own set mirrors the values that belong to the file.  Lines
// the program does not own (comments, unknown names, lines it cannot read)
// are kept on rewrite.  The file is replaced crash-safely: a reader always
// finds the old file or the new one, whole.
//
// Every running copy of the program (and the version before) shares the
// file, so a write never takes back what another wrote: it puts only this
// copy's changes into the file as it is on disk at that moment, read again
// under a lock that the copies take in turn (OVFileLock).  A change that
// could not be written stays this copy's, for the next write.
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
    // Writes this copy's changes into the file: under the lock, the file's
    // values are read again, the changes not written yet are put over them
    // and the file is replaced.  Waiting too long for another copy's write,
    // or a failed write, is a warning; the changes wait for the next write.
    int write();
    // Whether a value of the file changed after it was last read.
    bool changedSinceRead() const;

    // Sets a tagged entry of the multi-valued parameterName in the file's
    // set, as a change of this copy for the next write (in place of
    // OVParamCmdLine::setSystemValue, which would not count it as one).
    int setSystemValue(
        const std::string& parameterName, const std::string& tag, const std::string& value);
    // Sets the entry of tag to what change makes of the entry as the file
    // holds it now (given its text, empty when it has none), and writes it
    // unless the file holds it already; value receives it.  change may run
    // twice: once on the file as last read, again on the file under the lock;
    // it must not reach the settings itself.
    int updateSystemValue(const std::string& parameterName, const std::string& tag,
        const std::function<std::string(const std::string&)>& change, std::string& value);
    // The entry of tag as the file holds it now, this copy's changes not yet
    // written over it: the file is read again only when it was replaced or
    // changed since it was last read or written here.
    std::string storedSystemValue(const std::string& parameterName, const std::string& tag);

    // Largest file read or rewritten; a settings file is a few kilobytes.
    static constexpr long long maxFileSize = 16LL * 1024 * 1024;
    // How long a write waits for another copy's write of the file: one write
    // of a small file, on a slow or busy disk.
    static constexpr int lockWaitMs = 30000;

private:
    void copyDefaultFile() const;
    // Reads the file's values into params and the file's own set; a file
    // too large leaves the set as it was.  With report, a line that cannot
    // be read is a warning.
    int readValues(OVParamSet& params, bool report);
    // The file's own set as the file is now, with the changes not written
    // over it; a file unchanged since it was last read or written is not
    // read again.
    void refresh();
    // write() with the lock taken, or not to be had.
    int writeHeld();
    // Counts a change of the file's set as this copy's, not written yet.
    int noteChange(
        const std::string& parameterName, const std::string& tag, const std::string& value);

    std::string m_fileName; // full path; also the source of every value read
    bool m_userConfig; // the file settings are written into
    int m_readStamp = 0; // change stamp of the last complete read

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
