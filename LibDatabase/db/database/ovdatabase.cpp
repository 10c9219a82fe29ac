// OVDatabase: construction, the record, the own part and the object table.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/database/ovdatabase_worker_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Omvari {

namespace {

// A copy made through the class registry; null when the clone is no stored object.
std::unique_ptr<OVDBObject> cloneStored(const OVDBObject& object)
{
    // The clone arrives as a plain OVObject, so it is held here until the cast has succeeded; a
    // clone of another class is deleted on return.
    std::unique_ptr<OVObject> copy(object.clone());
    auto* typed = dynamic_cast<OVDBObject*>(copy.get());
    if (!typed)
        return nullptr;
    copy.release();
    return std::unique_ptr<OVDBObject>(typed);
}

// Ends the object-level edit that removeObject began when a later step fails,
// so that a failed removal never leaves the object locked.
class EditGuard
{
public:
    explicit EditGuard(OVDBObject& object)
        : m_object(&object)
    {
    }
    ~EditGuard()
    {
        if (!m_object || !m_object->isLocked())
            return;
        // An exception leaving a destructor while another one unwinds would end the program, so
        // the error stops here.
        try {
            m_object->cancelEdit();
        } catch (const OVErrDetails&) {
            // cancelEdit gives the lock back even when the restore fails.
        }
    }
    EditGuard(const EditGuard&) = delete;
    EditGuard& operator=(const EditGuard&) = delete;
    void release() { m_object = nullptr; }

private:
    OVDBObject* m_object; // null once the edit ended normally
};

// What scripts and queries may ask of the database, nothing more.
class ScriptHost : public OVDBScriptHost
{
public:
    explicit ScriptHost(OVDatabase& database)
        : m_db(database)
    {
    }

    OVDBObject* getObject(int id) const override { return m_db.getObject(id); }
    OVDBObject* getObjectAt(int position) const override { return m_db.getObjectAt(position); }
    int getObjectCount() const override { return m_db.getObjectCount(); }
    OVObjectSpec* getObjectSpec(int id) const override { return m_db.getObjectSpec(id); }
    OVObjectSpec* findObjectSpec(const std::string& name) const override
    {
        return m_db.findObjectSpec(name);
    }
    OVObjectSpec* getSpecForObject(const OVDBObject* object) const override
    {
        return m_db.getSpecForObject(object);
    }
    bool inheritsSpec(int baseSpecId, int specId) const override
    {
        return m_db.inheritsSpec(baseSpecId, specId);
    }
    std::vector<std::string> getSpecsInheriting(
        const OVObjectSpec* spec, bool allowBaseOnly, bool allowDefunct) const override
    {
        return m_db.getSpecsInheriting(spec, allowBaseOnly, allowDefunct);
    }
    bool mayRunScripts() const override { return m_db.mayRunScripts(); }
    void noteScriptHeldBack() override { m_db.noteScriptHeldBack(); }
    bool isLoaded() const override { return m_db.isLoaded(); }
    bool hasOwnChangesSince(int count) const override { return m_db.hasOwnChangesSince(count); }
    int commitTransaction(const std::string& caption) override
    {
        return m_db.commitTransaction(caption);
    }
    OVActionMgr* getActionMgr() const override { return m_db.getActionMgr(); }
    int getReferenceValues(
        const std::string& constraint, std::vector<std::string>& outList) override
    {
        return m_db.getReferenceValues(constraint, outList);
    }

private:
    OVDatabase& m_db; // owns this
};

} // namespace

// ---------------------------------------------------------------------------
// Construction, copy and destruction

OVDatabase::OVDatabase(const std::string& appType)
    : impl(std::make_unique<Impl>())
    , worker(std::make_unique<Worker>(*this))
{
    // Made in the body, once impl exists. The host keeps a reference to this database, and
    // noticedScriptHost hands it out.
    impl->m_scriptHost = std::make_unique<ScriptHost>(*this);
    resetState(true);
    // Set after resetState, which clears the application type.
    impl->m_appType = appType;
    impl->m_checker.setDatabase(this);
}

OVDatabase::OVDatabase(const OVDatabase& other)
    : OVDBObject()
    , OVDBChangeNotice()
    , impl(std::make_unique<Impl>())
    , worker(std::make_unique<Worker>(*this))
{
    impl->m_scriptHost = std::make_unique<ScriptHost>(*this);
    resetState(true);
    // Carries over the record and the file data only. The objects in the other table are not
    // copied, so the new database starts with an empty table and counts as not loaded.
    copyFrom(other);
    impl->m_checker.setDatabase(this);
}

OVDatabase::~OVDatabase()
{
    // Done in the body, because impl and worker are destroyed as soon as it ends.
    stopBackgroundThread();
}

OV_STORED_CLASS(OVDatabase);

