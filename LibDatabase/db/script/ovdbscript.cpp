// OVDBScript: copy, run, stored form, dump and class registration.
#include "LibDatabase/db/object/ovdbscript.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibDatabase/db/script/ovdbscriptengineqt.h"

#include <algorithm>

namespace Omvari {

// Runs a stored script against an object and keeps the outcome with the script. run clears the old
// error, asks the host and the evaluation budget for leave, evaluates the text in an engine of its
// own, and lets recordOutcome turn a stop or an uncaught exception into a line and a text. The
// outermost run then commits the changes made meanwhile as one transaction. Because a script may
// destroy its own OVDBScript object, run works after the evaluation from local copies and a shared
// alive flag.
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
    initClassId();
}

OVDBScript& OVDBScript::operator=(const OVDBScript& other)
{
    return copyFrom(other);
}

OVDBScript& OVDBScript::copyFrom(const OVDBScript& other)
{
    if (this == &other)
        return *this;
    OVObject::operator=(other);
    // m_alive is left out on purpose: with a shared flag, destroying one script would mark the
    // other as gone.
    m_name = other.m_name;
    m_script = other.m_script;
    m_shortcut = other.m_shortcut;
    m_errorLine = other.m_errorLine;
    m_errorText = other.m_errorText;
    return *this;
}

// Tells a run still on the stack, through its copy of the flag, that the members are gone.
OVDBScript::~OVDBScript()
{
    *m_alive = false;
}

OV_STORED_CLASS(OVDBScript);

void OVDBScript::clearError()
{
    m_errorText.clear();
    m_errorLine = -1;
}

std::string OVDBScript::runCaption(const std::string& name)
{
    return "Run script " + name;
}

int OVDBScript::run(OVDBObject* object)
{
    OV_ASSERT(object != nullptr);
    // Comes before the early returns, so a run that is held back also drops the previous error.
    clearError();
    // May be null; the script then still runs, but nothing is committed.
    OVDBScriptHost* db = object->getScriptHost();
    // A plan received from elsewhere runs nothing until the user agrees.
    if (db && !db->mayRunScripts()) {
        db->noteScriptHeldBack();
        return OVErrC_ok;
    }
    if (!OVScriptEvaluation::mayBegin()) {
        m_errorText = "The script was not run: the time for calculations while opening the plan "
                      "was used up.";
        // The refusal shows only in m_errorText: the return code is ok and m_errorLine stays -1.
        return OVErrC_ok;
    }
    // Read before this run's engine exists; a nested run returns without committing.
    const bool outermost = OVDBScriptEngineQt::runDepth() == 0;
    const int changesBefore = OVUpdateCounter::getGlobalCount(false);
    // The commit caption needs the name after the evaluation, when m_name may no longer exist.
    const std::string name = m_name;
    const std::shared_ptr<bool> alive = m_alive;
    {
        OVDBScriptEngineQt engine(object, name);
        engine.registerFunctions();
        // Declared after the engine it is given, so it is destroyed first.
        OVScriptEvaluation evaluation(engine, OVScriptEvaluation::scriptBudget(), true);
        const QScriptValue result = evaluation.evaluate(m_script);
        if (*alive)
            recordOutcome(evaluation, engine, result.toString().toStdString());
    }
    // A running session's time, recorded while a prompt of the script was open, is not the
    // script's.
    if (!outermost || !db || !db->isLoaded() || !db->hasOwnChangesSince(changesBefore))
        return OVErrC_ok;
    try {
        OV_CHECK(db->commitTransaction(runCaption(name)));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVDBScript::recordOutcome(const OVScriptEvaluation& evaluation, const QScriptEngine& engine,
    const std::string& resultText)
{
    // Tested before wasStopped, so a run for which both hold gets the memory text.
    if (evaluation.wasStoppedForMemory()) {
        m_errorLine = std::max(evaluation.stoppedLine() - 1, 0);
        // The shift divides by 1048576, so 268435456 is shown as 256.
        m_errorText = formatString("The script was stopped: it took more than %lld MiB of memory.",
            OVScriptEvaluation::memoryLimit() >> 20);
        return;
    }
    if (evaluation.wasStopped()) {
        m_errorLine = std::max(evaluation.stoppedLine() - 1, 0);
        m_errorText = formatString("The script was stopped: it ran longer than %d ms.",
            OVScriptEvaluation::scriptBudget());
        return;
    }
    if (!engine.hasUncaughtException())
        return;
    // A thrown value that is not an error object carries no line of its own.
    const int line = engine.uncaughtExceptionLineNumber() > 0 ? engine.uncaughtExceptionLineNumber()
                                                              : evaluation.currentLine();
    m_errorLine = std::max(line - 1, 0);
    m_errorText = resultText;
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
    try {
        OV_CHECK(serialiseString(in, out, prefix, "name", m_name, false));
        OV_CHECK(serialiseString(in, out, prefix, "script", m_script, false));
        OV_CHECK(serialiseString(in, out, prefix, "shortcut", m_shortcut, false));
        return OVObject::serialise(in, out, "OVObject", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

} // namespace Omvari
