// A plan of "Job" entries keyed by "Code" under one "Project" entry, for the task import's fuzz
// target and benchmark.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

namespace OvTest {

// Opens plan without a file, gives it a "Job" spec (variables "Code" and
// "Owner") that a "Project" spec holds under the tag "E", and makes one
// project entry; answers that entry and sets jobSpec, or null on a failure.
inline Omvari::DiaryEntry* openJobPlan(Omvari::Diary& plan, int& jobSpec)
{
    using namespace Omvari;
    if (isError(
            plan.openDatabase("", false, false, "", false, false, false, false, "", false, false)))
        return nullptr;
    auto* job = new OVObjectSpec("Job");
    job->addVarSpec(new OVVarSpec("Code"));
    job->addVarSpec(new OVVarSpec("Owner"));
    if (isError(plan.addObjectSpec(job)))
        return nullptr;
    auto* project = new OVObjectSpec("Project");
    auto* jobs = new OVObjectSpecChild("Job", "", "E", false, true, false, -1);
    jobs->setSpecId(job->getId());
    if (isError(project->addChild(jobs)) || isError(plan.addObjectSpec(project)))
        return nullptr;
    DiaryEntry* folder = nullptr;
    if (isError(plan.createEntry(nullptr, "", project->getId(), &folder)))
        return nullptr;
    jobSpec = job->getId();
    return folder;
}

} // namespace OvTest
