// Entry passes over random plans: spent-time totals, priorities and alert levels that climb to the
// parents, and the same results for two plans read from one text.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovnotifylist.h"
#include "tests/AppOmvariDiary/entrystates.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/plantestsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

using namespace OvEntryTest;

// Builds random plans from a seed and checks rules that hold for them instead of fixed results.
// The plan is written to text and read into fresh Diary objects, so each calculation begins from
// stored data alone. One test runs the entry passes by hand on two copies, checks parents against
// their children and compares the copies through a text dump; the other recalculates a plan twice
// and expects no difference. The clock is fixed at this date, because results that depend on the
// current time could otherwise differ between runs.
const OVDate now = utc(2026, 6, 1, 10);

// A plan of count entries of every kind, with dates around now, completions,
// recorded time, one running session and dependencies among the tasks.
std::string randomPlanText(unsigned seed, int count)
{
    // A seed always gives the same number sequence, and the seed is in the trace of a failure.
    // Adding, removing or reordering a draw below changes the whole plan that follows from it.
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto hoursFromNow = [&](int range) {
        // Gives whole hours from -range to +range: for 72 the remainder runs from 0 to 144, and
        // subtracting 72 makes it -72 to 72.
        return now + OVDuration((static_cast<int>(random() % (2 * range + 1)) - range) * 3600);
    };
    TestPlan t;
    std::vector<DiaryEntry*> entries;
    std::vector<DiaryEntry*> tasks;
    const char types[] = "TTTTAAJJOPD";
    for (int i = 0; i < count; ++i) {
        // A parent is picked only from entries that already exist, so the tree cannot contain a
        // circle. The empty test also keeps the remainder from dividing by zero on the first
        // entry.
        DiaryEntry* parent
            = entries.empty() || chance(30) ? nullptr : entries[random() % entries.size()];
        // The array ends in a null character, which the - 1 keeps out of the draw. Repeated
        // letters act as weights, so T comes up in 4 of 11 cases.
        const char type = types[random() % (sizeof types - 1)];
        DiaryEntry* entry = t.add("Entry " + std::to_string(i), parent, type);
        EntryTime& time = *entry->getTime();
        if (type == 'A' || type == 'J') {
            const OVDate start = hoursFromNow(72);
            // The length is 0 to 3 half hours, so slots that end when they start occur as well.
            entry->getSpent()->initDate(
                OVDateSlot(start, start + OVDuration(static_cast<int>(random() % 4) * 1800)));
        } else {
            if (chance(50))
                time.setStartAfter(hoursFromNow(120));
            // Start and due date are drawn independently, so a due date may lie in the past or
            // before the start. That is what produces the overdue alerts expected later.
            if (chance(50))
                time.setDue(hoursFromNow(240));
            time.setDuration(hours(static_cast<int>(random() % 20)));
        }
        const double completions[] = { 0, 0, 0, 25, 60, 100 };
        time.setCompletion(completions[random() % 6]);
        if (chance(30))
            entry->getPriority()->setPriority(static_cast<int>(random() % 500));
        if (chance(25))
            entry->getSpent()->addSpent(
                hoursFromNow(200), OVDuration(static_cast<int>(1 + random() % 8) * 1800), 1);
        if (type == 'T') {
            // The entry joins the list only after this step, so it can depend on earlier tasks but
            // not on itself, and dependencies form no circle.
            if (!tasks.empty() && chance(30))
                TestPlan::dependOn(entry, tasks[random() % tasks.size()]);
            tasks.push_back(entry);
        }
        entries.push_back(entry);
    }
    if (!tasks.empty()) {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_EQ(t.plan.startSession(tasks[random() % tasks.size()]->getId(), 1), OVErrC_ok);
    }
    return OvPlanTest::planText(t.plan);
}

// One recalculation's entry passes as the plan's step runs them.
void runPasses(Diary& plan, int counter)
{
    // The priority order comes before the passes and the display order after them. A failed ASSERT
    // leaves only this function, so the calling test goes on.
    ASSERT_EQ(EntryPriority::updatePriorityOrder(plan), OVErrC_ok);
    for (int pass = 0; pass <= 5; ++pass)
        ASSERT_EQ(DiaryEntry::calculatePass(pass, plan, counter), OVErrC_ok) << "pass " << pass;
    ASSERT_EQ(
        EntryPriority::updateDisplayOrder(plan, plan.getSettings().getSortOrder()), OVErrC_ok);
}

std::vector<DiaryEntry*> entriesOf(const Diary& plan)
{
    std::vector<DiaryEntry*> out;
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        // A plan also holds objects that are not entries, such as time types and resources, and
        // the cast filters these out.
        if (auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i)))
            out.push_back(entry);
    }
    return out;
}

std::string dateText(const OVDate& date)
{
    // An invalid date becomes a dash, so it is told apart from every real time in the dump.
    return date.isValid() ? std::to_string(date.toTimeT()) : "-";
}

