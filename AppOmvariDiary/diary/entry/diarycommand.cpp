// DiaryCommand: parsing of an entry's command text and the run state of each command.
#include "AppOmvariDiary/diary/entry/diarycommand.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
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
// form, here and to the version before, which reads a record passing for the
// escaped form as that: it parts at no ";", and no "\" before the ";" after
// it makes the record pass for the escaped form.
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

using Reading = DiaryCommand::RecordReading;

// The pieces of text each followed by ";", as its writer leaves each run.
// What follows the last ";" is a run cut short or none: no piece of it is a
// run, and it goes to fragment.
std::vector<std::string> endedPieces(const std::string& text, std::string& fragment)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t end = text.find(runEnd); end != std::string::npos;
         end = text.find(runEnd, from)) {
        pieces.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    fragment = text.substr(from);
    return pieces;
}

// What a version knowing only the plain form appended after a form's last run:
// each run followed by ";", though a run may hold ";" itself.  One piece is one
// run; where there are more, which of them a run joins cannot be told, and each
// piece, and all of them joined, is doubtful.
void readAppended(const std::string& text, Reading& reading)
{
    std::string fragment;
    std::vector<std::string> pieces = endedPieces(text, fragment);
    if (!fragment.empty())
        reading.doubtful.push_back(fragment);
    if (pieces.size() == 1) {
        reading.runs.push_back(std::move(pieces.front()));
        return;
    }
    if (pieces.size() > 1)
        reading.doubtful.push_back(text.substr(0, text.rfind(runEnd)));
    for (std::string& piece : pieces)
        reading.doubtful.push_back(std::move(piece));
}

// The runs of a record that begins with openMark, then what a version knowing
// only the plain form appended after its closing mark, which begins at
// closeAt; false when its runs do not reach the closing mark whole, as its
// writer leaves them.
bool readMarked(const std::string& record, Reading& reading, std::size_t* closeAt = nullptr)
{
    std::string run;
    for (std::size_t i = openMark.size(); i < record.size(); ++i) {
        const char c = record[i];
        if (c == runEnd) {
            reading.runs.push_back(std::move(run));
            run.clear();
            continue;
        }
        if (c != escape) {
            run += c;
            continue;
        }
        const char next = i + 1 < record.size() ? record[i + 1] : '\0';
        if (next == closing && run.empty()) {
            if (closeAt)
                *closeAt = i;
            const std::size_t after = i + 2;
            const bool withEnd = after < record.size() && record[after] == runEnd;
            readAppended(record.substr(withEnd ? after + 1 : after), reading);
            return true;
        }
        if (next != escape && next != escapedRunEnd)
            return false;
        run += next == escape ? escape : runEnd;
        ++i;
    }
    return false;
}

// A place where the escaped form written two versions ago may close, with
// what an older version appended after it: the count of its runs before, and
// where the appended text begins.
struct Closing
{
    std::size_t runs;
    std::size_t from;
};

// The record read as the escaped form: each run with "\" before each "\" and
// ";" it holds, followed by ";", then one "\" that closes it.  Its writer
// wrote it only once a run held ";", and closed it after a whole run, the
// record's last character until an older version appended after it.  True
// where the record is that form, ending in its closing (what follows its last
// whole run is none); otherwise closings holds each "\"
// after a whole run, a run holding ";" among those before, at which it may
// close before older appends.
bool readEscaped(
    const std::string& record, std::vector<std::string>& runs, std::vector<Closing>& closings)
{
    std::string run;
    bool runStart = true;
    bool heldRunEnd = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == runEnd) {
            heldRunEnd = heldRunEnd || run.find(runEnd) != std::string::npos;
            runs.push_back(std::move(run));
            run.clear();
            runStart = true;
            continue;
        }
        if (c != escape) {
            run += c;
            runStart = false;
            continue;
        }
        // The record's last "\" closes it, after a fragment of a run too (none).
        if (heldRunEnd && i + 1 == record.size())
            return true;
        if (runStart && heldRunEnd)
            closings.push_back({ runs.size(), i + 1 });
        const char next = i + 1 < record.size() ? record[i + 1] : '\0';
        if (next != escape && next != runEnd)
            return false;
        run += next;
        runStart = false;
        ++i;
    }
    return false;
}

