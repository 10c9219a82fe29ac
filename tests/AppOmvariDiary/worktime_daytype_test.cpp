// Tests of DayType and DayTypeEntry: stored form, slot order, overlaps, bounds and time texts.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDate/date/ovdate.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

using OvTest::textOf;

// Seconds since midnight, the unit slots are held in: hm(9, 30) is 34200.
int hm(int hours, int minutes)
{
    return hours * 3600 + minutes * 60;
}

// "09:00-12:00 13:00-17:00" in list order.
std::string slotsOf(const DayType& dayType)
{
    // Keeps the list's own order and does not sort, so tests can tell stored order from sorted
    // order.
    std::string text;
    for (int i = 0; i < dayType.getEntryCount(); ++i) {
        const DayTypeEntry* entry = dayType.getEntry(i);
        text += (text.empty() ? "" : " ") + DayTypeEntry::secondsToText(entry->getStart()) + "-"
            + DayTypeEntry::secondsToText(entry->getEnd());
    }
    return text;
}

TEST(DayType, StoredFormOfTheStandardWorkDay)
{
    DayType dayType;
    dayType.setId(0);
    dayType.setName("Standard Work Day");
    // The day type takes over the new entry, so the test does not delete it.
    ASSERT_EQ(dayType.addEntry(new DayTypeEntry(32400, 61200, 7, "Work Hours")), OVErrC_ok);
    const std::string text = "{DayType\n!id!0\n!name!Standard Work Day\n@entry\n{DayTypeEntry\n"
                             "!start!32400\n!end!61200\n!timeType!7\n!comment!Work Hours\n}\n}\n";
    EXPECT_EQ(textOf(dayType), text);

    auto read = OvTest::readAs<DayType>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getId(), 0);
    EXPECT_EQ(read->getName(), "Standard Work Day");
    ASSERT_EQ(read->getEntryCount(), 1);
    EXPECT_EQ(read->getEntry(0)->getComment(), "Work Hours");
    EXPECT_EQ(read->getEntry(0)->getTimeType(), 7);
    // Writing the object that was read must give the same text again, so no field is lost or
    // changed on the way.
    EXPECT_EQ(textOf(*read), text);
}

TEST(DayType, EmptyTextsAndMissingTagsRoundTrip)
{
    DayType dayType;
    dayType.addEntry(new DayTypeEntry(hm(13, 0), hm(17, 0), -1, ""));
    const std::string text = textOf(dayType);
    // Empty texts are still written with their tags, and reading them back gives the same form.
    EXPECT_NE(text.find("!name!\n"), std::string::npos);
    EXPECT_NE(text.find("!comment!\n"), std::string::npos);
    auto read = OvTest::readAs<DayType>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(*read), text);

    // Missing tags leave the initial values.
    auto bare = OvTest::readAs<DayType>("{DayType\n}\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getId(), -1);
    EXPECT_EQ(bare->getName(), "");
    EXPECT_EQ(bare->getEntryCount(), 0);
}

TEST(DayType, ReadingKeepsStoredOrderAndAddingSorts)
{
    // The afternoon slot is stored first on purpose, to show that reading leaves the order alone.
    const std::string text = "{DayType\n!id!3\n!name!Split\n"
                             "@entry\n{DayTypeEntry\n!start!46800\n!end!61200\n}\n"
                             "@entry\n{DayTypeEntry\n!start!32400\n!end!43200\n}\n}\n";
    auto read = OvTest::readAs<DayType>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(slotsOf(*read), "13:00-17:00 09:00-12:00");
    std::string message = "untouched";
    // Although it reads like a plain check, checkOverlaps also sorts the slots, as the order
    // afterwards shows. When nothing overlaps it leaves the message as it was.
    EXPECT_TRUE(read->checkOverlaps(message));
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(slotsOf(*read), "09:00-12:00 13:00-17:00");

    // Adding sorts as well: the new slot goes in last and comes out first.
    read->addEntry(new DayTypeEntry(hm(7, 0), hm(8, 0), -1, "early"));
    EXPECT_EQ(slotsOf(*read), "07:00-08:00 09:00-12:00 13:00-17:00");
}

