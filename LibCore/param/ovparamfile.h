// OVParamFile: the user's settings file of "name=value" lines.
#pragma once

#include "LibCore/param/ovparamcmdline.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVFileLock;
struct HeldChange;

// How a change of a setting that waits to be written meets what another
// running copy wrote meanwhile.  A change made after this copy had read every
// change of its part that the file holds is the later one, and holds; where
// another copy changed the part without having read this one's (which waits,
// unwritten) and this copy had not read that change, which came later cannot
// be told, and the rule decides.
struct OVChangeRule
{
    // The part of the setting's text the change decides; null: the whole
    // text, or the entries of listKey.  A part that is always the same makes
    // a change that never gives way.
    std::function<std::string(const std::string&)> part;
    // The part is the entries of this path in a list kept in the setting
    // (SettingEntries), of pairs with listPairs.  A change of such a part, as
    // one of a whole setting, gives the part a new mark in the file
    // (SettingOrder), so that a copy can tell which of the part's changes it
    // had read when it made its own, and it can be kept past the end of the run.
    std::string listKey;
    bool listPairs = false;
    // Dropped once it has to wait where it replaces a part that held
    // something: another copy may have set that part again, the same, which
    // leaves the file as it was.  For a change that must never stand over a
    // later one (an answer that lets programs run over a No); a part that
    // held nothing takes it later unless another copy changed it.
    bool givesWayInDoubt = false;
    // Made over another copy's change where which came later cannot be told
    // (neither copy had read the other's, or the version before or a hand
    // wrote the value): for a change that keeps programs from running (a No).
    // Written even where the file holds its value, so that the part's new
    // mark tells a change made without having read it.
    bool holdsInDoubt = false;
};

