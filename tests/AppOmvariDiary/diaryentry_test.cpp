// Plan entries: type letters, item ids, the calculated letter of groups and the child orders.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"

#include <gtest/gtest.h>

namespace {

using namespace Omvari;

TEST(DiaryEntry, DefaultEntryIsAnIncompleteObjectWithoutChildren)
{
    DiaryEntry entry;
    EXPECT_EQ(entry.getEntryType(), 'O');
    EXPECT_EQ(entry.getCalcEntryType(), 'O');
    EXPECT_EQ(entry.getChildCount(), 0);
    EXPECT_FALSE(entry.isComplete());
    EXPECT_TRUE(entry.needsRecalculate());
}

} // namespace
