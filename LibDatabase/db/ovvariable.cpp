// OVVariable: value, state flags and the attached specification.
#include "LibDatabase/db/ovvariable.h"

namespace Omvari {

// Keeps one variable's value and its initialised state beside a definition that can be shared,
// from which resetValue takes the starting text.
OVVariable::OVVariable(const std::string& tag, const std::string& value, bool initialised)
    : OVVarSpec(tag)
    , m_value(value)
    , m_isInitialised(initialised)
{
}

OVVariable::~OVVariable() = default;

void OVVariable::setValue(const std::string& value, bool initialised)
{
    m_value = value;
    m_isCached = true;
    m_isInitialised = initialised;
}

void OVVariable::resetValue()
{
    if (isDerived() || !m_isInitialised)
        setValue(getSpecText(), false);
}

bool OVVariable::markInitialised()
{
    if (!isPrompt() || isDerived())
        return false;
    m_isInitialised = true;
    return true;
}

void OVVariable::attachSpec(const OVVarSpec& spec)
{
    // m_value stays as it is; a later change to the shared text reaches it through resetValue.
    shareDefinition(spec);
}

} // namespace Omvari
