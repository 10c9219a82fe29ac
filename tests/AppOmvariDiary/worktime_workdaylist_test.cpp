// Tests of WorkDayList: day keys, listed and unlisted days, and day counts.
#include "AppOmvariDiary/diary/worktime/workdaylist.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

// A day of 2026 (month and day from 1) at noon UTC.
OVDateDetails day(int month, int dayOfMonth, int year = 2026)
{
    // OVDate takes month and day from 0, so day(3, 2) passes 2 and 1 for March 2.
    return OVDateDetails(OVDate(year, month - 1, dayOfMonth - 1, 12, 0, 0, 0, 0), 0);
}

TEST(WorkDayList, IdsListedOnceInFirstAddedOrder)
{
    WorkDayList list;
    list.addDay(day(3, 2), 5);
    list.addDay(day(3, 2), 2);
    list.addDay(day(3, 2), 5);
    // On a day already listed, -1 adds no id and removes none.
    list.addDay(day(3, 2), -1);
    std::ostringstream dump;
    list.dump(dump, 0);
    // March 2 is the 61st day of 2026, 60 counted from 0, so its key is 2026 * 1000 + 60.
    EXPECT_NE(dump.str().find("2026060: 5 2"), std::string::npos) << dump.str();
    EXPECT_TRUE(list.isWorkDay(day(3, 2), 5));
    EXPECT_TRUE(list.isWorkDay(day(3, 2), 2));
    EXPECT_TRUE(list.isWorkDay(day(3, 2), -1));
    // A listed day answers by its ids alone: 7 is refused although March 2 is a Monday.
    EXPECT_FALSE(list.isWorkDay(day(3, 2), 7));
}

TEST(WorkDayList, UnlistedDaysAnswerByTheWeekday)
{
    WorkDayList list;
    list.addDay(day(3, 2), 1); // a Monday
    // 2026-03-06 is a Friday, the 7th and 8th a weekend.
    const std::vector<std::pair<OVDateDetails, bool>> cases = {
        { day(3, 6), true },
        { day(3, 7), false },
        { day(3, 8), false },
        { day(3, 9), true },
    };
    for (const auto& [asked, expected] : cases) {
        for (int id : { -1, 1, 9 })
            EXPECT_EQ(list.isWorkDay(asked, id), expected) << asked.m_dayMonth << " " << id;
    }
    list.clear();
    // While listed with id 1 only, this Monday would refuse 9; once cleared, the weekday decides
    // again.
    EXPECT_TRUE(list.isWorkDay(day(3, 2), 9));
    EXPECT_EQ(list.getDayCount(-1), 0);
    EXPECT_EQ(list.getDayCount(1), 0);
}

TEST(WorkDayList, EmptyListedDaysCountForEveryId)
{
    WorkDayList list;
    list.addDay(day(3, 2), 1);
    list.addDay(day(3, 3), 2);
    list.addDay(day(3, 7), -1); // a Saturday without work, still listed
    list.addDay(day(3, 9), -1); // a Monday without work
    EXPECT_FALSE(list.isWorkDay(day(3, 9), -1));
    EXPECT_FALSE(list.isWorkDay(day(3, 9), 1));
    EXPECT_EQ(list.getDayCount(-1), 2);
    // The count is of listed days on which the id does not work: March 3, 7 and 9 for id 1, all
    // four for id 3, and for -1 just the two days without ids.
    EXPECT_EQ(list.getDayCount(1), 3);
    EXPECT_EQ(list.getDayCount(2), 3);
    EXPECT_EQ(list.getDayCount(3), 4);
}

TEST(WorkDayList, YearsNeverShareAKey)
{
    EXPECT_EQ(WorkDayList::dayKey(day(1, 6, 2026)), 2026005);
    EXPECT_EQ(WorkDayList::dayKey(day(1, 6, 2027)), 2027005);
    // The last day of a leap year gives 365, the highest day part, which still fits the three
    // digits below the year.
    EXPECT_EQ(WorkDayList::dayKey(day(12, 31, 2024)), 2024365);
    WorkDayList list;
    list.addDay(day(1, 6, 2026), 1);
    EXPECT_TRUE(list.isWorkDay(day(1, 6, 2027), 4)); // unlisted Wednesday
    EXPECT_FALSE(list.isWorkDay(day(1, 6, 2026), 4));
}

} // namespace