int OVDatabase::copyFrom(const OVDatabase& other)
{
    if (&other == this)
        return OVErrC_ok;
    OV_CHECK(OVDBObject::copyFrom(other));
    attach(nullptr, this);
    const Impl& from = *other.impl;
    impl->m_uniqueId = from.m_uniqueId;
    impl->m_storage = from.m_storage;
    impl->m_appType = from.m_appType;
    impl->m_databaseFileVersion = from.m_databaseFileVersion;
    impl->m_external.copyFrom(from.m_external);
    impl->m_writeTime = from.m_writeTime;
    impl->m_appFileVersion = from.m_appFileVersion;
    impl->m_featureCount = from.m_featureCount;
    impl->m_comment = from.m_comment;
    // Neither the change list nor the digest is taken over from the source; both start again here.
    impl->m_changes.drop();
    impl->m_trustDigest.forget();
    return OVErrC_ok;
}

// Brings the database to the state of a new, empty plan. The containers are emptied while their
// objects still exist, then the table is cleared, and the counters and settings follow. With
// clearObjectPart false the base record keeps its values, apart from those set further down.
void OVDatabase::resetState(bool clearObjectPart)
{
    if (clearObjectPart)
        OVDBObject::clear();
    attach(nullptr, this);
    emptyAllContainers();
    impl->m_object.clear();
    impl->m_discarded.clear();
    impl->m_changes.drop();

    impl->m_uniqueId = 0;
    // hasUncommittedChanges compares change counts with m_lastPartialWrite, so at 0 every own
    // change with a count above 0 is still to be committed.
    impl->m_lastFullWrite = 0;
    impl->m_lastPartialWrite = 0;
    impl->m_committedModified = true;
    impl->m_planWritten = false;
    impl->m_creation = OVDBCreation();
    impl->m_additions = OVDBAdditions();
    impl->m_refusedStep.clear();
    impl->m_committedTexts.clear();
    impl->m_blockPlaces.clear();
    impl->m_lastStructureChange = 0;
    impl->m_specsApplied = -1;
    impl->m_storage.reset();
    impl->m_isLoaded = false;
    impl->m_autoSave = true;
    impl->m_appType.clear();
    impl->m_databaseFileVersion = 0;
    impl->m_appFileVersion = 0;
    impl->m_featureCount = 0;
    impl->m_comment.clear();
    impl->m_checker.reset();
    impl->m_external.clear();
    impl->m_unreadReported.clear();
    impl->m_scriptTrust = ScriptsTrusted;
    impl->m_scriptHeldBack = false;
    impl->m_scriptDigest.clear();
    impl->m_trustDigest.forget();
    impl->m_templatePath.clear();
    impl->m_writeTime = OVDate::infinite();
    impl->m_mergeState = 0;
    takeRecalcRequest();
    impl->m_actionMgr = nullptr;

    registerOwnContainers();
    // The own part takes id 1 - 1 = 0 below, and the counter stays at 1, which becomes the id of
    // the first new object.
    impl->m_uniqueId = 1;
    markModified();
    // The own part keeps the creation time it has (infinite after a clear):
    // the plan file's header carries only its modification time.
    setId(impl->m_uniqueId - 1, getCreateTime());
    // Comes last, since the steps above put m_autoSave back to true and reset the storage that
    // holds the backup count.
    readSettings();
}

// The containers are emptied before the objects they refer to are deleted.
int OVDatabase::emptyAllContainers()
{
    // The own part is not in m_object, so its containers need a call of their own.
    OV_CHECK(OVDBObject::clearContainers());
    for (OVDBObject* object : impl->m_object)
        OV_CHECK(object->clearContainers());
    return OVErrC_ok;
}

void OVDatabase::registerOwnContainers()
{
    // Registered once for the life of the database: a reset keeps them.
    if (getContainer(OVDBConst::ObjectSpecContainer) != &impl->m_objectSpec)
        addContainer(&impl->m_objectSpec);
    if (getContainer(OVDBConst::QueryContainer) != &impl->m_query)
        addContainer(&impl->m_query);
}

void OVDatabase::readSettings()
{
    const OVParam& param = *OVParam::instance();
    impl->m_autoSave = textToBool(param.systemValue(OVDBConst::AutoSaveKey), true);
    // The count of reads from the settings file is kept next to the answer, so that getAutoSave
    // can tell when the answer is out of date.
    impl->m_settingsTaken = param.takenFromFileCount();
    impl->m_storage.setBackupCount(textToInt(param.systemValue(OVDBConst::BackupsKey), 5));
}

// ---------------------------------------------------------------------------
// Overridable operations

std::ostream& OVDatabase::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDatabase", os, indent);
    d.addObjects("impl->m_object", impl->m_object);
    d.addObject("impl->m_objectSpec", impl->m_objectSpec);
    d.addObject("impl->m_query", impl->m_query);
    OV_DUMP(d, impl->m_uniqueId);
    OV_DUMP(d, impl->m_lastFullWrite);
    OV_DUMP(d, impl->m_lastPartialWrite);
    OV_DUMP(d, impl->m_lastStructureChange);
    OV_DUMP(d, impl->m_storage.fileNames().plan);
    OV_DUMP(d, impl->m_storage.fileNames().partial);
    OV_DUMP(d, impl->m_storage.fileNames().base);
    OV_DUMP(d, impl->m_storage.fileNames().index);
    OV_DUMP(d, impl->m_storage.isReadOnly());
    OV_DUMP(d, impl->m_isLoaded);
    OV_DUMP(d, impl->m_storage.getBackupCount());
    OV_DUMP(d, impl->m_appType);
    OV_DUMP(d, impl->m_databaseFileVersion);
    OV_DUMP(d, impl->m_comment);
    OV_DUMP(d, impl->m_appFileVersion);
    OV_DUMP(d, impl->m_featureCount);
    d.addObject("impl->m_checker", impl->m_checker);
    d.addObjects("impl->m_external", impl->m_external);
    OV_DUMP(d, impl->m_writeTime);
    d.addObject("impl->m_storage.index()", impl->m_storage.index());
    // Tells only whether a manager is set; the manager itself is not dumped.
    d.add("impl->m_actionMgr", impl->m_actionMgr ? "set" : "NULL");
    return d.base<OVDBObject>(*this);
}

