// OVDBScript: a named script kept with a stored object.
#pragma once

#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

// Lives only inside its owner's script list; it has no id of its own.
class OVDBScript : public OVObject
{
public:
    OVDBScript(const std::string& name = std::string(), const std::string& script = std::string(),
        const std::string& shortcut = std::string());
    // Copies all five members, the error state included.
    OVDBScript(const OVDBScript& other);
    OVDBScript& operator=(const OVDBScript& other);
    ~OVDBScript() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "name", "script", "shortcut"; the error state is not stored.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    const std::string& getName() const { return m_name; }
    const std::string& getScript() const { return m_script; }
    const std::string& getShortcut() const { return m_shortcut; }
    int getErrorLine() const { return m_errorLine; }
    const std::string& getErrorText() const { return m_errorText; }

private:
    std::string m_name; // scripts are looked up by it
    std::string m_script; // the program text
    std::string m_shortcut; // kept for the editor, not interpreted here
    int m_errorLine = -1; // line of the last run's uncaught exception, from 0; -1: none
    std::string m_errorText; // that exception's text; empty: none
};

} // namespace Omvari
