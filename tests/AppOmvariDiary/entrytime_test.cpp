// Entry times: stored form, dates from the parent, dependency spread, children, progress.
#include "entrytestplan.h"

#include "tests/common/raisedcapture.h"

#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovprogress.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/container/ovcalcpair.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace OvEntryTest;

// Pass 1 and the work each entry pushes on: what the plan's passes do
// before the dependency spread.
void prepare(TestPlan& t)
{
    // Entries are handled in the order of the plan's objects. initCalculated takes bounds from the
    // parent, so a parent has to come before its children; the tests get this by creating the
    // parent first. The helper returns void because the ASSERT macros leave the function they
    // stand in with a plain return.
    for (int i = 1; i < t.plan.getObjectCount(); ++i) {
        auto* entry = dynamic_cast<DiaryEntry*>(t.plan.getObjectAt(i));
        if (!entry)
            continue;
        EntryTime& time = *entry->getTime();
        DiaryEntry* parent = entry->getParentEntry();
        // The progress gives each entry the duration that the dependency spread adds to a start or
        // takes off a due date. Without it a task would push its followers by nothing.
        ASSERT_EQ(time.calcProgress(true), OVErrC_ok);
        // A top-level entry has neither a parent to bound its dates nor a note to name one, so it
        // passes null and an empty note.
        ASSERT_EQ(time.initCalculated(
                      parent, t.plan, parent ? EntryTime::parentNotes(*parent) : std::string()),
            OVErrC_ok);
    }
}

TEST(EntryTime, StoredForm)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    std::string text = textOf(*task);
    // An entry without dates still writes both date marks, one directly after the other. The
    // automatic progress is different: its mark is left out while the mode is 0 and appears once a
    // mode is set.
    EXPECT_NE(
        text.find("!sa!000000000009999000000\n!du!000000000009999000000\n"), std::string::npos);
    EXPECT_NE(text.find("!dr!0000000000000000@0.000000000000@\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("!ap!"), std::string::npos);

    EntryTime& time = *task->getTime();
    time.setStartAfter(utc(2026, 6, 1, 9));
    time.setDue(utc(2026, 6, 30, 17));
    time.setDuration(hours(10));
    time.setCompletion(40);
    time.setAutoProgress(2);
    text = textOf(*task);
    EXPECT_NE(text.find("!ap!2\n"), std::string::npos);
    DiaryEntry copy;
    ASSERT_EQ(copy.readFromText(text, 0), OVErrC_ok);
    const EntryTime& read = *copy.getTime();
    EXPECT_EQ(read.getOwnStartAfter(), utc(2026, 6, 1, 9));
    EXPECT_EQ(read.getStartAfter(), utc(2026, 6, 1, 9)) << "calc follows orig after reading";
    EXPECT_EQ(read.getOwnDue(), utc(2026, 6, 30, 17));
    EXPECT_EQ(read.getDuration(), hours(10));
    // 40 was set above, yet mode 2 works the completion out from the date range. A stored number
    // would be out of date by the time it is read, so reading starts again from 0.
    EXPECT_EQ(read.getCompletion(), 0) << "a range-driven completion is not stored";
    EXPECT_EQ(read.getAutoProgress(), 2);

    // A group stores no work of its own.
    t.add("Child", task);
    // Once it has a child, the same task is a group, and its work is the sum of its children's.
    // The ten hours set above are no longer written.
    EXPECT_EQ(textOf(*task).find("!dr!"), std::string::npos);
}

TEST(EntryTime, SettersTouchAndAskForRecalculationOnlyOnChange)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    EntryTime& time = *task->getTime();
    time.setDue(utc(2026, 6, 1));
    int stamp = task->getLastUpdate();
    time.setDue(utc(2026, 6, 1));
    // These three values are the ones a new entry starts with, so none of the calls changes
    // anything. Together with the repeated due date they must leave the stamp where it was.
    time.setDuration(OVDuration());
    time.setCompletion(0);
    time.setAutoProgress(0);
    EXPECT_EQ(task->getLastUpdate(), stamp);
    OVDate otherZone = utc(2026, 6, 1);
    otherZone.setTimeZone(3600);
    time.setDue(otherZone);
    EXPECT_GT(task->getLastUpdate(), stamp) << "the zone is part of the date";
}

