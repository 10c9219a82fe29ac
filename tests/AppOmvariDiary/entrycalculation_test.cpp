// Entry passes: which entries are calculated in full, inheritance, the dependency spread, active
// dependencies, the baseline roll-up and taking results over from a recalculated copy.
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDate/date/ovdateslot.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/plantestsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace OvEntryTest;

// Checks the six entry passes on small plans built by hand. Pass 0 decides which entries need a
// full calculation, the passes after it work out inherited values, start dates and dependency
// counts, and pass 5 rolls baselines up and marks the entries as settled. The passes have to run
// in rising order, and dependencies have to be expanded before them. Each run gets a counter whose
// last digit, compared with that of an entry's id, lets unchanged entries take turns.
const OVDate now = utc(2026, 6, 1, 8);

// One run of the six passes.
void runPasses(Diary& plan, int counter)
{
    for (int pass = 0; pass <= 5; ++pass)
        ASSERT_EQ(DiaryEntry::calculatePass(pass, plan, counter), OVErrC_ok) << "pass " << pass;
}

// As if the entry had been calculated in this run and not changed since.
void settle(DiaryEntry* entry)
{
    // An entry counts as unchanged when its last recalculation equals its last update. This
    // therefore has to come after all edits to the entry, or a later edit would mark it as changed
    // again.
    entry->setNeedRecalculate(false);
    entry->setLastRecalculate(entry->getLastUpdate());
}

// A journal note with the id wanted (made after enough others).
DiaryEntry* journalWithId(TestPlan& t, int id)
{
    DiaryEntry* entry = nullptr;
    // Ids only grow, so the ids wanted have to be asked for in rising order. Asking for one
    // already passed adds a single note with a higher id and fails the check below.
    while (!entry || entry->getId() < id)
        entry = t.add("Note", nullptr, 'J');
    EXPECT_EQ(entry->getId(), id);
    return entry;
}

TEST(EntryCalculation, FullCalculationByIdDigitChangeAndKind)
{
    TestPlan t;
    DiaryEntry* note13 = journalWithId(t, 13);
    DiaryEntry* note14 = journalWithId(t, 14);
    DiaryEntry* openTask = journalWithId(t, 15);
    openTask->setEntryType('T');
    // No pass has run at this point, so the calculated type is derived by hand, and only after the
    // type itself was changed.
    openTask->setCalcEntryType(openTask->computeCalcEntryType());
    DiaryEntry* doneTask = journalWithId(t, 16);
    doneTask->setEntryType('T');
    doneTask->setCalcEntryType(doneTask->computeCalcEntryType());
    doneTask->getTime()->setCompletion(100);
    DiaryEntry* doneRepeating = journalWithId(t, 17);
    doneRepeating->setEntryType('T');
    doneRepeating->setCalcEntryType(doneRepeating->computeCalcEntryType());
    doneRepeating->getTime()->setCompletion(100);
    doneRepeating->getRepeat()->setRepeating(true);

    struct Case
    {
        DiaryEntry* entry;
        int counter;
        bool full;
    };
    // 13 and 23 share the last digit 3, so note13 is due, while note14 waits for counter 24. The
    // tasks have the ids 15 to 17, which do not match 23, so their results come from their kind
    // alone.
    const Case cases[] = {
        { note13, 23, true }, // its digit
        { note14, 23, false }, { note14, 24, true }, // the next run takes it
        { openTask, 23, true }, // open work is always calculated
        { doneTask, 23, false }, { doneRepeating, 23, true }, // its repeating has no end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry->getId()) + " at " + std::to_string(c.counter));
        // Settling after the setup leaves the digit and the kind of entry as the only possible
        // reasons for a full calculation.
        settle(c.entry);
        ASSERT_EQ(c.entry->decideRecalculate(c.counter), OVErrC_ok);
        EXPECT_EQ(c.entry->needsRecalculate(), c.full);
    }
}

