// OVDBObjectTable: the database's owning array of objects in the order entered, with the
// object of each id.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbobject.h"

#include <algorithm>

#include <map>
#include <vector>

namespace Omvari {

// Ids are handed out from 1 upwards, so most of them index a plain vector
// of pointers (8 bytes an object where a tree node takes 64).  An id far
// above the ids held (or below zero), as a foreign or damaged file may
// bring, goes to a tree instead, so that it never makes the vector huge.
// Invariant: every element the table maps to is an entry of the array; an
// id is in the vector exactly when it lies below the vector's size.
class OVDBObjectTable : public OVPtrArray<OVDBObject>
{
public:
    using Base = OVPtrArray<OVDBObject>;

    OVDBObjectTable()
        : Base(true)
    {
    }
    ~OVDBObjectTable() { clear(); }

    using Base::add;
    // Appends object and maps id to it; an object the id mapped to before
    // stays in the array.
    void add(OVDBObject* object, int id)
    {
        const int before = Base::count();
        Base::add(object);
        if (Base::count() != before)
            map(object, id);
    }

    // Puts object before position of the array (at most its end) and maps id to it.
    void insert(int position, OVDBObject* object, int id)
    {
        const int before = Base::count();
        Base::insert(std::min(std::max(position, 0), before), object);
        if (Base::count() != before)
            map(object, id);
    }

    // The object of id, or null when the id is absent.
    OVDBObject* lookup(int id) const
    {
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size())
            return m_dense[static_cast<size_t>(id)];
        const auto it = m_sparse.find(id);
        return it == m_sparse.end() ? nullptr : it->second;
    }

    // Every id from 0 up to this bound is looked up in a vector: a table of
    // marks by id can be a vector of the same size for those ids.
    size_t denseBound() const { return m_dense.size(); }

    // Whether an id above every id held: then lookup needs no search.
    bool isAboveAll(int id) const { return m_mapped == 0 || id > m_highest; }

    // Moves on whenever an id leaves the table, so that what is kept by id
    // elsewhere knows to look at the whole table again.
    unsigned long long removals() const { return m_removals; }

    // Takes the object out of every array position holding it and erases
    // the id; the caller owns the object.  Null after an error.
    OVDBObject* takeByKey(int id)
    {
        OVDBObject* object = unmap(id);
        if (!object) {
            keyError(OV_HERE);
            return nullptr;
        }
        takeEveryPosition(object);
        return object;
    }

    // As takeByKey, but the object is deleted.
    void removeByKey(int id)
    {
        OVDBObject* object = takeByKey(id);
        // Deleted once, however many positions held it.
        if (object && Base::isOwning())
            delete object;
    }

    // Empties the table and the array without deleting; see OVPtrArray::takeAll.
    std::vector<OVDBObject*> takeAll()
    {
        forgetIds();
        return Base::takeAll();
    }

    // Empties the table, then the array (deleting the objects).
    void clear()
    {
        forgetIds();
        Base::clear();
    }

private:
    // Maps id to object, an entry of the array.
    void map(OVDBObject* object, int id)
    {
        if (id >= 0 && static_cast<size_t>(id) >= m_dense.size() && fitsDense(id))
            growDense(static_cast<size_t>(id) + 1);
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size()) {
            if (!m_dense[static_cast<size_t>(id)])
                ++m_denseCount;
            m_dense[static_cast<size_t>(id)] = object;
        } else {
            m_sparse[id] = object;
        }
        if (id > m_highest || m_mapped == 0)
            m_highest = id;
        m_mapped = m_denseCount + m_sparse.size();
    }

    // The vector stays within twice the number of objects held (plus a
    // margin), so that its slots never outweigh the tree it replaces.
    bool fitsDense(int id) const { return static_cast<size_t>(id) < 2 * (m_mapped + 1) + 1024; }

    void growDense(size_t size)
    {
        if (size > m_dense.capacity())
            m_dense.reserve(std::max(size, 2 * m_dense.capacity()));
        const size_t from = m_dense.size();
        m_dense.resize(size, nullptr);
        // Ids now inside the vector move there from the tree.
        for (auto it = m_sparse.lower_bound(static_cast<int>(from));
             it != m_sparse.end() && static_cast<size_t>(it->first) < size;) {
            m_dense[static_cast<size_t>(it->first)] = it->second;
            ++m_denseCount;
            it = m_sparse.erase(it);
        }
    }

    OVDBObject* unmap(int id)
    {
        OVDBObject* object = nullptr;
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size()) {
            object = m_dense[static_cast<size_t>(id)];
            if (object) {
                m_dense[static_cast<size_t>(id)] = nullptr;
                --m_denseCount;
            }
        } else if (const auto it = m_sparse.find(id); it != m_sparse.end()) {
            object = it->second;
            m_sparse.erase(it);
        }
        if (object) {
            ++m_removals;
            m_mapped = m_denseCount + m_sparse.size();
            if (id == m_highest)
                findHighest();
        }
        return object;
    }

    void findHighest()
    {
        m_highest = 0;
        if (m_mapped == 0)
            return;
        if (!m_sparse.empty() && m_sparse.rbegin()->first >= static_cast<int>(m_dense.size())) {
            m_highest = m_sparse.rbegin()->first;
            return;
        }
        for (size_t i = m_dense.size(); i-- > 0;) {
            if (m_dense[i]) {
                m_highest = static_cast<int>(i);
                return;
            }
        }
        m_highest = m_sparse.rbegin()->first; // only ids below zero are left
    }

    void forgetIds()
    {
        ++m_removals;
        m_dense.clear();
        m_dense.shrink_to_fit();
        m_sparse.clear();
        m_denseCount = 0;
        m_mapped = 0;
        m_highest = 0;
    }

    void takeEveryPosition(const OVDBObject* object)
    {
        for (int i = Base::count() - 1; i >= 0; --i) {
            if ((*this)[i] == object)
                Base::take(i);
        }
    }

    static void keyError(const std::string& location)
    {
        raiseInternalError(OVErrC_ArrayBounds, location, "%s", "Value not found.");
    }

    std::vector<OVDBObject*> m_dense; // by id; null where no object has the id
    std::map<int, OVDBObject*> m_sparse; // ids outside the vector
    size_t m_denseCount = 0; // non-null slots of m_dense
    size_t m_mapped = 0; // ids held in all
    int m_highest = 0; // the highest id held; meaningless while none is
    unsigned long long m_removals = 0; // ids that left the table, each clearing counting once
};

} // namespace Omvari
