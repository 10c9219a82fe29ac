// OVUpdateChecker: the due test over a watched database's counts.
#include "LibDatabase/db/database/ovupdatechecker.h"

#include "LibComms/thread/ovmutex.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"

namespace Omvari {

struct OVUpdateChecker::Impl
{
    int m_lastAction = -1; // count seen at the last due action; -1: due at the next check
    int m_actionType = AnyChange; // an ActionType
    OVDatabase* m_database = nullptr; // not owned; null until watched
    std::int64_t m_timeout = 0; // seconds; 0: no time-out
    std::int64_t m_lastActionTime = 0; // seconds since 1970 of the last due action
    OVMutex m_mutex; // guards every field

    // The count the action type watches; false for a type that watches none.
    bool watchedCount(int& count) const
    {
        if (m_actionType == AnyChange)
            count = m_database->getLastChangeCount();
        else if (m_actionType == StructureChange)
            count = m_database->getLastStructureChange();
        else
            return false;
        return true;
    }

    bool isDue(std::int64_t now)
    {
        if (!m_database)
            return false;
        const bool timedOut = m_timeout >= 1 && m_lastActionTime + m_timeout < now;
        if (m_actionType == NoChange) {
            if (m_lastAction >= 0 && !timedOut)
                return false;
            m_lastAction = 0;
            return true;
        }
        int count = 0;
        if (!watchedCount(count))
            return false;
        if (m_lastAction >= count && !timedOut)
            return false;
        m_lastAction = count;
        return true;
    }
};

OVUpdateChecker::OVUpdateChecker()
    : impl(std::make_unique<Impl>())
{
}

OVUpdateChecker::~OVUpdateChecker() = default;

std::ostream& OVUpdateChecker::dump(std::ostream& os, int indent) const
{
    OVDump d("OVUpdateChecker", os, indent);
    OV_DUMP(d, impl->m_lastAction);
    OV_DUMP(d, impl->m_actionType);
    OV_DUMP(d, impl->m_timeout);
    return os;
}

int OVUpdateChecker::watch(OVDatabase* database, int actionType, std::int64_t timeout)
{
    OVMutexLocker locker(&impl->m_mutex);
    impl->m_database = database;
    impl->m_actionType = actionType;
    impl->m_timeout = timeout;
    impl->m_lastAction = -1;
    return OVErrC_ok;
}

bool OVUpdateChecker::isUpdateDue()
{
    OVMutexLocker locker(&impl->m_mutex);
    const std::int64_t now = OVClock::nowSeconds();
    if (!impl->isDue(now))
        return false;
    impl->m_lastActionTime = now;
    return true;
}

void OVUpdateChecker::reset()
{
    OVMutexLocker locker(&impl->m_mutex);
    impl->m_lastAction = -1;
}

void OVUpdateChecker::clear()
{
    OVMutexLocker locker(&impl->m_mutex);
    impl->m_lastAction = -1;
    impl->m_actionType = AnyChange;
    impl->m_database = nullptr;
    impl->m_timeout = 0;
    impl->m_lastActionTime = 0;
}

} // namespace Omvari
