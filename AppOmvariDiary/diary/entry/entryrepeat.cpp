// EntryRepeat: stored form, setters, the occurrence cache and the recalculation steps.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/date/ovworkdaylist.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace Omvari {

namespace {
// Rules already reported as over the limit.  Recalculation in the background
// reads a fresh copy of the plan every time; the user hears of each entry's
// rules once, not at every run.
class ReportedLimits
{
public:
    // True the first time the key is offered.
    bool firstTime(const std::string& key)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_keys.insert(key).second;
    }

private:
    std::mutex m_mutex; // offered from the GUI thread and the worker
    std::set<std::string> m_keys; // entry id and rules
};

ReportedLimits& reportedLimits()
{
    static ReportedLimits limits;
    return limits;
}

// An entry's work days as they would be without its repeat's excluded days.
class PlainWorkDays : public OVWorkDayList
{
public:
    explicit PlainWorkDays(const DiaryEntry& entry)
        : m_entry(entry)
    {
    }
    bool isWorkDay(const OVDateDetails& day, const std::string& calendar) const override
    {
        return m_entry.isWorkDayBesideExclusions(day, calendar);
    }

private:
    const DiaryEntry& m_entry;
};

// A kept occurrence that is none, made once: an infinite date costs a placement on the clock.
const OVDateSlot& noneKept()
{
    static const OVDateSlot none(OVDate::Infinite);
    return none;
}

// Whether both ends of an occurrence are dated and its start comes after its due.
bool startsAfterItsDue(const OVDateSlot& occurrence)
{
    const OVDate& start = occurrence.getStart();
    const OVDate& due = occurrence.getEnd();
    return start.isValid() && due.isValid() && due < start;
}

// Whether a range starting there has not begun repeating yet: until it does,
// the rules place the entry's first dates from that start.
bool hasNotBegun(const OVDate& rangeStart)
{
    return !rangeStart.isInfinite() && rangeStart > OVDate::now();
}
} // namespace

struct EntryRepeat::Impl
{
    // A new entry repeats without limits.
    Impl()
    {
        m_repeatRange.orig = OVDateSlot(OVDate::Infinite);
        m_repeatRange.calc = OVDateSlot(OVDate::Infinite);
    }
    // A copy takes what an assignment takes, nothing more.
    Impl(const Impl& other)
        : Impl()
    {
        *this = other;
    }
    Impl& operator=(const Impl& other)
    {
        m_repeating = other.m_repeating;
        m_startRepeat = other.m_startRepeat;
        m_dueRepeat = other.m_dueRepeat;
        m_repeatRange = other.m_repeatRange;
        m_excludeRepeat = other.m_excludeRepeat;
        m_excludeRepDates = other.m_excludeRepDates;
        m_slotCache = other.m_slotCache;
        m_backCount = other.m_backCount;
        m_kept = other.m_kept;
        m_keptFor = other.m_keptFor;
        return *this;
    }

    bool m_repeating = false; // the entry repeats
    std::string m_startRepeat; // start rule
    std::string m_dueRepeat; // due rule
    OVCalcPair<OVDateSlot> m_repeatRange; // range as entered (orig) and as used (calc)
    std::string m_excludeRepeat; // exclusion text
    std::vector<OVDateSlot> m_excludeRepDates; // the exclusion text as slots
    std::vector<OVDateSlot> m_slotCache; // occurrences, the current one first
    int m_backCount = -1; // occurrences before now; -1 until counted
    // The occurrence of the rules a task's dates were put on, where they do not tell it, and
    // the task's own start-after and due it was kept for; infinite for none.
    OVDateSlot m_kept = noneKept();
    OVDateSlot m_keptFor = noneKept();
    // The occurrences a calendar showed last (shownSlots), with what they were built from; a
    // copy starts without them.
    struct Shown
    {
        bool built = false;
        int changeCount = 0; // the process-wide change count they were built at
        OVDateSlot first; // the current occurrence
        OVDateSlot range; // the range of repeating as used
        OVDate from;
        OVDate until;
        unsigned kinds = 0;
        std::vector<OVDateSlot> slots;
    } m_shown;
};

EntryRepeat::EntryRepeat() = default;

