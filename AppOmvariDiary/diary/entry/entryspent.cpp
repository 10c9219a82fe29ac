// EntrySpent: stored form, recorded time, the running session and the calculated date slot.
#include "AppOmvariDiary/diary/entry/entryspent.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/aspectlinks.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Keeps the time booked on a diary entry and works out from it the slot and the total time the
// entry reports. Bookings come from addSpent or from a running session, and both end up in one set
// of sessions, held in this record beside the entered slot. calcDate and calcTimeSpent derive the
// calculated slot and the total from those sessions, the entered slot, the plan and the children.
// Both read the children's calculated values, so children have to be calculated before their
// parent. Recording a session does not itself update the derived values; those two steps do.
struct EntrySpent::Impl
{
    // The idle state: no slot set and no session running, with -1 as the session's resource.
    // stopSession brings the running session back to these same values.
    Impl()
        : m_currentSession(OVDateSlot(OVDate::Infinite), -1)
    {
        m_date.orig = m_date.calc = OVDateSlot(OVDate::Infinite);
    }

    OVCalcPair<OVDateSlot> m_date; // the entry's own slot, as entered and as calculated
    OVDateSet m_session; // recorded sessions; slot id = the resource who spent the time
    OVDateSetEntry m_currentSession; // the running session; start infinite when none runs
    OVDuration m_timeSpent; // time spent on the entry and its children
};

EntrySpent::EntrySpent() { }

