// Date spread along dependency lists: one pass in dependency order against the plain recursion.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/entry/dependencyspread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using namespace OvEntryTest;
using Node = DependencySpread::Node;

// The plain recursion: a pushed date is taken when it narrows, and an open
// entry that received a date pushes its own date to every target, whether
// it took the date or not.  Its cost grows with the number of paths.
void recursiveApply(const DependencySpread& spread, std::vector<Node>& nodes, int at,
    const OVDate& date, const std::string& notes)
{
    if (!date.isValid())
        return;
    Node& node = nodes[at];
    if (spread.takes(node, date)) {
        node.date = date;
        node.notes = notes;
    }
    if (!node.open)
        return;
    const OVDate next = spread.pushedDate(node);
    const std::string nextNotes = node.pushNotes;
    for (int target : *node.targets)
        recursiveApply(spread, nodes, target, next, nextNotes);
}

// The whole-plan pass of the recursion: each open leaf, in visit order,
// pushes its date to its open targets.
void recursivePass(
    const DependencySpread& spread, std::vector<Node>& nodes, const std::vector<int>& visitOrder)
{
    for (int at : visitOrder) {
        const Node& node = nodes[at];
        if (!node.leaf || !node.open || node.targets->empty())
            continue;
        const OVDate next = spread.pushedDate(node);
        if (!next.isValid())
            continue;
        const std::string notes = node.pushNotes;
        for (int target : *node.targets) {
            if (nodes[target].open)
                recursiveApply(spread, nodes, target, next, notes);
        }
    }
}

// Nodes whose ids are their positions, with the lists they push along.
struct Graph
{
    std::vector<Node> nodes;
    std::vector<std::vector<int>> lists;
    IdPositions positions;

    // Points every node at its list; after each copy of the graph.
    void link()
    {
        std::vector<int> ids(nodes.size());
        std::iota(ids.begin(), ids.end(), 0);
        positions = IdPositions(ids);
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i].targets = &lists[i];
    }
};

// A random acyclic graph of up to 12 entries: dates on a few days or unset,
// steps of whole hours, some complete entries and groups.
Graph randomGraph(std::mt19937& random)
{
    const int count = 2 + static_cast<int>(random() % 11);
    std::vector<int> rank(static_cast<size_t>(count));
    std::iota(rank.begin(), rank.end(), 0);
    std::shuffle(rank.begin(), rank.end(), random);
    Graph graph;
    graph.nodes.resize(static_cast<size_t>(count));
    graph.lists.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Node& node = graph.nodes[i];
        std::vector<int>& targets = graph.lists[i];
        // One draw a statement: the order of a call's arguments is the compiler's.
        const auto day = 1 + random() % 4;
        node.date = random() % 5 == 0 ? OVDate::infinite() : utc(2026, 6, day, 8 + random() % 4);
        node.notes = "own " + std::to_string(i);
        node.step = hours(random() % 30);
        node.limit = OVDate::infinite();
        node.open = random() % 5 != 0;
        node.leaf = random() % 6 != 0;
        node.pushNotes = "from " + std::to_string(i);
        for (int j = 0; j < count; ++j) {
            if (rank[j] > rank[i] && random() % 3 == 0)
                targets.push_back(j);
        }
        std::shuffle(targets.begin(), targets.end(), random);
    }
    graph.link();
    return graph;
}

std::vector<OVDate> datesOf(const std::vector<Node>& nodes)
{
    std::vector<OVDate> dates;
    for (const Node& node : nodes)
        dates.push_back(node.date);
    return dates;
}

TEST(DependencySpread, OnePassGivesTheDatesOfTheRecursion)
{
    std::mt19937 random(2718);
    for (int round = 0; round < 3000; ++round) {
        const Graph graph = randomGraph(random);
        std::vector<int> visitOrder(graph.nodes.size());
        std::iota(visitOrder.begin(), visitOrder.end(), 0);
        std::shuffle(visitOrder.begin(), visitOrder.end(), random);
        for (auto direction : { DependencySpread::Later, DependencySpread::Earlier }) {
            const DependencySpread spread(direction);
            Graph expected = graph;
            expected.link();
            recursivePass(spread, expected.nodes, visitOrder);
            Graph actual = graph;
            actual.link();
            spread.spreadAll(actual.nodes, actual.positions);
            ASSERT_EQ(datesOf(actual.nodes), datesOf(expected.nodes)) << "round " << round;

            // From one entry whose date was just pushed.
            const int seed = static_cast<int>(random() % graph.nodes.size());
            const OVDate pushed = utc(2026, 6, 2, 12);
            Graph fromExpected = graph;
            fromExpected.link();
            recursiveApply(spread, fromExpected.nodes, seed, pushed, "pushed");
            Graph fromActual = graph;
            fromActual.link();
            Node& self = fromActual.nodes[seed];
            if (spread.takes(self, pushed))
                self.date = pushed;
            if (self.open)
                spread.spreadFrom(fromActual.nodes, fromActual.positions, seed);
            ASSERT_EQ(datesOf(fromActual.nodes), datesOf(fromExpected.nodes)) << "round " << round;
        }
    }
}