TEST(EntryTime, CalculationNeedsItsEntry)
{
    TestPlan t;
    EntryTime loose;
    // An EntryTime created by itself has no entry behind it. The assertion must come before any
    // calculated value is written, which is why the start and its note are checked afterwards and
    // are still unset.
    const OvTest::Raised raised
        = OvTest::catchRaised([&] { loose.initCalculated(nullptr, t.plan, std::string()); });
    EXPECT_EQ(raised.details, "Assertion Failed: get_parent() != nullptr");
    EXPECT_TRUE(loose.getStartAfter().isInfinite());
    EXPECT_EQ(loose.getStartAfterNotes(), "");
}

TEST(EntryTime, ParentBoundsTheCalculatedDates)
{
    struct Case
    {
        OVDate childStart;
        OVDate expected;
        const char* notes;
    };
    // The parent starts on 10 May. A child's start of 3 May is too early and moves up to the
    // parent's, a start of 20 May is later and stays, and a child without a start takes the
    // parent's. The note names whichever of the two supplied the date.
    const Case cases[] = {
        { utc(2026, 5, 3), utc(2026, 5, 10), "Parent task \"Project\"" },
        { utc(2026, 5, 20), utc(2026, 5, 20), "Own start date" },
        { OVDate::infinite(), utc(2026, 5, 10), "Parent task \"Project\"" },
    };
    for (const Case& c : cases) {
        TestPlan t;
        DiaryEntry* parent = t.add("Project");
        DiaryEntry* child = t.add("Step", parent);
        parent->getTime()->setStartAfter(utc(2026, 5, 10));
        parent->getTime()->setDue(utc(2026, 6, 15));
        child->getTime()->setStartAfter(c.childStart);
        child->getTime()->setDue(utc(2026, 6, 30));
        prepare(t);
        EXPECT_EQ(child->getTime()->getStartAfter(), c.expected);
        EXPECT_EQ(child->getTime()->getStartAfterNotes(), c.notes);
        // Due dates work the other way round, with the earlier one winning: the parent's 15 June
        // replaces the child's own 30 June in every case, whatever the start was.
        EXPECT_EQ(child->getTime()->getDue(), utc(2026, 6, 15));
        EXPECT_EQ(child->getTime()->getDueNotes(), "Parent task \"Project\"");
        EXPECT_EQ(parent->getTime()->getDueNotes(), "Own due date");
    }
}

TEST(EntryTime, AppointmentTakesItsDatesFromItsOwnSlot)
{
    TestPlan t;
    DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
    meeting->getSpent()->initDate(OVDateSlot(utc(2026, 6, 2, 10), utc(2026, 6, 2, 11, 30)));
    prepare(t);
    const EntryTime& time = *meeting->getTime();
    // An appointment has no separate start-after to enter: its own start, its due date and its
    // duration all follow from the slot. 10:00 to 11:30 makes the hour and a half checked below.
    EXPECT_EQ(time.getOwnStartAfter(), utc(2026, 6, 2, 10));
    EXPECT_EQ(time.getDue(), utc(2026, 6, 2, 11, 30));
    EXPECT_EQ(time.getDuration(), hours(1.5)) << "pass 3 gives it the slot's length";
}

