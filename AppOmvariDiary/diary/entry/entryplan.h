// EntryPlan: the time booked for an entry by the user and predicted by the scheduler.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class DiaryEntry;
class OVCalendar;
class OVDate;
class OVDateSet;
class OVDateSlot;
class OVDuration;
template <class T> class OVCalcPair;

// Two sets of time slots, each slot carrying the id of the resource whose
// time it is: the planned slots the user booked (the only stored part) and
// the predicted slots the scheduler placed at the last recalculation.  The
// predictions, the predicted start and finish, the planned start and the
// must-start date are dropped on every change of the entry and written again
// by the next recalculation.
class EntryPlan : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryPlan();
    EntryPlan(const EntryPlan& other);
    EntryPlan& operator=(const EntryPlan& other);
    ~EntryPlan() override;

    // The planned set as the member object "pl".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    void clear();

    // --- Scheduler results ----------------------------------------------------
    // One write-back of the scheduler: the earliest dates win, the slots add
    // up.  No touch.
    void setAllocation(const OVDate& plannedStart, const OVDate& mustStart,
        const OVDateSet& allocated, const OVDate& predStart, const std::string& predStartNotes,
        const OVDate& predDue, const std::string& predDueNotes);
    // Moves in the results of the same entry in a recalculated copy of the
    // plan, which is spent afterwards (null: only the bookkeeping), with the
    // length of other's predicted slots counted beforehand (by the thread
    // that made the copy; with a null other, of this one's own).
    void takeCalculated(EntryPlan* other, const OVDuration& otherPredicted);
    // The length of the predicted slots alone.
    OVDuration getPredictedLength() const;
    // Asks the processor to start loading what takeCalculated reads here:
    // stage 0 the record, stage 1 what the record points to.
    void prefetchCalculated(int stage) const;
    void clearPredicted();
    // The prediction no longer follows the entry: kept on show, but not taken
    // as current until a recalculation writes it again.
    void markPredictionStale();

    // --- Booked slots ----------------------------------------------------------
    // The planned set for change: touches and marks the entry changed first.
    OVDateSet& editPlanned();
    // Removes the planned slots overlapping slot (all of them for a
    // zero-length slot) here and in every descendant.
    int clearPlans(const OVDateSlot& slot);
    // Books the predicted slot of a predicted item id ('r'); others change nothing.
    int lockSession(int itemId);
    // Books the predicted slots overlapping slot (all for a zero-length slot),
    // here and in every descendant.
    int lockSessions(const OVDateSlot& slot);
    // Drops the resource's earliest planned slots while more is booked than
    // the remaining work.
    int trimPlanned(int resourceId);
    // Removes the planned slots that end at or before date (every one when
    // date is not valid).
    int removePlansBefore(const OVDate& date);
    // Cuts this entry's planned slots of the resource (every resource for a
    // negative id) out of set.
    int removePlannedFrom(OVDateSet& set, int resourceId) const;
    // Calendar items of the predicted ('r') and planned ('p') slots of the
    // resource inside range.
    int addCalendarItems(const OVDateSlot& range, OVCalendar& calendar, int resourceId) const;

    // --- Questions -------------------------------------------------------------
    // Whole lengths of the slots of the resource (every one for a negative
    // id) that overlap slot, predicted and planned.
    OVDuration& getPlannedTime(OVDuration& out, const OVDateSlot& slot, int resourceId) const;
    // The work still to book as of date, by the last recalculation.
    OVDuration getTimeToPlan(const OVDate& date) const;
    // The same from the entered values alone (an appointment's work is its
    // own time): right for an entry being edited, whose changes no
    // recalculation has taken over yet.
    OVDuration getTimeToPlanAsEntered(const OVDate& date) const;
    // Planned slots here or in a descendant.
    bool hasPlans() const;
    // Planned time has begun and no session runs.
    bool shouldStart() const;

    // --- Recalculation steps ---------------------------------------------------
    int calcPlanned(bool active);
    int calcLikelyOverdue();

    // --- Clashes ---------------------------------------------------------------
    void addClash(const std::string& title);
    void clearClash();
    const std::vector<std::string>& getClash() const;

    // --- Accessors -------------------------------------------------------------
    const OVDateSet& getPlanned() const;
    const OVDateSet& getPredicted() const;
    OVDate getPlannedStart() const;
    OVDate getMustStart() const;
    void setMustStart(const OVDate& date);
    const OVCalcPair<OVDate>& getPredStart() const;
    const OVCalcPair<OVDate>& getPredDue() const;
    OVDuration getTotalPlan() const;
    bool isPlanned() const;
    bool isPredictedTrans() const;
    bool isLikelyOverdue() const;

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    // Shared walk of clearPlans and lockSessions.
    int takeSlots(const OVDateSlot& slot, bool lock);
    void markChanged();
    void updateTotalPlan();

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
