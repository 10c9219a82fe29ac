// EntryCommand: stored form, parsing and run state of an entry's commands.
#include "AppOmvariDiary/diary/entry/entrycommand.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovupdatecounter.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace Omvari {

struct EntryCommand::Impl
{
    std::string m_commands; // the command lines, separated by ";"
    // Every command run or skipped, by its run text (DiaryCommand::runText,
    // DiaryCommand::executedRecord).
    std::string m_executedCommands;
    // Of each line whose failed run was settled: the count, a space and the
    // line as written, each followed by ";" (a line holds no ";").
    std::string m_settled;
    std::vector<DiaryCommand> m_parsed; // rebuilt from the two texts
    // What the parse looked up, so that recording a run need not parse again.
    DiaryCommand::ExecutedSet m_executed; // the runs of m_executedCommands
    // m_executedCommands is the record of its runs (DiaryCommand::isWholeRecord):
    // a run is appended to it as it stands.
    bool m_recordWhole = true;
    std::unordered_multimap<std::size_t, int> m_positions; // parsed index by hash of its text
    int m_open = 0; // parsed commands not executed
    // The change count the parse holds for; any other: the plan may have
    // changed what the commands expand to.
    int m_parsedAt = noParse;
    // Runs were recorded since the record was last kept in place (keepRecordInPlace);
    // a record made anew (the next occurrence, a Clear) has none.
    bool m_unkept = false;

    static constexpr int noParse = -2;
};

namespace {

std::size_t hashOf(const std::string& text)
{
    return std::hash<std::string> {}(text);
}

// The field the record of what ran is written as.
const char* const recordTag = "ex";

int changeCount()
{
    return OVUpdateCounter::getGlobalCount(false);
}

// An unresolved reference stays in the text as written; a "$=(" part runs
// only when its command runs.
void expandForRecord(DiaryEntry& entry, std::string& text)
{
    entry.expandReferences(text, false);
}

} // namespace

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
        if (in)
            m.m_parsedAt = Impl::noParse; // the texts read are not those parsed
        OV_CHECK(owner->serialiseString(in, out, prefix, "cd", m.m_commands, true));
        OV_CHECK(owner->serialiseString(in, out, prefix, recordTag, m.m_executedCommands, true));
        OV_CHECK(owner->serialiseString(in, out, prefix, "sf", m.m_settled, true));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryCommand::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryCommand", os, indent);
    d.add("m_commands", impl->m_commands);
    d.add("m_executedCommands", impl->m_executedCommands);
    d.add("m_settled", impl->m_settled);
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

bool EntryCommand::checkCommandsText(const std::string& text, std::string& reason)
{
    // A line feed ends a line, as setCommandsText reads it.
    int line = 1;
    for (const char c : text) {
        if (c == '\n')
            ++line;
        if (c != ';')
            continue;
        // Named as the entry editor labels the field that holds the lines.
        reason = "URLs: Line " + std::to_string(line)
            + " holds a \";\": a command line cannot hold one, as the lines are stored apart"
              " by \";\". Put the command in a script file and run that, or write each part"
              " on a line of its own.";
        return false;
    }
    return true;
}

int EntryCommand::setCommandsText(const std::string& text)
{
    std::string reason;
    if (!checkCommandsText(text, reason))
        return OVErrC_InvalidValue;
    // Only a line feed parts lines: the editor's field gives every other
    // character as stored (a carriage return shows there by its code), and a
    // stored line that came back as two would pass for lines written here.
    std::string commands = text;
    std::replace(commands.begin(), commands.end(), '\n', ';');
    if (commands == impl->m_commands)
        return OVErrC_ok;
    impl->m_commands = commands;
    parseCommands(); // a parse reports no failure of its own
    touchParsed();
    return OVErrC_ok;
}

void EntryCommand::setCommands(const std::string& text)
{
    if (text == impl->m_commands)
        return;
    impl->m_commands = text;
    impl->m_parsedAt = Impl::noParse;
    touch();
}

