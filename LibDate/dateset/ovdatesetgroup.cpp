// OVDateSetGroup: the named sets of a resource's availability.
#include "LibDate/dateset/ovdatesetgroup.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibDate/dateset/ovdateset.h"

namespace Omvari {

// Keeps date sets under string names in one owning index and passes slots and removals on to them.
// The first slot for a name creates its set; later slots for that name go to the same one. Slots
// added with bulk are only staged, so commitBulk has to run before the sets are queried. Merging
// into a target reads the sets and leaves them as they are.
struct OVDateSetGroup::Impl
{
    // The sets in creation order (owned) and the name of each (the map only refers).
    OVPtrArrayIndex<OVDateSet, std::string> m_sets { true };

    // The name the set is kept under; empty when the map has none.
    std::string nameOf(const OVDateSet* set) const
    {
        // The index leads from name to set, so finding a name means walking it; only dump needs
        // this direction.
        for (const auto& [name, mapped] : m_sets.index()) {
            if (mapped == set)
                return name;
        }
        return std::string();
    }
};

OVDateSetGroup::OVDateSetGroup()
    : impl(std::make_unique<Impl>())
{
}

OVDateSetGroup::OVDateSetGroup(const OVDateSetGroup& other)
    : impl(std::make_unique<Impl>())
{
    impl->m_sets.copyFrom(other.impl->m_sets);
}

OVDateSetGroup& OVDateSetGroup::operator=(const OVDateSetGroup& other)
{
    impl->m_sets.copyFrom(other.impl->m_sets);
    return *this;
}

// Defaulted here, not in the header, because unique_ptr can delete Impl only where the type is
// complete.
OVDateSetGroup::~OVDateSetGroup() = default;

std::ostream& OVDateSetGroup::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateSetGroup", os, indent);
    for (const OVDateSet* set : impl->m_sets)
        d.addObject(impl->nameOf(set), *set);
    return os;
}

int OVDateSetGroup::addSlot(const OVDateSlot& slot, int id, const std::string& name, bool bulk)
{
    OVDateSet* set = findSet(name);
    if (!set) {
        set = new OVDateSet();
        impl->m_sets.add(set, name);
    }
    if (bulk)
        set->addBulkSlot(slot, id);
    else
        set->addSlot(slot, id);
    return OVErrC_ok;
}

int OVDateSetGroup::commitBulk()
{
    for (OVDateSet* set : impl->m_sets)
        OV_CHECK(set->commitBulk());
    return OVErrC_ok;
}

void OVDateSetGroup::mergeInto(OVDateSet& target) const
{
    for (const OVDateSet* set : impl->m_sets)
        target.merge(*set);
}

int OVDateSetGroup::removeTime(const OVDateSlot& slot)
{
    // The id -1 matches entries of every id, so the slot is cut out whatever ids the callers used.
    for (OVDateSet* set : impl->m_sets)
        set->removeTime(slot, -1);
    return OVErrC_ok;
}

OVDateSet* OVDateSetGroup::findSet(const std::string& name) const
{
    return impl->m_sets.lookup(name);
}

OVDateSet* OVDateSetGroup::getSet(int index) const
{
    return impl->m_sets.valueAt(index);
}

int OVDateSetGroup::size() const
{
    return impl->m_sets.count();
}

void OVDateSetGroup::clear()
{
    impl->m_sets.clear();
}

} // namespace Omvari
