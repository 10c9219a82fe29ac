// Entry properties: stored form and its defaults, dates on reading, resource and time-type
// setters and calculation, id changes.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "plantestsupport.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;

using OvTest::textOf;

// The leading line break and closing mark tie the match to a whole tag at the start of a line: "t"
// looks for "\n!t!", which neither "!tt!" nor the same letters within a title's line would
// satisfy.
bool writesTag(const std::string& text, const std::string& tag)
{
    return text.find("\n!" + tag + "!") != std::string::npos;
}

TEST(EntryProperties, NewEntryWritesItsDatesAndSourceOnly)
{
    DiaryEntry entry;
    const std::string text = textOf(entry);
    for (const char* tag : { "c", "m", "sr" })
        EXPECT_TRUE(writesTag(text, tag)) << tag;
    // The source is written even in a new entry because a missing tag reads back as empty, not as
    // "Jnl". The line break at the end of the search pins the whole value.
    EXPECT_NE(text.find("\n!sr!Jnl\n"), std::string::npos);
    for (const char* tag : { "t", "e", "re", "tt", "bm", "ps", "rz" })
        EXPECT_FALSE(writesTag(text, tag)) << tag;
}

TEST(EntryProperties, EveryTagReadsBack)
{
    DiaryEntry entry;
    EntryProperties& props = *entry.getProps();
    props.setTitle("Title");
    props.setDetails("Line one");
    props.setResource(5);
    props.setTimeType(6);
    props.setBookmark(true);
    props.setPreserve(true);
    props.setReport(true);
    auto back = OvTest::readAs<DiaryEntry>(textOf(entry));
    ASSERT_TRUE(back);
    const EntryProperties& read = *back->getProps();
    EXPECT_EQ(read.getTitle(), "Title");
    EXPECT_EQ(read.getDetails(), "Line one");
    EXPECT_EQ(read.getSource(), "Jnl");
    EXPECT_EQ(read.getOwnResource(), 5);
    EXPECT_EQ(read.getOwnTimeType(), 6);
    EXPECT_TRUE(read.isBookmark());
    EXPECT_TRUE(read.isPreserve());
    EXPECT_TRUE(read.isReport());
    EXPECT_EQ(read.getCreation(), props.getCreation());
    // Comparing the two texts also covers what is not compared singly above, such as the
    // modification date.
    EXPECT_EQ(textOf(*back), textOf(entry));
}

TEST(EntryProperties, ReadingFixesCreationDatesThatWereNeverSet)
{
    // No source tag reads as an empty source, not "Jnl".
    auto plain = OvTest::readAs<DiaryEntry>("{DiaryEntry\n!et!T\n!c!2020-06-01 10:00:00\n}\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getProps()->getSource(), "");

    // The LL suffix makes the product 64 bits wide; as a plain int it would overflow.
    OVClock::setFixed(1700000000LL * 1000000);
    // Taken after the clock is fixed, so that the dates set while reading can be compared for
    // equality.
    const OVDate now = OVDate::now();
    for (const OVDate& stored : { OVDate::infinite(), OVDate::beginning() }) {
        DiaryEntry entry;
        std::ostringstream date;
        // The date's own stream output gives the text to read, so the test does not depend on how
        // the two special dates are spelled.
        date << stored;
        auto back = OvTest::readAs<DiaryEntry>(
            "{DiaryEntry\n!et!T\n!c!" + date.str() + "\n!m!" + date.str() + "\n}\n");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getProps()->getCreation(), now);
        EXPECT_EQ(back->getProps()->getModification(), now);
    }
    OVClock::clearFixed();
}

