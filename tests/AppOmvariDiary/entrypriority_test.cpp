// Priorities: the start values and their notes, pushing onto prerequisites, the pass-5 steps, the
// plan's orders, and the whole-plan derivation against the depth-first one.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/prioritygraph.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/container/ovcalcpair.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/plantestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include <sys/resource.h>

namespace {

using namespace OvEntryTest;

// Due dates, start dates and booked slots below are given relative to this moment, which
// FixedClock makes the current time.
const OVDate now = utc(2024, 3, 13, 12);

// Pass 1, the dependency expansion and pass 4, entry by entry or at once.
void derive(TestPlan& t, bool wholePlan)
{
    // A failed ASSERT leaves only this function, not the test that called it. The expansion comes
    // first because priorities are pushed along the dependency lists that it fills.
    ASSERT_EQ(t.expand(), OVErrC_ok);
    // One walk for both jobs: it resets or calculates an entry before going on to its children, so
    // a parent's priority is known when its children are calculated.
    std::function<void(DiaryEntry*, bool)> visit = [&](DiaryEntry* entry, bool reset) {
        if (reset)
            entry->getPriority()->resetCalculated();
        else
            entry->getPriority()->calculate(t.plan);
        for (int i = 0; i < entry->getChildCount(); ++i)
            visit(entry->getChild(i), reset);
    };
    // The whole plan is reset before any entry is calculated. Calculating an entry also raises its
    // prerequisites, and a reset in the same walk could wipe a value already pushed onto a later
    // entry.
    for (int i = 0; i < t.plan.getTopEntryCount(); ++i)
        visit(t.plan.getTopEntry(i), true);
    if (wholePlan) {
        ASSERT_EQ(EntryPriority::derivePlan(t.plan), OVErrC_ok);
        return;
    }
    for (int i = 0; i < t.plan.getTopEntryCount(); ++i)
        visit(t.plan.getTopEntry(i), false);
}

// The parameter is passed to derive as wholePlan: false calculates entry by entry, true derives
// the plan at once. Both have to give the same values and notes.
class EntryPriorityBoth : public ::testing::TestWithParam<bool>
{
};

TEST_P(EntryPriorityBoth, StartValuesAndNotes)
{
    TestPlan t;
    DiaryEntry* parent = t.add("P");
    parent->getPriority()->setPriority(8);
    DiaryEntry* lower = t.add("Lower", parent);
    lower->getPriority()->setPriority(5);
    DiaryEntry* higher = t.add("Higher", parent);
    higher->getPriority()->setPriority(9);
    DiaryEntry* journal = t.add("Notes", nullptr, 'J');
    DiaryEntry* done = t.add("Done");
    done->getPriority()->setPriority(4);
    done->getTime()->setCompletion(100);
    derive(t, GetParam());

    // An entry starts from the larger of its own priority and its parent's: 5 under 8 becomes 8,
    // while 9 under 8 stays. The note names whichever side supplied the value.
    EXPECT_EQ(lower->getPriority()->getPriority(), 8);
    EXPECT_EQ(lower->getPriority()->getPriorityNotes(), "Parent task \"P\"");
    EXPECT_EQ(higher->getPriority()->getPriority(), 9);
    EXPECT_EQ(higher->getPriority()->getPriorityNotes(), "Own task priority.");
    // Journal entries and completed tasks get fixed negative values, whatever was entered. The 4
    // of the completed task plays no part, and both rank below open tasks.
    EXPECT_EQ(journal->getPriority()->getPriority(), -300);
    EXPECT_EQ(done->getPriority()->getPriority(), -200);
    EXPECT_EQ(done->getPriority()->getPriorityNotes(), "Task marked as complete.");
}

TEST_P(EntryPriorityBoth, DependantsPushTheirPriorityOntoPrerequisites)
{
    TestPlan t;
    DiaryEntry* a = t.add("A");
    DiaryEntry* b = t.add("B");
    a->getPriority()->setPriority(2);
    b->getPriority()->setPriority(5);
    // The first argument depends on the second, so priority flows from A to its prerequisite B.
    TestPlan::dependOn(a, b);
    derive(t, GetParam());
    // A offers B little more than 2, which is below B's own 5. An offer only ever raises a value,
    // so B and its note stay as they are.
    EXPECT_EQ(b->getPriority()->getPriority(), 5);
    EXPECT_EQ(b->getPriority()->getPriorityNotes(), "Own task priority.");

    a->getPriority()->setPriority(6);
    derive(t, GetParam());
    // A prerequisite is put one millionth above the task waiting for it, so it ranks just ahead: 6
    // becomes 6.000001, which beats the 5. Deriving twice on the same plan also shows that the
    // reset clears the earlier result.
    EXPECT_EQ(b->getPriority()->getPriority(), 6.000001);
    EXPECT_EQ(b->getPriority()->getPriorityNotes(),
        "Dependant task \"A\" ID " + std::to_string(a->getId()));
}

// Bool() supplies false and true, so each TEST_P above runs once for each way of deriving.
INSTANTIATE_TEST_SUITE_P(EntryByEntryAndWholePlan, EntryPriorityBoth, ::testing::Bool());

TEST(EntryPriority, NewTaskStoresZeroAndAnUnchangedValueTouchesNothing)
{
    TestPlan t;
    DiaryEntry* entry = t.add("Task");
    // A zero priority is written out in the stored text and not left away.
    EXPECT_NE(OvPlanTest::planText(t.plan).find("!pr!0\n"), std::string::npos);
    entry->getPriority()->setPriority(3);
    const int structure = t.plan.getLastStructureChange();
    const int update = entry->getLastUpdate();
    // Setting the value it already has must leave both counts alone, or an edit without effect
    // would make the plan look due for recalculation.
    entry->getPriority()->setPriority(3);
    EXPECT_EQ(t.plan.getLastStructureChange(), structure);
    EXPECT_EQ(entry->getLastUpdate(), update);
    // The entered value can be read back at once, with no derivation in between.
    EXPECT_EQ(entry->getPriority()->getPriority(), 3);
}

// A new priority is a change of the plan's structure at the entry's new
// change count: the recalculation sees it as due, and a background result
// computed before it does not count as current.
TEST(EntryPriority, NewValueMovesTheStructureChangeOn)
{
    TestPlan t;
    DiaryEntry* first = t.add("First");
    t.add("Second");
    const int structure = t.plan.getLastStructureChange();
    first->getPriority()->setPriority(7);
    EXPECT_GT(t.plan.getLastStructureChange(), structure);
    EXPECT_EQ(t.plan.getLastStructureChange(), first->getLastUpdate());
}

TEST(EntryPriority, FinishingStepsAndChildren)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* late = t.add("Late");
    late->getTime()->setDue(now - OVDuration(3600));
    DiaryEntry* waiting = t.add("Waiting");
    waiting->getTime()->setStartAfter(now + OVDuration(86400));
    DiaryEntry* parent = t.add("Parent");
    parent->getPriority()->setPriority(1);
    DiaryEntry* child = t.add("C", parent);
    child->getPriority()->setPriority(7.5);
    // The parent stands before its child in this list, because initCalculated is handed the parent
    // entry.
    for (DiaryEntry* entry : { late, waiting, parent, child })
        entry->getTime()->initCalculated(entry->getParentEntry(), t.plan, std::string());
    derive(t, true);
    // Here the child stands before the parent, because the parent takes over the finished priority
    // of its child: 7.5 over its own 1.
    for (DiaryEntry* entry : { late, waiting, child, parent })
        EXPECT_EQ(entry->getPriority()->finishPriority(), OVErrC_ok);
    // One hour past its due date gives 400, and a start date still a day away gives -100. These
    // steps replace the derived 0 of both tasks.
    EXPECT_EQ(late->getPriority()->getPriority(), 400);
    EXPECT_EQ(waiting->getPriority()->getPriority(), -100);
    EXPECT_EQ(parent->getPriority()->getPriority(), 7.5);
    EXPECT_EQ(parent->getPriority()->getPriorityNotes(), "Child task \"C\"");
    // The value without the step for being overdue is kept apart: it is still the 0 the task had
    // before.
    EXPECT_EQ(late->getPriority()->getNonDueEntryPriority(), 0);
}

