// OVDBObject: variable values, the expansion of references and "$=(" parts, and the trust text.
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/object/ovexpressionliteral.h"
#include "LibDatabase/db/object/ovtrustchains.h"
#include "LibDatabase/db/object/ovvariable.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Omvari {

namespace {

// References one expansion takes at most, its values' own expansions
// included; the trust text takes as many values at most, and past that
// vouches for nothing.
constexpr int maxReferences = OVDBObject::MaxReferences;
// "$=(" parts evaluated in one text at most.
constexpr int maxExpressions = 100;
// A reference is left unresolved when its value would make the expanded text
// larger than this.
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

// The plan of the spec being applied on this thread: an object not yet in a
// plan runs what its spec's plan may run.
thread_local OVDBScriptHost* t_specPlan = nullptr;

class SpecPlanScope
{
public:
    explicit SpecPlanScope(OVDBScriptHost* plan)
        : m_outer(t_specPlan)
    {
        if (plan)
            t_specPlan = plan;
    }
    ~SpecPlanScope() { t_specPlan = m_outer; }
    SpecPlanScope(const SpecPlanScope&) = delete;
    SpecPlanScope& operator=(const SpecPlanScope&) = delete;

private:
    OVDBScriptHost* m_outer;
};

// What a resolution found above an object, by the object's parent and the
// tag: the holder and index of the nearest variable of the tag, or none.  A
// plan's deep chains are then walked once a tag, never once a reference.
// Each thread keeps its own, dropped whenever an object it went past changed
// its variables or its parent (OVDBObject::chainLayout).
struct FoundAbove
{
    unsigned long long m_layout = ~0ULL;
    std::map<std::pair<const OVDBObject*, std::string>, std::pair<const OVDBObject*, int>> m_found;
};
thread_local FoundAbove t_foundAbove;

// The nearest variable of the tag on start or a parent of it, by holder and
// index; {null, -1} when none has one.
std::pair<const OVDBObject*, int> findFromParent(const OVDBObject* start, const std::string& tag)
{
    const unsigned long long layout = OVDBObject::chainLayout();
    FoundAbove& memo = t_foundAbove;
    if (memo.m_layout != layout) {
        memo.m_found.clear();
        memo.m_layout = layout;
    }
    std::vector<const OVDBObject*> passed;
    std::pair<const OVDBObject*, int> found { nullptr, -1 };
    for (const OVDBObject* at = start; at; at = at->getParent()) {
        const auto known = memo.m_found.find({ at, tag });
        if (known != memo.m_found.end()) {
            found = known->second;
            break;
        }
        // Marked before it is read: a change from now on drops what is kept.
        at->markOnChain();
        passed.push_back(at);
        const int index = at->findVariableIndex(tag);
        if (index >= 0) {
            found = { at, index };
            break;
        }
    }
    // Kept only when nothing passed changed while it was read.
    if (OVDBObject::chainLayout() == layout) {
        for (const OVDBObject* at : passed)
            memo.m_found[{ at, tag }] = found;
    }
    return found;
}

// The index of tag's variable on holder or (includeParents) the nearest
// parent that has one, holder then pointing to it; -1 when none has.
int locateVariable(const OVDBObject*& holder, const std::string& tag, bool includeParents)
{
    const int index = holder->findVariableIndex(tag);
    if (index >= 0 || !includeParents || !holder->getParent())
        return index;
    const auto [above, aboveIndex] = findFromParent(holder->getParent(), tag);
    if (above)
        holder = above;
    return aboveIndex;
}

// Whether the variable holds value already, current and fixed.
bool holdsFixed(const OVVariable* variable, const std::string& value)
{
    return variable && variable->isCached() && variable->isInitialised()
        && variable->getValue() == value;
}

// What variable keeps of a checked text: the value it holds when the text is
// that value or shows as it, so that a value kept before in another form is
// rewritten only when it changes; else the text in the variable's stored form,
// which stored gives when the check read it already.
std::string keptText(const OVVariable* variable, const std::string& text, const std::string* stored)
{
    if (!variable)
        return text;
    const std::string& held = variable->getValue();
    if (text == held || text == variable->shownValueText(held))
        return held;
    return stored ? *stored : variable->storedValueText(text, held);
}

// Writes the field of name (tag or tag:assoc) with a value its check took already.
void writeCheckedField(OVDBObject& object, const std::string& name, const std::string& value)
{
    std::string tag;
    std::string assoc;
    if (!OVVarSpec::splitTag(name, tag, assoc))
        tag = name;
    object.setCheckedFieldText(tag, assoc, value);
}

// Writes the field of tag; whether that changed it, as read back or as the object's own
// setters counted it.
bool writeFieldChanges(OVDBObject& object, const std::string& tag, const std::string& value)
{
    const std::string before = object.getFieldTextByName(tag);
    const int count = object.getLastUpdate();
    writeCheckedField(object, tag, value);
    return object.getLastUpdate() != count || object.getFieldTextByName(tag) != before;
}

} // namespace

