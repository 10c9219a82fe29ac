// Tests of the plan's recalculation hooks: the periodic step, availability limits, clash marks
// and priority ranks.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

using namespace ScheduleTest;

namespace {

// Runs the plan's recalculation and single parts of it on small plans, then reads the outcome from
// the entries, the resources and the plan's checker. The cases cover defaults filled in by the
// periodic step, who gets working time, clash marks, priority ranks and a repeating task. Clash
// tests run the entry passes before marking. The project flag and the clock are set through static
// calls rather than on the plan, so a test that depends on either sets it itself.
class Recalc : public ScheduleFixture
{
protected:
    void TearDown() override
    {
        // The flag is static and would otherwise carry over into the next test, or the next round
        // of a loop, and change how many resources get availability.
        Diary::setProject(false);
        ScheduleFixture::TearDown();
    }
};

TEST_F(Recalc, StepWithoutEntriesStopsAfterTheSettings)
{
    Resource* alice = addResource("Alice");
    // The counter is static and may already have advanced in earlier tests, so only a comparison
    // with its value before the step shows that no pass ran.
    const int counter = Diary::getPassCounter();
    EXPECT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    EXPECT_EQ(Diary::getPassCounter(), counter);
    EXPECT_EQ(alice->getAvailability().size(), 0);
}

TEST_F(Recalc, StepGivesTheOnlyResourceAndTheFirstTimeType)
{
    struct Case
    {
        int resources;
        int ownResource; // -1 none, -2 parent's, -3 unassigned
        int ownTimeType;
        bool getsResource;
    };
    // With a single resource, each of the three special values is replaced by that resource. With
    // two there is no obvious choice, so -1 stays. The time type is filled in for all four rows,
    // whatever happens to the resource.
    const Case cases[] = {
        { 1, -1, -2, true },
        { 1, -3, -1, true },
        { 1, -2, -3, true },
        { 2, -1, -2, false },
    };
    for (const Case& c : cases) {
        // Each round gets its own plan. The test framework also calls SetUp before the body and
        // TearDown after it, so the fixture has to bear either one running twice in a row.
        SetUp();
        Resource* first = addResource("Default");
        if (c.resources == 2)
            addResource("Second");
        DiaryEntry* task = addTask("Task", 1, nullptr);
        DiaryEntry* child = addTask("Child", 1, nullptr, task);
        task->getProps()->setResource(c.ownResource);
        task->getProps()->setTimeType(c.ownTimeType);
        // Set explicitly to the value that the first row replaces on the parent, so an unchanged
        // -1 below shows that the step stayed at the top level.
        child->getProps()->setResource(-1);
        EXPECT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        EXPECT_EQ(
            task->getProps()->getOwnResource(), c.getsResource ? first->getId() : c.ownResource);
        EXPECT_EQ(task->getProps()->getOwnTimeType(), m_work->getId());
        EXPECT_EQ(child->getProps()->getOwnResource(), -1) << "children are not visited";
        TearDown();
    }
}

TEST_F(Recalc, AvailabilityForTheFirstResourceOrTheFirstTen)
{
    for (bool project : { false, true }) {
        SetUp();
        Diary::setProject(project);
        for (int i = 0; i < 12; ++i)
            addResource("R" + std::to_string(i));
        ASSERT_EQ(m_plan->buildAvailability(march(2), march(7)), OVErrC_ok);
        // Twelve resources go past both limits: with the flag, indexes 0 to 9 get a "Work" set and
        // 10 and 11 have none; without it, only index 0 has one.
        const int built = project ? 10 : 1;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(
                m_plan->getResourceAt(i)->getAvailability().findSet("Work") != nullptr, i < built)
                << "resource " << i << (project ? " with" : " without") << " the flag";
        TearDown();
    }
}

// A plan received with more people than the scheduler books says which work stays without dates.
TEST_F(Recalc, OpenWorkOfAPersonBeyondTheFirstTenIsAFinding)
{
    Diary::setProject(true);
    std::vector<Resource*> people;
    // Eleven people make R10, at index 10, the first one beyond the limit.
    for (int i = 0; i < 11; ++i)
        people.push_back(addResource("R" + std::to_string(i)));
    DiaryEntry* booked = addTask("Booked", 2, people[0]);
    DiaryEntry* left = addTask("Left", 2, people[10]);
    DiaryEntry* done = addTask("Done", 2, people[10]);
    done->setCompletion(100, false);
    // Reads the checker afresh on each call and keeps one error code, so other findings about the
    // plan cannot disturb the comparison.
    const auto findings = [this] {
        std::vector<std::string> out;
        const OVDBChecker& checker = m_plan->getChecker();
        for (int i = 0; i < checker.getItemCount(); ++i) {
            if (checker.getItem(i)->getErrorCode() == OVErrC_NotScheduled)
                out.push_back(checker.getItem(i)->getMessage());
        }
        return out;
    };
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    // Comparing the whole list also proves that "Done" is not reported: it belongs to R10 too, but
    // has no work left to schedule.
    EXPECT_EQ(findings(),
        std::vector<std::string> { "\"Left\" is not scheduled: only the first 10 people of a plan "
                                   "get working time, and R10 is not one of them." });
    EXPECT_GT(predicted(booked).size(), 0);
    EXPECT_EQ(predicted(left).size(), 0);

    // Given to a booked person, it is scheduled and the finding goes.
    left->getProps()->setResource(people[1]->getId());
    // Findings must be renewed by each recalculation, not added to, or the old message would still
    // be there.
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    EXPECT_TRUE(findings().empty());
    EXPECT_GT(predicted(left).size(), 0);
}

TEST_F(Recalc, OverlapByOneMinuteIsAClashTouchingIsNot)
{
    Resource* alice = addResource("Alice");
    Resource* bob = addResource("Bob");
    auto planned = [&](const std::string& title, Resource* who, const OVDateSlot& slot) {
        DiaryEntry* task = addTask(title, 8, who);
        task->getPlan()->editPlanned().addSlot(slot, who->getId());
        return task;
    };
    // Early runs to 10:01 and the next task starts at 10:00, which is one shared minute. First
    // ends at 10:00 exactly when Touching starts, so an end has to count as outside its slot.
    DiaryEntry* early = planned("Early", alice, OVDateSlot(march(2, 9), march(2, 10, 1)));
    planned("Overlapping", alice, OVDateSlot(march(2, 10), march(2, 11)));
    DiaryEntry* first = planned("First", bob, OVDateSlot(march(2, 9), march(2, 10)));
    planned("Touching", bob, OVDateSlot(march(2, 10), march(2, 11)));
    DiaryEntry* bobEarly = planned("Bob early", bob, OVDateSlot(march(3, 9), march(3, 10, 1)));
    planned("Bob overlapping", bob, OVDateSlot(march(3, 10), march(3, 11)));
    m_plan->runEntryPasses();
    ASSERT_EQ(m_plan->markClashes(), OVErrC_ok);
    EXPECT_EQ(early->getPlan()->getClash(), std::vector<std::string> { "Overlapping" })
        << "kept after the next resource's collection";
    EXPECT_TRUE(first->getPlan()->getClash().empty());
    EXPECT_EQ(bobEarly->getPlan()->getClash(), std::vector<std::string> { "Bob overlapping" });
}

TEST_F(Recalc, ClashGoesToTheEntryEarlierInThePlanWhateverItsKind)
{
    // Items that start together keep the plan's order, and the earlier one
    // names the later: blocking appointments take their place among tasks.
    Resource* alice = addResource("Alice");
    Resource* bob = addResource("Bob");
    auto planned = [&](const std::string& title, Resource* who, const OVDateSlot& slot,
                       DiaryEntry* parent = nullptr) {
        DiaryEntry* task = addTask(title, 1, who, parent);
        task->getPlan()->editPlanned().addSlot(slot, who->getId());
        return task;
    };
    auto blocking = [&](const std::string& title, Resource* who, const OVDateSlot& slot) {
        DiaryEntry* appointment = addTask(title, 1, who, nullptr, 'A');
        appointment->getSpent()->setDate(slot);
        appointment->getProps()->setTimeType(DiaryId::Blocking);
        return appointment;
    };
    const OVDateSlot morning(march(2, 9), march(2, 10));
    const OVDateSlot afternoon(march(2, 14), march(2, 15));
    // The order of creation from here on is what the test is about, as it sets the plan's order.
    // Dentist comes before Step and Review before Standup, so an appointment is the earlier item
    // in one pair and the later in the other.
    DiaryEntry* dentist = blocking("Dentist", alice, morning);
    DiaryEntry* project = addTask("Project", 0, alice);
    DiaryEntry* step = planned("Step", alice, morning, project);
    DiaryEntry* review = planned("Review", alice, afternoon);
    DiaryEntry* standup = blocking("Standup", alice, afternoon);
    DiaryEntry* call = blocking("Call", bob, morning);
    DiaryEntry* bobsTask = planned("Bob's task", bob, morning);
    m_plan->runEntryPasses();
    ASSERT_EQ(m_plan->markClashes(), OVErrC_ok);
    // Only the earlier item of a pair carries the mark. Project stays empty although its child
    // Step is in a clash, and Call does not name Step, which has the same hours but another
    // resource.
    const struct
    {
        DiaryEntry* entry;
        std::vector<std::string> clashes;
    } expected[] = { { dentist, { "Step" } }, { project, {} }, { step, {} },
        { review, { "Standup" } }, { standup, {} }, { call, { "Bob's task" } }, { bobsTask, {} } };
    for (const auto& e : expected)
        EXPECT_EQ(e.entry->getPlan()->getClash(), e.clashes) << e.entry->getProps()->getTitle();
}

TEST_F(Recalc, FiveActiveEntriesRankFromFourHundredthsToZero)
{
    std::vector<DiaryEntry*> tops;
    for (int i = 0; i < 5; ++i)
        tops.push_back(addTask("E" + std::to_string(i), 1, nullptr));
    ASSERT_EQ(m_plan->getObjectCount(), 6 + m_plan->getTimeTypeCount());
    ASSERT_EQ(m_plan->updatePriorityRanks(), OVErrC_ok);
    // The rank falls by a hundredth per entry in plan order, (4 - i) / 100: 0.04 for the first of
    // five and 0 for the last.
    const double expected[] = { 0.04, 0.03, 0.02, 0.01, 0.0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(
            tops[static_cast<size_t>(i)]->getPriority()->getPriorityOrder(), expected[i], 1e-12)
            << i;
}

// Completing this week's occurrence of a weekly task (Mondays 09:00 to 17:00) on Monday
// 2 March reopens the task for the next Monday.
TEST_F(Recalc, CompletingAnOccurrenceLeavesTheNextOpen)
{
    // The clock takes microseconds, hence the factor on the seconds of toTimeT. At 10:00 on the
    // 2nd the occurrence, 09:00 to 17:00, is under way.
    OVClock::setFixed(march(2, 10).toTimeT() * 1000000);
    Resource* alice = addResource("Alice");
    DiaryEntry* weekly = addTask("Weekly report", 2, alice);
    weekly->getTime()->setStartAfter(march(2, 9));
    weekly->getTime()->setDue(march(2, 17));
    weekly->getRepeat()->setRepeating(true);
    weekly->getRepeat()->setStartRepeat("+1 Week Mon 09:00AM");
    weekly->getRepeat()->setDueRepeat("+1 Week Mon 05:00PM");
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    ASSERT_EQ(weekly->complete(OVDate::now()), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    // The repeat rules, applied to the occurrence of the 2nd, give Monday the 9th at 09:00 and at
    // 17:00.
    EXPECT_EQ(weekly->getTime()->getOwnStartAfter(), march(9, 9));
    EXPECT_EQ(weekly->getTime()->getOwnDue(), march(9, 17));
    EXPECT_FALSE(weekly->isComplete());
    // The stored completion is back at 0 for the new occurrence, while the calculated one below
    // reads 100 because its start-after date is still ahead.
    EXPECT_EQ(weekly->getTime()->getCompletion(), 0);
    // Until the next occurrence begins there is nothing to do: it counts as done for now and
    // ranks below the work at hand.
    EXPECT_FALSE(weekly->isActive());
    EXPECT_EQ(weekly->getTime()->getCalcCompletion(), 100);
    EXPECT_EQ(weekly->getPriority()->getPriority(), -100);
    // On the next Monday it is open work again.
    OVClock::setFixed(march(9, 10).toTimeT() * 1000000);
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    EXPECT_TRUE(weekly->isActive());
    EXPECT_EQ(weekly->getTime()->getCalcCompletion(), 0);
    EXPECT_GE(weekly->getPriority()->getPriority(), 0);
    // Checks the displayed text as well, so that a leftover 100 percent would be noticed there
    // too.
    EXPECT_NE(DiaryDisplay::getColumnText(3, *weekly), "100.0%");
}

} // namespace
