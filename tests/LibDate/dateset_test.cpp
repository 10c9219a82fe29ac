// Tests of OVDateSet: ordering, tidying, merging, time allocation, the date walks and the stored
// form.
#include "tests/LibDate/datesetfixture.h"

#include "LibCore/error/overror.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>
#include <vector>

#include <memory>
#include <random>
#include <sstream>
#include <utility>

using namespace Omvari;
using namespace DateSetTest;

namespace {

// Exercises a set of time slots tagged with ids: how slots are ordered, joined, cut, booked from
// one set into another, walked by duration, and written to and read from text. Most checks compare
// the compact text from describe, such as 09:00-11:00/1, so entry order counts as well as content.
// Slots go in directly or through a bulk list that takes effect on commit. The last tests run
// seeded random sets and check rules that must hold for any input: booked time is conserved, and
// merging agrees with sorting everything together.
const OVDate nullDate;
const OVDate never = OVDate::infinite();

// The free set of the worked examples: 09:00-11:00 (id 1) and 12:00-18:00 (id 2).
OVDateSet exampleFree()
{
    return setOf({ { 9, 11, 1 }, { 12, 18, 2 } });
}

// One booking request against exampleFree. The hours are what is asked for and what allocate
// should return; target and left are the expected describe texts of the receiving set and of the
// free set afterwards.
struct AllocationCase
{
    const char* name;
    OVDate start;
    OVDate end;
    // Passed straight to allocate, but it matters only when the start is a real date. With no
    // start and a real end, booking runs back from the end whatever the flag says; with neither,
    // it runs forward from the first slot.
    bool backward;
    int wantedHours;
    int bookedHours;
    const char* target;
    const char* left;
};

TEST(DateSetAllocate, WorkedExamples)
{
    const AllocationCase cases[] = {
        { "forward, no end", at(10), nullDate, false, 3, 3, "10:00-11:00/1 12:00-14:00/2",
            "09:00-10:00/1 14:00-18:00/2" },
        { "forward, end 13:00", at(10), at(13), false, 3, 2, "10:00-11:00/1 12:00-13:00/2",
            "09:00-10:00/1 13:00-18:00/2" },
        { "backward, null start", nullDate, at(17), true, 3, 3, "14:00-17:00/2",
            "09:00-11:00/1 12:00-14:00/2 17:00-18:00/2" },
        { "backward flag ignored without a start", nullDate, at(17), false, 3, 3, "14:00-17:00/2",
            "09:00-11:00/1 12:00-14:00/2 17:00-18:00/2" },
        { "backward, not before 16:00", at(16), at(17), true, 3, 1, "16:00-17:00/2",
            "09:00-11:00/1 12:00-16:00/2 17:00-18:00/2" },
        { "backward across entries", at(10), at(13), true, 3, 2, "10:00-11:00/1 12:00-13:00/2",
            "09:00-10:00/1 13:00-18:00/2" },
        { "from the first slot", nullDate, never, false, 3, 3, "09:00-11:00/1 12:00-13:00/2",
            "13:00-18:00/2" },
        { "both ends invalid: from the first slot", never, nullDate, true, 1, 1, "09:00-10:00/1",
            "10:00-11:00/1 12:00-18:00/2" },
        { "window runs out", at(10), at(20), false, 9, 7, "10:00-11:00/1 12:00-18:00/2",
            "09:00-10:00/1" },
        { "zero", at(10), nullDate, false, 0, 0, "", "09:00-11:00/1 12:00-18:00/2" },
        { "negative books nothing", at(10), nullDate, false, -2, 0, "",
            "09:00-11:00/1 12:00-18:00/2" },
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // allocate changes both sets, so each case needs fresh ones. In the first case, 3 hours
        // from 10:00 take 10:00-11:00 from id 1, skip the gap, then take 12:00-14:00 from id 2,
        // leaving 09:00-10:00 and 14:00-18:00.
        OVDateSet free = exampleFree();
        OVDateSet target;
        const OVDuration booked
            = free.allocate(target, hours(c.wantedHours), c.start, c.end, c.backward);
        EXPECT_EQ(booked, hours(c.bookedHours));
        EXPECT_EQ(describe(target), c.target);
        EXPECT_EQ(describe(free), c.left);
    }
}

TEST(DateSetAllocate, JoinsTouchingTargetEntryOfSameIdOnly)
{
    OVDateSet free = setOf({ { 9, 12, 1 } });
    // The booked piece 09:00-12:00/1 touches an entry of its own id on both sides, so three pieces
    // become 07:00-13:00/1. Entry 5 also ends at 09:00 but keeps its bounds because the id
    // differs.
    OVDateSet target = setOf({ { 7, 9, 1 }, { 12, 13, 1 }, { 8, 9, 5 } });
    EXPECT_EQ(free.allocate(target, hours(3), at(9), nullDate, false), hours(3));
    EXPECT_EQ(describe(target), "07:00-13:00/1 08:00-09:00/5");
    // An entry that is used up is removed, not left behind with zero length.
    EXPECT_EQ(free.size(), 0);
}

TEST(DateSetAllocate, EntriesWithoutComparableEndAreNotUsedForward)
{
    // One entry has a null end and one an infinite end, so neither has a length to book from. Of
    // the 5 hours asked for, only the 1 hour of entry 3 is found, and the two open entries stay in
    // the set.
    OVDateSet free;
    free.insertSlot(OVDateSlot(at(8), nullDate), 1);
    free.insertSlot(OVDateSlot(at(9), never), 2);
    free.insertSlot(span(13, 14), 3);
    OVDateSet target;
    EXPECT_EQ(free.allocate(target, hours(5), at(9), nullDate, false), hours(1));
    EXPECT_EQ(describe(target), "13:00-14:00/3");
    EXPECT_EQ(free.size(), 2);
}

// A piece taken from an entry's start shortens it in place: the list is left
// out of order against the overlapping entry until a sorting tidy.
TEST(DateSetAllocate, ShortensInPlaceAndLeavesOrderAsItFalls)
{
    OVDateSet free = setOf({ { 9, 12, 1 }, { 10, 11, 2 } });
    OVDateSet target;
    // Both hours come from entry 1, which shrinks from 09:00-12:00 to 11:00-12:00 but keeps its
    // place ahead of the entry starting at 10:00.
    EXPECT_EQ(free.allocate(target, hours(2), at(9), nullDate, false), hours(2));
    EXPECT_EQ(describe(free), "11:00-12:00/1 10:00-11:00/2");
    free.tidy(true);
    EXPECT_EQ(describe(free), "10:00-11:00/2 11:00-12:00/1");
}

TEST(DateSetAllocate, IntoItselfBooksNothing)
{
    OVDateSet free = exampleFree();
    // The target is the free set itself, so the call must return zero and change nothing, even
    // though 2 hours are available.
    EXPECT_EQ(free.allocate(free, hours(2), at(9), nullDate, false), OVDurationZero);
    EXPECT_EQ(describe(free), "09:00-11:00/1 12:00-18:00/2");
}

TEST(DateSet, TidyDropsZeroLengthOnlyBesideOtherEntries)
{
    OVDateSet single;
    single.insertSlot(span(9, 9), 1);
    single.tidy(false);
    EXPECT_EQ(describe(single), "09:00-09:00/1");

    // The zero-length entry survived tidying while it was alone. With a second entry present the
    // same call drops it.
    single.insertSlot(span(10, 11), 2);
    single.tidy(false);
    EXPECT_EQ(describe(single), "10:00-11:00/2");
}

TEST(DateSet, MergingKeepsDurationOnlyInThatMode)
{
    // Two overlapping 2-hour slots of one id join to their union, 09:00-12:00, which loses the
    // shared hour.
    EXPECT_EQ(describe(setOf({ { 9, 11, 1 }, { 10, 12, 1 } })), "09:00-12:00/1");
    // With the second argument set, the joined entry keeps the summed length: 2 + 2 hours from
    // 09:00 gives 13:00, past both original ends.
    EXPECT_EQ(describe(setOf({ { 9, 11, 1 }, { 10, 12, 1 } }, true)), "09:00-13:00/1");
    EXPECT_EQ(describe(setOf({ { 9, 11, 1 }, { 10, 12, 2 }, { 11, 12, 3 } })),
        "09:00-11:00/1 10:00-12:00/2 11:00-12:00/3");
}

TEST(DateSet, InsertSlotMergesOnlyItsNeighbours)
{
    OVDateSet set;
    set.insertSlot(span(9, 10), 1);
    set.insertSlot(OVDateSlot(at(9, 30), at(10, 30)), 2);
    // This slot touches 09:00-10:00/1, but the entry of id 2 sorts between them, so the two are
    // not neighbours and stay apart.
    set.insertSlot(span(10, 11), 1);
    EXPECT_EQ(describe(set), "09:00-10:00/1 09:30-10:30/2 10:00-11:00/1");
    set.insertSlot(span(11, 12), 1);
    EXPECT_EQ(describe(set), "09:00-10:00/1 09:30-10:30/2 10:00-12:00/1");
    // tidy also joins same-id entries that have others between them, so 09:00-10:00 and
    // 10:00-12:00 become one across the entry of id 2.
    set.tidy(false);
    EXPECT_EQ(describe(set), "09:00-12:00/1 09:30-10:30/2");
}

TEST(DateSet, OrderIsStartThenEndThenId)
{
    OVDateSet set;
    set.addBulkSlot(span(9, 12), 2);
    set.addBulkSlot(span(9, 11), 3);
    set.addBulkSlot(span(8, 13), 4);
    set.addBulkSlot(span(9, 12), 1);
    // Bulk slots wait outside the set until commitBulk, so the size is still 0 after four
    // additions.
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(set.commitBulk(), OVErrC_ok);
    // Among the three that start at 09:00, the one ending at 11:00 comes first; the two with equal
    // times are then ordered by id, 1 before 2.
    EXPECT_EQ(describe(set), "08:00-13:00/4 09:00-11:00/3 09:00-12:00/1 09:00-12:00/2");
}

TEST(DateSet, RemoveTimeCutsTheIdOrEveryEntry)
{
    OVDateSet set = setOf({ { 9, 17, 1 }, { 9, 17, 2 } });
    // Cutting the middle out of an entry splits it. The rear half, 11:00-17:00, is placed by its
    // own start, so it lands after the entry of id 2.
    set.removeTime(span(10, 11), 1);
    EXPECT_EQ(describe(set), "09:00-10:00/1 09:00-17:00/2 11:00-17:00/1");
    // An id of -1 applies the cut to every entry. The slot 09:00-10:00/1 lies wholly inside
    // 08:00-12:00 and disappears.
    set.removeTime(span(8, 12), -1);
    // Both shortened in place; nothing re-sorts them.
    EXPECT_EQ(describe(set), "12:00-17:00/2 12:00-17:00/1");
    set.removeTime(span(8, 20), 2);
    EXPECT_EQ(describe(set), "12:00-17:00/1");
}

TEST(DateSet, MergeCopiesIntoEmptyAndIgnoresItself)
{
    OVDateSet source = setOf({ { 9, 10, 1 } }, true);
    // This slot is still pending when the merge runs. Merging into an empty set carries over
    // pending slots and the keep-duration flag too, so the commit on the receiver yields
    // 09:00-11:00.
    source.addBulkSlot(span(10, 11), 1);
    OVDateSet empty;
    empty.merge(source);
    EXPECT_TRUE(empty.isKeepDuration());
    EXPECT_EQ(empty.commitBulk(), OVErrC_ok);
    EXPECT_EQ(describe(empty), "09:00-11:00/1");

    OVDateSet self = exampleFree();
    self.merge(self);
    EXPECT_EQ(describe(self), "09:00-11:00/1 12:00-18:00/2");
}

TEST(DateSet, MergeInsertsInOrderAndJoinsSameIds)
{
    OVDateSet set = setOf({ { 9, 10, 1 }, { 12, 13, 2 }, { 15, 16, 1 } });
    // The piece 10:00-12:00/1 extends 09:00-10:00/1, and 13:00-14:00/2 extends 12:00-13:00/2. The
    // later 15:00-16:00/1 touches nothing and stays separate.
    set.merge(setOf({ { 8, 9, 3 }, { 10, 12, 1 }, { 13, 14, 2 }, { 17, 18, 4 } }));
    EXPECT_EQ(
        describe(set), "08:00-09:00/3 09:00-12:00/1 12:00-14:00/2 15:00-16:00/1 17:00-18:00/4");
}

TEST(DateSet, EmptySetBounds)
{
    const OVDateSet set;
    // An empty set gives this same fixed date for both its start and its end, so callers cannot
    // tell emptiness by looking for a null date in dateAfter's manner.
    const OVDate beginning(0, 0, 0, 0, 0, 0, 0, 90002);
    EXPECT_EQ(set.getStart(), beginning);
    EXPECT_EQ(set.getEnd(), beginning);
    EXPECT_TRUE(set.dateAfter(hours(1)).isNull());
    // With nothing to walk over, advance and retreat give back the date they were passed.
    EXPECT_EQ(set.advance(at(9), hours(1)), at(9));
    EXPECT_EQ(set.retreat(at(9), hours(1)), at(9));
}

TEST(DateSet, DateWalks)
{
    const OVDateSet set = exampleFree();
    // Only time inside entries counts: 10:00-11:00 is the first hour and 12:00-13:00 the second,
    // so the walk ends at 13:00.
    EXPECT_EQ(set.advance(at(10), hours(2)), at(13));
    // A walk that uses up an entry exactly stops at its end, 11:00, and does not jump to the next
    // start at 12:00.
    EXPECT_EQ(set.advance(at(10), hours(1)), at(11));
    // Only 1 + 6 = 7 hours lie after 10:00, so the walk gives back its starting date instead of
    // the last end.
    EXPECT_EQ(set.advance(at(10), hours(8)), at(10)); // runs out
    EXPECT_EQ(set.retreat(at(13), hours(2)), at(10));
    // A date past the last entry is allowed: counting begins at 18:00, and one hour back is 17:00.
    EXPECT_EQ(set.retreat(at(20), hours(1)), at(17));
    EXPECT_EQ(set.retreat(at(13), hours(4)), at(13)); // runs out
    EXPECT_EQ(set.dateAfter(hours(3)), at(13));
    EXPECT_EQ(set.dateAfter(hours(2)), at(11));
    // Unlike advance, dateAfter stops at the end of the set when the duration exceeds the 8 hours
    // held.
    EXPECT_EQ(set.dateAfter(hours(20)), at(18));
    EXPECT_EQ(set.getStart(), at(9));
    EXPECT_EQ(set.getEnd(), at(18));
}

TEST(DateSet, Durations)
{
    // The two slots of id 1 join to 09:00-14:00, 5 hours. Entry 2 adds 6, giving 11, so
    // 12:00-14:00 counts once for each id.
    const OVDateSet set = setOf({ { 9, 11, 1 }, { 12, 18, 2 }, { 10, 14, 1 } });
    EXPECT_EQ(set.getTotalDuration(), hours(11));
    // A default slot sets no time limit, and -1 sets no id limit.
    EXPECT_EQ(set.getDuration(OVDateSlot(), -1), hours(11));
    EXPECT_EQ(set.getDuration(OVDateSlot(), 1), hours(5));
    // Within 10:00-13:00, id 1 has 3 hours and id 2 has 1.
    EXPECT_EQ(set.getDuration(span(10, 13), -1), hours(4));
    EXPECT_EQ(set.getDuration(span(14, 15), 1), OVDurationZero); // a touch adds nothing
}

TEST(DateSet, CopyAndRemoveEntry)
{
    OVDateSet set = exampleFree();
    set.setKeepDuration(true);
    OVDateSet copy(set);
    EXPECT_EQ(set.removeEntry(0), OVErrC_ok);
    // An index outside the set is accepted with an ok result and removes nothing, so the return
    // value does not tell whether an entry went.
    EXPECT_EQ(set.removeEntry(5), OVErrC_ok);
    EXPECT_EQ(set.removeEntry(-1), OVErrC_ok);
    EXPECT_EQ(describe(set), "12:00-18:00/2");
    EXPECT_EQ(describe(copy), "09:00-11:00/1 12:00-18:00/2");
    EXPECT_TRUE(copy.isKeepDuration());
    copy.reset();
    EXPECT_EQ(copy.size(), 0);
    // reset also clears the keep-duration flag, not just the entries.
    EXPECT_FALSE(copy.isKeepDuration());
}

TEST(DateSet, AMoveTakesTheEntriesAndLeavesTheSourceEmpty)
{
    OVDateSet set = exampleFree();
    set.setKeepDuration(true);
    OVDateSet moved(std::move(set));
    EXPECT_EQ(describe(moved), "09:00-11:00/1 12:00-18:00/2");
    EXPECT_TRUE(moved.isKeepDuration());
    EXPECT_EQ(set.size(), 0); // NOLINT(bugprone-use-after-move): left empty on purpose
    EXPECT_FALSE(set.isKeepDuration());
    // The emptied source must remain usable, and a slot added to it must not show up in the set
    // that took its entries.
    set.insertSlot(span(9, 10), 3);
    EXPECT_EQ(describe(set), "09:00-10:00/3");
    EXPECT_EQ(describe(moved), "09:00-11:00/1 12:00-18:00/2");
}

// Assignment reuses the entries the target holds: it must end as the source
// whatever the sizes, and leave the source as it was.
TEST(DateSet, AssignmentOverSetsOfEverySize)
{
    const OVDateSet source = setOf({ { 9, 11, 1 }, { 12, 18, 2 } }, true);
    // The targets hold 0, 1, 2 and 4 entries against the source's 2, covering growth, equal size
    // and surplus entries that must go.
    const std::vector<OVDateSet> targets
        = { OVDateSet(), setOf({ { 7, 8, 3 } }), setOf({ { 7, 8, 3 }, { 20, 21, 4 } }),
              setOf({ { 1, 2, 5 }, { 3, 4, 5 }, { 5, 6, 5 }, { 19, 20, 6 } }) };
    for (const OVDateSet& before : targets) {
        OVDateSet target(before);
        target = source;
        EXPECT_EQ(describe(target), "09:00-11:00/1 12:00-18:00/2") << describe(before);
        EXPECT_TRUE(target.isKeepDuration());
        // Adding to the target shows whether the two sets share entries; the source must not
        // change.
        target.addSlot(span(19, 20), 7);
        EXPECT_EQ(describe(source), "09:00-11:00/1 12:00-18:00/2");
    }
    OVDateSet emptied = setOf({ { 7, 8, 3 } });
    emptied = OVDateSet();
    EXPECT_EQ(emptied.size(), 0);
}

// A set that never held a slot holds no record: it must answer, book, copy and be written as
// one that lost its slots, and a record made for it must be its own.
TEST(DateSet, ANeverFilledSetActsAsAnEmptiedOne)
{
    // This local hides the file-level date of the same name, so the loop passes a default OVDate
    // for an open limit.
    OVDateSet never;
    OVDateSet emptied = setOf({ { 9, 11, 1 } });
    emptied.clear();
    for (OVDateSet* set : { &never, &emptied }) {
        // Both sets go through the same calls. Booking from them must return zero and leave an
        // unrelated target untouched.
        OVDateSet into = setOf({ { 12, 13, 2 } });
        EXPECT_EQ(set->allocate(into, hours(1), OVDate(), OVDate(), false), OVDurationZero);
        EXPECT_EQ(describe(into), "12:00-13:00/2");
        set->removeTime(span(9, 10), -1);
        set->tidy(true);
        EXPECT_EQ(set->commitBulk(), OVErrC_ok);
        set->merge(OVDateSet());
        EXPECT_EQ(set->size(), 0);
        EXPECT_EQ(set->getTotalDuration(), OVDurationZero);
        OVDateSet read;
        ASSERT_EQ(read.readFromText(OvTest::textOf(*set), 0), OVErrC_ok);
        EXPECT_EQ(OvTest::textOf(read), OvTest::textOf(*set));
        OVDateSet copy(*set);
        // Filling the copy must not fill the set it was copied from, even when that set had no
        // entries to copy.
        copy.addSlot(span(9, 10), 3);
        EXPECT_EQ(set->size(), 0);
    }
    // The flag must be kept, and copied, even on a set that has never held a slot.
    never.setKeepDuration(true);
    const OVDateSet copy(never);
    EXPECT_TRUE(copy.isKeepDuration());
    never.setKeepDuration(false);
    EXPECT_FALSE(never.isKeepDuration());
}

// --- Stored form ------------------------------------------------------------------

using OvTest::textOf;

TEST(DateSetStoredForm, WritesEntriesAndReadsThemSortedAndMerged)
{
    OVDateSet set;
    set.insertSlot(span(9, 17), 4);
    EXPECT_EQ(textOf(set), "{OVDateSet\n!s!000009140202024000000=000017140202024000000=4\n}\n");

    const std::string stored = "{OVDateSet\n"
                               "!s!000012140202024000000=000014140202024000000=1\n"
                               "!s!000009140202024000000+10800=1\n"
                               "!s!000008140202024000000=000009140202024000000=2\n"
                               "}\n";
    // After the start, an equals sign brings an end date and a plus sign a length in seconds. So
    // +10800 makes 09:00-12:00/1, which touches 12:00-14:00/1 and joins it to 09:00-14:00, and the
    // 08:00 entry moves to the front.
    OVDateSet read;
    ASSERT_EQ(read.readFromText(stored, 0), OVErrC_ok);
    EXPECT_EQ(describe(read), "08:00-09:00/2 09:00-14:00/1");

    OVDateSet again;
    ASSERT_EQ(again.readFromText(textOf(read), 0), OVErrC_ok);
    EXPECT_EQ(describe(again), describe(read));
}

TEST(DateSetStoredForm, EntryNeedsEqualsAndId)
{
    // Both ways of giving the end are accepted, but the id must follow an equals sign and be a
    // number. A plus sign before the id, a missing id, a letter and an unknown separator each have
    // to fail.
    const struct
    {
        const char* text;
        bool ok;
    } cases[] = {
        { "000009140202024000000=000017140202024000000=7", true },
        { "000009140202024000000+3600=7", true },
        { "000009140202024000000=000017140202024000000+7", false },
        { "000009140202024000000=000017140202024000000", false },
        { "000009140202024000000=000017140202024000000=x", false },
        { "000009140202024000000#7", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        OVDateSetEntry entry;
        in >> entry;
        EXPECT_EQ(!in.fail(), c.ok);
        // Failure is reported through the stream state; the entry's content is checked only after
        // a successful read.
        if (c.ok) {
            EXPECT_EQ(entry.getId(), 7);
        }
    }
}

TEST(DateSetStoredForm, CreatedByClassName)
{
    OVObject* created = nullptr;
    ASSERT_EQ(
        createFromText("{OVDateSet\n!s!000009140202024000000+3600=3\n}\n", &created, 0), OVErrC_ok);
    // createFromText hands over ownership, so the object is held before any assertion can leave
    // the test.
    std::unique_ptr<OVObject> owner(created);
    auto* set = dynamic_cast<OVDateSet*>(created);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(describe(*set), "09:00-10:00/3");
    std::unique_ptr<OVObject> clone(set->clone());
    ASSERT_NE(dynamic_cast<OVDateSet*>(clone.get()), nullptr);
    EXPECT_EQ(describe(*static_cast<OVDateSet*>(clone.get())), "09:00-10:00/3");
}

// --- Properties over random sets and requests --------------------------------------

// Per-id durations of a set, ids 0..3.
struct IdTotals
{
    // Indexed by id, so its size must match the ids 0 to 3 that RandomSets hands out and the loops
    // that compare totals.
    OVDuration byId[4];
};

IdTotals totalsOf(const OVDateSet& set)
{
    IdTotals totals;
    for (int id = 0; id < 4; ++id)
        totals.byId[id] = set.getDuration(OVDateSlot(), id);
    return totals;
}

// Starts in order, same-id entries apart, and no zero-length entry among
// several.  Only the starts: a merge that lengthens an entry in place may pass
// the end of a later entry with the same start, and nothing re-sorts that.
void expectTidy(const OVDateSet& set)
{
    for (int i = 0; i < set.size(); ++i) {
        const OVDateSetEntry* a = set.getEntry(i);
        // A lone zero-length entry is allowed, since tidying leaves it in place.
        if (set.size() > 1) {
            EXPECT_FALSE(a->isEmpty()) << describe(set);
        }
        if (i > 0) {
            EXPECT_FALSE(set.getEntry(i - 1)->getSlot().getStart() > a->getSlot().getStart())
                << describe(set);
        }
        // Every later entry is compared, not just the next, because entries of other ids may lie
        // between two that should have been joined.
        for (int k = i + 1; k < set.size(); ++k) {
            const OVDateSetEntry* b = set.getEntry(k);
            if (a->getId() != b->getId())
                continue;
            // The comparisons are strict: same-id entries that merely touch count as a failure,
            // since they should have been merged.
            const bool apart = a->getSlot().getEnd() < b->getSlot().getStart()
                || b->getSlot().getEnd() < a->getSlot().getStart();
            EXPECT_TRUE(apart) << describe(set);
        }
    }
}

// Source of random sets and limits for the property tests. A fixed seed replays the same sequence
// of draws with the same library, and since each draw advances the shared generator, adding or
// reordering calls changes every later round.
class RandomSets
{
public:
    explicit RandomSets(unsigned seed)
        : m_random(seed)
    {
    }
    // Both bounds are included, so pick(0, 3) has four outcomes.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // A quarter-hour on the test day or the next.
    OVDate quarter() { return at(0, 15 * pick(0, 191)); }
    // Up to maxEntries slots of up to 6 hours, ids 0..3, some of them zero-length.
    OVDateSet set(int maxEntries, int dayOffset)
    {
        OVDateSet set;
        const int n = pick(0, maxEntries);
        for (int i = 0; i < n; ++i) {
            const OVDate start = quarter() + OVDuration(dayOffset, 0, 0);
            const OVDate end = start + OVDuration(900 * pick(0, 24));
            // About half the slots go in directly and half wait in the bulk list, so one set mixes
            // both routes. The commit after the loop is needed to bring the waiting ones in.
            if (pick(0, 1))
                set.addSlot(OVDateSlot(start, end), pick(0, 3));
            else
                set.addBulkSlot(OVDateSlot(start, end), pick(0, 3));
        }
        set.commitBulk();
        return set;
    }
    // Gives a null date or an infinite one a quarter of the time each, and a real quarter-hour
    // otherwise, so open-ended windows come up often.
    OVDate limit()
    {
        switch (pick(0, 3)) {
        case 0:
            return OVDate();
        case 1:
            return OVDate::infinite();
        default:
            return quarter();
        }
    }

private:
    std::mt19937 m_random;
};

TEST(DateSetProperty, AllocationMovesTimeWithoutLossOrGain)
{
    RandomSets random(20240315);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        OVDateSet free = random.set(12, 0);
        // Target entries lie days away, so nothing booked can overlap them.
        OVDateSet target = random.set(3, 10);
        target.setKeepDuration(random.pick(0, 1));
        const OVDate start = random.limit();
        // A reversed window is replaced by one hour from the start. Equal limits are left alone,
        // so empty windows are tested too.
        OVDate end = random.limit();
        if (start.isValid() && end.isValid() && end < start)
            end = start + OVDuration(3600);
        const bool backward = random.pick(0, 1);
        // Up to 60 quarter-hours, 15 hours in all, which often exceeds what the window holds.
        const OVDuration wanted(900 * random.pick(0, 60));
        const std::string before = describe(free);

        // Totals are kept per id because booked time must keep its id: what id 2 loses in the free
        // set, id 2 must gain in the target.
        const IdTotals freeBefore = totalsOf(free);
        const IdTotals targetBefore = totalsOf(target);
        const OVDateSet freeCopy(free);
        const OVDuration booked = free.allocate(target, wanted, start, end, backward);
        SCOPED_TRACE(before + " -> " + describe(free) + " | " + describe(target));

        EXPECT_TRUE(booked >= OVDurationZero && booked <= wanted);
        const IdTotals freeAfter = totalsOf(free);
        const IdTotals targetAfter = totalsOf(target);
        OVDuration moved;
        for (int id = 0; id < 4; ++id) {
            EXPECT_EQ(freeBefore.byId[id] - freeAfter.byId[id],
                targetAfter.byId[id] - targetBefore.byId[id]);
            moved += freeBefore.byId[id] - freeAfter.byId[id];
        }
        EXPECT_EQ(moved, booked);

        // Only time inside the window is taken.
        const OVDateSlot window(
            start.isValid() ? start : at(0, 0, -5), end.isValid() ? end : at(0, 0, 5));
        // The time lost inside the window equals the whole booking, so none came from outside.
        // Open limits were replaced by dates five days either way, beyond all free entries.
        EXPECT_EQ(freeCopy.getDuration(window, -1) - free.getDuration(window, -1), booked);

        // Booking can leave entries out of order, so both sets need a sorting tidy before their
        // order is checked.
        free.tidy(true);
        target.tidy(true);
        expectTidy(free);
        expectTidy(target);
    }
}

// The running insertion point of merge gives what sorting both lists together gives.
TEST(DateSetProperty, MergeAgreesWithSortingTogether)
{
    RandomSets random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        OVDateSet a = random.set(10, 0);
        OVDateSet b = random.set(10, 0);
        // Merge expects other in order; a second sorting tidy merges nothing more.
        a.tidy(true);
        b.tidy(true);
        OVDateSet merged(a);
        merged.merge(b);
        // The reference takes the slow route: it starts from the same entries, adds those of b as
        // bulk slots, and lets the commit sort and join them in one go.
        OVDateSet reference(a);
        for (int i = 0; i < b.size(); ++i)
            reference.addBulkSlot(b.getEntry(i)->getSlot(), b.getEntry(i)->getId());
        reference.commitBulk();
        EXPECT_EQ(describe(merged), describe(reference)) << describe(a) << " + " << describe(b);
        expectTidy(merged);
    }
}

} // namespace
