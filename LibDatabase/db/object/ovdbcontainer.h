// OVDBContainerBase and OVDBContainer<T>: the tagged, non-owning index of a stored object's
// children.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibDatabase/db/object/ovdbobject.h"

#include <ostream>
#include <string>

namespace Omvari {

// The untyped interface that OVDBObject knows.  The base holds nothing and
// every operation succeeds.
class OVDBContainerBase
{
public:
    explicit OVDBContainerBase(const std::string& tag);
    OVDBContainerBase(const OVDBContainerBase& other) = default;
    OVDBContainerBase& operator=(const OVDBContainerBase& other) = default;
    virtual ~OVDBContainerBase();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual int add(OVDBObject* object);
    // quiet: an object that is not held is no error.
    virtual int remove(OVDBObject* object, bool quiet);
    // Forgets every child; deletes none.
    virtual int clear();
    virtual OVDBObject* findByMemberTag(const std::string& memberTag) const;
    // Appends to the non-owning list out.
    virtual void collectByMemberTag(
        const std::string& memberTag, OVPtrArray<OVDBObject>& out) const;
    virtual int countByMemberTag(const std::string& memberTag) const;

    const std::string& getTag() const { return m_tag; }

private:
    std::string m_tag; // names the container among its owner's
};

// The children of class T held by one owner.  The database owns them: the
// container never deletes a child, and every child is also in the database's
// object table.
template <class T> class OVDBContainer : public OVDBContainerBase
{
public:
    using Index = OVPtrArrayIndex<T, int>;

    explicit OVDBContainer(const std::string& tag)
        : OVDBContainerBase(tag)
    {
    }
    OVDBContainer(const OVDBContainer&) = delete;
    OVDBContainer& operator=(const OVDBContainer&) = delete;

    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("OVDBContainer", os, indent);
        d.base<OVDBContainerBase>(*this);
        d.heading("m_object");
        for (const auto& [id, child] : m_object.index()) {
            os << OVDump::indentText(indent + 1) << id << " =" << std::endl;
            if (child)
                child->dump(os, indent + 2);
        }
        return os;
    }

    // Children of another class are refused.  A second child under the same
    // id takes the index entry; the array keeps both.
    int add(OVDBObject* object) override
    {
        T* typed = dynamic_cast<T*>(object);
        if (!typed)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to OVDBObject.");
        m_object.add(typed, typed->getId());
        return OVErrC_ok;
    }

    int remove(OVDBObject* object, bool quiet) override
    {
        const int id = object ? object->getId() : -1;
        if (object && m_object.lookup(id)) {
            T* taken = nullptr;
            try {
                taken = m_object.takeByKey(id);
            } catch (const OVErrDetails&) {
                OV_RETHROW();
            }
            return taken ? OVErrC_ok : OV_TRACE();
        }
        if (quiet)
            return OVErrC_ok;
        return raiseInternalError(
            OVErrC_NullPointer, OV_HERE, "Could not locate object id %d to delete.", id);
    }

    int clear() override
    {
        m_object.clear();
        return OVErrC_ok;
    }

    OVDBObject* findByMemberTag(const std::string& memberTag) const override
    {
        for (T* child : m_object) {
            if (child->getMemberTag() == memberTag)
                return child;
        }
        return nullptr;
    }

    void collectByMemberTag(
        const std::string& memberTag, OVPtrArray<OVDBObject>& out) const override
    {
        for (T* child : m_object) {
            if (child->getMemberTag() == memberTag)
                out.add(child);
        }
    }

    int countByMemberTag(const std::string& memberTag) const override
    {
        int count = 0;
        for (const T* child : m_object) {
            if (child->getMemberTag() == memberTag)
                ++count;
        }
        return count;
    }

    // Typed access for the owner: count, position in the order added, id.
    int count() const { return m_object.count(); }
    T* at(int position) const { return m_object.at(position); }
    // The same, but null outside 0..count()-1 without raising anything.
    T* valueAt(int position) const { return m_object.valueAt(position); }
    T* findById(int id) const { return m_object.lookup(id); }
    const Index& objects() const { return m_object; }

private:
    Index m_object { false }; // not owning: the children in the order added, indexed by id
};

} // namespace Omvari