TEST(EntryPriority, MustStartBegunAndStartedWorkSteps)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* mustStart = t.add("Must start");
    // The must-start passed a minute ago, which gives 300, one step below an overdue task.
    mustStart->getPlan()->setMustStart(now - OVDuration(60));
    DiaryEntry* begun = t.add("Begun");
    // The booked slot runs from an hour ago to an hour ahead, so the work has begun at the fixed
    // time.
    begun->getPlan()->editPlanned().addSlot(
        OVDateSlot(now - OVDuration(3600), now + OVDuration(3600)), 1);
    DiaryEntry* alongside = t.add("Alongside");
    alongside->getTime()->setDue(now + OVDuration(86400));
    alongside->getProps()->setResource(4);
    for (DiaryEntry* entry : { mustStart, begun, alongside }) {
        entry->getTime()->initCalculated(nullptr, t.plan, std::string());
        // The entered resource has to be taken over as the calculated one before the last step,
        // which looks at work already started by the same resource.
        entry->getProps()->calcResource(entry->getProps()->getOwnResource());
    }
    // Registers started work of resource 4 that is due in two days. The task of the same resource
    // is due in one. This has to stand in the plan before finishPriority runs.
    t.plan.addStartedDue(4, now + OVDuration(2 * 86400));
    for (DiaryEntry* entry : { mustStart, begun, alongside })
        EXPECT_EQ(entry->getPriority()->finishPriority(), OVErrC_ok);
    EXPECT_EQ(mustStart->getPriority()->getPriority(), 300);
    EXPECT_EQ(begun->getPriority()->getPriority(), 200);
    EXPECT_EQ(alongside->getPriority()->getPriority(), 100);
}