TEST(EntryCalculation, AChangedEntryTakesItsAncestorsButNotItsSiblings)
{
    TestPlan t;
    // All five are journal notes because an open task is calculated in every run and would hide
    // the effect of the change.
    DiaryEntry* top = t.add("Top", nullptr, 'J');
    DiaryEntry* middle = t.add("Middle", top, 'J');
    DiaryEntry* changed = t.add("Changed", middle, 'J');
    DiaryEntry* sibling = t.add("Sibling", middle, 'J');
    DiaryEntry* other = t.add("Other", nullptr, 'J');
    runPasses(t.plan, 0);
    // A counter whose digit matches none of the ids.
    int counter = 0;
    // Five ids use at most five of the ten last digits, so a free one is found by counter 5 at the
    // latest. The break skips the increment, which leaves the counter at the free digit.
    for (bool clash = true; clash; ++counter) {
        clash = false;
        for (const DiaryEntry* entry : { top, middle, changed, sibling, other })
            clash = clash || entry->getId() % 10 == counter % 10;
        if (!clash)
            break;
    }
    runPasses(t.plan, counter);
    for (const DiaryEntry* entry : { top, middle, changed, sibling, other })
        EXPECT_FALSE(entry->needsRecalculate());

    // The new title moves the entry's last update past its last recalculation, and pass 0 picks it
    // up by that difference.
    changed->getProps()->setTitle("Changed again");
    // Only pass 0 runs before the flags are read, because pass 5 clears them again.
    ASSERT_EQ(DiaryEntry::calculatePass(0, t.plan, counter), OVErrC_ok);
    EXPECT_TRUE(changed->needsRecalculate());
    EXPECT_TRUE(middle->needsRecalculate());
    EXPECT_TRUE(top->needsRecalculate());
    EXPECT_FALSE(sibling->needsRecalculate());
    EXPECT_FALSE(other->needsRecalculate());
    // Pass 5 settles them again.
    for (int pass = 1; pass <= 5; ++pass)
        ASSERT_EQ(DiaryEntry::calculatePass(pass, t.plan, counter), OVErrC_ok);
    EXPECT_FALSE(top->needsRecalculate());
    EXPECT_EQ(changed->getLastRecalculate(), changed->getLastUpdate());
}

TEST(EntryCalculation, TopLevelEntriesKeepTheirOwnValuesAndChildrenInherit)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* parent = t.add("Parent");
    parent->getProps()->setResource(3);
    parent->getProps()->setTimeType(5);
    parent->getTime()->setStartAfter(utc(2026, 6, 3, 9));
    DiaryEntry* child = t.add("Child", parent);
    // The value -2 stands for taking the parent's setting, so the child must end up with resource
    // 3 and time type 5.
    child->getProps()->setResource(-2);
    child->getProps()->setTimeType(-2);
    child->getTime()->setStartAfter(utc(2026, 6, 2, 9));
    runPasses(t.plan, 0);

    EXPECT_EQ(parent->getProps()->getResource(), 3);
    EXPECT_EQ(parent->getProps()->getTimeType(), 5);
    EXPECT_EQ(parent->getTime()->getStartAfterNotes(), "Own start date");
    EXPECT_EQ(child->getProps()->getResource(), 3);
    EXPECT_EQ(child->getProps()->getTimeType(), 5);
    // The child's own start on 2 June is earlier than the parent's on the 3rd, and the later one
    // wins. The notes name the entry that set the date.
    EXPECT_EQ(child->getTime()->getStartAfter(), utc(2026, 6, 3, 9));
    EXPECT_EQ(child->getTime()->getStartAfterNotes(), "Parent task \"Parent\"");
}

TEST(EntryCalculation, ALeafPushesItsEndOntoOpenDependants)
{
    const FixedClock clock(now);
    struct Case
    {
        const char* name;
        OVDate ownStart; // the dependant's own start-after
        double completion; // the dependant's
        OVDate expected;
        const char* notes;
    };
    // A starts at 9:00 and takes 2 hours, so it pushes 11:00 onto B. That replaces a missing or
    // earlier start, but not B's own 12:00, and a completed B is left without a date.
    const Case cases[] = {
        { "unset", OVDate::infinite(), 0, utc(2026, 6, 1, 11), "Dependant task \"A\"" },
        { "earlier", utc(2026, 6, 1, 10), 0, utc(2026, 6, 1, 11), "Dependant task \"A\"" },
        { "later", utc(2026, 6, 1, 12), 0, utc(2026, 6, 1, 12), "Own start date" },
        { "complete", OVDate::infinite(), 100, OVDate::infinite(), "Own start date" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* a = t.add("A");
        a->getTime()->setStartAfter(utc(2026, 6, 1, 9));
        a->getTime()->setDuration(hours(2));
        DiaryEntry* b = t.add("B");
        b->getTime()->setStartAfter(c.ownStart);
        b->getTime()->setDuration(hours(1));
        b->getTime()->setCompletion(c.completion);
        TestPlan::dependOn(b, a);
        // The dependency set above is only a stored link until it is expanded; the passes work
        // with the expanded lists.
        ASSERT_EQ(t.expand(), OVErrC_ok);
        runPasses(t.plan, 0);
        // A second run with the next counter must leave the pushed date where it is and not move
        // it on again.
        runPasses(t.plan, 1);
        EXPECT_EQ(b->getTime()->getStartAfter(), c.expected);
        EXPECT_EQ(b->getTime()->getStartAfterNotes(), c.notes);
    }
}

TEST(EntryCalculation, ActiveDependencyCountsFollowChainsAndEndOnCircles)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* active = t.add("Active");
    DiaryEntry* waiting = t.add("Waiting");
    DiaryEntry* last = t.add("Last");
    DiaryEntry* done = t.add("Done");
    done->getTime()->setCompletion(100);
    DiaryEntry* free = t.add("Free");
    DiaryEntry* x = t.add("X");
    DiaryEntry* y = t.add("Y");
    // Three shapes are covered: a chain from Last over Waiting to Active, a dependency on finished
    // work, and X and Y waiting for each other.
    TestPlan::dependOn(waiting, active);
    TestPlan::dependOn(last, waiting);
    TestPlan::dependOn(free, done);
    TestPlan::dependOn(x, y);
    TestPlan::dependOn(y, x);
    ASSERT_EQ(t.expand(), OVErrC_ok);
    runPasses(t.plan, 0);

    EXPECT_EQ(active->getDepend()->getActiveDepends(), 0);
    EXPECT_EQ(waiting->getDepend()->getActiveDepends(), 1);
    // Waiting is not active itself, but waits: so Last waits too.
    EXPECT_EQ(last->getDepend()->getActiveDepends(), 1);
    EXPECT_EQ(free->getDepend()->getActiveDepends(), 0);
    EXPECT_TRUE(free->isActive());
    // For a circle only an end of the calculation and a count that is not negative are required;
    // no exact number is promised.
    for (const DiaryEntry* entry : { x, y })
        EXPECT_GE(entry->getDepend()->getActiveDepends(), 0);
}