// The plain database makes no objects of its own: it reports success with a null object, so a
// caller has to test the pointer as well as the status.
int OVDatabase::createObject(OVDBObject*, const std::string&, int, OVDBObject** outObject)
{
    if (outObject)
        *outObject = nullptr;
    return OVErrC_ok;
}

int OVDatabase::getCurrentFileVersion() const
{
    return 0;
}

int OVDatabase::checkFeatureCount(int count)
{
    return count;
}

bool OVDatabase::hasOldDates() const
{
    return true;
}

bool OVDatabase::verifyWrites() const
{
    return false;
}

// Reports success without doing any work, as recalculateStep and backgroundRecalculate do, so code
// that calls them needs no special case for a plain database.
int OVDatabase::recalculateAll()
{
    return OVErrC_ok;
}

int OVDatabase::getFieldSpecs(OVObjectSpec*)
{
    return OVErrC_ok;
}

// Made with new and kept nowhere here, so the caller has to take ownership.
OVQuery* OVDatabase::createQuery()
{
    return new OVQuery();
}

int OVDatabase::recalculateStep()
{
    return OVErrC_ok;
}

int OVDatabase::backgroundRecalculate()
{
    return OVErrC_ok;
}

int OVDatabase::getValueList(const std::string&, std::vector<std::string>&)
{
    return OVErrC_ok;
}

// The result belongs to the caller. It is a new, empty database and takes nothing from this one,
// not even the application type, which comes from the argument.
OVDatabase* OVDatabase::createDatabase(const std::string& appType) const
{
    return new OVDatabase(appType);
}

std::string OVDatabase::getContainerTag() const
{
    return OVDBConst::DatabaseContainer;
}

bool OVDatabase::usesObjectSpec() const
{
    return true;
}

// ---------------------------------------------------------------------------
// Adding objects

OVDBObject* OVDatabase::ownPart() const
{
    // The database is itself a stored object and stands at position 0, outside the table. The cast
    // lets the const lookups hand it out as modifiable, like the objects in the table.
    return const_cast<OVDatabase*>(this);
}

int OVDatabase::checkLoaded() const
{
    if (impl->m_isLoaded)
        return OVErrC_ok;
    return raiseInternalError(OVErrC_DatabaseNotLoaded, OV_HERE, "Database file %s not loaded.",
        impl->m_storage.fileNames().plan.c_str());
}

int OVDatabase::checkNotReadOnly() const
{
    if (!impl->m_storage.isReadOnly())
        return OVErrC_ok;
    return raiseInternalError(
        OVErrC_DatabaseReadOnly, OV_HERE, "%s", "This database was opened read-only.");
}

