// DiaryActionMgr: the actions on one selected entry, and running an entry's commands.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgrimpl.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

namespace Omvari {

namespace A = DiaryAction;

namespace {

OVDateSlot allTime()
{
    return OVDateSlot(OVDate::beginning(), OVDate::beginning());
}

// The item a time action works on: a predicted slot stands for the entry's own dates.
int timeItem(int sequence)
{
    return sequence > 0 && DiaryEntry::getItemKind(sequence) == 'r' ? -1 : sequence;
}

// Where "Postpone" (as the caller gave it) or "PostponeDay" puts the start and end.
std::pair<ItemDateMove, ItemDateMove> postponeMoves(
    const std::string& action, const DiaryActionParam& param)
{
    if (action == A::Postpone)
        return { param.getPostponeStartMove(), param.getPostponeEndMove() };
    OVSlotOffset day;
    day.days = 1;
    return { ItemDateMove::by(day), ItemDateMove::by(day) };
}

} // namespace

std::vector<std::string> DiaryActionMgr::splitCommandLine(
    const std::string& line, const std::function<void(std::string&)>& expand)
{
    return DiaryCommand::splitWords(line, expand);
}

namespace {

using PlanCommands::commandRow;
using PlanCommands::writtenCommands;

// The commands of the question, one for each command line of the plan that
// runs something: those that the action runs now first, in the order they
// run over its whole selection, then those it was asked to run that do not
// run now, then every other in plan order.  A line the action has reached
// already is no longer one that it runs now.  A line the user wrote here is
// none of them, unless it runs now and may have run already.
struct QuestionLines
{
    std::vector<OVCommandRow> rows;
    std::size_t runNow = 0; // how many of the first rows run now
    std::vector<int> doubtful; // the numbers of the rows that run now and may have run already
    // Of those, the rows whose programs were about to start when the record was last kept.
    std::vector<int> started;
};

// What the question says beside an automatic line that a line before it keeps from running.
const char* const blockedText
    = " - does not run now: it starts after a command of its task that cannot run";
// What it says beside a line that runs now though the record of what ran may name a run of it.
const char* const doubtText = " - may have run already: the record of what ran names a run "
                              "that cannot be told apart from another command's";
// What it says beside a line that runs now though the record of what ran was kept with it about to
// start, and its run was never recorded after (the program ended, or the disk refused the record):
// true whatever made it so.
const char* const startedText
    = " - may have run already: the record of what ran was last kept as it was about to start";

// The lines that run now and may have run already, by entry id and index: true for one that was
// about to start when the record was last kept, false for one the record cannot tell apart.
using DoubtfulLines = std::map<std::pair<int, int>, bool>;

// The lines of runsNow, by entry id and index, that run now and whose run the record of what ran
// may name but cannot tell apart: a Yes runs them, maybe again.
DoubtfulLines doubtfulNow(Diary& plan, const DiaryActionMgr::RunsNow& runsNow)
{
    DoubtfulLines doubtful;
    for (const auto& [entryId, now] : runsNow) {
        const DiaryEntry* entry = plan.getEntry(entryId);
        if (!entry || !entry->getCommand())
            continue;
        const std::vector<DiaryCommand>& parsed = entry->getCommand()->getCommands();
        for (const int index : now.run) {
            if (index < 0 || index >= static_cast<int>(parsed.size()))
                continue;
            const DiaryCommand& line = parsed[static_cast<std::size_t>(index)];
            if (line.isDoubtful())
                doubtful.emplace(std::pair { entryId, index }, line.mayHaveStarted());
        }
    }
    return doubtful;
}

QuestionLines questionLines(const std::vector<PlanCommand>& commands,
    const std::vector<PlanCommand>& all, const DiaryActionMgr::RunsNow& runsNow,
    const std::set<std::pair<int, int>>& reached, const DoubtfulLines& doubtful)
{
    QuestionLines question;
    std::set<std::pair<int, int>> listed; // entry id and index
    const auto list = [&](int entryId, const std::vector<int>& indices, bool runs,
                          const char* why) {
        for (const int index : indices) {
            const PlanCommand* found = PlanCommands::findCommand(commands, entryId, index);
            // A line the user wrote here is asked about only when it may have run.
            if (!found && runs && doubtful.count({ entryId, index }))
                found = PlanCommands::findCommand(all, entryId, index);
            if (!found || found->written.empty() || (runs && reached.count({ entryId, index }))
                || !listed.insert({ entryId, index }).second)
                continue;
            const bool runsNow = runs && !found->cannotRun;
            question.rows.push_back(commandRow(*found, runsNow));
            question.rows.back().entry += why;
            question.runNow += runsNow ? 1 : 0;
            const auto doubt = doubtful.find({ entryId, index });
            if (runsNow && doubt != doubtful.end()) {
                question.rows.back().entry += doubt->second ? startedText : doubtText;
                (doubt->second ? question.started : question.doubtful)
                    .push_back(static_cast<int>(question.rows.size()));
            }
        }
    };
    for (const auto& [entryId, now] : runsNow)
        list(entryId, now.run, true, "");
    for (const auto& [entryId, now] : runsNow)
        list(entryId, now.cannotRun, false, "");
    for (const auto& [entryId, now] : runsNow)
        list(entryId, now.blocked, false, blockedText);
    for (const PlanCommand& command : commands) {
        if (command.written.empty() || listed.count({ command.entryId, command.index }))
            continue;
        question.rows.push_back(commandRow(command, false));
    }
    int number = 0;
    for (OVCommandRow& row : question.rows)
        row.number = ++number;
    return question;
}

// Which of the numbered lines run now, in words.
std::string runNowText(std::size_t runNow)
{
    if (runNow == 0)
        return "None of them runs now.";
    if (runNow == 1)
        return "Command 1 runs now.";
    return "Commands 1 " + std::string(runNow == 2 ? "and" : "to") + " " + std::to_string(runNow)
        + " run now.";
}

// The rows a question's lead names one by one at most: a run of numbers that follow one another
// counts as one, and the rest are counted, so that the lead stays short beside the buttons.
constexpr std::size_t namedRowGroups = 6;

// numbers, ascending, in groups: a run of three or more that follow one another is one group,
// its first and last ("1 to 4"); any other number is a group of its own ("1 and 2").
std::vector<std::pair<int, int>> numberGroups(const std::vector<int>& numbers)
{
    std::vector<std::pair<int, int>> runs;
    for (const int number : numbers) {
        if (!runs.empty() && runs.back().second + 1 == number)
            runs.back().second = number;
        else
            runs.emplace_back(number, number);
    }
    std::vector<std::pair<int, int>> groups;
    for (const auto& [first, last] : runs) {
        if (last == first + 1) {
            groups.emplace_back(first, first);
            groups.emplace_back(last, last);
        } else {
            groups.emplace_back(first, last);
        }
    }
    return groups;
}

// numbers, ascending, as the lead names them: "3", "3 and 4", "1 to 4, 7 and 9 to 12", the
// groups after the first namedRowGroups counted ("and 40 more (each marked below)").
std::string rowNumbersText(const std::vector<int>& numbers)
{
    const std::vector<std::pair<int, int>> groups = numberGroups(numbers);
    const std::size_t named = std::min(groups.size(), namedRowGroups);
    std::size_t counted = 0;
    for (std::size_t k = named; k < groups.size(); ++k)
        counted += static_cast<std::size_t>(groups[k].second - groups[k].first + 1);
    std::string text;
    for (std::size_t k = 0; k < named; ++k) {
        const char* joint = k == 0 ? "" : k + 1 == named && counted == 0 ? " and " : ", ";
        const auto [first, last] = groups[k];
        text
            += joint + std::to_string(first) + (last != first ? " to " + std::to_string(last) : "");
    }
    if (counted)
        text += " and " + std::to_string(counted) + " more (each marked below)";
    return text;
}

// Which of the lines that run now may have run already, and why, in words; empty for none.
// started: they were about to start when the record was last kept, and never recorded after.
std::string doubtfulText(const std::vector<int>& numbers, bool started)
{
    if (numbers.empty())
        return std::string();
    const bool one = numbers.size() == 1;
    const std::string why = started
        ? std::string(one ? "it was" : "they were")
            + " about to start when the record of what ran was last kept, and "
            + (one ? "its run was" : "their runs were")
            + " never recorded after (this program ended, or the disk refused the record)"
        : "the record of what ran names a run that cannot be told apart from another command's";
    return std::string(one ? " Command " : " Commands ") + rowNumbersText(numbers)
        + (one ? " may" : " may each") + " have run already: " + why + ". Yes runs "
        + (one ? "it" : "them") + " now all the same.";
}

// The question: every line that Yes would allow, none left out, as the
// answer holds for all of them whenever they run, not only for those that
// run now, and when that is: a task's commands run when the task is
// completed (the window runs those not yet run first), the automatic ones
// at its head when a session starts on it, and any of them when a script
// runs it.  A long list scrolls in the box, but how many commands it
// holds, which run now and what Yes answers stay beside the buttons; each
// command is a numbered row of the view, its words each in a box, so that
// nothing inside a word can pass for the end of a word, a row or the list.
OVQuestionText commandsQuestion(QuestionLines question)
{
    const std::size_t count = question.rows.size();
    const std::string commands = count == 1 ? "the 1 command" : std::to_string(count) + " commands";
    OVQuestionText text { "This plan's tasks start programs on this computer.\nYes allows "
            + commands
            + " of this plan, listed below, to run: a task's commands run when you complete "
              "the task, those set to start automatically when you start a session on it, and "
              "any of them when a script of the plan runs it. "
            + runNowText(question.runNow) + doubtfulText(question.doubtful, false)
            + doubtfulText(question.started, true),
        std::string(), "Do you want to allow " + commands + " of this plan to run?" };
    text.commands = std::move(question.rows);
    return text;
}

// The process-wide change count: while it stands, nothing in the plan changed.
int changeCount()
{
    return OVUpdateCounter::getGlobalCount(false);
}

} // namespace

bool DiaryActionMgr::allowsCommands(OVPrompter* prompter, DiaryEntry& entry, int index,
    const std::string& written, PlanCommand& line, int& why)
{
    const int checkedAt = changeCount();
    // The line as kept for the plan: while nothing changed, the words the
    // question showed, which it runs, and the answer stands for them.
    const PlanCommand* kept = PlanCommands::keptCommand(entry, index);
    const bool inPlan = kept && kept->written == written;
    line = inPlan ? *kept : PlanCommands::computedCommand(entry, index, written);
    why = CommandNote::NotAllowed;
    // A plan whose scripts may not run starts no program either.
    if (!impl->m_diary->mayRunScripts())
        return false;
    const std::string& file = impl->m_diary->getCompleteFile();
    const bool answered = impl->m_commandsAllowed >= 0 && file == impl->m_commandsFile
        && impl->m_commandsCheckedAt == checkedAt && inPlan;
    // What runs is what was computed once, and only a line that can run.
    auto runs = [&line, &why]() {
        why = line.ranOut ? CommandNote::RanOut : CommandNote::NotAllowed;
        return !line.cannotRun;
    };
    auto refused = [&why]() {
        why = CommandNote::Refused;
        return false;
    };
    // A line whose run the record may name but cannot tell apart from
    // another's may have run: it is asked about, once an action, whatever
    // approval the plan's lines hold, wherever it comes in its action.
    const std::vector<DiaryCommand>& parsed = entry.getCommand()->getCommands();
    const bool doubtful = index >= 0 && index < static_cast<int>(parsed.size())
        && parsed[static_cast<std::size_t>(index)].isDoubtful();
    const bool approvalHolds = impl->m_askedInAction || !doubtful;
    if (answered && impl->m_commandsAllowed == 1 && approvalHolds)
        return runs();
    // A line the user wrote here runs as the entry editor's OK allowed it.
    if (file != impl->m_writtenFile
        || impl->m_writtenGeneration != PlanCommands::writtenLinesGeneration()) {
        impl->m_writtenGeneration = PlanCommands::writtenLinesGeneration();
        impl->m_written = PlanCommands::writtenLines(file);
        impl->m_writtenFile = file;
    }
    // A line that may have run is asked about though the user wrote it here, and runs on a Yes.
    if ((!doubtful || (impl->m_askedInAction && impl->m_commandsAllowed == 1))
        && PlanCommands::isWrittenHere(impl->m_written, line))
        return runs();
    // A No holds for what runs on its own (a completion, a session's start,
    // a script) while the lines are the ones it was given to; running
    // commands by hand asks again, once an action.
    const bool askAgain = impl->m_byHand && !impl->m_askedInAction;
    if (answered && impl->m_commandsAllowed == 0 && !askAgain)
        return refused();
    const std::vector<PlanCommand>& commands = PlanCommands::commandsOf(*impl->m_diary);
    // Gathered anew should the plan have changed meanwhile, the line runs as the question shows it.
    const PlanCommand* shown = PlanCommands::findCommand(commands, entry.getId(), index);
    if (shown && shown->written == written)
        line = *shown;
    // The lines the user wrote here are not asked about, nor part of what a Yes allows.
    const std::vector<PlanCommand> asked = PlanCommands::notWrittenHere(file, commands);
    const std::string digest = PlanCommands::commandsDigest(asked);
    impl->m_commandsCheckedAt = checkedAt;
    // The answer belongs to one plan file and what its commands run; the
    // plan may have opened another since, or changed.
    if (file != impl->m_commandsFile || digest != impl->m_commandsDigest) {
        impl->m_commandsFile = file;
        impl->m_commandsDigest = digest;
        impl->m_commandsAllowed = -1;
    }
    if (impl->m_commandsAllowed == 1 && approvalHolds)
        return runs();
    if (impl->m_commandsAllowed == 0 && !askAgain)
        return refused();
    if (approvalHolds && PlanCommands::isAllowed(file, digest)) {
        impl->m_commandsAllowed = 1;
        return runs();
    }
    if (PlanCommands::isRefused(file, digest) && !askAgain) {
        impl->m_commandsAllowed = 0;
        return refused();
    }
    // Without anyone to ask, nothing runs, and the question stays open.
    if (!prompter) {
        if (!approvalHolds
            && (impl->m_commandsAllowed == 1 || PlanCommands::isAllowed(file, digest)
                || PlanCommands::isWrittenHere(impl->m_written, line)))
            why = CommandNote::InDoubt;
        return false;
    }
    impl->m_askedInAction = true;
    // What ran so far is kept before the question waits: a crash or a kill meanwhile runs none
    // of it again.
    OV_CHECK(keepRunsInPlace());
    // No is the default: Enter or Escape starts no program.
    const QuestionLines question = questionLines(asked, commands, impl->m_runsNow, impl->m_reached,
        doubtfulNow(*impl->m_diary, impl->m_runsNow));
    const int answer = prompter->promptList("Run Commands", commandsQuestion(question),
        OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice);
    // A question closed with no answer (the program ends) runs nothing and
    // keeps no answer: it is asked again.
    if (answer != OVPrompter::Yes && answer != OVPrompter::No)
        return false;
    const bool yes = answer == OVPrompter::Yes;
    impl->m_commandsAllowed = yes ? 1 : 0;
    if (!yes) {
        PlanCommands::refuse(file, digest);
        return refused();
    }
    PlanCommands::allow(file, digest);
    return runs();
}

int DiaryActionMgr::confirmFromScript(OVPrompter& prompter, const std::string& action,
    const std::string& what, const OVCommandRow* command)
{
    if (impl->m_outerTransaction.empty())
        return OVErrC_ok;
    // The script's name, the action and the file come from the plan.
    const std::string message = visibleText("The script \"" + impl->m_outerTransaction
            + "\" asks to do \"" + action + "\" with " + what + ".",
        false, false);
    const std::string closing = "Do you allow it?";
    // What ran so far is kept before the question waits, as before the commands question.
    OV_CHECK(keepRunsInPlace());
    // What a script asks may start a program: No is the default, and no key alone says Yes.
    const int yes = OVPrompter::Yes;
    const int no = OVPrompter::No | OVPrompter::Default;
    int answer = OVPrompter::NoChoice;
    if (command) {
        // The command's words are drawn each in a box of its own, as the
        // commands question draws them.
        OVQuestionText text { message, std::string(), closing };
        text.commands.push_back(*command);
        answer = prompter.promptList("Script Action", text, yes, no, OVPrompter::NoChoice);
    } else {
        answer = prompter.prompt(
            "Script Action", message + "   " + closing, yes, no, OVPrompter::NoChoice);
    }
    if (answer == OVPrompter::Yes)
        return OVErrC_ok;
    return raiseUserError(OVErrC_Error, OV_HERE, "The user did not allow \"%s\".", action.c_str());
}

namespace {

// Whether a failed run of the line, a command line of entry as written
// running words (CommandNotes::wordsKey), is named and not yet settled in the plan.
bool namedAsFailed(const std::string& file, DiaryEntry& entry, const std::string& written,
    const std::string& words)
{
    const CommandNotes::Notes notes = CommandNotes::read(file);
    const CommandNote* note = CommandNotes::find(notes, entry.getId(), written, words);
    return note && note->failedAfterRun(entry.getCommand()->settledRuns(written));
}

// What an action runs now: first, unless it is -1, then the unbroken run of
// automatic-start commands after the commands already run, a text once run
// counting as run wherever it stands.
std::vector<int> chainOfLines(const std::vector<DiaryCommand>& commands, int first)
{
    std::vector<int> now;
    std::set<std::string> ran;
    const int count = static_cast<int>(commands.size());
    if (first >= 0 && first < count) {
        now.push_back(first);
        ran.insert(commands[static_cast<std::size_t>(first)].getCommand());
    }
    for (int k = 0; k < count; ++k) {
        const DiaryCommand& command = commands[static_cast<std::size_t>(k)];
        if (command.isExecuted() || ran.count(command.getCommand()))
            continue;
        if (!command.isAutoStart())
            break;
        now.push_back(k);
        ran.insert(command.getCommand());
    }
    return now;
}

} // namespace

// The lines as kept for the plan tell which cannot run: the question shows
// the same, and what runs is computed no more.
DiaryActionMgr::CommandsNow DiaryActionMgr::chainNow(DiaryEntry& entry, int first)
{
    CommandsNow now;
    now.chain = true;
    const std::vector<DiaryCommand> commands = entry.getCommand()->getCommands();
    // Run Command on no line runs nothing, and nothing after it.
    if (first != -1 && (first < 0 || first >= static_cast<int>(commands.size())))
        return now;
    const std::vector<PlanCommand> lines = PlanCommands::commandsOf(entry);
    for (const int index : chainOfLines(commands, first)) {
        const PlanCommand* line = PlanCommands::findCommand(lines, entry.getId(), index);
        if (!now.cannotRun.empty())
            now.blocked.push_back(index);
        else if (line && line->cannotRun)
            now.cannotRun.push_back(index);
        else
            now.run.push_back(index);
    }
    return now;
}

DiaryActionMgr::CommandsNow DiaryActionMgr::allNow(const std::string& file, DiaryEntry& entry)
{
    CommandsNow now;
    const EntryCommand& commands = *entry.getCommand();
    const std::vector<DiaryCommand>& expanded = commands.getCommands();
    const std::vector<PlanCommand> lines = PlanCommands::commandsOf(entry);
    // A command whose program failed runs again, though its run was recorded.
    const CommandNotes::Notes notes = CommandNotes::read(file);
    const auto failed = [&](const PlanCommand& line) {
        const CommandNote* note = CommandNotes::find(notes, entry.getId(), line.written);
        return note && note->failedAfterRun(commands.settledRuns(line.written))
            && PlanCommands::noteKeptFor(*note, entry, line);
    };
    for (const PlanCommand& line : lines) {
        const auto at = static_cast<std::size_t>(line.index);
        if (at >= expanded.size() || (expanded[at].isExecuted() && !failed(line)))
            continue;
        (line.cannotRun ? now.cannotRun : now.run).push_back(line.index);
    }
    return now;
}

int DiaryActionMgr::keepRunsInPlace()
{
    if (impl->m_unkeptRuns.empty())
        return OVErrC_ok;
    std::vector<DiaryEntry*> entries;
    for (const int id : impl->m_unkeptRuns) {
        if (DiaryEntry* entry = impl->m_diary->getEntry(id))
            entries.push_back(entry);
    }
    // The ids stay until the write is done: a keeping that failed is tried again at the next.
    OV_CHECK(EntryCommand::keepRecordsInPlace(*impl->m_diary, entries));
    impl->m_unkeptRuns.clear();
    impl->m_aboutToRun.clear();
    return OVErrC_ok;
}

// The batch is every line the action still runs, so that a selection costs one write however
// many lines it starts; a question in between keeps what ran, which ends the batch, and the
// lines after the answer make the next.  A line whose words changed since (a line before it
// completed the task) is not the one the files hold, and makes a batch of its own.
int DiaryActionMgr::keepAboutToRun(DiaryEntry& entry, const std::string& runText)
{
    const auto held = impl->m_aboutToRun.find(entry.getId());
    if (held != impl->m_aboutToRun.end() && held->second.count(runText))
        return OVErrC_ok;
    std::map<int, std::vector<std::string>> texts { { entry.getId(), { runText } } };
    for (const auto& [id, now] : impl->m_runsNow) {
        DiaryEntry* each = impl->m_diary->getEntry(id);
        if (!each || !each->getCommand())
            continue;
        const std::vector<DiaryCommand> written = writtenCommands(*each->getCommand());
        for (const int index : now.run) {
            if (index < 0 || index >= static_cast<int>(written.size())
                || impl->m_reached.count({ id, index }))
                continue;
            const std::string& line = written[static_cast<std::size_t>(index)].getCommand();
            texts[id].push_back(EntryCommand::runTextOf(*each, line));
        }
    }
    EntryCommand::AboutToRun batch;
    for (const auto& [id, lines] : texts) {
        if (DiaryEntry* each = impl->m_diary->getEntry(id))
            batch.emplace_back(each, lines);
    }
    OVFileIO::resetLastFailure();
    if (isError(EntryCommand::keepAboutToRunInPlace(*impl->m_diary, batch)))
        return refuseToStart();
    for (const auto& [each, lines] : batch) {
        impl->m_aboutToRun[each->getId()] = std::set<std::string>(lines.begin(), lines.end());
        impl->m_unkeptRuns.insert(each->getId());
    }
    return OVErrC_ok;
}

int DiaryActionMgr::refuseToStart()
{
    const int cause = OVFileIO::lastFailure();
    const std::string written
        = OVError::instance()->hasPendingError() ? pendingErrorMessage() : std::string();
    if (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    const std::string folder
        = directoryPart(OVDBStorage::companionNames(impl->m_diary->getCompleteFile()).partial);
    std::string text = "No program was started: the record of the commands about to run could "
                       "not be written to the folder "
        + folder + ", ";
    if (cause == ENOSPC || cause == EDQUOT)
        text += "as its disk is full.  Free some space on that disk, then run the commands "
                "again.";
    else if (OVFileIO::isWriteRefusal(cause))
        text += "as that folder cannot be written (it is read-only, or you may not write "
                "there).  Make it writable, then run the commands again.";
    else
        text += "as the write failed" + (written.empty() ? std::string() : " (" + written + ")")
            + ".  Run the commands again once that folder can be written.";
    text += "  A command runs only once the record that it may run is safe on disk, so "
            "that a crash never runs it a second time.";
    return raiseUserError(OVErrC_FileWrite, OV_HERE, "%s", text.c_str());
}

int DiaryActionMgr::runCommandsNow(DiaryEntry& entry, const CommandsNow& now, OVPrompter* prompter)
{
    // The lines as written; each is run and recorded by the words computed for it when it runs.
    const std::vector<DiaryCommand> written = writtenCommands(*entry.getCommand());
    const auto lineAt = [&](int index) -> const std::string& {
        return written[static_cast<std::size_t>(index)].getCommand();
    };
    const auto inRange
        = [&](int index) { return index >= 0 && index < static_cast<int>(written.size()); };
    // A line that can run and does not (a No, nobody to ask) stops a chain:
    // those after it wait, named, for Run All Commands.
    bool stopped = false;
    for (const int index : now.run) {
        if (stopped && inRange(index)) {
            noteNotRun(entry, index, lineAt(index), CommandNote::AfterUnrun);
        } else if (inRange(index)) {
            bool ran = false;
            OV_CHECK(runCommandLine(entry, index, lineAt(index), prompter, ran));
            stopped = now.chain && !ran;
        }
        impl->m_reached.insert({ entry.getId(), index });
    }
    // Those that cannot run are noted with why, after the question they are shown in.
    for (const int index : now.cannotRun) {
        bool ran = false;
        if (inRange(index))
            OV_CHECK(runCommandLine(entry, index, lineAt(index), prompter, ran));
    }
    for (const int index : now.blocked) {
        if (inRange(index))
            noteNotRun(entry, index, lineAt(index), CommandNote::AfterUnrun);
    }
    return OVErrC_ok;
}

void DiaryActionMgr::noteNotRun(DiaryEntry& entry, int index, const std::string& written, int why)
{
    impl->m_heldBack[entry.getId()].push_back({ written,
        PlanCommands::wordsKey(entry, index, written), static_cast<CommandNote::Held>(why) });
}

int DiaryActionMgr::runCommandLine(
    DiaryEntry& entry, int index, const std::string& written, OVPrompter* prompter, bool& ran)
{
    ran = false;
    const std::string& file = impl->m_diary->getCompleteFile();
    // The words are taken from the line as written, each expanded on its
    // own, and computed once: the question showed these, and no script is
    // asked again between the answer and the run.  What was asked for and
    // did not run stays named in the task's details, with the words it was
    // to run and why.  The run is recorded by the line's text read now, in
    // the state of the plan these words are computed in (the entry's parse
    // may be older: a completion or a stopped session gives other words),
    // so that the record names the words it ran with, kept apart.
    const std::string runText = EntryCommand::runTextOf(entry, written);
    PlanCommand line;
    int why = CommandNote::NotAllowed;
    if (!allowsCommands(prompter, entry, index, written, line, why)) {
        impl->m_heldBack[entry.getId()].push_back(
            { written, PlanCommands::wordsKey(line), static_cast<CommandNote::Held>(why) });
        return OVErrC_ok;
    }
    const std::vector<std::string>& words = line.words;
    // A failed run that this run settles is counted in the plan by the step
    // of the run, after it: Undo of the step brings the failed note back.
    const int settledBefore = entry.getCommand()->settledRuns(written);
    const bool settles = namedAsFailed(file, entry, written, PlanCommands::wordsKey(line));
    if (!words.empty()) {
        if (prompter) {
            OVCommandRow row;
            row.number = 1;
            row.entry = PlanCommands::shownEntry(entry);
            row.runsNow = true;
            row.words = words;
            row.written = written;
            OV_CHECK(confirmFromScript(*prompter, impl->m_action, "the command below", &row));
        } else if (!impl->m_outerTransaction.empty()) {
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", "No prompter supplied.");
        }
        // What is about to run is on disk before its program starts: a crash from here on
        // asks about the line and never runs it again unasked.
        OV_CHECK(keepAboutToRun(entry, runText));
        impl->m_running = { entry.getId(), written, settledBefore + (settles ? 1 : 0),
            PlanCommands::wordsKey(line) };
        const int started
            = runProgram(words.front(), std::vector<std::string>(words.begin() + 1, words.end()));
        impl->m_running = {};
        // A program that does not start is a line that did not run: it stays
        // open, named with why, the lines after it go on as after any line
        // that did not run, and the failure is told once the run is over.
        if (isError(started)) {
            noteNotStarted(entry, written, PlanCommands::wordsKey(line));
            return OVErrC_ok;
        }
    }
    ran = true;
    // A held-back note stays, unheard while the line stands as run.
    const int countBefore = changeCount();
    const bool checked = impl->m_commandsCheckedAt == countBefore;
    bool completed = false;
    impl->m_unkeptRuns.insert(entry.getId());
    OV_CHECK(entry.recordProgramRun(runText, &completed));
    if (settles)
        entry.getCommand()->settleFailedRun(written);
    // Recording the run changes nothing that the commands run, unless it
    // completed the entry: the answer taken, and the words kept, still hold.
    if (completed) {
        impl->m_completedByLine.insert(entry.getId());
        return OVErrC_ok;
    }
    PlanCommands::keepAfterRun(*impl->m_diary, countBefore);
    if (checked)
        impl->m_commandsCheckedAt = changeCount();
    return OVErrC_ok;
}

void DiaryActionMgr::noteNotStarted(
    DiaryEntry& entry, const std::string& written, const std::string& words)
{
    std::string failure = "The program of a command did not start.";
    if (OVError::instance()->hasPendingError()) {
        failure = pendingErrorMessage();
        OVError::instance()->popPendingError();
    }
    CommandNote note;
    note.kind = CommandNote::Failed;
    note.outcome = "its program did not start";
    note.errorHead = failure;
    note.notStarted = true;
    note.words = words;
    CommandNotes::record(impl->m_diary->getCompleteFile(), entry.getId(), written, note);
    impl->m_notStarted.push_back(failure);
}

int DiaryActionMgr::reportNotStarted()
{
    if (impl->m_notStarted.empty())
        return OVErrC_ok;
    std::string failures;
    for (const std::string& failure : impl->m_notStarted)
        failures += (failures.empty() ? "" : "\n") + failure;
    impl->m_notStarted.clear();
    return raiseUserError(OVErrC_Error, OV_HERE, "%s", failures.c_str());
}

DiaryActionMgr::CommandsNow DiaryActionMgr::runsNowOf(
    const std::string& action, const DiaryActionParam& param, DiaryEntry& entry)
{
    if (action == A::CommandRun)
        return chainNow(entry, param.getSelectedCmdIndex());
    if (action == A::CommandRunAll)
        return allNow(impl->m_diary->getCompleteFile(), entry);
    return chainNow(entry, -1);
}

int DiaryActionMgr::gatherRunsNow(const std::string& action, const DiaryActionParam& param)
{
    impl->m_runsNow.clear();
    impl->m_runsNowTaken.clear();
    impl->m_reached.clear();
    impl->m_gathered = isOneOf(action, { A::CommandRun, A::CommandRunAll, A::StartSession });
    if (!impl->m_gathered)
        return OVErrC_ok;
    const OVIdList& selection = param.getSelectedId();
    std::set<int> seen;
    for (int i = 0; i < selection.count(); ++i) {
        DiaryEntry* entry = impl->m_diary->getEntry(selection.getId(i));
        if (!entry || !seen.insert(entry->getId()).second)
            continue;
        // A session's start reads its entry's lines anew, as its step does.
        if (action == A::StartSession)
            OV_CHECK(entry->getCommand()->parseCommands());
        impl->m_runsNow.emplace_back(entry->getId(), runsNowOf(action, param, *entry));
    }
    return OVErrC_ok;
}

DiaryActionMgr::CommandsNow DiaryActionMgr::takeRunsNow(
    const std::string& action, const DiaryActionParam& param, DiaryEntry& entry)
{
    const int id = entry.getId();
    if (!impl->m_gathered) {
        impl->m_runsNow = { { id, runsNowOf(action, param, entry) } };
        impl->m_reached.clear();
        return impl->m_runsNow.front().second;
    }
    // Each entry runs what the question showed for it, once in the action.
    if (!impl->m_runsNowTaken.insert(id).second)
        return CommandsNow();
    for (const auto& [entryId, now] : impl->m_runsNow) {
        if (entryId == id)
            return now;
    }
    return CommandsNow();
}

int DiaryActionMgr::doEntryStep(DiaryEntry& entry, DiaryActionParam& param, bool, bool&)
{
    OV_CHECK(entry.getCommand()->parseCommands());
    return runCommandsNow(entry, takeRunsNow(A::StartSession, param, entry), param.getPrompter());
}

// The handlers of the entry actions, each on the call's entry; the caption
// each sets is the undo step's.
struct DiaryActionMgr::EntryActionCall
{
    DiaryActionMgr& m_mgr;
    const std::string& m_action;
    DiaryActionParam& m_param;
    DiaryEntry& m_entry;
    int m_sequence;
    OVPrompter* m_prompter;
    bool m_isLast;
    bool& m_stop;

    Diary& plan() const { return *m_mgr.impl->m_diary; }
    void caption(const char* text) const { m_mgr.impl->m_caption = text; }
    bool is(const char* name) const { return m_action == name; }
    // Hands the action on to the window for the entry of that id.
    int view(int entryId) const
    {
        return m_mgr.doViewAction(m_action, &m_param, entryId, m_sequence, m_isLast, m_stop);
    }
    // Hands the action on to the window for this entry, under the caption.
    int viewEntry(const char* text) const
    {
        OV_CHECK(view(m_entry.getId()));
        caption(text);
        return OVErrC_ok;
    }

    static int edit(EntryActionCall& c) { return c.viewEntry("Edit Entry"); }
    static int adjustComplete(EntryActionCall& c) { return c.viewEntry("Adjust Completion"); }
    static int createChild(EntryActionCall& c) { return c.viewEntry("Create Child"); }
    static int planTime(EntryActionCall& c) { return c.viewEntry("Plan Time"); }
    static int movePlan(EntryActionCall& c)
    {
        return c.viewEntry(c.is(A::MovePlanUp) ? "Move Plan Up" : "Move Plan Down");
    }
    static int createSibling(EntryActionCall& c)
    {
        if (const OVDBObject* parent = c.m_entry.getParent()) {
            OV_CHECK(c.view(parent->getId()));
            c.caption("Create Sibling");
        }
        return OVErrC_ok;
    }
    static int complete(EntryActionCall& c)
    {
        c.m_entry.complete(OVDate::now()); // a repeat that cannot move on still counts as done
        c.caption("Complete Task");
        return OVErrC_ok;
    }
    static int compact(EntryActionCall& c)
    {
        OV_CHECK(c.m_entry.compact(false));
        OV_CHECK(c.plan().applyAllSpecs());
        c.caption("Compact Entry");
        return OVErrC_ok;
    }
    static int postpone(EntryActionCall& c)
    {
        const auto [start, end] = postponeMoves(c.m_action, c.m_param);
        OV_CHECK(c.m_entry.setTimeItem(start, end, timeItem(c.m_sequence)));
        c.caption(c.is(A::Postpone) ? "Postpone" : "Postpone 1 Day");
        return OVErrC_ok;
    }
    static int baseline(EntryActionCall& c)
    {
        const bool withDate = c.is(A::BaselineDate);
        OV_CHECK(c.m_entry.saveBaseline(withDate));
        c.caption(withDate ? "Save Baseline Hours and Date" : "Save Baseline Hours");
        return OVErrC_ok;
    }
    static int startSession(EntryActionCall& c)
    {
        OV_CHECK(c.plan().startSession(c.m_entry.getId(), c.m_param.getUserId()));
        return c.m_mgr.doEntryStep(c.m_entry, c.m_param, c.m_isLast, c.m_stop);
    }
    static int addSession(EntryActionCall& c)
    {
        if (const Resource* resource = c.plan().findResource(c.m_param.getUserName()))
            OV_CHECK(c.m_entry.getSpent()->addSpent(
                c.m_param.getDate(), c.m_param.getDuration(), resource->getId()));
        c.caption("Add Session");
        return OVErrC_ok;
    }
    static int clearSession(EntryActionCall& c)
    {
        // Editing the sessions touches the entry, so the commit takes the cut in.
        if (const Resource* resource = c.plan().findResource(c.m_param.getUserName()))
            c.m_entry.getSpent()->editSession().removeTime(
                daySlot(c.m_param.getDate()), resource->getId());
        c.caption("Clear Session");
        return OVErrC_ok;
    }
    static int lockSession(EntryActionCall& c)
    {
        OV_CHECK(c.m_entry.getPlan()->lockSession(c.m_sequence));
        c.caption("Lock Predicted Session");
        return OVErrC_ok;
    }
    static int lockTask(EntryActionCall& c)
    {
        const bool day = c.is(A::LockTaskDay);
        OV_CHECK(c.m_entry.getPlan()->lockSessions(day ? c.m_param.getDayRange() : allTime()));
        c.caption(day ? "Lock Task for Day" : "Lock Task");
        return OVErrC_ok;
    }
    static int unlockTask(EntryActionCall& c)
    {
        const bool day = c.is(A::UnlockTaskDay);
        OV_CHECK(c.m_entry.getPlan()->clearPlans(day ? c.m_param.getDayRange() : allTime()));
        c.caption(day ? "Unlock Task for Day" : "Unlock Task");
        return OVErrC_ok;
    }
    static int runCommand(EntryActionCall& c)
    {
        const CommandsNow now = c.m_mgr.takeRunsNow(c.m_action, c.m_param, c.m_entry);
        OV_CHECK(c.m_mgr.runCommandsNow(c.m_entry, now, c.m_prompter));
        c.caption("Run Command");
        return OVErrC_ok;
    }
    static int runAllCommands(EntryActionCall& c)
    {
        const CommandsNow now = c.m_mgr.takeRunsNow(c.m_action, c.m_param, c.m_entry);
        OV_CHECK(c.m_mgr.runCommandsNow(c.m_entry, now, c.m_prompter));
        if (c.m_isLast)
            c.caption("Run All Commands");
        return OVErrC_ok;
    }
    static int skipOrClearCommand(EntryActionCall& c)
    {
        const std::vector<DiaryCommand>& commands = c.m_entry.getCommand()->getCommands();
        const int k = c.m_param.getSelectedCmdIndex();
        if (k >= 0 && k < static_cast<int>(commands.size())) {
            const std::string text = commands[k].getCommand();
            if (c.is(A::CommandSkip)) {
                OV_CHECK(c.m_entry.runCommand(text));
                // A skipped command is dropped: nothing names it as not run
                // or failed any more, while the skip stands.  Skipping a
                // failed line that has run changes the plan only by settling
                // it, which makes the skip a step of its own.
                const std::vector<DiaryCommand> written = writtenCommands(*c.m_entry.getCommand());
                if (k < static_cast<int>(written.size())) {
                    const std::string& line = written[static_cast<std::size_t>(k)].getCommand();
                    if (namedAsFailed(c.plan().getCompleteFile(), c.m_entry, line,
                            PlanCommands::wordsKey(c.m_entry, k, line)))
                        c.m_entry.getCommand()->settleFailedRun(line);
                }
            } else
                OV_CHECK(c.m_entry.getCommand()->clearCommand(text));
        }
        c.caption(c.is(A::CommandSkip) ? "Skip Command" : "Clear Command");
        return OVErrC_ok;
    }
};

DiaryActionMgr::EntryActionHandler DiaryActionMgr::findEntryAction(const std::string& action)
{
    using Call = EntryActionCall;
    static const std::map<std::string, EntryActionHandler> handlers = {
        { A::Edit, &Call::edit },
        { A::Paste, &Call::edit },
        { A::PasteAs, &Call::edit },
        { A::Complete, &Call::complete },
        { A::Compact, &Call::compact },
        { A::Postpone, &Call::postpone },
        { A::PostponeDay, &Call::postpone },
        { A::AdjComplete, &Call::adjustComplete },
        { A::BaselineHours, &Call::baseline },
        { A::BaselineDate, &Call::baseline },
        { A::CreateChild, &Call::createChild },
        { A::CreateSibling, &Call::createSibling },
        { A::StartSession, &Call::startSession },
        { A::AddSession, &Call::addSession },
        { A::ClearSession, &Call::clearSession },
        { A::Plan, &Call::planTime },
        { A::MovePlanUp, &Call::movePlan },
        { A::MovePlanDown, &Call::movePlan },
        { A::LockSession, &Call::lockSession },
        { A::LockTaskDay, &Call::lockTask },
        { A::LockTaskAll, &Call::lockTask },
        { A::UnlockTaskDay, &Call::unlockTask },
        { A::UnlockTaskAll, &Call::unlockTask },
        { A::CommandRun, &Call::runCommand },
        { A::CommandRunAll, &Call::runAllCommands },
        { A::CommandSkip, &Call::skipOrClearCommand },
        { A::CommandClear, &Call::skipOrClearCommand },
    };
    const auto found = handlers.find(action);
    return found == handlers.end() ? nullptr : found->second;
}

int DiaryActionMgr::checkPostpone(const std::string& action, const DiaryActionParam& param) const
{
    const auto [startMove, endMove] = postponeMoves(action, param);
    const OVIdList& selection = param.getSelectedId();
    for (int i = 0; i < selection.count(); ++i) {
        const DiaryEntry* entry = impl->m_diary->getEntry(selection.getId(i));
        OVDate start;
        OVDate end;
        std::string reason;
        if (entry
            && !entry->readTimeItem(
                startMove, endMove, timeItem(selection.getSeq(i)), start, end, reason))
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", reason.c_str());
    }
    return OVErrC_ok;
}

int DiaryActionMgr::checkComplete(const DiaryActionParam& param) const
{
    const OVDate now = OVDate::now();
    const OVIdList& selection = param.getSelectedId();
    for (int i = 0; i < selection.count(); ++i) {
        const DiaryEntry* entry = impl->m_diary->getEntry(selection.getId(i));
        EntryRepeat* repeat = entry ? entry->getRepeat() : nullptr;
        OVDate start;
        OVDate due;
        bool more = false;
        if (repeat && repeat->isRepeating())
            OV_CHECK(repeat->nextOccurrence(now, start, due, more));
    }
    return OVErrC_ok;
}

int DiaryActionMgr::doEntryAction(const std::string& action, DiaryActionParam& param, int entryId,
    int sequence, OVPrompter* prompter, bool isLast, bool& stop)
{
    DiaryEntry* entry = impl->m_diary->getEntry(entryId);
    const EntryActionHandler handler = entry ? findEntryAction(action) : nullptr;
    if (!handler)
        return OVErrC_ok;
    EntryActionCall call { *this, action, param, *entry, sequence, prompter, isLast, stop };
    if (impl->m_actionDepth == 0) {
        impl->m_notStarted.clear();
        impl->m_aboutToRun.clear();
    }
    const std::string& file = impl->m_diary->getCompleteFile();
    const std::vector<std::string> ranBefore = ranLinesWithOpenNotes(file, *entry);
    // However the action ends, what it held back is noted: at the end of the
    // action that runs it, in one write for all its entries.
    const HeldBackNoted noted { impl->m_heldBack, *impl->m_diary, impl->m_actionDepth == 0 };
    int status = OVErrC_ok;
    try {
        status = handler(call);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // Run outside an action, its run is over here: what ran is kept, however the handler ended.
    const int kept = impl->m_actionDepth == 0 ? keepRunsInPlace() : OVErrC_ok;
    OV_CHECK(status);
    OV_CHECK(kept);
    // The handlers keep the entry; only the plan's own removal drops one.
    if (impl->m_diary->getEntry(entryId) == entry)
        dropNotesOfReopened(file, *entry, ranBefore);
    if (impl->m_actionDepth == 0)
        OV_CHECK(reportNotStarted());
    return OVErrC_ok;
}

HeldBackNoted::~HeldBackNoted()
{
    if (!atEnd)
        return;
    CommandNotes::recordHeldBack(plan.getCompleteFile(), lines);
    lines.clear();
}

} // namespace Omvari
