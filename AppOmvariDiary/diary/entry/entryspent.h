// EntrySpent: an entry's own date slot, the time people recorded on it, and the running session.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryEntry;
class OVCalendar;
class OVDate;
class OVDateSet;
class OVDateSetEntry;
class OVDateSlot;
class OVDuration;
template <class T> class OVCalcPair;

// Sessions are slots of one date set whose id is the resource that spent the
// time; slots of one resource that touch are merged by the set, so a running
// session recorded again and again stays one slot.  Every change of the
// sessions touches the entry, so the change is committed with it.
class EntrySpent : public OVDBObjectChild<DiaryEntry>
{
public:
    EntrySpent();
    EntrySpent(const EntrySpent& other);
    EntrySpent& operator=(const EntrySpent& other);
    ~EntrySpent() override;

    // "Jd" (the entered slot) and the sessions under "se"; the running
    // session and the total are not stored.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    // Slots infinite, no sessions, none running (its resource stays), nothing spent.
    void clear();

    // A new or edited entry's date: entered and calculated slot; an open
    // entered slot shrinks to its start.  Always asks for a recalculation.
    void initDate(const OVDateSlot& slot);
    // The entered slot only; touches when it changes.
    void setDate(const OVDateSlot& slot);
    OVDateSlot getDate() const;
    OVDateSlot getCalcDate() const;
    const OVCalcPair<OVDateSlot>& getDatePair() const;
    const OVDateSet& getSession() const;
    const OVDateSetEntry& getCurrentSession() const;
    OVDuration getTimeSpent() const;

    // The entered start in full form; for an unset start under a parent
    // shown in another zone, the parent's start with its zone.
    std::string getStartText() const;
    // The entered end in full form; for an unset end, the start with its zone.
    std::string getEndText() const;

    // Records duration spent by the resource: from date when it carries a
    // time of day, else spread over the resource's unbooked time from the
    // day's start.  A duration of zero or less records nothing.
    int addSpent(const OVDate& date, const OVDuration& duration, int resourceId);
    int startSession(int resourceId);
    int stopSession();
    // Records the running session up to now.
    int updateSession();
    // Runs the session again from its start, as it ran before the entry was
    // read again, and records it up to now; no trigger runs.
    int resumeSession(const OVDateSetEntry& running);
    // The sessions for change: touches the entry first.
    OVDateSet& editSession();
    // Calendar items ('s') of the resource's sessions inside range.
    int addCalendarItems(const OVDateSlot& range, OVCalendar& calendar, int resourceId) const;
    // Cuts the resource's sessions (every resource's for a negative id) out of set.
    int removeSessionsFrom(OVDateSet& set, int resourceId) const;

    // Recalculation, after the children's.
    int calcDate();
    int calcTimeSpent(bool active);

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    // The slot calcDate gives the entry, from its own, its children's,
    // its sessions and its predictions.
    OVDateSlot calculatedDate() const;
    void record(const OVDateSlot& slot, int resourceId);

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