// Takes an object into the plan. It replaces the tombstone with its id or gets a new id, is linked
// to its parent, entered in the table and told of it; then its carried children are added and its
// spec is applied. A caption commits all this as one transaction, while an empty one records the
// step in m_creation and leaves the commit to a later call. Once entered, the object belongs to
// the table, even when a later step fails.
int OVDatabase::addObject(OVDBObject* object, OVDBObject* parent, const std::string& containerTag,
    const std::string& memberTag, int specId, const std::string& caption)
{
    try {
        if (!object)
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "The supplied object was nullptr.");
        if (parent && containerTag.empty())
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s",
                "The container tag must be set if a parent is assigned.");
        if (parent && parent->getId() < 0)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s",
                "The parent object does not have a valid ID set.");
        // An object already held would be entered, and later deleted, twice.
        OV_ASSERT(impl->m_object.lookup(object->getId()) != object);
        // A step the disk refused is recorded before the plan takes the object.
        OV_CHECK(commitRefusedStep());

        // The holder and its position are read before replaceTombstone takes it out of the table,
        // after which the position could no longer be found.
        const OVDBObject* holder
            = object->getId() >= 0 ? impl->m_object.lookup(object->getId()) : nullptr;
        const int holderAt = holder ? impl->m_object.find(holder) : -1;
        // An object that replaces a tombstone keeps its id, so it gets no new one and the create
        // event is not triggered for it.
        const bool isNew = !replaceTombstone(*object);
        if (!isNew && impl->m_additions.open)
            impl->m_additions.revived.push_back({ object->getId(), holderAt, holder });
        const bool uncommitted = caption.empty();
        if (uncommitted) {
            // Passes on the id counter and, below, the write counts as they stand before this add;
            // giveNewId moves the counter on afterwards.
            impl->m_creation.begin(*this, parent, impl->m_uniqueId);
            impl->m_creation.lastFullWrite = impl->m_lastFullWrite;
            impl->m_creation.lastPartialWrite = impl->m_lastPartialWrite;
        }
        if (isNew)
            OV_CHECK(giveNewId(*object));
        OV_CHECK(linkObject(*object, parent, containerTag, memberTag));
        // From here on a lookup by id finds the object, so onAdd, the child copies and the spec
        // step all work on an object that is part of the plan.
        enterObject(object, object->getId());
        OV_CHECK(object->onAdd());
        OV_CHECK(addChildCopies(*object));
        OV_CHECK(applySpecOnAdd(*object, specId));
        if (isNew)
            OV_CHECK(object->runTrigger(OVDBConst::EventCreate));
        if (uncommitted)
            impl->m_creation.end(*this, object->getId(), !isNew);
        if (!caption.empty())
            OV_CHECK(commitTransaction(caption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::giveNewId(OVDBObject& object)
{
    int id = -1;
    OV_CHECK(takeNextId(id));
    object.setId(id, OVDate::now());
    return OVErrC_ok;
}

// Gives out the counter's value and steps it on: at 7 the id is 7 and the counter becomes 8. A
// counter that is negative or at the largest int is refused before anything changes.
int OVDatabase::takeNextId(int& id)
{
    // The counter must never step past the largest id.
    if (impl->m_uniqueId < 0 || impl->m_uniqueId == std::numeric_limits<int>::max())
        return raiseUserError(
            OVErrC_CorruptDatabase, OV_HERE, "%s", "The plan has no object ids left.");
    id = impl->m_uniqueId++;
    markModified();
    return OVErrC_ok;
}

// The object takes the place of the tombstone that carries its id, if any.
bool OVDatabase::replaceTombstone(const OVDBObject& object)
{
    const int id = object.getId();
    OVDBObject* holder = id >= 0 ? impl->m_object.lookup(id) : nullptr;
    if (!holder || isLive(*holder))
        return false;
    // Must come before takeByKey: getObjectContainer finds the container through the table entry
    // of this id.
    if (OVDBContainerBase* container = getObjectContainer(id))
        container->remove(holder, true);
    // The tombstone moves to m_discarded and is not deleted here, because addObject may still
    // store a pointer to it in m_additions.revived.
    impl->m_discarded.add(impl->m_object.takeByKey(id));
    return true;
}

int OVDatabase::linkObject(OVDBObject& object, OVDBObject* parent, const std::string& containerTag,
    const std::string& memberTag)
{
    if (!parent) {
        // Without a parent the object stands in no container, and the own part takes the structure
        // change.
        object.setParent(nullptr, std::string(), std::string(), this);
        markModified();
        setLastStructureChange(this);
        return OVErrC_ok;
    }
    const std::string member = memberTag.empty() ? defaultMemberTag(*parent) : memberTag;
    object.setParent(parent, containerTag, member, this);
    OVDBContainerBase* container = parent->getContainer(containerTag);
    if (!container)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE,
            "The parent container tag %s could not be located.", containerTag.c_str());
    OV_CHECK(container->add(&object));
    // Marked before setLastStructureChange, which copies the parent's change count and would
    // otherwise record the old one.
    parent->markModified();
    setLastStructureChange(parent);
    return OVErrC_ok;
}

// The member tag of the first child entry of the parent's spec.
std::string OVDatabase::defaultMemberTag(const OVDBObject& parent) const
{
    // A spec is itself a stored object and is found by id. An unknown id, or the id of an object
    // of another class, gives null and so an empty tag.
    const auto* spec = dynamic_cast<const OVObjectSpec*>(getObject(parent.getSpecId()));
    if (!spec || spec->getChildCount() == 0)
        return std::string();
    return spec->getChild(0)->getMemberTag();
}

// Runs add while still owning the object and lets go only when the table holds it afterwards. This
// settles an add that fails half way: an object already entered belongs to the table, and one that
// was not is deleted here.
int OVDatabase::addOwned(std::unique_ptr<OVDBObject> object, const std::function<int()>& add)
{
    OVDBObject* const added = object.get();
    const auto settle = [&] {
        // Compares the pointer and not just the id, since a different object may stand in the
        // table under the same id.
        if (added && impl->m_object.lookup(added->getId()) == added)
            object.release();
    };
    try {
        const int status = add();
        settle();
        return status;
    } catch (const OVErrDetails&) {
        settle();
        OV_RETHROW();
    }
}

// Parents before children, siblings in the order carried.
int OVDatabase::addChildCopies(OVDBObject& object)
{
    // Each child goes through addObject, which calls this method again for the child's own
    // children. The empty caption keeps the whole subtree free of commits, so the outermost call
    // decides when to commit.
    while (OVDBObject* child = object.takeChildCopy()) {
        OV_CHECK(addOwned(std::unique_ptr<OVDBObject>(child), [&] {
            return addObject(child, &object, child->getContainerTag(), child->getMemberTag(),
                child->getSpecId(), std::string());
        }));
    }
    return OVErrC_ok;
}

// A spec failure of the user or a warning is traced and the add goes on.
int OVDatabase::applySpecOnAdd(OVDBObject& object, int specId)
{
    // A specId of 0 or less asks for no spec, and one the object already has needs no second
    // application.
    if (!object.usesObjectSpec() || specId <= 0 || specId == object.getSpecId())
        return OVErrC_ok;
    const int status = applySpec(&object, specId, true);
    if (isFatalError(status))
        return OV_TRACE();
    if (isError(status))
        OV_TRACE();
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Removing and duplicating

int OVDatabase::removeObject(int id, std::unique_ptr<OVDBObject>& outCopy, bool recalc)
{
    outCopy.reset();
    try {
        OV_CHECK(checkLoaded());
        OVDBObject* object = impl->m_object.lookup(id);
        if (!object)
            return raiseInternalError(
                OVErrC_ObjectIdNotFound, OV_HERE, "Could not delete - Object ID %d not found.", id);
        // A step the disk refused is recorded before the removal changes anything.
        OV_CHECK(commitRefusedStep());
        OV_CHECK(object->beginEdit(-1, false));
        // Made only after beginEdit succeeded, so it gives back just the lock taken here.
        EditGuard edit(*object);

        // Cloned before the state and links change, so the copy shows the object as it was while
        // live.
        std::unique_ptr<OVDBObject> copy = cloneStored(*object);
        if (!copy)
            return raiseInternalError(
                OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: objectCopy != nullptr");
        copy->attach(nullptr, this);
        // The children are removed with recalc false; when the caller asked for a recalculation,
        // one run at the end covers the whole subtree.
        OV_CHECK(removeLiveChildren(id, *copy));
        if (OVDBContainerBase* container = getObjectContainer(id))
            OV_CHECK(container->remove(object, true));
        // Has to be read before setLinks cuts the parent off. For an object without a parent the
        // own part counts as changed.
        OVDBObject* changed = object->getParent() ? object->getParent() : ownPart();
        changed->markModified();
        setLastStructureChange(changed);
        OV_CHECK(object->onRemove());
        object->setState(deletedObjectState);
        // A tombstone is linked to no parent, as a read of the file leaves
        // it: what its texts reach must not depend on how the plan was made.
        object->setLinks(nullptr, this);
        // endEdit now ends the edit by itself; a guard still armed would cancel the edit if the
        // object stayed locked.
        edit.release();
        OV_CHECK(object->endEdit());

        // Handed out only here, so an earlier failure leaves outCopy null, while a failed
        // recalculation still leaves the caller the copy.
        outCopy = std::move(copy);
        if (recalc)
            OV_CHECK(recalculate());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Walked from the end with each copy put first, so the copies stand in table order.
int OVDatabase::removeLiveChildren(int id, OVDBObject& copy)
{
    // Removed objects stay in the table as tombstones, so the index holds while removeObject
    // recurses into grandchildren. With children at 2 and 5, the copy of 5 is inserted first and
    // that of 2 goes before it, which gives 2, 5.
    for (int i = impl->m_object.count() - 1; i >= 0; --i) {
        const OVDBObject& child = *impl->m_object[i];
        if (child.getParentId() != id || !isLive(child))
            continue;
        std::unique_ptr<OVDBObject> childCopy;
        OV_CHECK(removeObject(child.getId(), childCopy, false));
        if (!childCopy)
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "Could not extract child object.");
        OV_CHECK(copy.insertChildCopy(childCopy.release()));
    }
    return OVErrC_ok;
}

// A removal for callers that have no use for the copy. With an empty caption the change stays
// uncommitted until a later commitTransaction.
int OVDatabase::deleteObject(int id, const std::string& caption)
{
    try {
        OV_CHECK(checkLoaded());
        std::unique_ptr<OVDBObject> copy;
        OV_CHECK(removeObject(id, copy, false));
        copy.reset();
        if (!caption.empty())
            OV_CHECK(commitTransaction(caption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::duplicateObject(int id, std::unique_ptr<OVDBObject>& outCopy)
{
    outCopy.reset();
    try {
        OV_CHECK(checkLoaded());
        const OVDBObject* object = impl->m_object.lookup(id);
        // Unlike in removeObject, an unknown id is no error: the status is ok and outCopy stays
        // null.
        if (!object)
            return OVErrC_ok;
        std::unique_ptr<OVDBObject> copy = cloneStored(*object);
        if (!copy)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to OVDBObject.");
        // A copy may outlive its parent: it refers to it by id only.
        copy->setLinks(nullptr, this);
        OV_CHECK(duplicateLiveChildren(id, *copy));
        outCopy = std::move(copy);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::duplicateLiveChildren(int id, OVDBObject& copy)
{
    for (int i = impl->m_object.count() - 1; i >= 0; --i) {
        const OVDBObject& child = *impl->m_object[i];
        if (child.getParentId() != id || !isLive(child))
            continue;
        std::unique_ptr<OVDBObject> childCopy;
        OV_CHECK(duplicateObject(child.getId(), childCopy));
        // Needs its own test, since duplicateObject reports an unknown id as success with a null
        // copy.
        if (!childCopy)
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "Could not extract child object.");
        OV_CHECK(copy.insertChildCopy(childCopy.release()));
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Renumbering and merging

int OVDatabase::changeObjectId(OVDBObject* object, int newId)
{
    try {
        const int oldId = object ? object->getId() : -1;
        OVDBObject* extObj = nullptr;
        if (object && impl->m_object.lookup(oldId) == object) {
            // Its container indexes it by id, so it is filed again under the new one.
            OVDBContainerBase* container = getObjectContainer(oldId);
            if (container)
                OV_CHECK(container->remove(object, true));
            extObj = impl->m_object.takeByKey(oldId);
            // The creation time is passed back in, so renumbering leaves it as it was.
            extObj->setId(newId, extObj->getCreateTime());
            // A range of one id: idKeptSince then answers false for the old id to a caller whose
            // mark is older than this.
            noteIdsGivenAgain(oldId, oldId);
            enterObject(extObj, newId);
            if (container)
                OV_CHECK(container->add(extObj));
        }
        if (!extObj)
            return raiseInternalError(
                OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: extObj != nullptr");
        // Runs after the object is filed under newId, so the pass reaches the renumbered object as
        // well.
        for (OVDBObject* each : impl->m_object)
            OV_CHECK(each->changeId(oldId, newId));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Copies an object of another database into this one under its own id, and a local object that
// holds the id moves aside. With id 12 and the counter at 20, the local object becomes 20, the
// counter 21, and the copy gets 12.
int OVDatabase::mergeObject(const OVDBObject* object)
{
    try {
        OV_ASSERT(object != nullptr);
        const int id = object->getId();
        if (id == std::numeric_limits<int>::max())
            return raiseUserError(OVErrC_CorruptDatabase, OV_HERE,
                "The plan holds the object id %d, which is out of range.", id);
        // Keeps the counter above every merged id: id 30 with the counter at 20 moves it to 31.
        // The sum cannot overflow, as the largest int was refused above.
        if (id >= impl->m_uniqueId)
            impl->m_uniqueId = id + 1;
        if (OVDBObject* local = impl->m_object.lookup(id)) {
            int newId = -1;
            OV_CHECK(takeNextId(newId));
            OV_CHECK(changeObjectId(local, newId));
        }
        std::unique_ptr<OVDBObject> copy = cloneStored(*object);
        if (!copy)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Failed to create new object.");
        // The copy's links still lead into the other database.
        copy->setLinks(getObject(copy->getParentId()), this);
        enterObject(copy.release(), id);
        const int loops = checkParentLoops();
        if (isError(loops)) {
            // Refused: the table must stay free of loops.
            impl->m_object.removeByKey(id);
            return OV_TRACE();
        }
        // Parents have to be merged before their children, because relinkObjects turns an object
        // whose parent id is not found into a tombstone.
        OV_CHECK(relinkObjects());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Lookups

OVDBObject* OVDatabase::getObject(int id) const
{
    // The own part is not in the table and is answered first. Asking for id >= 0 keeps a parent id
    // of -1 from matching an own part without an id.
    if (id >= 0 && id == OVDBObject::getId())
        return ownPart();
    return impl->m_object.lookup(id);
}

OVDBObject* OVDatabase::getObjectAt(int position) const
{
    if (position == 0)
        return ownPart();
    // Position 0 is the own part, so table entries are shifted by one: position 3 reads index 2.
    // getObjectCount adds the same one.
    return impl->m_object.at(position - 1);
}

int OVDatabase::getObjectCount() const
{
    return impl->m_object.count() + 1;
}

OVDBObject* OVDatabase::getParentObject(int id) const
{
    const OVDBObject* object = getObject(id);
    return object ? getObject(object->getParentId()) : nullptr;
}

OVDBContainerBase* OVDatabase::getObjectContainer(int id) const
{
    const OVDBObject* object = getObject(id);
    const OVDBObject* parent = getParentObject(id);
    if (!object || !parent)
        return nullptr;
    // The container is found through the tag and parent id the object itself holds, so callers
    // must ask before they change either or take the object out of the table.
    return parent->getContainer(object->getContainerTag());
}

// The walk begins with the parent, so in a tree without loops an object does not count as its own
// ancestor. An unknown id gives false.
bool OVDatabase::isAncestor(int id, int ancestorId) const
{
    const OVDBObject* object = getObject(id);
    // Bounded by the number of objects, whatever the parent ids say.
    for (int steps = getObjectCount(); object && steps > 0; --steps) {
        const OVDBObject* parent = getObject(object->getParentId());
        if (!parent)
            return false;
        if (parent->getId() == ancestorId)
            return true;
        object = parent;
    }
    return false;
}

std::size_t OVDatabase::idMark() const
{
    // A mark is the present length of the list, so idKeptSince looks only at ranges added later.
    return impl->m_idsGivenAgain.size();
}

bool OVDatabase::idKeptSince(int id, std::size_t mark) const
{
    const auto& given = impl->m_idsGivenAgain;
    for (std::size_t i = mark; i < given.size(); ++i) {
        // Both ends belong to the range: with 5 to 9 noted after the mark, id 9 gives false and id
        // 10 passes.
        if (id >= given[i].first && id <= given[i].second)
            return false;
    }
    return true;
}

void OVDatabase::noteIdsGivenAgain(int first, int last)
{
    // A range whose first id lies above its last is empty and is not noted.
    if (first <= last)
        impl->m_idsGivenAgain.emplace_back(first, last);
}

OVExternalDB* OVDatabase::findExternalByFile(const std::string& fileName) const
{
    for (OVExternalDB* external : impl->m_external) {
        if (external->getFileName() == fileName)
            return external;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Change tracking

bool OVDatabase::hasChangedSince(int count) const
{
    // Counts all changes, including those passed to noteUnownedChange; hasOwnChangesSince leaves
    // the latter out for the objects in the table.
    if (isChangedSince(count))
        return true;
    for (const OVDBObject* object : impl->m_object) {
        if (object->isChangedSince(count))
            return true;
    }
    return false;
}

// The change list answers without a search of the table whenever it can:
// an in-place change asks this at every call.
bool OVDatabase::hasUncommittedChanges() const
{
    const int since = impl->m_lastPartialWrite;
    std::vector<const OVDBObject*> changed;
    // A changed own part, or a list that cannot answer, leads to the full search. Otherwise only
    // the listed objects are tested, by ownChangeCount, so that unowned changes alone leave
    // nothing to commit.
    if (isChangedSince(since) || !impl->m_changes.list(since, impl->m_object, changed))
        return hasOwnChangesSince(since);
    return std::any_of(changed.begin(), changed.end(),
        [this, since](const OVDBObject* object) { return ownChangeCount(*object) > since; });
}

void OVDatabase::noteUnownedChange(const OVDBObject& object, int countBefore)
{
    // Holds the count of the last own change first and that of the last unowned change second. An
    // own change at 10 followed by an unowned one at 12 gives 10 and 12; another unowned one, from
    // 12 to 15, keeps the 10 and gives 10 and 15.
    std::pair<int, int>& counts = impl->m_unownedChanges[object.getId()];
    // A change after earlier ones of the clock's keeps the user's change before those.
    if (counts.second != countBefore)
        counts.first = countBefore;
    counts.second = object.getLastUpdate();
}

int OVDatabase::ownChangeCount(const OVDBObject& object) const
{
    const auto found = impl->m_unownedChanges.find(object.getId());
    const int last = object.getLastUpdate();
    // The entry holds only while the object's last change is the unowned one noted. With 10 and 15
    // noted, a last update of 15 answers 10, but an own change at 20 no longer matches and answers
    // 20.
    return found != impl->m_unownedChanges.end() && found->second.second == last
        ? found->second.first
        : last;
}

bool OVDatabase::hasOwnChangesSince(int count, const OVDBObject* besides) const
{
    if (isChangedSince(count))
        return true;
    for (const OVDBObject* object : impl->m_object) {
        // besides names an object to leave out of the question; with null the whole table is
        // searched.
        if (object != besides && ownChangeCount(*object) > count)
            return true;
    }
    return false;
}

void OVDatabase::enterObject(OVDBObject* object, int id)
{
    // An object filed again, as by changeObjectId, gets a new and higher entry order. The notes
    // below use the object's own id, so it must be set before this call.
    object->setEntryOrder(++impl->m_entrySerial);
    impl->m_object.add(object, id);
    impl->m_changes.note(object->getId());
    impl->m_trustDigest.note(object->getId());
}

int OVDatabase::getLastChangeCount() const
{
    // Starts from the own part, which the table does not hold, so an empty plan still gives a
    // count.
    int last = getLastUpdate();
    for (const OVDBObject* object : impl->m_object)
        last = std::max(last, object->getLastUpdate());
    return last;
}

int OVDatabase::getLastStructureChange() const
{
    return impl->m_lastStructureChange;
}

void OVDatabase::setLastStructureChange(const OVDBObject* object)
{
    // Takes the count the object has now, so markModified has to come first. Null leaves the last
    // value standing.
    if (object)
        impl->m_lastStructureChange = object->getLastUpdate();
}

// A commit writes the own part by its own change count, never from the list.
void OVDatabase::objectChanged(const OVDBObject& object)
{
    if (&object == ownPart())
        return;
    impl->m_changes.note(object.getId());
    impl->m_trustDigest.note(object.getId());
}

void OVDatabase::structureChanged(const OVDBObject& object)
{
    setLastStructureChange(&object);
}

int OVDatabase::objectFlags() const
{
    return getAppFileVersion();
}

OVDatabase* OVDatabase::noticedDatabase()
{
    return this;
}

OVDBScriptHost* OVDatabase::noticedScriptHost()
{
    return impl->m_scriptHost.get();
}

// ---------------------------------------------------------------------------
// Relinking

int OVDatabase::relinkObjects()
{
    try {
        // Parent ids are the source from which containers and parent pointers are rebuilt. Loops
        // are refused before anything is touched, and the containers are emptied first so that no
        // object is entered twice.
        OV_CHECK(checkParentLoops());
        OV_CHECK(emptyAllContainers());
        for (OVDBObject* object : impl->m_object) {
            // Objects without a parent id and tombstones stay out of the containers.
            if (object->getParentId() < 0 || !isLive(*object))
                continue;
            OVDBObject* parent = getObject(object->getParentId());
            if (!parent) {
                // An orphan becomes a tombstone under the database.
                object->setParent(ownPart(), std::string(), std::string(), this);
                object->setState(deletedObjectState);
                continue;
            }
            // A parent without a container for this tag is no error here, unlike in linkObject:
            // the object is attached to it but filed nowhere.
            if (OVDBContainerBase* container = parent->getContainer(object->getContainerTag()))
                OV_CHECK(container->add(object));
            object->attach(parent, this);
        }
        OV_CHECK(checkLoadedTree());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Accepts the tree as it is. relinkObjects calls this last, when containers and parent pointers
// are complete, and an error returned here makes the relinking fail.
int OVDatabase::checkLoadedTree()
{
    return OVErrC_ok;
}

void OVDatabase::forgetPlanValues() { }

// Parent ids read from a file may form a loop, which every walk up the tree
// and every removal of children would follow for ever.
int OVDatabase::checkParentLoops() const
{
    // OnPath marks the walk in progress, and Done marks an object known to lead up to an end.
    // Stopping at Done means that no object is walked twice, however many children share a parent.
    enum Mark : char { None = 0, OnPath = 1, Done = 2 };
    // Marks by id: a vector for the table's dense ids (a plan's ids are),
    // a hash table for the others.
    std::vector<char> denseMarks(impl->m_object.denseBound(), None);
    std::unordered_map<int, char> otherMarks;
    const auto markOf = [&](int id) -> char& {
        if (id >= 0 && static_cast<size_t>(id) < denseMarks.size())
            return denseMarks[static_cast<size_t>(id)];
        // A missing entry is created with the value 0, which is None.
        return otherMarks[id];
    };
    std::vector<int> path;
    for (const OVDBObject* start : impl->m_object) {
        path.clear();
        const OVDBObject* object = start;
        // Climbs until there is no parent or a marked object is met. If 3 has parent 5 and 5 has
        // parent 3, the walk marks both, meets 3 again as OnPath and the plan is refused. Meeting
        // a Done object ends the walk without an error.
        while (object) {
            char& mark = markOf(object->getId());
            if (mark != None)
                break;
            mark = OnPath;
            path.push_back(object->getId());
            const int parentId = object->getParentId();
            object = parentId >= 0 ? getObject(parentId) : nullptr;
        }
        if (object && markOf(object->getId()) == OnPath)
            return raiseUserError(OVErrC_CorruptDatabase, OV_HERE,
                "The parents of object %d lead back to it.", object->getId());
        // Changed to Done only after the walk has ended, since OnPath has to mean the current walk
        // and no earlier one.
        for (int id : path)
            markOf(id) = Done;
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Accessors

bool OVDatabase::isLoaded() const
{
    return impl->m_isLoaded;
}

// removeObject, deleteObject and duplicateObject raise an error while this is false, through
// checkLoaded; addObject does not ask for it.
void OVDatabase::setLoaded(bool loaded)
{
    impl->m_isLoaded = loaded;
}

bool OVDatabase::isReadOnly() const
{
    return impl->m_storage.isReadOnly();
}

void OVDatabase::setReadOnly(bool readOnly)
{
    impl->m_storage.setReadOnly(readOnly);
}

const std::string& OVDatabase::getCompleteFile() const
{
    return impl->m_storage.fileNames().plan;
}

const std::string& OVDatabase::getAppType() const
{
    return impl->m_appType;
}

int OVDatabase::getAppFileVersion() const
{
    return impl->m_appFileVersion;
}

bool OVDatabase::getAutoSave() const
{
    // Another running copy's later answer replaced this run's: the file's holds.
    const std::uint64_t taken = OVParam::instance()->takenFromFileCount();
    // With equal counts the kept answer stands, so the setting's text is read again only after the
    // file's values were taken anew.
    if (taken != impl->m_settingsTaken) {
        impl->m_settingsTaken = taken;
        impl->m_autoSave
            = textToBool(OVParam::instance()->systemValue(OVDBConst::AutoSaveKey), true);
    }
    return impl->m_autoSave;
}

int OVDatabase::getBackupCount() const
{
    return impl->m_storage.getBackupCount();
}

const std::string& OVDatabase::getComment() const
{
    return impl->m_comment;
}

void OVDatabase::setComment(const std::string& comment)
{
    impl->m_comment = comment;
}

OVDBChecker& OVDatabase::getChecker() const
{
    return impl->m_checker;
}

int OVDatabase::getMergeState() const
{
    return impl->m_mergeState;
}

OVActionMgr* OVDatabase::getActionMgr() const
{
    return impl->m_actionMgr;
}

// A plain pointer that is not deleted here, so the manager has to outlive its use by this
// database. resetState sets it to null, and it must be set again after a reset.
void OVDatabase::setActionMgr(OVActionMgr* actionMgr)
{
    impl->m_actionMgr = actionMgr;
}

} // namespace Omvari
