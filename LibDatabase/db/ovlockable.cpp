// OVLockable: taking and giving back the edit lock under its own mutex.
#include "LibDatabase/db/ovlockable.h"

#include "LibComms/thread/ovmutex.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/ovdbcodes.h"

#include <atomic>

namespace Omvari {

namespace {
constexpr int stateLocked = 0;
constexpr int stateUnlocked = 1;
} // namespace

struct OVLockable::Impl
{
    // Holder's id while locked, -1 otherwise.
    int m_id = -1;
    // Atomic because isLocked reads it without the mutex.
    std::atomic<int> m_state { stateUnlocked };
    // Guards the test and change of both fields.
    OVMutex m_mutex;
};

OVLockable::OVLockable()
    : impl(std::make_unique<Impl>())
{
}

OVLockable::OVLockable(const OVLockable&)
    : impl(std::make_unique<Impl>())
{
}

OVLockable& OVLockable::operator=(const OVLockable&)
{
    return *this;
}

OVLockable::~OVLockable() = default;

std::ostream& OVLockable::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLockable", os, indent);
    d.add("id", impl->m_id);
    d.add("state", impl->m_state.load());
    return os;
}

bool OVLockable::isLocked() const
{
    return impl->m_state.load() == stateLocked;
}

int OVLockable::lock(int id)
{
    {
        OVMutexLocker locker(&impl->m_mutex);
        if (impl->m_state.load() == stateUnlocked) {
            impl->m_id = id;
            impl->m_state.store(stateLocked);
            return OVErrC_ok;
        }
    }
    // Raised with the mutex released: the raise may throw.
    return raiseInternalError(OVErrC_ObjectLocked, OV_HERE, "Could not lock for ID %d", id);
}

int OVLockable::unlock()
{
    {
        OVMutexLocker locker(&impl->m_mutex);
        if (impl->m_state.load() == stateLocked) {
            impl->m_id = -1;
            impl->m_state.store(stateUnlocked);
            return OVErrC_ok;
        }
    }
    return raiseInternalError(OVErrC_ObjectNotLocked, OV_HERE, "%s", "Object already unlocked.");
}

} // namespace Omvari
