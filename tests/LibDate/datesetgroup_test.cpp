// Tests of OVDateSetGroup: sets by name, bulk loading, merging out, removal and copies.
#include "LibDate/dateset/ovdatesetgroup.h"

#include "tests/LibDate/datesetfixture.h"

#include <gtest/gtest.h>

using namespace Omvari;
using namespace DateSetTest;

namespace {

// Names are matched with their case, so "Work" and "work" are two sets, numbered in the order they
// were first used. An unknown name and an index on either side of the range give null.
TEST(DateSetGroup, OneSetPerExactName)
{
    OVDateSetGroup group;
    EXPECT_EQ(group.addSlot(span(9, 10), 1, "Work", false), OVErrC_ok);
    EXPECT_EQ(group.size(), 1);
    group.addSlot(span(11, 12), 1, "Work", false);
    group.addSlot(span(9, 10), 2, "work", false);
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group.findSet("Work"), group.getSet(0));
    EXPECT_EQ(group.findSet("work"), group.getSet(1));
    EXPECT_EQ(group.findSet("Travel"), nullptr);
    EXPECT_EQ(group.getSet(2), nullptr);
    EXPECT_EQ(group.getSet(-1), nullptr);
    EXPECT_EQ(describe(*group.findSet("Work")), "09:00-10:00/1 11:00-12:00/1");
    group.clear();
    EXPECT_EQ(group.size(), 0);
    EXPECT_EQ(group.findSet("Work"), nullptr);
}

TEST(DateSetGroup, BulkSlotsAppearAtCommit)
{
    OVDateSetGroup group;
    group.addSlot(span(13, 14), 1, "Work", true);
    group.addSlot(span(9, 12), 1, "Work", true);
    group.addSlot(span(12, 13), 1, "Work", true);
    group.addSlot(span(8, 9), 3, "Leave", true);
    // The first bulk slot already creates the named set, so getSet(0) can be dereferenced, but its
    // entries stay out of the list until commitBulk.
    EXPECT_EQ(group.getSet(0)->size(), 0);
    EXPECT_EQ(group.commitBulk(), OVErrC_ok);
    // The slots came in out of order; sorted, they touch at 12 and 13 and share id 1, so they join
    // into one entry.
    EXPECT_EQ(describe(*group.getSet(0)), "09:00-14:00/1");
    EXPECT_EQ(describe(*group.getSet(1)), "08:00-09:00/3");
}

TEST(DateSetGroup, MergeIntoEmptyTargetCopiesTheFirstSet)
{
    OVDateSetGroup group;
    group.addSlot(span(9, 11), 1, "A", false);
    group.addSlot(span(10, 12), 2, "B", false);
    group.getSet(0)->setKeepDuration(true);
    // This slot is still pending during the merge: the first text of the target lacks it, and the
    // target's own commit brings it out, so pending slots are copied too.
    group.getSet(0)->addBulkSlot(span(10, 12), 1);
    OVDateSet target;
    group.mergeInto(target);
    EXPECT_EQ(describe(target), "09:00-11:00/1 10:00-12:00/2");
    EXPECT_TRUE(target.isKeepDuration());
    target.commitBulk();
    // With the duration kept, the overlapping 09-11 and 10-12 of id 1 add up to four hours from
    // 09:00, while id 2 stays apart.
    EXPECT_EQ(describe(target), "09:00-13:00/1 10:00-12:00/2");
}

TEST(DateSetGroup, RemoveTimeTakesEveryId)
{
    OVDateSetGroup group;
    group.addSlot(span(9, 17), 1, "A", false);
    group.addSlot(span(9, 17), 2, "B", false);
    EXPECT_EQ(group.removeTime(span(12, 13)), OVErrC_ok);
    EXPECT_EQ(describe(*group.getSet(0)), "09:00-12:00/1 13:00-17:00/1");
    EXPECT_EQ(describe(*group.getSet(1)), "09:00-12:00/2 13:00-17:00/2");
}

TEST(DateSetGroup, CopiesAreIndependent)
{
    OVDateSetGroup source;
    source.addSlot(span(9, 17), 1, "Work", false);
    source.addSlot(span(8, 9), 2, "Early", false);
    OVDateSetGroup copy(source);
    OVDateSetGroup assigned;
    // Assignment has to replace this set, not add to it.
    assigned.addSlot(span(1, 2), 9, "Old", false);
    assigned = source;
    for (OVDateSetGroup* group : { &copy, &assigned }) {
        ASSERT_EQ(group->size(), 2);
        OVDateSet* work = group->findSet("Work");
        ASSERT_NE(work, nullptr);
        EXPECT_NE(work, source.findSet("Work"));
        EXPECT_EQ(work, group->getSet(0));
        EXPECT_EQ(group->findSet("Early"), group->getSet(1));
        EXPECT_EQ(group->findSet("Old"), nullptr);
        OVDateSet booked;
        // Allocating from each copy must leave the source's entry whole, as checked after the
        // loop.
        EXPECT_EQ(work->allocate(booked, hours(2), at(9), OVDate(), false), hours(2));
    }
    EXPECT_EQ(describe(*source.findSet("Work")), "09:00-17:00/1");
}

} // namespace
