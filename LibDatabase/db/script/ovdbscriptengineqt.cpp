// OVDBScriptEngineQt: the engine of one run and the depth of nested runs.
#include "LibDatabase/db/script/ovdbscriptengineqt.h"

#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscripthost.h"

namespace Omvari {

namespace {
thread_local int liveEngines = 0;
} // namespace

OVDBScriptEngineQt::OVDBScriptEngineQt(OVDBObject* contextObject, const std::string& scriptName)
    : m_contextObject(contextObject)
    , m_database(contextObject ? contextObject->getScriptHost() : nullptr)
    , m_contextId(contextObject ? contextObject->getId() : -1)
    , m_scriptName(scriptName)
{
    // A copy that only points at a database is not the object of that id.
    m_tracked = m_database && m_database->getObject(m_contextId) == contextObject;
    ++liveEngines;
}

OVDBScriptEngineQt::~OVDBScriptEngineQt()
{
    --liveEngines;
}

OVDBObject* OVDBScriptEngineQt::getContextObject() const
{
    return m_tracked ? m_database->getObject(m_contextId) : m_contextObject;
}

OVDBScriptHost* OVDBScriptEngineQt::getDatabase() const
{
    return m_database;
}

const std::string& OVDBScriptEngineQt::getScriptName() const
{
    return m_scriptName;
}

int OVDBScriptEngineQt::runDepth()
{
    return liveEngines;
}

} // namespace Omvari