TEST(EntryTime, DependenciesPushStartsLaterAndDuesEarlier)
{
    TestPlan t;
    DiaryEntry* a = t.add("A");
    DiaryEntry* b = t.add("B");
    DiaryEntry* c = t.add("C");
    t.dependOn(b, a);
    t.dependOn(c, b);
    a->getTime()->setStartAfter(utc(2026, 6, 1, 9));
    a->getTime()->setDuration(hours(2));
    b->getTime()->setDuration(hours(8));
    b->getTime()->setDue(utc(2026, 6, 30, 17));
    c->getTime()->setDuration(hours(1));
    // The dependencies have to be expanded after the last dependOn and before the spread, which
    // works on the expanded lists.
    ASSERT_EQ(t.expand(), OVErrC_ok);
    prepare(t);
    ASSERT_EQ(EntryTime::propagateDependencies(t.plan), OVErrC_ok);

    // Starts travel forward: A begins at 09:00 and takes 2 hours, so B cannot start before 11:00,
    // and B's 8 hours put C at 19:00. The durations are counted around the clock, without regard
    // to working hours.
    EXPECT_EQ(b->getTime()->getStartAfter(), utc(2026, 6, 1, 11));
    EXPECT_EQ(b->getTime()->getStartAfterNotes(), "Dependant task \"A\"");
    EXPECT_EQ(c->getTime()->getStartAfter(), utc(2026, 6, 1, 19));
    EXPECT_EQ(c->getTime()->getStartAfterNotes(), "Dependant task \"B\"");
    // Due dates travel backward: B is due at 17:00 and takes 8 hours, so A must be finished by
    // 09:00. Nothing depends on C and it has no due date of its own, so its due stays unset.
    EXPECT_EQ(a->getTime()->getDue(), utc(2026, 6, 30, 9));
    EXPECT_EQ(a->getTime()->getDueNotes(), "Dependant task \"B\"");
    EXPECT_TRUE(c->getTime()->getDue().isInfinite());

    // An own date that is later (or earlier) already stays.
    b->getTime()->setStartAfter(utc(2026, 6, 3));
    // B's own 3 June is later than the 1 June at 11:00 that A asks for, and A's own 20 June is
    // earlier than the 30 June that B asks for. Both own dates already satisfy the dependency, so
    // the dates and their notes are kept.
    a->getTime()->setDue(utc(2026, 6, 20));
    prepare(t);
    ASSERT_EQ(EntryTime::propagateDependencies(t.plan), OVErrC_ok);
    EXPECT_EQ(b->getTime()->getStartAfter(), utc(2026, 6, 3));
    EXPECT_EQ(b->getTime()->getStartAfterNotes(), "Own start date");
    EXPECT_EQ(a->getTime()->getDue(), utc(2026, 6, 20));
    EXPECT_EQ(a->getTime()->getDueNotes(), "Own due date");

    // Spreading from one entry reaches what depends on it.
    b->getTime()->setStartAfter(OVDate::infinite());
    // Preparing again is needed to reset the calculated start of B to its own value, now unset.
    // The spread only moves starts later, so the 3 June left from the last run would otherwise win
    // over the 2 June expected below.
    prepare(t);
    // The call returns the start the entry has afterwards. 2 June is later than A's own 1 June, so
    // it is taken and passed on: B moves to 11:00 and C to 19:00 of that day.
    EXPECT_EQ(a->getTime()->applyStartAfter(utc(2026, 6, 2, 9), true, t.plan, "pushed"),
        utc(2026, 6, 2, 9));
    EXPECT_EQ(b->getTime()->getStartAfter(), utc(2026, 6, 2, 11));
    EXPECT_EQ(c->getTime()->getStartAfter(), utc(2026, 6, 2, 19));
    // An infinite date means no date, not a very late one. The call changes nothing, returns the
    // start already held, and the note stays "pushed" instead of becoming "unset".
    EXPECT_EQ(a->getTime()->applyStartAfter(OVDate::infinite(), true, t.plan, "unset"),
        utc(2026, 6, 2, 9));
    EXPECT_EQ(a->getTime()->getStartAfterNotes(), "pushed");
}

