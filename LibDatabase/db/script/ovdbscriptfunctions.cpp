// The database functions of the script engine: variables, specs, prompts, actions, runs, search,
// dates.
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibDatabase/db/script/ovdbscriptengineqt.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/base/ovactionmgr.h"
#include "LibGui/base/ovscriptprompter.h"

#include <QScriptContext>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace Omvari {

namespace {

// What a function answers when it is called from an engine of another kind.
enum class Fallback { FirstArgument, Zero, EmptyArray };

// One call of a database function: its arguments, engine and object.
class Call
{
public:
    Call(QScriptContext* context, OVDBScriptEngineQt* engine)
        : m_context(context)
        , m_engine(engine)
    {
    }

    // A missing argument reads as "undefined".
    std::string text(int index) const
    {
        return m_context->argument(index).toString().toStdString();
    }
    // A missing argument reads as 0; the value is held to the int range.
    int whole(int index) const
    {
        const double value = m_context->argument(index).toInteger();
        if (std::isnan(value))
            return 0;
        return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
    }
    bool yesNo(int index) const { return m_context->argument(index).toBool(); }

    QScriptValue first() const { return m_context->argument(0); }
    static QScriptValue value(const std::string& text) { return QScriptValue(toQString(text)); }
    // Raises message as a script error; the engine discards the answer.
    QScriptValue fail(const std::string& message) const
    {
        m_context->throwError(toQString(message));
        return first();
    }
    // Raises the pending error of a failed database operation as a script error.
    QScriptValue failed() const { return fail(takePendingFailure()); }

    OVDBScriptEngineQt& engine() const { return *m_engine; }
    OVDBScriptHost* database() const { return m_engine->getDatabase(); }
    OVDBObject* object() const { return m_engine->getContextObject(); }

