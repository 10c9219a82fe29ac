// OVDatabase: the background loop, its start, stop and wake-up, and the recalculation requests.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/database/ovdatabase_worker_p.h"

#include <utility>

namespace Omvari {

namespace {
// Runs a database's recalculation on its own thread: process() sleeps until a wake-up, a stop or
// the end of the interval, then calls backgroundRecalculate(). Recalculation requests take a
// separate path: they set a flag under a mutex and call the owner's callback, and
// takeRecalcRequest() collects the flag.
int runLoop(void* database)
{
    return static_cast<OVDatabase*>(database)->process();
}
} // namespace

OVDatabase::Worker::Worker(OVDatabase& database)
{
    m_thread.setFunction(&runLoop, &database);
}

int OVDatabase::startBackgroundThread(int priorityKind)
{
    OV_CHECK(worker->m_thread.start(priorityKind));
    return OVErrC_ok;
}

void OVDatabase::setBackgroundWakeInterval(unsigned long milliseconds)
{
    worker->m_wakeIntervalMs = milliseconds;
}

int OVDatabase::stopBackgroundThread()
{
    if (!isRunning())
        return OVErrC_ok;
    // The waiting loop tests the stop flag under the wake-up's lock, so the
    // stop is seen at once.
    worker->m_thread.requestStop();
    worker->m_wakeCondition.wakeAll();
    // Blocks until process() has returned, so a pass already under way ends first.
    waitFinished();
    return OVErrC_ok;
}

bool OVDatabase::isRunning() const
{
    return worker->m_thread.isRunning();
}

bool OVDatabase::stopRequested() const
{
    return worker->m_thread.stopRequested();
}

int OVDatabase::waitFinished()
{
    return worker->m_thread.waitFinished();
}

int OVDatabase::status() const
{
    return worker->m_thread.status();
}

int OVDatabase::wakeBackgroundThread()
{
    worker->m_wakePending = true;
    worker->m_wakeCondition.wakeAll();
    return OVErrC_ok;
}

int OVDatabase::process()
{
    const auto wokenOrStopped = [this] { return worker->m_wakePending.load() || stopRequested(); };
    while (!stopRequested()) {
        // The result is ignored, so a timeout leads to a pass just as a wake-up does: at the
        // default 10000 ms, after ten quiet seconds.
        worker->m_wakeCondition.waitFor(worker->m_wakeIntervalMs, wokenOrStopped);
        // A stop also ends the wait and must not start another pass.
        if (stopRequested())
            break;
        worker->m_wakePending = false;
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
    OVMutexLocker hold(&worker->m_recalcMutex);
    worker->m_recalcRequested = true;
    // Called with the mutex held, so setRecalcWake() cannot replace the callback while it runs.
    if (worker->m_recalcWake)
        worker->m_recalcWake();
}

void OVDatabase::setRecalcWake(std::function<void()> wake)
{
    OVMutexLocker hold(&worker->m_recalcMutex);
    worker->m_recalcWake = std::move(wake);
}

// Reads and clears under one lock, so requests merge but none is lost: three requests before a
// take give true once, then false.
bool OVDatabase::takeRecalcRequest()
{
    OVMutexLocker hold(&worker->m_recalcMutex);
    const bool requested = worker->m_recalcRequested;
    worker->m_recalcRequested = false;
    return requested;
}

int OVDatabase::recalculate()
{
    try {
        // An error in any object's update leaves recalculateStep() uncalled.
        for (OVDBObject* object : impl->m_object)
            OV_CHECK(object->updateVariables());
        OV_CHECK(recalculateStep());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
