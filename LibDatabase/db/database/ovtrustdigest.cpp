// OVTrustDigest: the records of the objects by id and the buckets of ids that combine them.
#include "LibDatabase/db/database/ovtrustdigest_p.h"

#include "LibComms/thread/ovmutex.h"
#include "LibDatabase/db/database/ovdatabase_changes_p.h"
#include "LibDatabase/db/object/ovdbobjecttable.h"
#include "LibDatabase/db/object/ovtrustchains.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <set>
#include <vector>

namespace Omvari {

namespace {

// A bucket combines the records (or the buckets) of 256 consecutive keys;
// three levels of buckets leave at most 256 for the top to combine.
constexpr int bucketBits = 8;
constexpr int bucketLevels = 3;
// A digest of combined records starts so, and is never taken for a former one.
const char* const combinedForm = "c:";

using Key = long long; // an id moved above zero: keys order as ids do
using Digests = std::map<Key, QByteArray>;

Key keyOf(int id)
{
    return static_cast<Key>(id) - INT_MIN;
}

QByteArray sha256(const std::string& text)
{
    return QCryptographicHash::hash(
        QByteArray::fromRawData(text.data(), static_cast<int>(text.size())),
        QCryptographicHash::Sha256);
}

// An object's record: its trust text as one field after its id, so that
// what one object holds can never be read as the start of the next.  Empty
// when nothing of it runs.
std::string recordOf(const OVDBObject& object)
{
    std::string text;
    object.appendScriptBearingText(text);
    if (text.empty())
        return text;
    std::string record;
    OVDBObject::appendTrustField(record, 'i', std::to_string(object.getId()));
    OVDBObject::appendTrustField(record, 'e', text);
    return record;
}

// The database's own part holds the global scripts, which every object
// finds; its record is told apart from any object's by its kind.
std::string ownRecordOf(const OVDBObject& own)
{
    std::string text;
    own.appendScriptBearingText(text);
    if (text.empty())
        return text;
    std::string record;
    OVDBObject::appendTrustField(record, 'b', text);
    return record;
}

// What specs that inherit spec by name take from it: its name with its
// definition.
QByteArray inheritedFormOf(const OVObjectSpec& spec)
{
    std::string text;
    OVDBObject::appendTrustField(text, 'h', spec.getName());
    spec.appendDefinitionText(text);
    return sha256(text);
}

} // namespace

struct OVTrustDigest::Impl
{
    OVMutex m_mutex; // one digest at a time; guards every member below but the two atomics
    OVDBChangeList m_changes; // the objects changed since m_since
    std::atomic<bool> m_stale { true }; // every record must be made again
    bool m_built = false;
    int m_since = 0; // the global change count when the records were last made
    unsigned long long m_removals = 0; // the table's removals then
    // The chains the records took, and which records took each; kept from
    // one digest to the next while no object leaves the table.
    std::unique_ptr<OVTrustChains> m_chains = std::make_unique<OVTrustChains>();
    QByteArray m_own; // the digest of the own part's record; empty without one
    Digests m_levels[bucketLevels + 1]; // [0]: records by key; above: buckets by key
    std::map<int, QByteArray> m_inherited; // each spec's inheritedFormOf, by id

    void makeRecord(const OVDBObject& object, std::set<Key>& dirty)
    {
        const Key key = keyOf(object.getId());
        const std::string record = recordOf(object);
        if (record.empty())
            m_levels[0].erase(key);
        else
            m_levels[0][key] = sha256(record);
        dirty.insert(key);
    }

    void dropRecord(int id, std::set<Key>& dirty)
    {
        m_levels[0].erase(keyOf(id));
        dirty.insert(keyOf(id));
    }

    // Every object's record.
    void makeAll(const OVDBObject& own, const OVDBObjectTable& table)
    {
        m_chains = std::make_unique<OVTrustChains>();
        OVTrustChains::Scope scope(*m_chains);
        for (Digests& level : m_levels)
            level.clear();
        m_inherited.clear();
        m_own = sha256OrEmpty(ownRecordOf(own));
        std::set<Key> dirty;
        for (const OVDBObject* object : table) {
            // An object the table no longer maps its id to is not the plan's.
            if (table.lookup(object->getId()) != object)
                continue;
            makeRecord(*object, dirty);
            if (const auto* spec = dynamic_cast<const OVObjectSpec*>(object))
                m_inherited[spec->getId()] = inheritedFormOf(*spec);
        }
        combine(dirty);
    }

    static QByteArray sha256OrEmpty(const std::string& text)
    {
        return text.empty() ? QByteArray() : sha256(text);
    }

    // Whether a spec's record, which is over the texts its objects read,
    // is no longer the one kept.
    bool changesWhatItsObjectsRead(const OVDBObject& spec)
    {
        const QByteArray now = sha256OrEmpty(recordOf(spec));
        const auto kept = m_levels[0].find(keyOf(spec.getId()));
        return now != (kept == m_levels[0].end() ? QByteArray() : kept->second);
    }

    // Whether a spec's name or definition, which the specs that inherit it
    // by name take into their records, is no longer the one kept.  A spec
    // new to the records changes those of the specs that name it, if any (a
    // new spec may take a name that others inherit).
    bool changesWhatInheritorsRead(const OVObjectSpec& spec, const OVDBObjectTable& table,
        const std::vector<const OVDBObject*>& changed) const
    {
        const auto kept = m_inherited.find(spec.getId());
        if (kept != m_inherited.end())
            return kept->second != inheritedFormOf(spec);
        const auto inherits = [&spec](const OVDBObject* object) {
            const auto* other = dynamic_cast<const OVObjectSpec*>(object);
            for (int i = 0; other && i < other->getInheritCount(); ++i) {
                if (other->getInherit(i) == spec.getName())
                    return true;
            }
            return false;
        };
        // The specs the records know, and those changed since, are all.
        return std::any_of(m_inherited.begin(), m_inherited.end(), [&](const auto& known) {
            return inherits(table.lookup(known.first));
        }) || std::any_of(changed.begin(), changed.end(), inherits);
    }

