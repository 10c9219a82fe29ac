// CommandConsent: the lines the entry editor's OK allows, and the commands a refusal holds back.
#include "AppOmvariDiary/diary/actions/commandconsent.h"

#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibGui/base/ovprompter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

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

// What the user answered on this machine about the plan's commands as the
// question would ask about them now.
struct Answer
{
    bool allowed = false; // they run without the question
    bool refused = false; // the user answered No when shown these lines with these words
};

Answer answerFor(Diary& plan)
{
    const std::string& file = plan.getCompleteFile();
    const std::vector<PlanCommand> asked
        = PlanCommands::notWrittenHere(file, PlanCommands::commandsOf(plan));
    if (asked.empty())
        return { true, false };
    const std::string digest = PlanCommands::commandsDigest(asked);
    if (PlanCommands::isAllowed(file, digest))
        return { true, false };
    return { false, PlanCommands::isRefused(file, digest) };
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

namespace {

// The plan's command lines with the words each runs, for finding the notes of a moved plan file.
std::set<std::string> movedLineKeysOf(Diary& plan)
{
    std::set<std::string> keys;
    for (const PlanCommand& command : PlanCommands::commandsOf(plan)) {
        keys.insert(
            CommandNotes::movedLineKey(CommandNotes::lineKey(command.entryId, command.written),
                PlanCommands::wordsKey(command)));
    }
    return keys;
}

// Whether the plan may take over the notes of the plan file at gone, which
// no longer exists.  A plan that holds content received from elsewhere may
// only when it is the plan this computer trusted there, moved: whatever its
// lines, the user was asked nothing about a received plan's commands there.
bool takesOverNotesOf(const Diary& plan, const std::string& gone)
{
    return !plan.holdsReceivedContent() || plan.isTrustedAs(gone);
}

// The noted lines of waiting (those with a note in noted), grouped by why
// they did not run, in line order within each reason, into rows and why.
void groupByReason(const std::vector<PlanCommand>& waiting,
    const std::vector<const CommandNote*>& noted, std::vector<PlanCommand>& rows,
    std::vector<CommandNote::Held>& why)
{
    rows.clear();
    for (int reason = CommandNote::NotAllowed; reason <= CommandNote::InDoubt; ++reason) {
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (noted[i] && noted[i]->held == reason) {
                rows.push_back(waiting[i]);
                why.push_back(noted[i]->held);
            }
        }
    }
}

// Whether the record of what ran may name a run of one of lines, of entry, but cannot tell it
// apart.
bool anyDoubtful(const DiaryEntry& entry, const std::vector<PlanCommand>& lines)
{
    const std::vector<DiaryCommand>& parsed = entry.getCommand()->getCommands();
    return std::any_of(lines.begin(), lines.end(), [&parsed](const PlanCommand& line) {
        const auto index = static_cast<std::size_t>(line.index);
        return line.index >= 0 && index < parsed.size() && parsed[index].isDoubtful();
    });
}

} // namespace