EntrySpent::EntrySpent(const EntrySpent& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntrySpent& EntrySpent::operator=(const EntrySpent& other)
{
    // Only the record is assigned; the base class part of this object stays as it was.
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntrySpent::~EntrySpent() = default;

int EntrySpent::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    DiaryEntry* owner = get_parent();
    OV_ASSERT(owner != nullptr);
    // One member list serves both directions, so reading and writing cannot drift apart. The
    // running session and the time spent are not part of it. A value added here belongs in
    // readsCleared too, or a record holding only that value would count as cleared.
    const auto members = [&](Impl& m) -> int {
        OV_CHECK(m.m_date.serialise(*owner, in, out, prefix, "Jd"));
        OVSrlObject<OVDateSet> sessions(&m.m_session, flags);
        OV_CHECK(owner->serialiseObject(in, out, prefix, "se", sessions));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntrySpent::dump(std::ostream& os, int indent) const
{
    OVDump d("EntrySpent", os, indent);
    d.add("m_date.orig", impl->m_date.orig.format(""));
    d.add("m_date.calc", impl->m_date.calc.format(""));
    d.addObject("m_session", impl->m_session);
    d.addObject("m_currentSession", impl->m_currentSession);
    d.add("m_timeSpent", impl->m_timeSpent.toText(true));
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

void EntrySpent::clear()
{
    // Without a record the aspect already answers as a cleared one, so there is nothing to reset.
    if (!impl.exists())
        return;
    impl->m_date.orig = impl->m_date.calc = OVDateSlot(OVDate::Infinite);
    impl->m_session.clear();
    impl->m_currentSession.setSlot(OVDateSlot(OVDate::Infinite));
    impl->m_timeSpent = OVDuration();
}

// Sets the entered and the calculated slot together. They differ when the end is open: for a start
// of 9:00 without an end, the entered slot becomes 9:00 to 9:00, while the calculated one keeps
// its infinite end. The aspect is touched only if the entered slot differs from before, but the
// owner is marked changed on every call.
void EntrySpent::initDate(const OVDateSlot& slot)
{
    OVDateSlot entered = slot;
    if (entered.getEnd().isInfinite())
        entered = OVDateSlot(slot.getStart(), slot.getStart());
    const bool changed = entered != impl->m_date.orig;
    impl->m_date.orig = entered;
    impl->m_date.calc = slot;
    if (changed)
        touch();
    if (DiaryEntry* owner = get_parent())
        owner->markChanged(true);
}

// Changes the entered slot alone; the calculated one keeps its old value until calcDate runs.
void EntrySpent::setDate(const OVDateSlot& slot)
{
    if (slot == impl->m_date.orig)
        return;
    impl->m_date.orig = slot;
    touch();
}

OVDateSlot EntrySpent::getDate() const
{
    return impl->m_date.orig;
}

OVDateSlot EntrySpent::getCalcDate() const
{
    return impl->m_date.calc;
}

const OVCalcPair<OVDateSlot>& EntrySpent::getDatePair() const
{
    return impl->m_date;
}

const OVDateSet& EntrySpent::getSession() const
{
    return impl->m_session;
}

const OVDateSetEntry& EntrySpent::getCurrentSession() const
{
    return impl->m_currentSession;
}

OVDuration EntrySpent::getTimeSpent() const
{
    return impl->m_timeSpent;
}

std::string EntrySpent::getStartText() const
{
    const OVDate start = impl->m_date.orig.getStart();
    std::string text = start.format("");
    if (!start.isInfinite())
        return text;
    const DiaryEntry* owner = get_parent();
    const DiaryEntry* parent = owner ? owner->getParentEntry() : nullptr;
    const EntrySpent* parentSpent = parent ? parent->getSpent() : nullptr;
    if (!parentSpent)
        return text;
    // An entry without a start of its own still shows the zone of its parent's start, but only
    // where that start is valid and runs on a clock other than the local one.
    const OVDate parentStart = parentSpent->getDate().getStart();
    if (parentStart.isValid() && OVWallClock::clockOf(parentStart) != OVZoneLocal)
        text += parentStart.format(" %z");
    return text;
}

std::string EntrySpent::getEndText() const
{
    const OVDate end = impl->m_date.orig.getEnd();
    if (end.isInfinite())
        return impl->m_date.orig.getStart().format("%E %z ");
    return end.format("");
}

namespace {
// Sort grouping of session items, after the planned (7) and predicted (8) ones.
constexpr int SessionGrouping = 9;
} // namespace

// The touch comes first because the caller changes the set through the returned reference, after
// this method has ended. A caller that keeps the reference for later changes gets no further touch
// from here.
OVDateSet& EntrySpent::editSession()
{
    touch();
    return impl->m_session;
}

int EntrySpent::addCalendarItems(
    const OVDateSlot& range, OVCalendar& calendar, int resourceId) const
{
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return OVErrC_ok;
    const std::string title = entry->getProps() ? entry->getProps()->getTitle() : std::string();
    const OVDateSet& sessions = impl->m_session;
    for (int i = 0; i < sessions.size(); ++i) {
        const OVDateSetEntry* item = sessions.getEntry(i);
        OVDateSlot part;
        // Sessions of other resources and those outside the range are left out; the rest are
        // clipped, so part is the piece inside the range. The item id comes from the index in the
        // whole set, so skipped sessions still count in the numbering.
        if (item->getId() != resourceId || !item->getSlot().intersect(range, part))
            continue;
        calendar.addEntry(new OVCalendarEntry(entry->getId(), DiaryEntry::makeItemId(i, 's'), 's',
            SessionGrouping, std::string(), title, std::string(), part, std::string(), 3, 0,
            false));
    }
    return OVErrC_ok;
}

void EntrySpent::record(const OVDateSlot& slot, int resourceId)
{
    impl->m_session.addSlot(slot, resourceId);
    touch();
}

// Books a duration in one of two ways, chosen by the date. A date later than its day's start is
// taken as the exact start, even over time already booked. A date exactly at the day's start means
// the whole day, and the duration is spread over the resource's free time. Zero or negative
// durations book nothing.
int EntrySpent::addSpent(const OVDate& date, const OVDuration& duration, int resourceId)
{
    DiaryEntry* owner = get_parent();
    DiaryBase* diary = owner ? owner->getDiary() : nullptr;
    OV_ASSERT(diary != nullptr);
    if (!(duration > 0))
        return OVErrC_ok;
    const OVDateSlot day = daySlot(date);
    if (date != day.getStart()) {
        record(OVDateSlot(date, OVWallClock::after(date, duration), true), resourceId);
        return OVErrC_ok;
    }
    // A whole day: the time fills what is not yet booked for the resource,
    // from the day's start on, whatever the working hours.
    OVDateSet free;
    free.addSlot(
        OVDateSlot(day.getStart(), OVWallClock::after(day.getStart(), OVDuration(365, 0, 0))),
        resourceId);
    // What stays in free is the resource's unbooked time. The window reaches beyond the day, so a
    // free slot that begins in the day can continue past its end. The sessions are first changed
    // after this step.
    OV_CHECK(cutBusyTime(*diary, free, resourceId));
    OVDuration left = duration;
    // Free slots are used up in order. With 5 hours to book and free slots of 1 and 10 hours
    // touching the day, the first is taken whole and the second gives a piece of 4 hours, which
    // brings left to zero and ends the loop.
    for (int i = 0; i < free.size() && left > 0; ++i) {
        const OVDateSlot slot = free.getEntry(i)->getSlot();
        if (!slot.overlaps(day))
            continue;
        OVDateSlot piece = slot;
        if (left < slot.getDuration())
            piece = OVDateSlot(slot.getStart(), OVWallClock::after(slot.getStart(), left));
        impl->m_session.addSlot(piece, resourceId);
        left -= piece.getDuration();
    }
    // Time that found no free slot is still booked, from the day's start on and over what is there
    // already, so the full duration is recorded even on a full day.
    if (left > 0)
        impl->m_session.addSlot(
            OVDateSlot(day.getStart(), OVWallClock::after(day.getStart(), left)), resourceId);
    touch();
    return OVErrC_ok;
}

// A session still running is stopped first, which records its time before its start and resource
// are overwritten. stopSession also runs its trigger when nothing was running, so "stop" comes
// before "start" on each successful call.
int EntrySpent::startSession(int resourceId)
{
    OV_CHECK(stopSession());
    const OVDate now = OVDate::now();
    impl->m_currentSession.setId(resourceId);
    // A finite start is what marks a session as running, so the empty slot from now to now is
    // enough for updateSession to go on from.
    impl->m_currentSession.setSlot(OVDateSlot(now, now));
    OV_CHECK(updateSession());
    if (DiaryEntry* owner = get_parent())
        OV_CHECK(owner->runTrigger("start"));
    return OVErrC_ok;
}

// Records the running session up to now and leaves it running; without one it does nothing. Each
// call hands over the whole slot from the session's start, not just the time since the last call:
// a session begun at 9:00 and updated at 9:10 and 9:20 records 9:00 to 9:10, then 9:00 to 9:20.
int EntrySpent::updateSession()
{
    OVDateSetEntry& current = impl->m_currentSession;
    const OVDate start = current.getSlot().getStart();
    if (start.isInfinite())
        return OVErrC_ok;
    current.setSlot(OVDateSlot(start, OVDate::now(), true));
    record(current.getSlot(), current.getId());
    return OVErrC_ok;
}

// Takes over the start and resource of a session begun elsewhere and records its time up to now at
// once. Any session running here is replaced without being recorded first, and no trigger is run.
int EntrySpent::resumeSession(const OVDateSetEntry& running)
{
    impl->m_currentSession = running;
    OV_CHECK(updateSession());
    return OVErrC_ok;
}

int EntrySpent::stopSession()
{
    // Read before the session is reset to -1 below, since trimming the planned slots still needs
    // the resource.
    const int resourceId = impl->m_currentSession.getId();
    OV_CHECK(updateSession());
    impl->m_currentSession.setId(-1);
    impl->m_currentSession.setSlot(OVDateSlot(OVDate::Infinite));
    DiaryEntry* owner = get_parent();
    if (owner) {
        OV_CHECK(trimPlanned(*owner, resourceId));
        OV_CHECK(owner->runTrigger("stop"));
    }
    touch();
    return OVErrC_ok;
}

// Takes the recorded sessions out of the caller's set and leaves the sessions themselves alone. A
// negative resourceId stands for the sessions of every resource.
int EntrySpent::removeSessionsFrom(OVDateSet& set, int resourceId) const
{
    for (int i = 0; i < impl->m_session.size(); ++i) {
        const OVDateSetEntry* session = impl->m_session.getEntry(i);
        if (resourceId < 0 || session->getId() == resourceId)
            set.removeTime(session->getSlot(), -1);
    }
    return OVErrC_ok;
}

namespace {
// The span from the first session's start to the last session's end.
OVDateSlot sessionSpan(const OVDateSet& sessions)
{
    return OVDateSlot(sessions.getStart(), sessions.getEnd());
}

// The span of the work still to come: the predicted and the planned slots together.  A task
// planned by hand has no predicted slots when its bookings cover its work, and its dates are
// then those of the bookings alone.
bool forecastSpan(const PlanFacts& plan, OVDateSlot& span)
{
    if (!plan.hasPredicted && !plan.hasPlanned)
        return false;
    // Starts from one span and widens it by the other: predicted 10:00 to 12:00 and planned 9:00
    // to 11:00 give 9:00 to 12:00. When neither exists the function returns false and span is not
    // set.
    span = plan.hasPredicted ? plan.predictedSpan : plan.plannedSpan;
    if (!plan.hasPlanned)
        return true;
    OVDate start = span.getStart();
    OVDate end = span.getEnd();
    if (plan.plannedSpan.getStart() < start)
        start = plan.plannedSpan.getStart();
    if (plan.plannedSpan.getEnd() > end)
        end = plan.plannedSpan.getEnd();
    span = OVDateSlot(start, end);
    return true;
}
} // namespace

OVDateSlot EntrySpent::calculatedDate() const
{
    const DiaryEntry& owner = *get_parent(); // calcDate checks it
    const char type = owner.getEntryType();
    const bool hasSessions = impl->m_session.size() > 0;
    if (owner.getChildCount() > 0) {
        // The span of the children's slots; an unset end takes any child's.
        OVDateSlot span;
        for (int i = 0; i < owner.getChildCount(); ++i) {
            const DiaryEntry* child = owner.getChild(i);
            const EntrySpent* childSpent = child ? child->getSpent() : nullptr;
            const OVDateSlot slot
                = childSpent ? childSpent->getCalcDate() : OVDateSlot(OVDate::Infinite);
            // The first child's slot is taken as it is, even when unset. Later children replace an
            // infinite end or widen a finite one: an unset child followed by Monday to Wednesday
            // and Tuesday to Friday gives Monday to Friday.
            if (i == 0) {
                span = slot;
                continue;
            }
            if ((slot.getStart() < span.getStart() && !slot.getStart().isInfinite())
                || span.getStart().isInfinite())
                span = OVDateSlot(slot.getStart(), span.getEnd(), true);
            if ((slot.getEnd() > span.getEnd() && !slot.getEnd().isInfinite())
                || span.getEnd().isInfinite())
                span = OVDateSlot(span.getStart(), slot.getEnd(), true);
        }
        // For type 'A' recorded sessions never move the dates, neither here nor for an entry
        // without children below.
        if (!hasSessions || type == 'A')
            return span;
        const OVDateSlot sessions = sessionSpan(impl->m_session);
        OVDate calcStart = span.getStart();
        OVDate calcEnd = span.getEnd();
        if (sessions.getStart() < calcStart || calcStart.isInfinite())
            calcStart = sessions.getStart();
        if (sessions.getEnd() > calcEnd || calcEnd.isInfinite())
            calcEnd = sessions.getEnd();
        return OVDateSlot(calcStart, calcEnd);
    }
    OVDateSlot forecast;
    const bool hasForecast = forecastSpan(planFactsOf(owner), forecast);
    // Recorded work sets the start, and open work can only extend the end. Sessions on Monday 9:00
    // to 11:00 with a forecast ending Tuesday 12:00 give Monday 9:00 to Tuesday 12:00; once the
    // entry is complete, the sessions alone count.
    if (hasSessions && type != 'A') {
        const OVDateSlot span = sessionSpan(impl->m_session);
        // Bookings by hand may lie before the recorded work.
        if (owner.isComplete() || !hasForecast || !(forecast.getEnd() > span.getEnd()))
            return span;
        return OVDateSlot(span.getStart(), forecast.getEnd());
    }
    // Without sessions that count, types other than 'T' show the slot as entered. A 'T' entry
    // ignores its entered slot and is unset until there is a forecast.
    if (type != 'T')
        return impl->m_date.orig;
    return hasForecast ? forecast : OVDateSlot(OVDate::Infinite);
}

int EntrySpent::calcDate()
{
    OV_ASSERT(get_parent() != nullptr);
    const OVDateSlot calc = calculatedDate();
    // An entry without a record whose result equals the cleared value is left without one, so
    // calculating does not create records that hold nothing.
    if (impl.exists() || !(calc == AspectRecord<Impl>::cleared().m_date.calc))
        impl->m_date.calc = calc;
    return OVErrC_ok;
}

// Sums the children's totals and the entry's own sessions: children with 2 and 3 hours and 1 hour
// of own sessions give 6 hours. When active is false the previous total stays.
int EntrySpent::calcTimeSpent(bool active)
{
    OV_ASSERT(get_parent() != nullptr);
    if (!active)
        return OVErrC_ok;
    const DiaryEntry& owner = *get_parent();
    OVDuration total;
    for (int i = 0; i < owner.getChildCount(); ++i) {
        const DiaryEntry* child = owner.getChild(i);
        if (const EntrySpent* childSpent = child ? child->getSpent() : nullptr)
            total += childSpent->impl->m_timeSpent;
    }
    const Impl& m = impl.view();
    // Only a 'J' entry with neither sessions nor children takes its time from the entered slot,
    // and an invalid slot counts as zero. As soon as a session exists, the sessions replace that
    // slot as the source.
    if (m.m_session.size() > 0)
        total += m.m_session.getTotalDuration();
    else if (owner.getEntryType() == 'J' && owner.getChildCount() == 0)
        total = m.m_date.orig.isValid() ? m.m_date.orig.getDuration() : OVDuration();
    impl.assign(&Impl::m_timeSpent, total);
    return OVErrC_ok;
}

bool EntrySpent::hasRecord() const
{
    return impl.exists();
}

// Compares just the two values serialise handles, the entered slot and the sessions. The
// calculated slot and the total are left out because calcDate and calcTimeSpent can derive them
// again.
bool EntrySpent::readsCleared(const Impl& m)
{
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_date.orig == c.m_date.orig && m.m_session.size() == 0;
}

void EntrySpent::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
