// OVDBObject: construction and copy, links, containers, stored form and the object-level edit
// steps.
#include "LibDatabase/db/object/ovdbobject.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbchangenotice.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace Omvari {

namespace {

constexpr char stateNormal = 'N';

// Gives the edit lock back when a step that holds it fails or throws.
class LockRelease
{
public:
    explicit LockRelease(OVLockable& lock)
        : m_lock(&lock)
    {
    }
    ~LockRelease()
    {
        if (!m_lock || !m_lock->isLocked())
            return;
        try {
            m_lock->unlock();
        } catch (const OVErrDetails&) {
            // Cannot happen while locked; a destructor must not throw.
        }
    }
    LockRelease(const LockRelease&) = delete;
    LockRelease& operator=(const LockRelease&) = delete;
    // The step succeeded: the lock stays with its holder.
    void keep() { m_lock = nullptr; }

private:
    OVLockable* m_lock; // null once kept
};

// A variable record is the tag, "#" (or a blank in older text), the digit
// 1 or 0 for initialised and a blank, then the escaped value.
bool parseVariableRecord(
    const std::string& record, std::string& tag, bool& initialised, std::string& value)
{
    // The tag ends at the first separator; tags hold neither character.
    const std::size_t end = record.find_first_of("# ");
    if (end == std::string::npos || end + 2 >= record.size())
        return false;
    const char digit = record[end + 1];
    if (digit < '0' || digit > '9' || record[end + 2] != ' ')
        return false;
    tag = record.substr(0, end);
    initialised = digit == '1';
    value = unescapeText(record.substr(end + 3));
    return true;
}

// Derived variables and initialised system values are computed again from
// the object, so they are never stored.
bool isStoredVariable(const OVVariable& variable)
{
    return !variable.isDerived() && !(variable.isSysValue() && variable.isInitialised());
}

// The place of a child in its parent: the tag of the parent's container that
// holds it and the child entry of the parent's spec that it fills.  Every
// child in the same place shares one record, so that a plan of a million
// children holds a handful of records and each object one pointer; an
// object without a parent holds none.
class SharedPlace
{
public:
    SharedPlace() = default;
    SharedPlace(std::string_view containerTag, std::string_view memberTag)
        : m_record(acquire(containerTag, memberTag))
    {
    }
    SharedPlace(const SharedPlace& other)
        : m_record(other.m_record)
    {
        if (m_record)
            m_record->holders.fetch_add(1, std::memory_order_relaxed);
    }
    SharedPlace& operator=(SharedPlace other)
    {
        std::swap(m_record, other.m_record);
        return *this;
    }
    ~SharedPlace() { release(m_record); }

