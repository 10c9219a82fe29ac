// OVDBUser: the name, its stored form and the class registration.
#include "LibDatabase/db/object/ovdbuser.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

struct OVDBUser::Impl
{
    std::string m_name; // the user's name; empty by default
};

OVDBUser::OVDBUser()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

OVDBUser::OVDBUser(const OVDBUser& source)
    : OVDBObject(source)
    , impl(std::make_unique<Impl>(*source.impl))
{
    initClassId();
}

OVDBUser::~OVDBUser() = default;

OV_STORED_CLASS(OVDBUser);

std::ostream& OVDBUser::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBUser", os, indent);
    OV_DUMP(d, impl->m_name);
    return d.base<OVDBObject>(*this);
}

int OVDBUser::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "Name", impl->m_name, false));
    // The base part's prefix is fixed, not composed with this part's.
    return OVDBObject::serialise(in, out, "D", flags);
}

bool OVDBUser::usesTriggers() const
{
    return false;
}

bool OVDBUser::usesObjectSpec() const
{
    return true;
}

int OVDBUser::copyFrom(const OVDBUser& source)
{
    OV_CHECK(OVDBObject::copyFrom(source));
    impl->m_name = source.impl->m_name;
    return OVErrC_ok;
}

const std::string& OVDBUser::getName() const
{
    return impl->m_name;
}

void OVDBUser::setName(const std::string& name)
{
    impl->m_name = name;
}

} // namespace Omvari