// A chain of tasks, each an hour long, each waiting for the one before it.
void runChain(bool idsAscending, int length)
{
    TestPlan t;
    std::vector<DiaryEntry*> chain;
    for (int i = 0; i < length; ++i) {
        DiaryEntry* task = t.add("t" + std::to_string(i));
        task->getTime()->setDuration(hours(1));
        chain.push_back(task);
    }
    // Reversing the list makes the task created last the first in the chain, so the dependencies
    // run against the order of creation. The result must not depend on the order in which the plan
    // holds its entries.
    if (!idsAscending)
        std::reverse(chain.begin(), chain.end());
    for (int i = 1; i < length; ++i)
        t.dependOn(chain[i], chain[i - 1]);
    // The only start is at the front and the only due date at the back, so each has to travel the
    // whole length of the chain to reach the other end.
    chain.front()->getTime()->setStartAfter(utc(2026, 6, 1));
    chain.back()->getTime()->setDue(utc(2027, 6, 1));
    ASSERT_EQ(t.expand(), OVErrC_ok);
    prepare(t);
    ASSERT_EQ(EntryTime::propagateDependencies(t.plan), OVErrC_ok);
    // With 3000 tasks, 2999 hours lie before the last one. Its start becomes 3 October 2026 at
    // 23:00, and the first task's due date goes back to 27 January 2027 at 01:00. The two stay
    // well apart, so no task is squeezed between them.
    EXPECT_EQ(chain.back()->getTime()->getStartAfter(), utc(2026, 6, 1) + hours(length - 1));
    EXPECT_EQ(chain.front()->getTime()->getDue(), utc(2027, 6, 1) - hours(length - 1));
    // The last task waits for all the others, directly or through the chain, so its expanded list
    // has one item fewer than the chain has tasks.
    EXPECT_EQ(chain.back()->getDepend()->getFullDepend().size(), size_t(length - 1));
}

TEST(EntryTime, LongChainsExpandAndSpreadOnASmallStack)
{
    // A thread with a small stack: a walk that recursed along the chain
    // would overflow it, as every level of a recursion takes at least its
    // return address and frame pointer, 16 bytes, and 3000 levels take more
    // than the 40 KiB.  The chain stays short, as its expansion lists every
    // later task (quadratic work).
    constexpr int length = 3000;
    constexpr unsigned stackSize = 40 * 1024;
    // 3000 levels of 16 bytes are 48000 bytes against a stack of 40960. The check stops the build
    // if someone shortens the chain or enlarges the stack until a recursion would fit and the test
    // would no longer show anything.
    static_assert(length * 16 > stackSize, "a recursion along the chain overflows the stack");
    for (bool ascending : { true, false }) {
        QThread* thread = QThread::create([ascending] { runChain(ascending, length); });
        // The stack size only takes effect when it is set before the thread starts. The thread
        // must also have finished before it is deleted, as destroying a running QThread aborts the
        // program; waiting keeps the two runs apart as well.
        thread->setStackSize(stackSize);
        thread->start();
        thread->wait();
        delete thread;
    }
}

