// OVDBChecker: the three spec checks, the timed incremental run and the finding list.
#include "LibDatabase/db/database/ovdbchecker.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace Omvari {

namespace {
constexpr int NoCheckCount = -10000; // before any clean check: every object counts as changed

// "tag1, tag2." after the lead text.
std::string listedTags(const std::string& lead, const std::vector<std::string>& tags)
{
    std::string text = lead;
    for (size_t i = 0; i < tags.size(); ++i)
        text += (i > 0 ? ", " : "") + tags[i];
    return text + ".";
}

// Findings that sameAs calls equal hash alike, so the set below finds a
// duplicate without walking the list.
struct ItemHash
{
    size_t operator()(const OVDBCheckItem* item) const
    {
        size_t h = std::hash<int>()(item->getId());
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<int>()(item->getErrorCode()));
        mix(std::hash<std::string>()(item->getShortMessage()));
        mix(std::hash<std::string>()(item->getMessage()));
        return h;
    }
};

struct ItemSame
{
    bool operator()(const OVDBCheckItem* a, const OVDBCheckItem* b) const { return a->sameAs(*b); }
};
} // namespace

// ---------------------------------------------------------------------------
// OVDBCheckItem
// ---------------------------------------------------------------------------
OVDBCheckItem::OVDBCheckItem(const OVDBObject* object, int errorCode,
    const std::string& shortMessage, const std::string& message)
    : m_id(object ? object->getId() : -1)
    , m_errorCode(errorCode)
    , m_shortMessage(shortMessage)
    , m_message(message)
{
}

OVDBCheckItem::~OVDBCheckItem() = default;

std::ostream& OVDBCheckItem::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBCheckItem", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_errorCode);
    OV_DUMP(d, m_message);
    OV_DUMP(d, m_shortMessage);
    return os;
}

bool OVDBCheckItem::sameAs(const OVDBCheckItem& other) const
{
    return m_id == other.m_id && m_errorCode == other.m_errorCode
        && m_shortMessage == other.m_shortMessage && m_message == other.m_message;
}

// ---------------------------------------------------------------------------
// OVDBChecker
// ---------------------------------------------------------------------------
struct OVDBChecker::Impl
{
    OVDatabase* m_database = nullptr; // not owned; null: the checker does nothing
    OVPtrArray<OVDBCheckItem> m_items { true }; // findings in the order added
    // The two indexes over m_items, kept by every add and removal: large
    // plans have a finding for many objects, and each add and each
    // question about an object would otherwise walk the whole list.
    std::unordered_set<const OVDBCheckItem*, ItemHash, ItemSame> m_unique; // every finding
    std::unordered_map<int, int> m_countById; // findings per object id; no zero counts

    void forget(const OVDBCheckItem* item)
    {
        m_unique.erase(item);
        auto found = m_countById.find(item->getId());
        if (found != m_countById.end() && --found->second == 0)
            m_countById.erase(found);
    }
    std::int64_t m_lastCheckTime = 0; // seconds since 1970 of the last clean check
    int m_lastCheckCount = NoCheckCount; // global update count at that check
    // A check of a plan in which nothing changed, over the list it left, would
    // leave the same list: the window's cycle asks one at every update.
    int m_revision = 0; // advanced by every add and removal of a finding
    int m_checkedCount = NoCheckCount; // global update count before the last checkAll
    int m_checkedRevision = -1; // m_revision after it; -1: none to rely on
};

OVDBChecker::OVDBChecker()
    : impl(std::make_unique<Impl>())
{
}

OVDBChecker::~OVDBChecker() = default;

std::ostream& OVDBChecker::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBChecker", os, indent);
    d.addObjects("impl->m_items", impl->m_items);
    OV_DUMP(d, impl->m_lastCheckTime);
    OV_DUMP(d, impl->m_lastCheckCount);
    return os;
}

