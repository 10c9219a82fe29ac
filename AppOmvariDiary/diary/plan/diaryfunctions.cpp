// DiaryFunctions: the defaults of the plain application kind.
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"

namespace Omvari {

// Answers each hook for a kind that offers nothing extra: an empty text, success without any work,
// a user error, or the plan's first resource.
DiaryFunctions::~DiaryFunctions() = default;

std::string DiaryFunctions::getBaselineAction(bool)
{
    return std::string();
}

int DiaryFunctions::addEntryFields(OVFormQt*, OVDBObject*, OVPtrArray<OVFormItemQt>&)
{
    return OVErrC_ok;
}

int DiaryFunctions::saveTimesheet(Timesheet*, Diary&)
{
    return raiseUserError(OVErrC_Error, OV_HERE, "%s", "Timesheets not available.");
}

void DiaryFunctions::getResources(Diary& plan, OVPtrArray<Resource>& out)
{
    // The count is tested first because a plan may hold no resource; out then stays as the caller
    // passed it.
    if (plan.getResourceCount() > 0)
        out.add(plan.getResourceAt(0));
}

int DiaryFunctions::prepareNewPlan(Diary&)
{
    return OVErrC_ok;
}

} // namespace Omvari