TEST(EntryTime, GroupsTakeDatesFromTheirOpenChildren)
{
    struct Case
    {
        std::vector<OVDate> starts; // of the open children; an infinite one: unset
        std::vector<OVDate> dues;
        OVDate ownDue;
        OVDate expectedStart;
        OVDate expectedDue;
    };
    const OVDate unset = OVDate::infinite();
    // In the first case the group takes the earliest child start, 5 May, and the latest child due,
    // 20 June, which is before its own 30 June. In the second a single child without a start
    // leaves the group without one, and the own due of 15 June stands. In the third the own due of
    // 1 June is earlier than the child's and is kept.
    const Case cases[] = {
        { { utc(2026, 5, 5), utc(2026, 5, 8) }, { utc(2026, 6, 10), utc(2026, 6, 20) },
            utc(2026, 6, 30), utc(2026, 5, 5), utc(2026, 6, 20) },
        { { utc(2026, 5, 5), utc(2026, 5, 8), unset }, { utc(2026, 6, 10), unset },
            utc(2026, 6, 15), unset, utc(2026, 6, 15) },
        { { utc(2026, 5, 5) }, { utc(2026, 6, 10) }, utc(2026, 6, 1), utc(2026, 5, 5),
            utc(2026, 6, 1) },
    };
    for (const Case& c : cases) {
        TestPlan t;
        DiaryEntry* group = t.add("Group");
        group->getTime()->setDue(c.ownDue);
        for (size_t i = 0; i < c.starts.size(); ++i) {
            DiaryEntry* child = t.add("c" + std::to_string(i), group);
            child->getTime()->setStartAfter(c.starts[i]);
            // There may be fewer due dates than starts; a child beyond the end of the list simply
            // keeps no due date, like the third child of the second case.
            if (i < c.dues.size())
                child->getTime()->setDue(c.dues[i]);
        }
        // A complete child counts for nothing.
        DiaryEntry* done = t.add("done", group);
        // The dates are chosen to show if the child were counted: in the first case its 1 January
        // would replace 5 May as the earliest start.
        done->getTime()->setStartAfter(utc(2026, 1, 1));
        done->getTime()->setDue(utc(2027, 1, 1));
        done->getTime()->setCompletion(100);
        prepare(t);
        EntryTime& time = *group->getTime();
        // Both calculations read the children's calculated dates, so prepare has to have run over
        // the whole plan first.
        ASSERT_EQ(time.calcStartFromChildren(), OVErrC_ok);
        ASSERT_EQ(time.calcDueFromChildren(), OVErrC_ok);
        EXPECT_EQ(time.getStartAfter(), c.expectedStart);
        EXPECT_EQ(time.getDue(), c.expectedDue);
        // The note stays the same even in the first case, where the children narrowed the due date
        // from 30 June to 20 June.
        EXPECT_EQ(time.getDueNotes(), "Own due date");
    }
}

TEST(EntryTime, AutomaticProgressFromSpentTimeAndFromTheRange)
{
    struct Case
    {
        int mode;
        OVDate start;
        OVDate due;
        double spentHours;
        OVDate now;
        double expected; // 100: the entry is complete
    };
    const OVDate unset = OVDate::infinite();
    // The work is always 4 hours. In mode 1 one hour spent gives 25 percent, and five hours are
    // held at 100 instead of 125. In mode 2 the range runs ten days from 1 June, so 6 June is half
    // way; a time before the range gives 0 and one after it 100. With the start left out, the
    // range is 05:00 to 09:00 on 11 June, and 07:00 is its middle.
    const Case cases[] = {
        { 1, unset, unset, 1, utc(2026, 6, 1), 25 },
        { 1, unset, unset, 5, utc(2026, 6, 1), 100 },
        { 2, utc(2026, 6, 1, 9), utc(2026, 6, 11, 9), 0, utc(2026, 6, 6, 9), 50 },
        { 2, utc(2026, 6, 1, 9), utc(2026, 6, 11, 9), 0, utc(2026, 5, 6, 9), 0 },
        { 2, utc(2026, 6, 1, 9), utc(2026, 6, 11, 9), 0, utc(2026, 6, 12), 100 },
        // No start-after and no sessions: the due minus the 4 hours of work.
        { 2, unset, utc(2026, 6, 11, 9), 0, utc(2026, 6, 11, 7), 50 },
        // Without a due date the range gives nothing.
        { 2, utc(2026, 6, 1, 9), unset, 0, utc(2026, 6, 6, 9), 0 },
    };
    for (const Case& c : cases) {
        TestPlan t;
        DiaryEntry* task = t.add("Task");
        EntryTime& time = *task->getTime();
        time.setDuration(hours(4));
        time.setStartAfter(c.start);
        time.setDue(c.due);
        time.setAutoProgress(c.mode);
        // Cases without spent time record no session at all, because a session would also count as
        // a beginning of the range when there is no start-after.
        if (c.spentHours > 0)
            task->getSpent()->addSpent(utc(2026, 5, 1, 9), hours(c.spentHours), 1);
        // The total spent is only brought up to date by this call, so it has to come before the
        // progress that is measured against it.
        task->getSpent()->calcTimeSpent(true);
        // The clock is frozen before anything is calculated and stays so until the end of the loop
        // body, so every step of a case sees the same time.
        FixedClock clock(c.now);
        prepare(t);
        ASSERT_EQ(time.calcAutoProgress(true), OVErrC_ok);
        EXPECT_NEAR(time.getCompletion(), c.expected, 1e-6) << c.mode << " " << c.now.format("");
        // Reaching 100 by calculation makes the entry itself complete, just as if the completion
        // had been entered by hand.
        EXPECT_EQ(task->isComplete(), c.expected >= 100);
    }
}

