// ProjectFunctions: the baseline names and fields, and the resources the project kind manages.
#include "AppOmvariProject/main/projectfunctions.h"

#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariProject/sample/sampleplan.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include <algorithm>

namespace Omvari {

namespace {

// Answers what the planner asks of the project kind by working on the plan, entry or timesheet
// passed in, and keeps no state between calls. Resources go out through the caller's array; the
// int methods answer a status.
constexpr int maxResources = 10;

// Tag and help text of each field. addEntryFields walks the table from top to bottom, so the order
// here is the order in which the fields are added.
const std::pair<const char*, const char*> baselineFields[] = {
    { "Baseline_Duration", "The time to set as the baseline duration for the task." },
    { "Baseline_Start", "The start time for the task baseline." },
    { "Baseline_End", "The end time for the task baseline." },
    { "Baseline_Progress",
        "Should we assume even progress as against the baseline as time progressed?" },
    { "Auto_Baseline", "Should we automatically set a baseline as the task is created." },
};

} // namespace

ProjectFunctions::~ProjectFunctions() = default;

std::string ProjectFunctions::getBaselineAction(bool withDate)
{
    return withDate ? "BaselineDate" : "BaselineHours";
}

int ProjectFunctions::addEntryFields(OVFormQt* form, OVDBObject* entry, OVPtrArray<OVFormItemQt>&)
{
    OVDatabase* database = entry->getDatabase();
    // A field that cannot be made leaves the others: the form still opens.
    for (const auto& [tag, help] : baselineFields)
        addObjectVarField(database, entry, VarFieldPlain, tag, help, form);
    return OVErrC_ok;
}

int ProjectFunctions::saveTimesheet(Timesheet* timesheet, Diary& plan)
{
    if (!timesheet)
        return OVErrC_ok;
    try {
        OV_CHECK(timesheet->save(plan));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void ProjectFunctions::getResources(Diary& plan, OVPtrArray<Resource>& out)
{
    // With 14 resources count is 10 and indexes 0 to 9 are read; with 4 it is 4; with none the
    // loop does not run.
    const int count = std::min(plan.getResourceCount(), maxResources);
    for (int i = 0; i < count; ++i) {
        Resource* resource = plan.getResourceAt(i);
        if (!resource) {
            raiseInternalError(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: nentry != nullptr");
            // Keeps the null out of the caller's array, which can then gain fewer than count
            // entries.
            continue;
        }
        out.add(resource);
    }
}

int ProjectFunctions::prepareNewPlan(Diary& plan)
{
    // The plan is told by its own state: one already set up, read-only or without the sample's
    // comment is left as it is, with OVErrC_ok.
    return SamplePlan::prepareFirstOpen(plan);
}

} // namespace Omvari
