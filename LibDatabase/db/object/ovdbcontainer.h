// OVDBContainerBase and OVDBContainer<T>: the tagged, non-owning index of a stored object's
// children.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbobject.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

// The untyped interface that OVDBObject knows.  The base holds nothing and
// every operation succeeds.
class OVDBContainerBase
{
public:
    explicit OVDBContainerBase(const std::string& tag);
    // A copy belongs to no owner until one registers it.
    OVDBContainerBase(const OVDBContainerBase& other);
    OVDBContainerBase& operator=(const OVDBContainerBase& other);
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
    // The owner's next container, in the order registered; null after the last.
    OVDBContainerBase* nextContainer() const { return m_nextContainer; }

private:
    friend class OVDBObject; // links the containers registered with it

    std::string m_tag; // names the container among its owner's
    // The owner's containers form a list through the containers themselves,
    // so that registering one costs an object no heap block.
    OVDBContainerBase* m_nextContainer = nullptr; // not owned
};

// The children of class T held by one owner.  The database owns them: the
// container never deletes a child, and every child is also in the database's
// object table.
template <class T> class OVDBContainer : public OVDBContainerBase
{
public:
    // The children in the order added, and the id each was added under.  A
    // second child under the same id takes the id's place in the index; the
    // order keeps both.  Every entry of a plan holds one, mostly empty or
    // small: the ids are a sorted list rather than a tree of heap nodes, and
    // children arrive by rising id, so they mostly go at its end.
    class Index : public OVPtrArray<T>
    {
    public:
        using Key = std::pair<int, T*>;

        explicit Index(bool owning)
            : OVPtrArray<T>(owning)
        {
        }
        ~Index() { clear(); }

        void add(T* entry, int id)
        {
            const int before = OVPtrArray<T>::count();
            OVPtrArray<T>::add(entry);
            if (OVPtrArray<T>::count() == before)
                return;
            const auto at = place(id);
            if (at != m_keys.end() && at->first == id)
                at->second = entry;
            else
                m_keys.insert(at, Key(id, entry));
        }
        T* lookup(int id) const
        {
            const auto at = place(id);
            return at != m_keys.end() && at->first == id ? at->second : nullptr;
        }
        // Null, with an error raised, when no child is indexed under id.
        T* takeByKey(int id)
        {
            const auto at = place(id);
            if (at == m_keys.end() || at->first != id) {
                raiseInternalError(OVErrC_ArrayBounds, OV_HERE, "%s", "Value not found.");
                return nullptr;
            }
            T* element = at->second;
            m_keys.erase(at);
            for (int i = OVPtrArray<T>::count() - 1; i >= 0; --i) {
                if ((*this)[i] == element)
                    OVPtrArray<T>::take(i);
            }
            return element;
        }
        void clear()
        {
            m_keys.clear();
            OVPtrArray<T>::clear();
        }
        // By rising id.
        const std::vector<Key>& keys() const { return m_keys; }

    private:
        typename std::vector<Key>::iterator place(int id)
        {
            if (m_keys.empty() || m_keys.back().first < id)
                return m_keys.end();
            return std::lower_bound(m_keys.begin(), m_keys.end(), id,
                [](const Key& key, int wanted) { return key.first < wanted; });
        }
        typename std::vector<Key>::const_iterator place(int id) const
        {
            return const_cast<Index*>(this)->place(id);
        }

        std::vector<Key> m_keys; // by rising id; each id once
    };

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
        for (const auto& [id, child] : objects().keys()) {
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
        if (!m_object)
            m_object = std::make_unique<Index>(false);
        m_object->add(typed, typed->getId());
        return OVErrC_ok;
    }

    int remove(OVDBObject* object, bool quiet) override
    {
        const int id = object ? object->getId() : -1;
        if (object && findById(id)) {
            T* taken = nullptr;
            try {
                taken = m_object->takeByKey(id);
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
        m_object.reset();
        return OVErrC_ok;
    }

    OVDBObject* findByMemberTag(const std::string& memberTag) const override
    {
        for (T* child : objects()) {
            if (child->getMemberTag() == memberTag)
                return child;
        }
        return nullptr;
    }

    void collectByMemberTag(
        const std::string& memberTag, OVPtrArray<OVDBObject>& out) const override
    {
        for (T* child : objects()) {
            if (child->getMemberTag() == memberTag)
                out.add(child);
        }
    }

    int countByMemberTag(const std::string& memberTag) const override
    {
        int count = 0;
        for (const T* child : objects()) {
            if (child->getMemberTag() == memberTag)
                ++count;
        }
        return count;
    }

    // Typed access for the owner: count, position in the order added, id.
    int count() const { return objects().count(); }
    T* at(int position) const { return objects().at(position); }
    // The same, but null outside 0..count()-1 without raising anything.
    T* valueAt(int position) const { return objects().valueAt(position); }
    T* findById(int id) const { return objects().lookup(id); }
    const Index& objects() const
    {
        static const Index none { false };
        return m_object ? *m_object : none;
    }

private:
    // Not owning: the children in the order added, indexed by id; made with
    // the first child (most entries of a plan have none).
    std::unique_ptr<Index> m_object;
};

} // namespace Omvari