void OVDBChecker::setDatabase(OVDatabase* database)
{
    impl->m_database = database;
    impl->m_checkedRevision = -1;
}

void OVDBChecker::clear()
{
    impl->m_database = nullptr;
    impl->m_unique.clear();
    impl->m_countById.clear();
    impl->m_items.clear();
    reset();
}

void OVDBChecker::reset()
{
    impl->m_lastCheckTime = 0;
    impl->m_lastCheckCount = NoCheckCount;
    impl->m_checkedRevision = -1;
}

int OVDBChecker::runCheck(int minInterval, bool force)
{
    if (!impl->m_database)
        return OVErrC_ok;
    const std::int64_t now = OVClock::nowSeconds();
    if (!force) {
        if (now < impl->m_lastCheckTime + minInterval)
            return OVErrC_ok;
        if (!impl->m_database->hasChangedSince(impl->m_lastCheckCount))
            return OVErrC_ok;
    }
    // A run over a plan in which no object (variables and specs are held by
    // objects, and every change of theirs counts) and no finding changed since
    // the last check would leave the same list: the window's cycle, which
    // forces a run at every update, leaves out the pass over every object
    // while findings stand.  A reset asks for the check regardless.
    const int count = OVUpdateCounter::getGlobalCount(false);
    if (count != impl->m_checkedCount || impl->m_revision != impl->m_checkedRevision) {
        OV_CHECK(checkAll());
        impl->m_checkedCount = count;
        impl->m_checkedRevision = impl->m_revision;
    }
    // Standing findings keep the old moment, so every later run tests again.
    if (impl->m_items.isEmpty()) {
        impl->m_lastCheckTime = now;
        impl->m_lastCheckCount = OVUpdateCounter::getGlobalCount(false);
    }
    return OVErrC_ok;
}

int OVDBChecker::checkAll()
{
    OVDatabase* database = impl->m_database;
    if (!database)
        return OVErrC_ok;
    removeItems(OVErrC_ExtraVariables);
    removeItems(OVErrC_InvalidChild);
    removeItems(OVErrC_UnfilledVariables);
    for (int position = 0; position < database->getObjectCount(); ++position) {
        const OVDBObject* object = database->getObjectAt(position);
        if (!object || object->getState() == 'D' || !object->isChangedSince(impl->m_lastCheckCount))
            continue;
        OV_CHECK(checkObject(*object));
    }
    return OVErrC_ok;
}

int OVDBChecker::checkObject(const OVDBObject& object)
{
    std::vector<std::string> tags;
    if (findExtraVariables(object.getId(), tags)) {
        addItem(&object, OVErrC_ExtraVariables, "Extra variables",
            listedTags("This entry has the following additional variables: ", tags)
                + "   You will need to edit the object and remove them.");
    }
    if (isInvalidChild(object.getId())) {
        addItem(&object, OVErrC_InvalidChild, "Not valid child",
            "This child entry (Name:" + object.getMemberTag()
                + ") is not in the list of valid child names for the parent."
                + "   It will need to be moved or change type.");
    }
    if (findUnfilledVariables(object.getId(), tags) && !object.isLocked()) {
        addItem(&object, OVErrC_UnfilledVariables, "Unfilled variables",
            listedTags("This entry has the following unfilled variables: ", tags)
                + "   You will need to edit the object and supply a value.");
    }
    return OVErrC_ok;
}

bool OVDBChecker::findExtraVariables(int id, std::vector<std::string>& outTags) const
{
    outTags.clear();
    const OVDatabase* database = impl->m_database;
    const OVDBObject* object = database ? database->getObject(id) : nullptr;
    if (!object)
        return false;
    const OVObjectSpec* spec = database->getObjectSpec(object->getSpecId());
    if (!spec)
        return false;
    for (int i = 0; i < object->getVariableCount(false); ++i) {
        const std::string& tag = object->getVariableTag(i);
        if (!spec->findVarSpec(tag))
            outTags.push_back(tag);
    }
    return !outTags.empty();
}

