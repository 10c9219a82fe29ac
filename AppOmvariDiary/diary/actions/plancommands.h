// PlanCommands: a plan's command lines as the commands question reads them, and what this machine
// recorded about them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Omvari {

class Diary;
class DiaryCommand;
class DiaryEntry;
class EntryCommand;
struct OVCommandRow;

// A command line of the plan, as written and as it would run.
struct PlanCommand
{
    int entryId = 0;
    int index = 0; // among the entry's commands
    bool executed = false; // run or skipped already
    std::string entryShown; // the entry as a line of the question names it
    std::string written;
    // The program and its arguments as they run: values expanded and "$=("
    // parts evaluated, once.  What the question shows and what a Yes runs
    // are these words, never computed again in between.
    std::vector<std::string> words;
    // A "$=(" part of the line needs a script and the plan's scripts may not
    // run: words hold it as written, and the line cannot run.
    bool cannotRun = false;
};

// The answers of the user on this machine live in settings of their own, by
// the plan file's path: the digest of the lines the user allowed, the plans
// refused, and the lines the user wrote in the entry editor here.  A line
// is known by its entry's id, the line as written and the words it runs, so
// that a plan which changes any of them, moves the line to another entry or
// gives its id to another entry is asked about again.  A plan without a file
// has nothing to be known by: nothing is recorded for it, and its manager
// keeps the answer.
namespace PlanCommands {

// The words a line of entry runs, computed as they run: each word's values
// expanded and its "$=(" parts evaluated.  A script may give another value
// at each call: the caller keeps these words for what it shows and runs.
std::vector<std::string> wordsToRun(DiaryEntry& entry, const std::string& line);
// Whether line holds a "$=(" part that entry's plan may not evaluate.
bool cannotRun(const DiaryEntry& entry, const std::string& line);
// The line of entry at index, computed (wordsToRun), or, when it cannot
// run, with its "$=(" parts as written.
PlanCommand computedCommand(DiaryEntry& entry, int index, const std::string& line);
// The entry's command lines as written: the same split as its parsed
// commands, so the indices agree, without expanding.
std::vector<DiaryCommand> writtenCommands(const EntryCommand& commands);
// The entry as the question names it.
std::string shownEntry(const DiaryEntry& entry);
// The command lines of entry, in line order, each computed once; known,
// when given, is a line computed already, taken as it is.
std::vector<PlanCommand> commandsOf(DiaryEntry& entry, const PlanCommand* known = nullptr);
// Every command line of the plan, by entry id and in line order.
std::vector<PlanCommand> commandsOf(Diary& plan, const PlanCommand* known = nullptr);
// A command of a question: the entry it belongs to, the program and its
// arguments as they will run, and the line as written beside them when
// that reads otherwise.  The entry of a line that cannot run says so.
OVCommandRow commandRow(const PlanCommand& command, bool runsNow);
// What the commands would run, each word computed: an approval holds for
// this content only, so a script that gives another word asks again.
std::string commandsDigest(const std::vector<PlanCommand>& commands);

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

// Whether the lines of digest were allowed to run for the plan file.
bool isAllowed(const std::string& file, const std::string& digest);
// From now on the lines of digest are the ones allowed for the plan file.
void allow(const std::string& file, const std::string& digest);
// Whether the user answered No for the plan file.
bool isRefused(const std::string& file);
void refuse(const std::string& file);

} // namespace PlanCommands

} // namespace Omvari