EntryRepeat::EntryRepeat(const EntryRepeat& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntryRepeat& EntryRepeat::operator=(const EntryRepeat& other)
{
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntryRepeat::~EntryRepeat() = default;

void EntryRepeat::clear()
{
    // clear leaves the range as used alone, which a cleared record has too.
    if (!impl.exists())
        return;
    Impl& m = *impl;
    m.m_repeating = false;
    m.m_startRepeat.clear();
    m.m_dueRepeat.clear();
    m.m_repeatRange.orig = OVDateSlot(OVDate::Infinite);
    m.m_excludeRepeat.clear();
    m.m_excludeRepDates.clear();
    m.m_slotCache.clear();
    m.m_backCount = -1;
    m.m_kept = noneKept();
    m.m_keptFor = noneKept();
}

int EntryRepeat::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVObject* owner = get_parent();
    if (!owner)
        return OVErrC_ok;
    const auto members = [&](Impl& m) -> int {
        OVSrlValue<bool> repeating(&m.m_repeating);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "rp", repeating));
        OV_CHECK(owner->serialiseString(in, out, prefix, "rs", m.m_startRepeat, false));
        OV_CHECK(owner->serialiseString(in, out, prefix, "rd", m.m_dueRepeat, false));
        OV_CHECK(m.m_repeatRange.serialise(*owner, in, out, prefix, "rr"));
        OV_CHECK(owner->serialiseString(in, out, prefix, "er", m.m_excludeRepeat, false));
        // Written only where kept; a record without them has none.
        if (in) {
            m.m_kept = noneKept();
            m.m_keptFor = noneKept();
        }
        OVSrlValue<OVDateSlot> kept(&m.m_kept, noneKept());
        OV_CHECK(owner->serialiseValue(in, out, prefix, "ro", kept));
        OVSrlValue<OVDateSlot> keptFor(&m.m_keptFor, noneKept());
        OV_CHECK(owner->serialiseValue(in, out, prefix, "rh", keptFor));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryRepeat::dump(std::ostream& os, int indent) const
{
    const Impl& m = *impl;
    OVDump d("EntryRepeat", os, indent);
    OV_DUMP(d, impl->m_repeating);
    OV_DUMP(d, impl->m_startRepeat);
    OV_DUMP(d, impl->m_dueRepeat);
    d.add("impl->m_repeatRange.orig", m.m_repeatRange.orig);
    d.add("impl->m_repeatRange.calc", m.m_repeatRange.calc);
    OV_DUMP(d, impl->m_excludeRepeat);
    d.addArray("impl->m_excludeRepDates", m.m_excludeRepDates);
    d.addArray("impl->m_slotCache", m.m_slotCache);
    OV_DUMP(d, impl->m_backCount);
    d.add("impl->m_kept", m.m_kept);
    d.add("impl->m_keptFor", m.m_keptFor);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

void EntryRepeat::changed()
{
    touch();
    if (DiaryEntry* entry = get_parent()) {
        entry->markStructureChanged();
        entry->markChanged(true);
    }
    clearSlotCache();
}

void EntryRepeat::setRepeating(bool repeating)
{
    if (impl->m_repeating == repeating)
        return;
    impl->m_repeating = repeating;
    changed();
}

void EntryRepeat::setStartRepeat(const std::string& rule)
{
    if (impl->m_startRepeat == rule)
        return;
    changeKeepingOccurrence([&rule](Impl& m) { m.m_startRepeat = rule; });
}

void EntryRepeat::setDueRepeat(const std::string& rule)
{
    if (impl->m_dueRepeat == rule)
        return;
    changeKeepingOccurrence([&rule](Impl& m) { m.m_dueRepeat = rule; });
}

void EntryRepeat::setExcludeRepeat(const std::string& text)
{
    if (impl->m_excludeRepeat == text)
        return;
    changeKeepingOccurrence([&text](Impl& m) { m.m_excludeRepeat = text; });
}

template <typename Set> void EntryRepeat::changeKeepingOccurrence(Set set)
{
    OVDateSlot own;
    if (!ownDates(own)) {
        set(*impl);
        changed();
        return;
    }
    // Read with the exclusions as their text is now: the list is otherwise made at the next
    // recalculation.
    buildExclusions();
    const OVDateSlot on = occurrenceOn();
    set(*impl);
    buildExclusions();
    changed();
    keep(on, own);
}

void EntryRepeat::setRepeatRange(const OVDateSlot& range)
{
    if (impl->m_repeatRange.orig == range)
        return;
    impl->m_repeatRange.orig = range;
    impl->m_repeatRange.calc = range;
    changed();
}

bool EntryRepeat::isRepeating() const
{
    return impl->m_repeating;
}

const std::string& EntryRepeat::getStartRepeat() const
{
    return impl->m_startRepeat;
}

const std::string& EntryRepeat::getDueRepeat() const
{
    return impl->m_dueRepeat;
}

const std::string& EntryRepeat::getExcludeRepeat() const
{
    return impl->m_excludeRepeat;
}

OVDateSlot EntryRepeat::getRepeatRange() const
{
    return impl->m_repeatRange.calc;
}

const OVCalcPair<OVDateSlot>& EntryRepeat::getRepeatRangePair() const
{
    return impl->m_repeatRange;
}

const std::vector<OVDateSlot>& EntryRepeat::getExcludeRepDates() const
{
    return impl->m_excludeRepDates;
}

const std::vector<OVDateSlot>& EntryRepeat::getSlotCache() const
{
    return impl->m_slotCache;
}

int EntryRepeat::getBackCount() const
{
    return impl->m_backCount;
}

const OVWorkDayList* EntryRepeat::getWorkDays() const
{
    return get_parent();
}

void EntryRepeat::prepareRun(RepeatRun& run) const
{
    run.startRule = impl->m_startRepeat;
    run.dueRule = impl->m_dueRepeat;
    run.range = impl->m_repeatRange.calc;
    run.workDays = getWorkDays();
    run.exclusions = &impl->m_excludeRepDates;
}

void EntryRepeat::warnLimit(const char* what) const
{
    const DiaryEntry* entry = get_parent();
    const std::string key = std::to_string(entry ? entry->getId() : -1) + "\n" + impl->m_startRepeat
        + "\n" + impl->m_dueRepeat + "\n" + what;
    if (!reportedLimits().firstTime(key))
        return;
    const EntryProperties* props = entry ? entry->getProps() : nullptr;
    raiseWarning(OVErrC_InvalidValue, OV_HERE,
        "Entry \"%s\" (ID %d) repeats more than %d times %s; the later occurrences are left out.",
        props ? props->getTitle().c_str() : "", entry ? entry->getId() : -1, RepeatOccurrenceLimit,
        what);
}

int EntryRepeat::buildSlots(const OVDate& horizon, unsigned kinds, SlotCache cache)
{
    Impl& m = *impl;
    if (cache == SlotCache::Keep && !m.m_slotCache.empty())
        return OVErrC_ok;
    m.m_slotCache.clear();
    return collectSlots(horizon, kinds, m.m_slotCache);
}

bool EntryRepeat::ownDates(OVDateSlot& own) const
{
    const DiaryEntry* entry = get_parent();
    if (!impl.exists() || !impl->m_repeating || !entry || entry->getEntryType() != 'T'
        || entry->getChildCount() > 0 || !entry->getTime())
        return false;
    own = OVDateSlot(entry->getTime()->getOwnStartAfter(), entry->getTime()->getOwnDue());
    return true;
}

const OVDateSlot* EntryRepeat::keptOrigin() const
{
    if (!impl.exists())
        return nullptr;
    const Impl& m = *impl;
    OVDateSlot own;
    if (!hasKept(m) || !ownDates(own) || m.m_keptFor != own)
        return nullptr;
    // One that starts after its due (kept by a version that moved it by one date's move) would
    // turn every later occurrence round: the dates it was kept for are taken as they are, as keep
    // takes them now.
    return startsAfterItsDue(m.m_kept) ? &m.m_keptFor : &m.m_kept;
}

bool EntryRepeat::hasKept(const Impl& m)
{
    // A task without a start-after keeps none for its occurrence either.
    return m.m_kept.getStart().isValid() || m.m_kept.getEnd().isValid();
}

OVDateSlot EntryRepeat::readBack(const OVDateSlot& own) const
{
    if (impl->m_excludeRepDates.empty())
        return own;
    RepeatRun run;
    prepareRun(run);
    return run.originOf(own);
}

OVDateSlot EntryRepeat::occurrenceOn() const
{
    OVDateSlot own;
    if (!ownDates(own))
        return own;
    const OVDateSlot* kept = keptOrigin();
    return kept ? *kept : readBack(own);
}

void EntryRepeat::keepOccurrence(const OVDateSlot& occurrence)
{
    // Without excluded days no date is stepped off its occurrence, nor read back as another's.
    OVDateSlot own;
    if (!impl.exists() || (impl->m_excludeRepDates.empty() && !hasKept(*impl)) || !ownDates(own))
        return;
    keep(occurrence, own);
}

void EntryRepeat::keep(const OVDateSlot& occurrence, const OVDateSlot& own)
{
    const auto orOwn
        = [](const OVDate& date, const OVDate& held) { return date.isValid() ? date : held; };
    OVDateSlot kept(
        orOwn(occurrence.getStart(), own.getStart()), orOwn(occurrence.getEnd(), own.getEnd()));
    // An occurrence that starts after its due says no longer which one the task's dates are on
    // (one of them moved past the other's occurrence date): the dates are taken as they are.
    if (startsAfterItsDue(kept))
        kept = own;
    Impl& m = *impl;
    const bool tells = kept == own && readBack(own) == own;
    m.m_kept = tells ? noneKept() : kept;
    m.m_keptFor = tells ? noneKept() : own;
}

OVDateSlot EntryRepeat::currentOccurrence() const
{
    const DiaryEntry* entry = get_parent();
    const char type = entry ? entry->getEntryType() : 'O';
    const EntrySpent* spent = entry ? entry->getSpent() : nullptr;
    const EntryTime* time = entry ? entry->getTime() : nullptr;
    if ((type == 'J' || type == 'A') && spent)
        return spent->getDate();
    if (type == 'T' && entry->getChildCount() == 0 && time) {
        if (entry->isComplete() && spent)
            return OVDateSlot(spent->getDate().getEnd(), spent->getDate().getEnd());
        return OVDateSlot(time->getStartAfter(), time->getDue());
    }
    return OVDateSlot(OVDate::Infinite);
}

int EntryRepeat::collectSlots(
    const OVDate& horizon, unsigned kinds, std::vector<OVDateSlot>& out) const
{
    return collectFrom(currentOccurrence(), OVDate::infinite(), horizon, kinds, out);
}

int EntryRepeat::collectFrom(const OVDateSlot& first, const OVDate& from, const OVDate& horizon,
    unsigned kinds, std::vector<OVDateSlot>& out) const
{
    const DiaryEntry* entry = get_parent();
    const char type = entry ? entry->getEntryType() : 'O';
    const bool leaf = entry && entry->getChildCount() == 0;
    const bool kindWanted
        = (type == 'A' && (kinds & RepeatAppointments)) || (type == 'T' && (kinds & RepeatTasks));
    if (!impl->m_repeating || !leaf || horizon.isInfinite() || !kindWanted) {
        out.push_back(first);
        return OVErrC_ok;
    }
    RepeatRun run;
    prepareRun(run);
    run.keepsHours = type == 'A';
    // The occurrences after a task's own come after the occurrence its dates are on.
    OVDateSlot own;
    if (ownDates(own) && first == own)
        run.origin = keptOrigin();
    if (!run.generate(first, from, horizon, out))
        warnLimit("before the horizon");
    return OVErrC_ok;
}

int EntryRepeat::shownSlots(
    const OVDate& from, const OVDate& until, unsigned kinds, const std::vector<OVDateSlot>*& out)
{
    Impl::Shown& shown = impl->m_shown;
    const OVDateSlot first = currentOccurrence();
    const int changeCount = OVUpdateCounter::getGlobalCount(false);
    out = &shown.slots;
    if (shown.built && shown.changeCount == changeCount && shown.first == first
        && shown.range == impl->m_repeatRange.calc && shown.from == from && shown.until == until
        && shown.kinds == kinds)
        return OVErrC_ok;
    shown.built = false;
    shown.slots.clear();
    OV_CHECK(collectFrom(first, from, until, kinds, shown.slots));
    shown = { true, changeCount, first, impl->m_repeatRange.calc, from, until, kinds,
        std::move(shown.slots) };
    return OVErrC_ok;
}

int EntryRepeat::buildYearSlots()
{
    if (!impl.exists() || !impl->m_repeating)
        return OVErrC_ok;
    return buildSlots(yearAhead(), RepeatAppointments | RepeatTasks, SlotCache::Keep);
}

OVDate EntryRepeat::yearAhead()
{
    return OVDate::fromText("now +1 year");
}

void EntryRepeat::clearSlotCache()
{
    if (!impl.exists())
        return;
    impl->m_slotCache.clear();
    impl->m_backCount = -1;
    impl->m_shown = Impl::Shown();
}

void EntryRepeat::takeSlotCache(EntryRepeat& other)
{
    if (!impl.exists() && !other.impl.exists())
        return;
    impl->m_slotCache.swap(other.impl->m_slotCache);
    impl->m_backCount = other.impl->m_backCount;
    impl->m_shown = Impl::Shown();
}

void EntryRepeat::prefetchSlotCache() const
{
    if (!impl.exists())
        return;
    __builtin_prefetch(&impl->m_slotCache);
    __builtin_prefetch(&impl->m_backCount);
}

bool EntryRepeat::isExcluded(const OVDate& date) const
{
    RepeatRun run;
    run.exclusions = &impl->m_excludeRepDates;
    return run.isExcluded(date);
}

int EntryRepeat::nextOccurrence(
    const OVDate& now, OVDate& start, OVDate& due, bool& more, OVDateSlot* occurrence)
{
    impl->m_backCount = -1;
    start = OVDate::infinite();
    due = OVDate::infinite();
    more = false;
    const DiaryEntry* entry = get_parent();
    if (!impl->m_repeating || !entry)
        return OVErrC_ok;
    const bool task = entry->getEntryType() == 'T';
    OVDateSlot current(OVDate::Infinite);
    if (task && entry->getTime())
        current = OVDateSlot(entry->getTime()->getOwnStartAfter(), entry->getTime()->getOwnDue());
    else if (!task && entry->getSpent())
        current = entry->getSpent()->getDate();
    RepeatRun run;
    prepareRun(run);
    run.keepsHours = !task;
    run.origin = keptOrigin();
    const PlainWorkDays plainWorkDays(*entry);
    run.plainWorkDays = &plainWorkDays;
    const bool found = run.next(current, onOwnClock(now), start, due, more, occurrence);
    const EntryProperties* props = entry->getProps();
    // A rule that names no date gives never; any date it gives lies in the years a date may hold.
    const auto held = [](const OVDate& date) { return date.isInfinite() || date.isInHeldYears(); };
    if (found && held(start) && held(due))
        return OVErrC_ok;
    start = OVDate::infinite();
    due = OVDate::infinite();
    more = false;
    if (found)
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "\"%s\" has no next occurrence: %s. It is left as it is.",
            props ? props->getTitle().c_str() : "", OVDate::heldYearsReason().c_str());
    return raiseUserError(OVErrC_InvalidValue, OV_HERE,
        "\"%s\" has no occurrence after now: its rules give none that is not excluded. It is "
        "left as it is.",
        props ? props->getTitle().c_str() : "");
}

int EntryRepeat::countBack()
{
    Impl& m = *impl;
    const DiaryEntry* entry = get_parent();
    // Only a repeating leaf task or appointment has occurrences before now.  Any other leaves its
    // count unknown, as a cleared aspect does: whether a recalculation asked it (every tenth entry
    // is recalculated in full in turn) must leave no trace in the record.
    if (!entry || !m.m_repeating || entry->getChildCount() > 0)
        return OVErrC_ok;
    const char type = entry->getEntryType();
    if (type != 'A' && type != 'T')
        return OVErrC_ok;
    m.m_backCount = 0;
    RepeatRun run;
    prepareRun(run);
    run.keepsHours = type == 'A';
    if (!run.countBack(OVDate::now(), m.m_backCount))
        warnLimit("before now");
    return OVErrC_ok;
}

int EntryRepeat::getOccurrenceCount()
{
    // A cleared aspect repeats not: no occurrences, and none to count back.
    if (!impl.exists())
        return 0;
    if (impl->m_backCount < 0)
        OV_CHECK(countBack());
    return static_cast<int>(impl->m_slotCache.size()) + std::max(impl->m_backCount, 0);
}

OVDate EntryRepeat::ownDate() const
{
    // The entered dates, as the user made them: the calculated ones may not
    // be worked out yet when the exclusions are read.  The occurrence's end
    // first, which is the date an exclusion is held against.
    OVDate dates[4] = { OVDate::infinite(), OVDate::infinite(), impl->m_repeatRange.orig.getStart(),
        impl->m_repeatRange.orig.getEnd() };
    const DiaryEntry* entry = get_parent();
    const char type = entry ? entry->getEntryType() : 'O';
    if (type == 'A' || type == 'J') {
        dates[0] = entry->getSpent()->getDate().getEnd();
        dates[1] = entry->getSpent()->getDate().getStart();
    } else if (entry) {
        dates[0] = entry->getTime()->getOwnDue();
        dates[1] = entry->getTime()->getOwnStartAfter();
    }
    for (const OVDate& date : dates) {
        if (date.isValid())
            return date;
    }
    return OVDate::infinite();
}

int EntryRepeat::homeZone() const
{
    const OVDate own = ownDate();
    return own.isValid() ? OVWallClock::clockOf(own) : OVZoneLocal;
}

OVDate EntryRepeat::onOwnClock(const OVDate& date) const
{
    // Without a date of its own the repeat's next one is a new date, made in the zone date has.
    const OVDate own = ownDate();
    OVDate shown = date;
    if (date.isValid() && own.isValid())
        shown.setTimeZone(OVWallClock::clockOf(own));
    return shown;
}

int EntryRepeat::buildExclusions()
{
    // A cleared aspect excludes no dates.
    if (!impl.exists())
        return OVErrC_ok;
    RepeatRun::parseExclusions(impl->m_excludeRepeat, impl->m_excludeRepDates, homeZone());
    return OVErrC_ok;
}

int EntryRepeat::calculate(bool active, EntryTime* time, EntryCommand* command)
{
    // A cleared aspect repeats not and its range stays unlimited.
    if (!impl.exists())
        return OVErrC_ok;
    Impl& m = *impl;
    OVCalcPair<OVDateSlot>& range = m.m_repeatRange;
    range.calc = range.orig;
    if (!m.m_repeating) {
        OVDate start = range.calc.getStart();
        OVDate end = range.calc.getEnd();
        if (start.isValid())
            start = OVDate::infinite();
        if (end.isValid())
            end = OVDate::infinite();
        range.calc = OVDateSlot(start, end);
        return OVErrC_ok;
    }
    if (!active)
        return OVErrC_ok;
    const DiaryEntry* entry = get_parent();
    const DiaryEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (parent && parent->getRepeat()) {
        const OVDateSlot parentRange = parent->getRepeat()->getRepeatRange();
        OVDate start = range.calc.getStart();
        OVDate end = range.calc.getEnd();
        if (start.isInfinite())
            start = parentRange.getStart();
        if (end.isInfinite())
            end = parentRange.getEnd();
        range.calc = OVDateSlot(start, end);
    }
    if (!time)
        return OVErrC_ok;
    const OVDate rangeStart = range.calc.getStart();
    if (hasNotBegun(rangeStart)) {
        // Repeating has not begun: the current occurrence is the first one.
        // Each rule is applied to the range's start as a date, as every later
        // occurrence is to the one before: no text of it, whose reading would
        // hang on the date format, the zone preference or the machine's zone,
        // comes between.
        RepeatRun run;
        prepareRun(run);
        if (!m.m_startRepeat.empty())
            time->setStartAfter(run.first(m.m_startRepeat, time->getOwnStartAfter()));
        if (!m.m_dueRepeat.empty())
            time->setDue(run.first(m.m_dueRepeat, time->getOwnDue()));
    }
    const OVDate rangeEnd = range.calc.getEnd();
    const OVDate ownStart = time->getOwnStartAfter();
    if (rangeEnd.isValid() && ownStart.isValid() && rangeEnd < ownStart) {
        time->setCompletion(100.0);
        return OVErrC_ok;
    }
    if (time->getCompletion() >= 100.0) {
        time->setCompletion(0.0);
        if (command)
            OV_CHECK(command->resetCommands());
    }
    return OVErrC_ok;
}

bool EntryRepeat::placesOwnDate(bool start) const
{
    if (!impl.exists() || !impl->m_repeating)
        return false;
    const std::string& rule = start ? impl->m_startRepeat : impl->m_dueRepeat;
    return !rule.empty() && hasNotBegun(impl->m_repeatRange.calc.getStart());
}

bool EntryRepeat::hasRecord() const
{
    return impl.exists();
}

bool EntryRepeat::readsCleared(const Impl& m)
{
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_repeating == c.m_repeating && m.m_startRepeat.empty() && m.m_dueRepeat.empty()
        && m.m_repeatRange.orig == c.m_repeatRange.orig && m.m_excludeRepeat.empty()
        && m.m_kept == c.m_kept && m.m_keptFor == c.m_keptFor;
}

void EntryRepeat::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
