// Entry spent time: recorded sessions, the running session, the date slot and the time spent.
#include "entrytestplan.h"

#include "tests/AppOmvariDiary/slotmoves.h"
#include "tests/common/raisedcapture.h"

#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"

#include <gtest/gtest.h>

namespace {

using namespace OvEntryTest;

// Flattens the recorded sessions into pairs of slot and id, so that one comparison covers times,
// resources, number and order. The order is that of the session set, so the expected lists below
// have to be written in that order.
std::vector<std::pair<OVDateSlot, int>> sessionsOf(const EntrySpent& spent)
{
    std::vector<std::pair<OVDateSlot, int>> out;
    for (int i = 0; i < spent.getSession().size(); ++i) {
        const OVDateSetEntry* entry = spent.getSession().getEntry(i);
        out.emplace_back(entry->getSlot(), entry->getId());
    }
    return out;
}

TEST(EntrySpent, TimeOfDayRecordsOneSessionAndTouches)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    EntrySpent& spent = *task->getSpent();
    const int stamp = task->getLastUpdate();
    // A start with a time of day is recorded as it stands: 09:30 plus one hour gives the single
    // slot 09:30 to 10:30 for resource 4. A start at midnight is treated differently, as the
    // whole-day test below shows.
    ASSERT_EQ(spent.addSpent(utc(2026, 6, 1, 9, 30), hours(1), 4), OVErrC_ok);
    const std::vector<std::pair<OVDateSlot, int>> expected
        = { { OVDateSlot(utc(2026, 6, 1, 9, 30), utc(2026, 6, 1, 10, 30)), 4 } };
    EXPECT_EQ(sessionsOf(spent), expected);
    EXPECT_GT(task->getLastUpdate(), stamp) << "a recorded session is committed with its entry";
}

TEST(EntrySpent, NothingToRecordRecordsNothing)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    EntrySpent& spent = *task->getSpent();
    const int stamp = task->getLastUpdate();
    // One date has a time of day and the other is midnight, so both ways of recording meet a zero
    // and a negative duration. All four calls return OVErrC_ok, so the return value does not tell
    // a caller whether a session was recorded; the empty set and the unchanged stamp do.
    for (const OVDate& date : { utc(2026, 6, 1, 9, 30), utc(2026, 6, 1) }) {
        EXPECT_EQ(spent.addSpent(date, OVDuration(), 4), OVErrC_ok);
        EXPECT_EQ(spent.addSpent(date, OVDuration() - hours(1), 4), OVErrC_ok);
    }
    EXPECT_EQ(spent.getSession().size(), 0);
    EXPECT_EQ(task->getLastUpdate(), stamp);

    // Outside a plan there is no busy time to ask.
    DiaryEntry loose;
    // An entry made on its own belongs to no diary, and recording time on it raises an assertion
    // instead of returning an error code. The assertion comes before anything is stored, so the
    // session set is still empty afterwards.
    const OvTest::Raised raised
        = OvTest::catchRaised([&] { loose.getSpent()->addSpent(utc(2026, 6, 1, 9), hours(1), 4); });
    EXPECT_EQ(raised.details, "Assertion Failed: diary != nullptr");
    EXPECT_EQ(loose.getSpent()->getSession().size(), 0);
}

TEST(EntrySpent, WholeDayFillsTheUnbookedTimeFromMidnight)
{
    TestPlan t;
    DiaryEntry* other = t.add("Other");
    DiaryEntry* task = t.add("Task");
    // For resource 4, 01:00 to 02:00 is recorded and 03:00 to 04:00 booked
    // already; resource 5's time is not its.
    other->getSpent()->addSpent(utc(2026, 6, 1, 1), hours(1), 4);
    // This hour belongs to resource 5 and must not block resource 4: the expected list below has
    // 02:00 to 03:00 filled.
    other->getSpent()->addSpent(utc(2026, 6, 1, 2), hours(1), 5);
    other->getPlan()->editPlanned().addSlot(OVDateSlot(utc(2026, 6, 1, 3), utc(2026, 6, 1, 4)), 4);
    EntrySpent& spent = *task->getSpent();
    // A start at midnight means some time on that day, so the four hours go into the gaps left by
    // what resource 4 already has in the whole plan. 00:00 to 01:00 takes one hour, 02:00 to 03:00
    // the second, and 04:00 to 06:00 the last two. Recorded and planned time of other entries both
    // count as taken.
    ASSERT_EQ(spent.addSpent(utc(2026, 6, 1), hours(4), 4), OVErrC_ok);
    const std::vector<std::pair<OVDateSlot, int>> expected
        = { { OVDateSlot(utc(2026, 6, 1, 0), utc(2026, 6, 1, 1)), 4 },
              { OVDateSlot(utc(2026, 6, 1, 2), utc(2026, 6, 1, 3)), 4 },
              { OVDateSlot(utc(2026, 6, 1, 4), utc(2026, 6, 1, 6)), 4 } };
    EXPECT_EQ(sessionsOf(spent), expected);
}

