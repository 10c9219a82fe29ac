// ProjectFunctions: what the project kind offers beyond the plain planner: baselines and ten
// resources.
#pragma once

#include "AppOmvariDiary/diary/plan/diaryfunctions.h"

namespace Omvari {

class ProjectFunctions : public DiaryFunctions
{
public:
    ProjectFunctions() = default;
    ~ProjectFunctions() override;

    // "BaselineDate" with the dates, else "BaselineHours".
    std::string getBaselineAction(bool withDate) override;
    // The baseline fields of the entry that it has and that are not private.
    int addEntryFields(OVFormQt* form, OVDBObject* entry, OVPtrArray<OVFormItemQt>& items) override;
    // Writes the timesheet's changed cells into the plan; a null timesheet
    // holds nothing to write.
    int saveTimesheet(Timesheet* timesheet, Diary& plan) override;
    // The plan's first ten resources, in plan order.
    void getResources(Diary& plan, OVPtrArray<Resource>& out) override;
    // A copy of the sample plan gets its dates from today.
    int prepareNewPlan(Diary& plan) override;
};

} // namespace Omvari