// ---------------------------------------------------------------------------
// Values

int OVDBObject::setVariable(const std::string& tag, const std::string& value, bool includeParents)
{
    // Asked before anything is written: a value its field refuses must leave no variable
    // record beside the field, or the variable would answer what the field never took.  A date
    // is kept in the form the check read it to, so that the text is read once.
    std::string reason;
    std::string stored;
    if (!checkFieldText(tag, value, reason, stored))
        return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s", reason.c_str());
    return setCheckedVariable(tag, value, includeParents, stored.empty() ? nullptr : &stored);
}

int OVDBObject::setCheckedVariable(
    const std::string& tag, const std::string& text, bool includeParents, const std::string* stored)
{
    // A form field reports its text again when it loses the focus: writing back what the
    // object holds is no change, and stamps nothing that an edit taken back would keep.
    OVVariable* variable = findVariable(tag, includeParents);
    const std::string value = keptText(variable, text, stored);
    if (holdsFixed(variable, value) && !writeFieldChanges(*this, tag, value))
        return OVErrC_ok;
    if (variable)
        variable->setValue(value, true);
    else
        addVariable(new OVVariable(tag, value, true));
    writeCheckedField(*this, tag, value);
    setTriggerUpdateVars();
    markModified();
    return OVErrC_ok;
}

bool OVDBObject::isVariableDerived(const std::string& tag) const
{
    const int index = findVariableIndex(tag);
    const OVVariable* variable = index >= 0 ? madeVariable(index) : nullptr;
    return variable && variable->isDerived();
}

std::string OVDBObject::getVariableText(
    const std::string& tag, bool includeParents, bool advanceAuto)
{
    const OVDBObject* holder = this;
    const int index = locateVariable(holder, tag, includeParents);
    if (index < 0)
        return "$<" + tag + ">";
    OVVariable* variable = holder->madeVariable(index);
    if (!variable)
        return holder->getFieldTextByName(tag);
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
        if (!checkFieldText(getVariableTag(i), getVariableValue(i), errorText))
            return false;
    }
    return true;
}

bool OVDBObject::checkFieldText(
    const std::string& name, const std::string& value, std::string& errorText) const
{
    std::string stored;
    return checkFieldText(name, value, errorText, stored);
}

bool OVDBObject::checkFieldText(const std::string& name, const std::string& value,
    std::string& errorText, std::string& stored) const
{
    stored.clear();
    std::string tag = name;
    std::string assoc;
    OVVarSpec::splitTag(name, tag, assoc);
    if (!checkFieldValue(tag, assoc, value, errorText))
        return false;
    // The variable the text would be written to decides by its type.  What it
    // holds already writes back unchanged, so a form showing it never fails.
    const OVDBObject* holder = this;
    const int index = locateVariable(holder, name, true);
    const OVVariable* variable = index >= 0 ? holder->madeVariable(index) : nullptr;
    std::string reason;
    if (!variable || variable->getValue() == value
        || variable->checkValueText(value, reason, stored, variable->getValue()))
        return true;
    errorText = reason;
    return false;
}

// ---------------------------------------------------------------------------
// Updates

int OVDBObject::updateVariablesForPlan(OVDBScriptHost* plan)
{
    SpecPlanScope scope(plan);
    return updateVariables();
}

