// IdPositions: where each id of a list of ids stands, in a table the size of the list.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Omvari {

// Positions of ids in a list of ids, found in constant time: a table when the
// ids lie close together (as a plan's ids do), a hash otherwise.
class IdPositions
{
public:
    IdPositions() = default;
    // The position of ids[i] is i.
    explicit IdPositions(const std::vector<int>& ids);
    // -1 for an id not in the list.  Inline: the date spread and the
    // priority ranking ask once per list element.
    int find(int id) const
    {
        if (!m_dense)
            return findSparse(id);
        const long long at = static_cast<long long>(id) - m_base;
        if (at < 0 || at >= static_cast<long long>(m_table.size()))
            return -1;
        return m_table[static_cast<std::size_t>(at)];
    }

private:
    int findSparse(int id) const;

    int m_base = 0; // the smallest id, when m_dense
    bool m_dense = true; // positions in m_table, else in m_sparse
    std::vector<int> m_table; // id - m_base -> position or -1
    std::unordered_map<int, int> m_sparse; // id -> position
};

} // namespace Omvari
