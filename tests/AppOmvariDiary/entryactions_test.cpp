// Tests of the entry actions: completing, time items, compacting, repeat moves and clean-up.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/LibDate/zonescope.h"

using namespace OvEntryTest;

namespace {

// Each test gets its own instance of this fixture, and with it its own plan and clock. A test
// builds entries in the plan, calls the actions on them and reads the outcome back from the
// entry's parts, such as its time, spent, plan and repeat data. The clock stands at Tuesday 5
// March 2024, 11:00, unless a test fixes another moment.
class EntryActions : public ::testing::Test
{
protected:
    // A task repeating weekly from 1 March, 9:00 to 17:00, within range.
    DiaryEntry* weekly(const OVDateSlot& range)
    {
        DiaryEntry* entry = t.add("Weekly");
        entry->getTime()->setStartAfter(utc(2024, 3, 1, 9));
        entry->getTime()->setDue(utc(2024, 3, 1, 17));
        EntryRepeat* repeat = entry->getRepeat();
        repeat->setRepeating(true);
        repeat->setStartRepeat("+1 week");
        repeat->setDueRepeat("+1 week");
        repeat->setRepeatRange(range);
        // The repeat calculation is handed the entry's time and command, so the calculated times
        // are set up from the dates above first, then the exclusions, and the calculation comes
        // last.
        entry->getTime()->initCalculated(nullptr, t.plan, std::string());
        repeat->buildExclusions();
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which does
        // not compile in a helper that returns an entry.
        EXPECT_EQ(repeat->calculate(true, entry->getTime(), entry->getCommand()), OVErrC_ok);
        return entry;
    }
    // Tests take this count before an action and compare it afterwards: a difference means that
    // the plan registered a change. The number itself is not checked.
    int changes() const { return t.plan.getLastChangeCount(); }