int OVDBObject::updateVariables()
{
    // Places that only mirror their fields hold nothing to refresh, compute or write back: the
    // three walks below would each pass every place of every such object (every entry of a
    // plan read from its file) and do nothing.
    if (!computesVariables()) {
        clearTriggerUpdateVars();
        return OVErrC_ok;
    }
    OV_CHECK(refreshOrResetVariables());
    OV_CHECK(computeVariablesInSweeps());
    OV_CHECK(writeBackSysValues());
    clearTriggerUpdateVars();
    return OVErrC_ok;
}

void OVDBObject::refreshSysValueTexts()
{
    if (!computesVariables())
        return;
    for (int i = 0; i < getVariableCount(false); ++i) {
        OVVariable* variable = madeVariable(i);
        if (variable && variable->isSysValue() && variable->isInitialised())
            variable->setValue(getFieldTextByName(variable->getTag()), true);
    }
}

namespace {
// Whether the variable's value comes from a "$=(" part of its spec.
bool needsScript(const OVVariable& variable)
{
    return variable.getSpec().find(OVDBConst::ExpressionOpen) != std::string::npos;
}

// The plan whose trust decides for object: its own, a parent's, or that of
// the spec being applied to it.
OVDBScriptHost* trustingPlan(const OVDBObject& object)
{
    for (const OVDBObject* each = &object; each; each = each->getParent()) {
        if (OVDBScriptHost* db = each->getScriptHost())
            return db;
    }
    return t_specPlan;
}

// Whether the object's plan holds its scripts back; then notes that one wanted to run.
bool scriptsHeldBack(const OVDBObject& object)
{
    OVDBScriptHost* db = trustingPlan(object);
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

// A variable not made holds its field's text already: the updates pass it by.
int OVDBObject::refreshOrResetVariables()
{
    for (int i = 0; i < getVariableCount(false); ++i) {
        OVVariable* variable = madeVariable(i);
        if (!variable)
            continue;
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
            OVVariable* variable = madeVariable(i);
            if (!variable || !isComputed(*variable) || isFieldReadOnly(variable->getTag())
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
        const OVVariable* variable = madeVariable(i);
        if (variable && variable->isSysValue() && isComputed(*variable)
            && !isFieldReadOnly(variable->getTag()) && !keepsStoredValue(*this, *variable))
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

namespace {

// The steps of the outermost expansion on this thread: a value's own
// expansion, reached through a reference, counts against its caller's steps.
thread_local int t_expansionDepth = 0;
thread_local int t_expansionSteps = 0;

class ExpansionCall
{
public:
    ExpansionCall()
    {
        if (t_expansionDepth++ == 0)
            t_expansionSteps = 0;
    }
    ~ExpansionCall() { --t_expansionDepth; }
    ExpansionCall(const ExpansionCall&) = delete;
    ExpansionCall& operator=(const ExpansionCall&) = delete;
    // Takes one step; false once the call has taken all it may.
    static bool takeStep()
    {
        if (t_expansionSteps >= maxReferences)
            return false;
        ++t_expansionSteps;
        ++s_stepsTaken;
        return true;
    }
    static std::atomic<long long> s_stepsTaken;
};

std::atomic<long long> ExpansionCall::s_stepsTaken { 0 };

// A value that could be taken for a reference or an expression when the
// text is expanded again.
bool holdsMarkers(const std::string& value)
{
    return value.find("$<") != std::string::npos
        || value.find(OVDBConst::ExpressionOpen) != std::string::npos;
}

// The expansion of a text, piece by piece: plain pieces take values as they
// are, "$=(" parts take them as literals.  A value's own references are
// expanded in their turn, but a variable met again inside its own value
// stays as written: each is expanded once.  Besides the full text it builds
// the one to keep when something stays unresolved, in which only values
// that cannot be read again as markers are put and no "$=(" part is touched,
// so that a later pass reads nothing a value brought in.
struct Expansion
{
    Expansion(OVDBObject& object, bool advanceAuto)
        : m_object(object)
        , m_advanceAuto(advanceAuto)
    {
    }

    OVDBObject& m_object;
    bool m_advanceAuto = false;
    bool m_finished = true;
    std::string m_full; // every reference resolved so far expanded
    std::string m_kept; // what stays when the text is not finished
    // [start, end) of each "$=(" part in m_full
    std::vector<std::pair<std::size_t, std::size_t>> m_expressions;
    // The variables whose values are being expanded, each by its holder and
    // index: one not made has no address of its own.
    std::vector<std::pair<const OVDBObject*, int>> m_active;

    void addPlain(const std::string& text)
    {
        addPiece(text, m_full, &m_kept, nullptr, maxExpandedSize);
    }

    // The plain pieces and "$=(" parts of text; withExpressions false
    // leaves the parts as written.
    void addText(const std::string& text, bool withExpressions)
    {
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t start = text.find(OVDBConst::ExpressionOpen, pos);
            if (start == std::string::npos) {
                addPlain(text.substr(pos));
                return;
            }
            addPlain(text.substr(pos, start - pos));
            const std::size_t end = expressionEnd(text, start);
            const std::string part = text.substr(start, end - start);
            if (withExpressions) {
                addExpression(part);
            } else {
                m_full += part;
                m_kept += part;
            }
            pos = end;
        }
    }

    void addExpression(const std::string& text)
    {
        OVExpressionLexer lexer;
        const std::size_t start = m_full.size();
        addPiece(text, m_full, &m_kept, &lexer, maxExpandedSize);
        m_expressions.emplace_back(start, m_full.size());
    }

    enum Outcome { Unresolved, Active, Resolved };

    // The variable the reference names, found on owner or a parent of it
    // (place), unless it stays as written.
    Outcome find(
        const Reference& ref, OVDBObject*& owner, std::pair<const OVDBObject*, int>& place) const
    {
        owner = &m_object;
        for (int level = 0; owner && level < ref.m_levels; ++level)
            owner = owner->getParent();
        const OVDBObject* holder = owner;
        const int index = holder ? locateVariable(holder, ref.m_name, true) : -1;
        if (index < 0)
            return Unresolved;
        // A variable not made is initialised.
        const OVVariable* variable = holder->madeVariable(index);
        if (variable && !variable->isInitialised())
            return Unresolved;
        place = { holder, index };
        return std::find(m_active.begin(), m_active.end(), place) != m_active.end() ? Active
                                                                                    : Resolved;
    }

    // Appends text's expansion to full (and to kept when given), full
    // staying within limit.
    void addPiece(const std::string& text, std::string& full, std::string* kept,
        OVExpressionLexer* lexer, std::size_t limit)
    {
        std::size_t done = 0;
        std::size_t close = 0; // the next ">" at or after the searched position
        auto copyUpTo = [&](std::size_t end) {
            const std::string part = text.substr(done, end - done);
            if (lexer)
                lexer->feed(part);
            full += part;
            if (kept)
                *kept += part;
            done = end;
        };
        for (std::size_t pos = text.find("$<"); pos != std::string::npos;
             pos = text.find("$<", pos + 1)) {
            copyUpTo(pos);
            if (!ExpansionCall::takeStep()) {
                m_finished = false;
                break;
            }
            // A name never holds another reference: such a text is no
            // reference, and a text of many is not read to its end for each.
            if (close != std::string::npos && close < pos + 2)
                close = text.find('>', pos + 2);
            if (text.find("$<", pos + 2) < (close == std::string::npos ? text.size() : close)) {
                m_finished = false;
                continue;
            }
            const Reference ref = parseReference(text, pos);
            OVDBObject* owner = nullptr;
            std::pair<const OVDBObject*, int> place;
            const Outcome outcome = find(ref, owner, place);
            if (outcome != Resolved) {
                m_finished = m_finished && outcome == Active;
                continue;
            }
            const std::size_t rest = text.size() - ref.m_end;
            if (full.size() + rest >= limit) {
                m_finished = false;
                continue;
            }
            const std::string value
                = applyCase(owner->getVariableText(ref.m_name, true, m_advanceAuto), ref.m_case);
            std::string expanded;
            m_active.push_back(place);
            addPiece(value, expanded, nullptr, nullptr, limit - full.size() - rest);
            m_active.pop_back();
            const std::string literal = lexer ? lexer->literal(expanded) : expanded;
            if (full.size() + literal.size() + rest > limit) {
                m_finished = false;
                continue;
            }
            const std::string written = text.substr(pos, ref.m_end - pos);
            if (lexer)
                lexer->feed(literal);
            full += literal;
            if (kept)
                *kept += lexer || holdsMarkers(expanded) ? written : expanded;
            done = ref.m_end;
            if (ref.m_end >= text.size())
                break;
            pos = ref.m_end - 1;
        }
        copyUpTo(text.size());
    }
};

// Only the "$=(" parts written in the text run, never one a value brought in.
void evaluateExpressions(OVDBObject& object, std::string& text,
    const std::vector<std::pair<std::size_t, std::size_t>>& parts, OVDBScriptCache* cache)
{
    std::ptrdiff_t shift = 0;
    for (std::size_t slot = 0; slot < parts.size() && slot < std::size_t(maxExpressions); ++slot) {
        if (scriptsHeldBack(object))
            break;
        const std::size_t start = parts[slot].first + shift;
        const std::size_t length = parts[slot].second - parts[slot].first;
        const std::string expression = text.substr(start, length);
        const std::string result = cache ? cache->evaluate(expression, static_cast<int>(slot))
                                         : OVDBScriptCache().evaluate(expression, 0);
        // A part that failed stays as written, and so do the parts after it:
        // they may depend on it.
        if (result == expression)
            break;
        text.replace(start, length, result);
        shift += static_cast<std::ptrdiff_t>(result.size()) - static_cast<std::ptrdiff_t>(length);
    }
}

} // namespace

int OVDBObject::evaluateVariable(std::string& text, bool advanceAuto, OVDBScriptCache* cache)
{
    ExpansionCall call;
    Expansion expansion(*this, advanceAuto);
    expansion.addText(text, true);
    if (!expansion.m_finished) {
        text = std::move(expansion.m_kept);
        return OVErrC_okNotFinished;
    }
    text = std::move(expansion.m_full);
    evaluateExpressions(*this, text, expansion.m_expressions, cache);
    return OVErrC_okFinished;
}

std::string OVDBObject::expandUnevaluated(const std::string& text)
{
    ExpansionCall call;
    Expansion expansion(*this, false);
    expansion.addText(text, true);
    return expansion.m_finished ? expansion.m_full : expansion.m_kept;
}

long long OVDBObject::expansionStepCount()
{
    return ExpansionCall::s_stepsTaken;
}

int OVDBObject::expandReferences(std::string& text, bool advanceAuto)
{
    ExpansionCall call;
    Expansion expansion(*this, advanceAuto);
    expansion.addText(text, false);
    text = std::move(expansion.m_finished ? expansion.m_full : expansion.m_kept);
    return expansion.m_finished ? OVErrC_okFinished : OVErrC_okNotFinished;
}

// ---------------------------------------------------------------------------
// Scripts and trust

OVDBScript* OVDBObject::findScript(const std::string& name) const
{
    return findScriptInHierarchy(name);
}

void OVDBObject::appendTrustField(std::string& out, char kind, const std::string& text)
{
    out.append(1, kind).append(std::to_string(text.size())).append(1, ':').append(text);
}

namespace {
// Past its bound a trust text cannot tell what the values beyond it hold, so
// it matches no text made before or after: a plan that reaches so far is
// asked about whenever it opens, never trusted for values nobody looked at.
void appendUnmatchedField(std::string& out)
{
    QRandomGenerator* random = QRandomGenerator::system();
    OVDBObject::appendTrustField(out, 'u',
        std::to_string(random->generate64()) + ":" + std::to_string(random->generate64()));
}

// The value a trust text takes for tag on holder: a stored variable's own
// value, else the field of that name.  An object gains variables once the
// plan is calculated (field mirrors, derived values), so what is taken must
// depend only on what the plan file stores.
std::string storedValue(const OVDBObject& holder, const std::string& tag)
{
    const int index = holder.findVariableIndex(tag);
    const OVVariable* variable = index >= 0 ? holder.madeVariable(index) : nullptr;
    if (variable && !variable->isDerived() && !variable->isSysValue())
        return variable->getValue();
    return holder.getFieldTextByName(tag);
}

// Hands take each reference of text and, in their turn, of the values take
// adds to pending; false as soon as take does.
bool walkReferences(const std::string& text,
    const std::function<bool(const Reference&, std::vector<std::string>&)>& take)
{
    std::vector<std::string> pending { text };
    while (!pending.empty()) {
        const std::string source = std::move(pending.back());
        pending.pop_back();
        for (std::size_t pos = source.find("$<"); pos != std::string::npos;
             pos = source.find("$<", pos + 2)) {
            if (!take(parseReference(source, pos), pending))
                return false;
        }
    }
    return true;
}

// The holder a reference with that many "^" starts at; null above the top.
const OVDBObject* ancestorOf(const OVDBObject& object, int levels)
{
    const OVDBObject* holder = &object;
    for (int level = 0; holder && level < levels; ++level)
        holder = holder->getParent();
    return holder;
}
} // namespace

void OVDBObject::appendReachableValues(std::string& out, const std::string& text) const
{
    if (OVTrustChains* chains = OVTrustChains::current()) {
        chains->appendReachable(*this, out, text);
        return;
    }
    // A reference not found on its holder is looked for on the holder's
    // parents; which one it finds may change as the plan is calculated, so
    // every one of them counts.  Each value is taken once.  This listing is
    // what plans were trusted for before chains were digested once a plan.
    std::set<std::pair<const OVDBObject*, std::string>> taken;
    walkReferences(text, [&](const Reference& ref, std::vector<std::string>& pending) {
        for (const OVDBObject* holder = ancestorOf(*this, ref.m_levels); holder;
             holder = holder->getParent()) {
            // Every walk goes up to the top: the parents of a holder
            // taken before were taken with it.
            if (!taken.insert({ holder, ref.m_name }).second)
                break;
            if (static_cast<int>(taken.size()) > maxReferences) {
                appendUnmatchedField(out);
                return false;
            }
            const std::string value = storedValue(*holder, ref.m_name);
            appendTrustField(out, 'o', std::to_string(holder->getId()));
            appendTrustField(out, 't', ref.m_name);
            appendTrustField(out, 'v', value);
            // A value's references are read from the object that expands it.
            pending.push_back(value);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Trust chains

namespace {
thread_local OVTrustChains* t_trustChains = nullptr;

// A value met on a chain that holds references, with those met above it.
struct ValueWithReferences
{
    std::string m_value;
    std::shared_ptr<const ValueWithReferences> m_above;
};

// The chain of a name from a holder to the top.
struct Chain
{
    QByteArray m_digest; // over the holder's id, the name, its value and the chain above
    int m_length = 0; // holders on the chain
    std::shared_ptr<const ValueWithReferences> m_references; // the nearest first
    const OVDBObject* m_parent = nullptr; // the holder's parent when made
    std::string m_value; // the holder's value of the name when made
    std::set<const OVDBObject*> m_below; // the holders whose chain was made on this one
    std::set<int> m_readers; // the ids of the objects whose texts took this chain
};

// What a text's references reached for one name: the lowest chain.
struct Reach
{
    int m_levels = 0; // above the origin
    const OVDBObject* m_start = nullptr;
    const Chain* m_chain = nullptr;
};
} // namespace

struct OVTrustChains::Impl
{
    using Key = std::pair<const OVDBObject*, std::string>;
    std::map<Key, Chain> m_chains;

    // Made downwards from the nearest chain known: a deep plan is walked
    // once a name, never once a reference.  A chain longer than any text may
    // take ends there (a loop of parents ends too).
    Chain& chainOf(const OVDBObject& start, const std::string& name)
    {
        std::vector<const OVDBObject*> below;
        Chain* above = nullptr;
        for (const OVDBObject* holder = &start; holder; holder = holder->getParent()) {
            const auto known = m_chains.find({ holder, name });
            if (known != m_chains.end()) {
                above = &known->second;
                break;
            }
            below.push_back(holder);
            if (static_cast<int>(below.size()) > maxReferences)
                break;
        }
        for (auto each = below.rbegin(); each != below.rend(); ++each) {
            if (above)
                above->m_below.insert(*each);
            above = &(m_chains[{ *each, name }] = madeChain(**each, name, above));
        }
        return *above;
    }

    static Chain madeChain(const OVDBObject& holder, const std::string& name, const Chain* above)
    {
        std::string fields;
        Chain chain;
        chain.m_parent = holder.getParent();
        chain.m_value = storedValue(holder, name);
        OVDBObject::appendTrustField(fields, 'o', std::to_string(holder.getId()));
        OVDBObject::appendTrustField(fields, 't', name);
        OVDBObject::appendTrustField(fields, 'v', chain.m_value);
        if (above)
            OVDBObject::appendTrustField(fields, 'p', above->m_digest.toStdString());
        chain.m_digest = QCryptographicHash::hash(
            QByteArray::fromRawData(fields.data(), static_cast<int>(fields.size())),
            QCryptographicHash::Sha256);
        chain.m_length = 1 + (above ? above->m_length : 0);
        chain.m_references = above ? above->m_references : nullptr;
        if (chain.m_value.find("$<") != std::string::npos)
            chain.m_references = std::make_shared<const ValueWithReferences>(
                ValueWithReferences { chain.m_value, chain.m_references });
        return chain;
    }

    // Whether the chain still holds what its holder holds.
    static bool holds(const Chain& chain, const OVDBObject& holder, const std::string& name)
    {
        return chain.m_parent == holder.getParent() && chain.m_value == storedValue(holder, name);
    }

    // The chain and those made on it, walked without recursion: a chain may be
    // thousands of holders deep.
    void drop(Key key, std::set<int>& readers)
    {
        std::vector<Key> pending { std::move(key) };
        while (!pending.empty()) {
            const auto found = m_chains.find(pending.back());
            pending.pop_back();
            if (found == m_chains.end())
                continue;
            readers.insert(found->second.m_readers.begin(), found->second.m_readers.end());
            for (const OVDBObject* holder : found->second.m_below)
                pending.emplace_back(holder, found->first.second);
            m_chains.erase(found);
        }
    }
};

OVTrustChains::OVTrustChains()
    : impl(std::make_unique<Impl>())
{
}

OVTrustChains::~OVTrustChains() = default;

OVTrustChains::Scope::Scope(OVTrustChains& chains)
    : m_outer(t_trustChains)
{
    t_trustChains = &chains;
}

OVTrustChains::Scope::~Scope()
{
    t_trustChains = m_outer;
}

OVTrustChains* OVTrustChains::current()
{
    return t_trustChains;
}

void OVTrustChains::forgetChanged(const OVDBObject& holder, std::set<int>& readers)
{
    std::vector<Impl::Key> gone;
    for (auto it = impl->m_chains.lower_bound({ &holder, std::string() });
         it != impl->m_chains.end() && it->first.first == &holder; ++it) {
        if (!Impl::holds(it->second, holder, it->first.second))
            gone.push_back(it->first);
    }
    for (Impl::Key& key : gone)
        impl->drop(std::move(key), readers);
}

// Each name's values are covered from the lowest holder its references
// start at: the chains from higher ones are part of that one.  The values
// counted are those the listing took, (holder, name) once each, so that the
// bound falls where it did.
void OVTrustChains::appendReachable(
    const OVDBObject& origin, std::string& out, const std::string& text)
{
    std::map<std::string, Reach> reached;
    int taken = 0;
    const bool within
        = walkReferences(text, [&](const Reference& ref, std::vector<std::string>& pending) {
              const OVDBObject* start = ancestorOf(origin, ref.m_levels);
              const auto known = reached.find(ref.m_name);
              if (!start || (known != reached.end() && known->second.m_levels <= ref.m_levels))
                  return true;
              Chain& chain = impl->chainOf(*start, ref.m_name);
              // Every chain taken is read, those a lower start took over too.
              chain.m_readers.insert(origin.getId());
              const Chain* before = known != reached.end() ? known->second.m_chain : nullptr;
              taken += chain.m_length - (before ? before->m_length : 0);
              if (taken > maxReferences)
                  return false;
              // A value's references are read from the object that expands it.
              const ValueWithReferences* seen = before ? before->m_references.get() : nullptr;
              for (const ValueWithReferences* value = chain.m_references.get();
                   value && value != seen; value = value->m_above.get())
                  pending.push_back(value->m_value);
              reached[ref.m_name] = Reach { ref.m_levels, start, &chain };
              return true;
          });
    if (!within) {
        appendUnmatchedField(out);
        return;
    }
    for (const auto& [name, reach] : reached) {
        OVDBObject::appendTrustField(out, 't', name);
        OVDBObject::appendTrustField(out, 'o', std::to_string(reach.m_start->getId()));
        OVDBObject::appendTrustField(out, 'y', reach.m_chain->m_digest.toHex().toStdString());
    }
}

} // namespace Omvari
