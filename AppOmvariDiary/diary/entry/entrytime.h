// EntryTime: when an entry may start, when it is due, its work and its progress.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVDate;
class OVDuration;
class OVProgress;
template <class T> class OVCalcPair;

// Each value exists as entered (orig, the only half stored) and as the last
// recalculation made it (calc, with notes saying where it came from).  An
// infinite date means "not set" and is never pushed on to other entries.
class EntryTime : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryTime();
    EntryTime(const EntryTime& other);
    // Both halves and notes of the pairs, the total and the mode; the owner
    // references stay.
    EntryTime& operator=(const EntryTime& other);
    ~EntryTime() override;

    // "sa" and "du" always, "ap" when not 0, "dr" only for an entry without
    // children (with completion 0 in mode 2, where it is derived).
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    // Every value back to its start; the notes stay; no touch.
    void clear();

    // --- Values --------------------------------------------------------------
    OVDate getOwnStartAfter() const;
    OVDate getStartAfter() const;
    OVDate getOwnDue() const;
    OVDate getDue() const;
    const std::string& getStartAfterNotes() const;
    const std::string& getDueNotes() const;
    OVDuration getDuration() const;
    OVDuration getCalcDuration() const;
    OVDuration getRemaining() const;
    OVDuration getCalcRemaining() const;
    double getCompletion() const;
    double getCalcCompletion() const;
    OVDuration getTotalDuration() const;
    OVDuration getTotalRemaining() const;
    double getTotalCompletion() const;
    // 0 manual, 1 from the time spent, 2 from the time range.
    int getAutoProgress() const;
    const OVCalcPair<OVDate>& getStartAfterPair() const;
    const OVCalcPair<OVDate>& getDuePair() const;
    const OVCalcPair<OVProgress>& getDurationPair() const;

    // --- Setters: store a different value, touch, ask for a recalculation ----
    void setStartAfter(const OVDate& date);
    void setDue(const OVDate& date);
    // The percentage stays; the done part follows.
    void setDuration(const OVDuration& duration);
    void setCompletion(double percent);
    // Touches but asks for no recalculation.
    void setAutoProgress(int mode);

    // --- Recalculation steps --------------------------------------------------
    // Pass 1: calculated dates from the entered ones, bounded by the parent's.
    int initCalculated(DiaryEntry* parent, DiaryBase& plan, const std::string& parentNotes);
    // Narrows the calculated start-after to date (when later, within a
    // repeating entry's due); with propagate, the dependants follow.  The
    // calculated start-after.
    OVDate applyStartAfter(
        const OVDate& date, bool propagate, DiaryBase& plan, const std::string& notes);
    // The mirror: narrows the calculated due; the prerequisites follow.
    OVDate applyDue(const OVDate& date, bool propagate, DiaryBase& plan, const std::string& notes);
    // Pass 2 of the whole plan: every open leaf's dates pushed along its
    // expanded dependencies, each entry settled once.
    static int propagateDependencies(DiaryBase& plan);
    // Pass 3.
    int calcStartFromChildren();
    int calcDueFromChildren();
    int calcAutoProgress(bool needsRecalculate);
    int calcProgress(bool needsRecalculate);

    // "Parent task " and the entry's title in double quotes.
    static std::string parentNotes(const DiaryEntry& parent);
    // "Dependant task " and the entry's title in double quotes.
    static std::string dependantNotes(const DiaryEntry& entry);

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    void requestRecalculate();

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
