// EntryRepeat: an entry's repeat rules, range and exclusions, with its cached occurrences.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "AppOmvariDiary/diary/entry/repeatkind.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class DiaryEntry;
class EntryCommand;
class EntryTime;
class OVDate;
class OVDateSlot;
class OVWorkDayList;
class RepeatRun;
template <class T> class OVCalcPair;

// A repeating task or appointment has its current occurrence (its own dates)
// and further ones that two rules give: the start rule the next start from
// the previous start, the due rule the next due from the previous due.  The
// range of repeating and the excluded days limit them.  Occurrences are
// generated on demand up to a horizon and cached until the entry changes.
class EntryRepeat : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryRepeat();
    // Copies every member, the cache and the back count included.
    EntryRepeat(const EntryRepeat& other);
    EntryRepeat& operator=(const EntryRepeat& other);
    ~EntryRepeat() override;

    // "rp", "rs", "rd", "rr" (the entered range), "er", and where one is kept, "ro" (the
    // occurrence a task's dates are on) with "rh" (the dates it was kept for).
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    void clear();

    // --- Setters: a different value is stored, the entry touched, its
    // structure and its schedule marked changed ---------------------------------
    void setRepeating(bool repeating);
    // A task whose rules or exclusions change stays on the occurrence it was on, as the rules
    // and exclusions before the change give it (keepOccurrence).
    void setStartRepeat(const std::string& rule);
    void setDueRepeat(const std::string& rule);
    void setExcludeRepeat(const std::string& text);
    // Sets the entered and the calculated range.
    void setRepeatRange(const OVDateSlot& range);

    bool isRepeating() const;
    const std::string& getStartRepeat() const;
    const std::string& getDueRepeat() const;
    const std::string& getExcludeRepeat() const;
    // The range as used by the last recalculation.
    OVDateSlot getRepeatRange() const;
    const OVCalcPair<OVDateSlot>& getRepeatRangePair() const;
    const std::vector<OVDateSlot>& getExcludeRepDates() const;
    const std::vector<OVDateSlot>& getSlotCache() const;
    int getBackCount() const;

    // --- Occurrences -----------------------------------------------------------
    // Whether buildSlots fills a cache that is filled already anew.
    enum class SlotCache { Keep, Rebuild };
    // Fills the cache (unless it is filled and cache is Keep): the current
    // occurrence first, then, for the kinds (RepeatKind values or'd
    // together), those before horizon.  At most RepeatOccurrenceLimit; more
    // are left out with one warning per entry and rules.
    int buildSlots(const OVDate& horizon, unsigned kinds, SlotCache cache);
    // The occurrences buildSlots would cache for horizon and kinds, appended
    // to out; the cache is left as it is.  A calendar showing a period asks
    // for the occurrences up to its end, whatever horizon filled the cache.
    int collectSlots(const OVDate& horizon, unsigned kinds, std::vector<OVDateSlot>& out) const;
    // What a calendar showing from to until needs of them: those collectSlots gives for until
    // and kinds, less those that end before from (the current occurrence always first).  The
    // walk builds no occurrence after until; out points to them, kept until the entry or the
    // plan changes or another range is asked for.
    int shownSlots(const OVDate& from, const OVDate& until, unsigned kinds,
        const std::vector<OVDateSlot>*& out);
    // Fills an empty cache of a repeating entry with its occurrences of both
    // kinds up to a year from now, for the time left to plan and the details
    // page: any change of the entry empties the cache, and a reader fills it
    // again before it reads.  A cache the scheduler filled is kept, up to its
    // own horizon; a calendar collects its period's occurrences instead.
    int buildYearSlots();
    // "now +1 year": the horizon of the time left to plan, of the busy time
    // of blocking appointments, and the least one the calendars show.
    static OVDate yearAhead();
    void clearSlotCache();
    // Moves in the cache and back count of the same entry in a recalculated
    // copy, which is spent afterwards.
    void takeSlotCache(EntryRepeat& other);
    // Asks the processor to start loading what takeSlotCache reads here.
    void prefetchSlotCache() const;
    bool isExcluded(const OVDate& date) const;
    // The occurrence after the entry's own, completed at now (RepeatRun::next): the first of its
    // walk still to come, a task's start-after and due as an appointment's slot; a task's dates
    // then each stepped on its own over excluded days, an appointment's passed whole.  Where none
    // comes after now, a user error that says so, and nothing to move to: the caller changes
    // nothing.
    // occurrence, where given, receives the occurrence of the rules a task lands on, before its
    // dates are stepped (for keepOccurrence).
    int nextOccurrence(const OVDate& now, OVDate& start, OVDate& due, bool& more,
        OVDateSlot* occurrence = nullptr);
    // The occurrence of the rules a repeating task's own start-after and due are on: the one
    // kept with them where it still belongs to them, else as the dates tell
    // (RepeatRun::originOf).
    OVDateSlot occurrenceOn() const;
    // Keeps occurrence (a date it lacks is the task's own) as the one the task's own dates, as
    // they are now, are on, where the dates alone would not tell it: an excluded day stepped one
    // of them, or reading them back would take another.  An occurrence that starts after its due
    // tells no occurrence: the task's own dates are kept as they are instead, which every later
    // occurrence is walked from.  Anything that moves the task's dates afterwards without
    // keeping its occurrence leaves the kept one behind: it no longer belongs to them, and the
    // dates are read as they tell.
    void keepOccurrence(const OVDateSlot& occurrence);
    // The same instant on the clock of the repeat's own dates, as a rule placing an occurrence
    // after it must read it: "now" on another machine or under a zone preference would put the
    // next occurrence's day and hours on that clock.
    OVDate onOwnClock(const OVDate& date) const;
    // Counts the due dates after the range start and before now; an entry with none to count
    // (not a repeating leaf task or appointment) leaves the count unknown (-1).
    int countBack();
    // Cached occurrences plus the back count, counting back first when needed.
    int getOccurrenceCount();

    // --- Recalculation steps ---------------------------------------------------
    // The exclusion text as slots.
    int buildExclusions();
    // The range as used, the first occurrence moved before repeating begins,
    // and completion set once repeating has ended or cleared for the next one.
    int calculate(bool active, EntryTime* time, EntryCommand* command);
    // Whether, as the range stands after the last recalculation, repeating
    // has not begun and a rule places the entry's own start-after (start) or
    // due from the range's start: every recalculation puts that date back.
    bool placesOwnDate(bool start) const;

    // The entry as the work-day list of its own rules: its excluded days are
    // no working days; otherwise those of its resource, or Monday to Friday.
    const OVWorkDayList* getWorkDays() const;

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    // A change of a rule, the exclusions or the range.
    void changed();
    // The rules, range and exclusions as a run over this entry.
    void prepareRun(RepeatRun& run) const;
    // The kept occurrence where it still belongs to the task's own dates; null otherwise.  The
    // one place that decides whether it does.  One that starts after its due is read as the
    // dates it was kept for.
    const OVDateSlot* keptOrigin() const;
    // A repeating leaf task's own start-after and due; false for any other entry.
    bool ownDates(OVDateSlot& own) const;
    // The occurrence a task's own dates came from as far as they tell (RepeatRun::originOf).
    OVDateSlot readBack(const OVDateSlot& own) const;
    // keepOccurrence for a task whose own dates are own, whatever its exclusions.
    void keep(const OVDateSlot& occurrence, const OVDateSlot& own);
    // A change of a rule or the exclusions, made by set: the task stays on the occurrence it was
    // on, as the rules and exclusions before the change tell it.
    template <typename Set> void changeKeepingOccurrence(Set set);
    // The occurrence the entry holds, which the others follow: an appointment's slot, a task's
    // start-after and due (its completion's end once complete).
    OVDateSlot currentOccurrence() const;
    // collectSlots for first, leaving out the occurrences after it that end before from.
    int collectFrom(const OVDateSlot& first, const OVDate& from, const OVDate& horizon,
        unsigned kinds, std::vector<OVDateSlot>& out) const;
    // The first of the repeat's own dates that is set: the occurrence's end, its start, then
    // the range's start and end; infinite without one.
    OVDate ownDate() const;
    // The clock of the repeat's own dates, whose days the excluded days are: OVZoneLocal where
    // they run on the machine's clock (or there is none), else their own code.
    int homeZone() const;
    // The title and id of the entry for the limit's warning.
    void warnLimit(const char* what) const;

    struct Impl;
    // Whether a record keeps an occurrence, whether or not it belongs to the dates.
    static bool hasKept(const Impl& m);
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
