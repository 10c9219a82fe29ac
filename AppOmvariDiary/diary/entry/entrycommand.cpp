// EntryCommand: stored form, parsing and run state of an entry's commands.
#include "AppOmvariDiary/diary/entry/entrycommand.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"

namespace Omvari {

struct EntryCommand::Impl
{
    std::string m_commands; // the command lines, separated by ";"
    std::string m_executedCommands; // every command run or skipped, each followed by ";"
    std::vector<DiaryCommand> m_parsed; // rebuilt from the two texts
};

EntryCommand::EntryCommand() { }

EntryCommand::EntryCommand(const EntryCommand& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntryCommand& EntryCommand::operator=(const EntryCommand& other)
{
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntryCommand::~EntryCommand() = default;

int EntryCommand::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    DiaryEntry* owner = get_parent();
    OV_ASSERT(owner != nullptr);
    const auto members = [&](Impl& m) -> int {
        OV_CHECK(owner->serialiseString(in, out, prefix, "cd", m.m_commands, true));
        OV_CHECK(owner->serialiseString(in, out, prefix, "ex", m.m_executedCommands, true));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryCommand::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryCommand", os, indent);
    d.add("m_commands", impl->m_commands);
    d.add("m_executedCommands", impl->m_executedCommands);
    d.heading("Command Status");
    for (const DiaryCommand& command : impl->m_parsed)
        command.dump(os, indent + 1);
    return os;
}

void EntryCommand::clear()
{
    impl.reset();
}

const std::vector<DiaryCommand>& EntryCommand::getCommands() const
{
    return impl->m_parsed;
}

const std::string& EntryCommand::getCommandsSource() const
{
    return impl->m_commands;
}

const std::string& EntryCommand::getExecutedCommands() const
{
    return impl->m_executedCommands;
}

std::string EntryCommand::getCommandsText() const
{
    return replaceText(impl->m_commands, ";", "\n");
}

void EntryCommand::setCommandsText(const std::string& text)
{
    std::string commands = replaceText(text, "\r\n", ";");
    for (char& c : commands) {
        if (c == '\n' || c == '\r')
            c = ';';
    }
    if (commands == impl->m_commands)
        return;
    impl->m_commands = commands;
    parseCommands(); // a parse reports no failure of its own
    touch();
}

void EntryCommand::setCommands(const std::string& text)
{
    if (text == impl->m_commands)
        return;
    impl->m_commands = text;
    touch();
}

int EntryCommand::runCommand(const std::string& command, bool& complete)
{
    complete = false;
    if (!DiaryCommand::isInExecuted(command, impl->m_executedCommands))
        impl->m_executedCommands += command + ";";
    OV_CHECK(parseCommands());
    for (const DiaryCommand& parsed : impl->m_parsed) {
        complete = false;
        if (!parsed.isExecuted())
            break;
        if (parsed.isAutoEnd())
            complete = true;
    }
    touch();
    return OVErrC_ok;
}

int EntryCommand::clearCommand(const std::string& command)
{
    std::string kept;
    for (const std::string& piece : splitText(impl->m_executedCommands, ';')) {
        if (!piece.empty() && piece != command)
            kept += piece + ";";
    }
    impl->m_executedCommands = kept;
    OV_CHECK(parseCommands());
    touch();
    return OVErrC_ok;
}

int EntryCommand::resetCommands()
{
    impl->m_executedCommands.clear();
    OV_CHECK(parseCommands());
    touch();
    return OVErrC_ok;
}

int EntryCommand::parseCommands()
{
    // No commands and none executed parse to nothing.
    if (!impl.exists())
        return OVErrC_ok;
    DiaryEntry* owner = get_parent();
    DiaryCommand::Expander expand;
    if (owner) {
        expand = [owner](std::string& text) {
            // An unresolved reference stays in the text as written; a "$=("
            // part runs only when its command runs.
            owner->expandReferences(text, false);
        };
    }
    impl->m_parsed = DiaryCommand::parse(impl->m_commands, impl->m_executedCommands, expand);
    return OVErrC_ok;
}

bool EntryCommand::hasRecord() const
{
    return impl.exists();
}

bool EntryCommand::readsCleared(const Impl& m)
{
    return m.m_commands.empty() && m.m_executedCommands.empty();
}

void EntryCommand::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