// A parameter file is a command line whose forms declare the names the file
// may hold; its own set mirrors the values that belong to the file.  Lines
// the program does not own (comments, unknown names, lines it cannot read)
// are kept on rewrite.  The file is replaced crash-safely: a reader always
// finds the old file or the new one, whole.
//
// Every running copy of the program (and the version before) shares the
// file, so a write never takes back what another wrote: it puts only this
// copy's changes into the file as it is on disk at that moment, read again
// under a lock that the copies take in turn (OVFileLock).  A change is kept
// as what it does (a key set, an entry added or removed), never as the
// value it made: one that could not be written is made again, in the order
// made, on the file as it is when it is written.  Which of two copies' changes
// came later is decided by what each copy had read, never by a clock: each
// change gives its part a new mark, kept on a line of a name of its own
// (SettingOrder, which the version before keeps as it is), and a change that
// waits holds over the file's only where the file still holds the mark and
// the part this copy had read when it made it (OVChangeRule).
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
    // The same for the changes not written yet, if any, waiting for the
    // lock up to waitMs (0: one try): what a retry calls.
    int writeUnwritten(int waitMs);

    // Why changes of this copy wait, unwritten.
    enum class Unwritten {
        None, // every change is in the file
        LockHeld, // another copy held the lock all the time waited
        WriteFailed, // the disk refused the write (full, a folder gone)
        NotKept, // no lock can be taken, or the file was made read-only
    };
    Unwritten unwritten() const;
    // What the user is to be told once about the settings not kept (a lock
    // that cannot be taken, a file made read-only: what waits then holds
    // until the program ends) or about kept changes set aside, then empty.
    std::string takeNotice();
    bool hasNotice() const;
    // Whether a value of the file changed after it was last read.
    bool changedSinceRead() const;
    // The tags of the settings whose change of this copy gave way to a later
    // one of another copy since last asked; the file's set holds that one.
    std::vector<std::string> takeGivenWay();

    // Keeps the changes not written yet that the user made to last in a file
    // of their own, beside the settings file or else in the cache folder,
    // under a name no other copy can take, which the next read of the
    // settings file takes in: for the end of a run that could not write them.
    // A change the user was told holds until the program ends is not kept.
    // Answers an error when some could not be kept; notKept, when given,
    // receives its text, which names them.  Again later in the same run, it
    // keeps what waits then in place of what it kept before.
    int keepUnwrittenForNextRun(std::string* notKept = nullptr);

    // Sets a tagged entry of the multi-valued parameterName in the file's
    // set, as a change of this copy for the next write (in place of
    // OVParamCmdLine::setSystemValue, which would not count it as one).
    int setSystemValue(
        const std::string& parameterName, const std::string& tag, const std::string& value);
    using Change = std::function<std::string(const std::string&)>;
    // Sets the entry of tag to what change makes of the entry as the file
    // holds it now (given its text, empty when it has none), and writes it
    // unless the file holds it already; value receives it.  change may run
    // again each time the file is read until it is written; it must not reach
    // the settings itself.  While it waits, it meets other copies' changes by rule.
    int updateSystemValue(const std::string& parameterName, const std::string& tag,
        const Change& change, std::string& value, const OVChangeRule& rule = OVChangeRule());
    // updateSystemValue with a change that sets value whatever the entry held.
    int storeSystemValue(
        const std::string& parameterName, const std::string& tag, const std::string& value);
    // The entry of tag as the file holds it now, this copy's changes not yet
    // written over it: the file is read again only when it was replaced or
    // changed since it was last read or written here.
    std::string storedSystemValue(const std::string& parameterName, const std::string& tag);

    // Largest file read or rewritten; a settings file is a few kilobytes.
    static constexpr long long maxFileSize = 16LL * 1024 * 1024;
    // How long a write waits for another copy's write of the file: one write
    // of a small file.  A copy stopped while it holds the lock (a debugger, a
    // terminal's Ctrl+Z) must not freeze the window that writes: the change
    // waits for a retry instead.
    static constexpr int lockWaitMs = 100;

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
    // Puts the changes not written yet over the file's set as read, in the
    // order made, dropping each that another copy's change holds over.
    void applyUnwritten();
    // Makes change on text, the entry as the file's set holds it, and gives
    // its part the change's mark.
    void applyChange(const HeldChange& change, const std::string& text);
    // Writes the file's set where the lock was taken; where it was not, or
    // the file is read-only, the changes wait, and why is kept.
    int writeHeld(const OVFileLock& lock, int taken);
    // Takes the lock, waiting up to waitMs, and reads the file again under
    // it; answers what OVFileLock::lock did.
    int lockAndRead(OVFileLock& lock, int waitMs);
    // Takes the lock, waiting up to waitMs, and writes the file's set.
    int lockAndWrite(int waitMs);
    // The lock of this file, taken on the file itself where its lock file cannot be used.
    OVFileLock fileLock() const;
    // Drops the changes that give way in doubt, as one that waits must.
    void dropDoubtful();
    // Takes in the changes that earlier runs kept for this one, under the
    // lock, and writes them; params receive the values they make.  A kept
    // file that cannot be read is set aside, and the user is told once.
    void takeKeptChanges(OVParamSet& params);
    // Removes the files of kept changes taken in or written, but for except,
    // which stays the one kept.
    void dropKeptFiles(const std::string& except);
    // Keeps why the changes wait; a new reason is a warning, and one the
    // user must hear of becomes the notice.
    int holdBack(Unwritten why, const std::string& text);
    // updateSystemValue and storeSystemValue: the change made on the file as
    // it is, under the lock when it can be had, and written.
    int writeChange(const std::string& parameterName, const std::string& tag, const Change& change,
        const OVChangeRule& rule, bool setsValue, std::string& value);
    // Makes a change of the file's set as this copy's, not written yet.
    int noteChange(const std::string& parameterName, const std::string& tag, const Change& change,
        const OVChangeRule& rule, bool setsValue);

    std::string m_fileName; // full path; also the source of every value read
    bool m_userConfig; // the file settings are written into
    int m_readStamp = 0; // change stamp of the last complete read

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
