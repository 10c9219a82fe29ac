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
constexpr char escape = '\\'; // before a backslash or ";" of a run; alone, closes the record

// Whether a record is of the escaped form.
bool isEscapedRecord(const std::string& record)
{
    return !record.empty() && record.back() == escape;
}

void appendEscaped(std::string& record, const std::string& run)
{
    for (const char c : run) {
        if (c == escape || c == runEnd)
            record += escape;
        record += c;
    }
    record += runEnd;
}

// The runs of a record of the escaped form; what follows its last whole run is none.
std::vector<std::string> escapedRuns(const std::string& record)
{
    std::vector<std::string> runs;
    std::string run;
    const std::size_t end = record.size() - 1; // the closing backslash
    for (std::size_t i = 0; i < end; ++i) {
        const char c = record[i];
        if (c == escape) {
            if (i + 1 < end)
                run += record[++i];
        } else if (c == runEnd) {
            runs.push_back(std::move(run));
            run.clear();
        } else {
            run += c;
        }
    }
    return runs;
}

} // namespace

std::vector<std::string> DiaryCommand::executedRuns(const std::string& executedCommands)
{
    if (isEscapedRecord(executedCommands))
        return escapedRuns(executedCommands);
    return splitText(executedCommands, runEnd);
}

std::string DiaryCommand::executedRecord(const std::vector<std::string>& runs)
{
    const bool escaped = std::any_of(runs.begin(), runs.end(),
        [](const std::string& run) { return run.find(runEnd) != std::string::npos; });
    std::string record;
    for (const std::string& run : runs) {
        if (escaped)
            appendEscaped(record, run);
        else
            record += run + runEnd;
    }
    if (escaped)
        record += escape;
    return record;
}

void DiaryCommand::appendExecuted(std::string& executedCommands, const std::string& command)
{
    if (isEscapedRecord(executedCommands)) {
        executedCommands.pop_back();
        appendEscaped(executedCommands, command);
        executedCommands += escape;
    } else if (command.find(runEnd) == std::string::npos) {
        executedCommands += command + runEnd;
    } else {
        std::vector<std::string> runs = executedRuns(executedCommands);
        runs.push_back(command);
        executedCommands = executedRecord(runs);
    }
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
