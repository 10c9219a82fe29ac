// AspectRecord<R>: an aspect's private record, made only once the aspect is given a value.
#pragma once

#include <memory>

namespace Omvari {

// Most entries use few of their aspects: a task has no repeat rule, no
// baseline and no commands.  The record is therefore made on first change
// and, until then, every question is answered from one shared record in the
// cleared state.  R's default constructor must give that cleared state.
//
// Through a const holder (const methods) the arrow reads the shared record;
// through a non-const one it makes the record: a non-const method that only
// reads should ask through view().
template <class R> class AspectRecord
{
public:
    AspectRecord() = default;
    AspectRecord(const AspectRecord& other)
        : m_record(other.m_record ? std::make_unique<R>(*other.m_record) : nullptr)
    {
    }
    AspectRecord& operator=(const AspectRecord& other)
    {
        if (this == &other)
            return *this;
        if (!other.m_record)
            m_record.reset();
        else if (m_record)
            *m_record = *other.m_record;
        else
            m_record = std::make_unique<R>(*other.m_record);
        return *this;
    }

    bool exists() const { return m_record != nullptr; }
    // Back to the cleared state, without a record.
    void reset() { m_record.reset(); }

    const R& view() const { return m_record ? *m_record : cleared(); }
    R& edit()
    {
        if (!m_record)
            m_record = std::make_unique<R>();
        return *m_record;
    }
    // Gives one member a value, as the calculation passes do: a value equal
    // to the cleared one makes no record, so that an aspect the entry does
    // not use stays without one however often it is recalculated.
    template <class T> void assign(T R::*member, const T& value)
    {
        if (m_record)
            (*m_record).*member = value;
        else if (!(cleared().*member == value))
            edit().*member = value;
    }
    // Writing takes its values through the same pointers as reading: it may
    // point at the shared record, which writing never changes.
    R& forWriting() { return m_record ? *m_record : shared(); }
    // Reading: readInto(R&) gives its values to the record; while there is none,
    // to a cleared record on the stack, which becomes the aspect's record
    // only if cleared(R) says the read gave it values.  An aspect that the
    // stored entry does not use makes no heap block to drop again.
    template <class Read> int read(Read&& readInto, bool (*cleared)(const R&))
    {
        if (m_record)
            return readInto(*m_record);
        R fresh;
        const int status = readInto(fresh);
        if (!cleared(fresh))
            m_record = std::make_unique<R>(std::move(fresh));
        return status;
    }
    // Drops a record that holds only what cleared(R) counts as cleared.
    void dropIf(bool (*cleared)(const R&))
    {
        if (m_record && cleared(*m_record))
            m_record.reset();
    }

    const R* operator->() const { return &view(); }
    R* operator->() { return &edit(); }
    const R& operator*() const { return view(); }
    R& operator*() { return edit(); }

    // The state of an aspect that was never given a value.
    static const R& cleared() { return shared(); }

private:
    static R& shared()
    {
        static R record;
        return record;
    }

    std::unique_ptr<R> m_record; // null while the aspect is cleared
};

} // namespace Omvari
