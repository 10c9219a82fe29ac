// OVDBScript: a named script kept with a stored object, with the outcome of its last run.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>

class QScriptEngine;

namespace Omvari {

class OVDBObject;
class OVScriptEvaluation;

// Lives only inside its owner's script list; it has no id of its own.  Only
// the three texts are stored: a script read back has no error.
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

    // Every member, the error state included.
    OVDBScript& copyFrom(const OVDBScript& other);

    const std::string& getName() const { return m_name; }
    const std::string& getScript() const { return m_script; }
    const std::string& getShortcut() const { return m_shortcut; }
    void setName(const std::string& name) { m_name = name; }
    void setScript(const std::string& script) { m_script = script; }
    void setShortcut(const std::string& shortcut) { m_shortcut = shortcut; }
    int getErrorLine() const { return m_errorLine; }
    const std::string& getErrorText() const { return m_errorText; }
    void clearError();

    // Runs the program on object (the context of the database functions) in
    // an engine of its own.  What the script does wrong is recorded in the
    // error line and text, not returned.  The changes of an outermost run on
    // a loaded database are committed as one transaction; a failed commit is
    // the only failure returned.
    int run(OVDBObject* object);

    // The caption of the transaction of a run.
    static std::string runCaption(const std::string& name);

private:
    // Records why the evaluation ended early, when it did.
    void recordOutcome(const OVScriptEvaluation& evaluation, const QScriptEngine& engine,
        const std::string& resultText);

    std::string m_name; // scripts are looked up by it
    std::string m_script; // the program text
    std::string m_shortcut; // kept for the editor, not interpreted here
    int m_errorLine = -1; // line of the last run's uncaught exception, from 0; -1: none
    std::string m_errorText; // that exception's text; empty: none
    // Cleared when the script is deleted; a run holds a share of it, so that
    // a script whose owner is deleted during its own run is not written to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Omvari
