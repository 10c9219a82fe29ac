// OVVariable: the value of one variable on a stored object, with its specification.
#pragma once

#include "LibDatabase/db/ovvarspec.h"

#include <string>

namespace Omvari {

class OVVariable : public OVVarSpec
{
public:
    // Only the tag until a specification is attached; cached.
    OVVariable(const std::string& tag, const std::string& value, bool initialised);
    OVVariable(const OVVariable& other) = default;
    OVVariable& operator=(const OVVariable& other) = default;
    ~OVVariable() override;

    // Cached; initialised as given.
    void setValue(const std::string& value, bool initialised);
    // A derived or not yet initialised variable goes back to the
    // specification's text, not initialised; others keep their value.
    void resetValue();
    // A prompt that is not derived becomes initialised (true); else false.
    bool markInitialised();

    bool isInitialised() const { return m_isInitialised; }
    bool isCached() const { return m_isCached; }
    const std::string& getValue() const { return m_value; }

    // Takes the tag, flags and text of spec, sharing them with it.
    void attachSpec(const OVVarSpec& spec);

private:
    std::string m_value; // the current value text
    bool m_isCached = true; // the value text is current
    bool m_isInitialised = false; // the value is final
};

} // namespace Omvari
