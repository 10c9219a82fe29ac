// Fuzzes the parsing of an entry's command text with markers and variable references, and the
// run state kept over it: any input ends, every parsed command agrees with the run record, and
// the record names each run whole, whatever its value holds, in the plan as stored too.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "fuzz/inputpieces.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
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

// Whether each parsed command of command reads as run exactly when its text is one of runs.
bool agreesWith(const EntryCommand& command, const std::vector<std::string>& runs)
{
    for (const DiaryCommand& parsed : command.getCommands()) {
        const bool recorded
            = std::find(runs.begin(), runs.end(), parsed.getCommand()) != runs.end();
        if (parsed.isExecuted() != recorded
            || parsed.isExecuted()
                != DiaryCommand::isInExecuted(parsed.getCommand(), command.getExecutedCommands()))
            return false;
    }
    return DiaryCommand::executedRuns(command.getExecutedCommands()) == runs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// The input is the command text, then after a zero byte the value that $<Value> reads, after
// another the runs to record, a byte each: below 128 the parsed command at its index (modulo
// their count), else the value itself; and after another the command to clear.  The record
// names each run whole, whatever ";" or backslash its text holds, in the plan as stored too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts
        = OvFuzz::pieces(withoutScripts(std::string(reinterpret_cast<const char*>(data), size)), 4);
    const std::string& commands = parts[0];
    const std::string& value = parts[1];
    const std::string& picks = parts[2];
    const std::string& toClear = parts[3];

    Diary plan;
    DiaryEntry* entry = nullptr;
    try {
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
            std::abort();
        entry->addVariable(new OVVariable("File", "a;b", true));
        entry->addVariable(new OVVariable("Self", "$<Self>x", true));
        entry->addVariable(new OVVariable("Open", "", false));
        entry->addVariable(new OVVariable("Value", value, true));
        EntryCommand& command = *entry->getCommand();
        // The stored form, so that the lines may be parted by ";" as a plan file parts them.
        command.setCommands(commands);
        command.parseCommands();
        std::vector<std::string> runs;
        bool complete = false;
        for (const char pick : picks) {
            const auto at = static_cast<unsigned char>(pick);
            const std::vector<DiaryCommand> parsed = command.getCommands();
            const std::string run
                = at < 128 && !parsed.empty() ? parsed[at % parsed.size()].getCommand() : value;
            command.runCommand(run, complete);
            if (std::find(runs.begin(), runs.end(), run) == runs.end())
                runs.push_back(run);
            if (!agreesWith(command, runs))
                std::abort();
        }
        command.clearCommand(toClear);
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                       [&](const std::string& run) { return run.empty() || run == toClear; }),
            runs.end());
        if (!agreesWith(command, runs))
            std::abort();
        // The plan as stored reads back the same runs.
        std::ostringstream stored;
        if (isError(entry->writeObject(stored, 0)))
            std::abort();
        DiaryEntry copy;
        if (isError(copy.readFromText(stored.str(), 0)) || !agreesWith(*copy.getCommand(), runs))
            std::abort();
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
