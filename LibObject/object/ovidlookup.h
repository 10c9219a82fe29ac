// OVIdLookup: the pairs of an id list, looked up in constant time.
#pragma once

#include <unordered_map>
#include <vector>

namespace Omvari {

class OVIdList;

// contains of a list, answered in constant time: for a list that is asked about each row of a
// view, where walking it for each would cost the rows times the pairs.
class OVIdLookup
{
public:
    explicit OVIdLookup(const OVIdList& list);

    // As OVIdList::contains on the list it was made from.
    bool contains(int id, int seq) const;

private:
    // The sequences of each id; a whole-object pair stands alone for its id.
    std::unordered_map<int, std::vector<int>> m_seqs;
};

} // namespace Omvari
