// PlanCommands: reading a plan's command lines, their digests and the settings that hold the
// user's answers.
#include "AppOmvariDiary/diary/actions/plancommands.h"

#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibGui/base/ovprompter.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <set>

namespace Omvari {

namespace {

// The plans whose commands the user allowed on this machine, each with the
// digest of the commands it was allowed for.
OVSettingList& allowedPlans()
{
    static OVSettingList plans("AllowedPlanCommandContents", OVSettingList::Values {});
    return plans;
}

// The plans whose commands the user refused on this machine.
OVSettingList& refusedPlans()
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

} // namespace

namespace PlanCommands {

std::vector<std::string> wordsToRun(DiaryEntry& entry, const std::string& line)
{
    return DiaryActionMgr::splitCommandLine(
        line, [&entry](std::string& word) { entry.evaluateVariable(word, false, nullptr); });
}

bool cannotRun(const DiaryEntry& entry, const std::string& line)
{
    const OVDatabase* plan = entry.getDatabase();
    return plan && !plan->mayRunScripts() && line.find("$=(") != std::string::npos;
}

PlanCommand computedCommand(DiaryEntry& entry, int index, const std::string& line)
{
    PlanCommand command { entry.getId(), index, false, std::string(), line, {} };
    command.cannotRun = cannotRun(entry, line);
    // Held back, a "$=(" part shows as written, holding the values it would read.
    command.words = command.cannotRun ? DiaryActionMgr::splitCommandLine(
                        line, [&entry](std::string& word) { word = entry.expandUnevaluated(word); })
                                      : wordsToRun(entry, line);
    return command;
}

std::vector<DiaryCommand> writtenCommands(const EntryCommand& commands)
{
    return DiaryCommand::parse(commands.getCommandsSource(), commands.getExecutedCommands(), {});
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

std::vector<PlanCommand> commandsOf(DiaryEntry& entry, const PlanCommand* known)
{
    std::vector<PlanCommand> commands;
    const EntryCommand* lines = entry.getCommand();
    if (!lines || lines->getCommandsSource().empty())
        return commands;
    const std::string shown = shownEntry(entry);
    int index = 0;
    for (const DiaryCommand& line : writtenCommands(*lines)) {
        const bool isKnown = known && known->entryId == entry.getId() && known->index == index
            && known->written == line.getCommand();
        commands.push_back(isKnown ? *known : computedCommand(entry, index, line.getCommand()));
        commands.back().executed = line.isExecuted();
        commands.back().entryShown = shown;
        ++index;
    }
    return commands;
}

std::vector<PlanCommand> commandsOf(Diary& plan, const PlanCommand* known)
{
    std::vector<DiaryEntry*> entries;
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
        if (entry && entry->getCommand() && !entry->getCommand()->getCommandsSource().empty())
            entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
        [](const DiaryEntry* a, const DiaryEntry* b) { return a->getId() < b->getId(); });
    std::vector<PlanCommand> commands;
    for (DiaryEntry* entry : entries) {
        std::vector<PlanCommand> ofEntry = commandsOf(*entry, known);
        std::move(ofEntry.begin(), ofEntry.end(), std::back_inserter(commands));
    }
    return commands;
}

OVCommandRow commandRow(const PlanCommand& command, bool runsNow)
{
    OVCommandRow row;
    row.entry = command.entryShown;
    if (command.cannotRun)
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
    return !file.empty() && allowedPlans().contains(file, digest);
}

void allow(const std::string& file, const std::string& digest)
{
    if (!file.empty())
        allowedPlans().setValue(file, digest, true);
}

bool isRefused(const std::string& file)
{
    return !file.empty() && refusedPlans().contains(file);
}

void refuse(const std::string& file)
{
    if (!file.empty())
        refusedPlans().add(file, std::string(), true);
}

} // namespace PlanCommands

} // namespace Omvari
