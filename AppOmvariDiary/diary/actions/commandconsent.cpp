// CommandConsent: the lines the entry editor's OK allows, and the commands a refusal holds back.
#include "AppOmvariDiary/diary/actions/commandconsent.h"

#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibGui/base/ovprompter.h"

#include <map>

namespace Omvari {

namespace {

// The digest of the command lines of every entry but entryId.
std::string digestElsewhere(const std::vector<PlanCommand>& commands, int entryId)
{
    std::vector<PlanCommand> elsewhere;
    for (const PlanCommand& command : commands) {
        if (command.entryId != entryId)
            elsewhere.push_back(command);
    }
    return PlanCommands::commandsDigest(elsewhere);
}

// Whether the question would let every command of the plan run without asking.
bool allAllowed(const std::string& file, const std::vector<PlanCommand>& asked)
{
    return asked.empty() || PlanCommands::isAllowed(file, PlanCommands::commandsDigest(asked));
}

} // namespace

// The plan's commands are gathered once for both what stands elsewhere and what is allowed.
WrittenCommands::WrittenCommands(Diary& plan, DiaryEntry& entry)
    : WrittenCommands(plan.getCompleteFile(), PlanCommands::commandsOf(plan), entry)
{
}

WrittenCommands::WrittenCommands(
    const std::string& file, const std::vector<PlanCommand>& commands, DiaryEntry& entry)
    : m_file(file)
    , m_elsewhere(digestElsewhere(commands, entry.getId()))
    , m_allowed(allAllowed(file, PlanCommands::notWrittenHere(file, commands)))
{
    for (const PlanCommand& command : PlanCommands::commandsOf(entry))
        m_lines.push_back(command.written);
}

void WrittenCommands::allow(Diary& plan, DiaryEntry& entry) const
{
    const std::string& file = plan.getCompleteFile();
    if (file != m_file)
        return;
    // A line as often as it stood there before is the one that stood there.
    std::map<std::string, int> before;
    for (const std::string& line : m_lines)
        ++before[line];
    for (const PlanCommand& command : PlanCommands::commandsOf(entry)) {
        int& unchanged = before[command.written];
        if (unchanged > 0)
            --unchanged;
        else
            PlanCommands::recordWrittenHere(file, command);
    }
    if (!m_allowed)
        return;
    const std::vector<PlanCommand> commands = PlanCommands::commandsOf(plan);
    if (digestElsewhere(commands, entry.getId()) != m_elsewhere)
        return;
    const std::vector<PlanCommand> asked = PlanCommands::notWrittenHere(file, commands);
    if (!asked.empty())
        PlanCommands::allow(file, PlanCommands::commandsDigest(asked));
}

HeldBackCommands heldBackCommands(Diary& plan, DiaryEntry& entry)
{
    HeldBackCommands held;
    const std::string& file = plan.getCompleteFile();
    std::vector<PlanCommand> waiting;
    for (PlanCommand& command : PlanCommands::commandsOf(entry)) {
        if (!command.executed && !command.written.empty())
            waiting.push_back(std::move(command));
    }
    if (waiting.empty())
        return held;
    if (!plan.mayRunScripts()) {
        held.reason = HeldBackCommands::ScriptsRefused;
    } else {
        waiting = PlanCommands::notWrittenHere(file, waiting);
        if (waiting.empty() || !PlanCommands::isRefused(file)
            || allAllowed(file, PlanCommands::notWrittenHere(file, PlanCommands::commandsOf(plan))))
            return held;
        held.reason = HeldBackCommands::CommandsRefused;
    }
    int number = 0;
    for (const PlanCommand& command : waiting) {
        held.commands.push_back(PlanCommands::commandRow(command, false));
        held.commands.back().number = ++number;
    }
    return held;
}

} // namespace Omvari
