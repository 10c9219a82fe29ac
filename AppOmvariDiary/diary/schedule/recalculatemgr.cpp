// RecalculateMgr: the deferral, the snapshot hand-over, the worker's run and the take-over of
// its results.
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "LibComms/thread/ovmutex.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/database/ovupdatechecker.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"

#include <QTimer>
#include <atomic>
#include <cstdint>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sstream>
#include <string>
#include <vector>

namespace Omvari {

namespace {

constexpr std::int64_t availabilityTimeout = 300;
constexpr std::int64_t timeSlotsTimeout = 300;
constexpr std::int64_t noTimeout = -1;

// The wall-clock second of the last recalculate_needed of any manager.
std::atomic<std::int64_t> lastEmittedSecond { 0 };

// The live plan as text, with what it was written from.
struct Snapshot
{
    std::string text;
    int structure = 0; // the live plan's last structure change when written
    int generation = 0; // the manager's foreground generation when written
    // The live plan's entries in the order of entriesOf, listed with the
    // text: a result is taken over only while the structure is the one
    // written, and then these are the plan's entries still.  The worker
    // only carries them back.
    std::vector<DiaryEntry*> liveEntries;
};

// An entry of a recalculated copy with what the worker found out about it
// for the take-over, so that the GUI thread need not visit it for that.
struct HandOver
{
    DiaryEntry* entry = nullptr;
    int id = 0;
    OVDuration predicted; // the length of the entry's predicted slots
};

struct Result
{
    std::unique_ptr<DiaryBase> plan;
    std::vector<HandOver> entries; // the copy's entries in the order of entriesOf
    std::vector<DiaryEntry*> liveEntries; // the snapshot's list of the live plan's entries
    int structure = 0;
    int generation = 0;
};

// Gives the heap's free pages back to the system.  The worker's copies come
// from the worker thread's own heap arena, which glibc never shrinks by
// itself: after a 100,000-task plan's first run it kept about 380 MB of
// freed memory, two fifths of the program's resident memory.
void returnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Places between two stages of loading ahead of a walk over entries.
constexpr int ahead = 4;

void appendTree(DiaryEntry* entry, std::vector<DiaryEntry*>& out)
{
    out.push_back(entry);
    const int children = entry->getChildCount();
    for (int i = 0; i < children; ++i) {
        // The children's records are loaded ahead, as in takeOver.
        if (i + 2 * ahead < children)
            __builtin_prefetch(entry->getChild(i + 2 * ahead));
        if (i + ahead < children)
            entry->getChild(i + ahead)->prefetchCalculated(0);
        appendTree(entry->getChild(i), out);
    }
}

// Worker: a new, empty plan of the live plan's kind for the background copy;
// null only for a plan class that makes no plan.
std::unique_ptr<DiaryBase> emptyPlanLike(const DiaryBase& live)
{
    std::unique_ptr<OVDatabase> made(live.createDatabase(live.getAppType()));
    if (!dynamic_cast<DiaryBase*>(made.get()))
        return nullptr;
    return std::unique_ptr<DiaryBase>(static_cast<DiaryBase*>(made.release()));
}

// Every entry of the plan, each parent before its children, in the order of the tree.
void entriesOf(const DiaryBase& plan, std::vector<DiaryEntry*>& out)
{
    out.clear();
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = plan.getTopEntry(i))
            appendTree(entry, out);
    }
}

// Worker: what the take-over needs of the copy's entries.
std::vector<HandOver> handOverList(const DiaryBase& copy)
{
    std::vector<DiaryEntry*> entries;
    entriesOf(copy, entries);
    std::vector<HandOver> list;
    list.reserve(entries.size());
    for (DiaryEntry* entry : entries)
        list.push_back({ entry, entry->getId(), entry->getPlan()->getPredictedLength() });
    return list;
}