TEST(EntrySpent, RunningSessionGrowsOneSlot)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    EntrySpent& spent = *task->getSpent();
    {
        // Each block has its own FixedClock, whose destructor releases the clock again. The
        // session calls take no time argument, so the frozen clock alone decides where the slots
        // start and end.
        FixedClock clock(utc(2026, 6, 1, 9));
        ASSERT_EQ(spent.startSession(7), OVErrC_ok);
    }
    EXPECT_EQ(spent.getCurrentSession().getId(), 7);
    // The updates at 09:10, 09:20 and 09:30 must extend the slot begun at 09:00. If each update
    // added a slot of its own, the expected list below would hold more than one entry for resource
    // 7.
    for (int minute : { 10, 20, 30 }) {
        FixedClock clock(utc(2026, 6, 1, 9, minute));
        ASSERT_EQ(spent.updateSession(), OVErrC_ok);
    }
    {
        // Starting again records the running one and starts anew.
        FixedClock clock(utc(2026, 6, 1, 10));
        ASSERT_EQ(spent.startSession(8), OVErrC_ok);
    }
    {
        FixedClock clock(utc(2026, 6, 1, 11));
        ASSERT_EQ(spent.stopSession(), OVErrC_ok);
    }
    // Resource 7 runs from 09:00 until the second start at 10:00, and resource 8 from there until
    // the stop at 11:00. The two slots meet without a gap or an overlap, because one clock reading
    // ends the first and begins the second.
    const std::vector<std::pair<OVDateSlot, int>> expected
        = { { OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10)), 7 },
              { OVDateSlot(utc(2026, 6, 1, 10), utc(2026, 6, 1, 11)), 8 } };
    EXPECT_EQ(sessionsOf(spent), expected);
    // An infinite start and the id -1 together are the state in which no session runs.
    EXPECT_TRUE(spent.getCurrentSession().getSlot().getStart().isInfinite());
    EXPECT_EQ(spent.getCurrentSession().getId(), -1);

    // Stopping when none runs records nothing and still touches.
    const int stamp = task->getLastUpdate();
    ASSERT_EQ(spent.stopSession(), OVErrC_ok);
    EXPECT_EQ(spent.getSession().size(), 2);
    EXPECT_GT(task->getLastUpdate(), stamp);

    OVDateSet busy;
    busy.addSlot(OVDateSlot(utc(2026, 6, 1, 8), utc(2026, 6, 1, 12)), 7);
    // Busy time starts as four hours, 08:00 to 12:00. Asking for resource 8 takes out only its
    // session, 10:00 to 11:00, which leaves three hours, although the busy slot itself was added
    // with id 7. The id therefore selects the sessions, not the busy entries.
    spent.removeSessionsFrom(busy, 8);
    EXPECT_EQ(busy.getTotalDuration(), hours(3));
    // The id -1 stands for every resource here: the session of resource 7 from 09:00 to 10:00 goes
    // as well, and two hours remain.
    spent.removeSessionsFrom(busy, -1);
    EXPECT_EQ(busy.getTotalDuration(), hours(2));
}