TEST(EntryTime, ProgressOfAppointmentsJournalsAndGroups)
{
    TestPlan t;
    DiaryEntry* group = t.add("Group");
    DiaryEntry* a = t.add("A", group);
    DiaryEntry* b = t.add("B", group);
    DiaryEntry* note = t.add("Note", nullptr, 'J');
    a->getTime()->setDuration(hours(4));
    a->getTime()->setCompletion(50);
    b->getTime()->setDuration(hours(6));
    note->getSpent()->initDate(OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10, 30)));
    // The group comes after its children because it adds up their results.
    for (DiaryEntry* entry : { a, b, group, note })
        ASSERT_EQ(entry->getTime()->calcProgress(true), OVErrC_ok);
    // A brings 4 hours with half of them done, B brings 6 hours not yet begun. That makes 10 hours
    // in all and 2 plus 6, so 8, remaining.
    EXPECT_EQ(group->getTime()->getCalcDuration(), hours(10));
    EXPECT_EQ(group->getTime()->getTotalRemaining(), hours(8));
    EXPECT_EQ(group->getTime()->getDuration(), hours(10));
    // A journal note describes time that has been spent: its duration is the length of its slot,
    // 09:00 to 10:30, and it counts as complete without anyone setting a completion.
    EXPECT_EQ(note->getTime()->getDuration(), hours(1.5));
    EXPECT_EQ(note->getTime()->getCompletion(), 100);
    EXPECT_EQ(a->getTime()->getTotalDuration(), hours(4));
}

TEST(EntryTime, RepeatingEntriesKeepPushedDatesInTheirRangeAndCountOccurrences)
{
    FixedClock clock(utc(2026, 6, 10, 12));
    TestPlan t;
    DiaryEntry* parent = t.add("Project");
    DiaryEntry* task = t.add("Weekly", parent);
    // The parent's start of 12 June lies after the task's due date of 10 June. Pushing it down
    // would leave the repeating task with a start behind its due, so the start stays unset and the
    // note keeps its own wording.
    parent->getTime()->setStartAfter(utc(2026, 6, 12));
    task->getTime()->setDue(utc(2026, 6, 10, 17));
    task->getTime()->setDuration(hours(1));
    task->getTime()->setCompletion(50);
    EntryRepeat& repeat = *task->getRepeat();
    repeat.setRepeating(true);
    repeat.setDueRepeat("+1 Day");
    // The range has no end, so the date given to buildSlots below is what limits the number of
    // occurrences.
    repeat.setRepeatRange(OVDateSlot(utc(2026, 6, 7), OVDate::infinite()));
    prepare(t);
    EXPECT_TRUE(task->getTime()->getStartAfter().isInfinite())
        << "a start-after after its entered due is not taken";
    EXPECT_EQ(task->getTime()->getStartAfterNotes(), "Own start date");

    // Three occurrences past and the current one, half an hour of it done.
    ASSERT_EQ(repeat.buildSlots(utc(2026, 6, 11), RepeatAppointments | RepeatTasks,
                  EntryRepeat::SlotCache::Rebuild),
        OVErrC_ok);
    // The task is due daily at 17:00 and the range opens on 7 June, which gives 7, 8, 9 and 10
    // June. The clock stands at noon on 10 June, so the first three are past. They must be built
    // before calcProgress, which counts them.
    ASSERT_EQ(repeat.getOccurrenceCount(), 4);
    ASSERT_EQ(repeat.getBackCount(), 3);
    ASSERT_EQ(task->getTime()->calcProgress(true), OVErrC_ok);
    // Four occurrences of one hour make 4 hours. The three past ones count as done and the current
    // one is half done, so 3.5 of 4 hours gives 87.5 percent.
    EXPECT_EQ(task->getTime()->getTotalDuration(), hours(4));
    EXPECT_NEAR(task->getTime()->getTotalCompletion(), 87.5, 1e-6);
}

