// Fuzzes planner actions called by name with arbitrary texts, as scripts call them, against a
// user who answers No: any input ends, no file is touched and no program is started.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"
#include "fuzz/zerosplit.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

class SaysNo : public OVPrompter
{
public:
    int prompt(const std::string&, const std::string&, int, int, int) override { return No; }
};

// A window whose file and program work must never be reached without a Yes.
class GuardedWindow : public DiaryActionMgr
{
public:
    using DiaryActionMgr::DiaryActionMgr;
    int doViewAction(const std::string& action, OVActionParam*, int, int, bool, bool&) override
    {
        const bool fileAction
            = action == "ExportTree" || action == "ExportQuery" || action == "ImportTasks";
        if (fileAction && !m_outer.empty())
            std::abort();
        return OVErrC_ok;
    }
    void fillParam(DiaryActionParam& param) override
    {
        param.setContext(m_selection, m_command, 1, OVDateSlot(), new SaysNo());
    }
    int runProgram(const std::string&, const std::vector<std::string>&) override { std::abort(); }

    std::string m_outer; // the script name of the running call
    OVIdList m_selection;
    OVIdList m_command;
};

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

// The first byte chooses the selection, the selected command and whether a
// script calls; then the action name and four texts, separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    const std::vector<std::string> text
        = OvFuzz::splitAtZeros(std::string(reinterpret_cast<const char*>(data + 1), size - 1), 5);

    Diary plan;
    try {
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i) {
            DiaryEntry* entry = nullptr;
            if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
                std::abort();
            entry->setEntryType(i == 2 ? 'J' : 'T');
            entry->getCommand()->setCommandsText("@AUTOSTART\nrun one\nrun two");
            ids.push_back(entry->getId());
        }
        GuardedWindow window(&plan);
        window.m_outer = (choice & 1) ? "Fuzz" : "";
        window.m_selection.add(
            ids[(choice >> 1) % 3], (choice & 8) ? DiaryEntry::makeItemId(0, 'p') : -1);
        window.m_command.add((choice >> 4) % 3, -1);

        DiaryActionParam param;
        param.setFromAction(text[0], text[1], text[2], text[3], text[4]);
        std::string reason;
        window.isAvailable(text[0], -1, &param, reason);
        dropPendingErrors();
        window.doNamedAction(nullptr, window.m_outer, (choice & 4) ? ids[0] : -1, text[0], text[1],
            text[2], text[3], text[4]);
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