TEST(EntryPriority, OrderStepsAndDisplayOrders)
{
    // The step shrinks as the count grows, which keeps the orders below 0.1: 250 steps of 0.0001
    // make 0.025, and 9 steps of 0.01 make 0.09. Powers of ten below one are not exact in a
    // double, hence the tolerance.
    EXPECT_NEAR(EntryPriority::priorityStep(250), 0.0001, 1e-15);
    EXPECT_NEAR(EntryPriority::priorityStep(9), 0.01, 1e-15);

    TestPlan t;
    DiaryEntry* first = t.add("First");
    DiaryEntry* one = t.add("One", first);
    DiaryEntry* two = t.add("Two", first);
    DiaryEntry* second = t.add("Second");
    // Entries are numbered from zero in the order they are shown, the children directly after
    // their parent, so Second comes after both children of First.
    ASSERT_EQ(EntryPriority::updateDisplayOrder(t.plan, DiaryEntry::SortByTitle), OVErrC_ok);
    EXPECT_EQ(first->getPriority()->getDisplayOrder(), 0);
    EXPECT_EQ(one->getPriority()->getDisplayOrder(), 1);
    EXPECT_EQ(two->getPriority()->getDisplayOrder(), 2);
    EXPECT_EQ(second->getPriority()->getDisplayOrder(), 3);

    // Active entries get orders below 0.1, the highest priority the largest.
    second->getPriority()->setPriority(4);
    ASSERT_EQ(EntryPriority::updatePriorityOrder(t.plan), OVErrC_ok);
    EXPECT_EQ(first->getPriority()->getMaxChildPriority(), 0);
    // Second has no children, so its own priority counts as the maximum of its branch.
    EXPECT_EQ(second->getPriority()->getMaxChildPriority(), 4);
    EXPECT_GT(second->getPriority()->getPriorityOrder(), first->getPriority()->getPriorityOrder());
    EXPECT_LT(second->getPriority()->getPriorityOrder(), 0.1);
}

// --- The whole-plan derivation against the depth-first one ----------------------

// The depth-first pushing, written out as a recursion over the same graph.
void pushDepthFirst(PriorityGraph& g, int index, double value, bool flagged, int source, int from)
{
    PriorityGraph::Node& node = g.nodes[static_cast<size_t>(index)];
    // An offer is taken only if it beats the value by more than the node's order. With a value of
    // 3 and an order of 0.01, 3.000001 is refused and 3.02 taken. Complete nodes take nothing and
    // pass nothing on.
    if (node.complete || !(value > node.value + node.order))
        return;
    // Stored before going deeper, so that any later offer reaching this node is measured against
    // the new value.
    node.value = value;
    node.source = source;
    node.from = from;
    // A node with children hands the value on unchanged and stops there. Only leaves push along
    // their dependencies.
    if (!node.children.empty()) {
        // The direction matters once orders are in play: a slightly lower offer arriving first can
        // block a slightly higher one, so another visiting order may end with other values.
        for (size_t k = node.children.size(); k-- > 0;)
            pushDepthFirst(g, node.children[k], value, flagged, PriorityGraph::FromParent, index);
        return;
    }
    const double pushed = g.pushedValue(index, value, flagged);
    // The flag holds for the entry the push started from and is kept on the way down to children.
    // Past a dependency it is false.
    for (size_t k = node.depends.size(); k-- > 0;)
        pushDepthFirst(g, node.depends[k], pushed, false, PriorityGraph::FromDependant, index);
}

