// EntryTime: stored form, setters and the recalculation steps of an entry's dates and work.
#include "AppOmvariDiary/diary/entry/entrytime.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/aspectlinks.h"
#include "AppOmvariDiary/diary/entry/dependencyspread.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovprogress.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// An entry without properties gives an empty title, so the notes built from it read: Parent task
// "".
std::string titleOf(const DiaryEntry& entry)
{
    const EntryProperties* props = entry.getProps();
    return props ? props->getTitle() : std::string();
}

// The entered date slot of the entry (an appointment's own time).
OVDateSlot ownSlotOf(const DiaryEntry& entry)
{
    // Without the aspect both ends are infinite, which initCalculated takes over as "not set" for
    // an appointment's start and due.
    const EntrySpent* spent = entry.getSpent();
    return spent ? spent->getDate() : OVDateSlot(OVDate::Infinite);
}

OVDuration lengthOf(const OVDateSlot& slot)
{
    // An invalid slot is never asked for its length; it counts as a default duration instead.
    return slot.isValid() ? slot.getDuration() : OVDuration();
}

// How far an entry's date reaches into the entries it pushes: its remaining
// work, or an appointment's own length.
OVDuration pushStepOf(const DiaryEntry& entry, const EntryTime& time)
{
    // An appointment's slot is its work, so the whole length is pushed however far the appointment
    // has got.
    if (entry.getEntryType() == 'A')
        return lengthOf(ownSlotOf(entry));
    // The calculated half is used on purpose: calcProgress sets a repeating entry that is not
    // active to 100 percent there, which leaves it no remaining work to push with.
    return time.getCalcRemaining();
}

// Every live entry of the plan, parents before their children.
void collectEntries(DiaryEntry* entry, std::vector<DiaryEntry*>& out)
{
    // Appending before the recursion is what puts parents ahead of their children. Null children
    // are skipped, but the entry passed in must not be null.
    out.push_back(entry);
    for (int i = 0; i < entry->getChildCount(); ++i) {
        if (DiaryEntry* child = entry->getChild(i))
            collectEntries(child, out);
    }
}

// A repeating entry takes pushed dates only within its own entered range:
// a start-after up to its entered due, a due from its entered start-after.
OVDate limitOf(const DiaryEntry& entry, DependencySpread::Direction direction)
{
    // The entry must have its time aspect. The callers see to that: a spread holds just entries
    // that have it, and applyPushed is reached from an EntryTime.
    const EntryTime& time = *entry.getTime();
    const OVDate bound
        = direction == DependencySpread::Later ? time.getOwnDue() : time.getOwnStartAfter();
    // Infinite stands for "no limit" here, both for an entry that does not repeat and for a
    // repeating one whose bound was not entered.
    if (!isRepeating(entry) || bound.isInfinite())
        return OVDate::infinite();
    return bound;
}

} // namespace

struct EntryTime::Impl
{
    Impl() { clear(); }
    // Resets both halves of each pair but not their notes, so the text of an earlier recalculation
    // outlives the values it described.
    void clear()
    {
        m_startAfter.orig = m_startAfter.calc = OVDate::infinite();
        m_due.orig = m_due.calc = OVDate::infinite();
        m_duration.orig.clear();
        m_duration.calc.clear();
        m_totalDuration.clear();
        m_autoProgress = 0;
    }

    OVCalcPair<OVDate> m_startAfter; // the entry must not start before it
    OVCalcPair<OVDate> m_due; // the entry must be finished by it
    OVCalcPair<OVProgress> m_duration; // the entry's own work and how far it got
    OVProgress m_totalDuration; // the work of the entry and its descendants, occurrences included
    int m_autoProgress = 0; // 0 manual, 1 from the time spent, 2 from the time range
};

EntryTime::EntryTime() { }