TEST(DayType, OverlapsNameTheSlotsInStartOrder)
{
    struct Case
    {
        std::vector<std::pair<int, int>> slots;
        bool free;
        std::string message;
    };
    // Slots are numbered from 1 after sorting, not in the order they were added. In the last case
    // 14:00-17:00 goes in first but sorts to third place, so the message names slots 2 and 3.
    // Slots that only touch, as at 12:00, do not overlap.
    const std::vector<Case> cases = {
        { {}, true, "" },
        { { { hm(9, 0), hm(17, 0) } }, true, "" },
        { { { hm(9, 0), hm(12, 0) }, { hm(12, 0), hm(17, 0) } }, true, "" },
        { { { hm(12, 0), hm(17, 0) }, { hm(9, 0), hm(12, 30) } }, false,
            "Time slot 1 overlaps time slot 2." },
        { { { hm(14, 0), hm(17, 0) }, { hm(8, 0), hm(9, 0) }, { hm(10, 0), hm(14, 30) } }, false,
            "Time slot 2 overlaps time slot 3." },
    };
    for (const Case& c : cases) {
        DayType dayType;
        for (const auto& [start, end] : c.slots)
            dayType.addEntry(new DayTypeEntry(start, end, 1, ""));
        std::string message;
        EXPECT_EQ(dayType.checkOverlaps(message), c.free) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

TEST(DayType, RemoveEntryOutsideTheListFailsAndKeepsIt)
{
    DayType dayType;
    dayType.addEntry(new DayTypeEntry(hm(9, 0), hm(12, 0), 1, ""));
    dayType.addEntry(new DayTypeEntry(hm(13, 0), hm(17, 0), 1, ""));
    // The nearest wrong index on each side of a list of two.
    for (int index : { -1, 2 }) {
        const OvTest::Raised raised = OvTest::catchRaised([&] { dayType.removeEntry(index); });
        EXPECT_EQ(raised.code, OVErrC_ArrayBounds);
        EXPECT_EQ(raised.details, "Index " + std::to_string(index) + " is out of range.");
        EXPECT_EQ(dayType.getEntryCount(), 2);
    }
    // Reading outside the list returns null and raises nothing, unlike removing.
    EXPECT_EQ(dayType.getEntry(2), nullptr);
    EXPECT_EQ(dayType.getEntry(-1), nullptr);
    EXPECT_EQ(dayType.removeEntry(0), OVErrC_ok);
    EXPECT_EQ(slotsOf(dayType), "13:00-17:00");

    // A null slot is refused with an error and the list keeps its one entry.
    const OvTest::Raised null = OvTest::catchRaised([&] { dayType.addEntry(nullptr); });
    EXPECT_EQ(null.code, OVErrC_Assert);
    EXPECT_EQ(dayType.getEntryCount(), 1);
}

TEST(DayType, CopiesOwnTheirSlots)
{
    DayType source;
    source.setId(4);
    source.setName("Half");
    source.addEntry(new DayTypeEntry(hm(9, 0), hm(13, 0), 2, "morning"));
    DayType copy(source);
    // The source is changed and then emptied after the copy was made. If the copy shared its
    // slots, it would show 10:00 or point to a deleted entry.
    source.getEntry(0)->setEnd(hm(10, 0));
    source.removeEntry(0);
    EXPECT_EQ(copy.getId(), 4);
    EXPECT_EQ(copy.getName(), "Half");
    EXPECT_EQ(slotsOf(copy), "09:00-13:00");

    DayType assigned;
    assigned.addEntry(new DayTypeEntry(0, 60, 1, ""));
    // The target already holds a slot, which the assignment must replace and not add to.
    assigned = copy;
    const DayType& same = assigned;
    // Assigns the object to itself through a reference. An assignment that cleared its own slots
    // before copying would end up with none.
    assigned = same;
    EXPECT_EQ(textOf(assigned), textOf(copy));
}

TEST(DayType, CreatorsRefuseOtherClasses)
{
    DayTypeEntry entry;
    DayType dayType;
    OVObject* out = nullptr;
    // The second argument is the object to copy. One of another class raises an error and leaves
    // the output null, so there is nothing to free.
    OvTest::Raised raised = OvTest::catchRaised([&] { DayType::create(&out, &entry); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to DayType failed.");
    EXPECT_EQ(out, nullptr);
    raised = OvTest::catchRaised([&] { DayTypeEntry::create(&out, &dayType); });
    EXPECT_EQ(raised.details, "Dynamic cast to DayTypeEntry failed.");
    EXPECT_EQ(out, nullptr);

    // Without a source object the creator makes a fresh entry with its initial values.
    ASSERT_EQ(DayTypeEntry::create(&out, nullptr), OVErrC_ok);
    // The caller owns what the creator returns, and this frees it even if a later check ends the
    // test.
    std::unique_ptr<OVObject> owner(out);
    const auto* made = dynamic_cast<DayTypeEntry*>(out);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getStart(), 0);
    EXPECT_EQ(made->getEnd(), 0);
    EXPECT_EQ(made->getTimeType(), -1);
}

TEST(DayTypeEntry, SecondsAsText)
{
    // Seconds are shown only when they are not zero: 3601 gives 01:00:01, while 32400 stays 09:00.
    // The end of the day reads 24:00 and not 00:00.
    const std::vector<std::pair<int, std::string>> cases = {
        { 0, "00:00" },
        { 32400, "09:00" },
        { 61200, "17:00" },
        { 86400, "24:00" },
        { 3601, "01:00:01" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DayTypeEntry::secondsToText(seconds), text) << seconds;
}

TEST(DayTypeEntry, TextAsSeconds)
{
    // Mid-afternoon, so texts of times before and after now both stay today.
    OVClock::setFixed(OVDate(2026, 2, 11, 15, 20, 0, 0, 0).toTimeT() * 1000000);
    // Text that holds no time gives 0, the same as midnight, so a caller cannot tell the two apart
    // from the result.
    const std::vector<std::pair<std::string, int>> cases = {
        { "17:00", 61200 },
        { "9:00", 32400 },
        { "5pm", 61200 },
        { "12AM", 0 },
        { "no time at all", 0 },
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(DayTypeEntry::textToSeconds(text), seconds) << text;
    // The fixed clock is global, so it is released for the tests that follow.
    OVClock::clearFixed();
}

// What the slot dialog's time fields take: every time of day as typed, each time read exactly,
// 24:00 only as an end; anything else gives its reason and leaves the seconds as they were.
TEST(DayTypeEntry, TimeOfDayReadExactlyOrRefusedWithItsReason)
{
    using Edge = DayTypeEntry::Edge;
    // The one reason shared by all texts that are not a plain time of day, including dates, day
    // names, bare numbers and words such as "now".
    const std::string alone = "write the time alone, such as 9:30, 17:00 or 5pm";
    struct Case
    {
        const char* text;
        Edge edge;
        int seconds; // -1: refused
        std::string reason;
    };
    // The order of the checks shows in the reasons: "24:75" fails on its minute before the 24:00
    // limit is looked at, and "24:00 pm" fails on the AM/PM hour. An added duration is accepted
    // when the result stays in the day, so "9:00 +1h" is 10:00 but "23:00 +2h" is refused.
    const Case cases[] = {
        { "17:00", Edge::Start, hm(17, 0), "" },
        { "9:30", Edge::Start, hm(9, 30), "" },
        { " 9:30 ", Edge::End, hm(9, 30), "" },
        { "5pm", Edge::End, hm(17, 0), "" },
        { "12AM", Edge::Start, 0, "" },
        { "01:00:01", Edge::Start, 3601, "" },
        { "23:59:59", Edge::End, 86399, "" },
        { "24:00", Edge::End, 86400, "" },
        { "24:00:00", Edge::End, 86400, "" },
        { "25:00", Edge::Start, -1, "the hour must be 0 to 23" },
        { "25:00", Edge::End, -1, "the hour must be 0 to 23" },
        { "9:75", Edge::Start, -1, "the minute must be 0 to 59" },
        { "9:30:60", Edge::End, -1, "the second must be 0 to 59" },
        { "9:30:00.5", Edge::End, -1, "the seconds must be whole" },
        { "24:01", Edge::End, -1, "24:00 is the latest time of a day" },
        { "24:00:01", Edge::End, -1, "24:00 is the latest time of a day" },
        { "24:75", Edge::End, -1, "the minute must be 0 to 59" },
        { "24:00", Edge::Start, -1,
            "24:00 is the end of the day, which can end a slot but not start one" },
        { "junk", Edge::Start, -1, alone },
        { "", Edge::End, -1, alone },
        { "9", Edge::Start, -1, alone },
        { "tomorrow 9:00", Edge::Start, -1, alone },
        { "2026-03-15 9:00", Edge::Start, -1, alone },
        { "monday", Edge::Start, -1, alone },
        { "now", Edge::End, -1, alone },
        { "+1h", Edge::End, -1, alone },
        { "23:00 +2h", Edge::End, -1, alone },
        { "9:00 +1h", Edge::End, hm(10, 0), "" },
        { "13pm", Edge::Start, -1, "with AM or PM the hour must be 1 to 12" },
        { "17:00pm", Edge::End, -1, "with AM or PM the hour must be 1 to 12" },
        { "0pm", Edge::Start, -1, "with AM or PM the hour must be 1 to 12" },
        { "24:00 pm", Edge::End, -1, "with AM or PM the hour must be 1 to 12" },
        { "9.30", Edge::Start, -1, alone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.edge == Edge::End ? " (end)" : " (start)"));
        // Neither value can come from a good read. The -7 must survive a refusal, while "left
        // over" must be replaced by the reason, or by an empty text on success.
        int seconds = -7;
        std::string reason = "left over";
        const int status = DayTypeEntry::readTimeOfDay(c.text, c.edge, seconds, reason);
        EXPECT_EQ(status, c.seconds < 0 ? OVErrC_InvalidValue : OVErrC_ok);
        EXPECT_EQ(seconds, c.seconds < 0 ? -7 : c.seconds);
        EXPECT_EQ(reason, c.reason);
    }
}

// Every time a slot can hold reads back from the text it is shown as.
TEST(DayTypeEntry, ShownTimesReadBackAsTheirSeconds)
{
    // Steps of 61 seconds move through the minutes and change the seconds each time. They reach
    // 86376, which is 23:59:36, and from there each second is tried, so the loop lands exactly on
    // 86400.
    for (int seconds = 0; seconds <= 86400; seconds += seconds < 86340 ? 61 : 1) {
        const std::string shown = DayTypeEntry::secondsToText(seconds);
        int read = -1;
        std::string reason;
        EXPECT_EQ(
            DayTypeEntry::readTimeOfDay(shown, DayTypeEntry::Edge::End, read, reason), OVErrC_ok)
            << shown << ": " << reason;
        EXPECT_EQ(read, seconds) << shown;
        // 24:00 can end a slot but not start one, so the start reading is skipped for it.
        if (seconds == 86400)
            continue;
        EXPECT_EQ(
            DayTypeEntry::readTimeOfDay(shown, DayTypeEntry::Edge::Start, read, reason), OVErrC_ok)
            << shown << ": " << reason;
        EXPECT_EQ(read, seconds) << shown;
    }
}

} // namespace