TEST(EntrySpent, DatesAndTexts)
{
    TestPlan t;
    DiaryEntry* journal = t.add("Note", nullptr, 'J');
    EntrySpent& spent = *journal->getSpent();
    // initDate and setDate treat an open end differently: initDate closes the slot at its start,
    // while setDate further down keeps it open.
    spent.initDate(OVDateSlot(utc(2026, 6, 1, 9), OVDate::infinite()));
    EXPECT_EQ(spent.getDate(), OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 9)))
        << "an open entered slot shrinks to its start";
    EXPECT_EQ(spent.getStartText(), utc(2026, 6, 1, 9).format(""));
    EXPECT_EQ(spent.getEndText(), utc(2026, 6, 1, 9).format(""));

    const int stamp = journal->getLastUpdate();
    // Setting the slot that is already held is not a change and must leave the stamp alone. The
    // next call differs only in its open end, and that is enough to touch the entry.
    spent.setDate(spent.getDate());
    EXPECT_EQ(journal->getLastUpdate(), stamp);
    spent.setDate(OVDateSlot(utc(2026, 6, 1, 9), OVDate::infinite()));
    EXPECT_GT(journal->getLastUpdate(), stamp);
    // While the end is open, the end text is made from the start date with a format of its own,
    // not from the infinite end.
    EXPECT_EQ(spent.getEndText(), utc(2026, 6, 1, 9).format("%E %z "));
    // The slot is closed again because the time spent below is its length, 09:00 to 10:00, which
    // makes one hour.
    spent.setDate(OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10)));

    // A journal note without sessions counts its own time as spent.
    ASSERT_EQ(spent.calcTimeSpent(true), OVErrC_ok);
    EXPECT_EQ(spent.getTimeSpent(), hours(1));
    ASSERT_EQ(spent.calcDate(), OVErrC_ok);
    EXPECT_EQ(spent.getCalcDate(), spent.getDate());
}

TEST(EntrySpent, UnsetStartShowsAParentStartOfAnotherZone)
{
    TestPlan t;
    DiaryEntry* parent = t.add("Trip");
    DiaryEntry* child = t.add("Flight", parent);
    // The child has no start of its own, so its start text depends on the parent's start alone.
    child->getSpent()->setDate(OVDateSlot(OVDate::Infinite));
    OVDate elsewhere = utc(2026, 6, 1, 9);
    // Picks a zone that differs from the machine's own: 7200 where the local zone is 3600,
    // otherwise 3600. A fixed value would make the test fail on machines that happen to be in that
    // zone.
    elsewhere.setTimeZone(OVLocale::instance().getLocalTimeZone() == 3600 ? 7200 : 3600);
    parent->getSpent()->setDate(OVDateSlot(elsewhere, elsewhere));
    EXPECT_EQ(child->getSpent()->getStartText(), elsewhere.format(" %z"));
    EXPECT_FALSE(child->getSpent()->getStartText().empty());

    // With the parent's start in the local zone there is nothing to point out, and the text is
    // empty.
    OVDate local = utc(2026, 6, 1, 9);
    local.setTimeZone(OVLocale::instance().getLocalTimeZone());
    parent->getSpent()->setDate(OVDateSlot(local, local));
    EXPECT_EQ(child->getSpent()->getStartText(), "");
}

TEST(EntrySpent, CalculatedSlotAndTotalOfAGroup)
{
    TestPlan t;
    DiaryEntry* group = t.add("Group");
    DiaryEntry* a = t.add("A", group);
    DiaryEntry* b = t.add("B", group, 'A');
    a->getSpent()->addSpent(utc(2026, 6, 3, 9), hours(2), 1);
    b->getSpent()->initDate(OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10)));
    group->getSpent()->addSpent(utc(2026, 6, 5, 9), hours(1), 1);
    // The children are calculated before the group because the group's slot and total are combined
    // from their results.
    for (DiaryEntry* entry : { a, b, group }) {
        ASSERT_EQ(entry->getSpent()->calcDate(), OVErrC_ok);
        ASSERT_EQ(entry->getSpent()->calcTimeSpent(true), OVErrC_ok);
    }
    EXPECT_EQ(a->getSpent()->getCalcDate(), OVDateSlot(utc(2026, 6, 3, 9), utc(2026, 6, 3, 11)));
    EXPECT_EQ(b->getSpent()->getCalcDate(), b->getSpent()->getDate())
        << "an appointment keeps its slot";
    // The slot spans everything below the group and its own work: it starts with the appointment
    // on 1 June at 09:00 and ends with the group's own session on 5 June at 10:00.
    EXPECT_EQ(
        group->getSpent()->getCalcDate(), OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 5, 10)));
    // Two hours from A and one recorded on the group itself make three. The appointment's hour
    // adds nothing, as no session was recorded for it.
    EXPECT_EQ(group->getSpent()->getTimeSpent(), hours(3));

    // An open task without sessions or predicted slots has no calculated slot.
    DiaryEntry* plain = t.add("Plain");
    ASSERT_EQ(plain->getSpent()->calcDate(), OVErrC_ok);
    EXPECT_TRUE(plain->getSpent()->getCalcDate().getStart().isInfinite());
    // Not active: the total stays.
    group->getSpent()->calcTimeSpent(false);
    // Passing false must neither clear nor recount the total, so the three hours from the active
    // run are still there.
    EXPECT_EQ(group->getSpent()->getTimeSpent(), hours(3));
}

