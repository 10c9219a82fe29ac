// DiaryCommand: parsing of an entry's command text and the run state of each command.
#include "AppOmvariDiary/diary/entry/diarycommand.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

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

bool DiaryCommand::isInExecuted(const std::string& text, const std::string& executedCommands)
{
    for (const std::string& piece : splitText(executedCommands, ';')) {
        if (piece == text)
            return true;
    }
    return false;
}

DiaryCommand::ExecutedSet DiaryCommand::executedSet(const std::string& executedCommands)
{
    ExecutedSet executed;
    for (std::string& piece : splitText(executedCommands, ';'))
        executed.insert(std::move(piece));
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
