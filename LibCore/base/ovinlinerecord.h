// OVInlineRecord<T, Size>: a private record kept inside its owner instead of a heap block of its
// own.
#pragma once

#include <cstddef>
#include <new>

namespace Omvari {

// For a record that its owner always holds, for the owner's whole life: the
// owner's header names only the room it takes, the record's type stays
// private to the owner's source, where the record is made, copied and
// destroyed (so the owner's constructors, assignment and destructor must be
// defined there, where the constructors check that the record fits).  One
// heap block an owner fewer than a record behind a pointer: every entry of a
// plan holds such records.  Access is shallow, as through a pointer: const
// methods of the owner reach a mutable record, as through std::unique_ptr.
template <class T, std::size_t Size, std::size_t Align = alignof(void*)> class OVInlineRecord
{
public:
    OVInlineRecord()
    {
        static_assert(sizeof(T) <= Size && alignof(T) <= Align, "the record outgrew its room");
        new (m_room) T();
    }
    explicit OVInlineRecord(const T& other)
    {
        static_assert(sizeof(T) <= Size && alignof(T) <= Align, "the record outgrew its room");
        new (m_room) T(other);
    }
    ~OVInlineRecord() { get()->~T(); }
    OVInlineRecord(const OVInlineRecord&) = delete;
    OVInlineRecord& operator=(const OVInlineRecord&) = delete;

    T* get() const { return std::launder(reinterpret_cast<T*>(m_room)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    alignas(Align) mutable unsigned char m_room[Size];
};

} // namespace Omvari
