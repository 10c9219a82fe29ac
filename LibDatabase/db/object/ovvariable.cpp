// OVVariable: value, state flags, attached definition and stored form.
#include "LibDatabase/db/object/ovvariable.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

OVVariable::OVVariable(const std::string& tag, const std::string& value, bool initialised)
    : OVVarSpec(tag)
    , m_value(value)
{
    m_isInitialised = initialised;
    initClassId();
}

OVVariable::OVVariable(const OVVarSpec& spec, const std::string& value, bool initialised)
    : OVVarSpec(spec, ShareRecord())
    , m_value(value)
{
    m_isInitialised = initialised;
    initClassId();
}

OVVariable::OVVariable(const OVVariable& other)
    : OVVarSpec(other)
    , m_value(other.m_value)
    , m_scriptCache(
          other.m_scriptCache ? std::make_unique<OVDBScriptCache>(*other.m_scriptCache) : nullptr)
{
    m_isCached = false;
    m_isInitialised = other.m_isInitialised;
    initClassId();
}

// A plan holds one variable for every field of every object: its size
// decides a large plan's memory.
static_assert(sizeof(OVVariable) <= 72, "a variable fits an 80-byte heap block");

OVVariable::~OVVariable() = default;

OV_STORED_CLASS(OVVariable);

std::ostream& OVVariable::dump(std::ostream& os, int indent) const
{
    OVDump d("OVVariable", os, indent);
    OV_DUMP(d, m_value);
    OV_DUMP(d, m_isCached);
    OV_DUMP(d, m_isInitialised);
    static const OVDBScriptCache none;
    d.addObject("m_scriptCache", m_scriptCache ? *m_scriptCache : none);
    return d.base<OVVarSpec>(*this);
}

int OVVariable::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OV_CHECK(serialiseString(in, out, prefix, "v", m_value, false));
        OVSrlValue<bool> initialised(&m_isInitialised);
        OV_CHECK(serialiseValue(in, out, prefix, "i", initialised));
        // The base part's prefix is fixed, not composed with this part's.
        return OVVarSpec::serialise(in, out, "VS", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

void OVVariable::attachSpec(const OVVarSpec& spec)
{
    shareDefinition(spec);
}

OVDBScriptCache& OVVariable::getScriptCache()
{
    if (!m_scriptCache)
        m_scriptCache = std::make_unique<OVDBScriptCache>();
    return *m_scriptCache;
}

void OVVariable::setValue(const std::string& value, bool initialised)
{
    m_value = value;
    m_isCached = true;
    m_isInitialised = initialised;
}

void OVVariable::resetValue()
{
    if (m_isInitialised && !isDerived())
        return;
    setValue(getSpec(), false);
}

bool OVVariable::markInitialised()
{
    if (!isPrompt() || isDerived())
        return false;
    m_isInitialised = true;
    return true;
}

} // namespace Omvari
