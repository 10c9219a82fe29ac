// OVDatabase::Worker: the database's background thread with its wake-up and recalculation request.
#pragma once

#include "LibComms/thread/ovmutex.h"
#include "LibComms/thread/ovthread.h"
#include "LibDatabase/db/database/ovdatabase.h"

#include <atomic>
#include <functional>

namespace Omvari {

// Only the wake-up and the request cross threads; the thread object itself
// is started, stopped and waited for by the owner alone.
struct OVDatabase::Worker
{
    explicit Worker(OVDatabase& database);

    OVThread m_thread; // runs the database's process()
    OVCondVar m_wakeCondition; // the background loop waits on it
    unsigned long m_wakeIntervalMs = 10000; // the loop's longest sleep; set before the start
    // Set by a wake-up and cleared by the loop before it runs the task, so
    // that a wake-up that comes while the loop is not waiting is not lost.
    std::atomic<bool> m_wakePending { false };
    OVMutex m_recalcMutex; // guards m_recalcRequested and m_recalcWake
    bool m_recalcRequested = false; // guarded by m_recalcMutex
    // The owner's wake-up at each request, guarded by m_recalcMutex: the owner
    // removes it before it goes, so no request calls it afterwards.
    std::function<void()> m_recalcWake;
};

} // namespace Omvari
