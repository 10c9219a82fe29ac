// DiaryCommand: parsing of an entry's command text and the run state of each command.
#include "AppOmvariDiary/diary/entry/diarycommand.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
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

// The runs of a record that begins with openMark, and from firstPlain on the
// pieces appended after its closing mark; false when its runs do not reach
// the closing mark whole, which its writer always puts.
bool markedRuns(const std::string& record, std::vector<std::string>& runs, std::size_t& firstPlain)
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
            firstPlain = runs.size();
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

// The pieces that text, a piece of the plain form, parts into.
std::vector<std::string> piecesOf(const std::string& text)
{
    std::vector<std::string> pieces;
    appendPieces(pieces, text + runEnd);
    return pieces;
}

} // namespace

std::vector<std::string> DiaryCommand::executedRuns(
    const std::string& executedCommands, std::size_t* firstPlain)
{
    std::vector<std::string> runs;
    std::size_t plainFrom = 0;
    if (!(startsWith(executedCommands, openMark)
            && markedRuns(executedCommands, runs, plainFrom))) {
        if (escapedRuns(executedCommands, runs))
            plainFrom = runs.size();
        else
            runs = splitText(executedCommands, runEnd);
    }
    if (firstPlain)
        *firstPlain = plainFrom;
    return runs;
}

std::vector<bool> DiaryCommand::linesRun(const std::vector<std::string>& keys,
    const std::vector<std::string>& runs, std::size_t firstPlain, std::vector<bool>* unsure)
{
    firstPlain = std::min(firstPlain, runs.size());
    const std::unordered_set<std::string> sure(runs.begin(), runs.begin() + firstPlain);
    // Where each piece of the plain form stands, by its text.
    std::unordered_multimap<std::string, std::size_t> at;
    for (std::size_t i = firstPlain; i < runs.size(); ++i)
        at.emplace(runs[i], i);
    // Each distinct key, and the places that hold it whole: pieces in a row
    // that its ";" part it into.
    std::unordered_map<std::string, std::size_t> distinct;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> places;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    constexpr std::size_t many = static_cast<std::size_t>(-2);
    std::vector<std::size_t> coveredBy(runs.size(), none);
    for (const std::string& key : keys) {
        const auto added = distinct.emplace(key, places.size());
        if (!added.second)
            continue;
        const std::size_t k = places.size();
        places.emplace_back();
        const std::vector<std::string> pieces = piecesOf(key);
        const auto firsts = at.equal_range(pieces.front());
        for (auto first = firsts.first; first != firsts.second; ++first) {
            const std::size_t from = first->second;
            if (runs.size() - from < pieces.size()
                || !std::equal(pieces.begin(), pieces.end(), runs.begin() + from))
                continue;
            places[k].emplace_back(from, from + pieces.size());
            for (std::size_t i = from; i < from + pieces.size(); ++i)
                coveredBy[i] = coveredBy[i] == none || coveredBy[i] == k ? k : many;
        }
    }
    std::vector<bool> run;
    for (const std::string& key : keys) {
        const std::size_t k = distinct.at(key);
        const auto alone = [&](const std::pair<std::size_t, std::size_t>& place) {
            for (std::size_t i = place.first; i < place.second; ++i) {
                if (coveredBy[i] != k)
                    return false;
            }
            return true;
        };
        // A key holding ";" was written as a run of the plain form only by a
        // version that parted it so: its pieces tell nothing for sure.
        const bool whole = key.find(runEnd) == std::string::npos
            && std::any_of(places[k].begin(), places[k].end(), alone);
        run.push_back(sure.count(key) != 0 || whole);
    }
    if (unsure) {
        unsure->assign(runs.size(), false);
        for (std::size_t i = firstPlain; i < runs.size(); ++i)
            (*unsure)[i] = coveredBy[i] == many;
    }
    return run;
}

std::string DiaryCommand::executedRecord(const std::vector<std::string>& runs, bool marked)
{
    std::string record;
    if (!marked && writesPlain(runs)) {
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
std::string recordWith(const std::string& record, const std::string& run, bool marked)
{
    std::vector<std::string> runs = DiaryCommand::executedRuns(record);
    runs.push_back(run);
    return DiaryCommand::executedRecord(runs, marked);
}

} // namespace

void DiaryCommand::appendExecuted(std::string& executedCommands, const std::string& command)
{
    if (isWholeRecord(executedCommands))
        appendToWholeRecord(executedCommands, command);
    else
        executedCommands = recordWith(executedCommands, command, false);
}

void DiaryCommand::appendToWholeRecord(
    std::string& executedCommands, const std::string& command, bool marked)
{
    if (startsWith(executedCommands, openMark)) {
        executedCommands.resize(executedCommands.size() - closeMark.size());
        appendMarked(executedCommands, command);
        executedCommands += closeMark;
        return;
    }
    // The plain form goes on while the runs with command still write it.
    if (!marked && isPlainRun(command)
        && (!executedCommands.empty() || command + runEnd != openMark))
        executedCommands += command + runEnd;
    else
        executedCommands = recordWith(executedCommands, command, marked);
}

bool DiaryCommand::isInExecuted(const std::string& text, const std::string& executedCommands)
{
    std::size_t firstPlain = 0;
    const std::vector<std::string> runs = executedRuns(executedCommands, &firstPlain);
    return linesRun({ text }, runs, firstPlain).front();
}

std::vector<DiaryCommand> DiaryCommand::parse(
    const std::string& commands, const std::string& executedCommands, const Expander& expand)
{
    std::size_t firstPlain = 0;
    const std::vector<std::string> runs = executedRuns(executedCommands, &firstPlain);
    return parse(commands, runs, firstPlain, expand);
}

std::vector<DiaryCommand> DiaryCommand::parse(const std::string& commands,
    const std::vector<std::string>& runs, std::size_t firstPlain, const Expander& expand,
    std::vector<bool>* unsure)
{
    std::vector<DiaryCommand> parsed;
    std::vector<std::string> keys;
    bool autoStart = false;
    bool autoEnd = false;
    for (std::string piece : splitText(commands, ';')) {
        cleanWhitespace(piece, true, true, true, true);
        if (!piece.empty() && piece[0] == '@') {
            applyMarker(piece, autoStart, autoEnd);
            continue;
        }
        keys.push_back(runText(piece, expand));
        parsed.emplace_back(keys.back(), false, autoStart, autoEnd);
    }
    const std::vector<bool> run = linesRun(keys, runs, firstPlain, unsure);
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        if (run[k])
            parsed[k].markExecuted();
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
