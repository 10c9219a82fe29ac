// The project product's hooks: baselines and the resources it schedules.
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariProject/main/projectfunctions.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibGui/qt/widgets/ovformqt.h"

#include <gtest/gtest.h>

namespace {

using namespace Omvari;

// Runs ProjectFunctions against Diary objects filled in the test itself, with no window shown. The
// first test checks the baseline action names, the result of saving a timesheet, and which
// resources the hooks pick out of a plan. The second gives one entry two variables and reads back
// the labels of the fields that the hooks added to a form.
TEST(ProjectFunctions, BaselineNamesTimesheetsAndTheFirstTenResources)
{
    ProjectFunctions hooks;
    EXPECT_EQ(hooks.getBaselineAction(false), "BaselineHours");
    EXPECT_EQ(hooks.getBaselineAction(true), "BaselineDate");
    {
        // The project kind takes timesheets (the plain kind refuses them).
        Diary plan;
        Timesheet sheet;
        EXPECT_EQ(hooks.saveTimesheet(&sheet, plan), OVErrC_ok);
        // A null sheet must give OVErrC_ok too, so a caller may pass one without an error coming
        // back.
        EXPECT_EQ(hooks.saveTimesheet(nullptr, plan), OVErrC_ok);
    }
    // The counts cover an empty plan, one below the limit and one above it: std::min gives 0, 3
    // and 10.
    for (int count : { 0, 3, 12 }) {
        SCOPED_TRACE(count);
        Diary plan;
        for (int i = 0; i < count; ++i) {
            auto* resource = new Resource();
            resource->setName("Person " + std::to_string(i));
            ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        }
        OVPtrArray<Resource> listed(false);
        hooks.getResources(plan, listed);
        // This must be an ASSERT, since the loop below indexes by the count. With 12 resources it
        // compares pointers 0 to 9 in plan order, so ten others, or the same ten in another order,
        // would fail.
        ASSERT_EQ(listed.count(), std::min(count, 10));
        for (int i = 0; i < listed.count(); ++i)
            EXPECT_EQ(listed[i], plan.getResourceAt(i));
    }
}

TEST(ProjectFunctions, BaselineFieldsOnlyForTheVariablesTheEntryHas)
{
    ProjectFunctions hooks;
    Diary plan;
    auto* entry = new OVDBUser;
    ASSERT_EQ(plan.addObject(entry, nullptr, "", "", -1, ""), OVErrC_ok);
    entry->setVariable("Baseline_Start", "x");
    entry->setVariable("Auto_Baseline", "1");
    OVFormQt form;
    OVPtrArray<OVFormItemQt> items(false);
    ASSERT_EQ(hooks.addEntryFields(&form, entry, items), OVErrC_ok);
    std::vector<std::string> fields;
    for (int i = 0; i < form.itemCount(); ++i)
        fields.push_back(form.item(i)->label());
    // The whole list is compared, so a field for a variable the entry lacks fails as surely as a
    // missing or reordered one.
    EXPECT_EQ(fields, (std::vector<std::string> { "Baseline_Start", "Auto_Baseline" }));
}

} // namespace
