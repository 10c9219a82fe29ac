// CommandNotes: the commands of a plan that did not run as asked on this machine, held back by a
// No or ended with an error, kept until they run or the user skips them.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Omvari {

// What happened to one command line of an entry that did not run as asked.
struct CommandNote
{
    enum Kind {
        HeldBack, // a run was asked for while the plan's commands might not run
        Failed, // its program did not start, crashed or ended with a non-zero exit code
    };
    Kind kind = HeldBack;
    std::string outcome; // Failed: how it ended, in words ("ended with exit code 1")
    std::string errorHead; // Failed: the head of its error output, as the program wrote it
    // Failed: its program did not start, so that the line stays open in the plan.
    bool notStarted = false;
    // Failed: how often the plan had settled a failed run of the line when
    // this run began (EntryCommand::settledRuns).  The note names the line
    // while the plan's count is still that: the step that runs the line again
    // or skips it counts one more, and its Undo brings the note back.
    int settledAt = 0;

    // Whether the note speaks only while its line has not run in the plan:
    // those of a line that the plan has not recorded as run, held back or
    // whose program did not start.
    bool whileOpen() const { return kind == HeldBack || notStarted; }
    // Whether the note names the line, which has run in the plan or not and
    // whose failed runs the plan has settled settled times: a failed program
    // that ended names its line until it runs again or is skipped, the others
    // while it is open.
    bool names(bool ran, int settled) const { return whileOpen() ? !ran : settledAt == settled; }
    // Whether the line ran, its program ended badly and the plan has not
    // settled that run since: Run All Commands runs it again.
    bool failedAfterRun(int settled) const
    {
        return kind == Failed && !whileOpen() && settledAt == settled;
    }
};

// The notes live on this machine, in a small record per plan file beside
// the user's parameter file, so that they outlast another task's Yes, the
// plan's reopening and the next run of the program, and a note costs what
// its own plan's notes cost; a plan without a file keeps them for this run.
// A note is known by its entry's id and its line as written: a line that the
// plan changes since is another command, and the old line's note no longer
// applies.  A held-back note speaks only while its line has not run in the
// plan, so that Undo and Redo of the step that ran or skipped the line bring
// the note back and take it away; it goes when a later step opens the line
// again (Clear Command, the next occurrence of a repeat).  A failed note
// stays when the line runs again or is skipped: the plan counts that step's
// settling of it (CommandNote::settledAt), and the note speaks again when
// the step is undone.
namespace CommandNotes {

// Beyond this many plan files with notes, the records of plan files that no
// longer exist are dropped when another plan file's record is made.
constexpr std::size_t keptPlanFiles = 100;

// A plan file's notes, each by its line's key.
using Notes = std::map<std::string, CommandNote>;
// The key of written, a command line of the entry entryId.
std::string lineKey(int entryId, const std::string& written);
// The plan file's notes, read once for many lines.
Notes read(const std::string& file);
// The note on written, a command line of the entry; null when it has none.
const CommandNote* find(const Notes& notes, int entryId, const std::string& written);
// Takes the note, in place of the line's note before it; a held-back note
// leaves a failed one as it is: the line stays named as failed, and Run All
// Commands reaches it, until it runs well or is skipped.
void record(
    const std::string& file, int entryId, const std::string& written, const CommandNote& note);
// Held-back notes for many lines of many entries, by entry id, the record written once.
void recordHeldBack(const std::string& file, const std::map<int, std::vector<std::string>>& lines);
// Drops the notes that speak while their line is open, of the lines keyed
// by lineKey of one plan file: a later step opened those lines again.
void forgetHeldBack(const std::string& file, const std::vector<std::string>& keys);
// The plan file from now on also holds the notes of from (Save As).
void copy(const std::string& from, const std::string& to);
// For a plan file without notes, opened from another place: the notes of a
// plan file that no longer exists whose every line the plan holds (lineKeys,
// by lineKey) move to file.  Once per file and run; lineKeys is called only
// when such a record may exist.
void followMove(const std::string& file, const std::function<std::set<std::string>()>& lineKeys);

} // namespace CommandNotes

} // namespace Omvari