void deriveDepthFirst(PriorityGraph& g)
{
    // Parents have smaller indexes than their children, so a parent's value already stands when
    // its child chooses its start value below.
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        PriorityGraph::Node& node = g.nodes[i];
        if (!node.task || node.complete) {
            g.seed(static_cast<int>(i)); // fixed values: the same in both
            continue;
        }
        double value = node.own;
        int source = PriorityGraph::FromOwn;
        int from = -1;
        // Strictly greater: when parent and child have the same priority, the child's own value
        // counts as the source.
        if (node.parent >= 0 && g.nodes[static_cast<size_t>(node.parent)].value > value) {
            value = g.nodes[static_cast<size_t>(node.parent)].value;
            source = PriorityGraph::FromParent;
            from = node.parent;
        }
        // The start value has to pass the same check as any other offer, so an entry that an
        // earlier one has already raised higher keeps that value.
        pushDepthFirst(g, static_cast<int>(i), value, true, source, from);
    }
}

// A random plan: a forest in visiting order, leaves depending on later
// leaves (transitively closed, as the expansion leaves them), some complete.
PriorityGraph randomGraph(std::mt19937& random, int size, bool withOrders)
{
    PriorityGraph g;
    g.nodes.resize(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        PriorityGraph::Node& node = g.nodes[static_cast<size_t>(i)];
        // Priorities run from 0 to 5 only, so equal values are frequent. About one node in eight
        // is no task and one in seven is complete, and orders are 0, 0.01 or 0.02.
        node.own = static_cast<double>(random() % 6);
        node.task = random() % 8 != 0;
        node.complete = random() % 7 == 0;
        node.order = withOrders ? (random() % 3) * 0.01 : 0;
        if (i > 0 && random() % 3 == 0) {
            // A parent is picked among the earlier nodes, and dependencies below lead to later
            // ones. Each push therefore goes to a higher index, which keeps the graph free of
            // cycles and lets the recursion end.
            node.parent = static_cast<int>(random() % static_cast<unsigned>(i));
            g.nodes[static_cast<size_t>(node.parent)].children.push_back(i);
        }
    }
    std::vector<std::vector<bool>> reach(
        static_cast<size_t>(size), std::vector<bool>(static_cast<size_t>(size)));
    // Going backwards, the rows of all later nodes are already closed, so merging the row of each
    // direct prerequisite is enough. If 2 reaches 4 and 1 is given 2, then 1 gets 4 as well.
    for (int i = size; i-- > 0;) {
        if (!g.nodes[static_cast<size_t>(i)].children.empty())
            continue;
        for (int j = i + 1; j < size; ++j) {
            if (!g.nodes[static_cast<size_t>(j)].children.empty() || random() % 4 != 0)
                continue;
            reach[static_cast<size_t>(i)][static_cast<size_t>(j)] = true;
            for (int k = j + 1; k < size; ++k) {
                if (reach[static_cast<size_t>(j)][static_cast<size_t>(k)])
                    reach[static_cast<size_t>(i)][static_cast<size_t>(k)] = true;
            }
        }
        for (int j = i + 1; j < size; ++j) {
            // Complete nodes are left out of the lists only now. If 1 needs 2 and 2 needs 3, a
            // completed 2 disappears from the list of 1, but 3 stays in it. The lists come out in
            // ascending order.
            if (reach[static_cast<size_t>(i)][static_cast<size_t>(j)]
                && !g.nodes[static_cast<size_t>(j)].complete)
                g.nodes[static_cast<size_t>(i)].depends.push_back(j);
        }
    }
    return g;
}

