// CommandConsent: what the user's own edits allow of a plan's commands, and which commands wait
// for the user's Yes.
#pragma once

#include "AppOmvariDiary/diary/actions/commandnotes.h"

#include <string>
#include <vector>

namespace Omvari {

class Diary;
class DiaryEntry;
struct PlanCommand;
struct OVCommandRow;

// Taken when the entry editor opens on an entry, kept until its OK: the
// command lines the user writes there are the user's own, and run without
// the commands question, on this machine only.  Lines the editor did not
// change stay as they were: a received plan's lines are still asked about.
class WrittenCommands
{
public:
    WrittenCommands(Diary& plan, DiaryEntry& entry);

    // At the editor's OK, the edit in the entry: each command line of entry
    // that was not there as the editor opened is recorded as written here,
    // with its entry, as written and the words it runs.  When the plan's
    // other commands were allowed as the editor opened, and only this
    // entry's changed, what they are now stays allowed (the user changed or
    // removed an allowed line).  Cancel calls nothing.
    void allow(Diary& plan, DiaryEntry& entry) const;

private:
    WrittenCommands(
        const std::string& file, const std::vector<PlanCommand>& commands, DiaryEntry& entry);

    std::string m_file; // the plan file as the editor opened
    std::vector<std::string> m_lines; // the entry's lines as written then
    std::string m_elsewhere; // the digest of the other entries' commands then
    bool m_allowed = false; // whether every command the question asks about was allowed then
};

// The commands of an entry that did not run as asked, and why: those held
// back, that a run asked for, or would ask for, while the plan's commands
// might not run, and those whose program ended with an error.
struct HeldBackCommands
{
    enum Reason {
        None, // nothing held back
        CommandsRefused, // the user answered No when asked about the plan's lines as they are
        ScriptsRefused, // the user answered No to the plan's scripts when it opened
        HeldBefore, // held back when asked for; the plan's commands may run now
    };
    Reason reason = None; // why the first heldBack commands wait
    bool allowedNow = false; // with HeldBefore: they run without the commands question
    // The lines of the entry held back, then those whose program failed, numbered from 1.
    std::vector<OVCommandRow> commands;
    std::vector<int> indices; // of each of commands, its index among the entry's commands
    std::size_t heldBack = 0;
    // With HeldBefore, of each of the first heldBack commands, why it did not
    // run when it was to run, as its note tells; those of one reason follow
    // one another, in line order.
    std::vector<CommandNote::Held> why;
    std::vector<CommandNote> failures; // for each command after the first heldBack, in order
};

// The entry's commands that did not run as asked: held back while the
// plan's refusal on this machine holds or since a run was asked for (until
// they run or the user skips them), and those whose program failed (until
// they run again).
HeldBackCommands heldBackCommands(Diary& plan, DiaryEntry& entry);

// Whether the program of the entry's command index failed the last time it
// ran, running the words it runs now: the command counts as not run for
// running and skipping it.
bool lastRunFailed(const std::string& file, const DiaryEntry& entry, int index);

// The keys of the entry's lines that have run in the plan and hold a note
// that speaks only while its line is open; taken before a step.
std::vector<std::string> ranLinesWithOpenNotes(const std::string& file, const DiaryEntry& entry);
// After the step: of the lines ranBefore, those that the step opened again
// (Clear Command, the next occurrence of a repeat) lose their notes, which
// told of an earlier asking.  Undo and Redo are no such step: they move the
// notes' lines back and forth, and the notes with them.
void dropNotesOfReopened(
    const std::string& file, const DiaryEntry& entry, const std::vector<std::string>& ranBefore);

} // namespace Omvari