EntryTime::EntryTime(const EntryTime& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntryTime& EntryTime::operator=(const EntryTime& other)
{
    if (this != &other)
        impl = other.impl;
    return *this;
}

// Defaulted here and not in the header, where Impl is only declared.
EntryTime::~EntryTime() = default;

int EntryTime::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    DiaryEntry* owner = get_parent();
    OV_ASSERT(owner != nullptr);
    // One function serves reading and writing, so the keys and their order stay the same in both
    // directions. The duration is the exception: it is read here, but written further down because
    // its stored form can differ from the value held.
    const auto members = [&](Impl& m) -> int {
        OV_CHECK(m.m_startAfter.serialise(*owner, in, out, prefix, "sa"));
        OV_CHECK(m.m_due.serialise(*owner, in, out, prefix, "du"));
        OVSrlValue<int> autoProgress(&m.m_autoProgress, 0);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "ap", autoProgress));
        if (in)
            OV_CHECK(m.m_duration.serialise(*owner, in, nullptr, prefix, "dr"));
        return OVErrC_ok;
    };
    if (in)
        return impl.read(members, &readsCleared);
    Impl& m = impl.forWriting();
    OV_CHECK(members(m));
    // A group's work is the sum of its children's, rebuilt by the next
    // recalculation; a range-driven completion is derived from the dates.
    if (owner->getChildCount() > 0)
        return OVErrC_ok;
    // A copy is altered, not the record: in mode 2 the stored completion is 0 while the running
    // entry keeps the percentage it has derived.
    OVCalcPair<OVProgress> written = m.m_duration;
    if (m.m_autoProgress == 2)
        written.orig.setCompletion(0);
    OV_CHECK(written.serialise(*owner, nullptr, out, prefix, "dr"));
    return OVErrC_ok;
}

std::ostream& EntryTime::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryTime", os, indent);
    d.add("m_startAfter.orig", impl->m_startAfter.orig.format(""));
    d.add("m_startAfter.calc", impl->m_startAfter.calc.format(""));
    d.add("m_startAfter.notes", impl->m_startAfter.notes);
    d.add("m_due.orig", impl->m_due.orig.format(""));
    d.add("m_due.calc", impl->m_due.calc.format(""));
    d.add("m_due.notes", impl->m_due.notes);
    // The work values are dumped as percentages only; their durations do not appear.
    d.add("m_duration.orig", impl->m_duration.orig.getCompletion());
    d.add("m_duration.calc", impl->m_duration.calc.getCompletion());
    d.add("m_totalDuration", impl->m_totalDuration.getCompletion());
    d.add("m_duration.notes", impl->m_duration.notes);
    d.add("m_autoProgress", impl->m_autoProgress);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

void EntryTime::clear()
{
    // An aspect without a record already answers as a cleared one, so there is nothing to reset.
    if (impl.exists())
        impl->clear();
}

// The entered half, which also limits how far a due may be pushed into a repeating entry. For an
// appointment initCalculated overwrites it with the start of the slot.
OVDate EntryTime::getOwnStartAfter() const
{
    return impl->m_startAfter.orig;
}

// The calculated half, which bounds the children in pass 1 and is what calcStartFromChildren
// gathers from them.
OVDate EntryTime::getStartAfter() const
{
    return impl->m_startAfter.calc;
}

OVDate EntryTime::getOwnDue() const
{
    return impl->m_due.orig;
}

OVDate EntryTime::getDue() const
{
    return impl->m_due.calc;
}

const std::string& EntryTime::getStartAfterNotes() const
{
    return impl->m_startAfter.notes;
}

const std::string& EntryTime::getDueNotes() const
{
    return impl->m_due.notes;
}

// For an entry with children this is the sum calcProgress made of their entered work, not a value
// set on the entry itself.
OVDuration EntryTime::getDuration() const
{
    return impl->m_duration.orig.getDuration();
}

OVDuration EntryTime::getCalcDuration() const
{
    return impl->m_duration.calc.getDuration();
}

OVDuration EntryTime::getRemaining() const
{
    return impl->m_duration.orig.getRemaining();
}

OVDuration EntryTime::getCalcRemaining() const
{
    return impl->m_duration.calc.getRemaining();
}

double EntryTime::getCompletion() const
{
    return impl->m_duration.orig.getCompletion();
}

double EntryTime::getCalcCompletion() const
{
    return impl->m_duration.calc.getCompletion();
}

OVDuration EntryTime::getTotalDuration() const
{
    return impl->m_totalDuration.getDuration();
}

OVDuration EntryTime::getTotalRemaining() const
{
    return impl->m_totalDuration.getRemaining();
}

double EntryTime::getTotalCompletion() const
{
    return impl->m_totalDuration.getCompletion();
}

int EntryTime::getAutoProgress() const
{
    return impl->m_autoProgress;
}

const OVCalcPair<OVDate>& EntryTime::getStartAfterPair() const
{
    return impl->m_startAfter;
}

const OVCalcPair<OVDate>& EntryTime::getDuePair() const
{
    return impl->m_due;
}