    // Declared before the plan because members are constructed in order: the time is already fixed
    // when the plan is built, and still fixed when the plan is destroyed.
    FixedClock clock { utc(2024, 3, 5, 11) };
    TestPlan t;
};

TEST_F(EntryActions, CompletingATaskRecordsWhenAndDropsItsPlans)
{
    DiaryEntry* task = t.add("Write");
    task->getPlan()->editPlanned().addSlot(OVDateSlot(utc(2024, 3, 6, 9), utc(2024, 3, 6, 12)), 1);
    ASSERT_EQ(task->complete(utc(2024, 3, 3, 15)), OVErrC_ok);
    // The time passed in is recorded, 3 March 15:00, and not the clock's 5 March. Start and end
    // are the same moment, a slot without length.
    EXPECT_EQ(task->getSpent()->getDate(), OVDateSlot(utc(2024, 3, 3, 15), utc(2024, 3, 3, 15)));
    EXPECT_EQ(task->getTime()->getCompletion(), 100);
    EXPECT_EQ(task->getPlan()->getPlanned().size(), 0);
}

TEST_F(EntryActions, RepeatingTaskMovesOnUntilItsRangeEnds)
{
    // Nothing ends this range. A week after 1 March 9:00 is 8 March 9:00, later than the
    // completion on 3 March, so the task moves there and its completion falls back to 0.
    DiaryEntry* open = weekly(OVDateSlot(OVDate::beginning(), OVDate::infinite()));
    ASSERT_EQ(open->complete(utc(2024, 3, 3, 15)), OVErrC_ok);
    EXPECT_EQ(open->getTime()->getCompletion(), 0);
    EXPECT_GT(open->getTime()->getOwnStartAfter(), utc(2024, 3, 3, 15));

    // The next occurrence would be 8 March, after the range ends on 6 March. With nothing to move
    // on to, the task stays at 100.
    DiaryEntry* ending = weekly(OVDateSlot(OVDate::beginning(), utc(2024, 3, 6)));
    ASSERT_EQ(ending->complete(utc(2024, 3, 3, 15)), OVErrC_ok);
    EXPECT_EQ(ending->getTime()->getCompletion(), 100);
}

// A weekly meeting on Mondays 10:00 to 11:00, its rules as the repeat dialog makes them, moved a
// day on and then completed: it moves whole to the occurrence that its rules give after the
// completion, an hour long, whether the meeting was done (on Tuesday) or is still a week ahead.
TEST_F(EntryActions, CompletingAPostponedAppointmentKeepsItsLength)
{
    // The first meeting, put off from 4 to 5 March, ends exactly at the fixture's clock, 11:00.
    // The second, put off from 11 to 12 March, has not begun.
    const struct
    {
        const char* name;
        OVDate monday; // the occurrence before the postponement
    } cases[] = {
        { "done on the day it was put off to", utc(2024, 3, 4) },
        { "completed a week ahead", utc(2024, 3, 11) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
        meeting->getSpent()->setDate(
            OVDateSlot(c.monday + OVDuration(10 * 3600), c.monday + OVDuration(11 * 3600)));
        RepeatRule::Choice weekly;
        weekly.unit = RepeatRule::Week;
        // The rules are composed while the meeting still stands on its Monday. After the
        // postponement they would be made from an entry that stands on a Tuesday.
        RepeatRule::compose(*meeting, weekly).applyTo(*meeting);
        // Item 0 is the appointment's own date. Both ends get the same shift, so the meeting is
        // still an hour long before it is completed.
        meeting->setTimeItem("+1 day", "+1 day", 0);
        ASSERT_EQ(meeting->complete(OVDate::now()), OVErrC_ok);
        // Counted from the Monday, not from the day the meeting was put off to: 4 March leads to
        // 11 March, and 11 March to 18 March.
        const OVDate next = c.monday + OVDuration(7 * 24 * 3600);
        EXPECT_EQ(meeting->getSpent()->getDate(),
            OVDateSlot(next + OVDuration(10 * 3600), next + OVDuration(11 * 3600)));
    }
}

// A weekly entry on Mondays 9:00 to 17:00 (an appointment from 9:00 to 10:00), its occurrence on
// Monday 21 December, completed early, on the day or late: it moves past the occurrence it was
// completed for, with its hours, and again when completed once more.  The rules stay as they were.
TEST_F(EntryActions, CompletingARepeatMovesPastTheOccurrenceDone)
{
    // Weekly steps from here cross the end of the year: 28 December, then 4 and 11 January.
    const OVDate monday = utc(2026, 12, 21);
    // The target depends on both the occurrence and the clock. Early, on 14 December, the move
    // still passes 21 December and lands on the 28th. Late, on 30 December, the 28th has gone by
    // as well, so the first move lands on 4 January.
    const struct
    {
        const char* name;
        char type;
        bool hasStart; // a start-after and start rule; without, the due anchors the move
        OVDate now;
        const char* first; // the occurrence after one completion
        const char* second; // after a second one at the same moment
    } cases[] = {
        { "a week early", 'T', true, utc(2026, 12, 14, 10), "Mon 28/12 09:00 to Mon 28/12 17:00",
            "Mon 04/01 09:00 to Mon 04/01 17:00" },
        { "on the day", 'T', true, utc(2026, 12, 21, 12), "Mon 28/12 09:00 to Mon 28/12 17:00",
            "Mon 04/01 09:00 to Mon 04/01 17:00" },
        { "late", 'T', true, utc(2026, 12, 30, 8), "Mon 04/01 09:00 to Mon 04/01 17:00",
            "Mon 11/01 09:00 to Mon 11/01 17:00" },
        { "early, without a start", 'T', false, utc(2026, 12, 14, 10),
            "Mon 28/12 17:00 to Mon 28/12 17:00", "Mon 04/01 17:00 to Mon 04/01 17:00" },
        { "an appointment a week early", 'A', true, utc(2026, 12, 14, 10),
            "Mon 28/12 09:00 to Mon 28/12 10:00", "Mon 04/01 09:00 to Mon 04/01 10:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's time for this case, so that OVDate::now() in the completions
        // below gives the case's moment.
        FixedClock now { c.now };
        DiaryEntry* entry = t.add("Weekly status report", nullptr, c.type);
        const OVDate start = monday + OVDuration(9 * 3600);
        if (c.type == 'A') {
            entry->getSpent()->setDate(OVDateSlot(start, start + OVDuration(3600)));
        } else {
            entry->getTime()->setStartAfter(c.hasStart ? start : OVDate::infinite());
            entry->getTime()->setDue(monday + OVDuration(17 * 3600));
        }
        RepeatRule::Choice weekly;
        weekly.unit = RepeatRule::Week;
        RepeatRule::compose(*entry, weekly).applyTo(*entry);
        // Must follow applyTo, which would otherwise put the composed start rule back. The due
        // date and its rule are then all that the move can go by.
        if (!c.hasStart)
            entry->getRepeat()->setStartRepeat(std::string());
        // Read after the adjustment above, so the comparison at the end covers the rules exactly
        // as they stood before the first completion.
        const std::string startRule = entry->getRepeat()->getStartRepeat();
        const std::string dueRule = entry->getRepeat()->getDueRepeat();
        // Reads the entry anew at each call, so one lambda serves both completions. An
        // appointment's occurrence is its spent date, a task's runs from its own start-after to
        // its own due. Without a valid start-after the due stands for both ends, which gives the
        // "17:00 to 17:00" of the case without a start.
        const auto occurrence = [entry]() {
            OVDateSlot slot = entry->getSpent()->getDate();
            if (entry->getEntryType() == 'T') {
                const OVDate due = entry->getTime()->getOwnDue();
                const OVDate startAfter = entry->getTime()->getOwnStartAfter();
                slot = OVDateSlot(startAfter.isValid() ? startAfter : due, due);
            }
            return slot.getStart().format("%a %d/%m %H:%M") + " to "
                + slot.getEnd().format("%a %d/%m %H:%M");
        };
        ASSERT_EQ(entry->complete(OVDate::now()), OVErrC_ok);
        EXPECT_EQ(occurrence(), c.first);
        // The clock has not moved since the first completion, so a move reckoned from the clock
        // alone would give the same occurrence again. It has to go on from the one just reached.
        ASSERT_EQ(entry->complete(OVDate::now()), OVErrC_ok);
        EXPECT_EQ(occurrence(), c.second);
        EXPECT_EQ(entry->getRepeat()->getStartRepeat(), startRule);
        EXPECT_EQ(entry->getRepeat()->getDueRepeat(), dueRule);
        EXPECT_EQ(entry->getTime()->getCompletion(), 0);
    }
}

TEST_F(EntryActions, SettingTheCompletion)
{
    DiaryEntry* task = t.add("Write");
    ASSERT_EQ(task->complete(utc(2024, 3, 3, 15)), OVErrC_ok);
    // Taken after the completion, which may itself count as a change. It serves both comparisons
    // below, since the first call must leave it as it is.
    const int before = changes();
    task->setCompletion(100, false);
    EXPECT_EQ(changes(), before); // already complete: left alone

    // Going below 100 reopens the task: the date recorded by the completion is taken away again,
    // leaving an infinite start.
    task->setCompletion(40, false);
    EXPECT_EQ(task->getTime()->getCompletion(), 40);
    EXPECT_TRUE(task->getSpent()->getDate().getStart().isInfinite());
    EXPECT_NE(changes(), before);

    // A value above 100 is accepted and counts as complete.
    task->setCompletion(120, true);
    EXPECT_TRUE(task->isComplete());
}

TEST_F(EntryActions, RunningTheLastAutoEndCommandCompletes)
{
    DiaryEntry* task = t.add("Build");
    // The marker stands between the two commands: running the one before it leaves the task open,
    // running the last one, after it, completes the task.
    task->getCommand()->setCommandsText("first\n@AUTOEND\nsecond");
    ASSERT_EQ(task->runCommand("first"), OVErrC_ok);
    EXPECT_FALSE(task->isComplete());
    ASSERT_EQ(task->runCommand("second"), OVErrC_ok);
    EXPECT_TRUE(task->isComplete());
}

TEST_F(EntryActions, TimeItemsMoveAndDelete)
{
    DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
    meeting->getSpent()->setDate(OVDateSlot(utc(2024, 3, 4, 9), utc(2024, 3, 4, 10)));
    // Just the start moves, from 9:00 to 10:00, where it meets the unmoved end. The result is a
    // slot without length.
    meeting->setTimeItem("+1 hour", "", 0);
    EXPECT_EQ(meeting->getSpent()->getDate(), OVDateSlot(utc(2024, 3, 4, 10), utc(2024, 3, 4, 10)));

    DiaryEntry* task = t.add("Write");
    OVDateSet& planned = task->getPlan()->editPlanned();
    planned.addSlot(OVDateSlot(utc(2024, 3, 6, 9), utc(2024, 3, 6, 10)), 1);
    // An item id joins an index with a letter for the list: here the first planned slot, and with
    // 's' below a session. Both ends move by two hours, from 9:00-10:00 to 11:00-12:00.
    task->setTimeItem("+2 hours", "+2 hours", DiaryEntry::makeItemId(0, 'p'));
    EXPECT_EQ(task->getPlan()->getPlanned().getEntry(0)->getSlot(),
        OVDateSlot(utc(2024, 3, 6, 11), utc(2024, 3, 6, 12)));

    OVDateSet& sessions = task->getSpent()->editSession();
    for (int day = 1; day <= 3; ++day)
        sessions.addSlot(OVDateSlot(utc(2024, 3, day, 9), utc(2024, 3, day, 10)), 1);
    const int before = changes();
    // Index 5 is past the three sessions. The call removes nothing and still reports success, and
    // the change count moves on all the same.
    EXPECT_EQ(task->deleteTimeItem(DiaryEntry::makeItemId(5, 's')), OVErrC_ok);
    EXPECT_EQ(task->getSpent()->getSession().size(), 3);
    EXPECT_NE(changes(), before);
    EXPECT_EQ(task->deleteTimeItem(DiaryEntry::makeItemId(1, 's')), OVErrC_ok);
    EXPECT_EQ(task->getSpent()->getSession().size(), 2);
}

TEST_F(EntryActions, CompactingFoldsTheChildrenIn)
{
    // Children go through the database, which must be open: a plan in memory.
    ASSERT_EQ(
        t.plan.openDatabase("", false, false, "", false, false, false, false, "", false, false),
        OVErrC_ok);
    DiaryEntry* parent = t.add("Release");
    parent->getProps()->setDetails("Own");
    for (const char* title : { "One", "Two" }) {
        DiaryEntry* child = t.add(title, parent);
        child->getProps()->setDetails(std::string(title) + " notes");
        child->getSpent()->editSession().addSlot(
            OVDateSlot(utc(2024, 3, 4, 9), utc(2024, 3, 4, 10)), 1);
        // Children and parent are all marked complete before the compacting.
        child->getTime()->setCompletion(100);
    }
    parent->getTime()->setCompletion(100);
    // Has to be read before compacting: the calculated due of the parent is expected to become its
    // own due once the children are gone.
    const OVDate calcDue = parent->getTime()->getDue();
    ASSERT_EQ(parent->compact(false), OVErrC_ok);
    EXPECT_EQ(parent->getChildCount(), 0);
    EXPECT_EQ(parent->getProps()->getDetails(), "Own\n---\nOne notes\n---\nTwo notes");
    // Both children worked the same hour, 9:00 to 10:00. The total is still two hours, so sessions
    // that overlap are added up and not merged.
    EXPECT_EQ(parent->getSpent()->getSession().getTotalDuration(), hours(2));
    EXPECT_EQ(parent->getTime()->getOwnDue(), calcDue);
}

TEST_F(EntryActions, CompactingThatStopsChangesNothing)
{
    DiaryEntry* before = t.add("Before");
    DiaryEntry* parent = t.add("Release");
    // The dependency is set up both by id and by title, so that the checks below can tell whether
    // either was dropped on the way.
    TestPlan::dependOn(parent, before);
    parent->getDepend()->addDependTitle("Before");
    DiaryEntry* kept = t.add("Kept", parent);
    // The preserved child is what holds the compacting back, although it and its parent are
    // complete.
    kept->getProps()->setPreserve(true);
    kept->getTime()->setCompletion(100);
    parent->getTime()->setCompletion(100);
    // Stopping is not an error: the result is OVErrC_ok, and a caller has to look at the children
    // to see that nothing was folded in.
    ASSERT_EQ(parent->compact(false), OVErrC_ok);
    EXPECT_EQ(parent->getChildCount(), 1);
    EXPECT_EQ(parent->getDepend()->getDependIdCount(), 1);
    EXPECT_EQ(parent->getDepend()->getDependTitleCount(), 1);
}

TEST_F(EntryActions, MoveToRepeatInTestOnlyMode)
{
    // With true the call just answers whether the entry is in place. An appointment without a date
    // gives true, a dated task without a repeat gives false.
    DiaryEntry* undated = t.add("Call", nullptr, 'A');
    EXPECT_TRUE(undated->moveToRepeat(true));
    DiaryEntry* once = t.add("Once");
    once->getTime()->setDue(utc(2024, 3, 8, 17));
    EXPECT_FALSE(once->moveToRepeat(true));

    DiaryEntry* repeating = weekly(OVDateSlot(OVDate::beginning(), OVDate::infinite()));
    EXPECT_FALSE(repeating->moveToRepeat(true)); // 1 March is not the current occurrence
    // This call does the move, after which the same question as before is answered with true.
    EXPECT_TRUE(repeating->moveToRepeat(false));
    EXPECT_TRUE(repeating->moveToRepeat(true));
    // The due was 1 March 17:00, before the clock's 5 March 11:00. A week on it is 8 March 17:00.
    EXPECT_GE(repeating->getTime()->getOwnDue(), OVDate::now());
}

// A daily appointment from 23:30 to 00:30 the next day, moved onto its repeat's pattern at 20:00
// (Nuuk's winter clock): the occurrence whose end comes next, 23:30 to 00:30, not one that
// starts where the search for it began.
TEST_F(EntryActions, MoveToRepeatTakesTheStartOfTheDuesOccurrence)
{
    // In this notation the zone is named -02 and lies two hours behind UTC, so 22:00 UTC below is
    // 20:00 local time.
    const ZoneScope nuuk("<-02>2");
    const FixedClock evening { utc(2024, 3, 5, 22) };
    DiaryEntry* meeting = t.add("Night call", nullptr, 'A');
    OVDate start = utc(2024, 3, 2, 1, 30);
    OVDate end = utc(2024, 3, 2, 2, 30);
    // In UTC the call runs from 1:30 to 2:30 within one day. It crosses midnight, 23:30 to 00:30,
    // just in local time, so the dates must be local before the rules are composed.
    start.setTimeZone(OVZoneLocal);
    end.setTimeZone(OVZoneLocal);
    meeting->getSpent()->setDate(OVDateSlot(start, end));
    RepeatRule::Choice daily;
    daily.unit = RepeatRule::Day;
    RepeatRule::compose(*meeting, daily).applyTo(*meeting);
    ASSERT_TRUE(meeting->moveToRepeat(false));
    const OVDateSlot slot = meeting->getSpent()->getDate();
    // Compared as seconds since the epoch, so the zone that the dates carry plays no part. 1:30
    // UTC on 6 March is 23:30 local on 5 March.
    EXPECT_EQ(slot.getStart().toTimeT(), utc(2024, 3, 6, 1, 30).toTimeT())
        << slot.getStart().format("%C");
    EXPECT_EQ(slot.getEnd().toTimeT(), utc(2024, 3, 6, 2, 30).toTimeT())
        << slot.getEnd().format("%C");
}

TEST_F(EntryActions, ResourceAndTimeTypeUse)
{
    DiaryEntry* top = t.add("Top");
    DiaryEntry* middle = t.add("Middle", top);
    DiaryEntry* leaf = t.add("Leaf", middle);
    leaf->getProps()->setTimeType(12);
    std::string message;
    // The type is set two levels down, so the search has to go through the whole branch. The
    // message names the entry found and begins with a space, leaving room for a subject before it.
    EXPECT_TRUE(top->isTimeTypeUsed(12, &message));
    EXPECT_EQ(message, " is used by the entry \"Leaf\"");
    EXPECT_FALSE(top->isTimeTypeUsed(13, &message));
    ASSERT_EQ(top->clearTimeType(12), OVErrC_ok);
    EXPECT_EQ(leaf->getProps()->getOwnTimeType(), -2);

    // The last argument is the id that the slot carries, here the resource searched for below.
    middle->getSpent()->editSession().addSlot(
        OVDateSlot(utc(2024, 3, 4, 9), utc(2024, 3, 4, 10)), 7);
    EXPECT_TRUE(top->usesResource(7));
    ASSERT_EQ(top->clearResource(7, -2), OVErrC_ok);
    EXPECT_FALSE(top->usesResource(7));
    // The session itself stays, with its hours still recorded: clearing the resource changes its
    // id from 7 to -1.
    EXPECT_EQ(middle->getSpent()->getSession().getEntry(0)->getId(), -1);
}

TEST_F(EntryActions, ClearingSessionsTouchesTheEntries)
{
    DiaryEntry* top = t.add("Top");
    DiaryEntry* child = t.add("Child", top);
    child->getSpent()->editSession().addSlot(
        OVDateSlot(utc(2024, 3, 4, 9), utc(2024, 3, 4, 10)), 1);
    const int before = changes();
    // Called on the top entry, which has no sessions of its own: the clearing reaches down to the
    // child.
    top->clearSpentSessions();
    EXPECT_EQ(child->getSpent()->getSession().size(), 0);
    EXPECT_NE(changes(), before);
}

} // namespace
