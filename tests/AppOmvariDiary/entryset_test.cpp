// Entry sets: titled id lists with nested sub-sets, copied deeply.
#include "AppOmvariDiary/diary/display/entryset.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Omvari::EntrySet;

// "Top" with ids 1 and 2, a sub-set "Middle" (3) holding "Bottom" (4, 4).
EntrySet threeLevels()
{
    // The sets are built from the innermost outwards because addSubSet stores a copy: an id added
    // to bottom after it went into middle would not show up in the result.
    EntrySet bottom;
    bottom.setTitle("Bottom");
    bottom.addEntry(4);
    bottom.addEntry(4);
    EntrySet middle;
    middle.setTitle("Middle");
    middle.addEntry(3);
    middle.addSubSet(bottom);
    EntrySet top;
    top.setTitle("Top");
    top.addEntry(1);
    top.addEntry(2);
    top.addSubSet(middle);
    return top;
}

TEST(EntrySet, StartsEmptyAndKeepsIdsInOrderWithRepeats)
{
    const EntrySet empty;
    EXPECT_EQ(empty.getTitle(), "");
    EXPECT_EQ(empty.getEntryCount(), 0);
    EXPECT_EQ(empty.getSubSetCount(), 0);

    EntrySet set;
    for (int id : { 7, 3, 7 })
        set.addEntry(id);
    ASSERT_EQ(set.getEntryCount(), 3);
    EXPECT_EQ(set.getEntry(0), 7);
    EXPECT_EQ(set.getEntry(1), 3);
    EXPECT_EQ(set.getEntry(2), 7);
}

TEST(EntrySet, CopiesAreDeepAndSelfAssignmentChangesNothing)
{
    EntrySet source = threeLevels();
    EntrySet copy(source);
    // The copy is changed at both nested levels, an id two levels down and a title one level down.
    // A copy that shared either level would show the change in source as well.
    copy.getSubSet(0).getSubSet(0).addEntry(9);
    copy.getSubSet(0).setTitle("Changed");
    EXPECT_EQ(source.getSubSet(0).getTitle(), "Middle");
    EXPECT_EQ(source.getSubSet(0).getSubSet(0).getEntryCount(), 2);
    EXPECT_EQ(copy.getSubSet(0).getSubSet(0).getEntryCount(), 3);

    EntrySet assigned;
    assigned = source;
    // This time the source changes after the assignment. "Middle" holds one id, so a count of 2 in
    // assigned would mean that the two still share it.
    source.getSubSet(0).addEntry(8);
    EXPECT_EQ(assigned.getSubSet(0).getEntryCount(), 1);

    // Through the reference, source and target are the same object. An assignment that emptied its
    // target before reading the source would lose the title, the ids and the nested sets checked
    // below.
    EntrySet& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.getTitle(), "Top");
    EXPECT_EQ(assigned.getEntryCount(), 2);
    ASSERT_EQ(assigned.getSubSetCount(), 1);
    EXPECT_EQ(assigned.getSubSet(0).getSubSet(0).getTitle(), "Bottom");

    // A set's own sub-set added to it again is copied, not shared.
    assigned.addSubSet(assigned.getSubSet(0));
    assigned.getSubSet(1).setTitle("Second");
    EXPECT_EQ(assigned.getSubSet(0).getTitle(), "Middle");
}

TEST(EntrySet, DumpNamesTitleIdsAndNestedSets)
{
    std::ostringstream out;
    threeLevels().dump(out, 0);
    const std::string text = out.str();
    for (const char* part : { "EntrySet", "title", "Top", "entry[1]", "subSet[0]", "Bottom" })
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