HeldBackCommands heldBackCommands(Diary& plan, DiaryEntry& entry)
{
    HeldBackCommands held;
    const std::string& file = plan.getCompleteFile();
    CommandNotes::followMove(
        file, [&plan] { return movedLineKeysOf(plan); },
        [&plan](const std::string& gone) { return takesOverNotesOf(plan, gone); });
    const CommandNotes::Notes notes = CommandNotes::read(file);
    std::vector<PlanCommand> waiting; // not run yet
    // Of each waiting line: the note of a run asked for that held it back, or null.
    std::vector<const CommandNote*> noted;
    std::vector<PlanCommand> failed;
    for (PlanCommand& command : PlanCommands::commandsOf(entry)) {
        if (command.written.empty())
            continue;
        // A note speaks of the words it was kept for: a line that runs others
        // now (a value it reads changed, another plan took this file's path)
        // is not what it tells of.
        const CommandNote* note = CommandNotes::find(notes, entry.getId(), command.written);
        if (note
            && (!PlanCommands::noteKeptFor(*note, entry, command)
                || !note->names(
                    command.executed, entry.getCommand()->settledRuns(command.written))))
            note = nullptr;
        if (note && note->kind == CommandNote::Failed) {
            held.failures.push_back(*note);
            failed.push_back(std::move(command));
        } else if (!command.executed) {
            noted.push_back(note);
            waiting.push_back(std::move(command));
        }
    }
    std::vector<PlanCommand> rows;
    if (!waiting.empty() && !plan.mayRunScripts()) {
        held.reason = HeldBackCommands::ScriptsRefused;
        rows = waiting;
    } else if (!waiting.empty()) {
        const bool anyNoted = std::any_of(
            noted.begin(), noted.end(), [](const CommandNote* note) { return note != nullptr; });
        // Reading every command of the plan only where a note or a refusal may name one.
        const Answer answer
            = anyNoted || PlanCommands::hasRefusal(file) ? answerFor(plan) : Answer();
        const bool allowed = answer.allowed;
        // A refusal holds back every line the user did not write here, while
        // they are the lines it was given to; a line held back when asked for
        // stays named, whatever was answered since.
        const bool refused = answer.refused;
        const std::set<std::string> written
            = refused ? PlanCommands::writtenLines(file) : std::set<std::string>();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (noted[i] || (refused && !PlanCommands::isWrittenHere(written, waiting[i])))
                rows.push_back(waiting[i]);
        }
        held.reason = rows.empty() ? HeldBackCommands::None
            : refused              ? HeldBackCommands::CommandsRefused
                                   : HeldBackCommands::HeldBefore;
        // A line whose run the record may name but cannot tell apart is asked about first.
        held.allowedNow = allowed && !anyDoubtful(entry, rows);
        if (held.reason == HeldBackCommands::HeldBefore)
            groupByReason(waiting, noted, rows, held.why);
    }
    held.heldBack = rows.size();
    std::move(failed.begin(), failed.end(), std::back_inserter(rows));
    int number = 0;
    for (const PlanCommand& command : rows) {
        held.commands.push_back(PlanCommands::commandRow(command, false));
        held.commands.back().number = ++number;
        held.indices.push_back(command.index);
    }
    return held;
}

bool lastRunFailed(const std::string& file, const DiaryEntry& entry, int index)
{
    const EntryCommand* commands = entry.getCommand();
    if (!commands || index < 0)
        return false;
    const std::vector<DiaryCommand> written = PlanCommands::writtenCommands(*commands);
    if (index >= static_cast<int>(written.size()))
        return false;
    const std::string& line = written[static_cast<std::size_t>(index)].getCommand();
    const CommandNotes::Notes notes = CommandNotes::read(file);
    if (!CommandNotes::find(notes, entry.getId(), line))
        return false;
    // The words kept for the plan are computed on their first use, which
    // changes nothing of the entry.
    const std::string words = PlanCommands::wordsKey(const_cast<DiaryEntry&>(entry), index, line);
    const CommandNote* note = CommandNotes::find(notes, entry.getId(), line, words);
    return note && note->failedAfterRun(commands->settledRuns(line));
}

std::vector<std::string> ranLinesWithOpenNotes(const std::string& file, const DiaryEntry& entry)
{
    std::vector<std::string> keys;
    const EntryCommand* commands = entry.getCommand();
    if (!commands || commands->getCommands().empty())
        return keys;
    const CommandNotes::Notes notes = CommandNotes::read(file);
    if (notes.empty())
        return keys;
    const std::vector<DiaryCommand>& parsed = commands->getCommands();
    const std::vector<DiaryCommand> written = PlanCommands::writtenCommands(*commands);
    for (std::size_t k = 0; k < parsed.size() && k < written.size(); ++k) {
        const std::string key = CommandNotes::lineKey(entry.getId(), written[k].getCommand());
        const auto note = notes.find(key);
        if (parsed[k].isExecuted() && note != notes.end() && note->second.whileOpen())
            keys.push_back(key);
    }
    return keys;
}

void dropNotesOfReopened(
    const std::string& file, const DiaryEntry& entry, const std::vector<std::string>& ranBefore)
{
    if (ranBefore.empty())
        return;
    const std::vector<std::string> stillRan = ranLinesWithOpenNotes(file, entry);
    std::vector<std::string> reopened;
    for (const std::string& key : ranBefore) {
        if (std::find(stillRan.begin(), stillRan.end(), key) == stillRan.end())
            reopened.push_back(key);
    }
    CommandNotes::forgetHeldBack(file, reopened);
}

} // namespace Omvari