    const std::string& containerTag() const { return m_record ? m_record->containerTag : none(); }
    const std::string& memberTag() const { return m_record ? m_record->memberTag : none(); }

private:
    struct Record
    {
        std::string containerTag;
        std::string memberTag;
        std::atomic<int> holders { 1 };
    };
    // The records by their two tags (views of the records' own texts).  A
    // record leaves when its last holder does; the objects of the
    // recalculation worker's plan copy come and go on the worker's thread.
    struct Pool
    {
        std::mutex lock;
        std::map<std::pair<std::string_view, std::string_view>, Record*> records;
    };
    static Pool& pool()
    {
        // Never destroyed: objects of static storage may let go of their
        // place after the pool's destructor would have run.
        static Pool* const shared = new Pool;
        return *shared;
    }
    static const std::string& none()
    {
        static const std::string empty;
        return empty;
    }
    static Record* acquire(std::string_view containerTag, std::string_view memberTag)
    {
        if (containerTag.empty() && memberTag.empty())
            return nullptr;
        Pool& shared = pool();
        const std::lock_guard<std::mutex> guard(shared.lock);
        const auto found = shared.records.find({ containerTag, memberTag });
        if (found != shared.records.end()) {
            found->second->holders.fetch_add(1, std::memory_order_relaxed);
            return found->second;
        }
        auto* record = new Record { std::string(containerTag), std::string(memberTag) };
        shared.records.emplace(std::make_pair(std::string_view(record->containerTag),
                                   std::string_view(record->memberTag)),
            record);
        return record;
    }
    static void release(Record* record)
    {
        if (!record)
            return;
        // Only the last holder takes the lock; a finder that takes the
        // record meanwhile (under the lock) keeps it alive.
        int holders = record->holders.load(std::memory_order_relaxed);
        while (holders > 1) {
            if (record->holders.compare_exchange_weak(
                    holders, holders - 1, std::memory_order_acq_rel))
                return;
        }
        Pool& shared = pool();
        const std::lock_guard<std::mutex> guard(shared.lock);
        if (record->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        shared.records.erase({ record->containerTag, record->memberTag });
        delete record;
    }

    Record* m_record = nullptr; // shared; null for the empty place
};

// Moves on whenever a variable list or a parent link changes on an object
// that a resolution of references went past (or such an object goes).
std::atomic<unsigned long long> g_chainLayout { 0 };

} // namespace

// A loaded plan holds a million of these: the fields lie so that the record
// carries no padding, and what most objects leave empty is kept apart.
struct OVDBObject::Impl
{
    int m_id = -1; // unique within the database; -1 until added
    int m_parentId = -1; // -1 for none
    int m_specId = -1; // the object specification followed; -1 for none
    int m_entryOrder = 0; // order of entry into the database's table; 0: not entered
    char m_state = stateNormal; // 'N' normal, 'D' deleted; others kept as read
    bool m_objectSerialised = false; // just read from the stored form
    bool m_triggerUpdateVars = false; // variables changed since the last update
    bool m_isNew = false; // the edit under way creates the object; not copied or stored
    // A resolution of references went past the object: a change of its
    // variables or of its parent then moves the chain layout on.  Any thread.
    std::atomic<bool> m_onChain { false };
    OVDate m_createTime = OVDate::infinite();
    OVDate m_modifyTime = OVDate::infinite();
    OVDBObject* m_parent = nullptr; // not owned; set when linked, never stored
    OVDBChangeNotice* m_notice = nullptr; // the database; not owned, null until added, never stored
    SharedPlace m_place; // container and member tag in the parent; empty without one
    // Not owned: the first of the children's containers, each linked to the
    // next in registration order; null until the first is registered (objects
    // that may have children register theirs in their constructors).
    OVDBContainerBase* m_firstContainer = nullptr;
    // An object's variables: a list of its own, or, while every place is implicit as its spec
    // made it, the list the spec shares with every such object.  A plan read from its file holds
    // a place for every field of every object: shared, the places weigh nothing per object.
    class VariableList
    {
    public:
        const std::vector<OVVariableSlot>& view() const { return m_shared ? *m_shared : m_own; }
        // The object's own list, copied from the shared one first.
        std::vector<OVVariableSlot>& edit()
        {
            if (m_shared) {
                m_own = *m_shared;
                m_shared.reset();
            }
            return m_own;
        }
        void share(const OVSharedSlots& slots)
        {
            std::vector<OVVariableSlot>().swap(m_own);
            m_shared = slots;
        }

    private:
        OVSharedSlots m_shared; // null while the list is m_own
        std::vector<OVVariableSlot> m_own; // owning, in order
    };

    // What most objects leave empty: three lists and the backup of an edit
    // under way; made with the first of them.
    struct Lists
    {
        VariableList m_variable; // in order
        OVPtrArray<OVDBObject> m_child { true }; // owning: copies carried while travelling
        OVPtrArray<OVDBScript> m_script { true }; // owning, in order
        std::unique_ptr<OVDBObject> m_backup; // copy taken by beginEdit; null outside an edit
        int m_countBeforeEdit = -1; // the change count before beginEdit's own change
        int m_countAtBegin = -1; // the change count beginEdit left
        // The stored form when the edit began, kept by keepBegunForm; empty when not kept.
        std::string m_begunForm;
    };
    std::unique_ptr<Lists> m_lists; // null while all four are empty

