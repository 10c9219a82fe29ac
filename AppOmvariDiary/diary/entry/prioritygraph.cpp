// PriorityGraph: seeding, offers and the dependency-ordered pushing of priorities.
#include "AppOmvariDiary/diary/entry/prioritygraph.h"

#include <deque>

namespace Omvari {

bool PriorityGraph::offer(int index, double value, bool flagged, int source, int from)
{
    Node& node = nodes[static_cast<size_t>(index)];
    if (node.complete || !(value > node.value + node.order))
        return false;
    node.value = value;
    node.source = source;
    node.from = from;
    if (flagged) {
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
    if (node.complete) {
        node.value = CompleteValue;
        node.source = FromComplete;
        node.from = -1;
        return;
    }
    double value = node.own;
    int source = FromOwn;
    if (node.parent >= 0 && nodes[static_cast<size_t>(node.parent)].value > value) {
        value = nodes[static_cast<size_t>(node.parent)].value;
        source = FromParent;
    }
    offer(index, value, true, source, source == FromParent ? node.parent : -1);
}

void PriorityGraph::pushFrom(int index)
{
    const Node& node = nodes[static_cast<size_t>(index)];
    if (!node.hasFlagged && !node.hasPlain)
        return;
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
    if (node.depends.empty())
        return;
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
    for (size_t k = node.depends.size(); k-- > 0;)
        offer(node.depends[k], pushed, false, FromDependant, index);
}

void PriorityGraph::derive()
{
    const int count = static_cast<int>(nodes.size());
    for (int i = 0; i < count; ++i)
        seed(i);

    // Dependency order: a node is settled once everything that pushes onto
    // it has been.
    std::vector<int> waiting(nodes.size(), 0);
    for (const Node& node : nodes) {
        const std::vector<int>& targets = node.children.empty() ? node.depends : node.children;
        for (int target : targets)
            ++waiting[static_cast<size_t>(target)];
    }
    std::deque<int> ready;
    for (int i = 0; i < count; ++i) {
        if (waiting[static_cast<size_t>(i)] == 0)
            ready.push_back(i);
    }
    std::vector<bool> settled(nodes.size(), false);
    auto settle = [&](int index) {
        settled[static_cast<size_t>(index)] = true;
        pushFrom(index);
        const Node& node = nodes[static_cast<size_t>(index)];
        const std::vector<int>& targets = node.children.empty() ? node.depends : node.children;
        for (int target : targets) {
            if (--waiting[static_cast<size_t>(target)] == 0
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
        while (next < count && settled[static_cast<size_t>(next)])
            ++next;
        if (next == count)
            break;
        settle(next);
    }
}

} // namespace Omvari
