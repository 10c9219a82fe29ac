// DiaryActionMgr: the actions on one selected entry, and running an entry's commands.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"

#include "AppOmvariDiary/diary/actions/diaryactionmgrimpl.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

namespace A = DiaryAction;

namespace {

// The plans whose commands the user allowed, or refused, on this machine.
OVSettingList& allowedPlans()
{
    static OVSettingList plans("AllowedPlanCommands", false);
    return plans;
}

OVSettingList& refusedPlans()
{
    static OVSettingList plans("RefusedPlanCommands", false);
    return plans;
}

OVDateSlot allTime()
{
    return OVDateSlot(OVDate::beginning(), OVDate::beginning());
}

// The item a time action works on: a predicted slot stands for the entry's own dates.
int timeItem(int sequence)
{
    return sequence > 0 && DiaryEntry::getItemKind(sequence) == 'r' ? -1 : sequence;
}

// The command line as the user reads it in a question.
std::string shownCommand(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string text = program;
    for (const std::string& argument : arguments)
        text += " " + argument;
    return text;
}

} // namespace

std::vector<std::string> DiaryActionMgr::splitCommandLine(
    const std::string& line, const std::function<void(std::string&)>& expand)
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

// Command lines the question shows at most.
constexpr int shownCommandLines = 5;

// The plan's command lines as written, the one about to run first.
std::vector<std::string> commandLinesOf(const Diary& plan, const std::string& first)
{
    std::vector<std::string> lines { first };
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        const auto* entry = dynamic_cast<const DiaryEntry*>(plan.getObjectAt(i));
        if (!entry || !entry->getCommand())
            continue;
        for (const DiaryCommand& command :
            DiaryCommand::parse(entry->getCommand()->getCommandsSource(), std::string(), {})) {
            if (!command.getCommand().empty() && command.getCommand() != first)
                lines.push_back(command.getCommand());
        }
    }
    return lines;
}

// The question's text: what would run, the first lines and how many more.
std::string commandsQuestion(const std::vector<std::string>& lines)
{
    std::string text = "This plan's tasks start programs on this computer:\n";
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count && i < shownCommandLines; ++i)
        text += "    " + lines[i] + "\n";
    if (count > shownCommandLines)
        text += formatString("and %d more.\n", count - shownCommandLines);
    return text + "Do you want to allow the commands of this plan to run?";
}

} // namespace

bool DiaryActionMgr::allowsCommands(OVPrompter* prompter, const std::string& command)
{
    // A plan whose scripts may not run starts no program either.
    if (!impl->m_diary->mayRunScripts())
        return false;
    const std::string& file = impl->m_diary->getCompleteFile();
    // The answer belongs to one plan file; the plan may have opened another since.
    if (file != impl->m_commandsFile) {
        impl->m_commandsFile = file;
        impl->m_commandsAllowed = -1;
    }
    if (impl->m_commandsAllowed >= 0)
        return impl->m_commandsAllowed == 1;
    if (!file.empty() && allowedPlans().contains(file)) {
        impl->m_commandsAllowed = 1;
    } else if (!file.empty() && refusedPlans().contains(file)) {
        impl->m_commandsAllowed = 0;
    } else {
        // Without anyone to ask, nothing runs, and the question stays open.
        if (!prompter)
            return false;
        const bool yes = prompter->prompt("Run Commands",
                             commandsQuestion(commandLinesOf(*impl->m_diary, command)),
                             OVPrompter::Yes, OVPrompter::No, OVPrompter::NoChoice)
            == OVPrompter::Yes;
        impl->m_commandsAllowed = yes ? 1 : 0;
        if (!file.empty())
            (yes ? allowedPlans() : refusedPlans()).add(file, std::string(), true);
    }
    return impl->m_commandsAllowed == 1;
}

