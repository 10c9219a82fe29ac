// OVVarSpec: the shared definition record and its flags.
#include "LibDatabase/db/ovvarspec.h"

namespace Omvari {

struct OVVarSpec::Definition
{
    std::string m_tag; // letters, digits and "_"; VARIABLE:ASSOC for an associated one
    std::string m_spec; // initial value, counter start or expression
    bool m_isDerived = false; // evaluated from m_spec at every update
    bool m_isPrompt = false; // entered by the user
    bool m_isAuto = false; // an auto-numbered counter
    bool m_isSysValue = false; // mirrors a named field of the object
};

OVVarSpec::OVVarSpec(const std::string& tag)
    : m_definition(std::make_shared<Definition>())
{
    m_definition->m_tag = tag;
}

OVVarSpec::OVVarSpec(const OVVarSpec& other)
    : m_definition(std::make_shared<Definition>(*other.m_definition))
{
}

OVVarSpec& OVVarSpec::operator=(const OVVarSpec& other)
{
    if (this != &other)
        m_definition = std::make_shared<Definition>(*other.m_definition);
    return *this;
}

OVVarSpec::~OVVarSpec() = default;

const std::string& OVVarSpec::getTag() const
{
    return m_definition->m_tag;
}

const std::string& OVVarSpec::getSpecText() const
{
    return m_definition->m_spec;
}

void OVVarSpec::setSpecText(const std::string& text)
{
    m_definition->m_spec = text;
}

bool OVVarSpec::isDerived() const
{
    return m_definition->m_isDerived;
}

bool OVVarSpec::isPrompt() const
{
    return m_definition->m_isPrompt;
}

bool OVVarSpec::isAuto() const
{
    return m_definition->m_isAuto;
}

bool OVVarSpec::isSysValue() const
{
    return m_definition->m_isSysValue;
}

void OVVarSpec::setDerived(bool derived)
{
    m_definition->m_isDerived = derived;
    if (derived)
        m_definition->m_isPrompt = false;
}

void OVVarSpec::setPrompt(bool prompt)
{
    m_definition->m_isPrompt = prompt;
    if (prompt)
        m_definition->m_isDerived = false;
}

void OVVarSpec::setAuto(bool isAuto)
{
    m_definition->m_isAuto = isAuto;
}

void OVVarSpec::setSysValue(bool sysValue)
{
    m_definition->m_isSysValue = sysValue;
}

bool OVVarSpec::splitTag(const std::string& name, std::string& tag, std::string& assoc)
{
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    tag = name.substr(0, colon);
    assoc = name.substr(colon + 1);
    return true;
}

void OVVarSpec::shareDefinition(const OVVarSpec& other)
{
    m_definition = other.m_definition;
}

} // namespace Omvari
