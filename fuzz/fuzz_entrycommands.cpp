// Fuzzes the parsing of an entry's command text with markers and variable references, and the
// run state kept over it: any input ends, and every parsed command agrees with the run record.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvariable.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Omvari;

namespace {

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Script expressions are the engine's business, not the command parser's.
std::string withoutScripts(std::string text)
{
    for (std::size_t at = text.find("$=("); at != std::string::npos; at = text.find("$=(", at))
        text[at + 2] = '[';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// The input is the command text, then after a zero byte the command to run
// and after another the command to clear.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input
        = withoutScripts(std::string(reinterpret_cast<const char*>(data), size));
    const std::size_t first = input.find('\0');
    const std::string commands = input.substr(0, first);
    const std::string rest = first == std::string::npos ? std::string() : input.substr(first + 1);
    const std::size_t second = rest.find('\0');
    const std::string toRun = rest.substr(0, second);
    const std::string toClear
        = second == std::string::npos ? std::string() : rest.substr(second + 1);

    Diary plan;
    DiaryEntry* entry = nullptr;
    try {
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
            std::abort();
        entry->addVariable(new OVVariable("File", "a;b", true));
        entry->addVariable(new OVVariable("Self", "$<Self>x", true));
        entry->addVariable(new OVVariable("Open", "", false));
        EntryCommand& command = *entry->getCommand();
        command.setCommandsText(commands);
        bool complete = false;
        command.runCommand(toRun, complete);
        command.clearCommand(toClear);
        command.parseCommands();
        for (const DiaryCommand& parsed : command.getCommands()) {
            if (parsed.isExecuted()
                != DiaryCommand::isInExecuted(parsed.getCommand(), command.getExecutedCommands()))
                std::abort();
        }
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
