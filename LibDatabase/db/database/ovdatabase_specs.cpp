// OVDatabase: the specs and queries it holds, definition files, spec inheritance and start-up.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/spec/ovdbparser.h"
#include "LibDatabase/db/spec/ovdefinitionfile.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Omvari {

namespace {

// Holds the object specs and queries of a database and brings its objects in line with their
// specs. At start-up, initialise resolves what specs inherit, applies the specs to the objects,
// which may create children, then parses the queries and runs the start-up triggers. Specs refer
// to their bases and child entries by name, while objects hold the id of their spec, so the
// lookups by name and by id serve different callers. Definition files are read block by block into
// specs and queries matched by name. What resolving or a first spec changes can make the
// database's trust digest out of date, and the code here then has it forgotten.
const char* const addSpecCaption = "Add objectspec";
const char* const addQueryCaption = "Add query";
const char* const noneChoice = "<None>";
const char* const referenceSyntaxError
    = "ERROR: REFERENCE should be followed by \"${SPEC} $<VARIABLE>\"";

// A comment line and one child entry: any number of "Default" children.
const std::string defaultChildText
    = std::string("$[") + OVDBConst::ObjectMember + "] = ${" + OVDBConst::DefaultSpec + "}[];\n";
const std::string defaultSpecText
    = "# Default objects can also have default objects as children\n" + defaultChildText;
const std::string topLevelSpecText
    = "# Allow Default objects at the top level of the database\n" + defaultChildText;

// Null counts as not live, so a lookup's result can be passed straight in. Deleted objects can
// still be met in the object table with state 'D', which is why the loops over it ask this first.
bool isLive(const OVDBObject* object)
{
    return object && object->getState() != 'D';
}

std::string trimmed(const std::string& text)
{
    return cleanedText(text, false, false, true, true);
}

// Keeps the order of first occurrence and drops empty values: "b", "", "a", "b" gives "b", "a".
// The whole list is searched for each value, so the cost grows with the number of distinct values.
void appendNew(std::vector<std::string>& list, const std::string& value)
{
    if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Only the names in the spec's own inherit list are compared. The bases are not followed upwards
// from here, so an indirect base counts only when that list holds it.
bool namesSpec(const OVObjectSpec& spec, const std::string& baseName)
{
    for (int i = 0; i < spec.getInheritCount(); ++i) {
        if (spec.getInherit(i) == baseName)
            return true;
    }
    return false;
}

// Resolution looks specs up among the database's and asks it for its fields.
class DatabaseSpecResolver : public OVSpecResolver
{
public:
    explicit DatabaseSpecResolver(OVDatabase& database)
        : m_database(database)
    {
    }
    OVObjectSpec* findObjectSpec(const std::string& name) const override
    {
        return m_database.findObjectSpec(name);
    }
    int getFieldSpecs(OVObjectSpec* spec) override { return m_database.getFieldSpecs(spec); }

private:
    OVDatabase& m_database; // the specs' owner
};

// What the trust records take of each spec of db, in the order held.
std::vector<std::string> takenOfSpecs(const OVDatabase& db)
{
    std::vector<std::string> taken;
    for (int i = 0; i < db.getObjectSpecCount(); ++i) {
        const OVObjectSpec* spec = db.getObjectSpecAt(i);
        // A null slot still gets an entry, so that the lists made before and after resolving stay
        // aligned position by position.
        taken.push_back(spec ? OVTrustDigest::takenOfSpec(*spec) : std::string());
    }
    return taken;
}

// Resolving marks no spec changed, yet what a spec inherits is in the trust
// records of it, of the specs that inherit it and of their objects.  They
// are made again when resolving changed what they take of a spec, and only
// then, so that opening a plan makes the digest once.
class SpecsResolving
{
public:
    // The texts are taken on construction, so the guard must exist before the first spec is
    // resolved; made later, it would compare the changed texts with themselves.
    SpecsResolving(const OVDatabase& db, OVTrustDigest& digest)
        : m_db(db)
        , m_digest(digest)
        , m_before(takenOfSpecs(db))
        , m_thrown(std::uncaught_exceptions())
    {
    }
    // A copy would run the comparison, and perhaps the forgetting, a second time when it ended.
    SpecsResolving(const SpecsResolving&) = delete;
    SpecsResolving& operator=(const SpecsResolving&) = delete;
    // A resolution thrown out of is not looked at again.
    ~SpecsResolving()
    {
        // The count is compared, not merely tested for zero, so that a guard made while another
        // exception is already in flight still judges its own resolution: 1 before and 1 now means
        // nothing new was thrown, and the texts decide. After a new throw the digest is forgotten
        // without comparing.
        if (std::uncaught_exceptions() > m_thrown || takenOfSpecs(m_db) != m_before)
            m_digest.forget();
    }

private:
    const OVDatabase& m_db; // whose specs are resolved
    OVTrustDigest& m_digest; // the database's digest
    const std::vector<std::string> m_before; // takenOfSpecs before resolving
    const int m_thrown; // the exceptions in flight before resolving
};

// Gives each closed block to the object spec or query of its name, adding it when new.
class DefinitionReceiver : public OVDefinitionReceiver
{
public:
    explicit DefinitionReceiver(OVDatabase& database)
        : m_database(database)
    {
    }

    // The text is replaced, and the spec marked modified, only when it differs, so reading an
    // unchanged file again modifies no spec already held. The source location is set in either
    // case, as a block may have moved within its file. Inheritance is not resolved here.
    int applySpecBlock(const std::string& name, const std::string& text,
        const std::string& fileName, int fileLine) override
    {
        OVObjectSpec* spec = m_database.findObjectSpec(name);
        if (!spec) {
            auto* added = new OVObjectSpec(name);
            // Ownership goes to addOwned with the unique_ptr; the raw pointer is kept for the
            // callback and for setting the text afterwards.
            OV_CHECK(m_database.addOwned(std::unique_ptr<OVDBObject>(added),
                [&] { return m_database.addObjectSpec(added); }));
            spec = added;
        }
        if (spec->getText() != text) {
            spec->setText(text);
            spec->markModified();
        }
        spec->setSourceLocation(fileName, fileLine);
        return OVErrC_ok;
    }

    // Works as applySpecBlock does, except that the new object comes from createQuery and is named
    // before it is added. Setting the text does not parse it; parseAllQueries does that.
    int applyQueryBlock(const std::string& name, const std::string& text,
        const std::string& fileName, int fileLine) override
    {
        OVQuery* query = m_database.findQuery(name);
        if (!query) {
            OVQuery* added = m_database.createQuery();
            added->setName(name);
            OV_CHECK(m_database.addOwned(
                std::unique_ptr<OVDBObject>(added), [&] { return m_database.addQuery(added); }));
            query = added;
        }
        if (query->getText() != text) {
            query->setText(text);
            query->markModified();
        }
        query->setSourceLocation(fileName, fileLine);
        return OVErrC_ok;
    }

private:
    OVDatabase& m_database; // receives the blocks
};

// A script in the order findNextScriptError walks them, with its owner.
struct ScriptPlace
{
    const OVDBScript* script;
    // The id of the object owning the script, or -1 when a spec owns it.
    int objectId;
    // The id of the spec owning the script, or -1 when an object or the database itself owns it.
    int specId;
};

void addScriptsOf(const OVDBObject& owner, int objectId, int specId, std::vector<ScriptPlace>& out)
{
    for (int i = 0; i < owner.getScriptCount(); ++i)
        out.push_back({ owner.getScript(i), objectId, specId });
}

// The text is set before the spec is added, because addObjectSpec asks for the field specs at
// once. The spec is then resolved on the spot, so one added after resolveAllSpecs has run is not
// left unresolved.
int addDefaultSpec(OVDatabase& db, const std::string& name, const std::string& text)
{
    auto* spec = new OVObjectSpec(name);
    spec->setText(text);
    OV_CHECK(
        db.addOwned(std::unique_ptr<OVDBObject>(spec), [&] { return db.addObjectSpec(spec); }));
    OV_CHECK(db.resolveSpecInheritance(spec, nullptr));
    return OVErrC_ok;
}

// The spec named by specId; else the object's own; else "Default" when any spec is held.
OVObjectSpec* specToApply(const OVDatabase& db, const OVDBObject& object, int specId)
{
    if (OVObjectSpec* spec = db.getObjectSpec(specId))
        return spec;
    // An object whose own spec id no longer leads to a live spec gets null here, not "Default",
    // and applySpec then raises an error. "Default" is only for objects that have no spec id.
    if (object.getSpecId() >= 0)
        return db.getObjectSpec(object.getSpecId());
    if (db.getObjectSpecCount() == 0)
        return nullptr;
    return db.findObjectSpec(OVDBConst::DefaultSpec);
}

// Children filling an entry of the object spec take the entry's spec unless theirs inherits it.
int applySpecToChildren(OVDatabase& db, OVDBObject& object, const OVObjectSpec& spec)
{
    for (int i = 0; i < spec.getChildCount(); ++i) {
        const OVObjectSpecChild& entry = *spec.getChild(i);
        // Without a member tag there is nothing to look the children up by.
        if (entry.getMemberTag().empty())
            continue;
        OVPtrArray<OVDBObject> children(false);
        OV_CHECK(object.getChildren(entry.getMemberTag(), children));
        for (OVDBObject* child : children) {
            // A child with a more special spec keeps it. If the entry's spec has id 3, a child
            // with spec 7 that inherits 3 is left alone, while one with an unrelated spec 9 is
            // given 3. A child left alone is not descended into from here; applyAllSpecs reaches
            // it through the object table.
            if (!db.inheritsSpec(entry.getSpecId(), child->getSpecId()))
                OV_CHECK(db.applySpec(child, entry.getSpecId(), false));
        }
    }
    return OVErrC_ok;
}

// A new child whose spec the object or one of its ancestors already has
// would create the same child beneath itself, and so on without end.
bool repeatsAncestorSpec(const OVDatabase& db, const OVDBObject& object, int specId)
{
    // The search begins with the object itself, so a spec whose entry creates a child of the same
    // spec is caught at the first step. Ids must be equal; inheriting does not count. With object
    // spec 4 and parent spec 7, a new child of spec 7 is refused at the second step.
    const OVDBObject* each = &object;
    // The number of objects bounds the climb, so a parent chain that closes on itself still ends.
    for (int steps = db.getObjectCount(); each && steps > 0; --steps) {
        if (each->getSpecId() == specId)
            return true;
        each = each->getParent();
    }
    return false;
}

// Mandatory entries always, add-create entries only when asked: an existing
// filler takes the entry's spec, a missing one is created.
int createSpecChildren(
    OVDatabase& db, OVDBObject& object, const OVObjectSpec& spec, bool createChildren)
{
    for (int i = 0; i < spec.getChildCount(); ++i) {
        const OVObjectSpecChild& entry = *spec.getChild(i);
        if (entry.getMemberTag().empty() || entry.getSpecId() < 0)
            continue;
        const bool handled = entry.isMandatory() || (entry.isAddCreate() && createChildren);
        if (!handled)
            continue;
        // An entry that is not mandatory gets this far only when createChildren is true, so the
        // value passed down equals createChildren in both cases.
        const bool passOn = entry.isMandatory() ? createChildren : true;
        // An existing child is measured against the entry's spec, while a missing one is created
        // with the entry's default spec. The two ids are read separately and need not be equal.
        if (OVDBObject* child = object.findChildByMemberTag(entry.getMemberTag())) {
            if (!db.inheritsSpec(entry.getSpecId(), child->getSpecId()))
                OV_CHECK(db.applySpec(child, entry.getSpecId(), passOn));
            continue;
        }
        if (repeatsAncestorSpec(db, object, entry.getDefaultSpecId()))
            continue;
        OV_CHECK(db.createObject(&object, entry.getMemberTag(), entry.getDefaultSpecId(), nullptr));
    }
    return OVErrC_ok;
}

// A status that stops an all-specs or all-queries loop.
bool stopsLoop(int status, bool continuePastUserErrors)
{
    // With continuePastUserErrors an ordinary error lets the loop go on to the next spec or query,
    // and only a fatal one ends it. Without it, either kind does.
    return isError(status) && (!continuePastUserErrors || isFatalError(status));
}

} // namespace

// ---------------------------------------------------------------------------
// Adding and finding specs and queries

int OVDatabase::addObjectSpec(OVObjectSpec* spec)
{
    if (!spec)
        return OVErrC_ok;
    try {
        // The spec becomes an object under the database's own part, so it shares the ids of the
        // other objects, and getObjectSpec can find it through the general object lookup.
        OV_CHECK(addObject(
            spec, ownPart(), OVDBConst::ObjectSpecContainer, std::string(), -1, addSpecCaption));
        OV_CHECK(getFieldSpecs(spec));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::addQuery(OVQuery* query)
{
    if (!query)
        return OVErrC_ok;
    try {
        OV_CHECK(addObject(
            query, ownPart(), OVDBConst::QueryContainer, std::string(), -1, addQueryCaption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Null comes back for an unknown id, for a deleted object and for an id that belongs to something
// other than a spec. Callers here rely on this and pass ids such as -1 without testing them.
OVObjectSpec* OVDatabase::getObjectSpec(int id) const
{
    OVDBObject* object = getObject(id);
    return isLive(object) ? dynamic_cast<OVObjectSpec*>(object) : nullptr;
}

// Goes by position in the spec container and does not look at the state, unlike the lookup by id.
OVObjectSpec* OVDatabase::getObjectSpecAt(int index) const
{
    return impl->m_objectSpec.valueAt(index);
}

int OVDatabase::getObjectSpecCount() const
{
    return impl->m_objectSpec.count();
}

// The name must match exactly, and the first match in container order wins. The state is not
// looked at.
OVObjectSpec* OVDatabase::findObjectSpec(const std::string& name) const
{
    for (OVObjectSpec* spec : impl->m_objectSpec.objects()) {
        if (spec->getName() == name)
            return spec;
    }
    return nullptr;
}

// Follows the rules of getObjectSpec: a deleted object or one of another type gives null.
OVQuery* OVDatabase::getQuery(int id) const
{
    OVDBObject* object = getObject(id);
    return isLive(object) ? dynamic_cast<OVQuery*>(object) : nullptr;
}

OVQuery* OVDatabase::getQueryAt(int index) const
{
    return impl->m_query.valueAt(index);
}

int OVDatabase::getQueryCount() const
{
    return impl->m_query.count();
}

OVQuery* OVDatabase::findQuery(const std::string& name) const
{
    for (OVQuery* query : impl->m_query.objects()) {
        if (query->getName() == name)
            return query;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Applying specs

int OVDatabase::applySpec(OVDBObject* object, int specId, bool createChildren)
{
    // Null, deleted objects and objects that use no spec are passed over without an error, so
    // callers can hand over whatever they hold.
    if (!object || !object->usesObjectSpec() || !isLive(object))
        return OVErrC_ok;
    try {
        OVObjectSpec* spec = specToApply(*this, *object, specId);
        if (!spec)
            return raiseInternalError(
                OVErrC_Error, OV_HERE, "Could not find the object spec for ID %d", object->getId());
        OV_CHECK(object->applyObjectSpec(*spec));
        // Existing children are dealt with before missing ones are created, so this step does not
        // go over the new children. It calls back into applySpec for each child that needs the
        // entry's spec, which carries the work down the tree.
        OV_CHECK(applySpecToChildren(*this, *object, *spec));
        if (object->createsChildren())
            OV_CHECK(createSpecChildren(*this, *object, *spec, createChildren));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::applyAllSpecs()
{
    try {
        impl->m_checker.reset();
        // Comes before the loop because objects without a spec are given "Default", which must be
        // there to be found.
        OV_CHECK(ensureDefaultSpecs());
        // Created children join the table and are visited too.
        std::set<int> firstSpecs;
        // Notes which specs were given to objects that had none before. The set holds each id
        // once, however many objects took it, so the test below looks at each spec a single time.
        const auto applyNoting = [&](OVDBObject* object) {
            const bool hadNone = object->getSpecId() < 0;
            OV_CHECK(applySpec(object, object->getSpecId(), false));
            if (hadNone && object->getSpecId() >= 0)
                firstSpecs.insert(object->getSpecId());
            // The cast fixes the lambda's deduced return type as int, the type the status codes
            // have here.
            return static_cast<int>(OVErrC_ok);
        };
        for (int position = 0; position < getObjectCount(); ++position)
            OV_CHECK(applyNoting(getObjectAt(position)));
        OV_CHECK(applyNoting(ownPart()));
        // A first spec is no change of the object, yet the spec an object
        // follows is in its trust record when something of the spec runs:
        // what is kept is then made again.
        const auto runs = [this](int specId) {
            const OVObjectSpec* spec = getObjectSpec(specId);
            std::string text;
            if (spec)
                spec->appendScriptBearingText(text);
            // A spec that cannot be found counts as one that runs: forgetting the digest
            // needlessly only costs making it again, while keeping a stale one would misstate what
            // the objects hold.
            return !spec || !text.empty();
        };
        if (std::any_of(firstSpecs.begin(), firstSpecs.end(), runs))
            impl->m_trustDigest.forget();
        // Waits until all specs are applied, so that the values are worked out on the final set of
        // objects and variables.
        OV_CHECK(recalculate());
        setLastStructureChange(ownPart());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

bool OVDatabase::needsSpecsApplied() const
{
    // Every change is stamped with a global count above the one taken then.
    if (impl->m_specsApplied < 0 || hasChangedSince(impl->m_specsApplied))
        return true;
    // Computed variables call for applying even when nothing has been changed. The database's own
    // are asked first, and the objects are walked only until one says yes.
    if (computesVariables())
        return true;
    for (const OVDBObject* object : impl->m_object) {
        if (object->computesVariables())
            return true;
    }
    return false;
}

void OVDatabase::refreshAllSysValueTexts()
{
    refreshSysValueTexts();
    for (OVDBObject* object : impl->m_object)
        object->refreshSysValueTexts();
}

// ---------------------------------------------------------------------------
// Questions about specs

OVObjectSpec* OVDatabase::getSpecForObject(const OVDBObject* object) const
{
    if (!object)
        return nullptr;
    OVObjectSpec* own = getObjectSpec(object->getSpecId());
    if (object->getMemberTag().empty())
        return own;
    const OVDBObject* parent = getObject(object->getParentId());
    // The pointers are compared, not just the ids: an object outside the table, such as a copy
    // carrying the id of one inside it, is judged by the top-level spec instead of its parent's.
    const bool inDatabase = parent && getObject(object->getId()) == object;
    const OVObjectSpec* governing
        = inDatabase ? getObjectSpec(parent->getSpecId()) : findObjectSpec(OVDBConst::TopLevelSpec);
    const OVObjectSpecChild* entry
        = governing ? governing->findChild(object->getMemberTag()) : nullptr;
    // The object's own spec is the answer only when no entry governs its tag. An entry naming a
    // spec that is not held gives null, even if the object has a spec.
    return entry ? findObjectSpec(entry->getSpecName()) : own;
}

bool OVDatabase::inheritsSpec(int baseSpecId, int specId) const
{
    // Equal ids answer before any lookup, so -1 and -1 count as inheriting although neither names
    // a spec. Ids that differ must both lead to live specs.
    if (baseSpecId == specId)
        return true;
    const OVObjectSpec* base = getObjectSpec(baseSpecId);
    const OVObjectSpec* spec = getObjectSpec(specId);
    return base && spec && namesSpec(*spec, base->getName());
}

std::vector<std::string> OVDatabase::getSpecsInheriting(
    const OVObjectSpec* spec, bool allowBaseOnly, bool allowDefunct) const
{
    std::vector<std::string> names;
    if (!spec)
        return names;
    // The spec itself comes first in the list and is tested only for being base-only; allowDefunct
    // governs the specs that inherit it.
    if (!spec->isBaseOnly() || allowBaseOnly)
        names.push_back(spec->getName());
    for (const OVObjectSpec* each : impl->m_objectSpec.objects()) {
        if (!namesSpec(*each, spec->getName()))
            continue;
        if ((each->isBaseOnly() && !allowBaseOnly) || (each->isDefunct() && !allowDefunct))
            continue;
        names.push_back(each->getName());
    }
    return names;
}

OVIdString OVDatabase::getChildSpecChoices(int objectId, bool withNone) const
{
    OVIdString choices;
    const OVDBObject* object = getObject(objectId);
    const OVObjectSpec* spec = object ? getObjectSpec(object->getSpecId()) : nullptr;
    // An object that is missing or has no live spec gives an empty list, without even the choice
    // of none.
    if (!spec)
        return choices;
    if (withNone)
        choices.add(-1, noneChoice);
    for (int i = 0; i < spec->getChildCount(); ++i) {
        const OVObjectSpecChild& entry = *spec->getChild(i);
        // Only array entries offer a choice; the others are passed over like an entry whose spec
        // is not held.
        const OVObjectSpec* childSpec
            = entry.isArray() ? findObjectSpec(entry.getSpecName()) : nullptr;
        if (!childSpec)
            continue;
        for (const std::string& name : getSpecsInheriting(childSpec, false, false)) {
            const OVObjectSpec* choice = findObjectSpec(name);
            // Two entries can lead to the same spec, for instance when one inherits the bases of
            // both. The id check lists it once, at its first place.
            if (choice && choices.indexOfId(choice->getId()) < 0)
                choices.add(choice->getId(), name);
        }
    }
    return choices;
}

bool OVDatabase::isMandatoryChild(int id, bool ignoreCount) const
{
    const OVDBObject* object = getObject(id);
    const OVDBObject* parent = object ? getObject(object->getParentId()) : nullptr;
    const OVObjectSpec* parentSpec = parent ? getObjectSpec(parent->getSpecId()) : nullptr;
    const OVObjectSpecChild* entry
        = parentSpec ? parentSpec->findChild(object->getMemberTag()) : nullptr;
    if (!entry || !entry->isMandatory())
        return false;
    // Unless the count is ignored, a child is mandatory only while it is the last under its tag:
    // with two of them neither is, and once one is gone the other becomes so.
    return ignoreCount || parent->countChildren(object->getMemberTag()) <= 1;
}

// ---------------------------------------------------------------------------
// Values offered for variables

int OVDatabase::getReferenceValues(const std::string& constraint, std::vector<std::string>& outList)
{
    outList.clear();
    OVDBParser tokens;
    OV_CHECK(tokens.tokenise(constraint));
    std::string specName;
    std::string tag;
    // Each take moves on through the tokens, so the order of these conditions is the grammar
    // itself and must stay as it is: opening, spec name, closing, opening, variable, closing.
    // Empty names fail. Tokens after the last closing are not looked at.
    const bool wellFormed = tokens.takeText(OVDBConst::SpecNameOpen)
        && !(specName = tokens.take()).empty() && tokens.takeText(OVDBConst::SpecNameClose)
        && tokens.takeText(OVDBConst::VariableOpen) && !(tag = tokens.take()).empty()
        && tokens.takeText(OVDBConst::VariableClose);
    if (!wellFormed) {
        // The message goes out as the only value, with an ok status, so a caller finds it in the
        // list and not as an error. An unknown spec is told in the same way below.
        outList.push_back(referenceSyntaxError);
        return OVErrC_ok;
    }
    if (specName == OVDBConst::SystemSpec) {
        OV_CHECK(getValueList(tag, outList));
        std::stable_sort(outList.begin(), outList.end());
        return OVErrC_ok;
    }
    const OVObjectSpec* spec = findObjectSpec(specName);
    if (!spec) {
        outList.push_back("Cannot find spec " + specName);
        return OVErrC_ok;
    }
    for (int position = 0; position < getObjectCount(); ++position) {
        const OVDBObject* object = getObjectAt(position);
        // Objects of the named spec and of specs inheriting it both contribute.
        if (!isLive(object) || !inheritsSpec(spec->getId(), object->getSpecId()))
            continue;
        const int index = object->findVariableIndex(tag);
        // Values are cleaned before the duplicate test, so two that clean to the same text are
        // listed once.
        if (index >= 0)
            appendNew(outList, trimmed(object->getVariableValue(index)));
    }
    std::stable_sort(outList.begin(), outList.end());
    return OVErrC_ok;
}

// Takes the variable from every live object whatever its spec, and leaves the values in the order
// first met, where getReferenceValues filters by spec and sorts.
int OVDatabase::getVariableValues(const std::string& tag, std::vector<std::string>& outList) const
{
    outList.clear();
    for (int position = 0; position < getObjectCount(); ++position) {
        const OVDBObject* object = getObjectAt(position);
        if (!isLive(object))
            continue;
        const int index = object->findVariableIndex(tag);
        if (index >= 0)
            appendNew(outList, trimmed(object->getVariableValue(index)));
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Scripts with errors

OVDBScript* OVDatabase::findNextScriptError(
    const OVDBScript* after, int& outObjectId, int& outSpecId) const
{
    // Both ids are set before the search, so they are -1 whenever null is returned.
    outObjectId = -1;
    outSpecId = -1;
    std::vector<ScriptPlace> walk;
    for (const OVObjectSpec* spec : impl->m_objectSpec.objects())
        addScriptsOf(*spec, -1, spec->getId(), walk);
    // Specs were walked above; deleted objects are no longer the user's.
    for (const OVDBObject* object : impl->m_object) {
        if (isLive(object) && !dynamic_cast<const OVObjectSpec*>(object))
            addScriptsOf(*object, object->getId(), -1, walk);
    }
    // The database's own scripts come last and are reported under the database's id.
    addScriptsOf(*ownPart(), getId(), -1, walk);

    auto start = walk.begin();
    // The search resumes just behind the given script and does not wrap round. If only the second
    // and third of three scripts have errors, null gives the second, the second gives the third,
    // and the third gives null. A script no longer in the walk starts the search from the
    // beginning.
    if (after) {
        const auto met = std::find_if(
            walk.begin(), walk.end(), [after](const ScriptPlace& p) { return p.script == after; });
        if (met != walk.end())
            start = met + 1;
    }
    const auto found = std::find_if(
        start, walk.end(), [](const ScriptPlace& p) { return !p.script->getErrorText().empty(); });
    if (found == walk.end())
        return nullptr;
    outObjectId = found->objectId;
    outSpecId = found->specId;
    // The walk holds const pointers because this method is const; the caller gets the script in a
    // form it can change.
    return const_cast<OVDBScript*>(found->script);
}

// ---------------------------------------------------------------------------
// Definition files

int OVDatabase::readDefinitionFile(const std::string& path)
{
    try {
        // This asks for no resolving of inheritance and no parsing of queries; initialise does
        // both.
        DefinitionReceiver receiver(*this);
        OV_CHECK(OVDefinitionFile::read(path, receiver));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::exportSpecFile(const std::string& path)
{
    const auto writeBlocks = [this](std::ostream& out) {
        for (const OVObjectSpec* spec : impl->m_objectSpec.objects())
            OV_CHECK(spec->writeText(out));
        for (const OVQuery* query : impl->m_query.objects())
            OV_CHECK(query->writeText(out));
        return static_cast<int>(OVErrC_ok);
    };
    try {
        OV_CHECK(OVDefinitionFile::write(path, writeBlocks));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::resolveSpecInheritance(OVObjectSpec* spec, int* line)
{
    if (!spec)
        return OVErrC_ok;
    try {
        // It must be a named variable: a temporary would end before the resolving began. Being
        // declared first, it is destroyed after the resolver, and still inside the try block when
        // something is thrown.
        const SpecsResolving resolving(*this, impl->m_trustDigest);
        DatabaseSpecResolver resolver(*this);
        OV_CHECK(resolver.resolveSpecInheritance(*spec, line));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::resolveAllSpecs(bool continuePastUserErrors)
{
    try {
        const SpecsResolving resolving(*this, impl->m_trustDigest);
        // One resolver for all: a base many specs inherit is resolved once.
        DatabaseSpecResolver resolver(*this);
        for (int i = 0; i < getObjectSpecCount(); ++i) {
            OVObjectSpec* spec = getObjectSpecAt(i);
            // An ordinary error in one spec leaves the rest to be resolved when continuing is
            // asked for; the status of that spec is then not passed on.
            if (spec && stopsLoop(resolver.resolveOnce(*spec, nullptr), continuePastUserErrors))
                return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::parseAllQueries(bool continuePastUserErrors)
{
    try {
        for (int i = 0; i < getQueryCount(); ++i) {
            if (stopsLoop(getQueryAt(i)->parse(false, nullptr), continuePastUserErrors))
                return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::ensureDefaultSpecs()
{
    try {
        // "Default" comes first because the top-level text has an entry naming it, and
        // addDefaultSpec resolves each spec as soon as it is added.
        if (!findObjectSpec(OVDBConst::DefaultSpec))
            OV_CHECK(addDefaultSpec(*this, OVDBConst::DefaultSpec, defaultSpecText));
        // The own part takes the top-level spec only when that spec has just been made. Specs
        // already held are left as they are, so this can run at every applyAllSpecs.
        if (findObjectSpec(OVDBConst::TopLevelSpec))
            return OVErrC_ok;
        OV_CHECK(addDefaultSpec(*this, OVDBConst::TopLevelSpec, topLevelSpecText));
        OV_CHECK(ownPart()->applyObjectSpec(*findObjectSpec(OVDBConst::TopLevelSpec)));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Start-up steps

int OVDatabase::initialise(bool continuePastUserErrors)
{
    try {
        // Inheritance comes first, so that the specs applied next already carry what they inherit.
        // The whole sequence can run again on the same database, as askScriptTrustFor does once
        // held-back scripts may run.
        OV_CHECK(resolveAllSpecs(continuePastUserErrors));
        OV_CHECK(applyAllSpecs());
        // Taken after applying, so that the changes applying made do not count as new ones in
        // needsSpecsApplied. Changes made by the start-up triggers below come later and do count.
        impl->m_specsApplied = OVUpdateCounter::getGlobalCount(false);
        OV_CHECK(parseAllQueries(continuePastUserErrors));
        OV_CHECK(runTriggers(OVDBConst::EventStartup));
        const int count = checkFeatureCount(impl->m_featureCount);
        // The database is marked modified only when the checked count differs, so that opening a
        // plan whose count is right does not by this step make it look changed.
        if (count != impl->m_featureCount) {
            impl->m_featureCount = count;
            markModified();
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