// Every calculated value of every entry, one line each.
std::string calculatedValues(const Diary& plan)
{
    std::string out;
    for (const DiaryEntry* entry : entriesOf(plan)) {
        const EntryTime& time = *entry->getTime();
        const EntryProperties& props = *entry->getProps();
        char priority[64];
        // Twelve significant digits fit easily into the buffer. Two priorities that differ only
        // beyond them count as equal in the comparison.
        std::snprintf(priority, sizeof priority, "%.12g", entry->getPriority()->getPriority());
        out += std::to_string(entry->getId()) + " " + entry->getCalcEntryType() + " "
            + dateText(time.getStartAfter()) + " " + time.getStartAfterNotes() + " "
            + dateText(time.getDue()) + " " + time.getDueNotes() + " " + priority + " "
            + entry->getPriority()->getPriorityNotes() + " "
            + std::to_string(entry->getPriority()->getDisplayOrder()) + " "
            + time.getTotalDuration().toText(true) + " " + time.getTotalRemaining().toText(true)
            + " " + std::to_string(time.getTotalCompletion()) + " "
            + entry->getSpent()->getTimeSpent().toText(true) + " "
            + std::to_string(entry->getDepend()->getActiveDepends()) + " "
            + std::to_string(props.getAlertState()) + " "
            + std::to_string(entry->getBaseline()->getState());
        for (int i = 0; i < props.getNotifyItemCount(); ++i)
            out += " [" + props.getNotifyItem(i).getMessage() + "]";
        out += "\n";
    }
    return out;
}

void checkParents(const Diary& plan)
{
    for (const DiaryEntry* entry : entriesOf(plan)) {
        if (entry->getChildCount() == 0)
            continue;
        SCOPED_TRACE(entry->getProps()->getTitle());
        // A parent's total is its own session plus the totals of its direct children. Each child's
        // total already contains its own children, so going deeper here would count time twice.
        OVDuration spent = entry->getSpent()->getSession().getTotalDuration();
        for (int i = 0; i < entry->getChildCount(); ++i) {
            const DiaryEntry* child = entry->getChild(i);
            spent += child->getSpent()->getTimeSpent();
            // Priority and alert level climb, so a parent may be higher than each of its children
            // but not lower than one of them.
            EXPECT_GE(entry->getPriority()->getPriority(), child->getPriority()->getPriority());
            EXPECT_GE(entry->getProps()->getAlertState(), child->getProps()->getAlertState());
        }
        EXPECT_EQ(entry->getSpent()->getTimeSpent(), spent);
    }
}

TEST(EntryCalculationProperty, RandomPlansKeepTheirTotalsAndCalculateAlike)
{
    const FixedClock clock(now);
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE(seed);
        const std::string text = randomPlanText(seed, 500);
        Diary first;
        Diary second;
        for (Diary* plan : { &first, &second }) {
            ASSERT_EQ(OvPlanTest::readPlan(*plan, text), OVErrC_ok);
            ASSERT_EQ(plan->expandDependencies(), OVErrC_ok);
            // A full run, then one that calculates only some entries in full.
            runPasses(*plan, 7);
            // The counter's last digit selects which ids get their turn, so 8 takes other entries
            // than 7 did. Values must stay consistent when calculated and skipped entries are
            // mixed.
            runPasses(*plan, 8);
        }
        checkParents(first);
        const std::string values = calculatedValues(first);
        // Both plans came from the same text, so a difference means that a result depends on
        // something outside the stored data.
        EXPECT_EQ(values, calculatedValues(second));
        // The plans are not trivial: alerts and priorities were found.
        EXPECT_NE(values.find("[OVERDUE: "), std::string::npos);
        EXPECT_NE(values.find("Dependant task"), std::string::npos);
    }
}

// A recalculation of a plan that nothing changed since the last one leaves
// every entry's whole state as it was: spent time, sessions, completions,
// appointments and dependencies included.
TEST(EntryCalculationProperty, RandomPlansRecalculateToAFixedPoint)
{
    const FixedClock clock(now);
    for (unsigned seed : { 4u, 5u }) {
        SCOPED_TRACE(seed);
        Diary plan;
        ASSERT_EQ(OvPlanTest::readPlan(plan, randomPlanText(seed, 200)), OVErrC_ok);
        // One person works on everything, so that the scheduler books time.
        auto* work = new TimeType();
        work->setName("Work");
        ASSERT_EQ(plan.addObject(work, &plan, "T", "", -1, ""), OVErrC_ok);
        ASSERT_EQ(plan.editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, false, work),
            OVErrC_ok);
        auto* person = new Resource();
        person->setName("Ann");
        ASSERT_EQ(plan.addObject(person, &plan, "R", "", -1, ""), OVErrC_ok);
        // Each entry gets the person and the time type directly, so none relies on inheriting them
        // from a parent.
        for (DiaryEntry* entry : entriesOf(plan)) {
            entry->getProps()->setResource(person->getId());
            entry->getProps()->setTimeType(work->getId());
        }
        // As the recalculation step runs them before it recalculates.
        ASSERT_EQ(plan.runEntryPasses(), OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        // The states are taken after the first recalculation, not before it, because that one may
        // still change the plan. Only the second has to leave everything alone.
        const std::vector<std::string> first = OvPlanTest::entryStates(plan);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        const OvPlanTest::StateDifferences d
            = OvPlanTest::compareStates(OvPlanTest::entryStates(plan), first);
        EXPECT_EQ(d.entries, 0u);
        // Each differing line is reported as its own failure, which shows the entry and value
        // concerned and not just a count.
        for (const std::string& line : d.lines)
            ADD_FAILURE() << line;
    }
}

} // namespace
