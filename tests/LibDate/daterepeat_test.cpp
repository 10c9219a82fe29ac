// Tests of OVDateRepeat: the setters keep one kind in use, and the stored form reads back.
#include "LibDate/date/ovdaterepeat.h"

#include "LibCore/error/overror.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace Omvari;

namespace {

using Days = std::vector<int>;

using OvTest::textOf;

// Checks that an OVDateRepeat changed through its setters holds one kind of repetition at a time,
// and that its text form and copies carry the same content. Setting one kind drops the one set
// before it, so the first test walks from week days to a day count, month days, year days and back
// to none, where a day count of -1 means unset. Reading stored text does not apply that exclusion,
// as the second test shows.
TEST(DateRepeat, SettersKeepOneKindInUse)
{
    OVDateRepeat rule;
    EXPECT_EQ(rule.getDays(), -1);
    rule.setWeekDays({ 1, 3 });
    EXPECT_EQ(rule.getWeekDays(), (Days { 1, 3 }));
    rule.setDays(3);
    EXPECT_EQ(rule.getDays(), 3);
    EXPECT_TRUE(rule.getWeekDays().empty());
    rule.setMonthDays({ 14 });
    EXPECT_EQ(rule.getDays(), -1);
    EXPECT_EQ(rule.getMonthDays(), (Days { 14 }));
    rule.setYearDays({ 0, 200 });
    EXPECT_TRUE(rule.getMonthDays().empty());
    EXPECT_EQ(rule.getYearDays(), (Days { 0, 200 }));
    rule.setDays(-1);
    EXPECT_EQ(rule.getDays(), -1);
    EXPECT_TRUE(rule.getYearDays().empty());
}

TEST(DateRepeat, StoredFormReadsBack)
{
    const OVDateRepeat none;
    EXPECT_EQ(textOf(none), "{OVDateRepeat\n!days!-1\n}\n");
    OVDateRepeat readNone;
    ASSERT_EQ(readNone.readFromText(textOf(none), 0), OVErrC_ok);
    EXPECT_EQ(textOf(readNone), textOf(none));

    OVDateRepeat weekly;
    weekly.setWeekDays({ 1, 5 });
    EXPECT_EQ(textOf(weekly), "{OVDateRepeat\n!days!-1\n!weekDay!1\n!weekDay!5\n}\n");
    // The object comes back through a base pointer and belongs to the caller. The unique_ptr takes
    // it before the cast is checked, so a failed assertion does not leak it.
    OVObject* created = nullptr;
    ASSERT_EQ(createFromText(textOf(weekly), &created, 0), OVErrC_ok);
    std::unique_ptr<OVObject> owner(created);
    auto* read = dynamic_cast<OVDateRepeat*>(created);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getWeekDays(), (Days { 1, 5 }));
    EXPECT_EQ(read->getDays(), -1);

    // The day count has no declared default: a block without it leaves it alone.
    OVDateRepeat every;
    every.setDays(4);
    // After this read the rule holds both a day count of 4 and year day 9, a mix the setters would
    // not leave.
    ASSERT_EQ(every.readFromText("{OVDateRepeat\n!yearDay!9\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(every.getDays(), 4);
    EXPECT_EQ(every.getYearDays(), (Days { 9 }));
}

TEST(DateRepeat, CopiesAreIndependent)
{
    OVDateRepeat rule;
    rule.setMonthDays({ 2, 4 });
    OVDateRepeat copy(rule);
    OVDateRepeat assigned;
    assigned = rule;
    rule.setDays(7);
    EXPECT_EQ(copy.getMonthDays(), (Days { 2, 4 }));
    EXPECT_EQ(assigned.getMonthDays(), (Days { 2, 4 }));
    EXPECT_EQ(copy.getDays(), -1);
    // The clone is taken after setDays(7), so it shows 7 while the two earlier copies still show
    // the month days.
    std::unique_ptr<OVObject> clone(rule.clone());
    ASSERT_NE(dynamic_cast<OVDateRepeat*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<OVDateRepeat*>(clone.get())->getDays(), 7);
}

} // namespace