void expectSameValues(const PriorityGraph& found, const PriorityGraph& expected)
{
    // The loop indexes both graphs by the same number, so a difference in size has to end the
    // check here.
    ASSERT_EQ(found.nodes.size(), expected.nodes.size());
    for (size_t i = 0; i < found.nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        // The doubles are compared exactly: both derivations must arrive at the same sums, not
        // merely close ones.
        EXPECT_EQ(found.nodes[i].value, expected.nodes[i].value);
        EXPECT_EQ(found.nodes[i].source, expected.nodes[i].source);
    }
}

TEST(PriorityGraph, DerivationGivesTheDepthFirstValuesOnRandomPlans)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Plans have 2 to 15 nodes. The graph is copied before derive runs, because deriving
        // writes the results into its nodes.
        PriorityGraph derived = randomGraph(random, 2 + static_cast<int>(random() % 14), true);
        PriorityGraph depthFirst = derived;
        derived.derive();
        deriveDepthFirst(depthFirst);
        expectSameValues(derived, depthFirst);
    }
}

// Settling each entry once gives the same values wherever the orders are zero.
TEST(PriorityGraph, SettlingOnceGivesTheDepthFirstValuesWithoutOrders)
{
    std::mt19937 random(77);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // With the orders at zero, no small rise is refused by the check in pushDepthFirst. Only
        // the values are compared here, not the sources.
        PriorityGraph settled = randomGraph(random, 2 + static_cast<int>(random() % 14), false);
        PriorityGraph depthFirst = settled;
        settled.deriveSettled();
        deriveDepthFirst(depthFirst);
        for (size_t i = 0; i < settled.nodes.size(); ++i)
            EXPECT_EQ(settled.nodes[i].value, depthFirst.nodes[i].value) << "node " << i;
    }
}

// A chain of tasks each depending on the next, with the ids ascending or
// descending along it, and each listing every task after it as the expansion
// does: every task one millionth above the one that depends on it.
PriorityGraph chain(int length, bool ascending, bool closed)
{
    PriorityGraph g;
    g.nodes.resize(static_cast<size_t>(length));
    // Maps a place in the chain to a node index. In a descending chain of four, place 0 is node 3
    // and place 3 is node 0.
    auto position = [&](int k) { return ascending ? k : length - 1 - k; };
    for (int k = 0; k + 1 < length; ++k) {
        std::vector<int>& depends = g.nodes[static_cast<size_t>(position(k))].depends;
        // A closed chain lists every later place, an open one just the next. Closed lists grow
        // with the square of the length: 600 tasks already hold 179,700 entries.
        for (int later = k + 1; later < (closed ? length : k + 2); ++later)
            depends.push_back(position(later));
        // In the descending case the places were added from the highest index down, and sorting
        // brings each list into ascending order, as in randomGraph.
        std::sort(depends.begin(), depends.end());
    }
    // Only the head of the chain has a priority, so any value found further along must have come
    // through the dependencies.
    g.nodes[static_cast<size_t>(position(0))].own = 3;
    return g;
}

void expectChainValues(const PriorityGraph& g, bool ascending, int length)
{
    // The expected value is built up by repeated addition, as the pushes do it. Multiplying the
    // step by k could round differently and fail the exact comparison.
    double expected = 3;
    for (int k = 0; k < length; ++k) {
        const int at = ascending ? k : length - 1 - k;
        // Ends at the first wrong value, because everything after it in the chain would be wrong
        // as well.
        ASSERT_EQ(g.nodes[static_cast<size_t>(at)].value, expected) << k;
        expected += PriorityGraph::DependStep;
    }
}

TEST(PriorityGraph, LongDependencyChainsAreDerived)
{
    for (bool ascending : { true, false }) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // The long chain is open, each task listing just the next, so its size is all that is
        // tested: the value has to travel through 10,000 nodes in turn.
        PriorityGraph direct = chain(10000, ascending, false);
        direct.derive();
        expectChainValues(direct, ascending, 10000);
        // Depth first, the full lists would take cubic work: settled once
        // instead, whether the plan has orders (one more task with its own)
        // or not.  600 tasks already take depth first a hundred times the
        // offers that the derivation allows before it settles instead.
        for (bool ordered : { false, true }) {
            PriorityGraph closed = chain(600, ascending, true);
            if (ordered) {
                // The extra node comes last and has no links. It gives the plan an order other
                // than zero without moving any index of the chain.
                closed.nodes.emplace_back();
                closed.nodes.back().order = 0.01;
            }
            closed.derive();
            expectChainValues(closed, ascending, 600);
        }
    }
}

