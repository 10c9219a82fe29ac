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
    // Why a held-back line did not run when it was to run.
    enum Held {
        NotAllowed, // the plan's commands or scripts were not allowed, nobody was asked
        Refused, // the user answered No to the commands question
        RanOut, // a word of it is computed by a script that ran out of time or memory
        AfterUnrun, // it starts automatically after a line of its entry that did not run
        // The plan's commands were allowed, but it may have run already (the record of what
        // ran may name a run of it that cannot be told apart from another's, or kept it as
        // about to run), and nobody was there to ask (the last reason).
        InDoubt,
    };
    Kind kind = HeldBack;
    Held held = NotAllowed; // HeldBack: why
    std::string outcome; // Failed: how it ended, in words ("ended with exit code 1")
    std::string errorHead; // Failed: the head of its error output, as the program wrote it
    // Failed: its program did not start, so that the line stays open in the plan.
    bool notStarted = false;
    // Failed: how often the plan had settled a failed run of the line when
    // this run began (EntryCommand::settledRuns).  The note names the line
    // while the plan's count is still that: the step that runs the line again
    // or skips it counts one more, and its Undo brings the note back.
    int settledAt = 0;
    // The words the line ran, or was to run, when it was noted, as
    // CommandNotes::wordsKey keeps them: what the user was asked about.
    // Empty in a note written before notes kept them.
    std::string words;

    // Whether the note was kept for a line that runs words (CommandNotes::wordsKey)
    // now: a note speaks only of the words it was kept for.  A note written
    // before notes kept their words speaks for any.
    bool keptFor(const std::string& runs) const { return words.empty() || words == runs; }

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
// applies.  It keeps the words the line was to run too, so that the record
// of a plan file that is gone goes to another plan file only where the same
// lines run the same words (followMove).  A held-back note speaks only
// while its line has not run in the plan, so that Undo and Redo of the step
// that ran or skipped the line bring the note back and take it away; it goes
// when a later step opens the line again (Clear Command, the next occurrence
// of a repeat).  A failed note stays when the line runs again or is skipped:
// the plan counts that step's settling of it (CommandNote::settledAt), and
// the note speaks again when the step is undone.
namespace CommandNotes {

// Beyond this many plan files with notes, the records of plan files that no
// longer exist are dropped when another plan file's record is made.
constexpr std::size_t keptPlanFiles = 100;
// The largest record read or written.  A note takes about 1.3 KB: its key
// and its words' digest (129 bytes), its kind, how its program ended in a
// few words and the head of its error output, which the process manager
// keeps to 1 KiB.  So 64 MiB hold some 50,000 failed notes or 400,000
// held-back ones, far beyond the command lines of any plan run from here.
// No larger record is written (its notes are kept for this run only, as
// where the folder cannot be written), so a larger file is none of ours.
constexpr std::size_t maxRecordBytes = 64u << 20;

// A plan file's notes, each by its line's key.
using Notes = std::map<std::string, CommandNote>;
// The key of written, a command line of the entry entryId.
std::string lineKey(int entryId, const std::string& written);
// The words a line runs as a note keeps them: a digest of each word and of
// whether the line can run (a line that cannot shows its words as written).
std::string wordsKey(const std::vector<std::string>& words, bool canRun);
// A command line of an entry as a held-back note keeps it.
struct NotedLine
{
    std::string written; // the line as written
    std::string words; // what it was to run (wordsKey)
    CommandNote::Held held = CommandNote::NotAllowed; // why it did not run
};
// The plan file's notes, read once for many lines.
Notes read(const std::string& file);
// The note on written, a command line of the entry; null when it has none.
const CommandNote* find(const Notes& notes, int entryId, const std::string& written);
// The same, only when the note was kept for the words the line runs now
// (wordsKey): a line whose words changed since is not what the note tells of.
const CommandNote* find(
    const Notes& notes, int entryId, const std::string& written, const std::string& words);
// Takes the note, in place of the line's note before it; a held-back note
// leaves a failed one of the same words as it is: the line stays named as
// failed, and Run All Commands reaches it, until it runs well or is skipped.
void record(
    const std::string& file, int entryId, const std::string& written, const CommandNote& note);
// Held-back notes for many lines of many entries, by entry id, the record written once.
void recordHeldBack(const std::string& file, const std::map<int, std::vector<NotedLine>>& lines);
// Drops the notes that speak while their line is open, of the lines keyed
// by lineKey of one plan file: a later step opened those lines again.
void forgetHeldBack(const std::string& file, const std::vector<std::string>& keys);
// The plan file from now on also holds the notes of from (Save As).
void copy(const std::string& from, const std::string& to);
// The key by which a plan's line is matched with a note of a record that
// followMove may take over: its lineKey and the words it runs (wordsKey).
std::string movedLineKey(const std::string& lineKey, const std::string& words);
// For a plan file without notes, opened from another place: the notes of a
// plan file that no longer exists move to file when the plan holds every
// line they name, each running the words it was noted for (lines, by
// movedLineKey), and it may take them over (takesOver, given the path of
// the plan file that is gone).  A note written before notes kept their
// words matches no line.  Once per file and run; lines and takesOver are
// called only when such a record may exist.
void followMove(const std::string& file, const std::function<std::set<std::string>()>& lines,
    const std::function<bool(const std::string&)>& takesOver);

} // namespace CommandNotes

} // namespace Omvari
