// DiaryCommand: parsing of an entry's command text and the run state of each command.
#include "AppOmvariDiary/diary/entry/diarycommand.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Omvari {

namespace {

const char* const autoStartWord = "AUTOSTART";
const char* const autoEndWord = "AUTOEND";

// The leading integer of text as the C library reads it; 0 when there is none.
long leadingNumber(const std::string& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

// Applies one marker piece (it begins with "@") to the two flags.
void applyMarker(const std::string& piece, bool& autoStart, bool& autoEnd)
{
    const std::string::size_type equals = piece.find('=');
    if (equals != std::string::npos) {
        const std::string word = piece.substr(1, equals - 1);
        const bool on = leadingNumber(piece.substr(equals + 1)) != 0;
        if (word == autoStartWord)
            autoStart = on;
        else if (word == autoEndWord)
            autoEnd = on;
        return;
    }
    const std::string::size_type blank = piece.find(' ');
    const std::string word = piece.substr(1, blank == std::string::npos ? blank : blank - 1);
    if (word == autoStartWord)
        autoStart = true;
    else if (word == autoEndWord)
        autoEnd = true;
}

} // namespace

DiaryCommand::DiaryCommand(std::string command, bool executed, bool autoStart, bool autoEnd)
    : m_command(std::move(command))
    , m_executed(executed)
    , m_autoStart(autoStart)
    , m_autoEnd(autoEnd)
{
}

DiaryCommand::~DiaryCommand() = default;

std::ostream& DiaryCommand::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryCommand", os, indent);
    OV_DUMP(d, m_command);
    OV_DUMP(d, m_executed);
    OV_DUMP(d, m_autoStart);
    OV_DUMP(d, m_autoEnd);
    return os;
}

namespace {

constexpr char runEnd = ';'; // follows each run
constexpr char escape = '\\'; // begins a mark, or stands for a character of a run
const std::string openMark = "\\<;"; // begins a record of the marked form
const std::string closeMark = "\\>;"; // ends its runs
constexpr char escapedRunEnd = ':'; // after the escape, a ";" of a run
constexpr char closing = '>'; // after the escape, the closing mark

bool startsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

// Whether run, followed by ";", reads back as itself in a record of the plain
// form: it parts at no ";", and no "\" before the ";" after it makes the
// record pass for the escaped form written before the marked one.
bool isPlainRun(const std::string& run)
{
    return run.find(runEnd) == std::string::npos && (run.empty() || run.back() != escape);
}

// Whether runs, as the plain form writes them, read back as themselves: the
// text also must not begin with the marked form's mark.
bool writesPlain(const std::vector<std::string>& runs)
{
    return std::all_of(runs.begin(), runs.end(), isPlainRun)
        && (runs.empty() || runs.front() + runEnd != openMark);
}

void appendMarked(std::string& record, const std::string& run)
{
    for (const char c : run) {
        if (c == escape)
            record += { escape, escape };
        else if (c == runEnd)
            record += { escape, escapedRunEnd };
        else
            record += c;
    }
    record += runEnd;
}

// What an older version appended after a record's runs, from its closing mark
// on: one run, up to the last ";".  Such a version appends each run followed
// by ";" and a run may hold ";" itself: where two of its runs part cannot be
// told, and a piece of one run must not count as run.
void appendTail(std::vector<std::string>& runs, const std::string& record, std::size_t from)
{
    const std::size_t last = record.rfind(runEnd);
    if (last != std::string::npos && last >= from)
        runs.push_back(record.substr(from, last - from));
}

// The runs of a record of the marked form, which begins with openMark.
std::vector<std::string> markedRuns(const std::string& record)
{
    std::vector<std::string> runs;
    std::string run;
    for (std::size_t i = openMark.size(); i < record.size(); ++i) {
        const char c = record[i];
        if (c == runEnd) {
            runs.push_back(std::move(run));
            run.clear();
            continue;
        }
        if (c != escape) {
            run += c;
            continue;
        }
        // A run cut short, or damaged, ends the runs: no piece of it is a run.
        const char next = i + 1 < record.size() ? record[i + 1] : '\0';
        if (next == closing) {
            const std::size_t after = i + 2;
            const bool withEnd = after < record.size() && record[after] == runEnd;
            appendTail(runs, record, withEnd ? after + 1 : after);
            break;
        }
        if (next != escape && next != escapedRunEnd)
            break;
        run += next == escape ? escape : runEnd;
        ++i;
    }
    return runs;
}

// The runs of a record of the escaped form written before the marked one:
// each run with "\" before each "\" and ";" it holds, followed by ";", then
// one "\"; what an older version appended after that "\" is one run.  Such a
// record was written only once a run held ";": one without a whole run that
// does is not of that form, and false is returned.  Its closing "\" is the
// last "\" that begins a run or no escape (one after a piece of a run: the
// piece is none); where a "\" could begin a run either way, reading it as the
// closing makes no run of what an older version appended.
bool escapedRuns(const std::string& record, std::vector<std::string>& runs)
{
    runs.clear();
    std::string run;
    bool runStart = true;
    bool runHoldsEnd = false; // the run being read holds a ";"
    bool heldRunEnd = false; // a whole run before holds a ";"
    std::size_t closedRuns = 0;
    std::size_t tail = std::string::npos;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == runEnd) {
            heldRunEnd = heldRunEnd || runHoldsEnd;
            runs.push_back(std::move(run));
            run.clear();
            runStart = true;
            runHoldsEnd = false;
            continue;
        }
        if (c != escape) {
            run += c;
            runStart = false;
            continue;
        }
        const char next = i + 1 < record.size() ? record[i + 1] : '\0';
        const bool escapes = next == escape || next == runEnd;
        if ((runStart || !escapes) && heldRunEnd) {
            closedRuns = runs.size();
            tail = i + 1;
        }
        if (!escapes)
            break;
        runHoldsEnd = runHoldsEnd || next == runEnd;
        run += next;
        runStart = false;
        ++i;
    }
    if (tail == std::string::npos)
        return false;
    runs.resize(closedRuns);
    appendTail(runs, record, tail);
    return true;
}

} // namespace

