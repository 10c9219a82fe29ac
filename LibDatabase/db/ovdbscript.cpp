// OVDBScript: copy, stored form, dump and class registration.
#include "LibDatabase/db/ovdbscript.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

namespace {
// Holds a named script's text, shortcut and error state as an object that can be copied, dumped
// and serialised. The static registrar hands create to the object system under the same class name
// that initClassId and dump use. Both constructors call initClassId, and serialise handles the
// script's own fields before those of the base class.
const OVObjectRegistrar registrar("OVDBScript", &OVDBScript::create);
} // namespace

OVDBScript::OVDBScript(
    const std::string& name, const std::string& script, const std::string& shortcut)
    : m_name(name)
    , m_script(script)
    , m_shortcut(shortcut)
{
    initClassId();
}

OVDBScript::OVDBScript(const OVDBScript& other)
    : OVObject(other)
    , m_name(other.m_name)
    , m_script(other.m_script)
    , m_shortcut(other.m_shortcut)
    , m_errorLine(other.m_errorLine)
    , m_errorText(other.m_errorText)
{
    // A virtual call in a constructor runs this class's version, so a derived class has to call
    // its own.
    initClassId();
}

OVDBScript& OVDBScript::operator=(const OVDBScript& other)
{
    if (this == &other)
        return *this;
    OVObject::operator=(other);
    m_name = other.m_name;
    m_script = other.m_script;
    m_shortcut = other.m_shortcut;
    m_errorLine = other.m_errorLine;
    m_errorText = other.m_errorText;
    return *this;
}

OVDBScript::~OVDBScript() = default;

int OVDBScript::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<OVDBScript>(out, source, "OVDBScript");
}

void OVDBScript::initClassId()
{
    identifyClass("OVDBScript", &create);
}

std::ostream& OVDBScript::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBScript", os, indent);
    OV_DUMP(d, m_name);
    OV_DUMP(d, m_script);
    OV_DUMP(d, m_shortcut);
    OV_DUMP(d, m_errorLine);
    OV_DUMP(d, m_errorText);
    return os;
}

int OVDBScript::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "name", m_name, false));
    OV_CHECK(serialiseString(in, out, prefix, "script", m_script, false));
    OV_CHECK(serialiseString(in, out, prefix, "shortcut", m_shortcut, false));
    // The base fields go last. Reading leaves m_errorLine and m_errorText untouched; a newly
    // constructed object has -1 and empty text.
    return OVObject::serialise(in, out, "OVObject", flags);
}

} // namespace Omvari