    const Lists& lists() const
    {
        static const Lists none;
        return m_lists ? *m_lists : none;
    }
    Lists& ensureLists()
    {
        if (!m_lists)
            m_lists = std::make_unique<Lists>();
        return *m_lists;
    }
    // After an edit: an object whose lists are empty gives their record back.
    void dropEmptyLists()
    {
        if (m_lists && m_lists->m_variable.view().empty() && m_lists->m_child.isEmpty()
            && m_lists->m_script.isEmpty() && !m_lists->m_backup)
            m_lists.reset();
    }
    // What a resolution found above this object may be found elsewhere now.
    void chainChanged()
    {
        if (m_onChain.load(std::memory_order_relaxed))
            ++g_chainLayout;
    }
};

OVDBObject::OVDBObject()
{
    clear();
}

OVDBObject::OVDBObject(const OVDBObject& source)
    : OVObject(source)
    , OVUpdateCounter(source)
    , OVLockable(source)
{
    clear();
    copyFrom(source);
}

OVDBObject::~OVDBObject()
{
    impl->chainChanged();
}

OV_STORED_CLASS(OVDBObject);

// ---------------------------------------------------------------------------
// Copy and reset

int OVDBObject::copyFrom(const OVDBObject& source)
{
    if (&source != this) {
        const Impl& from = *source.impl;
        impl->m_id = from.m_id;
        impl->m_state = from.m_state;
        impl->chainChanged();
        impl->m_parentId = from.m_parentId;
        impl->m_parent = from.m_parent;
        impl->m_notice = from.m_notice;
        impl->m_place = from.m_place;
        impl->m_specId = from.m_specId;
        impl->m_objectSerialised = from.m_objectSerialised;
        impl->m_createTime = from.m_createTime;
        impl->m_modifyTime = from.m_modifyTime;
        if (from.m_lists || impl->m_lists) {
            Impl::Lists& lists = impl->ensureLists();
            lists.m_variable = from.lists().m_variable;
            lists.m_script.copyFrom(from.lists().m_script);
        }
        OV_CHECK(copyChildCopies(source));
    }
    markChanged();
    if (impl->m_notice)
        impl->m_notice->objectChanged(*this);
    setTriggerUpdateVars();
    return OVErrC_ok;
}

int OVDBObject::copyChildCopies(const OVDBObject& source)
{
    if (impl->m_lists)
        impl->m_lists->m_child.clear();
    for (const OVDBObject* child : source.impl->lists().m_child) {
        std::unique_ptr<OVObject> copy(child->clone());
        auto* typed = dynamic_cast<OVDBObject*>(copy.get());
        if (!typed)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Could not duplicate this object.");
        copy.release();
        impl->ensureLists().m_child.add(typed);
    }
    return OVErrC_ok;
}

void OVDBObject::clear()
{
    impl->m_id = -1;
    impl->m_state = stateNormal;
    impl->chainChanged();
    impl->m_parentId = -1;
    impl->m_parent = nullptr;
    impl->m_notice = nullptr;
    impl->m_place = SharedPlace();
    impl->m_specId = -1;
    impl->m_lists.reset(); // with the backup
    impl->m_objectSerialised = false;
    impl->m_triggerUpdateVars = false;
    impl->m_createTime = OVDate::infinite();
    impl->m_modifyTime = OVDate::infinite();
    initClassId();
}

// ---------------------------------------------------------------------------
// Overridable operations

std::ostream& OVDBObject::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBObject", os, indent);
    OV_DUMP(d, impl->m_id);
    d.add("m_backup", impl->lists().m_backup ? "set" : "NULL");
    OV_DUMP(d, impl->m_state);
    int position = 0;
    for (const OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer())
        d.add("m_containers", c->getTag(), position++);
    OV_DUMP(d, impl->m_parentId);
    d.add("m_containerTag", impl->m_place.containerTag());
    d.add("m_memberTag", impl->m_place.memberTag());
    OV_DUMP(d, impl->m_specId);
    const Impl::Lists& lists = impl->lists();
    for (int i = 0; i < getVariableCount(false); ++i) {
        // A variable not made is initialised.
        const OVVariable* variable
            = lists.m_variable.view()[static_cast<std::size_t>(i)].variable();
        const bool initialised = !variable || variable->isInitialised();
        d.add("m_variable", variableRecord(getVariableTag(i), initialised, getVariableValue(i)), i);
    }
    OV_DUMP(d, impl->m_objectSerialised);
    OV_DUMP(d, impl->m_triggerUpdateVars);
    OV_DUMP(d, impl->m_createTime);
    OV_DUMP(d, impl->m_modifyTime);
    d.addObjects("m_child", lists.m_child);
    d.addObjects("m_script", lists.m_script);
    d.base<OVObject>(*this);
    d.base<OVUpdateCounter>(*this);
    return d.base<OVLockable>(*this);
}

