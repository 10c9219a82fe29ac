// DependencySpread: pushes calculated start-after and due dates along dependency lists.
#pragma once

#include "AppOmvariDiary/diary/entry/idpositions.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"

#include <string>
#include <vector>

namespace Omvari {

// A dependant may start only once its prerequisites can have ended, and a
// prerequisite must end early enough for its dependants to fit before their
// due dates.  Each entry's date is settled once, after every entry that can
// push it (in dependency order), so the work grows with the size of the
// lists and not with the number of paths through them; an entry met again on
// a cycle is not visited twice.
//
// The result equals walking the lists recursively from every pushed entry:
// a date pushed into an entry is taken when it narrows the entry's date and
// lies within the entry's limit, and an open entry that received a date
// pushes its own date on to all of its targets.
class DependencySpread
{
public:
    // Later: start-after dates move later along "depend on this" lists.
    // Earlier: due dates move earlier along "full depend" lists.
    enum Direction { Later, Earlier };

    // One entry of the plan, by its position in the node list.
    struct Node
    {
        OVDate date; // the calculated date; the spread narrows it
        std::string notes; // where date came from
        OVDuration step; // from this entry's date to what it pushes on (its work)
        OVDate limit = OVDate::infinite(); // a pushed date beyond it is not taken
        bool open = true; // entered completion below 100
        bool leaf = true; // has no children
        std::string pushNotes; // the notes an entry gets when this one gives its date
        const std::vector<int>* targets = nullptr; // ids this one pushes to, in list order
    };

    explicit DependencySpread(Direction direction);

    // The pass over the whole plan: every open leaf with a date pushes it to
    // its open targets; whatever receives a date pushes on.  positions finds
    // the node of a target id.
    void spreadAll(std::vector<Node>& nodes, const IdPositions& positions) const;
    // From one entry whose date was just narrowed by a pushed date.
    void spreadFrom(std::vector<Node>& nodes, const IdPositions& positions, int seed) const;

    // The node's date moved by its step in the spread's direction; a date
    // that is not set stays as it is, so it is never pushed on.
    OVDate pushedDate(const Node& node) const;
    // Whether node takes date: it narrows node's date (or node has none) and
    // lies within node's limit.
    bool takes(const Node& node, const OVDate& date) const;

private:
    void run(
        std::vector<Node>& nodes, const IdPositions& positions, bool wholePlan, int seed) const;

    Direction m_direction; // which way the dates move
};

// The positions of nodes in an order in which every node comes before its
// targets; nodes on a cycle come once each, in the order first met.
std::vector<int> dependencyOrder(
    const std::vector<DependencySpread::Node>& nodes, const IdPositions& positions);

} // namespace Omvari
