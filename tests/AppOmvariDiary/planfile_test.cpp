// A plan with entries of every kind, nested three levels, is written, read back and written
// again byte for byte the same.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "AppOmvariDiary/diary/plan/diarysettings.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "plantestsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;
using OvPlanTest::planText;
using OvPlanTest::readPlan;

// Every entry kind at the top, each with a child and a grandchild of
// another kind, with the properties an entry stores.
void fillPlan(Diary& plan)
{
    const char kinds[] = { 'T', 'A', 'J', 'P', 'D', 'O' };
    int n = 0;
    for (char kind : kinds) {
        DiaryEntry* parent = nullptr;
        for (int level = 0; level < 3; ++level) {
            const char type = kinds[(n + level) % 6];
            parent = addEntry(
                plan, parent, type, std::string(1, type) + " level " + std::to_string(level));
            EntryProperties& props = *parent->getProps();
            props.setDetails("Details of " + props.getTitle() + "\nsecond line");
            props.setResource(n % 3 == 0 ? DiaryId::Parent : 10 + n);
            props.setTimeType(type == 'A' ? DiaryId::Free : 20 + n);
            props.setBookmark(n % 2 == 0);
            props.setPreserve(n % 3 == 1);
            props.setReport(n % 4 == 2);
            ++n;
        }
        (void)kind;
    }
    plan.getSettings().setSortOrder(5);
    plan.getSettings().setSetUp(true);
}

// Two time types, the default calendar of a new plan with a holiday, and two
// resources with working dates and calendars of their own.
void fillWorkTime(Diary& plan)
{
    TimeType* work = nullptr;
    for (const char* name : { "Work", "Travel" }) {
        auto* timeType = new TimeType();
        timeType->setName(name);
        ASSERT_EQ(plan.addObject(timeType, &plan, "T", "", -1, ""), OVErrC_ok);
        work = work ? work : timeType;
    }
    const OVDate may(2026, 4, 0, 0, 0, 0, 0, 0);
    ResourceCalendar& fallback = *plan.editCalendar();
    ASSERT_EQ(fallback.createDefaultDayTypes(true, true, work), OVErrC_ok);
    auto* holiday = new ResourceCalEntry();
    holiday->setDate(OVDateSlot(may, may + OVDuration(1, 0, 0)));
    holiday->setDayType(fallback.findDayTypeByName("Public Holiday")->getId());
    holiday->setComment("Labour Day");
    fallback.addEntry(holiday);
    for (const char* name : { "Ann", "Bert" }) {
        auto* resource = new Resource();
        resource->setName(name);
        resource->setStartDate(may);
        ResourceCalendar& own = resource->editCalendar();
        own.createDefaultDayTypes(false, true, work);
        auto* leave = new ResourceCalEntry();
        leave->setDate(OVDateSlot(may + OVDuration(10, 0, 0), may + OVDuration(20, 0, 0)));
        leave->setDayType(own.findDayTypeByName("On Leave")->getId());
        leave->setAppliesToDay(3, false);
        own.addEntry(leave);
        ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
    }
}

TEST(PlanFile, EveryEntryKindReadsBackAndWritesTheSameText)
{
    Diary plan;
    fillPlan(plan);
    fillWorkTime(plan);
    const std::string written = planText(plan);

    Diary back;
    ASSERT_EQ(readPlan(back, written), OVErrC_ok);
    EXPECT_EQ(back.getTopEntryCount(), 6);
    for (int i = 0; i < back.getTopEntryCount(); ++i) {
        const DiaryEntry* top = back.getTopEntry(i);
        ASSERT_EQ(top->getChildCount(), 1);
        ASSERT_EQ(top->getChild(0)->getChildCount(), 1);
        EXPECT_EQ(top->getProps()->getTitle(), plan.getTopEntry(i)->getProps()->getTitle());
        EXPECT_EQ(top->getEntryType(), plan.getTopEntry(i)->getEntryType());
    }
    EXPECT_EQ(back.getSettings().getSortOrder(), 5);
    EXPECT_TRUE(back.getSettings().isSetUp());
    ASSERT_EQ(back.getTimeTypeCount(), 2);
    EXPECT_EQ(back.getTimeTypeAt(1)->getName(), "Travel");
    ASSERT_EQ(back.getResourceCount(), 2);
    EXPECT_EQ(back.getResourceAt(1)->getCalendar().getEntryCount(), 1);
    EXPECT_EQ(back.getCalendar()->getEntry(0)->getComment(), "Labour Day");
    EXPECT_EQ(planText(back), written);
}

TEST(PlanFile, PlanBlockNamingAParentStillWritesAReadablePlan)
{
    Diary plan;
    addEntry(plan, nullptr, 'T', "task");
    std::string text = planText(plan);
    const std::string rootId = "!D+I!0\n";
    const size_t at = text.find(rootId);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + rootId.size(), "!D+P!0\n");

    Diary damaged;
    ASSERT_EQ(readPlan(damaged, text), OVErrC_ok);
    EXPECT_EQ(damaged.getParentId(), -1);
    Diary again;
    EXPECT_EQ(readPlan(again, planText(damaged)), OVErrC_ok);
    EXPECT_EQ(again.getTopEntryCount(), 1);
}

} // namespace
