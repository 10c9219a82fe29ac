// OVDBObjectChild<T>: base of the parts that a stored object owns and stores inside its own block.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibDatabase/db/object/ovdbobject.h"

#include <iosfwd>
#include <string>

namespace Omvari {

// A part of an owner T (an entry's aspect, a plan's settings).  It lives and
// dies with its owner and writes its tagged values into the owner's block
// through the owner's member helpers.  Both references are null until the
// owner binds the part to itself; a part that is not bound touches nothing.
template <class T> class OVDBObjectChild
{
public:
    OVDBObjectChild() = default;
    // A copy keeps its own owner: the references are never copied.
    OVDBObjectChild(const OVDBObjectChild&) { }
    OVDBObjectChild& operator=(const OVDBObjectChild&) { return *this; }
    virtual ~OVDBObjectChild() = default;

    // Reads when in is given, writes when out is given; tags are composed
    // with prefix.  The base has nothing to store.
    virtual int serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
    {
        return OVErrC_ok;
    }
    virtual std::ostream& dump(std::ostream& os, int indent) const
    {
        OVDump d("OVDBObjectChild", os, indent);
        return os;
    }

    // The owner binds every part it holds, as owner and as the stored object
    // that changes mark modified.
    void bind(T* owner, OVDBObject* touched)
    {
        m_parent = owner;
        m_touched = touched;
    }
    T* get_parent() const { return m_parent; }
    OVDBObject* getTouched() const { return m_touched; }

protected:
    // Marks the owning stored object modified (modify time now, change count
    // moved); nothing while unbound.
    void touch()
    {
        if (m_touched)
            m_touched->markModified();
    }

private:
    T* m_parent = nullptr; // the owner; not owned
    OVDBObject* m_touched = nullptr; // what a change marks modified; not owned
};

} // namespace Omvari