std::vector<std::string> DiaryCommand::executedRuns(const std::string& executedCommands)
{
    if (startsWith(executedCommands, openMark))
        return markedRuns(executedCommands);
    std::vector<std::string> runs;
    if (escapedRuns(executedCommands, runs))
        return runs;
    return splitText(executedCommands, runEnd);
}

std::string DiaryCommand::executedRecord(const std::vector<std::string>& runs)
{
    std::string record;
    if (writesPlain(runs)) {
        for (const std::string& run : runs)
            record += run + runEnd;
        return record;
    }
    record = openMark;
    for (const std::string& run : runs)
        appendMarked(record, run);
    return record + closeMark;
}

bool DiaryCommand::isWholeRecord(const std::string& executedCommands)
{
    return executedRecord(executedRuns(executedCommands)) == executedCommands;
}

namespace {

// The record of the runs of record, then run.
std::string recordWith(const std::string& record, const std::string& run)
{
    std::vector<std::string> runs = DiaryCommand::executedRuns(record);
    runs.push_back(run);
    return DiaryCommand::executedRecord(runs);
}

} // namespace

void DiaryCommand::appendExecuted(std::string& executedCommands, const std::string& command)
{
    if (isWholeRecord(executedCommands))
        appendToWholeRecord(executedCommands, command);
    else
        executedCommands = recordWith(executedCommands, command);
}

void DiaryCommand::appendToWholeRecord(std::string& executedCommands, const std::string& command)
{
    if (startsWith(executedCommands, openMark)) {
        executedCommands.resize(executedCommands.size() - closeMark.size());
        appendMarked(executedCommands, command);
        executedCommands += closeMark;
        return;
    }
    // The plain form goes on while the runs with command still write it.
    if (isPlainRun(command) && (!executedCommands.empty() || command + runEnd != openMark))
        executedCommands += command + runEnd;
    else
        executedCommands = recordWith(executedCommands, command);
}

bool DiaryCommand::isInExecuted(const std::string& text, const std::string& executedCommands)
{
    const std::vector<std::string> runs = executedRuns(executedCommands);
    return std::find(runs.begin(), runs.end(), text) != runs.end();
}

DiaryCommand::ExecutedSet DiaryCommand::executedSet(const std::string& executedCommands)
{
    ExecutedSet executed;
    for (std::string& run : executedRuns(executedCommands))
        executed.insert(std::move(run));
    return executed;
}

std::vector<DiaryCommand> DiaryCommand::parse(
    const std::string& commands, const std::string& executedCommands, const Expander& expand)
{
    return parse(commands, executedSet(executedCommands), expand);
}

std::vector<DiaryCommand> DiaryCommand::parse(
    const std::string& commands, const ExecutedSet& executed, const Expander& expand)
{
    std::vector<DiaryCommand> parsed;
    bool autoStart = false;
    bool autoEnd = false;
    for (std::string piece : splitText(commands, ';')) {
        cleanWhitespace(piece, true, true, true, true);
        if (!piece.empty() && piece[0] == '@') {
            applyMarker(piece, autoStart, autoEnd);
            continue;
        }
        if (expand)
            expand(piece);
        const bool isExecuted = executed.count(piece) != 0;
        parsed.emplace_back(std::move(piece), isExecuted, autoStart, autoEnd);
    }
    return parsed;
}

} // namespace Omvari