// The same through a plan: its dependency expansion lists every later task.
TEST(EntryPriority, PlanWithADependencyChain)
{
    const int length = 1000;
    for (bool ascending : { true, false }) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        TestPlan t;
        std::vector<DiaryEntry*> tasks;
        for (int k = 0; k < length; ++k)
            tasks.push_back(t.add("Task " + std::to_string(k)));
        // Reversing the list, and not the titles, makes the dependencies run from the last task
        // added to the first.
        if (!ascending)
            std::reverse(tasks.begin(), tasks.end());
        // Only neighbours are linked here. The lists of all later tasks come from the expansion
        // inside derive.
        for (int k = 0; k + 1 < length; ++k)
            TestPlan::dependOn(tasks[static_cast<size_t>(k)], tasks[static_cast<size_t>(k + 1)]);
        tasks[0]->getPriority()->setPriority(3);
        derive(t, true);
        double expected = 3;
        for (int k = 0; k < length; ++k) {
            ASSERT_EQ(tasks[static_cast<size_t>(k)]->getPriority()->getPriority(), expected) << k;
            expected += PriorityGraph::DependStep;
        }
        // The second task is named after the head of the chain, which is Task 0, or Task 999 once
        // the list is reversed.
        EXPECT_EQ(tasks[1]->getPriority()->getPriorityNotes(),
            "Dependant task \"Task " + std::to_string(ascending ? 0 : length - 1) + "\" ID "
                + std::to_string(tasks[0]->getId()));
    }
}

// The process's peak resident size so far, in kilobytes.
long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this figure in kilobytes. It is a high-water mark that does not fall when memory
    // is freed, so a difference of two readings shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

// An entry id read from a file names the entry and sizes nothing: a plan
// holding the id 2^30 goes through every pass of a recalculation with
// tables the size of the plan (one by id would take 4 GB).
TEST(EntryPriority, AFarIdFromAFileIsRankedWithTablesOfThePlansSize)
{
    constexpr int farId = 1 << 30;
    TestPlan made;
    DiaryEntry* dependant = made.add("A");
    DiaryEntry* prerequisite = made.add("B");
    dependant->getPriority()->setPriority(6);
    TestPlan::dependOn(dependant, prerequisite);
    // The id changes after the dependency was made, so the link has to follow the entry to its new
    // id. The note checked at the end shows that it does.
    ASSERT_EQ(made.plan.changeObjectId(prerequisite, farId), OVErrC_ok);
    TestPlan t;
    // Writing the plan out and reading it into a second one makes the far id arrive through the
    // reader, as it would from a file.
    ASSERT_EQ(OvPlanTest::readPlan(t.plan, OvPlanTest::planText(made.plan)), OVErrC_ok);

    // Measured after reading, so just the expansion and the passes count towards the limit.
    const long before = peakKilobytes();
    ASSERT_EQ(t.expand(), OVErrC_ok);
    // The passes build on one another and run in ascending order.
    for (int pass = 0; pass <= 5; ++pass)
        ASSERT_EQ(DiaryEntry::calculatePass(pass, t.plan, 1), OVErrC_ok) << "pass " << pass;
    const DiaryEntry* far = t.plan.getEntry(farId);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->getPriority()->getPriorityNotes(),
        "Dependant task \"A\" ID " + std::to_string(dependant->getId()));
    // The limit of 100 MB leaves room for ordinary allocations and is still far below the 4 GB of
    // a table indexed by id.
    EXPECT_LT(peakKilobytes() - before, 100L * 1024);
}

TEST(PriorityGraph, ACycleLeftInTheListsEnds)
{
    // Each task waits for the next and the last for the first. A push adds a step at each
    // dependency, so the offer comes back to its start higher than it left and would be taken
    // again without end.
    PriorityGraph g;
    g.nodes.resize(3);
    g.nodes[0].depends = { 1 };
    g.nodes[1].depends = { 2 };
    g.nodes[2].depends = { 0 };
    g.nodes[0].own = 1;
    g.derive();
    // That derive returns at all is the main check. The exact values in a cycle are left open, and
    // only the push from node 0 having reached node 2 is asked for.
    EXPECT_GT(g.nodes[2].value, 1);
}

} // namespace
