// Fuzzes the task import with arbitrary file bytes: any input ends without a crash or a hang,
// a refused file leaves the plan exactly as it was, and finding the rows' objects stays linear.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovduration.h"
#include "tests/AppOmvariDiary/jobplan.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace Omvari;

namespace {

std::string csvPath;

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

std::string planText(Diary& plan)
{
    std::ostringstream out;
    if (isError(plan.writeDatabaseStream(out, 0, false, std::string())))
        std::abort();
    return out.str();
}

// A "Job" spec keyed by "Code" that a "Project" entry holds; one project
// with one job, and a definition that imports under the project.
bool buildPlan(Diary& plan, ImportTasks& definition)
{
    int jobSpec = -1;
    DiaryEntry* folder = OvTest::openJobPlan(plan, jobSpec);
    DiaryEntry* task = nullptr;
    if (!folder || isError(plan.createEntry(folder, "E", jobSpec, &task)) || !task)
        return false;
    task->setEntryType('T');
    task->getTime()->setDuration(OVDuration(8 * 3600));
    task->setVariable("Code", "A1", false);
    definition.setFile(csvPath);
    definition.setEntry(folder->getId());
    definition.setSpec(jobSpec);
    definition.setClearTime(true);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    csvPath = "/tmp/fuzz_importtasks." + std::to_string(getpid()) + ".csv";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    std::ofstream(csvPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Diary plan;
    ImportTasks definition;
    try {
        if (!buildPlan(plan, definition))
            std::abort();
        const std::string before = planText(plan);
        int status = OVErrC_ok;
        try {
            status = definition.run(plan);
        } catch (const OVErrDetails&) {
            status = OVErrC_InvalidValue;
        }
        if (isError(status) && planText(plan) != before)
            std::abort();
        // Objects are found through an index: the entries looked at grow
        // with the file, never with its rows times the plan.
        if (ImportTasks::entryVisitsForTest() > 16 * static_cast<long long>(size) + 64)
            std::abort();
    } catch (const OVErrDetails&) {
    }
    dropPendingErrors();
    return 0;
}
