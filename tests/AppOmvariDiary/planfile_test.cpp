// A plan with entries of every kind, nested three levels, is written, read back and written
// again byte for byte the same.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "AppOmvariDiary/diary/plan/diarysettings.h"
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

TEST(PlanFile, EveryEntryKindReadsBackAndWritesTheSameText)
{
    Diary plan;
    fillPlan(plan);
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
    EXPECT_EQ(planText(back), written);
}

} // namespace
