// TimeType: the name, its stored form and the class registration.
#include "AppOmvariDiary/diary/worktime/timetype.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

namespace {
// Adds a name to the stored object's base part and registers the creator for the class, with the
// name kept in a private Impl that the copy constructor clones, so that renaming a copy leaves its
// source alone.
const OVObjectRegistrar registrar(DiaryClassName::TimeType, &TimeType::create);
} // namespace

struct TimeType::Impl
{
    std::string m_name; // shown to the user; names the availability set
};

TimeType::TimeType()
    : impl(std::make_unique<Impl>())
{
    // Called from a constructor, this runs TimeType's own version even while a derived object is
    // being built.
    initClassId();
}

TimeType::TimeType(const TimeType& source)
    : OVDBObject(source)
    , impl(std::make_unique<Impl>(*source.impl))
{
    initClassId();
}

TimeType::~TimeType() = default;

int TimeType::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<TimeType>(out, source, DiaryClassName::TimeType);
}

void TimeType::initClassId()
{
    identifyClass(DiaryClassName::TimeType, &create);
}

std::ostream& TimeType::dump(std::ostream& os, int indent) const
{
    OVDump d("TimeType", os, indent);
    OV_DUMP(d, impl->m_name);
    return d.base<OVDBObject>(*this);
}

int TimeType::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "name", impl->m_name, false));
    return OVDBObject::serialise(in, out, "D", flags);
}

bool TimeType::usesObjectSpec() const
{
    return false;
}

const std::string& TimeType::getName() const
{
    return impl->m_name;
}

void TimeType::setName(const std::string& name)
{
    // The argument may be the reference that getName returned; the string is then left as it is,
    // but the object is still marked below.
    if (&name != &impl->m_name)
        impl->m_name = name;
    markModified();
}

} // namespace Omvari