const OVCalcPair<OVProgress>& EntryTime::getDurationPair() const
{
    return impl->m_duration;
}

void EntryTime::requestRecalculate()
{
    // Both calls are needed: touch() concerns this aspect, while the owner has to be told that its
    // calculated values are out of date. Without an owner only the touch remains.
    touch();
    if (DiaryEntry* owner = get_parent())
        owner->markChanged(true);
}

namespace {
// All five fields, the zone included: a date moved to another zone is a change.
bool sameDate(const OVDate& a, const OVDate& b)
{
    return a.getYear() == b.getYear() && a.getDayOfYear() == b.getDayOfYear()
        && a.getSeconds() == b.getSeconds() && a.getMicro() == b.getMicro()
        && a.getTimeZone() == b.getTimeZone();
}
} // namespace

void EntryTime::setStartAfter(const OVDate& date)
{
    // The comparison is with the entered half, since the calculated one may have been moved by a
    // parent or a dependency. Setting the value already entered neither touches nor asks for a
    // recalculation.
    if (sameDate(date, impl->m_startAfter.orig))
        return;
    impl->m_startAfter.orig = date;
    requestRecalculate();
}

void EntryTime::setDue(const OVDate& date)
{
    if (sameDate(date, impl->m_due.orig))
        return;
    impl->m_due.orig = date;
    requestRecalculate();
}

void EntryTime::setDuration(const OVDuration& duration)
{
    if (duration == impl->m_duration.orig.getDuration())
        return;
    impl->m_duration.orig.setDuration(duration);
    requestRecalculate();
}

void EntryTime::setCompletion(double percent)
{
    // An exact comparison of doubles: a percentage that differs only in its last digits still
    // counts as a change.
    if (percent == impl->m_duration.orig.getCompletion())
        return;
    impl->m_duration.orig.setCompletion(percent);
    requestRecalculate();
}

void EntryTime::setAutoProgress(int mode)
{
    if (mode == impl->m_autoProgress)
        return;
    impl->m_autoProgress = mode;
    // The new mode shows in the completion only when calcAutoProgress next runs with
    // needsRecalculate set.
    touch();
}

std::string EntryTime::parentNotes(const DiaryEntry& parent)
{
    return "Parent task \"" + titleOf(parent) + "\"";
}

std::string EntryTime::dependantNotes(const DiaryEntry& entry)
{
    return "Dependant task \"" + titleOf(entry) + "\"";
}

// --- Pass 1 -------------------------------------------------------------------

int EntryTime::initCalculated(DiaryEntry* parent, DiaryBase& plan, const std::string& parentNotes)
{
    // Parents must pass through this step before their children, because the bounds applied below
    // are the parent's calculated dates, themselves already narrowed by the parent's own parent.
    OV_ASSERT(get_parent() != nullptr);
    const DiaryEntry& owner = *get_parent();
    const bool appointment = owner.getEntryType() == 'A';
    const OVDateSlot ownSlot = appointment ? ownSlotOf(owner) : OVDateSlot();

    OVCalcPair<OVDate>& start = impl->m_startAfter;
    // Starting again from the entered date drops whatever an earlier recalculation pushed. Without
    // this a start once moved later could never move back after the cause was gone.
    start.calc = start.orig;
    start.notes = "Own start date";
    // An appointment has no separately entered start: its slot replaces both halves, so the
    // entered half follows whenever the slot is moved.
    if (appointment)
        start.orig = start.calc = ownSlot.getStart();
    // With a parent start of 5 March, an own start of 1 March becomes 5 March and takes the
    // parent's notes, while 8 March stays. Nothing is propagated here, as pass 2 pushes the dates
    // of the whole plan together.
    if (parent && parent->getTime())
        applyStartAfter(parent->getTime()->getStartAfter(), false, plan, parentNotes);

    OVCalcPair<OVDate>& due = impl->m_due;
    due.calc = due.orig;
    due.notes = "Own due date";
    if (appointment)
        due.orig = due.calc = ownSlot.getEnd();
    // The mirror of the start: a parent due on 20 March pulls an own due of 25 March back to the
    // 20th and leaves one of 15 March alone.
    if (parent && parent->getTime())
        applyDue(parent->getTime()->getDue(), false, plan, parentNotes);
    return OVErrC_ok;
}

// --- Pass 2 -------------------------------------------------------------------