int EntryCommand::runCommand(const std::string& command, bool& complete)
{
    // While nothing has changed since the parse, what the commands expand to
    // stands and only their run state moves: Run All of n commands costs in
    // proportion to n.
    const bool current = impl->m_parsedAt == changeCount();
    const bool executed = current ? impl->m_executed.count(command) != 0
                                  : DiaryCommand::isInExecuted(command, impl->m_executedCommands);
    if (!executed && current && impl->m_recordWhole) {
        DiaryCommand::appendToWholeRecord(impl->m_executedCommands, command);
    } else if (!executed) {
        // A record kept with what it cannot tell apart stays so after the run.
        DiaryCommand::appendExecuted(impl->m_executedCommands, command);
        impl->m_recordWhole = DiaryCommand::isWholeRecord(impl->m_executedCommands);
    }
    impl->m_unkept = impl->m_unkept || !executed;
    if (current)
        markRun(command);
    else
        OV_CHECK(parseCommands());
    const std::vector<DiaryCommand>& parsed = impl->m_parsed;
    complete = impl->m_open == 0 && !parsed.empty() && parsed.back().isAutoEnd();
    touchParsed();
    return OVErrC_ok;
}

int EntryCommand::keepRecordInPlace()
{
    DiaryEntry* owner = get_parent();
    OVDatabase* plan = owner ? owner->getDatabase() : nullptr;
    if (!plan)
        return OVErrC_ok;
    OV_CHECK(keepRecordsInPlace(*plan, { owner }));
    return OVErrC_ok;
}

// Only the records with runs not kept yet are written: a run marks its record, so nothing of
// the files needs reading to find them.
int EntryCommand::keepRecordsInPlace(OVDatabase& plan, const std::vector<DiaryEntry*>& entries)
{
    std::vector<EntryCommand*> unkept;
    std::vector<const OVDBObject*> owners;
    for (DiaryEntry* entry : entries) {
        EntryCommand* commands = entry ? entry->getCommand() : nullptr;
        if (!commands || !commands->impl.exists() || !commands->impl->m_unkept)
            continue;
        unkept.push_back(commands);
        owners.push_back(entry);
    }
    if (owners.empty())
        return OVErrC_ok;
    OV_CHECK(plan.keepFieldsInPlace(owners, { recordTag }));
    for (EntryCommand* commands : unkept)
        commands->impl->m_unkept = false;
    return OVErrC_ok;
}

namespace {

// Puts records in place of those of commands while it lives, and the held ones back after.
class RecordsSwapped
{
public:
    RecordsSwapped(std::vector<std::string*> held, std::vector<std::string> put)
        : m_held(std::move(held))
        , m_other(std::move(put))
    {
        swapAll();
    }
    ~RecordsSwapped() { swapAll(); }
    RecordsSwapped(const RecordsSwapped&) = delete;
    RecordsSwapped& operator=(const RecordsSwapped&) = delete;

private:
    void swapAll()
    {
        for (std::size_t i = 0; i < m_held.size(); ++i)
            m_held[i]->swap(m_other[i]);
    }
    std::vector<std::string*> m_held;
    std::vector<std::string> m_other;
};

} // namespace

// The record marked is written as the entry's own for the write alone, without a touch: it is
// no change of the plan's, and no step of Undo holds it.
int EntryCommand::keepAboutToRunInPlace(OVDatabase& plan, const AboutToRun& entries)
{
    std::vector<EntryCommand*> marked;
    std::vector<const OVDBObject*> owners;
    std::vector<std::string*> held;
    std::vector<std::string> records;
    for (const auto& [entry, texts] : entries) {
        EntryCommand* commands = entry ? entry->getCommand() : nullptr;
        if (!commands || texts.empty())
            continue;
        std::string& record = commands->impl->m_executedCommands;
        marked.push_back(commands);
        owners.push_back(entry);
        held.push_back(&record);
        records.push_back(DiaryCommand::recordAboutToRun(record, texts));
    }
    if (owners.empty())
        return OVErrC_ok;
    {
        const RecordsSwapped swapped(std::move(held), std::move(records));
        OV_CHECK(plan.keepFieldsInPlace(owners, { recordTag }));
    }
    // The files hold another record than the entry's until its own is kept.
    for (EntryCommand* commands : marked)
        commands->impl->m_unkept = true;
    return OVErrC_ok;
}