    // The records of the changed objects made again, with those of the
    // objects that took a chain through a changed object which no longer
    // holds; false when only a remake of everything can tell.
    bool remakeChanged(const OVDBObject& own, const OVDBObjectTable& table, std::set<Key>& dirty)
    {
        std::vector<const OVDBObject*> changed;
        if (!m_built || m_stale || table.removals() != m_removals
            || !m_changes.list(m_since, table, changed))
            return false;
        OVTrustChains::Scope scope(*m_chains);
        // The plan's own part holds values that chains end on, as any parent.
        const bool ownChanged = own.isChangedSince(m_since);
        std::set<int> ids;
        if (ownChanged)
            m_chains->forgetChanged(own, ids);
        for (const OVDBObject* object : changed) {
            ids.insert(object->getId());
            m_chains->forgetChanged(*object, ids);
        }
        // Every object of a spec reads its texts, and every spec that
        // inherits it by name its name and definition: a spec whose texts
        // or name changed changes all their records.
        for (const OVDBObject* object : changed) {
            const auto* spec = dynamic_cast<const OVObjectSpec*>(object);
            if (spec
                && (changesWhatItsObjectsRead(*spec)
                    || changesWhatInheritorsRead(*spec, table, changed)))
                return false;
        }
        for (const OVDBObject* object : changed) {
            if (const auto* spec = dynamic_cast<const OVObjectSpec*>(object))
                m_inherited[spec->getId()] = inheritedFormOf(*spec);
        }
        if (ids.erase(own.getId()) > 0 || ownChanged)
            m_own = sha256OrEmpty(ownRecordOf(own));
        for (const int id : ids) {
            const OVDBObject* object = table.lookup(id);
            if (object)
                makeRecord(*object, dirty);
            else
                dropRecord(id, dirty);
        }
        return true;
    }

    // The buckets above the dirty keys made again, level by level.
    void combine(std::set<Key> dirty)
    {
        for (int level = 1; level <= bucketLevels; ++level) {
            std::set<Key> above;
            for (const Key key : dirty)
                above.insert(key >> bucketBits);
            const Digests& below = m_levels[level - 1];
            for (const Key bucket : above) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                bool any = false;
                for (auto it = below.lower_bound(bucket << bucketBits);
                     it != below.end() && (it->first >> bucketBits) == bucket; ++it) {
                    addKeyed(hash, it->first, it->second);
                    any = true;
                }
                if (any)
                    m_levels[level][bucket] = hash.result();
                else
                    m_levels[level].erase(bucket);
            }
            dirty = std::move(above);
        }
    }

    static void addKeyed(QCryptographicHash& hash, Key key, const QByteArray& digest)
    {
        std::string field;
        OVDBObject::appendTrustField(field, 'k', std::to_string(key));
        hash.addData(field.data(), static_cast<int>(field.size()));
        hash.addData(digest);
    }

    std::string top() const
    {
        if (m_own.isEmpty() && m_levels[0].empty())
            return std::string();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(m_own);
        for (const auto& [key, digest] : m_levels[bucketLevels])
            addKeyed(hash, key, digest);
        return combinedForm + hash.result().toHex().toStdString();
    }
};

OVTrustDigest::OVTrustDigest()
    : impl(std::make_unique<Impl>())
{
}

OVTrustDigest::~OVTrustDigest() = default;

void OVTrustDigest::note(int id)
{
    impl->m_changes.note(id);
}

void OVTrustDigest::forget()
{
    impl->m_stale = true;
}

std::string OVTrustDigest::digest(
    const OVDBObject& own, const OVDBObjectTable& table, bool fromScratch)
{
    OVMutexLocker hold(&impl->m_mutex);
    // What changes from now on is seen by the next digest.
    const int now = OVUpdateCounter::getGlobalCount(false);
    std::set<Key> dirty;
    if (fromScratch || !impl->remakeChanged(own, table, dirty))
        impl->makeAll(own, table);
    else
        impl->combine(dirty);
    impl->m_changes.restart(now, {});
    impl->m_since = now;
    impl->m_removals = table.removals();
    impl->m_built = true;
    impl->m_stale = false;
    return impl->top();
}

std::string OVTrustDigest::formerDigest(const OVDBObject& own, const OVDBObjectTable& table)
{
    std::vector<const OVDBObject*> objects(table.begin(), table.end());
    std::sort(objects.begin(), objects.end(),
        [](const OVDBObject* a, const OVDBObject* b) { return a->getId() < b->getId(); });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::string ownRecord = ownRecordOf(own);
    bool any = !ownRecord.empty();
    hash.addData(ownRecord.data(), static_cast<int>(ownRecord.size()));
    for (const OVDBObject* object : objects) {
        const std::string record = recordOf(*object);
        any = any || !record.empty();
        hash.addData(record.data(), static_cast<int>(record.size()));
    }
    return any ? hash.result().toHex().toStdString() : std::string();
}

bool OVTrustDigest::isFormerDigest(const std::string& digest)
{
    return digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string OVTrustDigest::takenOfSpec(const OVObjectSpec& spec)
{
    std::string own;
    spec.appendScriptBearingText(own);
    std::string text;
    OVDBObject::appendTrustField(text, 'e', own);
    OVDBObject::appendTrustField(text, 'h', spec.getName());
    spec.appendDefinitionText(text);
    return text;
}

} // namespace Omvari
