// Fuzzes the parsing of an entry's command text with markers and variable references, and the
// run state kept over it: any input ends, every parsed command agrees with the run record, the
// record names each run whole, whatever its value holds and whatever record it was received with
// or an older version extended, in the plan as stored too, a line in doubt stays so until it runs,
// and every record is read keeping a number of pieces linear in its length.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibObject/object/ovserialisation.h"
#include "fuzz/zerosplit.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Omvari;

namespace {

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Script expressions are the engine's business, not the command parser's; so are carriage
// returns the plan file's, whose text form does not keep them.
std::string withoutScripts(std::string text)
{
    for (std::size_t at = text.find("$=("); at != std::string::npos; at = text.find("$=(", at))
        text[at + 2] = '[';
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// The object's stored text.
std::string textOf(const DiaryEntry& entry)
{
    std::ostringstream out;
    if (isError(entry.writeObject(out, 0)))
        std::abort();
    return out.str();
}

// Whether each parsed command of command reads as run exactly when its text is one of runs.
bool agreesWith(const EntryCommand& command, const std::vector<std::string>& runs)
{
    // The record read once: read again for each line, a long record of many lines would cost
    // the check their product.
    const DiaryCommand::ExecutedSet inRecord
        = DiaryCommand::executedSet(command.getExecutedCommands());
    for (const DiaryCommand& parsed : command.getCommands()) {
        const bool recorded
            = std::find(runs.begin(), runs.end(), parsed.getCommand()) != runs.end();
        if (parsed.isExecuted() != recorded
            || parsed.isExecuted() != (inRecord.count(parsed.getCommand()) > 0))
            return false;
    }
    return DiaryCommand::executedRuns(command.getExecutedCommands()) == runs;
}

// Whether each of runs is one of told.
bool within(const std::vector<std::string>& runs, const std::vector<std::string>& told)
{
    const std::unordered_set<std::string> known(told.begin(), told.end());
    return std::all_of(runs.begin(), runs.end(),
        [&known](const std::string& run) { return known.count(run) != 0; });
}

// Aborts unless a reading of record keeps a number of pieces linear in its length, and copies no
// more of it than its length: any shape is read in one pass.
void checkReadsLinearly(const std::string& record)
{
    const DiaryCommand::RecordReading reading = DiaryCommand::readRecord(record);
    const std::size_t ends
        = static_cast<std::size_t>(std::count(record.begin(), record.end(), ';'));
    if (reading.keptPieces() > 4 * ends + 4 || reading.copiedBytes > record.size())
        std::abort();
}

const char* const placeholder = "\x01placeholder\x01";

// An entry read from entry's stored text with its record of runs replaced by record, as a received
// plan, or one that an older version wrote, holds it; null when record cannot be put there.
std::unique_ptr<DiaryEntry> withRecord(const DiaryEntry& entry, const std::string& record)
{
    DiaryEntry copy;
    if (isError(copy.readFromText(textOf(entry), 0)))
        std::abort();
    EntryCommand& command = *copy.getCommand();
    command.resetCommands();
    bool complete = false;
    command.runCommand(placeholder, complete);
    std::string text = textOf(copy);
    std::string from;
    appendEscapedText(from, command.getExecutedCommands());
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        std::abort();
    std::string to;
    appendEscapedText(to, record);
    auto received = std::make_unique<DiaryEntry>();
    if (isError(received->readFromText(text.replace(at, from.size(), to), 0))
        || received->getCommand()->getExecutedCommands() != record
        || isError(received->getCommand()->parseCommands()))
        return nullptr;
    return received;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// The input is the command text, then after a zero byte the value that $<Value> reads, after
// another the runs to record, a byte each: with its top bit the value itself, else the parsed
// command at its low six bits' index (modulo their count), recorded by this version, or, with
// bit 6, run by an older version, which appends one to three runs (bits 4 and 5) from the
// command at the low four bits' index on, each as it stands with a ";" after it; after another
// the command to clear, and after another the record of runs the entry is received with, whose
// lines also make a plain record that counts none but its runs.  Each run
// this version records reads back as itself after the runs the record held, whatever the record
// (damaged, received, extended by an older version) and whatever ";" or backslash its text
// holds, in the plan as stored too.  No line counts as run unless that run was recorded
// unambiguously: what an older version appends counts only where it is one run without ";", and
// after a whole record it reads as itself, after the runs before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = OvFuzz::splitAtZeros(
        withoutScripts(std::string(reinterpret_cast<const char*>(data), size)), 5);
    const std::string& commands = parts[0];
    const std::string& value = parts[1];
    const std::string& picks = parts[2];
    const std::string& toClear = parts[3];
    const std::string& received = parts[4];

    Diary plan;
    DiaryEntry* entry = nullptr;
    try {
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
            std::abort();
        entry->addVariable(new OVVariable("File", "a;b", true));
        entry->addVariable(new OVVariable("Self", "$<Self>x", true));
        entry->addVariable(new OVVariable("Open", "", false));
        entry->addVariable(new OVVariable("Value", value, true));
        // The stored form, so that the lines may be parted by ";" as a plan file parts them.
        entry->getCommand()->setCommands(commands);
        entry->getCommand()->parseCommands();
        checkReadsLinearly(received);
        std::unique_ptr<DiaryEntry> held = withRecord(*entry, received);
        if (!held)
            return 0;
        // A plain record, each line of received without ";" a run, counts none but its runs,
        // and reads plainly where no run ends in "\", as the plain form is written: one where a
        // run does may also be the escaped form followed by older appends.
        std::vector<std::string> plainRuns = splitText(received, '\n');
        std::string plain;
        bool lastEscape = false;
        for (std::string& run : plainRuns) {
            run.erase(std::remove(run.begin(), run.end(), ';'), run.end());
            plain += run + ";";
            lastEscape = lastEscape || (!run.empty() && run.back() == '\\');
        }
        const std::vector<std::string> readPlain = DiaryCommand::executedRuns(plain);
        if (plain.rfind("\\<;", 0) != 0
            && (lastEscape ? !within(readPlain, plainRuns) : readPlain != plainRuns))
            std::abort();
        std::vector<std::string> runs = DiaryCommand::executedRuns(received);
        if (!agreesWith(*held->getCommand(), runs))
            std::abort();
        bool complete = false;
        // Each step reads the whole entry again: its lines, each expanded, which cost far more a
        // byte, and its record, which the steps make longer.  Lines of 64 KB take a few steps,
        // and the steps stop once they have read 1 MB of record.
        const std::size_t steps
            = std::min(picks.size(), (std::size_t(1) << 17) / (commands.size() + 1));
        std::size_t recordRead = 0;
        for (const char pick : picks.substr(0, steps)) {
            const auto at = static_cast<unsigned char>(pick);
            const std::vector<DiaryCommand> parsed = held->getCommand()->getCommands();
            const std::string run = at < 128 && !parsed.empty()
                ? parsed[(at & 63) % parsed.size()].getCommand()
                : value;
            const std::string before = held->getCommand()->getExecutedCommands();
            recordRead += before.size() + 1;
            if (recordRead > (std::size_t(1) << 20))
                break;
            if ((at & 64) == 0) {
                held->getCommand()->runCommand(run, complete);
                if (std::find(runs.begin(), runs.end(), run) == runs.end())
                    runs.push_back(run);
                // A line in doubt stays so until it runs, whatever the record is rebuilt as.
                const std::vector<DiaryCommand>& now = held->getCommand()->getCommands();
                for (std::size_t i = 0; i < parsed.size() && i < now.size(); ++i) {
                    if (parsed[i].isDoubtful() && !now[i].isDoubtful() && !now[i].isExecuted())
                        std::abort();
                }
            } else {
                // The version before runs one to three lines in a row, appending each as it
                // stands, followed by ";".
                std::string appended;
                std::vector<std::string> pieces;
                const std::size_t count = 1 + ((at >> 4) & 3) % 3;
                for (std::size_t i = 0; i < count; ++i) {
                    const std::string each = at < 128 && !parsed.empty()
                        ? parsed[((at & 15) + i) % parsed.size()].getCommand()
                        : value;
                    appended += each + ";";
                    for (std::string& piece : splitText(each + ";", ';'))
                        pieces.push_back(std::move(piece));
                }
                checkReadsLinearly(before + appended);
                std::unique_ptr<DiaryEntry> older = withRecord(*held, before + appended);
                if (!older)
                    return 0;
                held = std::move(older);
                const std::vector<std::string> after
                    = DiaryCommand::executedRuns(before + appended);
                // After a plain record, each piece it appends is a run, as the plain form has
                // always been read.  After the marked or the escaped form, what it appends counts
                // only where it is one run, as itself: whether two pieces are two runs or one
                // holding ";" cannot be told, and so no line counts by any of them or by them
                // joined.  After a whole record, what counts follows the runs the record held.  (A
                // plain record begun by a run "\<" is the mark's writer's only where its runs reach
                // the mark's close, as runs that are the marks themselves may; a record cut short
                // before gives the first piece another beginning.)
                const bool whole = DiaryCommand::isWholeRecord(before);
                const bool plainBefore = !DiaryCommand::readRecord(before).marked
                    && (before.empty() || before.back() == ';');
                std::vector<std::string> told = runs;
                if (pieces.size() == 1 || plainBefore)
                    told.insert(told.end(), pieces.begin(), pieces.end());
                if (!(before.empty() && appended.rfind("\\<;", 0) == 0)
                    && (before.empty() || before.back() == ';' || whole)) {
                    if (!within(after, told))
                        std::abort();
                    // Plain pieces of which one ends in "\" and a later one begins with it
                    // also read as the escaped form followed by one run.
                    const bool plainAlone = appended.find("\\;") == std::string::npos;
                    if (whole && (pieces.size() == 1 || (plainBefore && plainAlone))
                        && after != told)
                        std::abort();
                }
                runs = after;
            }
            if (!agreesWith(*held->getCommand(), runs))
                std::abort();
            checkReadsLinearly(held->getCommand()->getExecutedCommands());
        }
        EntryCommand& command = *held->getCommand();
        command.clearCommand(toClear);
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                       [&](const std::string& run) { return run.empty() || run == toClear; }),
            runs.end());
        if (!agreesWith(command, runs))
            std::abort();
        checkReadsLinearly(command.getExecutedCommands());
        // The plan as stored reads back the same runs.
        DiaryEntry copy;
        if (isError(copy.readFromText(textOf(*held), 0)) || !agreesWith(*copy.getCommand(), runs))
            std::abort();
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