TEST(EntryProperties, ResourceFollowsTheParentAtOnce)
{
    Diary plan;
    DiaryEntry* parent = addEntry(plan, nullptr, 'T', "parent");
    DiaryEntry* child = addEntry(plan, parent, 'T', "child");
    parent->getProps()->setResource(7);
    EXPECT_EQ(parent->getProps()->getResource(), 7);

    // Going through 3 makes the return to Parent a real change. The child then answers 7 with no
    // recalculation called here.
    child->getProps()->setResource(3);
    child->getProps()->setResource(DiaryId::Parent);
    EXPECT_EQ(child->getProps()->getResource(), 7);

    // A top-level entry has no one to take a resource from, so Parent itself is the answer.
    parent->getProps()->setResource(DiaryId::Parent);
    EXPECT_EQ(parent->getProps()->getResource(), DiaryId::Parent);

    // The same value again touches nothing.
    const int count = child->getLastUpdate();
    child->getProps()->setResource(DiaryId::Parent);
    child->getProps()->setTitle("child");
    EXPECT_EQ(child->getLastUpdate(), count);
    // A real change raises the count, which shows that the equality above comes from the unchanged
    // values and not from a title that is never counted.
    child->getProps()->setTitle("renamed");
    EXPECT_GT(child->getLastUpdate(), count);
}

TEST(EntryProperties, TimeTypeFitsTheEntryType)
{
    // Each row gives the value entered, the parent's value handed to the calculation, and the own
    // and calculated values expected after it. An 'A' entry cannot keep Parent: it becomes
    // Blocking and the 9 is ignored. A 'T' entry cannot keep Blocking: it falls back to Parent and
    // so yields 9.
    const struct
    {
        char type;
        int entered;
        int parentValue;
        int enteredAfter;
        int calculated;
    } cases[] = {
        { 'A', DiaryId::Parent, 9, DiaryId::Blocking, DiaryId::Blocking },
        { 'A', DiaryId::Unassigned, 9, DiaryId::Blocking, DiaryId::Blocking },
        { 'A', DiaryId::None, 9, DiaryId::Blocking, DiaryId::Blocking },
        { 'A', DiaryId::Free, 9, DiaryId::Free, DiaryId::Free },
        { 'A', 4, 9, 4, 4 },
        { 'T', DiaryId::Free, 9, DiaryId::Parent, 9 },
        { 'T', DiaryId::Blocking, 9, DiaryId::Parent, 9 },
        { 'T', DiaryId::Unassigned, 9, DiaryId::Unassigned, DiaryId::Unassigned },
        { 'J', 4, 9, 4, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.entered));
        DiaryEntry entry;
        entry.setEntryType(c.type);
        entry.getProps()->setTimeType(c.entered);
        // Set behind the entry type's back, as a file may hold it.
        ASSERT_EQ(entry.getProps()->getOwnTimeType(), c.entered);
        // This call also rewrites the own value, so the check of the own value has to come after
        // it.
        EXPECT_EQ(entry.getProps()->calcTimeType(c.parentValue), c.calculated);
        EXPECT_EQ(entry.getProps()->getOwnTimeType(), c.enteredAfter);
    }
}

TEST(EntryProperties, ChangeIdRenumbersMatchingIdsOnly)
{
    DiaryEntry entry;
    EntryProperties& props = *entry.getProps();
    props.setResource(5);
    // Brings the calculated resource to 5 as well, so that the id change can be checked on both
    // the own and the calculated value. The time type's 6 matches neither and has to stay.
    props.calcResource(5);
    props.setTimeType(6);
    props.calcTimeType(6);
    props.changeId(5, 9);
    EXPECT_EQ(props.getOwnResource(), 9);
    EXPECT_EQ(props.getResource(), 9);
    EXPECT_EQ(props.getOwnTimeType(), 6);
    EXPECT_EQ(props.getTimeType(), 6);
}

TEST(EntryProperties, ModificationOfInfiniteIsNow)
{
    // Created before the clock is fixed, so a creation date equal to the fixed now must come from
    // the setModification() call.
    DiaryEntry entry;
    OVClock::setFixed(1800000000LL * 1000000);
    entry.getProps()->setModification(true, OVDate::infinite());
    EXPECT_EQ(entry.getProps()->getModification(), OVDate::now());
    EXPECT_EQ(entry.getProps()->getCreation(), OVDate::now());
    OVClock::clearFixed();
}

} // namespace
