// CommandNotes: the commands of a plan that did not run as asked on this machine, held back by a
// No or ended with an error, kept until they run or the user skips them.
#pragma once

#include <map>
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
};

// The notes live in a setting of this machine, by the plan file's path, so
// that they outlast another task's Yes, the plan's reopening and the next
// run of the program; a plan without a file keeps them for this run.  A
// note is known by its entry's id and its line as written: a line that the
// plan changes since is another command, and the old line's note no longer
// applies.
namespace CommandNotes {

// A plan file's notes, each by its line's key.
using Notes = std::map<std::string, CommandNote>;
// The plan file's notes, read once for many lines.
Notes read(const std::string& file);
// The note on written, a command line of the entry; null when it has none.
const CommandNote* find(const Notes& notes, int entryId, const std::string& written);
// Takes the note, in place of the line's note before it.
void record(
    const std::string& file, int entryId, const std::string& written, const CommandNote& note);
// The same for many lines of the entry, the setting written once.
void record(const std::string& file, int entryId, const std::vector<std::string>& lines,
    const CommandNote& note);
// The line ran, or the user skipped it: its note goes.
void forget(const std::string& file, int entryId, const std::string& written);

} // namespace CommandNotes

} // namespace Omvari
