// DependencySpread: one pass over the entries in dependency order, pushing dates along the lists.
#include "AppOmvariDiary/diary/entry/dependencyspread.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Omvari {

std::vector<int> dependencyOrder(
    const std::vector<DependencySpread::Node>& nodes, const IdPositions& positions)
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
            const std::vector<int>* targets = nodes[node].targets;
            const size_t size = targets ? targets->size() : 0;
            int unseen = -1;
            while (next < size && unseen < 0) {
                const int target = positions.find((*targets)[next++]);
                if (target >= 0 && target < count && !seen[target])
                    unseen = target;
            }
            if (unseen >= 0) {
                seen[unseen] = 1;
                stack.emplace_back(unseen, 0);
                continue;
            }
            postOrder.push_back(node);
            stack.pop_back();
        }
    }
    return std::vector<int>(postOrder.rbegin(), postOrder.rend());
}

namespace {

// A date as one number in the order of the date comparisons, for the inner
// loop; unset and null dates are told apart by their kind.
struct DateKey
{
    enum Kind { Set, Unset, Null };

    explicit DateKey(const OVDate& date)
    {
        if (date.isInfinite()) {
            kind = Unset;
        } else if (date.isNull()) {
            kind = Null;
        } else {
            value = ((std::int64_t(date.getYear()) * 400 + date.getDayOfYear()) * 86400
                        + date.getSeconds())
                    * 1000000
                + date.getMicro();
        }
    }

    Kind kind = Set;
    std::int64_t value = 0;
};

} // namespace

DependencySpread::DependencySpread(Direction direction)
    : m_direction(direction)
{
}

void DependencySpread::spreadAll(std::vector<Node>& nodes, const IdPositions& positions) const
{
    run(nodes, positions, true, -1);
}

void DependencySpread::spreadFrom(
    std::vector<Node>& nodes, const IdPositions& positions, int seed) const
{
    if (seed >= 0 && seed < static_cast<int>(nodes.size()))
        run(nodes, positions, false, seed);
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

void DependencySpread::run(
    std::vector<Node>& nodes, const IdPositions& positions, bool wholePlan, int seed) const
{
    const int count = static_cast<int>(nodes.size());
    const bool later = m_direction == Later;
    // Narrower means later for start-after dates, earlier for due dates.
    const auto narrower = [later](std::int64_t a, std::int64_t b) { return later ? a > b : a < b; };
    std::vector<DateKey> current;
    std::vector<DateKey> limit;
    current.reserve(nodes.size());
    limit.reserve(nodes.size());
    for (const Node& node : nodes) {
        current.emplace_back(node.date);
        limit.emplace_back(node.limit);
    }
    // The node whose pushed date a node took last, and what each node
    // pushed; a node's date and notes are settled when its turn comes, after
    // every node that pushes it, and once more at the end for the nodes a
    // cycle pushed after their turn.
    std::vector<int> takenFrom(nodes.size(), -1);
    std::vector<OVDate> pushedBy(nodes.size());
    const auto settle = [&](int position) {
        if (takenFrom[position] < 0)
            return;
        nodes[position].date = pushedBy[takenFrom[position]];
        nodes[position].notes = nodes[takenFrom[position]].pushNotes;
    };
    // An entry that received a date pushes to all its targets; an open leaf
    // of the whole-plan pass that received none pushes its own date to its
    // open targets only.
    std::vector<char> received(nodes.size(), 0);
    if (seed >= 0)
        received[seed] = 1;
    for (int position : dependencyOrder(nodes, positions)) {
        settle(position);
        const Node& node = nodes[position];
        if (!node.open || !node.targets)
            continue;
        const bool relay = received[position] != 0;
        if (!relay && !(wholePlan && node.leaf))
            continue;
        const OVDate date = pushedDate(node);
        if (!date.isValid())
            continue;
        pushedBy[position] = date;
        const DateKey pushed(date);
        for (int id : *node.targets) {
            const int target = positions.find(id);
            if (target < 0 || target >= count || target == position)
                continue;
            if (!relay && !nodes[target].open)
                continue;
            received[target] = 1;
            DateKey& at = current[target];
            const DateKey& bound = limit[target];
            const bool narrows = at.kind == DateKey::Unset
                || (at.kind == DateKey::Set && narrower(pushed.value, at.value));
            const bool within = bound.kind != DateKey::Set || !narrower(pushed.value, bound.value);
            if (narrows && within) {
                at = pushed;
                takenFrom[target] = position;
            }
        }
    }
    for (int position = 0; position < count; ++position)
        settle(position);
}

} // namespace Omvari
