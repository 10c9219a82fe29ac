// OVDBObject: variable values, the expansion of references and "$=(" parts, and script lookup.
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/ovdatabase.h"
#include "LibDatabase/db/ovdbcodes.h"
#include "LibDatabase/db/ovdbconstants.h"
#include "LibDatabase/db/ovdbobject.h"
#include "LibDatabase/db/ovdbscript.h"
#include "LibDatabase/db/ovdbscriptcache.h"
#include "LibDatabase/db/ovobjectspec.h"
#include "LibDatabase/db/ovvariable.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Omvari {

namespace {

// References expanded in one text at most; a value that refers to itself
// stops here.
constexpr int maxReferences = 10000;
// "$=(" parts evaluated in one text at most.
constexpr int maxExpressions = 100;
// A reference is left unresolved when its text would make the expanded text
// larger than this, so that self-references cannot exhaust memory.
constexpr std::size_t maxExpandedSize = 1 << 20;

// A reference "$<" modifiers name ">" taken apart.
struct Reference
{
    std::size_t m_end = 0; // one past the ">" (or the end of the text)
    std::string m_name; // the variable's tag
    int m_levels = 0; // parents to climb first ("^" modifiers)
    char m_case = 0; // the last case modifier's letter; 0: none
};

Reference parseReference(const std::string& text, std::size_t start)
{
    Reference ref;
    const std::size_t nameStart = start + 2;
    const std::size_t close = text.find('>', nameStart);
    const std::size_t nameEnd = close == std::string::npos ? text.size() : close;
    ref.m_end = close == std::string::npos ? text.size() : close + 1;
    std::size_t pos = nameStart;
    for (;;) {
        if (pos < nameEnd && text[pos] == '^') {
            ++ref.m_levels;
            ++pos;
        } else if (pos + 2 < nameEnd && text[pos] == '%') {
            // A case letter counts only when a name follows it.
            ref.m_case = text[pos + 1];
            pos += 2;
        } else {
            break;
        }
    }
    ref.m_name = text.substr(pos, nameEnd - pos);
    return ref;
}

std::string applyCase(const std::string& value, char letter)
{
    const QString text = toQString(value);
    if (letter == 'L' || letter == 'l')
        return text.toLower().toStdString();
    if (letter == 'U' || letter == 'u')
        return text.toUpper().toStdString();
    return value;
}

// One past the ")" that closes the "$=(" at start; the end of the text when
// none does.
std::size_t expressionEnd(const std::string& text, std::size_t start)
{
    int depth = 1;
    for (std::size_t i = start + 3; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// The counter's next text: its leading number plus one, zero-padded to the
// length of the current text.
std::string nextCounterText(const std::string& current)
{
    errno = 0;
    long long number = std::strtoll(current.c_str(), nullptr, 10);
    if (errno == ERANGE || number == LLONG_MAX)
        return current;
    const int width = current.size() > INT_MAX ? INT_MAX : static_cast<int>(current.size());
    return formatString("%0*lld", width, number + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Values

int OVDBObject::setVariable(const std::string& tag, const std::string& value, bool includeParents)
{
    if (OVVariable* variable = findVariable(tag, includeParents))
        variable->setValue(value, true);
    else
        addVariable(new OVVariable(tag, value, true));
    setFieldTextByName(tag, value);
    setTriggerUpdateVars();
    markModified();
    return getLastUpdate();
}

bool OVDBObject::isVariableDerived(const std::string& tag) const
{
    const OVVariable* variable = findVariable(tag, false);
    return variable && variable->isDerived();
}

std::string OVDBObject::getVariableText(
    const std::string& tag, bool includeParents, bool advanceAuto)
{
    OVVariable* variable = findVariable(tag, includeParents);
    if (!variable)
        return "$<" + tag + ">";
    if (variable->isAuto() && advanceAuto && variable->isCached()) {
        const std::string current = variable->getValue();
        variable->setValue(nextCounterText(current), true);
        return current;
    }
    if (!variable->isCached()) {
        if (variable->isSysValue())
            return getFieldTextByName(tag);
        variable->resetValue();
        computeVariable(variable);
    }
    return variable->getValue();
}

bool OVDBObject::validateVariables(std::string& errorText) const
{
    for (int i = 0; i < getVariableCount(false); ++i) {
        const OVVariable* variable = getVariable(i, false);
        if (!checkFieldText(variable->getTag(), variable->getValue(), errorText))
            return false;
    }
    return true;
}

bool OVDBObject::checkFieldText(
    const std::string& name, const std::string& value, std::string& errorText) const
{
    std::string tag = name;
    std::string assoc;
    OVVarSpec::splitTag(name, tag, assoc);
    return checkFieldValue(tag, assoc, value, errorText);
}

// ---------------------------------------------------------------------------
// Specs and updates

int OVDBObject::applyObjectSpec(const OVObjectSpec& spec)
{
    if (!usesObjectSpec())
        return raiseInternalError(
            OVErrC_InvalidObjectSpec, OV_HERE, "%s", "This object does not use object specs.");
    for (int i = 0; i < spec.getVarSpecCount(); ++i) {
        const OVVarSpec& varSpec = *spec.getVarSpec(i);
        OVVariable* variable = findVariable(varSpec.getTag(), false);
        if (!variable) {
            // An initialised system value is not stored: absent after a
            // read, it was initialised.
            const bool initialised
                = varSpec.isSysValue() && !varSpec.isDerived() && isObjectSerialised();
            variable = addVariable(new OVVariable(varSpec.getTag(), std::string(), initialised));
        }
        variable->attachSpec(varSpec);
    }
    for (int i = getVariableCount(false) - 1; i >= 0; --i) {
        const OVVariable* variable = getVariable(i, false);
        if (!spec.findVarSpec(variable->getTag()) && variable->getValue().empty())
            OV_CHECK(removeVariable(i));
    }
    clearObjectSerialised();
    OV_CHECK(updateVariables());
    setAppliedSpecId(spec.getId());
    return OVErrC_ok;
}

int OVDBObject::updateVariables()
{
    OV_CHECK(refreshOrResetVariables());
    OV_CHECK(computeVariablesInSweeps());
    OV_CHECK(writeBackSysValues());
    clearTriggerUpdateVars();
    return OVErrC_ok;
}

namespace {
// Whether the variable's value comes from a "$=(" part of its spec.
bool needsScript(const OVVariable& variable)
{
    return variable.getSpec().find(OVDBConst::ExpressionOpen) != std::string::npos;
}

// Whether the object's plan holds its scripts back; then notes that one wanted to run.
bool scriptsHeldBack(const OVDBObject& object)
{
    OVDatabase* db = object.getDatabase();
    if (!db || db->mayRunScripts())
        return false;
    db->noteScriptHeldBack();
    return true;
}

// A value a held-back script would compute keeps the text last stored.
bool keepsStoredValue(const OVDBObject& object, const OVVariable& variable)
{
    return needsScript(variable) && scriptsHeldBack(object);
}
} // namespace

int OVDBObject::refreshOrResetVariables()
{
    for (int i = 0; i < getVariableCount(false); ++i) {
        OVVariable* variable = getVariable(i, false);
        const std::string& tag = variable->getTag();
        const bool keeps = (!variable->isDerived() && variable->isInitialised())
            || isFieldReadOnly(tag) || keepsStoredValue(*this, *variable);
        if (!keeps)
            variable->resetValue();
        else if (variable->isSysValue())
            variable->setValue(getFieldTextByName(tag), variable->isInitialised());
    }
    return OVErrC_ok;
}

namespace {
// Whether an update computes the variable (or writes it back to its field).
bool isComputed(const OVVariable& variable)
{
    return !variable.isInitialised() && (!variable.isPrompt() || variable.isDerived());
}
} // namespace

// Each sweep finishes at least one more variable or ends the repetition, so
// there are at most one more sweeps than variables.
int OVDBObject::computeVariablesInSweeps()
{
    for (int sweep = 0; sweep <= getVariableCount(false); ++sweep) {
        bool finishedOne = false;
        for (int i = 0; i < getVariableCount(false); ++i) {
            OVVariable* variable = getVariable(i, false);
            if (!isComputed(*variable) || isFieldReadOnly(variable->getTag())
                || keepsStoredValue(*this, *variable))
                continue;
            const int status = computeVariable(variable);
            OV_CHECK(status);
            if (status != OVErrC_okFinished)
                continue;
            finishedOne = true;
            if (variable->isSysValue())
                OV_CHECK(setFieldTextByName(variable->getTag(), variable->getValue()));
        }
        if (!finishedOne)
            break;
    }
    return OVErrC_ok;
}

int OVDBObject::writeBackSysValues()
{
    for (int i = 0; i < getVariableCount(false); ++i) {
        const OVVariable* variable = getVariable(i, false);
        if (variable->isSysValue() && isComputed(*variable) && !isFieldReadOnly(variable->getTag())
            && !keepsStoredValue(*this, *variable))
            OV_CHECK(setFieldTextByName(variable->getTag(), variable->getValue()));
    }
    return OVErrC_ok;
}

int OVDBObject::computeVariable(OVVariable* variable)
{
    OV_ASSERT(variable != nullptr);
    std::string text = variable->getValue();
    const bool advanceAuto = !variable->isDerived() && !variable->isInitialised();
    const int status = evaluateVariable(text, advanceAuto, &variable->getScriptCache());
    OV_CHECK(status);
    variable->setValue(text, status == OVErrC_okFinished);
    return status;
}

// ---------------------------------------------------------------------------
// Expansion

int OVDBObject::evaluateVariable(std::string& text, bool advanceAuto, OVDBScriptCache* cache)
{
    bool finished = true;
    std::size_t pos = 0;
    for (int i = 0; i < maxReferences; ++i) {
        pos = text.find("$<", pos);
        if (pos == std::string::npos)
            break;
        const Reference ref = parseReference(text, pos);
        OVDBObject* owner = this;
        for (int level = 0; owner && level < ref.m_levels; ++level)
            owner = owner->getParent();
        const OVVariable* variable = owner ? owner->findVariable(ref.m_name, true) : nullptr;
        if (!variable || !variable->isInitialised()) {
            finished = false;
            ++pos;
            continue;
        }
        const std::string value
            = applyCase(owner->getVariableText(ref.m_name, true, advanceAuto), ref.m_case);
        if (text.size() - (ref.m_end - pos) + value.size() > maxExpandedSize) {
            finished = false;
            ++pos;
            continue;
        }
        text.replace(pos, ref.m_end - pos, value);
    }
    if (!finished)
        return OVErrC_okNotFinished;

    for (int slot = 0; slot < maxExpressions; ++slot) {
        const std::size_t start = text.find(OVDBConst::ExpressionOpen);
        if (start == std::string::npos || scriptsHeldBack(*this))
            break;
        const std::size_t end = expressionEnd(text, start);
        const std::string expression = text.substr(start, end - start);
        const std::string result
            = cache ? cache->evaluate(expression, slot) : OVDBScriptCache().evaluate(expression, 0);
        // A part that failed comes back as itself and would be found first
        // again by every remaining pass: the text cannot change any more.
        if (result == expression)
            break;
        text.replace(start, end - start, result);
    }
    return OVErrC_okFinished;
}

// ---------------------------------------------------------------------------
// Scripts

OVDBScript* OVDBObject::findScript(const std::string& name) const
{
    return findScriptInHierarchy(name);
}

namespace {
OVDBScript* ownScriptNamed(const OVDBObject* owner, const std::string& name)
{
    for (int i = 0; owner && i < owner->getScriptCount(); ++i) {
        OVDBScript* script = owner->getScript(i);
        if (script && script->getName() == name)
            return script;
    }
    return nullptr;
}
} // namespace

OVDBScript* OVDBObject::findScriptInHierarchy(const std::string& name) const
{
    if (OVDBScript* own = ownScriptNamed(this, name))
        return own;
    const OVDatabase* db = getDatabase();
    if (!db)
        return nullptr;
    if (OVDBScript* ofSpec = ownScriptNamed(db->getObjectSpec(getSpecId()), name))
        return ofSpec;
    const OVDBObject* dbPart = db->getObject(0);
    if (OVDBScript* ofDatabase = ownScriptNamed(dbPart, name))
        return ofDatabase;
    return dbPart ? ownScriptNamed(db->getObjectSpec(dbPart->getSpecId()), name) : nullptr;
}

} // namespace Omvari
