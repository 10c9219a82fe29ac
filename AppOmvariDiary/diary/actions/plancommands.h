// PlanCommands: a plan's command lines as the commands question reads them, and what this machine
// recorded about them.
#pragma once

#include "AppOmvariDiary/diary/plan/keptcommands.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Omvari {

class Diary;
class DiaryCommand;
class DiaryEntry;
class EntryCommand;
struct CommandNote;
struct OVCommandRow;

// The answers of the user on this machine live in settings of their own, by
// the plan file's path: the latest answer to the commands question, Yes or
// No with the digest of the lines it was given for, and the lines the user
// wrote in the entry editor here.  A line is known by its entry's id, the
// line as written and the words it runs, so that a plan which changes any of
// them, moves the line to another entry or gives its id to another entry is
// asked about again.  A plan without a file has nothing to be known by:
// nothing is recorded for it, and its manager keeps the answer.
namespace PlanCommands {

// The words a line of entry runs, computed as they run: each word's values
// expanded and its "$=(" parts evaluated, through kept when given (the
// results kept for the plan).  A script may give another value at each
// call: the caller keeps these words for what it shows and runs.
std::vector<std::string> wordsToRun(
    DiaryEntry& entry, const std::string& line, KeptExpressions* kept = nullptr);
// Whether line holds a "$=(" part that entry's plan may not evaluate.
bool cannotRun(const DiaryEntry& entry, const std::string& line);
// The line of entry at index, computed (wordsToRun), or, when it cannot
// run, with its "$=(" parts as written.
PlanCommand computedCommand(
    DiaryEntry& entry, int index, const std::string& line, KeptExpressions* kept = nullptr);
// The entry's command lines as written: the same split as its parsed
// commands, so the indices agree, without expanding.
std::vector<DiaryCommand> writtenCommands(const EntryCommand& commands);
// The entry as the question names it.
std::string shownEntry(const DiaryEntry& entry);
// The command lines of entry, in line order: those kept for its plan (see
// commandsOf(Diary&)), or, for an entry that is not its plan's own, computed.
std::vector<PlanCommand> commandsOf(DiaryEntry& entry);
// Every command line of the plan, by entry id and in line order, as kept
// (KeptCommands): gathered again only once the plan changed, every word of
// the gathering within one time budget, the one an open's scripts share.  A
// line whose words ran out of it says so and cannot run.  The reference
// holds until the plan's lines are gathered again.
const std::vector<PlanCommand>& commandsOf(Diary& plan);
// The line of entry at index as kept for its plan, the entry's lines
// computed first when they were not kept yet; null for an entry that is not
// its plan's own, or no such line.
const PlanCommand* keptCommand(DiaryEntry& entry, int index);
// A run of a line was recorded: it changes nothing the plan's words read,
// only which lines ran, so the lines kept at countBefore, the change count
// before the record, stand (commandsOf(DiaryEntry&) reads the run state as
// it is; the plan's list keeps the one of its gathering).
void keepAfterRun(Diary& plan, int countBefore);
// The line of commands (by entry id and in line order) at entryId and index; null if none.
const PlanCommand* findCommand(const std::vector<PlanCommand>& commands, int entryId, int index);
// A command of a question: the entry it belongs to, the program and its
// arguments as they will run, and the line as written beside them when
// that reads otherwise.  The entry of a line that cannot run says so, and why.
OVCommandRow commandRow(const PlanCommand& command, bool runsNow);
// What the commands would run, each word computed: an approval holds for
// this content only, so a script that gives another word asks again.
std::string commandsDigest(const std::vector<PlanCommand>& commands);
// The words of command as a note on it keeps them (CommandNotes::wordsKey).
std::string wordsKey(const PlanCommand& command);
// The same for written, the line of entry at index, as kept for the plan.
std::string wordsKey(DiaryEntry& entry, int index, const std::string& written);
// Whether note speaks of command, a line of entry: it was kept for the words
// the line runs now, or, kept while the line could not run, for the line as
// written with the values it reads now.
bool noteKeptFor(const CommandNote& note, DiaryEntry& entry, const PlanCommand& command);

// Whether the user wrote command, as it stands, in the entry editor on this machine.
bool isWrittenHere(const std::string& file, const PlanCommand& command);
// The same, for many lines: written holds the lines written here for the
// plan file (writtenLines), read once.
std::set<std::string> writtenLines(const std::string& file);
bool isWrittenHere(const std::set<std::string>& written, const PlanCommand& command);
// Counts the lines recorded in this process: while it stands, writtenLines
// gives what it gave.
std::uint64_t writtenLinesGeneration();
void recordWrittenHere(const std::string& file, const PlanCommand& command);
// The commands that the user did not write here: those the question asks about.
std::vector<PlanCommand> notWrittenHere(
    const std::string& file, const std::vector<PlanCommand>& commands);

// Whether the latest answer for the plan file allowed the lines of digest to run.
bool isAllowed(const std::string& file, const std::string& digest);
// From now on the lines of digest are the ones allowed for the plan file:
// this Yes takes the place of every answer given before for it.
void allow(const std::string& file, const std::string& digest);
// Whether the user answered No for the plan file, whatever the lines asked about.
bool hasRefusal(const std::string& file);
// Whether the user answered No for the plan file when asked about the lines
// of digest: a No speaks only of the lines the question showed, so lines
// that run other words now (a value they read changed, another plan took
// the file's path) are asked about again.
bool isRefused(const std::string& file, const std::string& digest);
// From now on the lines of digest are the ones refused for the plan file:
// this No takes the place of every answer given before for it, a Yes
// included, across restarts.
void refuse(const std::string& file, const std::string& digest);

} // namespace PlanCommands

} // namespace Omvari
