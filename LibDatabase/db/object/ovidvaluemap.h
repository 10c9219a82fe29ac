// OVIdValueMap<T>: a value for each object id: a vector for a table's dense ids, a hash table for
// others.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Omvari {

// A plan's ids run densely from its first object: a walk over every object
// keeps its values for them in one block instead of a hash table node each,
// and an id beyond the dense bound (a damaged or merged table's) still finds
// a place, starting from none.
template <class T> class OVIdValueMap
{
public:
    OVIdValueMap(size_t denseBound, const T& none)
        : m_dense(denseBound, none)
        , m_none(none)
    {
    }
    T& operator[](int id)
    {
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size())
            return m_dense[static_cast<size_t>(id)];
        return m_other.try_emplace(id, m_none).first->second;
    }

private:
    std::vector<T> m_dense; // the values of the ids below the bound
    std::unordered_map<int, T> m_other; // the values of any other id met
    T m_none; // the value of an id not met yet
};

} // namespace Omvari
