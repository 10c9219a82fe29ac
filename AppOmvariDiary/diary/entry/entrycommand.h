// EntryCommand: the commands of an entry as entered, which of them have run, and their parsed form.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

class DiaryEntry;

// Records state only: starting the programs is the planner actions' work.
// The parsed commands are rebuilt from the two texts and never stored.
class EntryCommand : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryCommand();
    EntryCommand(const EntryCommand& other);
    EntryCommand& operator=(const EntryCommand& other);
    ~EntryCommand() override;

    // "cd", "ex" and "sf", each only when not empty.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    void clear();

    const std::vector<DiaryCommand>& getCommands() const;
    const std::string& getCommandsSource() const;
    const std::string& getExecutedCommands() const;
    // One line per command, for the editor.
    std::string getCommandsText() const;
    // Whether text, the editor's lines, can be stored as they stand: the
    // stored form parts the lines at each ";", so a line holding one would
    // come back as two.  reason names the field by its label ("URLs") and
    // the first such line.
    static bool checkCommandsText(const std::string& text, std::string& reason);
    // The editor's lines, parted by line feeds (a carriage return is a
    // character of its line); parses and touches when the text changes.  Lines
    // that checkCommandsText refuses leave the commands as they were and give
    // OVErrC_InvalidValue.
    int setCommandsText(const std::string& text);
    // The stored form as is; touches when it changes and leaves the parse
    // to the entry's next calculation.
    void setCommands(const std::string& text);

    // Records command as run or skipped.  complete: every command has run
    // and the last one ends the entry.
    int runCommand(const std::string& command, bool& complete);
    // When runs were recorded since it was last kept, writes the record of
    // what ran into the plan's files as it stands, in a step of its own that
    // Undo and Redo pass over: a program that ran stays run, whatever step its
    // run was part of is taken back.  A record made anew (the move to the next
    // occurrence, a Clear) is the change of its step, which Undo takes back.
    int keepRecordInPlace();
    // keepRecordInPlace for each of entries, entries of plan, in one write
    // for all of them, which reads nothing of the plan's files: its cost
    // follows the entries, not the plan.
    static int keepRecordsInPlace(OVDatabase& plan, const std::vector<DiaryEntry*>& entries);
    // Before the programs of lines start: writes into the plan's files, in
    // one write for all of them, the record of what ran of each entry with
    // the run texts given for it marked as about to run
    // (DiaryCommand::recordAboutToRun), so that a crash before their runs
    // are kept asks about each instead of running it again.  The records held
    // stay as they are, and count as not kept until keepRecordsInPlace
    // writes them, which ends the doubt.
    using AboutToRun = std::vector<std::pair<DiaryEntry*, std::vector<std::string>>>;
    static int keepAboutToRunInPlace(OVDatabase& plan, const AboutToRun& entries);
    // Forgets that command has run.
    int clearCommand(const std::string& command);
    // Every command open again (the entry moved to its next occurrence).
    int resetCommands();
    // How often a failed run of the line as written (before expansion) was
    // settled, by running it again or skipping it.  Kept in the plan, so that
    // the step that settles it holds the settling, and its Undo takes it back.
    int settledRuns(const std::string& written) const;
    // Counts one more settling of the line's failed run; touches.
    void settleFailedRun(const std::string& written);
    // Rebuilds the parsed commands, expanding variables through the entry.
    int parseCommands();
    // The text a run of written, a line of entry as written, is recorded by
    // (DiaryCommand::runText), with entry's values as they are now.
    static std::string runTextOf(DiaryEntry& entry, const std::string& written);

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    struct Impl;
    // Records command as run in the parse as it stands.
    void markRun(const std::string& command);
    // Touches the entry; a parse that held before still holds after.
    void touchParsed();
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