// Takes the results of the copy's entries over into the live plan's.  Both
// lists follow the same structure (or the result is not taken), so the
// entries at one place are the same entry; a place where the ids differ
// falls back to the copy's entry of the id.  Each entry's values sit in
// records scattered over the heap, several pointers deep: the walk asks for
// the records of the entries a few places ahead, a level deeper at each
// nearer place, so that their loads overlap.
void takeOver(DiaryBase& copy, const std::vector<HandOver>& copied, std::vector<DiaryEntry*>& live)
{
    constexpr int stages = 3;
    const size_t count = live.size();
    // The entry objects first, the copy's (the live ones were just walked).
    const size_t first = static_cast<size_t>(stages + 1) * ahead;
    for (size_t i = 0; i < count; ++i) {
        if (i + first < copied.size())
            __builtin_prefetch(copied[i + first].entry);
        for (int stage = 0; stage < stages; ++stage) {
            const size_t at = i + static_cast<size_t>((stages - stage) * ahead);
            if (at < count)
                live[at]->prefetchCalculated(stage);
            if (at < copied.size())
                copied[at].entry->prefetchCalculated(stage);
        }
        DiaryEntry& entry = *live[i];
        const int id = entry.getId();
        if (i < copied.size() && copied[i].id == id) {
            entry.takeCalculatedOf(copied[i].entry, copied[i].predicted);
            continue;
        }
        DiaryEntry* other = copy.getEntry(id);
        entry.takeCalculatedOf(other, (other ? other : &entry)->getPlan()->getPredictedLength());
    }
}

} // namespace

struct RecalculateMgr::Impl
{
    OVUpdateChecker m_needsAvail; // availability must be rebuilt
    OVUpdateChecker m_needsTimeslots; // the plan must be recalculated
    OVUpdateChecker m_needsCalendar; // the calendar views must be refreshed
    std::unique_ptr<Snapshot> m_snapshot; // waiting for the worker
    OVMutex m_snapshotMutex;
    std::unique_ptr<Result> m_result; // waiting to be applied
    // Taken over or discarded, left for the worker to free: freeing a plan's
    // copy takes several times as long as copying its values.
    std::unique_ptr<Result> m_spent;
    OVMutex m_resultMutex; // guards m_result and m_spent
    bool m_isRecalculate = false; // the worker computes a snapshot
    int m_workerStatus = 0; // a worker failure not yet reported
    OVMutex m_stateMutex; // guards m_isRecalculate and m_workerStatus
    // GUI thread only (a background copy's manager: its worker only).
    bool m_foreground = false;
    bool m_initialising = false;
    int m_recalcCount = 0;
    // Results of snapshots written before the last foreground run are out of date.
    int m_generation = 0;
    DiaryBase* m_parent = nullptr; // in a background copy: the live plan
    // The plan whose worker was handed the last snapshot: a stopped worker takes none.
    const DiaryBase* m_handedTo = nullptr;
    // The text of each object at the last snapshot.
    std::shared_ptr<OVDatabase::WrittenObjects> m_written;
    QTimer m_timer;
    bool m_timerFired = false;

    void setRecalculating(bool on)
    {
        OVMutexLocker hold(&m_stateMutex);
        m_isRecalculate = on;
    }

    // A snapshot waits for the worker.
    bool snapshotWaits()
    {
        OVMutexLocker hold(&m_snapshotMutex);
        return m_snapshot != nullptr;
    }

    // GUI thread: a running worker frees the result; otherwise it goes here.
    int retire(std::unique_ptr<Result> result, DiaryBase& live)
    {
        if (!live.isRunning())
            return OVErrC_ok;
        {
            OVMutexLocker hold(&m_resultMutex);
            std::swap(m_spent, result);
        }
        // result now holds an older one the worker has not freed yet, if any.
        result.reset();
        OV_CHECK(live.wakeBackgroundThread());
        return OVErrC_ok;
    }

