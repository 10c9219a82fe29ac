// OVParam: the process-wide parameter store behind every setting.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVParamCmdLine;
class OVParamFile;
struct OVChangeRule;
class OVParamSet;

// Holds the command line, the parameter files and the one parameter set they
// are read into.  Every user setting is a "tag=value" entry of the hidden
// multi-valued parameter "System", kept in the user's parameter file.
class OVParam : public OVSingleton<OVParam>
{
public:
    OVParam();
    OVParam(int argc, char** argv, const std::string& programName,
        const std::string& programVersion, const std::string& programDesc,
        const std::string& programVendor, const std::string& programAuthors,
        const std::string& buildDate, const std::string& releaseTag, const std::string& buildTag);
    ~OVParam() override;
    OVParam(const OVParam&) = delete;
    OVParam& operator=(const OVParam&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void reset();
    // Executable directory and, when still empty, the program name from argument 0.
    void setExecutable(const std::string& argument0);

    const std::string& exePath() const;
    const std::string& programName() const;
    // The user's parameter file: configuration location, program name, ".cfg".
    std::string configFilePath() const;

    void setCommandLine(const OVParamCmdLine& commandLine);
    void addParameterFile(const OVParamFile& file);
    // The first parameter file marked as the user's own; null when none.
    OVParamFile* userConfigFile() const;
    const OVParamSet& params() const;

    // Reads the files and the command line; writes a requested help, manual
    // or version text to output and then answers OVErrC_okShutdown.
    int parse(std::ostream* output);

    // The index-th value of a parameter; empty when there is none.
    const std::string& value(const std::string& name, int index = 0) const;
    int valueCount(const std::string& name) const;

    // A setting: the value of the first "System" entry with that tag, as
    // this run read it at its start or set it since.
    std::string systemValue(const std::string& tag) const;
    // The same as the user's file holds it now, for settings that another
    // running copy of the program may have changed meanwhile (the user's
    // answers about a plan); what this run set and could not write yet
    // holds over it.  Without a user's file, systemValue.
    std::string storedSystemValue(const std::string& tag) const;
    // Stores a setting: only this setting changes in the user's file as it
    // is on disk now (OVParamFile::updateSystemValue).  A file that cannot
    // be rewritten is reported as a warning; the setting still holds for
    // this run.
    int setSystemValue(const std::string& tag, const std::string& value);
    // Stores what change makes of the setting as the user's file holds it
    // now, read again under the file's lock, so that a list kept in one
    // setting takes this run's change beside another copy's.  While it
    // waits to be written, it meets another copy's change by rule.
    int updateSystemValue(
        const std::string& tag, const std::function<std::string(const std::string&)>& change);
    int updateSystemValue(const std::string& tag,
        const std::function<std::string(const std::string&)>& change, const OVChangeRule& rule);

    // A change of a setting that could not be written waits for a retry on
    // the application's thread (its event loop, which drives every window):
    // soon while another copy holds the file's lock, seldom after the disk
    // refused it.  The retry waits for no lock, and tells the user once what
    // keeps the settings from being kept.
    void retryUnwrittenSettings();
    // At the end of the program: waits for the lock up to waitMs, then keeps
    // what is still not written and was made to last for the next start (see
    // OVParamFile::keepUnwrittenForNextRun).  Answers the text that says
    // which settings could not be kept, also logged; empty when none.
    std::string keepUnwrittenSettings(int waitMs);
    // Counts the settings of this run replaced by another copy's change
    // (a window that keeps a setting reads it again when this moves).
    std::uint64_t takenFromFileCount() const;

    void writeManPage(std::ostream& os) const;
    void writeVersion(std::ostream& os) const;
    void writeReleaseTag(std::ostream& os) const;
    void writeBuildTag(std::ostream& os) const;

private:
    // Writes a setting through write, which stores the value it sets; a
    // change that waits is retried later.
    int storeSetting(
        const std::string& tag, const std::function<int(OVParamFile&, std::string&)>& write);
    // Where a change of this run gave way to another copy's change made
    // without either having read the other's, this run takes the file's
    // value, and the user is told.
    void takeLaterSettings(OVParamFile& file);
    std::string usageText() const;
    std::string copyrightYear() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
