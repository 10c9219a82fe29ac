// PriorityGraph: seeding, offers and the dependency-ordered pushing of priorities.
#include "AppOmvariDiary/diary/entry/prioritygraph.h"

#include <cstddef>
#include <deque>
#include <tuple>

namespace Omvari {

// A taken value replaces the current one, so each success moves the bar: at value 5 with order 2,
// 7 is refused, 7.5 is taken, and the next must exceed 9.5. A complete node refuses everything,
// which keeps its fixed value.
bool PriorityGraph::offer(int index, double value, bool flagged, int source, int from)
{
    Node& node = nodes[static_cast<size_t>(index)];
    if (node.complete || !(value > node.value + node.order))
        return false;
    node.value = value;
    node.source = source;
    node.from = from;
    if (flagged) {
        // The highest is kept apart from value because a negative order lets a lower value in: at
        // 5 with order -1, 4.5 is taken and value drops, while flagged stays 5.
        if (!node.hasFlagged || value > node.flagged)
            node.flagged = value;
        node.hasFlagged = true;
    } else {
        if (!node.hasPlain || value > node.plain)
            node.plain = value;
        node.hasPlain = true;
    }
    return true;
}

// A set dependIds wins even when its list is empty; depends is then ignored.
size_t PriorityGraph::dependCount(const Node& node) const
{
    return node.dependIds ? node.dependIds->size() : node.depends.size();
}

// Ids are looked up on every call, so indexOfId must be filled before any derivation that uses
// dependIds.
int PriorityGraph::dependAt(const Node& node, size_t k) const
{
    if (!node.dependIds)
        return node.depends[k];
    return indexOfId.find((*node.dependIds)[k]);
}

// Children hide a node's own prerequisites: a parent passes values down only, and the leaves below
// push onto theirs.
size_t PriorityGraph::targetCount(const Node& node) const
{
    return node.children.empty() ? dependCount(node) : node.children.size();
}

int PriorityGraph::targetAt(const Node& node, size_t k) const
{
    return node.children.empty() ? dependAt(node, k) : node.children[k];
}

// With value 5 and order 2, a flagged push gives 7.000001 and a plain one 5.000001.
double PriorityGraph::pushedValue(int index, double value, bool flagged) const
{
    double pushed = value + DependStep;
    if (flagged)
        pushed += nodes[static_cast<size_t>(index)].order;
    return pushed;
}

void PriorityGraph::seed(int index)
{
    Node& node = nodes[static_cast<size_t>(index)];
    if (!node.task) {
        // The fixed value is where such an entry starts, not a raise: a
        // value its parent passed down already stays.
        if (node.value == ResetValue)
            node.value = NonTaskValue;
        return;
    }
    // No offer is made here, so hasFlagged and hasPlain stay false and pushFrom passes nothing on
    // from a complete task.
    if (node.complete) {
        node.value = CompleteValue;
        node.source = FromComplete;
        node.from = -1;
        return;
    }
    double value = node.own;
    int source = FromOwn;
    // Relies on parents standing before their children in nodes, so that the parent has its start
    // value by now.
    if (node.parent >= 0 && nodes[static_cast<size_t>(node.parent)].value > value) {
        value = nodes[static_cast<size_t>(node.parent)].value;
        source = FromParent;
    }
    // The offer can fail: own 3 with order 4 does not exceed the reset value plus 4, so the node
    // keeps ResetValue and has nothing to pass on until some later offer is taken.
    offer(index, value, true, source, source == FromParent ? node.parent : -1);
}

void PriorityGraph::pushFrom(int index)
{
    const Node& node = nodes[static_cast<size_t>(index)];
    if (!node.hasFlagged && !node.hasPlain)
        return;
    // The second offer is no higher than the first, so only a child with a negative order can take
    // it after the first.
    if (!node.children.empty()) {
        // Higher value first; on a tie the flagged one, which pushes further.
        const bool flaggedFirst = node.hasFlagged && (!node.hasPlain || node.flagged >= node.plain);
        for (size_t k = node.children.size(); k-- > 0;) {
            const int child = node.children[k];
            if (flaggedFirst) {
                offer(child, node.flagged, true, FromParent, index);
                if (node.hasPlain)
                    offer(child, node.plain, false, FromParent, index);
            } else {
                offer(child, node.plain, false, FromParent, index);
                if (node.hasFlagged)
                    offer(child, node.flagged, true, FromParent, index);
            }
        }
        return;
    }
    if (dependCount(node) == 0)
        return;
    // Both kinds shrink to one offer, the higher after raising: flagged 5 with order 2 gives
    // 7.000001 and beats plain 6, which gives 6.000001. It goes out unflagged, so the receiver's
    // own order is not added when it pushes further.
    double pushed = 0;
    bool any = false;
    if (node.hasFlagged) {
        pushed = pushedValue(index, node.flagged, true);
        any = true;
    }
    if (node.hasPlain) {
        const double plain = pushedValue(index, node.plain, false);
        if (!any || plain > pushed)
            pushed = plain;
    }
    for (size_t k = dependCount(node); k-- > 0;) {
        const int target = dependAt(node, k);
        if (target >= 0)
            offer(target, pushed, false, FromDependant, index);
    }
}

void PriorityGraph::deriveSettled()
{
    const int count = static_cast<int>(nodes.size());
    for (int i = 0; i < count; ++i)
        seed(i);

    // Dependency order: a node is settled once everything that pushes onto
    // it has been.
    std::vector<int> waiting(nodes.size(), 0);
    // Counts incoming links, a target listed twice counting twice. settle walks the same targets
    // through targetCount and targetAt, so the counts come down to exactly zero.
    for (const Node& node : nodes) {
        for (size_t k = 0; k < targetCount(node); ++k) {
            const int target = targetAt(node, k);
            if (target >= 0)
                ++waiting[static_cast<size_t>(target)];
        }
    }
    std::deque<int> ready;
    for (int i = 0; i < count; ++i) {
        if (waiting[static_cast<size_t>(i)] == 0)
            ready.push_back(i);
    }
    std::vector<bool> settled(nodes.size(), false);
    auto settle = [&](int index) {
        // Marked before the targets are walked, so that a node depending on itself is not queued
        // again when its own count reaches zero.
        settled[static_cast<size_t>(index)] = true;
        pushFrom(index);
        const Node& node = nodes[static_cast<size_t>(index)];
        for (size_t k = 0; k < targetCount(node); ++k) {
            const int target = targetAt(node, k);
            // The decrement must run for settled targets too, so it stands before the settled
            // test; the test for -1 comes first to guard the index.
            if (target >= 0 && --waiting[static_cast<size_t>(target)] == 0
                && !settled[static_cast<size_t>(target)])
                ready.push_back(target);
        }
    };
    // A cycle that the dependency expansion left in the lists: its first
    // entry in visiting order passes on what it has once, so the derivation
    // ends instead of raising the cycle for ever.
    int next = 0;
    for (;;) {
        while (!ready.empty()) {
            const int index = ready.front();
            ready.pop_front();
            settle(index);
        }
        // next only moves forward, as settled entries stay settled, so all these scans together
        // pass over the nodes once.
        while (next < count && settled[static_cast<size_t>(next)])
            ++next;
        if (next == count)
            break;
        // With A and B depending on each other, both wait at 1 and neither is ready. Settling A
        // frees B; what B then pushes may still raise A, but A does not pass it on.
        settle(next);
    }
}

bool PriorityGraph::deriveDepthFirst(long budget)
{
    // The recursion of pushing, on a stack of its own: chains may be long.
    struct Frame
    {
        int node; // whose children or prerequisites are offered the value
        double value;
        bool flagged;
        bool children; // children, else prerequisites
        size_t next; // targets left, taken from the last to the first
    };
    std::vector<Frame> stack;
    long offers = 0;
    // False means only that the budget ran out; a refused offer returns true, yet counts too. The
    // budget is also what stops a cycle whose values keep rising.
    auto push = [&](int index, double value, bool flagged, int source, int from) {
        if (++offers > budget)
            return false;
        Node& node = nodes[static_cast<size_t>(index)];
        if (node.complete || !(value > node.value + node.order))
            return true;
        node.value = value;
        node.source = source;
        node.from = from;
        // Children get the value and its flag unchanged. For prerequisites the raise is worked out
        // once here, and the flag is dropped so that the order counts for one link only.
        if (!node.children.empty())
            stack.push_back({ index, value, flagged, true, node.children.size() });
        else if (dependCount(node) > 0)
            stack.push_back(
                { index, pushedValue(index, value, flagged), false, false, dependCount(node) });
        return true;
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        const Node& node = nodes[i];
        if (!node.task || node.complete) {
            seed(index);
            continue;
        }
        // Chooses the start as seed does, but hands it to push, so that it counts against the
        // budget and gets a frame.
        double value = node.own;
        int source = FromOwn;
        int from = -1;
        if (node.parent >= 0 && nodes[static_cast<size_t>(node.parent)].value > value) {
            value = nodes[static_cast<size_t>(node.parent)].value;
            source = FromParent;
            from = node.parent;
        }
        if (!push(index, value, true, source, from))
            return false;
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == 0) {
                stack.pop_back();
                continue;
            }
            --top.next;
            // Copied because push may grow the stack, which would leave top dangling. next is
            // lowered first, so the copy holds the index of the target to serve.
            const Frame frame = top;
            const Node& pusher = nodes[static_cast<size_t>(frame.node)];
            const int target
                = frame.children ? pusher.children[frame.next] : dependAt(pusher, frame.next);
            if (target < 0)
                continue;
            if (!push(target, frame.value, frame.flagged,
                    frame.children ? FromParent : FromDependant, frame.node))
                return false;
        }
    }
    return true;
}

void PriorityGraph::derive()
{
    long edges = 0;
    bool ordered = false;
    for (const Node& node : nodes) {
        edges += static_cast<long>(node.children.size() + dependCount(node));
        ordered = ordered || node.order != 0;
    }
    // Without orders every value is taken exactly when it is higher, and
    // settling once gives the depth-first values directly.
    if (!ordered) {
        deriveSettled();
        return;
    }
    // Value, source and from are enough to restore: the depth-first pass never calls offer, so the
    // flagged and plain fields are still untouched when deriveSettled starts.
    std::vector<std::tuple<double, int, int>> start;
    start.reserve(nodes.size());
    for (const Node& node : nodes)
        start.emplace_back(node.value, node.source, node.from);
    // For 100 nodes and 300 links the budget is 2 * 400 + 1000 = 1800 offers.
    if (deriveDepthFirst(2 * (static_cast<long>(nodes.size()) + edges) + 1000))
        return;
    for (size_t i = 0; i < nodes.size(); ++i)
        std::tie(nodes[i].value, nodes[i].source, nodes[i].from) = start[i];
    deriveSettled();
}

} // namespace Omvari