TEST(EntryCalculation, PassFiveRollsTheChildrensBaselinesUp)
{
    const FixedClock clock(now);
    struct Case
    {
        const char* name;
        OVDuration second; // the second child's baseline duration
        OVDate secondStart;
        OVDuration total;
        OVDateSlot span;
    };
    const OVDateSlot both(utc(2026, 6, 4), utc(2026, 6, 15));
    // Duration and dates are judged apart. A child without a duration makes the total zero but
    // keeps the span from 4 to 15 June, and a child without a start makes the span infinite but
    // keeps the total of 2 + 3 = 5 hours.
    const Case cases[] = {
        { "both", hours(3), utc(2026, 6, 6), hours(5), both },
        { "no duration", OVDuration(), utc(2026, 6, 6), OVDuration(), both },
        { "no start", hours(3), OVDate::infinite(), hours(5), OVDateSlot(OVDate::Infinite) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* parent = t.add("Parent");
        DiaryEntry* first = t.add("First", parent);
        DiaryEntry* second = t.add("Second", parent);
        first->getBaseline()->setDuration(hours(2));
        first->getBaseline()->setStartEnd(OVDateSlot(utc(2026, 6, 4), utc(2026, 6, 8)));
        second->getBaseline()->setDuration(c.second);
        second->getBaseline()->setStartEnd(OVDateSlot(c.secondStart, utc(2026, 6, 15)));
        runPasses(t.plan, 0);
        EXPECT_EQ(parent->getBaseline()->getCalcDuration(), c.total);
        EXPECT_EQ(parent->getBaseline()->getStartEnd(), c.span);
    }
}

TEST(EntryCalculation, ResultsAreTakenOverFromARecalculatedCopy)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* a = t.add("A");
    DiaryEntry* b = t.add("B");
    TestPlan::dependOn(b, a);
    Diary copy;
    // The copy is read from text and keeps the ids, which is what allows results to be matched
    // between the two plans.
    ASSERT_EQ(OvPlanTest::readPlan(copy, OvPlanTest::planText(t.plan)), OVErrC_ok);
    ASSERT_EQ(copy.expandDependencies(), OVErrC_ok);
    // Made while the copy was recalculated: only its own bookkeeping.
    DiaryEntry* added = t.add("Added later");

    // Only the copy was expanded, so the lists found in this plan after the loop can have come
    // from nowhere else.
    EXPECT_TRUE(b->getDepend()->getFullDepend().empty());
    for (int i = 0; i < t.plan.getTopEntryCount(); ++i)
        ASSERT_EQ(t.plan.getTopEntry(i)->takeCalculatedFrom(copy), OVErrC_ok);
    EXPECT_EQ(b->getDepend()->getFullDepend(), std::vector<int> { a->getId() });
    // Both directions are taken over: what B waits for, and on A the entries that wait for it.
    EXPECT_EQ(a->getDepend()->getDependOnThis(), std::vector<int> { b->getId() });
    EXPECT_TRUE(added->getDepend()->getFullDepend().empty());
}

} // namespace
