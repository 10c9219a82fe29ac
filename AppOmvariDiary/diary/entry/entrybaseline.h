// EntryBaseline: the agreed duration and dates of an entry, and how the entry keeps to them.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"
#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>

namespace Omvari {

class DiaryEntry;
class OVDateSlot;
class OVDuration;

// The baseline of an entry: a duration and a start and end agreed for it,
// optionally following the entry automatically, judged at every
// recalculation into a budget state (spent and remaining time against the
// duration) and a schedule state (predicted end against the baseline end).
//
// Stored inline in the entry's block ("bd", "st", "pg", "ab" through
// serialiseInEntry).  Older files hold it as a member object "bl" of the
// stored class "EntryBaseline" ("dur", "sten", "prg", "auto"), which the
// entry reads and never writes again.
class EntryBaseline : public OVObject, public OVDBObjectChild<DiaryEntry>
{
public:
    // Auto modes.
    enum AutoMode {
        AutoNone = 0,
        AutoHours = 1,
        AutoHoursDate = 2,
        AutoFollowHours = 3,
        AutoFollowHoursDate = 4
    };
    // Budget and schedule states (the schedule never uses StateOverProgress).
    enum State {
        StateNone = 0,
        StateGood = 1,
        StateOverProgress = 2,
        StateMarginal = 3,
        StatePoor = 4
    };

    EntryBaseline();
    EntryBaseline(const EntryBaseline& other);
    EntryBaseline& operator=(const EntryBaseline& other);
    ~EntryBaseline() override;

    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    // The object form; the entry's block uses serialiseInEntry.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    // The inline form, through the owning entry's member helpers.
    virtual int serialiseInEntry(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags);

    // With readEntries, first drops the entries read but not taken.
    void clear(bool readEntries = false);

    OVDuration getDuration() const;
    OVDateSlot getStartEnd() const;
    // The saved start and end, as stored.
    OVDateSlot getOrigStartEnd() const;
    bool isProgressive() const;
    int getAutoMode() const;
    int getBudgetState() const;
    int getTimeState() const;
    int getState() const;
    OVDuration getUnderBudget() const;
    OVDuration getProgressTarget() const;
    OVDuration getAheadSchedule() const;
    // The duration evaluated against.
    OVDuration getCalcDuration() const;

    // Each stores a different value and touches the entry.
    void setDuration(const OVDuration& duration);
    void setStartEnd(const OVDateSlot& slot);
    void setProgressive(bool progressive);
    void setAutoMode(int mode);

    static std::string autoModeToText(int mode);
    static int textToAutoMode(const std::string& text);

    // The auto-mode step with the entry's calculated duration and a copy of
    // its date slot: OVErrC_okHandled when a member changed, else OVErrC_ok.
    int updateAuto(const OVDuration& duration, OVDateSlot& slot);
    // Budget and schedule states from the time spent, the remaining work, the
    // predicted end and the children's totals (used while nothing is saved).
    int evaluate(const OVDuration& spent, const OVDuration& remaining, const OVDate& predictedEnd,
        const OVDuration& defaultDuration, const OVDateSlot& defaultSlot);

    // The pass-5 step of the owning entry: its children's totals as the
    // defaults, the auto modes (touching the entry when they change it) and
    // the evaluation against its time spent, remaining work and date slot.
    int calculate();

    std::string getBudgetText() const;
    std::string getScheduleText() const;
    std::string getProgressTargetText() const;

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    // Whether the owning entry counts as complete (false while unbound).
    bool isEntryComplete() const;

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
