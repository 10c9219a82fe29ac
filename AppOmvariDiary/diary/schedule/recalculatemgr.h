// RecalculateMgr: when and where a plan is recalculated: at once on the GUI thread, or on
// the plan's worker over a private copy whose results are copied back.
#pragma once

#include "AppOmvariDiary/diary/base/recalcrequest.h"

#include <QObject>
#include <iosfwd>
#include <memory>

namespace Omvari {

class DiaryBase;
class OVDate;

// Every plan owns one.  Requests collapse into one background run 6 s after
// the last step that saw them; the worker computes a copy written from the
// live plan as text and the GUI thread takes the calculated values over.
//
// Threads: the GUI thread makes the requests and runs recalculate(),
// applyResults(), updateAvailability() and the timer; the live plan's worker
// runs runBackground().  The snapshot, the result and the busy state each
// have their own lock; no two are held together, and none while a plan is
// read, written or recalculated.  A background copy's own manager is used on
// the worker alone.
class RecalculateMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int deferralMs = 6000;

    RecalculateMgr();
    ~RecalculateMgr() override;
    RecalculateMgr(const RecalculateMgr&) = delete;
    RecalculateMgr& operator=(const RecalculateMgr&) = delete;

    std::ostream& dump(std::ostream& os, int indent) const;

    // Nothing watched, pending or counted; no parent.
    void reset();
    // Watches plan: availability and calendar on request (availability also
    // every 300 s), time slots on structure changes and every 300 s.
    int initialise(DiaryBase* plan);
    void setInitialising(bool initialising);
    // Makes the checker of each need (RecalcNeed values or'd together) due
    // at its next question; run is taken as given, also Background.
    void requestRecalc(unsigned needs, RecalcRun run);
    // A request for availability and time slots whose background run the
    // next step hands to the worker without the deferral: the plan was just
    // opened or put back by an undo or redo, or an edit was confirmed, and no
    // burst of requests follows for the wait to collapse.
    void requestWithoutDeferral();
    int updateAvailability(DiaryBase& plan, const OVDate& start, const OVDate& end);
    // GUI thread: takes over finished background results; a running worker
    // frees their copies.
    int applyResults(DiaryBase& live);
    // GUI thread: one step: nothing, a deferral, a snapshot for the worker
    // or a recalculation at once.
    int recalculate(DiaryBase& plan);
    // The worker's body for the live plan.
    int runBackground(DiaryBase& live);
    // Worker: a failure of runBackground, reported once by the next
    // applyResults, after which the plan goes on recalculating.
    void setWorkerFailure(int status);

    // The deferral runs, a snapshot waits for the worker, or the worker computes one: what the
    // window shows as a recalculation running.  The worker wakes the window when its run ends.
    bool isBusy() const;
    // In a background copy: the live plan's thread was asked to stop.
    bool isParentStopping() const;
    void setParent(DiaryBase* parent);
    DiaryBase* getParent() const;
    bool needsCalendarUpdate();
    int getRecalcCount() const;

signals:
    void recalculate_needed();

public slots:
    // At most one emission per wall-clock second over all managers.
    void timer_expired();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
