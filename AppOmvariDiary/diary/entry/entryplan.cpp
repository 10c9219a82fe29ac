// EntryPlan: scheduler write-backs, booked slots, planned-time questions and the plan flags.
#include "AppOmvariDiary/diary/entry/entryplan.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovprogress.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
// Calendar groupings of the two kinds of slot: planned before predicted.
constexpr int PlannedGrouping = 7;
constexpr int PredictedGrouping = 8;

// Callers use a slot whose ends coincide to mean "no limit in time": takeSlots then takes every
// slot, so a range from 09:00 to 09:00 clears all bookings and not just those around nine o'clock.
bool isZeroLength(const OVDateSlot& slot)
{
    return slot.getStart() == slot.getEnd();
}

// Takes incoming when it is a date and earlier than current (or current is none).
void keepEarliest(OVDate& current, const OVDate& incoming)
{
    // An invalid incoming date is ignored, so a call without a date cannot wipe one kept from an
    // earlier call. With current at 5 May, an incoming 3 May replaces it and 7 May does not.
    if (incoming.isValid() && (!current.isValid() || current > incoming))
        current = incoming;
}

// The values of a spent copy's pair, its notes exchanged rather than copied.
void takeCalcPair(OVCalcPair<OVDate>& to, OVCalcPair<OVDate>& from)
{
    // The strings trade places, so from ends up with the old notes of to beside its own dates.
    // Pass only a pair that is not read again.
    to.orig = from.orig;
    to.calc = from.calc;
    to.notes.swap(from.notes);
}

// The date and its explanation change together, so the notes kept belong to the date kept. Only
// orig is compared and written; calc stays as it was. At equal dates the first explanation stays,
// because the test asks for a strictly later current date.
void keepEarliest(OVCalcPair<OVDate>& current, const OVDate& incoming, const std::string& notes)
{
    if (!current.orig.isValid() || current.orig > incoming) {
        current.orig = incoming;
        current.notes = notes;
    }
}
} // namespace

// Of these members only m_planned passes through serialise. The others hold results that the
// scheduler and the calc methods supply again, which is why readsCleared does not look at them.
struct EntryPlan::Impl
{
    Impl()
    {
        // Infinite stands for "no date known": a finite date is earlier, so keepEarliest takes the
        // first one it is given. clear and clearPredicted go back to the same values, and the
        // three places must agree.
        m_predStart.orig = m_predStart.calc = OVDate::infinite();
        m_predDue.orig = m_predDue.calc = OVDate::infinite();
        m_plannedStart = OVDate::infinite();
        m_mustStart = OVDate::infinite();
    }

    OVDateSet m_predicted; // the scheduler's slots of the last recalculation; id = resource
    OVDateSet m_planned; // the slots the user booked; id = resource; stored
    bool m_isPlanned = true; // the booked time covers the remaining work
    bool m_predictedTrans = false; // scheduler results stored since the last change
    OVDuration m_totalPlan; // planned plus predicted length at the last write-back
    std::vector<std::string> m_clash; // titles of entries whose bookings overlap this one's
    OVCalcPair<OVDate> m_predStart; // predicted start (orig) with its explanation
    OVCalcPair<OVDate> m_predDue; // predicted finish (orig) with its explanation
    OVDate m_plannedStart; // earliest start the scheduler reported
    OVDate m_mustStart; // date by which the work must start
    bool m_likelyOverdue = false; // likely to finish after the due date
};

EntryPlan::EntryPlan() = default;

