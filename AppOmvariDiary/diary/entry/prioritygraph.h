// PriorityGraph: the derivation of priorities over a whole plan, each entry settled once.
#pragma once

#include "AppOmvariDiary/diary/entry/idpositions.h"

#include <cstddef>
#include <vector>

namespace Omvari {

// Derived priorities start from each entry's own (or its parent's, when
// higher), are passed down to children unchanged and pushed, raised by one
// millionth, onto every open entry that a leaf depends on.  A value is taken
// only when it exceeds the receiver's value plus its priority order, so with
// orders the result depends on the order in which values arrive.
//
// derive pushes depth first, entry by entry, as long as that stays within a
// budget of offers proportional to the size of the plan: that order decides
// every tie.  A long dependency chain, whose prerequisites depth-first
// pushing would settle over and over again (cubic work), goes over the
// budget; the derivation then starts again and settles every entry once, in
// dependency order, each passing on only the highest value it took.  Where
// priority orders are zero the two give the same values, and a plan without
// orders is settled once straight away (of two equal values pushed onto one
// entry, the notes may then name the other dependant).  With orders, a value
// arriving within the receiver's order of another is compared with the
// highest one rather than with whichever came first.
class PriorityGraph
{
public:
    // Where a derived value came from.
    enum Source {
        FromPass, // not set in this derivation: notes stay
        FromOwn, // "Own task priority."
        FromComplete, // "Task marked as complete."
        FromParent, // the parent notes of node `from`
        FromDependant // the dependant notes of node `from`
    };

    // The value every entry starts the derivation with.
    static constexpr double ResetValue = -1e-12;
    static constexpr double NonTaskValue = -300;
    static constexpr double CompleteValue = -200;
    // Added to a value pushed onto a prerequisite.
    static constexpr double DependStep = 0.000001;

    struct Node
    {
        // Inputs
        double own = 0; // the entered priority
        double order = 0; // the priority order
        bool task = true; // a task or an appointment
        bool complete = false;
        int parent = -1; // node index; -1 for a top-level entry
        std::vector<int> children; // node indexes, in child order
        std::vector<int> depends; // node indexes of the open prerequisites of a leaf
        // Instead of depends: the prerequisites' entry ids, through indexOfId
        // (a plan's expanded lists are long; they are read, not copied).
        const std::vector<int>* dependIds = nullptr;
        // Results
        double value = ResetValue; // the derived priority
        int source = FromPass;
        int from = -1; // the node a FromParent or FromDependant value came from
        // Work: the highest values taken with and without the order flag
        bool hasFlagged = false;
        bool hasPlain = false;
        double flagged = 0;
        double plain = 0;
    };

    // Nodes in visiting order: every parent before its children.
    std::vector<Node> nodes;
    // The node index of each entry id that dependIds name; -1 for none.
    // Sized by the number of nodes, whatever the ids a file holds.
    IdPositions indexOfId;

    // Depth first within the budget, else settled once (above).
    void derive();
    // Depth first, entry by entry; false, with the nodes part-way, once more
    // than budget offers were made.
    bool deriveDepthFirst(long budget);
    // Seeds every node in order, then pushes in dependency order.
    void deriveSettled();
    // One node's start value, as the depth-first derivation takes it.
    void seed(int index);
    // Offers a value to a node; true when taken.
    bool offer(int index, double value, bool flagged, int source, int from);
    // The value a leaf pushes onto its prerequisites after taking value.
    double pushedValue(int index, double value, bool flagged) const;

private:
    std::size_t dependCount(const Node& node) const;
    // The node index of the k-th prerequisite; -1 when it is not in the graph.
    int dependAt(const Node& node, std::size_t k) const;
    // The children of a node with children, else its prerequisites.
    std::size_t targetCount(const Node& node) const;
    int targetAt(const Node& node, std::size_t k) const;
    // Passes a settled node's values on to its children or prerequisites.
    void pushFrom(int index);
};

} // namespace Omvari
