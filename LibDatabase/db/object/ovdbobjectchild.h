// OVDBObjectChild<T>: base of the parts that a stored object owns and stores inside its own block.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibDatabase/db/object/ovdbobject.h"

#include <iosfwd>
#include <string>

namespace Omvari {

// A part of an owner T (an entry's aspect, a plan's settings).  It lives and
// dies with its owner and writes its tagged values into the owner's block
// through the owner's member helpers; a change to it marks the owner
// modified.  The owner is null until it binds the part to itself; a part that
// is not bound touches nothing.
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

    // The owner binds every part it holds.
    void bind(T* owner) { m_parent = owner; }
    T* get_parent() const { return m_parent; }
    // The stored object that changes mark modified: the owner.
    OVDBObject* getTouched() const { return m_parent; }

protected:
    // Marks the owning stored object modified (modify time now, change count
    // moved); nothing while unbound.
    void touch()
    {
        if (m_parent)
            getTouched()->markModified();
    }

private:
    // One reference only: an entry holds nine parts.
    T* m_parent = nullptr; // the owner; not owned
};

} // namespace Omvari