int EntryCommand::clearCommand(const std::string& command)
{
    // What the record holds in doubt stays so, for the lines it may name to be asked about.
    DiaryCommand::RecordReading reading = DiaryCommand::readRecord(impl->m_executedCommands);
    std::vector<std::string>& runs = reading.runs;
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                   [&](const std::string& run) { return run.empty() || run == command; }),
        runs.end());
    impl->m_executedCommands = DiaryCommand::rebuiltRecord(impl->m_executedCommands, reading);
    impl->m_unkept = false;
    OV_CHECK(parseCommands());
    touchParsed();
    return OVErrC_ok;
}

int EntryCommand::resetCommands()
{
    impl->m_executedCommands.clear();
    impl->m_unkept = false;
    OV_CHECK(parseCommands());
    touchParsed();
    return OVErrC_ok;
}

namespace {

// The count of a piece of the settled record that is for written; -1 for another line's.
int settledCount(const std::string& piece, const std::string& written)
{
    const std::size_t space = piece.find(' ');
    if (space == std::string::npos || space == 0 || space > 9
        || piece.compare(space + 1, std::string::npos, written) != 0)
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < space; ++i) {
        if (piece[i] < '0' || piece[i] > '9')
            return -1;
        count = count * 10 + (piece[i] - '0');
    }
    return count;
}

} // namespace

int EntryCommand::settledRuns(const std::string& written) const
{
    for (const std::string& piece : splitText(impl->m_settled, ';')) {
        const int count = settledCount(piece, written);
        if (count >= 0)
            return count;
    }
    return 0;
}

void EntryCommand::settleFailedRun(const std::string& written)
{
    const int count = settledRuns(written) + 1;
    std::string kept;
    for (const std::string& piece : splitText(impl->m_settled, ';')) {
        if (!piece.empty() && settledCount(piece, written) < 0)
            kept += piece + ";";
    }
    impl->m_settled = kept + std::to_string(count) + ' ' + written + ";";
    touchParsed();
}

void EntryCommand::markRun(const std::string& command)
{
    Impl& m = *impl;
    m.m_executed.insert(command);
    const auto found = m.m_positions.equal_range(hashOf(command));
    for (auto at = found.first; at != found.second; ++at) {
        DiaryCommand& parsed = m.m_parsed[static_cast<std::size_t>(at->second)];
        if (parsed.isExecuted() || parsed.getCommand() != command)
            continue;
        parsed.markExecuted();
        --m.m_open;
    }
}

void EntryCommand::touchParsed()
{
    const bool current = impl->m_parsedAt == changeCount();
    touch();
    // The touch is this record's own change, which leaves the parse as it is.
    if (current)
        impl->m_parsedAt = changeCount();
}

int EntryCommand::parseCommands()
{
    // No commands and none executed parse to nothing.
    if (!impl.exists())
        return OVErrC_ok;
    DiaryEntry* owner = get_parent();
    DiaryCommand::Expander expand;
    if (owner) {
        expand = [owner](std::string& text) { expandForRecord(*owner, text); };
    }
    Impl& m = *impl;
    const DiaryCommand::RecordReading reading = DiaryCommand::readRecord(m.m_executedCommands);
    const std::vector<std::string>& runs = reading.runs;
    m.m_recordWhole
        = DiaryCommand::rewrittenRecord(m.m_executedCommands, runs) == m.m_executedCommands;
    m.m_executed = DiaryCommand::ExecutedSet(runs.begin(), runs.end());
    const DiaryCommand::Doubts doubts(m.m_executedCommands, reading);
    m.m_parsed = DiaryCommand::parse(m.m_commands, m.m_executed, expand, &doubts);
    m.m_positions.clear();
    m.m_open = 0;
    for (std::size_t i = 0; i < m.m_parsed.size(); ++i) {
        m.m_positions.emplace(hashOf(m.m_parsed[i].getCommand()), static_cast<int>(i));
        m.m_open += m.m_parsed[i].isExecuted() ? 0 : 1;
    }
    m.m_parsedAt = changeCount();
    return OVErrC_ok;
}

std::string EntryCommand::runTextOf(DiaryEntry& entry, const std::string& written)
{
    return DiaryCommand::runText(
        written, [&entry](std::string& text) { expandForRecord(entry, text); });
}

bool EntryCommand::hasRecord() const
{
    return impl.exists();
}

bool EntryCommand::readsCleared(const Impl& m)
{
    return m.m_commands.empty() && m.m_executedCommands.empty() && m.m_settled.empty();
}

void EntryCommand::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