    // The pending error's text, which the script now carries instead.
    static std::string takePendingFailure()
    {
        OVError* registry = OVError::instance();
        const OVErrDetails* details = registry->pendingDetails();
        if (!details)
            return "The operation failed.";
        std::string text = details->aspect(0);
        if (text.empty())
            text = registry->errorCode(details->code()).description();
        registry->popPendingError();
        return text;
    }

private:
    QScriptContext* m_context; // the call's arguments and error channel
    OVDBScriptEngineQt* m_engine; // the run's engine
};

using Body = QScriptValue (*)(Call&);

// No C++ exception may cross the script engine: a thrown error becomes a
// script error like any other failure.
template <Body body, Fallback fallback>
QScriptValue native(QScriptContext* context, QScriptEngine* engine)
{
    auto* own = dynamic_cast<OVDBScriptEngineQt*>(engine);
    if (!own) {
        if (fallback == Fallback::Zero)
            return QScriptValue(0);
        if (fallback == Fallback::EmptyArray)
            return engine->newArray(0);
        return context->argument(0);
    }
    Call call(context, own);
    try {
        return body(call);
    } catch (const OVErrDetails&) {
        return call.failed();
    } catch (const std::exception& error) {
        return call.fail(error.what());
    }
}

// The object of the run, which an undo or reload may have taken away.
QScriptValue objectGone(Call& call)
{
    return call.fail("The object of the script no longer exists.");
}

bool isRunnable(const OVDBObject* object)
{
    return object && object->getState() != 'D' && !dynamic_cast<const OVObjectSpec*>(object);
}

// --- Variables ---------------------------------------------------------------

QScriptValue ovGet(Call& call)
{
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    const std::string tag = call.text(0);
    const int index = object->findVariableIndex(tag);
    if (index < 0)
        return call.fail("Unknown variable " + tag);
    return Call::value(object->getVariableValue(index));
}

QScriptValue ovSet(Call& call)
{
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    const std::string tag = call.text(0);
    if (object->findVariableIndex(tag) < 0)
        return call.fail("Unknown variable " + tag);
    // A value the field refuses is the script's error, with the field's reason.
    if (isError(object->setVariable(tag, call.text(1), false)))
        return call.failed();
    if (isError(object->updateVariables()))
        return call.failed();
    return call.first();
}

// --- Specification -------------------------------------------------------------

QScriptValue ovSetSpec(Call& call)
{
    OVDBScriptHost* db = call.database();
    if (!db)
        return call.fail("Could not locate the overall database.");
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    const OVObjectSpec* present = db->getSpecForObject(object);
    if (!present)
        return call.fail("Object does not have an object spec");
    const std::string name = call.text(0);
    const std::vector<std::string> allowed = db->getSpecsInheriting(present, false, false);
    const OVObjectSpec* spec = nullptr;
    if (std::find(allowed.begin(), allowed.end(), name) != allowed.end())
        spec = db->findObjectSpec(name);
    if (!spec)
        return call.fail("Cannot set the spec to " + name + ".");
    if (isError(object->applyObjectSpec(*spec)))
        return call.failed();
    return call.first();
}

// --- Prompts ---------------------------------------------------------------------

// The parts between commas, empty parts dropped, nothing trimmed.
std::vector<std::string> splitChoices(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

int indexOfChoice(const std::vector<std::string>& items, const std::string& current)
{
    const auto found = std::find(items.begin(), items.end(), current);
    return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

QScriptValue askChoice(
    Call& call, const std::vector<std::string>& items, const std::string& current, bool editable)
{
    OVScriptEvaluation::Pause waitingForUser;
    return Call::value(OVScriptPrompter::current().promptChoice(call.engine().getScriptName(),
        call.text(0), items, indexOfChoice(items, current), editable));
}

QScriptValue ovPromptText(Call& call)
{
    OVScriptEvaluation::Pause waitingForUser;
    return Call::value(OVScriptPrompter::current().promptText(
        call.engine().getScriptName(), call.text(0), call.text(1)));
}

QScriptValue ovPromptChoice(Call& call)
{
    return askChoice(call, splitChoices(call.text(1)), call.text(2), call.yesNo(3));
}

// The explanation the database gives in place of values for a malformed
// reference; it is never offered as a choice.
constexpr const char* malformedReference = "ERROR: REFERENCE should be followed by ";

QScriptValue ovPromptDB(Call& call)
{
    OVDBScriptHost* db = call.database();
    if (!db)
        return call.first();
    const std::string spec = call.text(1);
    if (spec != "SYSTEM" && !db->findObjectSpec(spec))
        return call.fail("Cannot find spec " + spec);
    std::vector<std::string> items;
    if (isError(db->getReferenceValues("${" + spec + "} $<" + call.text(2) + ">", items)))
        return call.failed();
    if (items.size() == 1 && items[0].rfind(malformedReference, 0) == 0)
        return call.fail(items[0]);
    return askChoice(call, items, call.text(3), call.yesNo(4));
}

// --- Application actions ----------------------------------------------------------

// Questions an action asks while a script runs do not use up the script's time.
class WaitingPrompter : public OVPrompter
{
public:
    int prompt(const std::string& title, const std::string& text, int first, int second,
        int third) override
    {
        OVScriptEvaluation::Pause waitingForUser;
        return OVScriptPrompter::current().prompt(title, text, first, second, third);
    }
    int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
        int third) override
    {
        OVScriptEvaluation::Pause waitingForUser;
        return OVScriptPrompter::current().promptList(title, text, first, second, third);
    }
};

QScriptValue ovGuiCall(Call& call)
{
    OVDBScriptHost* db = call.database();
    OVActionMgr* manager = db ? db->getActionMgr() : nullptr;
    if (!manager)
        return call.first();
    std::string parameter[4];
    for (int i = 0; i < 4; ++i) {
        parameter[i] = call.text(i + 1);
        if (parameter[i] == "undefined")
            parameter[i].clear();
    }
    WaitingPrompter prompter;
    // The running script keeps its unit of work open and commits it itself.
    const int status = manager->doNamedAction(&prompter, call.engine().getScriptName(), -1,
        call.text(0), parameter[0], parameter[1], parameter[2], parameter[3]);
    if (isError(status))
        return call.failed();
    return call.first();
}

// --- Runs on other objects ---------------------------------------------------------

// Runs the script name found on target.  The answer is empty when it ran or
// (unless mustExist) when there was none; otherwise the script error.
std::string runScriptOn(
    OVDBObject& target, const std::string& name, bool mustExist, bool* ran = nullptr)
{
    OVDBScript* script = target.findScript(name);
    if (!script)
        return mustExist ? "Could not find script " + name : std::string();
    if (OVDBScriptEngineQt::runDepth() >= OVDBScriptEngineQt::MaxRunDepth)
        return "Scripts nested too deeply to run " + name;
    if (ran)
        *ran = true;
    if (isError(script->run(&target)))
        return Call::takePendingFailure();
    return std::string();
}

QScriptValue answer(Call& call, const std::string& error)
{
    return error.empty() ? call.first() : call.fail(error);
}

QScriptValue ovCallSelf(Call& call)
{
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    return answer(call, runScriptOn(*object, call.text(0), true));
}

QScriptValue ovCallParent(Call& call)
{
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    OVDBObject* parent = object->getParent();
    if (!parent)
        return call.fail("Object does not have a parent.");
    return answer(call, runScriptOn(*parent, call.text(0), true));
}

// The children as (id, object); runs may change the table, so each is
// looked up again before its turn.
std::vector<std::pair<int, OVDBObject*>> childrenOf(OVDBObject& object, const std::string& tag)
{
    OVPtrArray<OVDBObject> list(false);
    std::vector<std::pair<int, OVDBObject*>> children;
    if (isError(object.getChildren(tag, list)))
        return children;
    for (OVDBObject* child : list)
        children.emplace_back(child->getId(), child);
    return children;
}

OVDBObject* stillThere(OVDBScriptHost* db, const std::pair<int, OVDBObject*>& child)
{
    return db ? db->getObject(child.first) : child.second;
}

QScriptValue ovCallChild(Call& call)
{
    OVDBObject* object = call.object();
    if (!object)
        return objectGone(call);
    const std::string name = call.text(0);
    const std::string tag = call.text(1);
    const auto children = childrenOf(*object, tag);
    if (call.whole(2) < 1) {
        OVDBObject* first = children.empty() ? nullptr : stillThere(call.database(), children[0]);
        if (!first)
            return call.fail("Could not find child " + tag);
        return answer(call, runScriptOn(*first, name, true));
    }
    for (const auto& child : children) {
        OVDBObject* target = stillThere(call.database(), child);
        if (!target)
            continue;
        const std::string error = runScriptOn(*target, name, false);
        if (!error.empty())
            return call.fail(error);
    }
    return call.first();
}

QScriptValue ovCallAll(Call& call)
{
    OVDBScriptHost* db = call.database();
    if (!db)
        return call.first();
    const std::string name = call.text(0);
    const bool all = call.whole(1) >= 1;
    for (int i = 0; i < db->getObjectCount(); ++i) {
        OVDBObject* target = db->getObjectAt(i);
        if (!isRunnable(target))
            continue;
        bool ran = false;
        const std::string error = runScriptOn(*target, name, false, &ran);
        if (!error.empty())
            return call.fail(error);
        if (ran && !all)
            break;
    }
    return call.first();
}

QScriptValue ovCallID(Call& call)
{
    OVDBScriptHost* db = call.database();
    OVDBObject* target = db ? db->getObject(call.whole(1)) : nullptr;
    if (!isRunnable(target))
        return call.first();
    return answer(call, runScriptOn(*target, call.text(0), false));
}

// --- Search ------------------------------------------------------------------------

bool matchesValue(const OVDBObject& object, int index, const std::string& pattern)
{
    return index >= 0 && matchPattern(pattern, object.getVariableValue(index), true, false);
}

bool matchesSearch(const OVDBScriptHost& db, const OVDBObject& object, const std::string& spec,
    const std::string& tag, const std::string& pattern)
{
    if (spec != "*") {
        const OVObjectSpec* own = db.getObjectSpec(object.getSpecId());
        if (!own || own->getName() != spec)
            return false;
    }
    if (tag != "*")
        return matchesValue(object, object.findVariableIndex(tag), pattern);
    for (int i = 0; i < object.getVariableCount(false); ++i) {
        if (matchesValue(object, i, pattern))
            return true;
    }
    return false;
}

QScriptValue ovSearchDB(Call& call)
{
    OVDBScriptHost* db = call.database();
    std::vector<int> ids;
    const std::string spec = call.text(0);
    const std::string tag = call.text(1);
    const std::string pattern = call.text(2);
    for (int i = 0; db && i < db->getObjectCount(); ++i) {
        const OVDBObject* object = db->getObjectAt(i);
        if (isRunnable(object) && matchesSearch(*db, *object, spec, tag, pattern))
            ids.push_back(object->getId());
    }
    QScriptValue array = call.engine().newArray(static_cast<uint>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        array.setProperty(static_cast<quint32>(i), QScriptValue(ids[i]));
    return array;
}

// --- Dates -------------------------------------------------------------------------

bool compareDates(const OVDate& a, const std::string& op, const OVDate& b)
{
    if (op == "==")
        return a == b;
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return false;
}

// A date a script hands over is read as a typed one: exactly, so that an
// impossible day ("31/04/27") or a weekday that is not its date's names no
// date instead of another one.  The texts a script has are those of fields
// and variables, which name every zone but the machine's, and those the
// functions give back: a text without a zone is read in the machine's, so
// that a field's own text is the instant the field holds under every zone
// preference.
OVDate scriptDate(const std::string& text)
{
    return OVDate::readTyped(text, nullptr, nullptr, nullptr, OVZoneLocal);
}

QScriptValue ovDateCompare(Call& call)
{
    const bool holds
        = compareDates(scriptDate(call.text(0)), call.text(1), scriptDate(call.text(2)));
    return QScriptValue(holds ? 1 : 0);
}

QScriptValue ovDateEval(Call& call)
{
    const OVDate date = scriptDate(call.text(0));
    return Call::value(date.isValid() ? date.format(std::string()) : std::string());
}

} // namespace

void OVDBScriptEngineQt::registerFunctions()
{
    using FunctionSignature = QScriptValue (*)(QScriptContext*, QScriptEngine*);
    const std::pair<const char*, FunctionSignature> functions[] = {
        { "OVGet", &native<ovGet, Fallback::FirstArgument> },
        { "OVSet", &native<ovSet, Fallback::FirstArgument> },
        { "OVSetSpec", &native<ovSetSpec, Fallback::FirstArgument> },
        { "OVPromptText", &native<ovPromptText, Fallback::FirstArgument> },
        { "OVPromptChoice", &native<ovPromptChoice, Fallback::FirstArgument> },
        { "OVPromptDB", &native<ovPromptDB, Fallback::FirstArgument> },
        { "OVGuiCall", &native<ovGuiCall, Fallback::FirstArgument> },
        { "OVCallSelf", &native<ovCallSelf, Fallback::FirstArgument> },
        { "OVCallParent", &native<ovCallParent, Fallback::FirstArgument> },
        { "OVCallChild", &native<ovCallChild, Fallback::FirstArgument> },
        { "OVCallAll", &native<ovCallAll, Fallback::FirstArgument> },
        { "OVCallID", &native<ovCallID, Fallback::FirstArgument> },
        { "OVSearchDB", &native<ovSearchDB, Fallback::EmptyArray> },
        { "OVDateCompare", &native<ovDateCompare, Fallback::Zero> },
        { "OVDateEval", &native<ovDateEval, Fallback::FirstArgument> },
    };
    for (const auto& function : functions)
        globalObject().setProperty(function.first, newFunction(function.second, 0));
}

} // namespace Omvari
