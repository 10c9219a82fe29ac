// EntrySet: a titled list of entry ids with titled sub-sets.
#include "AppOmvariDiary/diary/display/entryset.h"

#include "LibCore/debug/ovdump.h"

#include <cstdint>
#include <vector>

namespace Omvari {

struct EntrySet::Impl
{
    std::string m_title; // group or day heading; empty by default
    std::vector<std::int32_t> m_entry; // entry ids in the order added
    std::vector<EntrySet> m_subSet; // nested sets, owned, in the order added
};

EntrySet::EntrySet()
    : impl(std::make_unique<Impl>())
{
}

EntrySet::EntrySet(const EntrySet& other)
    : impl(std::make_unique<Impl>(*other.impl))
{
}

EntrySet& EntrySet::operator=(const EntrySet& other)
{
    if (this != &other)
        *impl = *other.impl;
    return *this;
}

EntrySet::~EntrySet() = default;

std::ostream& EntrySet::dump(std::ostream& os, int indent) const
{
    OVDump d("EntrySet", os, indent);
    OV_DUMP(d, impl->m_title);
    d.addArray("impl->m_entry", impl->m_entry);
    d.addObjects("impl->m_subSet", impl->m_subSet);
    return os;
}

const std::string& EntrySet::getTitle() const
{
    return impl->m_title;
}

void EntrySet::setTitle(const std::string& title)
{
    impl->m_title = title;
}

void EntrySet::addEntry(int id)
{
    impl->m_entry.push_back(id);
}

int EntrySet::getEntryCount() const
{
    return static_cast<int>(impl->m_entry.size());
}

int EntrySet::getEntry(int index) const
{
    return impl->m_entry[static_cast<size_t>(index)];
}

void EntrySet::addSubSet(const EntrySet& set)
{
    // Copied before the append: set may be one of our own sub-sets, which
    // the append can move.
    EntrySet copy(set);
    impl->m_subSet.push_back(std::move(copy));
}

int EntrySet::getSubSetCount() const
{
    return static_cast<int>(impl->m_subSet.size());
}

EntrySet& EntrySet::getSubSet(int index)
{
    return impl->m_subSet[static_cast<size_t>(index)];
}

} // namespace Omvari