namespace {

// The calculated date a spread moves, reached from inside EntryTime.
using PairOf = OVCalcPair<OVDate>& (*)(EntryTime&);

// The plan's entries as the nodes of one spread, with their lists turned
// into positions; entries without the two aspects are left out, and so are
// those that neither push to another entry nor are pushed by one: such an
// entry's date would come out of the spread as it went in, and leaving it
// out changes neither the order of the others nor what they receive.
class PlanSpread
{
public:
    // The entries that have the two aspects, parents before their children,
    // with their positions: what every spread of the plan starts from.
    struct Candidates
    {
        explicit Candidates(DiaryBase& plan)
        {
            std::vector<DiaryEntry*> all;
            for (int i = 0; i < plan.getTopEntryCount(); ++i) {
                if (DiaryEntry* top = plan.getTopEntry(i))
                    collectEntries(top, all);
            }
            std::vector<int> ids;
            for (DiaryEntry* entry : all) {
                // Entry and id are appended together, so a position found by id is also the index
                // into entries. The constructor of PlanSpread relies on that for its pushed flags.
                if (entry->getTime() && entry->getDepend()) {
                    entries.push_back(entry);
                    ids.push_back(entry->getId());
                }
            }
            positions = IdPositions(ids);
        }

        std::vector<DiaryEntry*> entries;
        IdPositions positions;
    };

    PlanSpread(const Candidates& candidates, DependencySpread::Direction direction, PairOf pairOf)
        : m_direction(direction)
        , m_pairOf(pairOf)
    {
        // Two rounds are needed, since an entry can be pushed by one that comes later in the list.
        // With candidates 10, 20, 30 and 40, where only 20 pushes and its target is 40, the first
        // round flags 40; the second keeps 20 for its target and 40 for its flag, at the new
        // positions 0 and 1.
        const std::vector<DiaryEntry*>& all = candidates.entries;
        std::vector<char> pushed(all.size(), 0);
        for (const DiaryEntry* entry : all) {
            for (int id : targetsOf(*entry->getDepend())) {
                // An id that is not among the candidates is passed over, for instance that of an
                // entry lacking one of the two aspects.
                const int at = candidates.positions.find(id);
                if (at >= 0)
                    pushed[static_cast<size_t>(at)] = 1;
            }
        }
        std::vector<int> ids;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!pushed[i] && targetsOf(*all[i]->getDepend()).empty())
                continue;
            m_entries.push_back(all[i]);
            ids.push_back(all[i]->getId());
        }
        // The positions are numbered anew for the kept entries. Those of the candidates would
        // point at the wrong nodes as soon as one entry was left out.
        m_positions = IdPositions(ids);
        m_nodes.resize(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i)
            fill(*m_entries[i], m_nodes[i]);
    }

    int positionOf(const DiaryEntry& entry) const { return m_positions.find(entry.getId()); }
    std::vector<DependencySpread::Node>& nodes() { return m_nodes; }
    const IdPositions& positions() const { return m_positions; }

    // Writes the spread's dates and notes back into the calculated halves.
    void store() const
    {
        // The spread works on copies in the nodes, so no entry sees a moved date until this runs.
        // A node that was not moved writes back what fill read from it.
        for (size_t i = 0; i < m_entries.size(); ++i) {
            OVCalcPair<OVDate>& pair = m_pairOf(*m_entries[i]->getTime());
            pair.calc = m_nodes[i].date;
            pair.notes = m_nodes[i].notes;
        }
    }

private:
    void fill(DiaryEntry& entry, DependencySpread::Node& node) const
    {
        EntryTime& time = *entry.getTime();
        const EntryDepend& depend = *entry.getDepend();
        const OVCalcPair<OVDate>& pair = m_pairOf(time);
        node.date = pair.calc;
        node.notes = pair.notes;
        node.step = pushStepOf(entry, time);
        node.limit = limitOf(entry, m_direction);
        node.open = !entry.isComplete();
        node.leaf = entry.getChildCount() == 0;
        // The node points at the list and does not copy it, so the dependency lists must stay
        // unchanged while the spread is in use.
        node.targets = &targetsOf(depend);
        // Read only from an entry that pushes.
        if (!node.targets->empty())
            node.pushNotes = EntryTime::dependantNotes(entry);
    }

    const std::vector<int>& targetsOf(const EntryDepend& depend) const
    {
        // A start moving later travels to the entries that depend on this one; a due moving
        // earlier travels back to those it depends on itself.
        const bool later = m_direction == DependencySpread::Later;
        return later ? depend.getDependOnThis() : depend.getFullDepend();
    }

    DependencySpread::Direction m_direction; // which date moves
    PairOf m_pairOf; // the pair of that date
    std::vector<DiaryEntry*> m_entries; // by node position
    IdPositions m_positions; // entry id -> node position
    std::vector<DependencySpread::Node> m_nodes;
};

