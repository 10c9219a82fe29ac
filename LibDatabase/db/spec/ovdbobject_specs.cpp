// OVDBObject: what it takes from its object spec: the spec's variables, the scripts the
// spec holds and the spec's part of the trust text.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <string>

namespace Omvari {

namespace {

// The index of tag among the object's first count variables, or -1.
int indexAmong(const OVDBObject& object, const std::string& tag, int count)
{
    for (int i = 0; i < count; ++i) {
        if (object.getVariableTag(i) == tag)
            return i;
    }
    return -1;
}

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

int OVDBObject::applyObjectSpec(const OVObjectSpec& spec)
{
    if (!usesObjectSpec())
        return raiseInternalError(
            OVErrC_InvalidObjectSpec, OV_HERE, "%s", "This object does not use object specs.");
    // With one var spec a tag, no variable added here is searched for again,
    // and an object left with as many variables as var specs holds no other.
    const bool uniqueTags = spec.hasUniqueTags();
    // An object just read holds none, and its fields' variables are what every such object of
    // the spec would make: the spec's one list of them, which the walk below finds in place.
    if (uniqueTags && spec.getVarSpecCount() > 0 && isObjectSerialised()
        && getVariableCount(false) == 0) {
        if (const OVSharedSlots shared = spec.sharedImplicitSlots())
            shareImplicitVariables(shared);
    }
    reserveVariables(spec.getVarSpecCount());
    const int before = getVariableCount(false);
    for (int i = 0; i < spec.getVarSpecCount(); ++i) {
        const OVVarSpec& varSpec = *spec.getVarSpec(i);
        // Applied again, the variables stand in the spec's order: the one at
        // the same place is tried before a search by tag.
        const int searched = uniqueTags ? before : getVariableCount(false);
        const int index = i < searched && getVariableTag(i) == varSpec.getTag()
            ? i
            : indexAmong(*this, varSpec.getTag(), searched);
        if (index >= 0) {
            attachVariable(index, varSpec);
            continue;
        }
        // An initialised system value is not stored: absent after a read, it
        // was initialised.  One that only mirrors its field is made when
        // someone asks for it.
        const bool initialised
            = varSpec.isSysValue() && !varSpec.isDerived() && isObjectSerialised();
        if (initialised && varSpec.mirrorsField())
            addImplicitVariable(varSpec);
        else
            addVariable(new OVVariable(varSpec, std::string(), initialised));
    }
    const bool onlySpecs = uniqueTags && getVariableCount(false) == spec.getVarSpecCount();
    for (int i = getVariableCount(false) - 1; i >= 0 && !onlySpecs; --i) {
        if (!spec.findVarSpec(getVariableTag(i)) && getVariableValue(i).empty())
            OV_CHECK(removeVariable(i));
    }
    clearObjectSerialised();
    OV_CHECK(updateVariablesForPlan(spec.getScriptHost()));
    // A switch to another spec is a change of the object, for its record in
    // the plan's files and in the trust kept for it, even when no variable
    // changed.  A first spec is not: the objects read without one take the
    // default one as the plan is set up, at every open and every undo.
    const bool switched = getSpecId() >= 0 && getSpecId() != spec.getId();
    setAppliedSpecId(spec.getId());
    if (switched)
        countChange();
    return OVErrC_ok;
}

OVDBScript* OVDBObject::findScriptInHierarchy(const std::string& name) const
{
    if (OVDBScript* own = ownScriptNamed(this, name))
        return own;
    const OVDBScriptHost* db = getScriptHost();
    if (!db)
        return nullptr;
    if (OVDBScript* ofSpec = ownScriptNamed(db->getObjectSpec(getSpecId()), name))
        return ofSpec;
    const OVDBObject* dbPart = db->getObject(0);
    if (OVDBScript* ofDatabase = ownScriptNamed(dbPart, name))
        return ofDatabase;
    return dbPart ? ownScriptNamed(db->getObjectSpec(dbPart->getSpecId()), name) : nullptr;
}

void OVDBObject::appendScriptBearingText(std::string& out) const
{
    for (int i = 0; i < getScriptCount(); ++i) {
        if (const OVDBScript* script = getScript(i)) {
            appendTrustField(out, 'n', script->getName());
            appendTrustField(out, 's', script->getScript());
            // A shortcut runs the script at a key press.  Given only when
            // set, so that what a plan without shortcuts was trusted for stays.
            if (!script->getShortcut().empty())
                appendTrustField(out, 'k', script->getShortcut());
        }
    }
    // Whether the object's values feed expressions is told by its spec, the
    // same when the plan has just been read as when it is saved.
    const OVDBScriptHost* db = getScriptHost();
    const OVObjectSpec* spec = db ? db->getObjectSpec(getSpecId()) : nullptr;
    if (!spec || spec == this)
        return;
    std::string specText;
    spec->appendScriptBearingText(specText);
    if (specText.empty())
        return;
    // The spec's texts run on the object as much as its own scripts: which
    // spec it follows is part of what it runs, whatever values they read.
    appendTrustField(out, 'f', std::to_string(spec->getId()));
    appendReachableValues(out, specText);
}

} // namespace Omvari