    // Worker: frees what the GUI thread left; whether there was any.
    bool freeSpent()
    {
        std::unique_ptr<Result> spent;
        {
            OVMutexLocker hold(&m_resultMutex);
            spent = std::move(m_spent);
        }
        return spent != nullptr;
    }
};

RecalculateMgr::RecalculateMgr()
    : impl(std::make_unique<Impl>())
{
    connect(&impl->m_timer, &QTimer::timeout, this, &RecalculateMgr::timer_expired,
        Qt::UniqueConnection);
    reset();
}

RecalculateMgr::~RecalculateMgr() = default;

std::ostream& RecalculateMgr::dump(std::ostream& os, int indent) const
{
    OVDump d("RecalculateMgr", os, indent);
    d.addObject("m_needsAvail", impl->m_needsAvail);
    d.addObject("m_needsTimeslots", impl->m_needsTimeslots);
    d.addObject("m_needsCalendar", impl->m_needsCalendar);
    bool isRecalculate = false;
    {
        OVMutexLocker hold(&impl->m_stateMutex);
        isRecalculate = impl->m_isRecalculate;
    }
    d.add("m_isRecalculate", isRecalculate);
    OV_DUMP(d, impl->m_foreground);
    OV_DUMP(d, impl->m_initialising);
    OV_DUMP(d, impl->m_recalcCount);
    return os;
}

void RecalculateMgr::reset()
{
    impl->m_needsAvail.clear();
    impl->m_needsTimeslots.clear();
    impl->m_needsCalendar.clear();
    {
        OVMutexLocker hold(&impl->m_snapshotMutex);
        impl->m_snapshot.reset();
    }
    std::unique_ptr<Result> result;
    std::unique_ptr<Result> spent;
    {
        OVMutexLocker hold(&impl->m_resultMutex);
        result = std::move(impl->m_result);
        spent = std::move(impl->m_spent);
    }
    {
        OVMutexLocker hold(&impl->m_stateMutex);
        impl->m_isRecalculate = false;
        impl->m_workerStatus = 0;
    }
    impl->m_foreground = false;
    impl->m_initialising = false;
    impl->m_timerFired = false;
    impl->m_recalcCount = 0;
    impl->m_parent = nullptr;
    impl->m_handedTo = nullptr;
    impl->m_written.reset();
    impl->m_timer.stop();
}

int RecalculateMgr::initialise(DiaryBase* plan)
{
    // A plan read again holds new objects that may sit where old ones did,
    // with their ids and counts: no text of before is taken for them, and
    // no result computed before, with its list of the entries of before.
    impl->m_written.reset();
    ++impl->m_generation;
    OV_CHECK(impl->m_needsAvail.watch(plan, OVUpdateChecker::NoChange, availabilityTimeout));
    OV_CHECK(
        impl->m_needsTimeslots.watch(plan, OVUpdateChecker::StructureChange, timeSlotsTimeout));
    OV_CHECK(impl->m_needsCalendar.watch(plan, OVUpdateChecker::NoChange, noTimeout));
    // Stamps the current structure count and time.
    impl->m_needsTimeslots.isUpdateDue();
    return OVErrC_ok;
}

void RecalculateMgr::setInitialising(bool initialising)
{
    impl->m_initialising = initialising;
}

void RecalculateMgr::requestRecalc(unsigned needs, RecalcRun run)
{
    if (needs & RecalcAvailability)
        impl->m_needsAvail.reset();
    if (needs & RecalcTimeSlots)
        impl->m_needsTimeslots.reset();
    if (needs & RecalcCalendar)
        impl->m_needsCalendar.reset();
    impl->m_foreground = run == RecalcRun::Foreground;
}

