// OVDBContainerBase: the tag and the do-nothing answers of the untyped container.
#include "LibDatabase/db/object/ovdbcontainer.h"

namespace Omvari {

OVDBContainerBase::OVDBContainerBase(const std::string& tag)
    : m_tag(tag)
{
}

// The link is not copied and starts null, so the copy stands in no owner's list.
OVDBContainerBase::OVDBContainerBase(const OVDBContainerBase& other)
    : m_tag(other.m_tag)
{
}

// Takes the tag alone: with the other's link, this container's owner would lose the containers
// registered after it.
OVDBContainerBase& OVDBContainerBase::operator=(const OVDBContainerBase& other)
{
    m_tag = other.m_tag;
    return *this;
}

OVDBContainerBase::~OVDBContainerBase() = default;

std::ostream& OVDBContainerBase::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBContainerBase", os, indent);
    OV_DUMP(d, m_tag);
    return os;
}

int OVDBContainerBase::add(OVDBObject*)
{
    return OVErrC_ok;
}

int OVDBContainerBase::remove(OVDBObject*, bool)
{
    return OVErrC_ok;
}

int OVDBContainerBase::clear()
{
    return OVErrC_ok;
}

// Null sends findChildByMemberTag on to the owner's next container.
OVDBObject* OVDBContainerBase::findByMemberTag(const std::string&) const
{
    return nullptr;
}

// Must leave the list as it is: getChildren passes the same one through each container in turn.
void OVDBContainerBase::collectByMemberTag(const std::string&, OVPtrArray<OVDBObject>&) const { }

int OVDBContainerBase::countByMemberTag(const std::string&) const
{
    return 0;
}

} // namespace Omvari
