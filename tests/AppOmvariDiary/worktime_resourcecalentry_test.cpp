// Tests of ResourceCalEntry: stored form, weekday flags of any length, start order and creator.
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"

#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

using OvTest::textOf;

// Checks how ResourceCalEntry is stored, copied and ordered, and how its weekday flags behave when
// the list is shorter or longer than a week. This helper asks the entry about weekdays 0 to 6 and
// writes the answers as ones and zeros, so expected strings show the effective answer rather than
// the stored flags. Stored flags are checked separately, through the text that the entry writes.
std::string flagsOf(const ResourceCalEntry& entry)
{
    std::string flags;
    for (int weekday = 0; weekday < 7; ++weekday)
        flags += entry.appliesToDay(weekday) ? '1' : '0';
    return flags;
}

// Month and day are zero-based for OVDate, so march(20) passes day 19.
OVDate march(int dayOfMonth)
{
    return OVDate(2026, 2, dayOfMonth - 1, 0, 0, 0, 0, 0);
}

TEST(ResourceCalEntry, DefaultStoredForm)
{
    ResourceCalEntry entry;
    std::ostringstream infinite;
    infinite << OVDateSlot(OVDate::Infinite);
    const std::string text = "{ResourceCalEntry\n!date!" + infinite.str() + "\n!dayType!-1\n"
        + "!dayApplic!1\n!dayApplic!1\n!dayApplic!1\n!dayApplic!1\n!dayApplic!1\n!dayApplic!1\n"
        + "!dayApplic!1\n!comment!\n}\n";
    EXPECT_EQ(textOf(entry), text);
    auto read = OvTest::readAs<ResourceCalEntry>(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->getDate().getStart().isInfinite());
    EXPECT_EQ(textOf(*read), text);
}

TEST(ResourceCalEntry, ShortLongAndMissingFlagLists)
{
    const std::string head = "{ResourceCalEntry\n!dayType!2\n!comment!Course\n";
    auto three
        = OvTest::readAs<ResourceCalEntry>(head + "!dayApplic!1\n!dayApplic!0\n!dayApplic!1\n}\n");
    ASSERT_TRUE(three);
    // Weekdays beyond the end of the list count as applying, so the three stored flags 1, 0, 1 are
    // followed by four ones.
    EXPECT_EQ(flagsOf(*three), "1011111");
    const std::string written = textOf(*three);
    size_t lines = 0;
    // Each search resumes one character after the last hit. Starting at the hit itself would find
    // it again and never end.
    for (size_t at = written.find("!dayApplic!"); at != std::string::npos;
         at = written.find("!dayApplic!", at + 1))
        ++lines;
    // Reading does not pad the list: three lines came in and three go out.
    EXPECT_EQ(lines, 3u);
    // Setting weekday 6 goes past the three stored flags, and weekdays 3 to 5 must still apply
    // afterwards.
    three->setAppliesToDay(6, false);
    EXPECT_EQ(flagsOf(*three), "1011110");

    auto none = OvTest::readAs<ResourceCalEntry>(head + "}\n");
    ASSERT_TRUE(none);
    EXPECT_EQ(flagsOf(*none), "1111111");
    // An entry without flags writes none, so a missing list stays missing and does not become
    // seven ones.
    EXPECT_EQ(textOf(*none).find("dayApplic"), std::string::npos);

    auto two = OvTest::readAs<ResourceCalEntry>(head + "!dayApplic!0\n!dayApplic!0\n}\n");
    ASSERT_TRUE(two);
    // Weekday 9 lies outside the week, and setting it must not change the answer for any real
    // weekday.
    two->setAppliesToDay(9, false);
    EXPECT_EQ(flagsOf(*two), "0011111");

    std::string nineLines;
    for (int i = 0; i < 9; ++i)
        nineLines += i == 2 ? "!dayApplic!0\n" : "!dayApplic!1\n";
    auto nine = OvTest::readAs<ResourceCalEntry>(head + nineLines + "}\n");
    ASSERT_TRUE(nine);
    EXPECT_EQ(flagsOf(*nine), "1101111");
    // All nine lines are written back in order, although only the first seven affect the week.
    EXPECT_NE(textOf(*nine).find(nineLines), std::string::npos);

    for (int weekday : { 7, 100, -1 }) {
        ResourceCalEntry closed;
        for (int d = 0; d < 7; ++d)
            closed.setAppliesToDay(d, false);
        // A day number outside the week applies even when all seven flags are off, so callers must
        // pass 0 to 6 to get an answer that depends on the flags.
        EXPECT_TRUE(closed.appliesToDay(weekday)) << weekday;
    }
}

TEST(ResourceCalEntry, StartOrder)
{
    ResourceCalEntry early;
    early.setDate(OVDateSlot(march(1), march(20)));
    ResourceCalEntry late;
    late.setDate(OVDateSlot(march(10), march(11)));
    ResourceCalEntry undated;
    EXPECT_FALSE(ResourceCalEntry::compareStart(early, late));
    EXPECT_TRUE(ResourceCalEntry::compareStart(late, early));
    // An entry does not come after itself, so equal start dates give false.
    EXPECT_FALSE(ResourceCalEntry::compareStart(early, early));
    // An undated entry gives true in either position, so the result says nothing about its place
    // among dated ones.
    EXPECT_TRUE(ResourceCalEntry::compareStart(undated, early));
    EXPECT_TRUE(ResourceCalEntry::compareStart(early, undated));
}

TEST(ResourceCalEntry, CopiesAndCreator)
{
    ResourceCalEntry source;
    source.setDate(OVDateSlot(march(1), march(2)));
    source.setDayType(4);
    source.setComment("Fair");
    // One flag is switched off so that the text comparison would notice a copy that fell back to
    // default flags.
    source.setAppliesToDay(3, false);
    ResourceCalEntry copy(source);
    EXPECT_EQ(textOf(copy), textOf(source));
    const ResourceCalEntry& same = copy;
    copy = same;
    EXPECT_EQ(textOf(copy), textOf(source));

    DayType dayType;
    OVObject* out = nullptr;
    // A DayType is a valid object of the wrong class, so create must raise and leave out as null.
    const OvTest::Raised raised
        = OvTest::catchRaised([&] { ResourceCalEntry::create(&out, &dayType); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to ResourceCalEntry failed.");
    EXPECT_EQ(out, nullptr);
}

} // namespace