int OVDBObject::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OVSrlValue<int> id(&impl->m_id, -1);
        OV_CHECK(serialiseValue(in, out, prefix, "I", id));
        OVSrlValue<char> state(&impl->m_state, stateNormal);
        OV_CHECK(serialiseValue(in, out, prefix, "S", state));
        if (in) {
            // An edit flag of older text: consumed so that it is not written back.
            bool oldEditFlag = false;
            OVSrlValue<bool> edit(&oldEditFlag);
            OV_CHECK(serialiseValue(in, nullptr, prefix, "E", edit));
        }
        OVSrlValue<int> parentId(&impl->m_parentId, -1);
        OV_CHECK(serialiseValue(in, out, prefix, "P", parentId));
        std::string containerTag = impl->m_place.containerTag();
        std::string memberTag = impl->m_place.memberTag();
        OV_CHECK(serialiseString(in, out, prefix, "C", containerTag, true));
        OV_CHECK(serialiseString(in, out, prefix, "M", memberTag, true));
        if (in)
            impl->m_place = SharedPlace(containerTag, memberTag);
        OVSrlValue<int> specId(&impl->m_specId, -1);
        OV_CHECK(serialiseValue(in, out, prefix, "O", specId));

        std::vector<std::string> records;
        for (int i = 0; out && i < getVariableCount(false); ++i) {
            const OVVariable* variable = madeVariable(i);
            if (variable && isStoredVariable(*variable))
                records.push_back(variableRecord(
                    variable->getTag(), variable->isInitialised(), variable->getValue()));
        }
        OV_CHECK(serialiseStringVector(in, out, prefix, "V", records));

        OVSrlValue<OVDate> createTime(&impl->m_createTime, OVDate::infinite());
        OV_CHECK(serialiseValue(in, out, prefix, "CT", createTime));
        // Written only when it differs from the creation time; absent, it
        // reads as the creation time.
        OVSrlValue<OVDate> modifyTime(&impl->m_modifyTime);
        const OVDate& modified = impl->m_modifyTime;
        if (in) {
            const int status = serialiseValue(in, nullptr, prefix, "MT", modifyTime);
            OV_CHECK(status);
            if (status == OVErrC_okEndOfFile)
                impl->m_modifyTime = impl->m_createTime;
        } else if (out && modified != impl->m_createTime && !modified.isInfinite()) {
            OV_CHECK(serialiseValue(nullptr, out, prefix, "MT", modifyTime));
        }

        // Read into lists of their own unless the object has its lists already.
        OVPtrArray<OVDBObject> readChildren { true };
        OVPtrArray<OVDBScript> readScripts { true };
        Impl::Lists* lists = impl->m_lists.get();
        OVSrlObjectArray<OVDBObject> children(lists ? &lists->m_child : &readChildren, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "MC", children));
        OVSrlObjectArray<OVDBScript> scripts(lists ? &lists->m_script : &readScripts, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "SC", scripts));
        for (OVDBObject* child : readChildren.takeAll())
            impl->ensureLists().m_child.add(child);
        for (OVDBScript* script : readScripts.takeAll())
            impl->ensureLists().m_script.add(script);
        OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
        if (!in)
            return OVErrC_ok;

        for (const std::string& record : records)
            OV_CHECK(applyVariableRecord(record));
        impl->m_objectSerialised = true;
        setTriggerUpdateVars();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::string OVDBObject::variableRecord(
    const std::string& tag, bool initialised, const std::string& value)
{
    return tag + (initialised ? "#1 " : "#0 ") + escapeText(value);
}

int OVDBObject::applyVariableRecord(const std::string& record)
{
    std::string tag;
    std::string value;
    bool initialised = false;
    if (!parseVariableRecord(record, tag, initialised, value))
        return raiseInternalError(
            OVErrC_FileLineInvalid, OV_HERE, "Invalid embedded variable %s", record.c_str());
    if (OVVariable* existing = findVariable(tag, false))
        existing->setValue(value, initialised);
    else
        addVariable(new OVVariable(tag, value, initialised));
    setTriggerUpdateVars();
    return OVErrC_ok;
}

int OVDBObject::changeId(int oldId, int newId)
{
    if (impl->m_parentId == oldId)
        impl->m_parentId = newId;
    if (impl->m_specId == oldId)
        impl->m_specId = newId;
    return OVErrC_ok;
}

int OVDBObject::changeIds(const OVIdChanges& changes)
{
    const auto parent = changes.find(impl->m_parentId);
    if (parent != changes.end())
        impl->m_parentId = parent->second;
    const auto spec = changes.find(impl->m_specId);
    if (spec != changes.end())
        impl->m_specId = spec->second;
    return OVErrC_ok;
}

std::string OVDBObject::getContainerTag() const
{
    return impl->m_place.containerTag();
}

bool OVDBObject::createsChildren() const
{
    return false;
}

std::string OVDBObject::getDisplayName() const
{
    return std::string();
}

OVDBObject* OVDBObject::findChildByMemberTag(const std::string& memberTag) const
{
    for (const OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer()) {
        if (OVDBObject* child = c->findByMemberTag(memberTag))
            return child;
    }
    return nullptr;
}

int OVDBObject::countChildren(const std::string& memberTag) const
{
    int count = 0;
    for (const OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer())
        count += c->countByMemberTag(memberTag);
    return count;
}

int OVDBObject::onRemove()
{
    return OVErrC_ok;
}

int OVDBObject::onAdd()
{
    return OVErrC_ok;
}

bool OVDBObject::usesObjectSpec() const
{
    return true;
}

std::string OVDBObject::getFieldText(const std::string& tag, const std::string&) const
{
    return "$<" + tag + ">";
}

bool OVDBObject::namesField(const std::string&) const
{
    return false;
}

namespace {
// tag:assoc, or the whole name as the tag.
void splitFieldName(const std::string& name, std::string& tag, std::string& assoc)
{
    if (!OVVarSpec::splitTag(name, tag, assoc)) {
        tag = name;
        assoc.clear();
    }
}
} // namespace

