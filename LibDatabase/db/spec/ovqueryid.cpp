// OVQueryId: row id list, stored form and registration.
#include "LibDatabase/db/spec/ovqueryid.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Holds an ordered list of ids that grows only by appending or by reading a stored form. Copying,
// dumping and serialising each handle the list here and leave the rest to OVObject.
OVQueryId::OVQueryId()
{
    initClassId();
}

OVQueryId::OVQueryId(const OVQueryId& source)
    : OVObject(source)
    , m_id(source.m_id)
{
    initClassId();
}

OVQueryId& OVQueryId::operator=(const OVQueryId& source)
{
    OVObject::operator=(source);
    m_id = source.m_id;
    return *this;
}

OVQueryId::~OVQueryId() = default;

OV_STORED_CLASS(OVQueryId);

std::ostream& OVQueryId::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryId", os, indent);
    d.addArray("m_id", m_id);
    return d.base<OVObject>(*this);
}

int OVQueryId::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValueVector<int> ids(&m_id);
    // Only a read empties the list first, so a write still has its ids to store.
    if (in)
        ids.clear();
    OV_CHECK(serialiseValue(in, out, prefix, "i", ids));
    OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
    return OVErrC_ok;
}

int OVQueryId::addId(int id)
{
    // Duplicates and negative ids are kept as given, so positions follow the order of calls.
    m_id.push_back(id);
    return OVErrC_ok;
}

int OVQueryId::getId(int index) const
{
    // With two ids, index 2 gives -1, as does index 0 on an empty list; a stored -1 looks the same
    // to the caller.
    if (index < 0 || index >= getCount())
        return -1;
    return m_id[static_cast<size_t>(index)];
}

int OVQueryId::getCount() const
{
    return static_cast<int>(m_id.size());
}

} // namespace Omvari