TEST(DependencySpread, LimitsOfTheReceiversAsTheRecursionHasThem)
{
    // Two layers: open leaves push once each to receivers that push nothing,
    // so every receiver sees the same dates in both walks, limits included.
    std::mt19937 random(1618);
    for (int round = 0; round < 2000; ++round) {
        const int senders = 1 + static_cast<int>(random() % 4);
        const int receivers = 1 + static_cast<int>(random() % 4);
        Graph graph;
        graph.nodes.resize(static_cast<size_t>(senders + receivers));
        graph.lists.resize(graph.nodes.size());
        for (int i = 0; i < senders + receivers; ++i) {
            Node& node = graph.nodes[i];
            const auto day = 1 + random() % 3;
            node.date
                = random() % 4 == 0 ? OVDate::infinite() : utc(2026, 6, day, 8 + random() % 8);
            node.step = hours(random() % 12);
            node.pushNotes = "from " + std::to_string(i);
            if (i >= senders) {
                node.open = random() % 3 != 0;
                node.leaf = false;
                if (random() % 2 == 0) {
                    const auto limitDay = 1 + random() % 3;
                    node.limit = utc(2026, 6, limitDay, random() % 24);
                }
                continue;
            }
            for (int j = senders; j < senders + receivers; ++j) {
                if (random() % 2 == 0)
                    graph.lists[i].push_back(j);
            }
        }
        graph.link();
        std::vector<int> visitOrder(graph.nodes.size());
        std::iota(visitOrder.begin(), visitOrder.end(), 0);
        std::shuffle(visitOrder.begin(), visitOrder.end(), random);
        for (auto direction : { DependencySpread::Later, DependencySpread::Earlier }) {
            const DependencySpread spread(direction);
            Graph expected = graph;
            expected.link();
            recursivePass(spread, expected.nodes, visitOrder);
            Graph actual = graph;
            actual.link();
            spread.spreadAll(actual.nodes, actual.positions);
            ASSERT_EQ(datesOf(actual.nodes), datesOf(expected.nodes)) << "round " << round;
        }
    }
}

TEST(DependencySpread, NotesNameTheEntryWhoseEndGaveTheDate)
{
    // a (9:00 + 2 h) and b (8:00 + 1 h) both push c; a's end is later.
    Graph graph;
    graph.nodes.resize(3);
    graph.lists = { { 2 }, { 2 }, {} };
    graph.link();
    std::vector<Node>& nodes = graph.nodes;
    nodes[0].date = utc(2026, 6, 1, 9);
    nodes[0].step = hours(2);
    nodes[0].pushNotes = "from a";
    nodes[1].date = utc(2026, 6, 1, 8);
    nodes[1].step = hours(1);
    nodes[1].pushNotes = "from b";
    nodes[2].date = OVDate::infinite();
    nodes[2].notes = "own";
    for (Node& node : nodes)
        node.limit = OVDate::infinite();
    DependencySpread(DependencySpread::Later).spreadAll(nodes, graph.positions);
    EXPECT_EQ(nodes[2].date, utc(2026, 6, 1, 11));
    EXPECT_EQ(nodes[2].notes, "from a");
}

TEST(DependencySpread, LimitsUnsetDatesAndCyclesEndTheSpread)
{
    const DependencySpread later(DependencySpread::Later);
    Node repeating;
    repeating.date = utc(2026, 6, 5);
    repeating.limit = utc(2026, 6, 10);
    EXPECT_TRUE(later.takes(repeating, utc(2026, 6, 10)));
    EXPECT_FALSE(later.takes(repeating, utc(2026, 6, 12)));
    EXPECT_FALSE(later.takes(repeating, utc(2026, 6, 4)));
    const DependencySpread earlier(DependencySpread::Earlier);
    repeating.limit = utc(2026, 6, 1);
    EXPECT_TRUE(earlier.takes(repeating, utc(2026, 6, 1)));
    EXPECT_FALSE(earlier.takes(repeating, utc(2026, 5, 30)));

    // An unset date moved by a step stays unset and is never pushed.
    Node unset;
    unset.date = OVDate::infinite();
    unset.step = hours(5);
    EXPECT_TRUE(later.pushedDate(unset).isInfinite());

    // A circle that slipped past the expansion: every entry settled once.
    Graph circle;
    circle.nodes.resize(3);
    circle.lists = { { 1, 0 }, { 2, 1 }, { 0, 2 } };
    circle.link();
    for (Node& node : circle.nodes) {
        node.date = utc(2026, 6, 1, 9);
        node.step = hours(1);
    }
    later.spreadAll(circle.nodes, circle.positions);
    for (const Node& node : circle.nodes)
        EXPECT_TRUE(node.date.isValid());

    // Ids far apart are found as well as close ones.
    const IdPositions sparse({ 7, 2000000000, -5 });
    EXPECT_EQ(sparse.find(2000000000), 1);
    EXPECT_EQ(sparse.find(-5), 2);
    EXPECT_EQ(sparse.find(8), -1);
    const IdPositions dense({ 10, 12, 11 });
    EXPECT_EQ(dense.find(12), 1);
    EXPECT_EQ(dense.find(9), -1);
    EXPECT_EQ(dense.find(13), -1);
}

} // namespace