int OVDBChecker::removeExtraVariables(int id)
{
    OVDatabase* database = impl->m_database;
    OVDBObject* object = database ? database->getObject(id) : nullptr;
    const OVObjectSpec* spec = object ? database->getObjectSpec(object->getSpecId()) : nullptr;
    if (!spec)
        return OVErrC_ok;
    // A removal moves the next variable to this index, so it is tested again.
    for (int i = 0; i < object->getVariableCount(false);) {
        if (spec->findVarSpec(object->getVariableTag(i)))
            ++i;
        else
            OV_CHECK(object->removeVariable(i));
    }
    return OVErrC_ok;
}

bool OVDBChecker::isInvalidChild(int id) const
{
    const OVDatabase* database = impl->m_database;
    const OVDBObject* object = database ? database->getObject(id) : nullptr;
    const OVDBObject* parent = database ? database->getParentObject(id) : nullptr;
    if (!object || !parent)
        return false;
    const OVObjectSpec* parentSpec = database->getObjectSpec(parent->getSpecId());
    if (!parentSpec || parentSpec->findChild(object->getMemberTag()))
        return false;
    // Top-level objects are never invalid children.
    return parent != database->getObjectAt(0);
}

bool OVDBChecker::findUnfilledVariables(int id, std::vector<std::string>& outTags) const
{
    outTags.clear();
    const OVDatabase* database = impl->m_database;
    const OVDBObject* object = database ? database->getObject(id) : nullptr;
    if (!object)
        return false;
    // A variable not made is initialised.
    for (int i = 0; i < object->getVariableCount(false); ++i) {
        const OVVariable* variable = object->madeVariable(i);
        if (variable && !variable->isInitialised() && !variable->isDerived()
            && variable->isPrompt())
            outTags.push_back(variable->getTag());
    }
    return !outTags.empty();
}

void OVDBChecker::addItem(const OVDBObject* object, int errorCode, const std::string& shortMessage,
    const std::string& message)
{
    addUnique(OVDBCheckItem(object, errorCode, shortMessage, message));
}

void OVDBChecker::addItems(const OVDBChecker& other)
{
    if (&other == this)
        return;
    for (const OVDBCheckItem* item : other.impl->m_items)
        addUnique(*item);
}

void OVDBChecker::addUnique(const OVDBCheckItem& item)
{
    if (impl->m_unique.count(&item) > 0)
        return;
    auto* added = new OVDBCheckItem(item);
    ++impl->m_revision;
    impl->m_items.add(added);
    impl->m_unique.insert(added);
    ++impl->m_countById[added->getId()];
}

void OVDBChecker::removeItems(int errorCode)
{
    // One pass that keeps the order of the rest: removing one at a time
    // would move the tail of the list for every finding removed.
    std::vector<OVDBCheckItem*> items = impl->m_items.takeAll();
    for (OVDBCheckItem* item : items) {
        if (errorCode >= 0 && item->getErrorCode() != errorCode) {
            impl->m_items.add(item);
            continue;
        }
        impl->forget(item);
        delete item;
        ++impl->m_revision;
    }
}

bool OVDBChecker::hasItem(int id) const
{
    return impl->m_countById.count(id) > 0;
}

int OVDBChecker::getItemCount() const
{
    return impl->m_items.count();
}

const OVDBCheckItem* OVDBChecker::getItem(int index) const
{
    return index >= 0 && index < getItemCount() ? impl->m_items[index] : nullptr;
}

void OVDBChecker::writeItems(int id, OVMarkupPage& page) const
{
    for (const OVDBCheckItem* item : impl->m_items) {
        if (item->getId() != id)
            continue;
        auto* paragraph = new OVMarkupParagraph(item->getMessage(), 0, 0);
        paragraph->setForegroundColour("#FF0000");
        paragraph->setBold(true);
        page.addElement(paragraph);
    }
}

} // namespace Omvari
