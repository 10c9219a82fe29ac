// IdPositions: a table when the ids lie close together, a hash when a file spreads them apart.
#include "AppOmvariDiary/diary/entry/idpositions.h"

#include <algorithm>
#include <cstdint>

namespace Omvari {

IdPositions::IdPositions(const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    const std::int64_t span = std::int64_t(*high) - *low + 1;
    // A hostile file may hold far-apart ids: the table stays a few times
    // the list's size at most.
    m_dense = span <= std::int64_t(ids.size()) * 4 + 1024;
    m_base = *low;
    if (m_dense)
        m_table.assign(static_cast<size_t>(span), -1);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (m_dense)
            m_table[static_cast<size_t>(std::int64_t(ids[i]) - m_base)] = static_cast<int>(i);
        else
            m_sparse[ids[i]] = static_cast<int>(i);
    }
}

int IdPositions::findSparse(int id) const
{
    const auto found = m_sparse.find(id);
    return found == m_sparse.end() ? -1 : found->second;
}

} // namespace Omvari