int DiaryActionMgr::confirmFromScript(
    OVPrompter& prompter, const std::string& action, const std::string& what)
{
    if (impl->m_outerTransaction.empty())
        return OVErrC_ok;
    const std::string message = "The script \"" + impl->m_outerTransaction + "\" asks to do \""
        + action + "\" with " + what + ".   Do you allow it?";
    if (prompter.prompt(
            "Script Action", message, OVPrompter::Yes, OVPrompter::No, OVPrompter::NoChoice)
        == OVPrompter::Yes)
        return OVErrC_ok;
    return raiseUserError(OVErrC_Error, OV_HERE, "The user did not allow \"%s\".", action.c_str());
}

int DiaryActionMgr::runEntryCommand(DiaryEntry& entry, int index, OVPrompter* prompter, bool& ran)
{
    ran = false;
    EntryCommand& commands = *entry.getCommand();
    const std::vector<DiaryCommand> expanded = commands.getCommands();
    // The same split without expansion keeps the indices: the words are
    // taken from the line as written and each is expanded on its own.
    const std::vector<DiaryCommand> written
        = DiaryCommand::parse(commands.getCommandsSource(), commands.getExecutedCommands(), {});
    if (index < 0 || index >= static_cast<int>(expanded.size())
        || index >= static_cast<int>(written.size()))
        return OVErrC_ok;
    if (!allowsCommands(prompter, written[index].getCommand()))
        return OVErrC_ok;
    std::vector<std::string> words = splitCommandLine(written[index].getCommand(),
        [&entry](std::string& word) { entry.evaluateVariable(word, false, nullptr); });
    if (!words.empty()) {
        const std::string program = words.front();
        words.erase(words.begin());
        if (prompter) {
            OV_CHECK(confirmFromScript(
                *prompter, impl->m_action, "the command \"" + shownCommand(program, words) + "\""));
        } else if (!impl->m_outerTransaction.empty()) {
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", "No prompter supplied.");
        }
        OV_CHECK(runProgram(program, words));
    }
    ran = true;
    OV_CHECK(entry.runCommand(expanded[index].getCommand()));
    return OVErrC_ok;
}

int DiaryActionMgr::doEntryStep(DiaryEntry& entry, DiaryActionParam& param, bool, bool&)
{
    int start = 0;
    for (;;) {
        OV_CHECK(entry.getCommand()->parseCommands());
        const std::vector<DiaryCommand> commands = entry.getCommand()->getCommands();
        int k = start;
        while (k < static_cast<int>(commands.size()) && commands[k].isExecuted())
            ++k;
        if (k >= static_cast<int>(commands.size()) || !commands[k].isAutoStart())
            return OVErrC_ok;
        start = k + 1;
        bool ran = false;
        OV_CHECK(runEntryCommand(entry, k, param.getPrompter(), ran));
        if (!ran)
            return OVErrC_ok;
    }
}