// Narrows one date of the owning entry as a pushed date would; with
// propagate, the entries it pushes follow in one pass.
OVDate applyPushed(DiaryEntry& owner, const OVDate& date, bool propagate, DiaryBase& plan,
    const std::string& notes, DependencySpread::Direction direction, PairOf pairOf)
{
    OVCalcPair<OVDate>& pair = pairOf(*owner.getTime());
    // An unset date ends the call at once, even with propagate: it neither narrows this entry nor
    // starts a spread.
    if (date.isInfinite())
        return pair.calc;
    const DependencySpread spread(direction);
    // Only the current date and the limit are filled in, for the single question of whether the
    // date is taken. Asking the spread itself keeps a date from a parent under the same rule as
    // one pushed along a dependency.
    DependencySpread::Node self;
    self.date = pair.calc;
    self.limit = limitOf(owner, direction);
    if (spread.takes(self, date)) {
        pair.notes = notes;
        pair.calc = date;
    }
    // A completed entry still takes the date for itself but passes nothing on. Whether the date
    // was taken makes no difference here: with propagate, an open entry pushes the date it now
    // has.
    if (!propagate || owner.isComplete() || !owner.getDepend())
        return pair.calc;
    // Built after the pair was changed, because fill copies the calculated dates into the nodes.
    // The candidates may be a temporary, as the spread keeps its own list of entries.
    PlanSpread planSpread(PlanSpread::Candidates(plan), direction, pairOf);
    // Negative when the owner neither pushes nor is pushed, or is not reached from the top entries
    // of the plan; then nothing follows.
    const int seed = planSpread.positionOf(owner);
    if (seed >= 0) {
        spread.spreadFrom(planSpread.nodes(), planSpread.positions(), seed);
        planSpread.store();
    }
    return pair.calc;
}

} // namespace

OVDate EntryTime::applyStartAfter(
    const OVDate& date, bool propagate, DiaryBase& plan, const std::string& notes)
{
    if (!get_parent())
        return impl->m_startAfter.calc;
    // The lambda is written inside a member because impl is private to EntryTime; having no
    // captures, it converts to the plain function pointer PairOf.
    return applyPushed(*get_parent(), date, propagate, plan, notes, DependencySpread::Later,
        [](EntryTime& time) -> OVCalcPair<OVDate>& { return time.impl->m_startAfter; });
}

OVDate EntryTime::applyDue(
    const OVDate& date, bool propagate, DiaryBase& plan, const std::string& notes)
{
    if (!get_parent())
        return impl->m_due.calc;
    return applyPushed(*get_parent(), date, propagate, plan, notes, DependencySpread::Earlier,
        [](EntryTime& time) -> OVCalcPair<OVDate>& { return time.impl->m_due; });
}

int EntryTime::propagateDependencies(DiaryBase& plan)
{
    // Gathered once for both spreads, as the walk over the plan does not depend on the direction.
    const PlanSpread::Candidates candidates(plan);
    PlanSpread starts(candidates, DependencySpread::Later,
        [](EntryTime& time) -> OVCalcPair<OVDate>& { return time.impl->m_startAfter; });
    DependencySpread(DependencySpread::Later).spreadAll(starts.nodes(), starts.positions());
    starts.store();
    // Works on the due pairs alone, and its limits come from the entered start-after dates, so the
    // starts just stored do not enter into its dates or limits.
    PlanSpread dues(candidates, DependencySpread::Earlier,
        [](EntryTime& time) -> OVCalcPair<OVDate>& { return time.impl->m_due; });
    DependencySpread(DependencySpread::Earlier).spreadAll(dues.nodes(), dues.positions());
    dues.store();
    return OVErrC_ok;
}

// --- Pass 3 -------------------------------------------------------------------

