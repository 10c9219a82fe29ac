// DependencySpread: one pass over the entries in dependency order, pushing dates along the lists.
#include "AppOmvariDiary/diary/entry/dependencyspread.h"

#include <utility>

namespace Omvari {

std::vector<int> dependencyOrder(const std::vector<DependencySpread::Node>& nodes)
{
    // Depth-first post-order with an explicit stack, so a long chain cannot
    // exhaust the thread's stack; the reversed post-order is the answer.
    const int count = static_cast<int>(nodes.size());
    std::vector<char> seen(nodes.size(), 0);
    std::vector<int> postOrder;
    postOrder.reserve(nodes.size());
    std::vector<std::pair<int, size_t>> stack; // node, next target to look at
    for (int root = 0; root < count; ++root) {
        if (seen[root])
            continue;
        seen[root] = 1;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const std::vector<int>& targets = nodes[node].targets;
            if (next < targets.size()) {
                const int target = targets[next++];
                if (target >= 0 && target < count && !seen[target]) {
                    seen[target] = 1;
                    stack.emplace_back(target, 0);
                }
                continue;
            }
            postOrder.push_back(node);
            stack.pop_back();
        }
    }
    return std::vector<int>(postOrder.rbegin(), postOrder.rend());
}

DependencySpread::DependencySpread(Direction direction)
    : m_direction(direction)
{
}

void DependencySpread::spreadAll(std::vector<Node>& nodes) const
{
    run(nodes, true, -1);
}

void DependencySpread::spreadFrom(std::vector<Node>& nodes, int seed) const
{
    if (seed >= 0 && seed < static_cast<int>(nodes.size()))
        run(nodes, false, seed);
}

OVDate DependencySpread::pushedDate(const Node& node) const
{
    if (!node.date.isValid())
        return node.date;
    return m_direction == Later ? node.date + node.step : node.date - node.step;
}

bool DependencySpread::takes(const Node& node, const OVDate& date) const
{
    if (m_direction == Later) {
        if (!(date > node.date || node.date.isInfinite()))
            return false;
        return node.limit.isInfinite() || !(date > node.limit);
    }
    if (!(date < node.date || node.date.isInfinite()))
        return false;
    return node.limit.isInfinite() || !(date < node.limit);
}

void DependencySpread::run(std::vector<Node>& nodes, bool wholePlan, int seed) const
{
    const int count = static_cast<int>(nodes.size());
    // An entry that received a date pushes to all its targets; an open leaf
    // of the whole-plan pass that received none pushes its own date to its
    // open targets only.
    std::vector<char> received(nodes.size(), 0);
    if (seed >= 0)
        received[seed] = 1;
    for (int position : dependencyOrder(nodes)) {
        const Node& node = nodes[position];
        if (!node.open)
            continue;
        const bool relay = received[position] != 0;
        if (!relay && !(wholePlan && node.leaf))
            continue;
        const OVDate date = pushedDate(node);
        if (!date.isValid())
            continue;
        for (int target : node.targets) {
            if (target < 0 || target >= count || target == position)
                continue;
            Node& receiver = nodes[target];
            if (!relay && !receiver.open)
                continue;
            received[target] = 1;
            if (takes(receiver, date)) {
                receiver.date = date;
                receiver.notes = node.pushNotes;
            }
        }
    }
}

} // namespace Omvari