void RecalculateMgr::requestWithoutDeferral()
{
    requestRecalc(RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
    impl->m_timer.stop();
    impl->m_timerFired = true;
}

int RecalculateMgr::updateAvailability(DiaryBase& plan, const OVDate& start, const OVDate& end)
{
    if (impl->m_needsAvail.isUpdateDue())
        OV_CHECK(plan.buildAvailability(start, end));
    return OVErrC_ok;
}

int RecalculateMgr::applyResults(DiaryBase& live)
{
    for (;;) {
        int failure = 0;
        {
            OVMutexLocker hold(&impl->m_stateMutex);
            failure = impl->m_workerStatus;
            impl->m_workerStatus = 0;
        }
        // Reported once; the next request recalculates again.
        if (isError(failure))
            return failure;
        std::unique_ptr<Result> result;
        {
            OVMutexLocker hold(&impl->m_resultMutex);
            result = std::move(impl->m_result);
        }
        if (!result)
            return OVErrC_ok;
        // Computed from a plan whose entries have since been added, removed or
        // moved, or overtaken by a foreground run: not applied, and the
        // request is renewed.
        if (result->generation != impl->m_generation
            || result->structure != live.getLastStructureChange()) {
            impl->m_needsTimeslots.reset();
            OV_CHECK(impl->retire(std::move(result), live));
            continue;
        }
        DiaryBase& copy = *result->plan;
        takeOver(copy, result->entries, result->liveEntries);
        // The copy found the circles and the unscheduled work anew: older
        // findings would pile up or outlive what the user has mended.
        live.getChecker().removeItems(OVErrC_CircularDependancy);
        live.getChecker().removeItems(OVErrC_NotScheduled);
        live.getChecker().addItems(copy.getChecker());
        ++impl->m_recalcCount;
        impl->m_needsCalendar.reset();
        OV_CHECK(impl->retire(std::move(result), live));
    }
}

int RecalculateMgr::recalculate(DiaryBase& plan)
{
    if (!impl->m_needsTimeslots.isUpdateDue())
        return OVErrC_ok;
    if (plan.getSettings().getLookahead().empty() || impl->m_initialising)
        return OVErrC_ok;
    const bool background = plan.isRunning() && !impl->m_foreground;
    if (!impl->m_timerFired && background) {
        impl->m_needsTimeslots.reset();
        impl->m_timer.stop();
        impl->m_timer.setInterval(deferralMs);
        impl->m_timer.setSingleShot(true);
        impl->m_timer.start();
        return OVErrC_ok;
    }
    impl->m_timerFired = false;
    if (background) {
        bool busy = false;
        {
            OVMutexLocker hold(&impl->m_stateMutex);
            busy = impl->m_isRecalculate;
        }
        if (busy) {
            impl->m_needsTimeslots.reset();
            return OVErrC_ok;
        }
        auto snapshot = std::make_unique<Snapshot>();
        // The whole plan's text, as the worker recalculates the whole plan;
        // only the objects changed since the last snapshot are written anew.
        OV_CHECK(plan.writeDatabaseText(snapshot->text, impl->m_written));
        snapshot->structure = plan.getLastStructureChange();
        entriesOf(plan, snapshot->liveEntries);
        snapshot->generation = impl->m_generation;
        {
            OVMutexLocker hold(&impl->m_snapshotMutex);
            impl->m_snapshot = std::move(snapshot);
        }
        impl->m_handedTo = &plan;
        OV_CHECK(plan.wakeBackgroundThread());
        return OVErrC_ok;
    }
    OV_CHECK(plan.runTriggers(OVDBConst::EventRecalculate));
    OV_CHECK(plan.recalculate());
    ++impl->m_recalcCount;
    impl->m_foreground = false;
    ++impl->m_generation;
    // A waiting result is out of date.
    std::unique_ptr<Result> outOfDate;
    {
        OVMutexLocker hold(&impl->m_resultMutex);
        outOfDate = std::move(impl->m_result);
    }
    if (outOfDate)
        OV_CHECK(impl->retire(std::move(outOfDate), plan));
    OVDate lookahead;
    plan.getSettings().getLookaheadDate(lookahead);
    OV_CHECK(plan.buildAvailability(OVDate::parse("now +-2 months"), lookahead));
    return OVErrC_ok;
}

int RecalculateMgr::runBackground(DiaryBase& live)
{
    // Before the run is marked, so that freeing never makes a step wait.
    const bool freed = impl->freeSpent();
    bool handedOver = false;
    for (;;) {
        // Busy only with a snapshot to compute: a wake that only frees a result, or the worker's
        // periodic one, is no recalculation.  Marked before the snapshot is taken, so that
        // isBusy, which looks for a waiting snapshot first, never finds neither.
        if (!impl->snapshotWaits())
            break;
        impl->setRecalculating(true);
        std::unique_ptr<Snapshot> snapshot;
        {
            OVMutexLocker hold(&impl->m_snapshotMutex);
            snapshot = std::move(impl->m_snapshot);
        }
        if (!snapshot)
            break;
        std::unique_ptr<DiaryBase> copy = emptyPlanLike(live);
        if (!copy) {
            impl->setRecalculating(false);
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "The plan makes no background copy.");
        }
        copy->setRecalcParent(&live);
        int status = OVErrC_ok;
        {
            std::istringstream in(snapshot->text);
            status = copy->readDatabaseStream(in, false, false);
        }
        // The copy runs only what the plan may run, asked or not.
        copy->takeScriptTrustFrom(live);
        if (!isError(status) && !live.stopRequested()) {
            status = copy->initialise(true);
            if (!isError(status)) {
                copy->requestRecalculate(
                    RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
                status = copy->OVDatabase::recalculate();
            }
        }
        if (isError(status)) {
            impl->setRecalculating(false);
            return OV_TRACE();
        }
        // A run cut short by a stop is partial: never handed over.
        if (live.stopRequested())
            break;
        auto result = std::make_unique<Result>();
        result->entries = handOverList(*copy);
        result->plan = std::move(copy);
        result->structure = snapshot->structure;
        result->generation = snapshot->generation;
        result->liveEntries = std::move(snapshot->liveEntries);
        {
            OVMutexLocker hold(&impl->m_resultMutex);
            impl->m_result = std::move(result);
        }
        handedOver = true;
    }
    impl->setRecalculating(false);
    // The window is woken once the run is over: the step it runs then takes the result and shows
    // no recalculation running; woken before, it would show one until its next step.
    if (handedOver)
        live.requestRecalc();
    // A copy was freed: give back what the heap keeps free of it.
    if (freed)
        returnFreeMemory();
    return OVErrC_ok;
}

void RecalculateMgr::setWorkerFailure(int status)
{
    OVMutexLocker hold(&impl->m_stateMutex);
    impl->m_workerStatus = status;
}

bool RecalculateMgr::isBusy() const
{
    if (impl->m_timer.isActive())
        return true;
    if (impl->m_handedTo && impl->m_handedTo->isRunning() && impl->snapshotWaits())
        return true;
    // Read after the snapshot: the worker marks its run before it takes one.
    OVMutexLocker hold(&impl->m_stateMutex);
    return impl->m_isRecalculate;
}

bool RecalculateMgr::isParentStopping() const
{
    return impl->m_parent && impl->m_parent->stopRequested();
}

void RecalculateMgr::setParent(DiaryBase* parent)
{
    impl->m_parent = parent;
}

DiaryBase* RecalculateMgr::getParent() const
{
    return impl->m_parent;
}

bool RecalculateMgr::needsCalendarUpdate()
{
    return impl->m_needsCalendar.isUpdateDue();
}

int RecalculateMgr::getRecalcCount() const
{
    return impl->m_recalcCount;
}

void RecalculateMgr::timer_expired()
{
    const std::int64_t now = OVClock::nowSeconds();
    if (lastEmittedSecond.exchange(now) == now)
        return;
    impl->m_timerFired = true;
    impl->m_timer.stop();
    emit recalculate_needed();
}

} // namespace Omvari
