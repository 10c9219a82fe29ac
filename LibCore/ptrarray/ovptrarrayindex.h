// OVPtrArrayIndex<T, K>: a pointer array with an ordered map from a key to an element.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"

#include <map>

namespace Omvari {

// Invariant: every element the index maps to is an entry of the array.  The
// array operations of the base act on the array part only; callers that use
// them keep the invariant themselves.
template <class T, class K> class OVPtrArrayIndex : public OVPtrArray<T>
{
public:
    using Base = OVPtrArray<T>;

    explicit OVPtrArrayIndex(bool owning = true)
        : Base(owning)
    {
    }
    ~OVPtrArrayIndex() { clear(); }

    using Base::add;
    // Appends entry and maps key to it; an element the key mapped to before
    // stays in the array.
    void add(T* entry, const K& key)
    {
        const int before = Base::count();
        Base::add(entry);
        // Keys mostly come in ascending order (ids as they are handed out and
        // read back): the end is then the place to insert at once.
        if (Base::count() != before)
            m_index.insert_or_assign(m_index.end(), key, entry);
    }

    // The element of key, or null when the key is absent.
    T* lookup(const K& key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second;
    }

    // Takes the keyed element out of every array position holding it and
    // erases the key; the caller owns the element.  Null after an error.
    T* takeByKey(const K& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end()) {
            keyError(OV_HERE);
            return nullptr;
        }
        T* element = it->second;
        m_index.erase(it);
        takeEveryPosition(element);
        return element;
    }

    // As takeByKey, but the element is deleted when the array owns it.
    void removeByKey(const K& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end()) {
            keyError(OV_HERE);
            return;
        }
        T* element = it->second;
        m_index.erase(it);
        takeEveryPosition(element);
        // Deleted once, however many positions held it.
        if (Base::isOwning())
            delete element;
    }

    // Erases the first key (in key order) mapping to the element at position,
    // then takes the element out; the caller owns it.  Null after an error.
    T* takeAt(int position)
    {
        if (position < 0 || position >= Base::count()) {
            raiseInternalError(OVErrC_ArrayBounds, OV_HERE, "Index %d out of bounds.", position);
            return nullptr;
        }
        T* element = (*this)[position];
        for (auto it = m_index.begin(); it != m_index.end(); ++it) {
            if (it->second == element) {
                m_index.erase(it);
                break;
            }
        }
        return Base::take(position);
    }

    // Empties the index and the array without deleting; see OVPtrArray::takeAll.
    std::vector<T*> takeAll()
    {
        m_index.clear();
        return Base::takeAll();
    }

    // Empties the index, then the array (deleting when owning).
    void clear()
    {
        m_index.clear();
        Base::clear();
    }

    // Copies the other's array (see OVPtrArray::copyFrom) and maps each of its
    // keys to this array's entry at the same position.  A key whose element
    // is missing from the other's array raises OVErrC_MapCorrupt and stops
    // the copy there.
    OVPtrArrayIndex& copyFrom(const OVPtrArrayIndex& other)
    {
        if (&other == this)
            return *this;
        clear();
        Base::copyFrom(other);
        for (const auto& [key, element] : other.m_index) {
            const int position = other.find(element, 0);
            if (position < 0) {
                raiseInternalError(OVErrC_MapCorrupt, OV_HERE, "%s", "Corrupt map.");
                return *this;
            }
            m_index[key] = (*this)[position];
        }
        return *this;
    }

    const std::map<K, T*>& index() const { return m_index; }

private:
    void takeEveryPosition(const T* element)
    {
        for (int i = Base::count() - 1; i >= 0; --i) {
            if ((*this)[i] == element)
                Base::take(i);
        }
    }

    static void keyError(const std::string& location)
    {
        raiseInternalError(OVErrC_ArrayBounds, location, "%s", "Value not found.");
    }

    std::map<K, T*> m_index; // key to element; each key unique
};

} // namespace Omvari