EntryPlan::EntryPlan(const EntryPlan& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

// Copies the record alone. The base class is not assigned, so what it holds for this plan, such as
// its link to the owner, stays as it was.
EntryPlan& EntryPlan::operator=(const EntryPlan& other)
{
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntryPlan::~EntryPlan() = default;

void EntryPlan::clear()
{
    // An aspect without a record already answers as a cleared one; returning here avoids making a
    // record just to reset it.
    if (!impl.exists())
        return;
    Impl& m = *impl;
    m.m_predicted.clear();
    m.m_planned.clear();
    m.m_isPlanned = true;
    m.m_predictedTrans = false;
    m.m_totalPlan = OVDuration();
    m.m_clash.clear();
    m.m_predStart.orig = m.m_predStart.calc = OVDate::infinite();
    m.m_predDue.orig = m.m_predDue.calc = OVDate::infinite();
    m.m_plannedStart = OVDate::infinite();
    m.m_mustStart = OVDate::infinite();
    m.m_likelyOverdue = false;
}

int EntryPlan::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The owner's serialiseObject does the reading and writing, so without an owner the stream is
    // left untouched and the call still reports success.
    OVObject* owner = get_parent();
    if (!owner)
        return OVErrC_ok;
    // One function serves both directions, so the name "pl" and the order of members cannot differ
    // between reading and writing. A new stored member belongs in here and in readsCleared.
    const auto members = [&](Impl& m) -> int {
        // A block without "pl" has no bookings, whatever the entry held before.
        if (in)
            m.m_planned.clear();
        OVSrlObject<OVDateSet> planned(&m.m_planned, flags);
        OV_CHECK(owner->serialiseObject(in, out, prefix, "pl", planned));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryPlan::dump(std::ostream& os, int indent) const
{
    const Impl& m = *impl;
    OVDump d("EntryPlan", os, indent);
    OV_DUMP(d, impl->m_isPlanned);
    OV_DUMP(d, impl->m_predictedTrans);
    OV_DUMP(d, impl->m_totalPlan);
    d.addArray("impl->m_clash", m.m_clash);
    d.add("impl->m_predStart.orig", m.m_predStart.orig);
    d.add("impl->m_predStart.notes", m.m_predStart.notes);
    d.add("impl->m_predDue.orig", m.m_predDue.orig);
    d.add("impl->m_predDue.notes", m.m_predDue.notes);
    OV_DUMP(d, impl->m_plannedStart);
    OV_DUMP(d, impl->m_mustStart);
    OV_DUMP(d, impl->m_likelyOverdue);
    d.addObject("impl->m_predicted", m.m_predicted);
    d.addObject("impl->m_planned", m.m_planned);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

// The total is a snapshot and does not follow later edits of the two sets. Bookings of 3 hours and
// a prediction of 2 give 5, which calcLikelyOverdue compares with the remaining work.
void EntryPlan::updateTotalPlan()
{
    impl->m_totalPlan = impl->m_planned.getTotalDuration() + impl->m_predicted.getTotalDuration();
}

void EntryPlan::markChanged()
{
    // Changed bookings make the prediction wrong, not merely out of date: it
    // could overlap them.  It goes, as the allocator would drop it.
    clearPredicted();
    if (DiaryEntry* entry = get_parent())
        entry->markChanged(true);
}

// Results add up over several calls: slots are merged and each date keeps the earliest value
// given. Two calls with predicted starts of 4 May and 2 May leave 2 May with the notes of the
// second call. A run that must not build on the last one needs clearPredicted first, or an old
// earlier date would win.
void EntryPlan::setAllocation(const OVDate& plannedStart, const OVDate& mustStart,
    const OVDateSet& allocated, const OVDate& predStart, const std::string& predStartNotes,
    const OVDate& predDue, const std::string& predDueNotes)
{
    Impl& m = *impl;
    keepEarliest(m.m_mustStart, mustStart);
    keepEarliest(m.m_plannedStart, plannedStart);
    m.m_predicted.merge(allocated);
    m.m_predicted.tidy(true);
    keepEarliest(m.m_predStart, predStart, predStartNotes);
    keepEarliest(m.m_predDue, predDue, predDueNotes);
    // Has to follow the merge, or the total would leave out the slots just added.
    updateTotalPlan();
    m.m_predictedTrans = true;
}

// otherPredicted is the length of the copy's predicted slots, as getPredictedLength gives it;
// measure it before this call, because the swap hands those slots over. The bookings stay this
// plan's own. The planned and overdue flags are not taken across; calcPlanned and
// calcLikelyOverdue set them. With other null only the flag and the total are written.
void EntryPlan::takeCalculated(EntryPlan* other, const OVDuration& otherPredicted)
{
    Impl& m = *impl;
    if (other) {
        // Exchanged, not copied: the copy's slots and lists are freed with it,
        // off the thread that takes them over.
        Impl& o = *other->impl;
        m.m_predicted.swapContents(o.m_predicted);
        m.m_mustStart = o.m_mustStart;
        m.m_plannedStart = o.m_plannedStart;
        m.m_clash.swap(o.m_clash);
        takeCalcPair(m.m_predStart, o.m_predStart);
        takeCalcPair(m.m_predDue, o.m_predDue);
    }
    m.m_predictedTrans = true;
    // As updateTotalPlan, without visiting each predicted slot on this thread.
    m.m_totalPlan = m.m_planned.getTotalDuration() + otherPredicted;
}

OVDuration EntryPlan::getPredictedLength() const
{
    return impl->m_predicted.getTotalDuration();
}

// Works in two rounds. Stage 0 asks for parts of the record itself, at several addresses because
// it is larger than one cache line; any other stage passes the request on to the booked set. The
// later round reads the record, so it pays off only once the first has had time to arrive.
// Prefetching is a hint and changes no result.
void EntryPlan::prefetchCalculated(int stage) const
{
    if (!impl.exists())
        return;
    const Impl& m = *impl;
    if (stage == 0) {
        __builtin_prefetch(&m);
        __builtin_prefetch(&m.m_predStart);
        __builtin_prefetch(&m.m_mustStart);
        return;
    }
    m.m_planned.prefetch();
}

// Unlike clearPredicted this keeps the predicted slots and dates and only withdraws the mark that
// they are current. calcLikelyOverdue then no longer compares the total with the remaining work.
void EntryPlan::markPredictionStale()
{
    if (impl.exists())
        impl->m_predictedTrans = false;
}

void EntryPlan::clearPredicted()
{
    if (!impl.exists())
        return;
    Impl& m = *impl;
    m.m_predicted.clear();
    m.m_plannedStart = OVDate::infinite();
    m.m_mustStart = OVDate::infinite();
    m.m_predStart.orig = m.m_predStart.calc = OVDate::infinite();
    m.m_predDue.orig = m.m_predDue.calc = OVDate::infinite();
    // Cleared together with the total below. The total becomes zero even while bookings remain,
    // and without this flag going down calcLikelyOverdue would read that zero as too little time.
    m.m_predictedTrans = false;
    m.m_totalPlan = OVDuration();
}

// The change is marked before the set is handed out, because later edits through the reference go
// unnoticed here. Fetch the set anew for each round of edits, and use getPlanned for reading: even
// a call that edits nothing drops the prediction.
OVDateSet& EntryPlan::editPlanned()
{
    touch();
    markChanged();
    return impl->m_planned;
}

// Takes whole slots and never cuts them: for a range of 10:00 to 11:00 a slot from 09:00 to 10:30
// goes completely. With lock the slots move from the prediction to the bookings, keeping their
// resource id; without it they are removed from the bookings. Children are handled first, so a
// call on a group covers everything below it.
int EntryPlan::takeSlots(const OVDateSlot& slot, bool lock)
{
    if (const DiaryEntry* entry = get_parent()) {
        for (int i = 0; i < entry->getChildCount(); ++i) {
            EntryPlan* child = entry->getChild(i)->getPlan();
            if (child)
                OV_CHECK(child->takeSlots(slot, lock));
        }
    }
    OVDateSet& set = lock ? impl->m_predicted : impl->m_planned;
    const bool all = isZeroLength(slot);
    for (int i = 0; i < set.size();) {
        const OVDateSetEntry* item = set.getEntry(i);
        if (!all && !item->getSlot().overlaps(slot)) {
            ++i;
            continue;
        }
        // The slot must be read before removeEntry, since item points at the entry that is about
        // to go.
        if (lock)
            impl->m_planned.addSlot(item->getSlot(), item->getId());
        set.removeEntry(i); // the next slot moves into position i
    }
    touch();
    // This clears whatever is left of the prediction, so it may only run after the loop has moved
    // the slots to be locked. Predicted slots outside the range are gone as well until the
    // scheduler writes new ones.
    markChanged();
    return OVErrC_ok;
}

// Removes bookings in this entry and below it. The predictions of the entries visited go too,
// through markChanged.
int EntryPlan::clearPlans(const OVDateSlot& slot)
{
    OV_CHECK(takeSlots(slot, false));
    return OVErrC_ok;
}

int EntryPlan::lockSessions(const OVDateSlot& slot)
{
    OV_CHECK(takeSlots(slot, true));
    return OVErrC_ok;
}

// itemId is one that addCalendarItems made: the letter 'r' and a position in m_predicted. It holds
// only while that set is unchanged, because removals shift positions: once item 0 is locked, the
// former item 1 answers to 0. An id of another kind or out of range moves nothing.
int EntryPlan::lockSession(int itemId)
{
    const int index = DiaryEntry::getItemIndex(itemId);
    if (DiaryEntry::getItemKind(itemId) == 'r' && index >= 0 && index < impl->m_predicted.size()) {
        const OVDateSetEntry* item = impl->m_predicted.getEntry(index);
        impl->m_planned.addSlot(item->getSlot(), item->getId());
        impl->m_predicted.removeEntry(index);
    }
    // markChanged is not called, so the other predicted slots stay. The slot has only changed
    // sets, which leaves the sum in m_totalPlan as it was.
    touch();
    return OVErrC_ok;
}

// Gives back bookings beyond the remaining work, from the front of the set and in whole slots.
// With 4 hours remaining and slots of 2, 2 and 3 hours the excess is 3: the first slot goes,
// leaving an excess of 1, and the second is too long, so 5 hours stay booked. The counted time
// thus never falls below the remaining work.
int EntryPlan::trimPlanned(int resourceId)
{
    const DiaryEntry* entry = get_parent();
    const EntryTime* time = entry ? entry->getTime() : nullptr;
    if (!time)
        return OVErrC_ok;
    OVDateSet& planned = impl->m_planned;
    const OVDuration remaining = time->getRemaining();
    OVDuration booked = planned.getTotalDuration();
    const OVDate due = time->getDue();
    // Time booked after a real due date cannot help to meet it, so the count ends at that date.
    if (!due.isInfinite() && !due.isBeginning())
        booked = planned.getDuration(OVDateSlot(OVDate(), due), resourceId);
    if (!(booked > remaining))
        return OVErrC_ok;
    OVDuration excess = booked - remaining;
    for (int i = 0; i < planned.size();) {
        const OVDateSetEntry* item = planned.getEntry(i);
        if (item->getId() != resourceId) {
            ++i;
            continue;
        }
        const OVDuration length = item->getSlot().getDuration();
        // Ends at the first slot that does not fit rather than looking for a shorter one further
        // on.
        if (length > excess)
            break;
        excess -= length;
        planned.removeEntry(i);
    }
    return OVErrC_ok;
}

// An invalid date removes all bookings. Otherwise a slot goes only if it has ended by date: at
// noon, 09:00 to 12:00 goes and 11:00 to 13:00 stays whole. Children are not visited.
int EntryPlan::removePlansBefore(const OVDate& date)
{
    OVDateSet& planned = impl->m_planned;
    const bool all = !date.isValid();
    for (int i = 0; i < planned.size();) {
        if (all || planned.getEntry(i)->getSlot().getEnd() <= date)
            planned.removeEntry(i);
        else
            ++i;
    }
    touch();
    return OVErrC_ok;
}

// Changes only the caller's set; the bookings are just read. A negative resourceId takes the
// bookings of all resources.
int EntryPlan::removePlannedFrom(OVDateSet& set, int resourceId) const
{
    const OVDateSet& planned = impl->m_planned;
    for (int i = 0; i < planned.size(); ++i) {
        const OVDateSetEntry* item = planned.getEntry(i);
        if (resourceId < 0 || item->getId() == resourceId)
            set.removeTime(item->getSlot(), -1);
    }
    return OVErrC_ok;
}

int EntryPlan::addCalendarItems(const OVDateSlot& range, OVCalendar& calendar, int resourceId) const
{
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return OVErrC_ok;
    const EntryProperties* props = entry->getProps();
    const std::string title = props ? props->getTitle() : std::string();
    struct Kind
    {
        const OVDateSet& set;
        char letter;
        int grouping;
    };
    const Kind kinds[] = { { impl->m_predicted, 'r', PredictedGrouping },
        { impl->m_planned, 'p', PlannedGrouping } };
    for (const Kind& kind : kinds) {
        // Skips a set lying wholly outside the range. The size test comes first, so that only a
        // filled set is asked for its start and end.
        if (kind.set.size() == 0 || kind.set.getStart() > range.getEnd()
            || kind.set.getEnd() < range.getStart())
            continue;
        // The index becomes part of the item id, from which lockSession finds the slot again. It
        // must stay the position in the set and not a count of the items added.
        for (int i = 0; i < kind.set.size(); ++i) {
            const OVDateSetEntry* item = kind.set.getEntry(i);
            // Receives the piece of the slot inside the range: a slot from 22:00 to 02:00 in a
            // range ending at midnight is shown up to midnight only.
            OVDateSlot part;
            if (item->getId() != resourceId || !item->getSlot().intersect(range, part))
                continue;
            // The display layer gives the icon and group title when the plan
            // fills a view's calendar (DiaryDisplay::dressCalendarItem).
            calendar.addEntry(new OVCalendarEntry(entry->getId(),
                DiaryEntry::makeItemId(i, kind.letter), kind.letter, kind.grouping, std::string(),
                title, std::string(), part, std::string(), 3, 0, false));
        }
    }
    return OVErrC_ok;
}

// Each slot that overlaps counts with its full length, not just the shared part: asking for 11:00
// to 12:00 with a slot from 09:00 to 12:00 adds 3 hours. out is reset first and also returned. A
// negative resourceId counts all resources.
OVDuration& EntryPlan::getPlannedTime(OVDuration& out, const OVDateSlot& slot, int resourceId) const
{
    out = OVDuration();
    for (const OVDateSet* set : { &impl->m_predicted, &impl->m_planned }) {
        for (int i = 0; i < set->size(); ++i) {
            const OVDateSetEntry* item = set->getEntry(i);
            if ((resourceId < 0 || item->getId() == resourceId) && item->getSlot().overlaps(slot))
                out += item->getSlot().getDuration();
        }
    }
    return out;
}

namespace {

// What the time still to plan is reckoned from: either half of an entry's values.
struct WorkToPlan
{
    OVDuration duration; // the whole work of one occurrence
    OVDuration remaining; // the part of it not done
    OVDate startAfter;
    OVDate due;
};

WorkToPlan calculatedWork(const EntryTime& time)
{
    // The values are matched to the members of WorkToPlan by position. Both durations and both
    // dates share a type, so a swapped pair would still compile.
    return { time.getCalcDuration(), time.getCalcRemaining(), time.getStartAfter(), time.getDue() };
}

WorkToPlan enteredWork(const DiaryEntry& entry, const EntryTime& time)
{
    // Entries of other types, and an 'A' entry without a spent aspect, use the values entered in
    // the time aspect.
    if (entry.getEntryType() != 'A' || !entry.getSpent())
        return { time.getDuration(), time.getRemaining(), time.getOwnStartAfter(),
            time.getOwnDue() };
    // An appointment's work is its own time, as the recalculation makes it.
    const OVDateSlot own = entry.getSpent()->getDate();
    OVProgress work;
    // An own slot that is not valid counts as no work.
    work.setDuration(own.isValid() ? own.getDuration() : OVDuration());
    work.setCompletion(time.getCompletion());
    return { work.getDuration(), work.getRemaining(), own.getStart(), own.getEnd() };
}

// The work of one reckoning less what is booked against it.
OVDuration timeToPlan(
    const OVDateSet& planned, EntryRepeat* repeat, const OVDate& date, const WorkToPlan& work)
{
    const bool repeating = repeat && repeat->isRepeating();
    // A day on the clock, as long as the clock makes it.
    const OVDate dayLater = date.isValid()
        ? OVWallClock::of(date).plusDays(1).placedLike(date, date.getTimeZone())
        : date;

    // On or after the due date of a repeating entry the question concerns a later occurrence, of
    // which nothing is done. Its whole duration counts, less what is booked within it: 2 hours
    // with half an hour booked leave an hour and a half.
    if (repeating && date >= work.due) {
        OVDuration result = work.duration;
        // A failed generation leaves its error pending; the result then
        // holds the occurrence's whole duration.
        repeat->buildYearSlots();
        // The zero length stands for "no occurrence found on that day". If it stays so, no
        // bookings are subtracted and the whole duration is the answer.
        OVDateSlot occurrence(date, date);
        for (const OVDateSlot& slot : repeat->getSlotCache()) {
            if (slot.overlaps(OVDateSlot(date, dayLater))) {
                occurrence = slot;
                break;
            }
        }
        if (occurrence.getDuration() > 0)
            result -= planned.getDuration(occurrence, -1);
        return result;
    }

    OVDuration result = work.remaining;
    // More than a day before the start the remaining time gives way to the whole duration.
    if (work.startAfter.isValid() && dayLater < work.startAfter)
        result = work.duration;
    // Covers the last day before the start, which the test above leaves out. With a start on 10
    // May at 09:00 and date at 08:00 that day, a day later is already past the start; a repeating
    // entry with nothing remaining still gets its full duration.
    if (result == OVDuration() && repeating && date < work.startAfter)
        result = work.duration;
    // Bookings of a repeating entry count only between its start and due dates, as those outside
    // belong to other occurrences. An entry that does not repeat counts them all.
    const OVDuration booked = repeating
        ? planned.getDuration(OVDateSlot(work.startAfter, work.due, true), -1)
        : planned.getTotalDuration();
    // Overbooking gives zero and not a negative time: 5 hours booked against 3 leave nothing to
    // plan, 2 against 3 leave one hour.
    return booked > result ? OVDuration() : result - booked;
}

} // namespace

OVDuration EntryPlan::getTimeToPlan(const OVDate& date) const
{
    const DiaryEntry* entry = get_parent();
    const EntryTime* time = entry ? entry->getTime() : nullptr;
    if (!time)
        return OVDuration();
    return timeToPlan(impl->m_planned, entry->getRepeat(), date, calculatedWork(*time));
}

// The same reckoning as getTimeToPlan, but fed with the entered durations and dates in place of
// the calculated durations. Without a time aspect both answer zero.
OVDuration EntryPlan::getTimeToPlanAsEntered(const OVDate& date) const
{
    const DiaryEntry* entry = get_parent();
    const EntryTime* time = entry ? entry->getTime() : nullptr;
    if (!time)
        return OVDuration();
    return timeToPlan(impl->m_planned, entry->getRepeat(), date, enteredWork(*entry, *time));
}

// Only bookings count, not predicted slots. The search goes down through the children and ends at
// the first booking found.
bool EntryPlan::hasPlans() const
{
    if (impl->m_planned.size() > 0)
        return true;
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return false;
    for (int i = 0; i < entry->getChildCount(); ++i) {
        const EntryPlan* child = entry->getChild(i)->getPlan();
        if (child && child->hasPlans())
            return true;
    }
    return false;
}

bool EntryPlan::shouldStart() const
{
    const OVDateSet& planned = impl->m_planned;
    if (planned.size() == 0)
        return false;
    // Position 0 is read as the earliest booking, which relies on the set keeping its slots in
    // order of time.
    const OVDate first = planned.getEntry(0)->getSlot().getStart();
    if (!first.isValid() || OVDate::now() < first)
        return false;
    const DiaryEntry* entry = get_parent();
    const EntrySpent* spent = entry ? entry->getSpent() : nullptr;
    if (!spent)
        return true;
    const OVDateSetEntry& session = spent->getCurrentSession();
    // A current session with an id or a valid start counts as work already begun, and then there
    // is nothing to start.
    return session.getId() < 0 && !session.getSlot().getStart().isValid();
}

// A group reads the flags of its children and does not calculate them, so children must be done
// before their parents. An inactive entry keeps the flag it has.
int EntryPlan::calcPlanned(bool active)
{
    if (!active)
        return OVErrC_ok;
    DiaryEntry* entry = get_parent();
    if (!entry)
        return OVErrC_ok;
    const Impl& m = impl.view();
    if (entry->getChildCount() > 0) {
        bool planned = true;
        for (int i = 0; i < entry->getChildCount(); ++i) {
            const EntryPlan* child = entry->getChild(i)->getPlan();
            if (child && !child->isPlanned())
                planned = false;
        }
        impl.assign(&Impl::m_isPlanned, planned);
        return OVErrC_ok;
    }
    const EntryTime* time = entry->getTime();
    if (!time)
        return OVErrC_ok;
    const OVDate now = OVDate::now();
    const OVDate due = time->getDue();
    OVDuration booked;
    if (m.m_planned.size() > 0) {
        booked = m.m_planned.getTotalDuration();
        // If the bookings run past the due date, only the time between now and then counts: 2
        // hours ahead of it and 1 after it make 2.
        if (due.isValid() && due < m.m_planned.getEnd())
            booked = m.m_planned.getDuration(OVDateSlot(now, due), -1);
    }
    bool planned = false;
    // Work that remains must be covered in full: 3 hours remaining need at least 3 booked. With
    // nothing remaining but the start still ahead, the whole duration is needed. Otherwise any
    // booking at all is enough.
    if (time->getRemaining() > 0)
        planned = booked >= time->getRemaining();
    else if (time->getStartAfter() > now)
        planned = booked >= time->getDuration();
    else
        planned = booked > 0;
    // An effect besides the flag: once the scheduler's earliest start has been reached, the plan
    // is told the resource and due date.
    if (m.m_plannedStart.isValid() && now >= m.m_plannedStart) {
        const EntryProperties* props = entry->getProps();
        if (DiaryBase* plan = entry->getDiary(); plan && props)
            plan->addStartedDue(props->getResource(), due);
    }
    // Given last: a record made here leaves m on the shared cleared record.
    impl.assign(&Impl::m_isPlanned, planned || entry->isComplete());
    return OVErrC_ok;
}

// Only a 'T' entry without children is judged by its own times; a group takes the answer from its
// children, which must have been calculated before it.
int EntryPlan::calcLikelyOverdue()
{
    DiaryEntry* entry = get_parent();
    if (!entry) {
        impl.assign(&Impl::m_likelyOverdue, false);
        return OVErrC_ok;
    }
    const Impl& m = impl.view();
    bool likely = false;
    const EntryTime* time = entry->getTime();
    const EntryRepeat* repeat = entry->getRepeat();
    const bool leafTask = entry->getChildCount() == 0 && entry->getEntryType() == 'T';
    if (leafTask && time && !time->getDue().isInfinite()) {
        const OVDate now = OVDate::now();
        const OVDate due = time->getDue();
        const bool repeating = repeat && repeat->isRepeating();
        if (repeating && (m.m_planned.size() > 0 || m.m_predicted.size() > 0)) {
            OVDuration booked;
            if (due.isValid() && m.m_planned.size() > 0)
                booked = m.m_planned.getDuration(OVDateSlot(now, due), -1);
            // With 3 hours remaining and 1 booked before the due date, the missing 2 are sought in
            // the predicted slots; if they are reached only after the due date, the entry is
            // likely late. The second branch does the same with the whole duration for an
            // occurrence that has not started.
            if (booked < time->getRemaining())
                likely = m.m_predicted.dateAfter(time->getRemaining() - booked) > due;
            else if (time->getStartAfter() > now && booked < time->getDuration())
                likely = m.m_predicted.dateAfter(time->getDuration() - booked) > due;
        } else if (!repeating && !entry->isComplete()) {
            const EntrySpent* spent = entry->getSpent();
            // Without a spent aspect there is no calculated end to compare, and infinite keeps the
            // test below from firing.
            const OVDate end = spent ? spent->getDatePair().calc.getEnd() : OVDate::infinite();
            if (!end.isInfinite())
                likely = end > due;
        }
        // Catches work for which too little time was found, even if every slot ends in time: a
        // total of 3 hours for 5 remaining. It is asked only while the scheduler's results are
        // current.
        if (!likely && m.m_predictedTrans)
            likely = m.m_totalPlan < time->getRemaining();
    }
    for (int i = 0; i < entry->getChildCount(); ++i) {
        const EntryPlan* child = entry->getChild(i)->getPlan();
        if (child && child->isLikelyOverdue())
            likely = true;
    }
    impl.assign(&Impl::m_likelyOverdue, likely);
    return OVErrC_ok;
}

// Titles are not compared, so one added twice is listed twice; clearClash has to come before a new
// search.
void EntryPlan::addClash(const std::string& title)
{
    impl->m_clash.push_back(title);
}

void EntryPlan::clearClash()
{
    if (impl.exists())
        impl->m_clash.clear();
}

const std::vector<std::string>& EntryPlan::getClash() const
{
    return impl->m_clash;
}

const OVDateSet& EntryPlan::getPlanned() const
{
    return impl->m_planned;
}

const OVDateSet& EntryPlan::getPredicted() const
{
    return impl->m_predicted;
}

OVDate EntryPlan::getPlannedStart() const
{
    return impl->m_plannedStart;
}

OVDate EntryPlan::getMustStart() const
{
    return impl->m_mustStart;
}

// Replaces the date even by a later one, whereas setAllocation keeps the earliest.
void EntryPlan::setMustStart(const OVDate& date)
{
    impl.assign(&Impl::m_mustStart, date);
}

const OVCalcPair<OVDate>& EntryPlan::getPredStart() const
{
    return impl->m_predStart;
}

const OVCalcPair<OVDate>& EntryPlan::getPredDue() const
{
    return impl->m_predDue;
}

OVDuration EntryPlan::getTotalPlan() const
{
    return impl->m_totalPlan;
}

// The answer of the last calcPlanned; until that has run it is true.
bool EntryPlan::isPlanned() const
{
    return impl->m_isPlanned;
}

bool EntryPlan::isPredictedTrans() const
{
    return impl->m_predictedTrans;
}

bool EntryPlan::isLikelyOverdue() const
{
    return impl->m_likelyOverdue;
}

bool EntryPlan::hasRecord() const
{
    return impl.exists();
}

// An empty booked set is enough, as nothing else is stored. Any further stored member must be
// tested here too, or a record holding only that value could be dropped.
bool EntryPlan::readsCleared(const Impl& m)
{
    return m.m_planned.size() == 0;
}

// Calculated values are lost with the record, since the test does not look at them. Call it before
// a recalculation has written any.
void EntryPlan::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