int EntryTime::calcStartFromChildren()
{
    OV_ASSERT(get_parent() != nullptr);
    // A start that was entered, inherited or pushed wins; the children are asked only when the
    // entry has none.
    if (!impl->m_startAfter.calc.isInfinite())
        return OVErrC_ok;
    const DiaryEntry& owner = *get_parent();
    bool anyOpen = false;
    bool unset = false; // an open child without a start-after leaves the group without one
    OVDate earliest = OVDate::infinite();
    for (int i = 0; i < owner.getChildCount(); ++i) {
        const DiaryEntry* child = owner.getChild(i);
        if (!child || child->isComplete() || !child->getTime())
            continue;
        anyOpen = true;
        // The child's calculated start is read, so a child that is itself a group must have been
        // through this step first.
        const OVDate start = child->getTime()->getStartAfter();
        if (start.isInfinite())
            unset = true;
        else if (earliest.isInfinite() || start < earliest)
            earliest = start;
    }
    // Open children starting on 3 and 5 May give 3 May; a third open child without a start leaves
    // the group without one, since it could begin at any time.
    if (anyOpen)
        impl->m_startAfter.calc = unset ? OVDate::infinite() : earliest;
    return OVErrC_ok;
}

int EntryTime::calcDueFromChildren()
{
    OV_ASSERT(get_parent() != nullptr);
    DiaryEntry& owner = *get_parent();
    OVCalcPair<OVDate>& due = impl->m_due;
    // The group is finished with its last open child, hence the latest due and not the earliest.
    if (owner.getChildCount() > 0) {
        bool unset = false;
        OVDate latest = OVDate::infinite();
        for (int i = 0; i < owner.getChildCount(); ++i) {
            const DiaryEntry* child = owner.getChild(i);
            if (!child || child->isComplete() || !child->getTime())
                continue;
            const OVDate childDue = child->getTime()->getDue();
            if (childDue.isInfinite())
                unset = true;
            else if (latest.isInfinite() || childDue > latest)
                latest = childDue;
        }
        // The children can only pull the due in. Dues of 4 and 9 June turn a due of 12 June into 9
        // June but leave one of 7 June. A single open child without a due makes the others count
        // for nothing, and with no open child latest is still infinite.
        if (!unset && latest.isValid() && (!due.calc.isValid() || due.calc > latest))
            due.calc = latest;
    }
    const PlanFacts plan = planFactsOf(owner);
    // Comes after the children, so a prediction can pull their result in further; it then brings
    // its own notes along.
    if (plan.predictedDue.isValid() && (!due.calc.isValid() || due.calc > plan.predictedDue)) {
        due.calc = plan.predictedDue;
        due.notes = plan.predictedDueNotes;
    }
    // A must-start already there is kept. Otherwise it is the last moment that still leaves room
    // for the work: due on 10 June with two days remaining gives 8 June.
    if (plan.mustStart.isInfinite() && due.calc.isValid())
        OV_CHECK(setMustStart(owner, due.calc - getCalcRemaining()));
    return OVErrC_ok;
}

int EntryTime::calcAutoProgress(bool needsRecalculate)
{
    OV_ASSERT(get_parent() != nullptr);
    DiaryEntry& owner = *get_parent();
    // A group is left out because calcProgress sums its work from the children, and mode 0 keeps
    // the percentage that was entered.
    if (!needsRecalculate || owner.getChildCount() > 0 || impl->m_autoProgress == 0)
        return OVErrC_ok;
    const EntrySpent* spent = owner.getSpent();
    // Remains 0 in mode 2 when there is no valid due, and is then stored like any other result.
    double percent = 0;
    if (impl->m_autoProgress == 1) {
        const OVDuration done = spent ? spent->getTimeSpent() : OVDuration();
        const OVDuration planned = getDuration();
        // Three hours spent of four planned give 75 percent; five give 125, which counts as
        // finished below. With nothing planned there is nothing to divide by, so any time spent
        // counts as finished.
        if (planned > 0)
            percent = done / planned * 100;
        else
            percent = done > 0 ? 100 : 0;
    } else if (impl->m_autoProgress == 2 && impl->m_due.calc.isValid()) {
        const OVDate due = impl->m_due.calc;
        OVDate start = impl->m_startAfter.calc;
        // Without a calculated start the range begins with the recorded sessions, or failing those
        // at the due less the planned work: due at 18:00 with four hours planned begins at 14:00,
        // and at 15:00 that makes 25 percent.
        if (!start.isValid()) {
            if (spent && spent->getSession().size() > 0)
                start = spent->getSession().getStart();
            else
                start = due - getDuration();
        }
        const OVDate now = OVDate::now();
        // Testing both ends first keeps the division sound: it is reached only when start lies
        // before now and now before due, so the range is longer than zero.
        if (now <= start)
            percent = 0;
        else if (now >= due)
            percent = 100;
        else
            percent = (now - start) / (due - start) * 100;
    }
    const RepeatFacts repeat = repeatFactsOf(owner);
    const OVDate start = impl->m_startAfter.calc;
    // Once the start has moved beyond the end of the repetition there is no further occurrence to
    // work on. This overrules the percentage worked out above and returns without calling
    // complete().
    if (repeat.repeating && repeat.rangeEnd.isValid() && start.isValid()
        && start > repeat.rangeEnd) {
        impl->m_duration.orig.setCompletion(100);
        return OVErrC_ok;
    }
    // The value is set directly and not through EntryTime::setCompletion, which would ask for
    // another recalculation from within this one. Reaching 100 goes through the entry's own
    // complete() instead, and an entry already complete is not completed again.
    if (percent < 100)
        impl->m_duration.orig.setCompletion(percent);
    else if (!owner.isComplete())
        OV_CHECK(owner.complete(OVDate::now()));
    return OVErrC_ok;
}