// A task's calculated slot from its bookings by hand, with and without recorded work: the end is
// that of the work still to come unless the bookings lie before the recorded work.
TEST(EntrySpent, CalculatedSlotOfATaskPlannedByHand)
{
    const OVDateSlot session(utc(2026, 6, 3, 9), utc(2026, 6, 3, 11));
    // In the second case the start comes from the session on 3 June and the end from the booking
    // on 9 June. In the third the booking of 1 June lies before the session, so it moves neither
    // end and the session alone is the result.
    const struct
    {
        const char* name;
        bool worked;
        OVDateSlot booked;
        OVDateSlot expected;
    } cases[] = {
        { "booked only", false, OVDateSlot(utc(2026, 6, 8, 9), utc(2026, 6, 9, 14)),
            OVDateSlot(utc(2026, 6, 8, 9), utc(2026, 6, 9, 14)) },
        { "worked, booked later", true, OVDateSlot(utc(2026, 6, 8, 9), utc(2026, 6, 9, 14)),
            OVDateSlot(utc(2026, 6, 3, 9), utc(2026, 6, 9, 14)) },
        { "worked, booked before", true, OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 12)),
            session },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* task = t.add("Stand");
        task->getPlan()->editPlanned().addSlot(c.booked, 1);
        // The session is written straight into the set instead of through addSpent, which would
        // take the plan's bookings into account for a whole day and touch the entry. Here only the
        // two slots matter to calcDate.
        if (c.worked)
            task->getSpent()->editSession().addSlot(session, 1);
        ASSERT_EQ(task->getSpent()->calcDate(), OVErrC_ok);
        EXPECT_EQ(task->getSpent()->getCalcDate(), c.expected);
    }
}

TEST(EntrySpent, StoredForm)
{
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    task->getSpent()->initDate(OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10)));
    task->getSpent()->addSpent(utc(2026, 6, 2, 9), hours(1), 3);
    const std::string text = textOf(*task);
    DiaryEntry copy;
    // The copy belongs to no plan, so reading the stored form has to work without a diary.
    ASSERT_EQ(copy.readFromText(text, 0), OVErrC_ok);
    EXPECT_EQ(copy.getSpent()->getDate(), OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10)));
    // After reading, the calculated slot equals the entered one, although a session on 2 June was
    // read too. Sessions enter into it only once calcDate runs.
    EXPECT_EQ(copy.getSpent()->getCalcDate(), copy.getSpent()->getDate());
    EXPECT_EQ(sessionsOf(*copy.getSpent()), sessionsOf(*task->getSpent()));
}

} // namespace

namespace {

// A session recorded across a change of the clocks, from a time of day or over a whole day, ends
// where the clock is then: each end shows the code the machine's clock has at its instant.
TEST(EntrySpent, ASessionAcrossAChangeEndsInItsClocksCode)
{
    using namespace OvSlotMoves;
    forEachNight([](const ChangeNight& night) {
        TestPlan t;
        DiaryEntry* task = t.add("Task");
        EntrySpent& spent = *task->getSpent();
        // Six hours from 22:30 run past midnight into the early morning, so the start and the end
        // can lie on different sides of the clock change.
        const OVWallClock evening = wallOf(2028, night.month, night.day + night.eve, 22, 30);
        ASSERT_EQ(spent.addSpent(evening.placedOn(OVZoneLocal), hours(6), 4), OVErrC_ok);
        const OVWallClock midnight = wallOf(2028, night.month, night.day, 0, 0);
        // The second call starts at midnight and so takes the whole-day way, for the same
        // resource. The hours recorded just before count as taken, so this time has to be laid
        // around them.
        ASSERT_EQ(spent.addSpent(midnight.placedOn(OVZoneLocal), hours(23), 4), OVErrC_ok);
        // Without this check the loop below would pass on an empty list without having compared
        // anything.
        ASSERT_GT(spent.getSession().size(), 0);
        for (const auto& [slot, id] : sessionsOf(spent)) {
            // Each end is compared with the zone in force at its own instant. A slot that crosses
            // the change must therefore carry two different codes, and an end that merely copied
            // the start's zone would fail.
            for (const OVDate& end : { slot.getStart(), slot.getEnd() })
                EXPECT_EQ(end.getTimeZone(), localZoneAt(secondsOf(end))) << end.format("%C");
        }
    });
}

} // namespace
