// OVPtrArray<T>: an ordered array of pointers that owns its elements or not.
#pragma once

#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Omvari {

// Failures are raised as internal errors (severity 3, thrown by default);
// where the raise returns, each operation gives the result its comment names.
template <class T> class OVPtrArray
{
public:
    // Answers non-zero when a belongs after b (a greater-than test).
    using CompareFunc = int (*)(const T* a, const T* b);

    explicit OVPtrArray(bool owning = true)
        : m_owning(owning)
    {
    }
    ~OVPtrArray() { clear(); }
    // Copies would delete the same elements twice; use copyFrom.
    OVPtrArray(const OVPtrArray&) = delete;
    OVPtrArray& operator=(const OVPtrArray&) = delete;

    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // Unchecked access: the caller keeps 0 <= position < count().
    T* operator[](int position) const { return m_entries[static_cast<size_t>(position)]; }
    // Checked access; null after a bounds error.
    T* at(int position) const
    {
        if (!isValidPosition(position)) {
            boundsError(OV_HERE, position);
            return nullptr;
        }
        return (*this)[position];
    }

    // The element at position, or null outside 0..count()-1; raises nothing.
    T* valueAt(int position) const
    {
        return isValidPosition(position) ? (*this)[position] : nullptr;
    }

    bool isOwning() const { return m_owning; }
    // Only an empty array may change its flag (OVErrC_ArrayFull otherwise).
    int setOwning(bool owning)
    {
        if (!isEmpty())
            return raiseInternalError(
                OVErrC_ArrayFull, OV_HERE, "%s", "The array already contains values.");
        m_owning = owning;
        return OVErrC_ok;
    }

    // Room for count entries in all, so that adding up to them moves nothing.
    void reserve(int count) { m_entries.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    // Appends a non-null entry; returns the array so adds can be chained.
    OVPtrArray& add(T* entry)
    {
        push(entry);
        return *this;
    }
    void push(T* entry)
    {
        if (!entry) {
            nullEntryError(OV_HERE);
            return;
        }
        m_entries.push_back(entry);
    }
    // Inserts before position; position may equal count().
    int insert(int position, T* entry)
    {
        try {
            OV_CHECK(checkIndex(position, 1));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        if (!entry)
            return nullEntryError(OV_HERE);
        m_entries.insert(m_entries.begin() + position, entry);
        return OVErrC_ok;
    }
    // Deletes the entry when owning and closes the gap.
    int remove(int position)
    {
        try {
            OV_CHECK(checkIndex(position, 0));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        T* entry = (*this)[position];
        m_entries.erase(m_entries.begin() + position);
        if (m_owning)
            delete entry;
        return OVErrC_ok;
    }
    // Removes without deleting: ownership passes to the caller.  Null after a
    // bounds error.
    T* take(int position)
    {
        if (!isValidPosition(position)) {
            boundsError(OV_HERE, position);
            return nullptr;
        }
        T* entry = (*this)[position];
        m_entries.erase(m_entries.begin() + position);
        return entry;
    }
    // Empties the array without deleting: every entry, in order, passes to the caller.
    std::vector<T*> takeAll()
    {
        std::vector<T*> entries;
        entries.swap(m_entries);
        return entries;
    }
    // Exchanges the entries and the owning flags of the two arrays.
    void swap(OVPtrArray& other) noexcept
    {
        m_entries.swap(other.m_entries);
        std::swap(m_owning, other.m_owning);
    }
    // Removes the first position holding entry.
    int removePointer(const T* entry)
    {
        const int position = indexOf(entry, 0);
        if (position < 0)
            return raiseInternalError(
                OVErrC_ArrayBounds, OV_HERE, "%s", "Could not locate pointer in array to remove.");
        try {
            OV_CHECK(remove(position));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        return OVErrC_ok;
    }
    // First position >= start holding entry, or -1.  A start below 0, or at or
    // beyond the count of a non-empty array, is a bounds error.
    int find(const T* entry, int start = 0) const
    {
        if (start < 0 || (!isEmpty() && start >= count())) {
            boundsError(OV_HERE, start);
            return -1;
        }
        return indexOf(entry, start);
    }
    // Deletes every non-null entry when owning; keeps the storage.
    void clear()
    {
        if (m_owning) {
            for (T* entry : m_entries)
                delete entry;
        }
        m_entries.clear();
    }
    // Replaces the entries with the other's: copies of its elements when this
    // array owns, its pointers otherwise.  Null entries stay null.
    OVPtrArray& copyFrom(const OVPtrArray& other)
    {
        if (&other == this)
            return *this;
        clear();
        m_entries.reserve(other.m_entries.size());
        for (const T* entry : other.m_entries)
            m_entries.push_back(copyOf(entry));
        return *this;
    }
    // Sorts first..last (last < 0 or beyond the end means the final entry;
    // last <= first leaves the array as it is) with a fixed order for equal elements: with a strict
    // comparison they end in reverse order, with a greater-or-equal comparison they keep their
    // order.  Callers rely on exactly this order, so it must not become a library sort.
    int sort(CompareFunc compare, int first = 0, int last = -1)
    {
        const int n = count();
        if (n <= 1)
            return OVErrC_ok;
        if (first < 0 || first >= n)
            return boundsError(OV_HERE, first);
        if (!compare)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", "Null function pointer");
        if (last < 0 || last >= n)
            last = n - 1;
        // An empty or reversed range is a valid request that moves nothing;
        // the merge below counts with unsigned sizes and must not see it.
        if (last <= first)
            return OVErrC_ok;
        std::vector<T*> buffer;
        mergeSort(compare, static_cast<size_t>(first), static_cast<size_t>(last) + 1, buffer);
        return OVErrC_ok;
    }
    // Valid when 0 <= position < count() + extra.
    int checkIndex(int position, int extra) const
    {
        if (position < 0 || position >= count() + extra)
            return boundsError(OV_HERE, position);
        return OVErrC_ok;
    }

    typename std::vector<T*>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_entries.end(); }

private:
    bool isValidPosition(int position) const { return position >= 0 && position < count(); }

    int indexOf(const T* entry, int start) const
    {
        for (int i = start; i < count(); ++i) {
            if ((*this)[i] == entry)
                return i;
        }
        return -1;
    }

    T* copyOf(const T* entry) const
    {
        if (!entry || !m_owning)
            return const_cast<T*>(entry);
        return new T(*entry);
    }

    int boundsError(const std::string& location, int position) const
    {
        return raiseInternalError(
            OVErrC_ArrayBounds, location, "Element %d out of bounds (%d items)", position, count());
    }

    static int nullEntryError(const std::string& location)
    {
        return raiseInternalError(
            OVErrC_Assert, location, "%s", "Assertion Failed: nentry != nullptr");
    }

    // Merge sort of first..end-1 that orders every pair as inserting each
    // element, from the last to the first, into the sorted run after it
    // would: a later element goes before an earlier one when it does not
    // compare after it.  Inserting moved up to n * n / 4 pointers, and a
    // recalculation sorts every time request of the plan several times.
    void mergeSort(CompareFunc compare, size_t first, size_t end, std::vector<T*>& buffer)
    {
        if (end - first < 2)
            return;
        const size_t middle = first + (end - first) / 2;
        mergeSort(compare, first, middle, buffer);
        mergeSort(compare, middle, end, buffer);
        buffer.assign(m_entries.begin() + static_cast<std::ptrdiff_t>(first),
            m_entries.begin() + static_cast<std::ptrdiff_t>(middle));
        size_t earlier = 0;
        size_t later = middle;
        size_t out = first;
        while (earlier < buffer.size() && later < end) {
            if (compare(m_entries[later], buffer[earlier]) == 0)
                m_entries[out++] = m_entries[later++];
            else
                m_entries[out++] = buffer[earlier++];
        }
        while (earlier < buffer.size())
            m_entries[out++] = buffer[earlier++];
    }

    std::vector<T*> m_entries; // positions 0..count-1; one contiguous block
    bool m_owning = true; // delete elements that leave the array
};

} // namespace Omvari