std::string OVDBObject::getFieldTextByName(const std::string& name) const
{
    std::string tag;
    std::string assoc;
    splitFieldName(name, tag, assoc);
    return getFieldText(tag, assoc);
}

int OVDBObject::setFieldText(const std::string&, const std::string&, const std::string&)
{
    return OVErrC_ok;
}

int OVDBObject::setFieldTextByName(const std::string& name, const std::string& value)
{
    std::string tag;
    std::string assoc;
    splitFieldName(name, tag, assoc);
    return setFieldText(tag, assoc, value);
}

int OVDBObject::setCheckedFieldText(
    const std::string& tag, const std::string& assoc, const std::string& value)
{
    return setFieldText(tag, assoc, value);
}

bool OVDBObject::isFieldReadOnly(const std::string&) const
{
    return false;
}

bool OVDBObject::checkFieldValue(
    const std::string&, const std::string&, const std::string&, std::string&) const
{
    return true;
}

void OVDBObject::setTriggerUpdateVars()
{
    impl->m_triggerUpdateVars = true;
}

void OVDBObject::markStructureChanged()
{
    if (impl->m_notice)
        impl->m_notice->structureChanged(*this);
}

bool OVDBObject::usesTriggers() const
{
    return true;
}

// ---------------------------------------------------------------------------
// Identity and links

int OVDBObject::getId() const
{
    return impl->m_id;
}

int OVDBObject::getParentId() const
{
    return impl->m_parentId;
}

int OVDBObject::getSpecId() const
{
    return impl->m_specId;
}

const std::string& OVDBObject::getMemberTag() const
{
    return impl->m_place.memberTag();
}

OVDBObject* OVDBObject::getParent() const
{
    return impl->m_parent;
}

OVDatabase* OVDBObject::getDatabase() const
{
    return impl->m_notice ? impl->m_notice->noticedDatabase() : nullptr;
}

OVDBScriptHost* OVDBObject::getScriptHost() const
{
    return impl->m_notice ? impl->m_notice->noticedScriptHost() : nullptr;
}

char OVDBObject::getState() const
{
    const char state = impl->m_state;
    return state == 'D' || state == 'E' || state == 'L' ? state : stateNormal;
}

void OVDBObject::setState(char state)
{
    impl->m_state = state;
    markModified();
}

bool OVDBObject::isNew() const
{
    return impl->m_isNew;
}

const OVDate& OVDBObject::getCreateTime() const
{
    return impl->m_createTime;
}

const OVDate& OVDBObject::getModifyTime() const
{
    return impl->m_modifyTime;
}

bool OVDBObject::isObjectSerialised() const
{
    return impl->m_objectSerialised;
}

void OVDBObject::setId(int newId, const OVDate& createTime)
{
    if (newId == impl->m_id)
        return;
    impl->m_id = newId;
    impl->m_createTime = createTime;
    markModified();
}

void OVDBObject::setParent(OVDBObject* parent, const std::string& containerTag,
    const std::string& memberTag, OVDBChangeNotice* database)
{
    impl->chainChanged();
    impl->m_parentId = parent ? parent->getId() : -1;
    impl->m_parent = parent;
    impl->m_place = parent ? SharedPlace(containerTag, memberTag) : SharedPlace();
    impl->m_notice = database;
    markModified();
}

void OVDBObject::attach(OVDBObject* parent, OVDBChangeNotice* database)
{
    impl->chainChanged();
    if (parent) {
        impl->m_parent = impl->m_parentId >= 0 ? parent : nullptr;
    } else {
        impl->m_parentId = -1;
        impl->m_parent = nullptr;
    }
    impl->m_notice = database;
}

void OVDBObject::setLinks(OVDBObject* parent, OVDBChangeNotice* database)
{
    impl->chainChanged();
    impl->m_parent = parent;
    impl->m_notice = database;
}

void OVDBObject::markModified()
{
    impl->m_modifyTime = OVDate::now();
    countChange();
}

void OVDBObject::restoreModified(const OVDate& modifyTime, int count)
{
    impl->m_modifyTime = modifyTime;
    setCounter(count);
}

void OVDBObject::countChange()
{
    markChanged();
    if (impl->m_notice)
        impl->m_notice->objectChanged(*this);
}

int OVDBObject::getEntryOrder() const
{
    return impl->m_entryOrder;
}

void OVDBObject::setEntryOrder(int order)
{
    impl->m_entryOrder = order;
}

// ---------------------------------------------------------------------------
// Containers and carried child copies

