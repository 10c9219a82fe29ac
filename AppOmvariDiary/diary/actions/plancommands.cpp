// PlanCommands: reading a plan's command lines, their digests and the settings that hold the
// user's answers.
#include "AppOmvariDiary/diary/actions/plancommands.h"

#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibGui/base/ovprompter.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <set>

namespace Omvari {

namespace {

// The user's latest answer about each plan file's commands on this machine,
// kept as it was given: Yes or No, with the digest of the commands the
// question showed.  One entry a plan file, which each answer replaces, so
// that no earlier answer can stand beside it.
OVSettingList& planAnswers()
{
    static OVSettingList answers("PlanCommandAnswers", OVSettingList::Values {});
    return answers;
}

// What an answer's value begins with, before the digest.
constexpr char yesMark[] = "yes:";
constexpr char noMark[] = "no:";

// The lists that held the answers before one entry a plan file did, and
// that the version before still writes.  A Yes was kept in the first, a No
// in the second; a No given before a No kept what it was asked about is in
// the third and holds for whatever the plan's commands are.  Each answer
// given here drops the plan file from all of them, so that what they hold
// for a plan file with an answer of its own was answered later, by the
// version before: it is read in that answer's place.
OVSettingList& yesListBefore()
{
    static OVSettingList plans("AllowedPlanCommandContents", OVSettingList::Values {});
    return plans;
}

OVSettingList& noListBefore()
{
    static OVSettingList plans("RefusedPlanCommandContents", OVSettingList::Values {});
    return plans;
}

OVSettingList& wholePlanNoListBefore()
{
    static OVSettingList plans("RefusedPlanCommands", false);
    return plans;
}

// The command lines the user wrote in the entry editor on this machine, a
// digest each, by plan file.
OVSettingList& linesWrittenHere()
{
    static OVSettingList lines("WrittenPlanCommandLines", OVSettingList::Values {});
    return lines;
}

// The characters of an entry's title that a line of the commands question
// shows: the rest is counted, so that a question costs in proportion to its
// commands, however long the titles of their entries.
constexpr std::size_t shownTitleCharacters = 60;

// Each field carries its length, so no other content gives the same text.
void appendCommand(std::string& text, const PlanCommand& command)
{
    OVDBObject::appendTrustField(text, 'i', std::to_string(command.entryId));
    OVDBObject::appendTrustField(text, 'l', command.written);
    for (const std::string& word : command.words)
        OVDBObject::appendTrustField(text, 'w', word);
}

std::string hashed(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string lineDigest(const PlanCommand& command)
{
    std::string text;
    appendCommand(text, command);
    return hashed(text);
}

// The command lines of entry, in line order, each computed now, through kept when given.
std::vector<PlanCommand> computedCommandsOf(DiaryEntry& entry, KeptExpressions* kept = nullptr)
{
    std::vector<PlanCommand> commands;
    const EntryCommand* lines = entry.getCommand();
    if (!lines || lines->getCommandsSource().empty())
        return commands;
    const std::string shown = PlanCommands::shownEntry(entry);
    int index = 0;
    for (const DiaryCommand& line : PlanCommands::writtenCommands(*lines)) {
        commands.push_back(PlanCommands::computedCommand(entry, index, line.getCommand(), kept));
        commands.back().executed = line.isExecuted();
        commands.back().entryShown = shown;
        ++index;
    }
    return commands;
}

// The lines kept for plan, emptied first when the plan changed since they were computed.
KeptCommands& keptFor(Diary& plan)
{
    KeptCommands& kept = plan.keptCommands();
    const int count = OVUpdateCounter::getGlobalCount(false);
    const bool scriptsRun = plan.mayRunScripts();
    if (kept.valid && kept.changeCount == count && kept.scriptsRun == scriptsRun)
        return kept;
    KeptExpressions expressions = std::move(kept.expressions);
    expressions.keepFor(scriptsRun);
    expressions.beginState();
    kept = KeptCommands();
    kept.expressions = std::move(expressions);
    kept.valid = true;
    kept.changeCount = count;
    kept.scriptsRun = scriptsRun;
    return kept;
}

// The lines of entry as kept, computed once: its words share one budget.
const std::vector<PlanCommand>& keptLinesOf(KeptCommands& kept, DiaryEntry& entry)
{
    const auto found = kept.ofEntry.find(entry.getId());
    if (found != kept.ofEntry.end())
        return found->second;
    OVScriptEvaluation::Allowance allowance(OVScriptEvaluation::openBudget());
    return kept.ofEntry.emplace(entry.getId(), computedCommandsOf(entry, &kept.expressions))
        .first->second;
}

bool isOwnEntry(Diary& plan, const DiaryEntry& entry)
{
    return plan.getEntry(entry.getId()) == &entry;
}

// The words of line, a line of entry, with its values filled in and its
// "$=(" parts as written: what a line that cannot run shows.
std::vector<std::string> unevaluatedWords(DiaryEntry& entry, const std::string& line)
{
    return DiaryActionMgr::splitCommandLine(
        line, [&entry](std::string& word) { word = entry.expandUnevaluated(word); });
}

bool anyValue(const std::string&)
{
    return true;
}

// Whether the lists kept before hold an answer for the plan file: one the
// version before gave after every answer given here.
bool answeredBefore(const std::string& file)
{
    return yesListBefore().holdsValue(file, anyValue) || noListBefore().holdsValue(file, anyValue)
        || wholePlanNoListBefore().contains(file);
}

// The answers kept in the plan file's own entry: one, or none for a plan
// file that has not been asked since answers were kept so, or that the
// version before answered since.  Another run of the program may have kept
// its own meanwhile: a No among them holds.
std::set<std::string> answersGiven(const std::string& file)
{
    if (file.empty() || answeredBefore(file))
        return std::set<std::string>();
    return planAnswers().secondsOf(file);
}

bool anyNo(const std::set<std::string>& answers)
{
    return std::any_of(answers.begin(), answers.end(),
        [](const std::string& answer) { return answer.rfind(noMark, 0) == 0; });
}

// Whether the lists kept before hold a No for the plan file.  They may hold
// a Yes beside it, and which came last cannot be told from them (the version
// before dropped the No answers of a plan file at each Yes, the versions
// before it did not): the No holds, so that nothing runs on its own that the
// user refused.
bool anyNoBefore(const std::string& file)
{
    return noListBefore().holdsValue(file, anyValue) || wholePlanNoListBefore().contains(file);
}

// From now on value is the answer for the plan file, in place of every
// answer given before, in its own entry and in the lists kept before.
void keepAnswer(const std::string& file, const std::string& value)
{
    if (file.empty())
        return;
    // A Yes that waits to be written never stands over a No given since, and
    // a No holds where which came later cannot be told.
    planAnswers().setValue(file, value, true,
        value.rfind(yesMark, 0) == 0 ? OVSettingList::Weight::LetsRun
                                     : OVSettingList::Weight::KeepsFromRunning);
    yesListBefore().forget(file);
    noListBefore().forget(file);
    wholePlanNoListBefore().forget(file);
}

} // namespace

namespace PlanCommands {

std::vector<std::string> wordsToRun(
    DiaryEntry& entry, const std::string& line, KeptExpressions* kept)
{
    return DiaryActionMgr::splitCommandLine(
        line, [&entry, kept](std::string& word) { entry.evaluateVariable(word, false, kept); });
}

bool cannotRun(const DiaryEntry& entry, const std::string& line)
{
    const OVDatabase* plan = entry.getDatabase();
    return plan && !plan->mayRunScripts() && line.find("$=(") != std::string::npos;
}

PlanCommand computedCommand(
    DiaryEntry& entry, int index, const std::string& line, KeptExpressions* kept)
{
    PlanCommand command { entry.getId(), index, false, std::string(), line, {} };
    command.cannotRun = cannotRun(entry, line);
    // Held back, a "$=(" part shows as written, holding the values it would read.
    if (command.cannotRun) {
        command.words = unevaluatedWords(entry, line);
        return command;
    }
    // A part stopped or left out keeps its text, which is not what it would give.
    const long long cutShort = OVScriptEvaluation::cutShortCount();
    const long long ranOutKept = kept ? kept->ranOutGiven() : 0;
    command.words = wordsToRun(entry, line, kept);
    command.ranOut = OVScriptEvaluation::cutShortCount() != cutShort
        || (kept && kept->ranOutGiven() != ranOutKept);
    command.cannotRun = command.ranOut;
    return command;
}

std::vector<DiaryCommand> writtenCommands(const EntryCommand& commands)
{
    std::vector<DiaryCommand> written
        = DiaryCommand::parse(commands.getCommandsSource(), commands.getExecutedCommands(), {});
    // A run is recorded by the words it ran, which the parsed commands hold:
    // they tell which lines ran, a line that reads a value or computes a word
    // as well as any other.  Parsed commands of other lines (none since an
    // edit) tell nothing.
    const std::vector<DiaryCommand>& parsed = commands.getCommands();
    if (parsed.size() != written.size())
        return written;
    for (std::size_t k = 0; k < written.size(); ++k) {
        const DiaryCommand& line = written[k];
        written[k] = DiaryCommand(
            line.getCommand(), parsed[k].isExecuted(), line.isAutoStart(), line.isAutoEnd());
    }
    return written;
}

// Its title quoted (the head of a long one, the rest counted), so that
// nothing in it passes for the command, and its id, so that two of the same
// title differ.
std::string shownEntry(const DiaryEntry& entry)
{
    std::size_t leftOut = 0;
    const std::string head
        = visibleHead(entry.getProps()->getTitle(), true, shownTitleCharacters, leftOut);
    const std::string rest
        = leftOut ? " (and " + std::to_string(leftOut) + " more characters)" : std::string();
    return "\"" + head + "\"" + rest + " #" + std::to_string(entry.getId());
}

std::vector<PlanCommand> commandsOf(DiaryEntry& entry)
{
    auto* plan = dynamic_cast<Diary*>(entry.getDiary());
    if (!plan || !isOwnEntry(*plan, entry))
        return computedCommandsOf(entry);
    std::vector<PlanCommand> commands = keptLinesOf(keptFor(*plan), entry);
    if (commands.empty())
        return commands;
    // A run recorded since keeps the words, not which lines ran.
    const std::vector<DiaryCommand> lines = writtenCommands(*entry.getCommand());
    for (PlanCommand& command : commands) {
        const auto index = static_cast<std::size_t>(command.index);
        if (index < lines.size())
            command.executed = lines[index].isExecuted();
    }
    return commands;
}

const PlanCommand* keptCommand(DiaryEntry& entry, int index)
{
    auto* plan = dynamic_cast<Diary*>(entry.getDiary());
    if (!plan || !isOwnEntry(*plan, entry))
        return nullptr;
    return findCommand(keptLinesOf(keptFor(*plan), entry), entry.getId(), index);
}

const std::vector<PlanCommand>& commandsOf(Diary& plan)
{
    KeptCommands& kept = keptFor(plan);
    if (kept.complete)
        return kept.all;
    std::vector<DiaryEntry*> entries;
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
        if (entry && entry->getCommand() && !entry->getCommand()->getCommandsSource().empty())
            entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
        [](const DiaryEntry* a, const DiaryEntry* b) { return a->getId() < b->getId(); });
    // One gathering shares one budget: an entry's lines computed already took theirs.
    OVScriptEvaluation::Allowance allowance(OVScriptEvaluation::openBudget());
    for (DiaryEntry* entry : entries) {
        const std::vector<PlanCommand>& ofEntry = keptLinesOf(kept, *entry);
        kept.all.insert(kept.all.end(), ofEntry.begin(), ofEntry.end());
    }
    kept.expressions.endGathering();
    kept.complete = true;
    return kept.all;
}

void keepAfterRun(Diary& plan, int countBefore)
{
    KeptCommands& kept = plan.keptCommands();
    if (kept.valid && kept.changeCount == countBefore)
        kept.changeCount = OVUpdateCounter::getGlobalCount(false);
}

const PlanCommand* findCommand(const std::vector<PlanCommand>& commands, int entryId, int index)
{
    const auto found = std::lower_bound(commands.begin(), commands.end(),
        std::make_pair(entryId, index), [](const PlanCommand& command, std::pair<int, int> key) {
            return std::make_pair(command.entryId, command.index) < key;
        });
    if (found == commands.end() || found->entryId != entryId || found->index != index)
        return nullptr;
    return &*found;
}

OVCommandRow commandRow(const PlanCommand& command, bool runsNow)
{
    OVCommandRow row;
    row.entry = command.entryShown;
    if (command.ranOut)
        row.entry += " - cannot run: a word of it is computed by a script that ran out of time "
                     "or memory before it gave its value";
    else if (command.cannotRun)
        row.entry += " - cannot run: a word of it is computed by a script, and this plan's "
                     "scripts may not run";
    row.runsNow = runsNow;
    row.words = command.words;
    row.written = command.written;
    row.writtenDiffers = !command.words.empty() && shownCommand(command.words) != command.written;
    return row;
}

std::string commandsDigest(const std::vector<PlanCommand>& commands)
{
    std::string text;
    for (const PlanCommand& command : commands)
        appendCommand(text, command);
    return hashed(text);
}

std::string wordsKey(const PlanCommand& command)
{
    return CommandNotes::wordsKey(command.words, !command.cannotRun);
}

bool noteKeptFor(const CommandNote& note, DiaryEntry& entry, const PlanCommand& command)
{
    return note.keptFor(wordsKey(command))
        || note.keptFor(CommandNotes::wordsKey(unevaluatedWords(entry, command.written), false));
}

std::string wordsKey(DiaryEntry& entry, int index, const std::string& written)
{
    const PlanCommand* kept = keptCommand(entry, index);
    return wordsKey(
        kept && kept->written == written ? *kept : computedCommand(entry, index, written));
}

bool isWrittenHere(const std::string& file, const PlanCommand& command)
{
    return !file.empty() && linesWrittenHere().contains(file, lineDigest(command));
}

std::set<std::string> writtenLines(const std::string& file)
{
    return file.empty() ? std::set<std::string>() : linesWrittenHere().secondsOf(file);
}

bool isWrittenHere(const std::set<std::string>& written, const PlanCommand& command)
{
    return !written.empty() && written.count(lineDigest(command)) > 0;
}

std::uint64_t writtenLinesGeneration()
{
    return linesWrittenHere().generation();
}

void recordWrittenHere(const std::string& file, const PlanCommand& command)
{
    if (!file.empty())
        linesWrittenHere().add(file, lineDigest(command), true);
}

std::vector<PlanCommand> notWrittenHere(
    const std::string& file, const std::vector<PlanCommand>& commands)
{
    // The list is read once for all the lines, not once a line.
    const std::set<std::string> written = writtenLines(file);
    std::vector<PlanCommand> others;
    for (const PlanCommand& command : commands) {
        if (!isWrittenHere(written, command))
            others.push_back(command);
    }
    return others;
}

bool isAllowed(const std::string& file, const std::string& digest)
{
    const std::set<std::string> given = answersGiven(file);
    if (!given.empty())
        return given.count(std::string(yesMark) + digest) > 0 && !anyNo(given);
    return !file.empty() && yesListBefore().contains(file, digest) && !anyNoBefore(file);
}

void allow(const std::string& file, const std::string& digest)
{
    keepAnswer(file, std::string(yesMark) + digest);
}

bool hasRefusal(const std::string& file)
{
    const std::set<std::string> given = answersGiven(file);
    if (!given.empty())
        return anyNo(given);
    return !file.empty() && anyNoBefore(file);
}

bool isRefused(const std::string& file, const std::string& digest)
{
    const std::set<std::string> given = answersGiven(file);
    if (!given.empty())
        return given.count(std::string(noMark) + digest) > 0;
    if (file.empty())
        return false;
    // A No kept with what it was asked about took the place of a No for the whole plan.
    if (noListBefore().holdsValue(file, anyValue))
        return noListBefore().contains(file, digest);
    return wholePlanNoListBefore().contains(file);
}

void refuse(const std::string& file, const std::string& digest)
{
    keepAnswer(file, std::string(noMark) + digest);
}

} // namespace PlanCommands

} // namespace Omvari
