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
// form: it parts at no ";".  A last "\" makes no plain record pass for the
// escaped form, which only a record ending in "\" is.
bool isPlainRun(const std::string& run)
{
    return run.find(runEnd) == std::string::npos;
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

// The pieces of text, each followed by ";"; what follows the last ";" is none.
void appendPieces(std::vector<std::string>& runs, const std::string& text)
{
    std::size_t from = 0;
    for (std::size_t end = text.find(runEnd); end != std::string::npos;
         end = text.find(runEnd, from)) {
        runs.push_back(text.substr(from, end - from));
        from = end + 1;
    }
}

// The runs of a record that begins with openMark, then each piece that a
// version knowing only the plain form appended after its closing mark; false
// when its runs do not reach the closing mark whole, as its writer leaves them.
bool markedRuns(const std::string& record, std::vector<std::string>& runs)
{
    runs.clear();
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
        const char next = i + 1 < record.size() ? record[i + 1] : '\0';
        if (next == closing && run.empty()) {
            const std::size_t after = i + 2;
            const bool withEnd = after < record.size() && record[after] == runEnd;
            appendPieces(runs, record.substr(withEnd ? after + 1 : after));
            return true;
        }
        if (next != escape && next != escapedRunEnd)
            return false;
        run += next == escape ? escape : runEnd;
        ++i;
    }
    return false;
}

// The runs of a record of the escaped form written by the version before:
// each run with "\" before each "\" and ";" it holds, followed by ";", then
// one "\", the record's last character, which no plain record ends in.  A
// fragment before it is no run.  False when the record is not of that form:
// its escapes are not whole, or no run holds a ";" (the form was written
// only once one did).
bool escapedRuns(const std::string& record, std::vector<std::string>& runs)
{
    runs.clear();
    if (record.empty() || record.back() != escape)
        return false;
    std::string run;
    bool heldRunEnd = false;
    const std::size_t end = record.size() - 1;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = record[i];
        if (c == runEnd) {
            heldRunEnd = heldRunEnd || run.find(runEnd) != std::string::npos;
            runs.push_back(std::move(run));
            run.clear();
        } else if (c != escape) {
            run += c;
        } else if (i + 1 < end && (record[i + 1] == escape || record[i + 1] == runEnd)) {
            run += record[++i];
        } else {
            return false;
        }
    }
    return heldRunEnd;
}

} // namespace

std::vector<std::string> DiaryCommand::executedRuns(const std::string& executedCommands)
{
    std::vector<std::string> runs;
    if (startsWith(executedCommands, openMark) && markedRuns(executedCommands, runs))
        return runs;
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
        piece = runText(piece, expand);
        const bool isExecuted = executed.count(piece) != 0;
        parsed.emplace_back(std::move(piece), isExecuted, autoStart, autoEnd);
    }
    return parsed;
}

std::vector<std::string> DiaryCommand::splitWords(const std::string& line, const Expander& expand)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (quote == '"' && c == '\\' && i + 1 < line.size())
                word += line[++i];
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote runs to the end of the line.
    if (inWord)
        words.push_back(word);
    if (expand) {
        for (std::string& each : words)
            expand(each);
    }
    return words;
}

namespace {

// words as a line that splitWords parts into exactly them.
std::string lineOfWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        if (!word.empty() && word.find_first_of(" \t\n\r\"'") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        for (const char c : word) {
            if (c == '"' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace

std::string DiaryCommand::runText(const std::string& line, const Expander& expand)
{
    std::string whole = line;
    if (!expand)
        return whole;
    expand(whole);
    const std::vector<std::string> words = splitWords(line, expand);
    return splitWords(whole, {}) == words ? whole : lineOfWords(words);
}

} // namespace Omvari