void OVDBObject::addContainer(OVDBContainerBase* container)
{
    if (!container)
        return;
    OVDBContainerBase** link = &impl->m_firstContainer;
    for (; *link; link = &(*link)->m_nextContainer) {
        // Registered once: a second link would close the list into a circle.
        if (*link == container)
            return;
    }
    container->m_nextContainer = nullptr;
    *link = container;
}

// The last registered under the tag.
OVDBContainerBase* OVDBObject::getContainer(const std::string& tag) const
{
    OVDBContainerBase* found = nullptr;
    for (OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer()) {
        if (c->getTag() == tag)
            found = c;
    }
    return found;
}

int OVDBObject::clearContainers()
{
    for (OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer())
        OV_CHECK(c->clear());
    return OVErrC_ok;
}

int OVDBObject::getChildren(const std::string& memberTag, OVPtrArray<OVDBObject>& out) const
{
    OV_CHECK(out.setOwning(false));
    for (const OVDBContainerBase* c = impl->m_firstContainer; c; c = c->nextContainer())
        c->collectByMemberTag(memberTag, out);
    return OVErrC_ok;
}

int OVDBObject::insertChildCopy(OVDBObject* copy)
{
    OV_CHECK(impl->ensureLists().m_child.insert(0, copy));
    return OVErrC_ok;
}

OVDBObject* OVDBObject::takeChildCopy()
{
    if (!impl->m_lists || impl->m_lists->m_child.isEmpty())
        return nullptr;
    return impl->m_lists->m_child.take(0);
}

// ---------------------------------------------------------------------------
// Variables and scripts

int OVDBObject::getVariableCount(bool includeParents) const
{
    const int own = static_cast<int>(impl->lists().m_variable.view().size());
    if (!includeParents || !impl->m_parent)
        return own;
    return own + impl->m_parent->getVariableCount(true);
}

OVVariable* OVDBObject::getVariable(int index, bool includeParents) const
{
    if (index < 0)
        return nullptr;
    const int own = getVariableCount(false);
    if (index < own) {
        const auto place = static_cast<std::size_t>(index);
        const OVVariableSlot& slot = impl->m_lists->m_variable.view()[place];
        if (!slot.isImplicit())
            return slot.variable();
        const std::string value = getFieldTextByName(slot.getTag());
        impl->chainChanged();
        return impl->m_lists->m_variable.edit()[place].materialise(value);
    }
    if (!includeParents || !impl->m_parent)
        return nullptr;
    return impl->m_parent->getVariable(index - own, true);
}

OVVariable* OVDBObject::findVariable(const std::string& tag, bool includeParents) const
{
    const int index = findVariableIndex(tag);
    if (index >= 0)
        return getVariable(index, false);
    if (!includeParents || !impl->m_parent)
        return nullptr;
    return impl->m_parent->findVariable(tag, true);
}

OVVariable* OVDBObject::madeVariable(int index) const
{
    const OVVariableSlot& slot = impl->lists().m_variable.view()[static_cast<std::size_t>(index)];
    if (!slot.isImplicit())
        return slot.variable();
    // A definition that gained text or flags since is computed as its own.
    return slot.mirrorsField() ? nullptr : getVariable(index, false);
}

bool OVDBObject::computesVariables() const
{
    const std::vector<OVVariableSlot>& slots = impl->lists().m_variable.view();
    return std::any_of(slots.begin(), slots.end(),
        [](const OVVariableSlot& slot) { return !slot.isImplicit() || !slot.mirrorsField(); });
}

const std::string& OVDBObject::getVariableTag(int index) const
{
    return impl->lists().m_variable.view()[static_cast<std::size_t>(index)].getTag();
}

int OVDBObject::getVariableConstraint(int index) const
{
    return impl->lists().m_variable.view()[static_cast<std::size_t>(index)].getConstraint();
}

std::string OVDBObject::getVariableValue(int index) const
{
    const OVVariableSlot& slot = impl->lists().m_variable.view()[static_cast<std::size_t>(index)];
    if (const OVVariable* variable = slot.variable())
        return variable->getValue();
    return getFieldTextByName(slot.getTag());
}

unsigned long long OVDBObject::chainLayout()
{
    return g_chainLayout.load();
}

void OVDBObject::markOnChain() const
{
    impl->m_onChain.store(true, std::memory_order_relaxed);
}

int OVDBObject::findVariableIndex(const std::string& tag) const
{
    const std::vector<OVVariableSlot>& slots = impl->lists().m_variable.view();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].getTag() == tag)
            return static_cast<int>(i);
    }
    return -1;
}