int EntryTime::calcProgress(bool needsRecalculate)
{
    OV_ASSERT(get_parent() != nullptr);
    if (!needsRecalculate)
        return OVErrC_ok;
    const DiaryEntry& owner = *get_parent();
    const char type = owner.getEntryType();
    OVCalcPair<OVProgress>& work = impl->m_duration;
    // For these two types the slot decides the duration, replacing any that was set; a 'J' entry
    // also counts as fully done.
    if (type == 'A' || type == 'J') {
        work.orig.setDuration(lengthOf(ownSlotOf(owner)));
        if (type == 'J')
            work.orig.setCompletion(100);
    }
    work.calc.clear();
    impl->m_totalDuration.clear();
    if (owner.getChildCount() > 0) {
        // A group has no work of its own: whatever was entered before it got children is replaced
        // by their sum. The children must have run this step first, or their previous values would
        // be added up.
        work.orig.clear();
        for (int i = 0; i < owner.getChildCount(); ++i) {
            const DiaryEntry* child = owner.getChild(i);
            const EntryTime* childTime = child ? child->getTime() : nullptr;
            if (!childTime)
                continue;
            work.orig += childTime->impl->m_duration.orig;
            work.calc += childTime->impl->m_duration.calc;
            impl->m_totalDuration += childTime->impl->m_totalDuration;
        }
        return OVErrC_ok;
    }
    const RepeatFacts repeat = repeatFactsOf(owner);
    work.calc = work.orig;
    // Only the calculated half is set to complete; the entered half keeps the real progress, which
    // the total below needs.
    if (repeat.repeating && !owner.isActive())
        work.calc.setCompletion(100);
    if (!repeat.repeating) {
        impl->m_totalDuration = work.calc;
        return OVErrC_ok;
    }
    // The total counts the work actually done: the calculated half of an occurrence not yet
    // begun reads as complete only to keep it out of today's work.
    const OVDuration each = work.calc.getDuration();
    // Five occurrences of two hours make a total of ten. With two of them past and the present one
    // half done, done is 4 + 1 = 5 hours, so the total stands at 50 percent.
    const OVDuration total = each * repeat.occurrences;
    OVDuration done = each * repeat.pastOccurrences;
    // For an appointment only the past occurrences count as done.
    if (type != 'A')
        done += work.orig.getDuration() - work.orig.getRemaining();
    impl->m_totalDuration.setDuration(total);
    // A repetition without occurrences or without work has a total of zero, which must not be
    // divided by.
    impl->m_totalDuration.setCompletion(total == 0 ? 0.0 : done / total * 100);
    return OVErrC_ok;
}

bool EntryTime::hasRecord() const
{
    return impl.exists();
}

bool EntryTime::readsCleared(const Impl& m)
{
    // Only what serialise stores is compared. Calculated dates, notes and the total may differ
    // from a cleared record without being noticed, and are lost if the record is then dropped.
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_startAfter.orig == c.m_startAfter.orig && m.m_due.orig == c.m_due.orig
        && m.m_duration.orig == c.m_duration.orig && m.m_autoProgress == c.m_autoProgress;
}

void EntryTime::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