TEST(EntryTime, PredictedDueNarrowsTheDueAndSetsTheMustStart)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    task->getTime()->setDue(utc(2026, 6, 30, 17));
    task->getTime()->setDuration(hours(8));
    OVDateSet none;
    // Of the allocation only the last date and its text carry a value, the predicted due and the
    // note that goes with it; the other dates are infinite and the date set is empty.
    task->getPlan()->setAllocation(OVDate::infinite(), OVDate::infinite(), none, OVDate::infinite(),
        "", utc(2026, 6, 20, 12), "Predicted by the scheduler");
    prepare(t);
    // The task has no children, yet this is the step that takes the predicted due into account. 20
    // June at 12:00 is earlier than the own 30 June and replaces it, together with the note.
    ASSERT_EQ(task->getTime()->calcDueFromChildren(), OVErrC_ok);
    EXPECT_EQ(task->getTime()->getDue(), utc(2026, 6, 20, 12));
    EXPECT_EQ(task->getTime()->getDueNotes(), "Predicted by the scheduler");
    // The must-start is the due date less the work: 12:00 minus 8 hours is 04:00 on the same day.
    // It follows the narrowed due date, not the entered one.
    EXPECT_EQ(task->getPlan()->getMustStart(), utc(2026, 6, 20, 4));

    // A must-start already set stays.
    task->getPlan()->setMustStart(utc(2026, 6, 1));
    // Running the step again must not replace a must-start that is already there; it is filled in
    // only while unset, so 1 June survives.
    ASSERT_EQ(task->getTime()->calcDueFromChildren(), OVErrC_ok);
    EXPECT_EQ(task->getPlan()->getMustStart(), utc(2026, 6, 1));
}

TEST(EntryTime, AspectDumpsNameTheirMembers)
{
    TestPlan t;
    DiaryEntry* first = t.add("First");
    DiaryEntry* task = t.add("Task");
    DiaryEntry* last = t.add("Last");
    // Labels with an index such as "dependId[0]" are printed per item, so each list needs at least
    // one. The middle task therefore gets a command, a prerequisite by id and by title, and a task
    // that depends on it.
    task->getCommand()->setCommandsText("a");
    t.dependOn(task, first);
    t.dependOn(last, task);
    task->getDepend()->addDependTitle("First");
    // The expansion fills the derived lists; before it, "fullDepend[0]" and "dependOnThis[0]"
    // would have nothing to show.
    ASSERT_EQ(t.expand(), OVErrC_ok);
    std::ostringstream out;
    task->dump(out, 0);
    const std::string text = out.str();
    // The space in front of most labels ties the match to the beginning of a name, so that a label
    // is not found by chance in the middle of a longer one.
    for (const char* label :
        { "EntryTime", " startAfter.orig", " startAfter.calc", " startAfter.notes", " due.orig",
            " due.calc", " due.notes", " duration.orig", " duration.calc", " totalDuration",
            " duration.notes", " autoProgress", "EntrySpent", " date.orig", " date.calc",
            " session", " currentSession", " timeSpent", "EntryDepend", " dependId[0]",
            " dependTitle[0]", " preventOthers", " preventDepend", " baseDepend[0]",
            " baseBlock[0]", " isExpanded", " fullDepend[0]", " dependOnThis[0]", " activeDepends",
            " doDebug", " debugInfo", "EntryCommand", " commands", " executedCommands",
            " Command Status", "DiaryCommand", " command", " executed", " autoStart", " autoEnd" })
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

} // namespace