OVVariable* OVDBObject::addVariable(OVVariable* variable)
{
    if (!variable) {
        raiseInternalError(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: nentry != nullptr");
        return nullptr;
    }
    impl->chainChanged();
    impl->ensureLists().m_variable.edit().emplace_back(variable);
    setTriggerUpdateVars();
    return variable;
}

void OVDBObject::addImplicitVariable(const OVVarSpec& varSpec)
{
    impl->chainChanged();
    impl->ensureLists().m_variable.edit().push_back(OVVariableSlot::implicit(varSpec));
    setTriggerUpdateVars();
}

void OVDBObject::shareImplicitVariables(const OVSharedSlots& slots)
{
    impl->chainChanged();
    impl->ensureLists().m_variable.share(slots);
    setTriggerUpdateVars();
}

void OVDBObject::attachVariable(int index, const OVVarSpec& varSpec)
{
    const auto place = static_cast<std::size_t>(index);
    // A place that follows the record already stays shared.
    if (impl->m_lists->m_variable.view()[place].isImplicitOn(varSpec))
        return;
    impl->chainChanged();
    impl->m_lists->m_variable.edit()[place].attachSpec(varSpec);
}

int OVDBObject::addScript(OVDBScript* script)
{
    OVPtrArray<OVDBScript>& scripts = impl->ensureLists().m_script;
    const int before = scripts.count();
    scripts.add(script);
    return scripts.count() == before ? OV_TRACE() : OVErrC_ok;
}

int OVDBObject::getScriptCount() const
{
    return impl->lists().m_script.count();
}

int OVDBObject::clearScripts()
{
    if (impl->m_lists)
        impl->m_lists->m_script.clear();
    return OVErrC_ok;
}

bool OVDBObject::setsVariableAlone(const std::string& name) const
{
    std::string tag;
    std::string assoc;
    if (!OVVarSpec::splitTag(name, tag, assoc))
        tag = name;
    return !namesField(tag) && updateKeepsVariables();
}

bool OVDBObject::updateKeepsVariables() const
{
    const std::vector<OVVariableSlot>& slots = impl->lists().m_variable.view();
    return std::all_of(slots.begin(), slots.end(), [](const OVVariableSlot& slot) {
        const OVVariable* variable = slot.variable();
        if (!variable)
            return slot.mirrorsField();
        // A system value takes its field's text again, which is not in its
        // stored form.
        return variable->isInitialised() && !variable->isDerived();
    });
}

OVVariableSlot OVDBObject::variablePlace(int index) const
{
    return impl->lists().m_variable.view()[static_cast<std::size_t>(index)];
}

void OVDBObject::putVariablePlace(const std::string& name, int index, const OVVariableSlot* place)
{
    const int at = findVariableIndex(name);
    if (!place) {
        removeVariable(at);
        return;
    }
    impl->chainChanged();
    std::vector<OVVariableSlot>& slots = impl->ensureLists().m_variable.edit();
    if (at >= 0)
        slots[static_cast<std::size_t>(at)] = *place;
    else
        slots.insert(
            slots.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), slots.size()),
            *place);
    setTriggerUpdateVars();
}

int OVDBObject::removeVariable(int index)
{
    if (index >= 0 && index < getVariableCount(false)) {
        impl->chainChanged();
        std::vector<OVVariableSlot>& slots = impl->m_lists->m_variable.edit();
        slots.erase(slots.begin() + index);
        // A removal is a change: the checker and the partial writes look
        // at what changed since their last run.
        markChanged();
    }
    setTriggerUpdateVars();
    return OVErrC_ok;
}

int OVDBObject::removeScript(int index)
{
    if (index >= 0 && index < impl->lists().m_script.count())
        OV_CHECK(impl->m_lists->m_script.remove(index));
    return OVErrC_ok;
}

void OVDBObject::reserveVariables(int count)
{
    // Applied again, the variables are there already.
    const int own = getVariableCount(false);
    if (count > own)
        impl->ensureLists().m_variable.edit().reserve(static_cast<std::size_t>(own + count));
}

void OVDBObject::clearObjectSerialised()
{
    impl->m_objectSerialised = false;
}

void OVDBObject::setAppliedSpecId(int specId)
{
    impl->m_specId = specId;
}

void OVDBObject::clearTriggerUpdateVars()
{
    impl->m_triggerUpdateVars = false;
}

OVDBScript* OVDBObject::getScript(int index) const
{
    return impl->lists().m_script.valueAt(index);
}

// ---------------------------------------------------------------------------
// Edit steps

int OVDBObject::beginEdit(int lockId, bool isNew)
{
    impl->m_isNew = isNew;
    OV_CHECK(lock(lockId));
    LockRelease release(*this);
    if (impl->m_lists)
        impl->m_lists->m_backup.reset();
    std::unique_ptr<OVObject> copy;
    try {
        copy.reset(clone());
    } catch (const OVErrDetails&) {
        // Reported below as a failed duplicate.
    }
    auto* backup = dynamic_cast<OVDBObject*>(copy.get());
    if (!backup)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not duplicate this object.");
    copy.release();
    impl->ensureLists().m_backup.reset(backup);
    release.keep();
    impl->m_lists->m_begunForm.clear();
    impl->m_lists->m_countBeforeEdit = getLastUpdate();
    markModified();
    impl->m_lists->m_countAtBegin = getLastUpdate();
    return OVErrC_ok;
}

