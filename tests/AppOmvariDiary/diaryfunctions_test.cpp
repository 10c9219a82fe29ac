// Product hooks: the defaults of the plain application kind.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "tests/common/raisedcapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Omvari;

// The default hooks answer both baseline questions with an empty string and refuse a timesheet by
// raising an error as well as returning one. The status starts as OVErrC_ok, so the error seen
// afterwards must come from saveTimesheet itself.
TEST(DiaryFunctions, DefaultsOfferNoBaselineFieldsOrTimesheets)
{
    DiaryFunctions hooks;
    EXPECT_EQ(hooks.getBaselineAction(false), "");
    EXPECT_EQ(hooks.getBaselineAction(true), "");

    Diary plan;
    int status = OVErrC_ok;
    const OvTest::Raised raised
        = OvTest::catchRaised([&] { status = hooks.saveTimesheet(nullptr, plan); });
    EXPECT_TRUE(isError(status));
    EXPECT_EQ(raised.code, OVErrC_Error);
    EXPECT_EQ(raised.details, "Timesheets not available.");
}

// An empty plan lists nothing and a plan of three still lists one resource, so the counts 0, 1 and
// 3 expect 0, 1 and 1.
TEST(DiaryFunctions, DefaultsListOnlyThePlansFirstResource)
{
    DiaryFunctions hooks;
    for (int count : { 0, 1, 3 }) {
        SCOPED_TRACE(count);
        Diary plan;
        for (int i = 0; i < count; ++i) {
            auto* resource = new Resource();
            resource->setName("Person " + std::to_string(i));
            ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        }
        OVPtrArray<Resource> listed(false);
        hooks.getResources(plan, listed);
        // This has to be an ASSERT, because the next check reads listed[0] and needs the element
        // to exist.
        ASSERT_EQ(listed.count(), count > 0 ? 1 : 0);
        if (count > 0) {
            EXPECT_EQ(listed[0], plan.getResourceAt(0));
        }
    }
}

} // namespace