// A record of the plain form, or of the escaped form followed by what an older
// version appended: a plain record whose run ends in "\" and another begins
// with one reads as either.  A run counts only where every reading holds it;
// what one reading holds and another does not is doubtful.
Reading readPlain(const std::string& record, std::vector<std::string> escaped,
    const std::vector<Closing>& closings)
{
    Reading reading;
    std::string fragment;
    std::vector<std::string> pieces = endedPieces(record, fragment);
    if (!fragment.empty())
        reading.doubtful.push_back(std::move(fragment));
    if (closings.empty()) {
        reading.runs = std::move(pieces);
        return reading;
    }
    // Each closing is a reading: the escaped runs before it, then the one run
    // appended after it, where one alone was.  A run is in every reading that
    // closes after its first escaped place; those closing before it must have
    // it as their appended run.
    std::unordered_map<std::string, std::size_t> firstEscaped;
    for (std::size_t k = escaped.size(); k-- > 0;)
        firstEscaped[escaped[k]] = k;
    std::vector<Reading> appended(closings.size());
    for (std::size_t c = 0; c < closings.size(); ++c)
        readAppended(record.substr(closings[c].from), appended[c]);
    const auto inEveryReading = [&](const std::string& piece) {
        const auto found = firstEscaped.find(piece);
        const std::size_t first = found == firstEscaped.end() ? escaped.size() : found->second;
        for (std::size_t c = 0; c < closings.size() && closings[c].runs <= first; ++c) {
            if (appended[c].runs.size() != 1 || appended[c].runs.front() != piece)
                return false;
        }
        return true;
    };
    for (std::string& piece : pieces)
        (inEveryReading(piece) ? reading.runs : reading.doubtful).push_back(std::move(piece));
    for (std::string& run : escaped)
        reading.doubtful.push_back(std::move(run));
    for (Reading& each : appended) {
        for (std::vector<std::string>* list : { &each.runs, &each.doubtful })
            reading.doubtful.insert(reading.doubtful.end(), list->begin(), list->end());
    }
    return reading;
}

} // namespace

DiaryCommand::RecordReading DiaryCommand::readRecord(const std::string& executedCommands)
{
    RecordReading reading;
    if (startsWith(executedCommands, openMark)) {
        reading.marked = readMarked(executedCommands, reading);
        if (reading.marked)
            return reading;
        reading = {};
    }
    std::vector<std::string> escaped;
    std::vector<Closing> closings;
    if (readEscaped(executedCommands, escaped, closings)) {
        reading.runs = std::move(escaped);
        return reading;
    }
    return readPlain(executedCommands, std::move(escaped), closings);
}

std::vector<std::string> DiaryCommand::executedRuns(const std::string& executedCommands)
{
    return readRecord(executedCommands).runs;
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

std::string DiaryCommand::rewrittenRecord(
    const std::string& executedCommands, const std::vector<std::string>& runs)
{
    return executedRecord(runs, startsWith(executedCommands, openMark));
}

bool DiaryCommand::isWholeRecord(const std::string& executedCommands)
{
    return rewrittenRecord(executedCommands, executedRuns(executedCommands)) == executedCommands;
}

namespace {

// The record of the runs of record, then run.
std::string recordWith(const std::string& record, const std::string& run)
{
    std::vector<std::string> runs = DiaryCommand::executedRuns(record);
    runs.push_back(run);
    return DiaryCommand::rewrittenRecord(record, runs);
}

} // namespace

void DiaryCommand::appendExecuted(std::string& executedCommands, const std::string& command)
{
    if (isWholeRecord(executedCommands)) {
        appendToWholeRecord(executedCommands, command);
        return;
    }
    // What an older version appended after the marked form, where it counts
    // for no line, stays as it is, for the lines it may name to be asked
    // about: the run goes in before the close, after the runs before it.
    RecordReading reading;
    std::size_t closeAt = std::string::npos;
    RecordReading before;
    if (startsWith(executedCommands, openMark) && readMarked(executedCommands, reading, &closeAt)
        && !reading.doubtful.empty()
        && readMarked(executedCommands.substr(0, closeAt) + closeMark, before)
        && before.runs.size() == reading.runs.size()) {
        std::string run;
        appendMarked(run, command);
        executedCommands.insert(closeAt, run);
        return;
    }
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
    RecordReading reading = readRecord(executedCommands);
    return parse(commands, ExecutedSet(reading.runs.begin(), reading.runs.end()), expand,
        ExecutedSet(reading.doubtful.begin(), reading.doubtful.end()));
}

std::vector<DiaryCommand> DiaryCommand::parse(const std::string& commands,
    const ExecutedSet& executed, const Expander& expand, const ExecutedSet& doubtful)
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
        std::string whole = piece;
        if (expand)
            expand(whole);
        piece = runText(piece, expand);
        const bool isExecuted = executed.count(piece) != 0;
        parsed.emplace_back(std::move(piece), isExecuted, autoStart, autoEnd);
        // The record may name a run of the line that cannot be told from
        // another's: a piece of its reading in doubt, or the line's whole
        // text, which runs of it were recorded by before their words were kept
        // apart, and which another line's words may give as well.
        const std::string& text = parsed.back().m_command;
        parsed.back().m_doubtful = !isExecuted
            && (doubtful.count(text) != 0 || doubtful.count(whole) != 0
                || (whole != text && executed.count(whole) != 0));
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