int OVDBObject::checkEditing() const
{
    if (!isLocked())
        return raiseInternalError(
            OVErrC_ObjectNotLocked, OV_HERE, "The object %d was not locked.", impl->m_id);
    if (!impl->lists().m_backup)
        return raiseInternalError(
            OVErrC_NullPointer, OV_HERE, "The object %d was not backed up.", impl->m_id);
    return OVErrC_ok;
}

int OVDBObject::endEdit()
{
    OV_CHECK(settleEdit());
    return releaseEdit();
}

int OVDBObject::settleEdit()
{
    OV_CHECK(checkEditing());
    // A variable not made is initialised already.
    for (const OVVariableSlot& slot : impl->m_lists->m_variable.view()) {
        if (OVVariable* variable = slot.variable())
            variable->markInitialised();
    }
    markModified();
    return OVErrC_ok;
}

int OVDBObject::releaseEdit()
{
    OV_CHECK(checkEditing());
    impl->m_lists->m_backup.reset();
    impl->m_lists->m_begunForm.clear();
    impl->dropEmptyLists();
    OV_CHECK(unlock());
    impl->m_isNew = false;
    return OVErrC_ok;
}

int OVDBObject::cancelEdit()
{
    OV_CHECK(checkEditing());
    // A failed restore still ends the edit: the lock is given back.
    LockRelease release(*this);
    const int id = impl->m_id;
    const int flags = impl->m_notice ? impl->m_notice->objectFlags() : 0;
    // Nothing changed the object since the edit began: it is as it was
    // before, for the views and the writes as much as for its stored form.
    const int countBefore = impl->m_lists->m_countBeforeEdit;
    const bool untouched = getLastUpdate() == impl->m_lists->m_countAtBegin;
    std::unique_ptr<OVDBObject> backup = std::move(impl->m_lists->m_backup);
    impl->m_lists->m_begunForm.clear();
    int status = OVErrC_ok;
    try {
        status = copyFromSerialised(*backup, flags);
    } catch (const OVErrDetails&) {
        impl->m_id = id;
        OV_RETHROW();
    }
    impl->m_id = id;
    OV_CHECK(status);
    impl->dropEmptyLists();
    release.keep();
    OV_CHECK(unlock());
    // The restored form keeps the modification time it had before the edit: a cancelled
    // edit leaves the object stored byte for byte as it was.  A change made meanwhile still
    // counts, for the views and the writes that follow the object's changes.
    if (untouched)
        setCounter(countBefore);
    else
        countChange();
    return OVErrC_ok;
}

// The object's own stored form is written, never its backup's: a copy stands
// nowhere in the plan, and an object's form may depend on where it stands (a
// group does not store the work that its children sum up).
bool OVDBObject::writeFormBeforeEdit(std::string& out)
{
    const OVDBObject* backup = impl->m_lists ? impl->m_lists->m_backup.get() : nullptr;
    if (!backup)
        return false;
    const int flags = impl->m_notice ? impl->m_notice->objectFlags() : 0;
    const OVDate modified = impl->m_modifyTime;
    impl->m_modifyTime = backup->impl->m_modifyTime;
    bool written = false;
    try {
        std::ostringstream text;
        written = !isError(writeObject(text, flags));
        out = text.str();
    } catch (const OVErrDetails&) {
        // A form that cannot be written is no proof of an unchanged object.
        OVError::instance()->popPendingError();
    }
    impl->m_modifyTime = modified;
    return written;
}

void OVDBObject::keepBegunForm()
{
    std::string form;
    if (writeFormBeforeEdit(form))
        impl->m_lists->m_begunForm = std::move(form);
}

bool OVDBObject::isAsBegun()
{
    if (!impl->m_lists || impl->m_lists->m_begunForm.empty())
        return false;
    std::string form;
    return writeFormBeforeEdit(form) && form == impl->m_lists->m_begunForm;
}

int OVDBObject::endUnchangedEdit()
{
    OV_CHECK(checkEditing());
    const OVDate modified = impl->m_lists->m_backup->impl->m_modifyTime;
    const int countBefore = impl->m_lists->m_countBeforeEdit;
    OV_CHECK(endEdit());
    restoreModified(modified, countBefore);
    return OVErrC_ok;
}

int OVDBObject::runTrigger(const std::string&)
{
    return OVErrC_ok;
}

} // namespace Omvari
