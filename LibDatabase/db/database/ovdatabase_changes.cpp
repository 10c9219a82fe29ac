// OVDBChangeList: noting, listing, restarting and dropping the changed objects of a database.
#include "LibDatabase/db/database/ovdatabase_changes_p.h"

#include "LibDatabase/db/object/ovdbobjecttable.h"

#include <algorithm>

namespace Omvari {

void OVDBChangeList::note(int id)
{
    if (!m_complete.load(std::memory_order_relaxed))
        return;
    OVMutexLocker hold(&m_mutex);
    if (!m_complete)
        return;
    // An object changed many times between commits is listed as often; past
    // a bound the list is given up and the next commit searches the table.
    // (The bound is fixed: the worker thread may note a change while the
    // owner's thread changes the table.)
    constexpr size_t bound = 1 << 16;
    if (m_changedIds.size() >= bound) {
        m_complete = false;
        std::vector<int>().swap(m_changedIds);
        return;
    }
    m_changedIds.push_back(id);
}

bool OVDBChangeList::list(
    int since, const OVDBObjectTable& table, std::vector<const OVDBObject*>& out) const
{
    out.clear();
    {
        OVMutexLocker hold(&m_mutex);
        if (!m_complete || since < m_changesSince)
            return false;
        for (const int id : m_changedIds) {
            const OVDBObject* object = table.lookup(id);
            if (object && object->isChangedSince(since))
                out.push_back(object);
        }
    }
    const auto byEntry = [](const OVDBObject* a, const OVDBObject* b) {
        return a->getEntryOrder() < b->getEntryOrder();
    };
    std::sort(out.begin(), out.end(), byEntry);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

void OVDBChangeList::restart(int since, const std::vector<const OVDBObject*>& changed)
{
    OVMutexLocker hold(&m_mutex);
    m_changedIds.clear();
    for (const OVDBObject* object : changed)
        m_changedIds.push_back(object->getId());
    m_changesSince = since;
    m_complete = true;
}

void OVDBChangeList::drop()
{
    OVMutexLocker hold(&m_mutex);
    m_complete = false;
    std::vector<int>().swap(m_changedIds);
}

} // namespace Omvari
