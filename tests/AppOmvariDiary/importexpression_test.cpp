// Imported cells that the plan's own spec uses in an expression: they reach it as values.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Omvari;

// A cell that would be code if spliced into "$=($<Hours> * 10)" is a string
// there: the product is not a number, and nothing the cell says ran (a run
// would have failed on its time and left the expression as written).  A
// number stays a number.
TEST(ImportedCells, ReachTheirSpecsExpressionsAsValues)
{
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(name).toStdString(); };
    Diary plan;
    ASSERT_EQ(plan.createNew(path("plan.ovp"), true, "", false), OVErrC_ok);
    auto* job = new OVObjectSpec("Job");
    job->setText("$<Code> = init(\"\");\n$<Hours> = init(\"\");\n"
                 "$<Cost> = eval(\"$=($<Hours> * 10)\");\n");
    ASSERT_EQ(plan.addObjectSpec(job), OVErrC_ok);
    ASSERT_EQ(plan.resolveSpecInheritance(job, nullptr), OVErrC_ok);
    auto* project = new OVObjectSpec("Project");
    project->setText("$[E] = ${Job}[];\n");
    ASSERT_EQ(plan.addObjectSpec(project), OVErrC_ok);
    ASSERT_EQ(plan.resolveSpecInheritance(project, nullptr), OVErrC_ok);
    DiaryEntry* folder = nullptr;
    ASSERT_EQ(plan.createEntry(nullptr, "", project->getId(), &folder), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);

    OvTest::writeFile(path("tasks.csv"),
        "Code,Hours\n"
        "A1,8\n"
        "A2,\"(function(){ while (true) {} })()\"\n"
        "A3,new Array(3e8).join('ab')\n"
        "A4,\"1) + (function(){ throw 1 })() + (\"\n");
    ImportTasks definition;
    definition.setName("Hours");
    definition.setFile(path("tasks.csv"));
    definition.setEntry(folder->getId());
    definition.setSpec(job->getId());
    definition.setPreClose(false);
    int status = OVErrC_ok;
    const OvTest::Raised raised = OvTest::catchRaised([&] { status = definition.run(plan); });
    ASSERT_EQ(status, OVErrC_ok) << raised.details;

    ASSERT_EQ(folder->getChildCount(), 4);
    for (int i = 0; i < folder->getChildCount(); ++i) {
        DiaryEntry* entry = folder->getChild(i);
        const std::string code = entry->getVariableText("Code", false, false);
        SCOPED_TRACE(code);
        EXPECT_EQ(entry->getVariableText("Cost", false, false), code == "A1" ? "80" : "NaN");
    }
    plan.close();
}

} // namespace
