// OVDBScriptEngineQt: the script engine of one script run, knowing its object and script.
#pragma once

#include <QScriptEngine>

#include <string>

namespace Omvari {

class OVDBObject;
class OVDBScriptHost;

// Lives for one run (OVDBScript::run) and is destroyed with it.  The script
// reaches its object, the object's relatives and the database only through
// the database functions that registerFunctions puts into the global object.
class OVDBScriptEngineQt : public QScriptEngine
{
public:
    // Runs started by the call functions nest at most this deep.
    static constexpr int MaxRunDepth = 16;

    OVDBScriptEngineQt(OVDBObject* contextObject, const std::string& scriptName);
    ~OVDBScriptEngineQt() override;
    OVDBScriptEngineQt(const OVDBScriptEngineQt&) = delete;
    OVDBScriptEngineQt& operator=(const OVDBScriptEngineQt&) = delete;

    // The object the script runs on.  An object of a database is looked up
    // by its id on every call, so that one that left the table (an undo, a
    // reload) is found again by its id, or reads as null, never as freed
    // memory.
    OVDBObject* getContextObject() const;
    // The database the object belonged to when the run began; may be null.
    OVDBScriptHost* getDatabase() const;
    const std::string& getScriptName() const;

    // Puts the fifteen database functions into the global object.
    void registerFunctions();

    // Engines of script runs alive on this thread: the depth of nested runs.
    static int runDepth();

private:
    OVDBObject* m_contextObject; // not owned; the run's object
    OVDBScriptHost* m_database; // not owned; the object's database, or null
    int m_contextId; // the object's id in m_database
    bool m_tracked = false; // the object is looked up by m_contextId
    std::string m_scriptName; // the running script; title of the prompts
};

} // namespace Omvari
