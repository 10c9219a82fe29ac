// OVDatabase: the background loop, its start, stop and wake-up, and the recalculation requests.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/ovdatabase_p.h"

namespace Omvari {

namespace {
// The longest the loop sleeps between two runs of the background task.
constexpr unsigned long wakeIntervalMs = 10000;
} // namespace

int OVDatabase::startBackgroundThread(int priorityKind)
{
    OV_CHECK(start(priorityKind));
    return OVErrC_ok;
}

int OVDatabase::stopBackgroundThread()
{
    if (!isRunning())
        return OVErrC_ok;
    // The waiting loop tests the stop flag under the wake-up's lock, so the
    // stop is seen at once.
    requestStop();
    impl->m_wakeCondition.wakeAll();
    waitFinished();
    return OVErrC_ok;
}

int OVDatabase::wakeBackgroundThread()
{
    impl->m_wakePending = true;
    impl->m_wakeCondition.wakeAll();
    return OVErrC_ok;
}

int OVDatabase::process()
{
    const auto wokenOrStopped = [this] { return impl->m_wakePending.load() || stopRequested(); };
    while (!stopRequested()) {
        impl->m_wakeCondition.waitFor(wakeIntervalMs, wokenOrStopped);
        if (stopRequested())
            break;
        impl->m_wakePending = false;
        try {
            OV_CHECK(backgroundRecalculate());
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
    }
    return OVErrC_ok;
}

void OVDatabase::requestRecalc()
{
    OVMutexLocker hold(&impl->m_recalcMutex);
    impl->m_recalcRequested = true;
}

bool OVDatabase::takeRecalcRequest()
{
    OVMutexLocker hold(&impl->m_recalcMutex);
    const bool requested = impl->m_recalcRequested;
    impl->m_recalcRequested = false;
    return requested;
}

int OVDatabase::recalculate()
{
    try {
        for (OVDBObject* object : impl->m_object)
            OV_CHECK(object->updateVariables());
        OV_CHECK(recalculateStep());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