int DiaryActionMgr::doEntryAction(const std::string& action, DiaryActionParam& param, int entryId,
    int sequence, OVPrompter* prompter, bool isLast, bool& stop)
{
    Diary& plan = *impl->m_diary;
    DiaryEntry* entry = plan.getEntry(entryId);
    if (!entry)
        return OVErrC_ok;
    const auto hook
        = [&](int id) { return doViewAction(action, &param, id, sequence, isLast, stop); };
    const auto caption = [&](const char* text) { impl->m_caption = text; };
    try {
        if (isOneOf(action, { A::Edit, A::Paste, A::PasteAs })) {
            OV_CHECK(hook(entryId));
            caption("Edit Entry");
        } else if (action == A::Complete) {
            entry->complete(OVDate::now()); // a repeat that cannot move on still counts as done
            caption("Complete Task");
        } else if (action == A::Compact) {
            OV_CHECK(entry->compact(false));
            OV_CHECK(plan.applyAllSpecs());
            caption("Compact Entry");
        } else if (action == A::Postpone) {
            entry->setTimeItem(
                param.getPostponeStart(), param.getPostponeEnd(), timeItem(sequence));
            caption("Postpone");
        } else if (action == A::PostponeDay) {
            entry->setTimeItem("+1 day", "+1 day", timeItem(sequence));
            caption("Postpone 1 Day");
        } else if (action == A::AdjComplete) {
            OV_CHECK(hook(entryId));
            caption("Adjust Completion");
        } else if (action == A::BaselineHours || action == A::BaselineDate) {
            OV_CHECK(entry->saveBaseline(action == A::BaselineDate));
            caption(
                action == A::BaselineDate ? "Save Baseline Hours and Date" : "Save Baseline Hours");
        } else if (action == A::CreateChild) {
            OV_CHECK(hook(entryId));
            caption("Create Child");
        } else if (action == A::CreateSibling) {
            if (const OVDBObject* parent = entry->getParent()) {
                OV_CHECK(hook(parent->getId()));
                caption("Create Sibling");
            }
        } else if (action == A::StartSession) {
            OV_CHECK(plan.startSession(entryId, param.getUserId()));
            OV_CHECK(doEntryStep(*entry, param, isLast, stop));
        } else if (action == A::AddSession) {
            if (const Resource* resource = plan.findResource(param.getUserName()))
                OV_CHECK(entry->getSpent()->addSpent(
                    param.getDate(), param.getDuration(), resource->getId()));
            caption("Add Session");
        } else if (action == A::ClearSession) {
            // Editing the sessions touches the entry, so the commit takes the cut in.
            if (const Resource* resource = plan.findResource(param.getUserName()))
                entry->getSpent()->editSession().removeTime(
                    daySlot(param.getDate()), resource->getId());
            caption("Clear Session");
        } else if (action == A::Plan) {
            OV_CHECK(hook(entryId));
            caption("Plan Time");
        } else if (action == A::MovePlanUp || action == A::MovePlanDown) {
            OV_CHECK(hook(entryId));
            caption(action == A::MovePlanUp ? "Move Plan Up" : "Move Plan Down");
        } else if (action == A::LockSession) {
            OV_CHECK(entry->getPlan()->lockSession(sequence));
            caption("Lock Predicted Session");
        } else if (action == A::LockTaskDay || action == A::LockTaskAll) {
            const bool day = action == A::LockTaskDay;
            OV_CHECK(entry->getPlan()->lockSessions(day ? param.getDayRange() : allTime()));
            caption(day ? "Lock Task for Day" : "Lock Task");
        } else if (action == A::UnlockTaskDay || action == A::UnlockTaskAll) {
            const bool day = action == A::UnlockTaskDay;
            OV_CHECK(entry->getPlan()->clearPlans(day ? param.getDayRange() : allTime()));
            caption(day ? "Unlock Task for Day" : "Unlock Task");
        } else if (action == A::CommandRun) {
            bool ran = false;
            OV_CHECK(runEntryCommand(*entry, param.getSelectedCmdIndex(), prompter, ran));
            caption("Run Command");
            if (ran)
                OV_CHECK(doEntryStep(*entry, param, isLast, stop));
        } else if (action == A::CommandRunAll) {
            const std::vector<DiaryCommand> commands = entry->getCommand()->getCommands();
            for (int k = 0; k < static_cast<int>(commands.size()); ++k) {
                bool ran = false;
                if (!commands[k].isExecuted())
                    OV_CHECK(runEntryCommand(*entry, k, prompter, ran));
            }
            if (isLast)
                caption("Run All Commands");
        } else if (action == A::CommandSkip || action == A::CommandClear) {
            const std::vector<DiaryCommand>& commands = entry->getCommand()->getCommands();
            const int k = param.getSelectedCmdIndex();
            if (k >= 0 && k < static_cast<int>(commands.size())) {
                const std::string text = commands[k].getCommand();
                if (action == A::CommandSkip)
                    OV_CHECK(entry->runCommand(text));
                else
                    OV_CHECK(entry->getCommand()->clearCommand(text));
            }
            caption(action == A::CommandSkip ? "Skip Command" : "Clear Command");
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
