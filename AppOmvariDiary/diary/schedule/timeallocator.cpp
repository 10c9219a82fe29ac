// TimeAllocator: request building, linking, the two booking passes, date propagation and
// write-back.
#include "AppOmvariDiary/diary/schedule/timeallocator.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/schedule/timerequest.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDate/dateset/ovdatesetgroup.h"

#include <algorithm>
#include <deque>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Omvari {

namespace {

// The two time types prepareAvailability treats specially for appointments: a free one leaves the
// resource's time untouched, a blocking one takes it away for good. An appointment of another type
// takes its time and gives the part still to come back as time of that type.
const char* const blockingType = "<Blocking>";
const char* const freeType = "<Free>";

// Where a request's booked and hand-planned work ends; not valid when it has neither.
OVDate finishOf(const TimeRequest& r)
{
    return r.finishWithPlans(
        r.allocated().size() > 0 ? r.allocated().getEnd() : OVDate::infinite());
}

} // namespace

struct TimeAllocator::Impl
{
    // Keeps a reference, so the plan has to outlive the allocator.
    explicit Impl(DiaryBase& diary)
        : plan(diary)
    {
    }
    DiaryBase& plan; // the plan document the run works on
    TimeRequestArray m_request { true }; // the requests in processing order, indexed by id
};

TimeAllocator::TimeAllocator(DiaryBase& plan)
    : impl(std::make_unique<Impl>(plan))
{
}

// Defaulted here because the unique_ptr has to delete an Impl, which needs the complete type.
TimeAllocator::~TimeAllocator() = default;

std::ostream& TimeAllocator::dump(std::ostream& os, int indent) const
{
    OVDump d("TimeAllocator", os, indent);
    for (int i = 0; i < impl->m_request.count(); ++i)
        d.addObject("impl->m_request", *impl->m_request[i], i);
    return os;
}

// Hands out the live array. Its order changes with the sorts of a run, so hold on to a request by
// its id and not by its position.
TimeRequestArray& TimeAllocator::getRequests()
{
    return impl->m_request;
}

// ---------------------------------------------------------------------------
// The run

int TimeAllocator::allocate(const std::string& lookahead)
{
    // The order of the steps matters: links need all requests to exist, the latest pass moves due
    // and start dates along those links, and the earliest pass books on the basis of these dates.
    // The entries are written to in the last loop.
    DiaryBase& plan = impl->plan;
    const OVDate now = OVDate::now();
    // The window opens in the past: a lookahead of "2 weeks" makes the text "now +-2 weeks".
    OVDate windowStart;
    // An unreadable period must not leave the window without a start.
    if (!windowStart.setText("now +-" + lookahead))
        windowStart = now;
    OVDate windowEnd;
    // Also the horizon up to which addRequests expands repeating entries.
    windowEnd.setText("now +9 months ");
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = plan.getTopEntry(i))
            OV_CHECK(addRequests(entry, windowEnd));
    }
    OV_CHECK(linkRequests());
    OV_CHECK(allocateLatest(windowStart, windowEnd));
    // A cancelled run returns success without reaching the write-back loop, so the entries are not
    // given half-computed allocations. A caller that needs to tell the two apart has to ask
    // isCancelled itself.
    if (plan.isCancelled())
        return OVErrC_ok;
    OV_CHECK(allocateEarliest(now, windowEnd));
    if (plan.isCancelled())
        return OVErrC_ok;
    OV_CHECK(resolveLateRequests());
    // An entry with several occurrences has one request for each and so gets setAllocation once
    // per request, in the priority order the earliest pass left behind.
    for (const TimeRequest* r : impl->m_request) {
        DiaryEntry* entry = plan.getEntry(r->getEntryId());
        EntryPlan* entryPlan = entry ? entry->getPlan() : nullptr;
        if (!entryPlan)
            continue;
        entryPlan->setAllocation(r->plannedStart(), r->mustStart(), r->allocated(), r->startAfter(),
            r->getStartSource(), r->due(), r->getDueSource());
    }
    return OVErrC_ok;
}

// Walks the entry tree depth first and turns the occurrences of its leaves into requests. An entry
// with children adds none of its own; its work is that of its children.
int TimeAllocator::addRequests(DiaryEntry* entry, const OVDate& windowEnd)
{
    // Done before the tests below, so parents, completed tasks and entries without a repeat have
    // the mark cleared too.
    entry->markChanged(false);
    if (entry->getChildCount() > 0) {
        for (int i = 0; i < entry->getChildCount(); ++i) {
            if (DiaryEntry* child = entry->getChild(i))
                OV_CHECK(addRequests(child, windowEnd));
        }
        return OVErrC_ok;
    }
    const char type = entry->getEntryType();
    // Completion matters for tasks alone: a completed appointment still yields requests and so
    // still occupies its time.
    if (!((type == 'T' && !entry->isComplete()) || type == 'A'))
        return OVErrC_ok;
    EntryRepeat* repeat = entry->getRepeat();
    if (!repeat)
        return OVErrC_ok;
    OV_CHECK(repeat->buildSlots(
        windowEnd, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild));
    // A reference into the repeat's own cache, so the slots must not be rebuilt while the loop
    // runs.
    const std::vector<OVDateSlot>& occurrences = repeat->getSlotCache();
    for (size_t i = 0; i < occurrences.size(); ++i) {
        // Ids count up from 0 without gaps: with five requests present, an entry with three
        // occurrences gets 5, 6 and 7. bookAfterPredecessors relies on this when it indexes a
        // vector by id.
        const int id = impl->m_request.count();
        auto request = std::make_unique<TimeRequest>(id);
        OV_CHECK(request->setFromEntry(impl->plan, *entry, static_cast<int>(i), occurrences[i]));
        // Up to this point the unique_ptr frees the request if setFromEntry fails; release() then
        // leaves it to the array.
        impl->m_request.add(request.release(), id);
    }
    return OVErrC_ok;
}

// Turns dependencies between entries into links between single requests. For each predecessor
// entry a request is linked to at most one occurrence: the nearest one before it in date order,
// else the first later one that fits. Links are stored as ids, so they survive the later sorts by
// priority.
int TimeAllocator::linkRequests()
{
    TimeRequestArray& requests = impl->m_request;
    // Has to come before the positions are collected, since "earlier" and "later" below mean
    // positions in this order.
    OV_CHECK(requests.sort(&TimeRequest::compareDates));
    // Positions of each entry's requests, ascending: the nearest earlier one
    // is a binary search, the later ones a short walk.
    std::unordered_map<int, std::vector<int>> positionsOf;
    for (int p = 0; p < requests.count(); ++p)
        positionsOf[requests[p]->getEntryId()].push_back(p);
    for (int r = 0; r < requests.count(); ++r) {
        TimeRequest* request = requests[r];
        const DiaryEntry* entry = impl->plan.getEntry(request->getEntryId());
        const EntryDepend* depend = entry ? entry->getDepend() : nullptr;
        if (!depend)
            continue;
        for (int d : depend->getFullDepend()) {
            const DiaryEntry* predecessor = impl->plan.getEntry(d);
            // A completed predecessor holds nothing up.
            if (!predecessor || predecessor->isComplete())
                continue;
            const auto found = positionsOf.find(d);
            if (found == positionsOf.end())
                continue;
            const std::vector<int>& positions = found->second;
            auto after = std::upper_bound(positions.begin(), positions.end(), r);
            TimeRequest* linked = nullptr;
            // With a predecessor at positions 2, 5 and 9, request 7 is linked to 5, while request
            // 1 has nothing before it and tries 2, 5 and 9 in turn. lower_bound and upper_bound
            // differ only when the entry depends on itself; together they keep the request from
            // being linked to itself.
            auto before = std::lower_bound(positions.begin(), positions.end(), r);
            if (before != positions.begin())
                linked = requests[*(before - 1)];
            for (auto it = after; !linked && it != positions.end(); ++it) {
                TimeRequest* candidate = requests[*it];
                // A later occurrence fits if it may start before the request is due. A missing
                // date on either side counts as fitting.
                if (!request->due().isValid() || !candidate->startAfter().isValid()
                    || candidate->startAfter() < request->due())
                    linked = candidate;
            }
            if (!linked)
                continue;
            // Both directions have to be recorded together: walkInOrder counts the links of one
            // list and counts them down through the other, so a one-sided link would leave a
            // request waiting as if it were in a circle.
            request->addDepend(linked->getId());
            linked->addRDepend(request->getId());
        }
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Available time

int TimeAllocator::prepareAvailability(const OVDate& from, const OVDate& to)
{
    // Builds the free time afresh, then takes out appointments and after them hand-planned work,
    // so that planned time is also removed from what an appointment gave back. The requests are
    // left sorted by priority.
    DiaryBase& plan = impl->plan;
    const OVDate now = OVDate::now();
    OV_CHECK(plan.buildAvailability(from, to));
    TimeRequestArray& requests = impl->m_request;
    OV_CHECK(requests.sort(&TimeRequest::comparePriority));
    for (TimeRequest* a : requests) {
        if (a->getEntryType() != 'A')
            continue;
        // Marks appointments as dealt with, even free ones and those without a resource, so the
        // booking loops pass over them. Callers therefore clear the flags before this call, not
        // after it.
        a->setAllocated(true);
        Resource* resource = plan.getResource(a->getResource());
        if (!resource || a->timeType() == freeType)
            continue;
        OVDateSlot slot(a->startAfter(), a->due(), true);
        OVDateSetGroup& group = resource->getAvailability();
        // The whole slot goes first, whatever type of time it held. Where appointments overlap,
        // the one later in the array thus decides the type of the shared time.
        OV_CHECK(group.removeTime(slot));
        if (a->timeType() == blockingType || !(slot.getEnd() > now))
            continue;
        // For an appointment from 9:00 to 12:00 looked at 10:30, all three hours are removed and
        // 10:30 to 12:00 is added back under its time type, where requests of the same type can be
        // booked.
        if (slot.getStart() < now)
            slot = OVDateSlot(now, slot.getEnd());
        OV_CHECK(group.addSlot(slot, resource->getId(), a->timeType(), false));
    }
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = plan.getTopEntry(i))
            OV_CHECK(removePlannedTime(entry));
    }
    return OVErrC_ok;
}

// Takes the hand-planned slots of leaf entries out of their resource's availability. Neither entry
// type nor completion is tested, so the planned slots of a completed task are removed as well.
int TimeAllocator::removePlannedTime(DiaryEntry* entry)
{
    if (entry->getChildCount() > 0) {
        for (int i = 0; i < entry->getChildCount(); ++i) {
            if (DiaryEntry* child = entry->getChild(i))
                OV_CHECK(removePlannedTime(child));
        }
        return OVErrC_ok;
    }
    const EntryProperties* props = entry->getProps();
    const EntryPlan* entryPlan = entry->getPlan();
    Resource* resource = props ? impl->plan.getResource(props->getResource()) : nullptr;
    if (!resource || !entryPlan)
        return OVErrC_ok;
    const OVDateSet& planned = entryPlan->getPlanned();
    for (int i = 0; i < planned.size(); ++i)
        OV_CHECK(resource->getAvailability().removeTime(planned.getEntry(i)->getSlot()));
    return OVErrC_ok;
}

// Null when the request's resource is unknown. The set is shared by the requests of one resource
// and time type, so what one of them books is gone for the next.
OVDateSet* TimeAllocator::getRequestTimeSet(const TimeRequest& request) const
{
    Resource* resource = impl->plan.getResource(request.getResource());
    return resource ? resource->getAvailability().findSet(request.timeType()) : nullptr;
}

// Moves free time from the shared set into the request's booking and returns how much it got, zero
// without a set. That may be less than wanted, so a booking can be partial.
OVDuration TimeAllocator::allocateRequest(TimeRequest& request, const OVDate& start,
    const OVDate& end, const OVDuration& wanted, bool backward)
{
    OVDateSet* set = getRequestTimeSet(request);
    if (!set)
        return OVDuration();
    return set->allocate(request.allocated(), wanted, start, end, backward);
}

// ---------------------------------------------------------------------------
// The two booking passes

int TimeAllocator::allocateLatest(const OVDate& windowStart, const OVDate& windowEnd)
{
    TimeRequestArray& requests = impl->m_request;
    // Clears the flags before prepareAvailability sets those of the appointments.
    for (TimeRequest* r : requests)
        r->setAllocated(false);
    OV_CHECK(prepareAvailability(windowStart, windowEnd));
    for (TimeRequest* r : requests) {
        const OVDateSet* set = getRequestTimeSet(*r);
        if (r->duration() > 0 && r->due().isValid() && set)
            r->setMustStart(set->retreat(r->due(), r->duration()));
    }
    propagateDates(
        requests, [this](const TimeRequest& r) { return getRequestTimeSet(r); }, OVDate::now());
    const OVDate endOfToday = endOfDay(OVDate::now());
    // Sorted again because propagateDates may have changed dates since prepareAvailability sorted.
    OV_CHECK(requests.sort(&TimeRequest::comparePriority));
    for (TimeRequest* r : requests) {
        // Without a duration or a due date there is nothing to count back from, so the backward
        // pass leaves the request out.
        if (!(r->duration() > 0) || !r->due().isValid())
            r->setAllocated(true);
    }
    // Work that cannot start before tomorrow goes first, so that what may
    // start today does not crowd it out of its due date.
    auto bookBackward = [&](bool laterOnly) {
        for (TimeRequest* r : requests) {
            if (r->isAllocated() || (laterOnly && !(r->startAfter() >= endOfToday)))
                continue;
            if (!getRequestTimeSet(*r))
                continue;
            // The infinite start sets no lower limit; time is taken backwards from the due date.
            allocateRequest(*r, OVDate::infinite(), r->due(), r->duration(), true);
            // Set even if too little time was found, so the second call does not book the request
            // again.
            r->setAllocated(true);
        }
    };
    bookBackward(true);
    bookBackward(false);
    for (TimeRequest* r : requests)
        r->setPlannedStart(windowStart);
    return OVErrC_ok;
}

// Books forward from now on availability built anew, which drops what the latest pass took from
// it. The dates that pass propagated stay on the requests and set the earliest starts here.
int TimeAllocator::allocateEarliest(const OVDate& now, const OVDate& windowEnd)
{
    TimeRequestArray& requests = impl->m_request;
    for (TimeRequest* r : requests)
        r->setAllocated(false);
    OV_CHECK(prepareAvailability(now, windowEnd));
    OV_CHECK(requests.sort(&TimeRequest::comparePriority));
    for (TimeRequest* r : requests) {
        // Unlike in the latest pass, a missing due date does not exclude a request, so undated
        // work gets its time here.
        if (!(r->duration() > 0))
            r->setAllocated(true);
    }
    // The dates propagated on free time say nothing of where a predecessor's
    // work was booked: a request waits for its predecessors' bookings, which
    // are therefore made first whatever their priority.
    std::vector<LinkWalk> walk(static_cast<size_t>(requests.count()), LinkWalk::notSeen);
    // Runs from the end of the priority order, whereas the latest pass books from its front.
    for (int i = requests.count() - 1; i >= 0; --i)
        bookAfterPredecessors(*requests[i], walk);
    return OVErrC_ok;
}

// Books top after everything it depends on, directly or through others. If C needs B and B needs
// A, the stack grows to C, B, A and the bookings are made as A, B, C. Requests already booked on
// behalf of an earlier call are not visited again.
void TimeAllocator::bookAfterPredecessors(TimeRequest& top, std::vector<LinkWalk>& walk)
{
    TimeRequestArray& requests = impl->m_request;
    auto stateOf
        = [&](const TimeRequest& r) -> LinkWalk& { return walk[static_cast<size_t>(r.getId())]; };
    if (stateOf(top) != LinkWalk::notSeen)
        return;
    // Depth first without recursion: dependency chains may be thousands long.
    std::vector<std::pair<TimeRequest*, size_t>> stack { { &top, 0 } };
    stateOf(top) = LinkWalk::onPath;
    while (!stack.empty()) {
        TimeRequest& r = *stack.back().first;
        const size_t next = stack.back().second;
        if (next < r.depend().size()) {
            // Advanced before the push below, which may move the stack's elements. r stays usable
            // because it refers to the request and not to the stack.
            ++stack.back().second;
            TimeRequest* p = requests.lookup(r.depend()[next]);
            // A predecessor that is already on the path closes a circle and is not followed.
            if (p && stateOf(*p) == LinkWalk::notSeen) {
                stateOf(*p) = LinkWalk::onPath;
                stack.emplace_back(p, 0);
            }
            continue;
        }
        bookFromPredecessorsEnd(r, walk);
        // Means that the request's turn is over, not that it found time. It is set after booking,
        // so a request linked to itself does not count as its own booked predecessor.
        stateOf(r) = LinkWalk::booked;
        stack.pop_back();
    }
}

// Books the request from its start-after date or the latest end among its predecessors, whichever
// is later. With a start-after of Monday 9:00 and predecessors ending Tuesday 12:00 and Wednesday
// 10:00, the search starts on Wednesday at 10:00.
void TimeAllocator::bookFromPredecessorsEnd(TimeRequest& r, const std::vector<LinkWalk>& walk)
{
    if (r.isAllocated() || !getRequestTimeSet(r))
        return;
    OVDate from = r.startAfter();
    for (int id : r.depend()) {
        const TimeRequest* p = impl->m_request.lookup(id);
        // Appointments are never booked (their dates already bound the
        // start); a link that closes a circle is left out.
        if (!p || p == &r || p->getEntryType() == 'A'
            || walk[static_cast<size_t>(p->getId())] != LinkWalk::booked)
            continue;
        // A predecessor with 3 h booked out of 5 h has no known end, so the request gets no time
        // at all. Its own dependants then find it short as well, and the gap passes down the
        // chain.
        if (p->allocated().getTotalDuration() < p->duration())
            return;
        const OVDate end = finishOf(*p);
        if (end.isValid() && (!from.isValid() || from < end))
            from = end;
    }
    // The due date is no limit here; work may run past it, and resolveLateRequests then tries to
    // exchange time.
    allocateRequest(r, from, OVDate::infinite(), r.duration(), false);
}

// ---------------------------------------------------------------------------
// Date propagation

namespace {

// Settles every request once in an order where each comes after the
// requests it hears from (from(r) lists them); a circle is broken at its
// first request in array order.
template <class From, class To, class Settle>
void walkInOrder(TimeRequestArray& requests, From from, To to, Settle settle)
{
    // from and to hand out a request's own lists: a lambda that returns
    // them by value would copy each list at every visit.
    static_assert(std::is_reference_v<decltype(from(*requests[0]))>);
    static_assert(std::is_reference_v<decltype(to(*requests[0]))>);
    const int n = requests.count();
    // Links hold ids while the counters go by position, so settle must not reorder the array.
    std::unordered_map<int, int> positionOf;
    for (int p = 0; p < n; ++p)
        positionOf[requests[p]->getId()] = p;
    std::vector<int> waiting(static_cast<size_t>(n), 0);
    for (int p = 0; p < n; ++p) {
        for (int id : from(*requests[p])) {
            // Only links whose request is in the array count, matching the countdown below, which
            // skips unknown ids. A link listed twice is counted twice and has to be counted down
            // twice.
            if (requests.lookup(id))
                ++waiting[static_cast<size_t>(p)];
        }
    }
    std::vector<bool> done(static_cast<size_t>(n), false);
    std::deque<int> ready;
    for (int p = 0; p < n; ++p) {
        if (waiting[static_cast<size_t>(p)] == 0)
            ready.push_back(p);
    }
    int settled = 0;
    int nextBreak = 0;
    while (settled < n) {
        // Nothing is ready although some requests are unsettled, so those left wait on a circle.
        // nextBreak only moves forward, as settled requests stay settled, so the search costs one
        // pass over the array in total.
        if (ready.empty()) {
            while (done[static_cast<size_t>(nextBreak)])
                ++nextBreak;
            ready.push_back(nextBreak);
            waiting[static_cast<size_t>(nextBreak)] = 0;
        }
        const int p = ready.front();
        ready.pop_front();
        if (done[static_cast<size_t>(p)])
            continue;
        // Set before the links are followed, so a request linked to itself is not queued again.
        done[static_cast<size_t>(p)] = true;
        ++settled;
        TimeRequest& r = *requests[p];
        settle(r);
        for (int id : to(r)) {
            const auto found = positionOf.find(id);
            if (found == positionOf.end() || done[static_cast<size_t>(found->second)])
                continue;
            if (--waiting[static_cast<size_t>(found->second)] == 0)
                ready.push_back(found->second);
        }
    }
}

} // namespace

// Two walks over the same links in opposite directions: due dates move from dependants to
// predecessors, start dates from predecessors to dependants. Dates are only tightened, and those
// of appointments are left as they are.
void TimeAllocator::propagateDates(
    TimeRequestArray& requests, const TimeSetOf& setOf, const OVDate& now)
{
    // Due dates: a request is settled once all its dependants have offered
    // theirs; a task passes on its must-start, an appointment its start.
    std::unordered_map<const TimeRequest*, bool> pulled;
    walkInOrder(
        requests, [](const TimeRequest& r) -> const std::vector<int>& { return r.rdepend(); },
        [](const TimeRequest& r) -> const std::vector<int>& { return r.depend(); },
        [&](TimeRequest& r) {
            const bool task = r.getEntryType() != 'A';
            const auto wasPulled = pulled.find(&r);
            if (task && wasPulled != pulled.end() && wasPulled->second) {
                // Done once the dependants outside a circle have made their offers, so the
                // must-start follows from the earliest of them. Tasks whose due date was not moved
                // keep the must-start they came with.
                if (const OVDateSet* set = setOf(r))
                    r.setMustStart(set->retreat(r.due(), r.duration()));
            }
            const OVDate offer = task ? r.mustStart() : r.startAfter();
            if (!offer.isValid())
                return;
            for (int id : r.depend()) {
                TimeRequest* p = requests.lookup(id);
                if (!p || p->getEntryType() == 'A')
                    continue;
                // If a dependant must start Friday 13:00, a predecessor due Monday becomes due
                // Friday 13:00; with 2 h of work and free time before that, its own must-start
                // becomes Friday 11:00, which it offers in turn. An earlier due date stays.
                if (!p->due().isValid() || p->due() > offer) {
                    p->setDue(offer, r.getTitle());
                    pulled[p] = true;
                }
            }
        });
    // Start dates: a task passes on the date it can be finished from its
    // start-after (today at the earliest), or the end of its hand-planned
    // work when that is later; an appointment passes on its end.
    walkInOrder(
        requests, [](const TimeRequest& r) -> const std::vector<int>& { return r.depend(); },
        [](const TimeRequest& r) -> const std::vector<int>& { return r.rdepend(); },
        [&](TimeRequest& r) {
            OVDate offer;
            if (r.getEntryType() == 'A') {
                offer = r.due();
            } else {
                OVDate start = r.startAfter();
                // Work cannot be done in the past: with a start-after of yesterday, 3 h of work
                // and free time from now, 10:00, the offer is 13:00.
                if (!start.isValid() || start < now)
                    start = now;
                const OVDateSet* set = setOf(r);
                // Without a time set the duration cannot be laid out, so the start itself is
                // offered.
                offer = r.finishWithPlans(set ? set->advance(start, r.duration()) : start);
            }
            if (!offer.isValid())
                return;
            for (int id : r.rdepend()) {
                TimeRequest* d = requests.lookup(id);
                if (!d || d->getEntryType() == 'A')
                    continue;
                // Only a later date replaces the start, so with several predecessors the last to
                // finish decides.
                if (!d->startAfter().isValid() || d->startAfter() < offer)
                    d->setStartAfter(offer, r.getTitle());
            }
        });
}

// ---------------------------------------------------------------------------
// Late requests

namespace {

// Whether r's booking lies after every predecessor's booked and hand-planned
// work and before every booked dependant's.
bool keepsLinks(const TimeRequest& r, const TimeRequestArray& requests)
{
    // Without a booking there is nothing that could break a link.
    if (r.allocated().size() == 0)
        return true;
    for (int id : r.depend()) {
        const TimeRequest* p = requests.lookup(id);
        // Touching is allowed: after a predecessor ending at 12:00, a start at 12:00 keeps the
        // link and one at 11:30 breaks it.
        if (p && p != &r && r.allocated().getStart() < finishOf(*p))
            return false;
    }
    for (int id : r.rdepend()) {
        const TimeRequest* d = requests.lookup(id);
        if (d && d != &r && d->allocated().size() > 0 && d->allocated().getStart() < finishOf(r))
            return false;
    }
    return true;
}

// Both requests' bookings before an exchange, put back when the exchange
// would leave pooled time that neither takes back, or would book either
// request against one of its dependency links.
struct Exchange
{
    // Copies both bookings, so it has to be constructed before any time is moved into the pool.
    Exchange(TimeRequest& a, TimeRequest& b, const TimeRequestArray& requests)
        : a(a)
        , b(b)
        , requests(requests)
        , savedA(a.allocated())
        , savedB(b.allocated())
    {
    }
    // Whether the exchange stands.
    bool settle()
    {
        // Call it after both requests have drawn from the pool. Restoring the two bookings is
        // enough to undo the exchange, since time moves between them and the pool without touching
        // the resource's availability.
        if (pool.getTotalDuration() > 0 || !keepsLinks(a, requests) || !keepsLinks(b, requests)) {
            a.allocated() = savedA;
            b.allocated() = savedB;
            return false;
        }
        return true;
    }
    TimeRequest& a;
    TimeRequest& b;
    const TimeRequestArray& requests; // to find both requests' links
    OVDateSet savedA;
    OVDateSet savedB;
    OVDateSet pool;
};

// Lets a late request take earlier time from b, which has slack before its must-start, in return
// for late time that is still before b's due date. Returns false with both bookings unchanged if
// the exchange does not apply or does not stand.
bool exchangeWithLater(TimeRequest& a, TimeRequest& b, const TimeRequestArray& requests)
{
    const OVDate inf = OVDate::infinite();
    const OVDate aStart = a.allocated().getStart();
    if (!b.hasAllocationBetween(a.startAfter(), aStart) || !b.startsBeforeMustStart()
        || !a.hasAllocationBetween(a.due(), b.due()))
        return false;
    OVDuration d = a.getAllocatedBetween(a.due(), b.due());
    if (!(d > 0))
        return false;
    d = std::min(d, b.duration());
    const OVDuration e = b.getAllocatedBetween(a.startAfter(), aStart);
    // Example: a may start at 8:00, is due at 12:00 and has 13:00 to 15:00; b has 9:00 to 11:00
    // and is due at 17:00. Then d and e are both 2 h, the pool receives both slots, a draws 9:00
    // to 11:00 back from its due date and b is left with 13:00 to 15:00.
    d = std::min(d, e);
    Exchange x(a, b, requests);
    a.allocated().allocate(x.pool, d, inf, a.allocated().getEnd(), true);
    b.allocated().allocate(x.pool, e, inf, aStart, true);
    const OVDuration got = x.pool.allocate(a.allocated(), d, inf, a.due(), true);
    // What cannot be had before the due date is made up from other pooled time, so that a keeps
    // its total.
    if (got < d)
        x.pool.allocate(a.allocated(), d - got, inf, inf, false);
    x.pool.allocate(b.allocated(), e, inf, inf, false);
    return x.settle();
}

// Pools equal amounts from the ends of both bookings and shares them out again, provided b holds
// time between a's start-after and due dates.
bool exchangeWithEarlier(TimeRequest& a, TimeRequest& b, const TimeRequestArray& requests)
{
    const OVDate inf = OVDate::infinite();
    if (!b.hasAllocationBetween(a.startAfter(), a.due()))
        return false;
    const OVDuration tB = b.allocated().getTotalDuration();
    if (!(tB > 0))
        return false;
    // The smaller total limits the exchange: with 2 h and 5 h booked, each gives 2 h and draws 2
    // h, so neither total changes if the exchange stands.
    const OVDuration d = std::min(a.allocated().getTotalDuration(), tB);
    Exchange x(a, b, requests);
    a.allocated().allocate(x.pool, d, inf, a.allocated().getEnd(), true);
    b.allocated().allocate(x.pool, d, inf, b.allocated().getEnd(), true);
    x.pool.allocate(a.allocated(), d, a.startAfter(), inf, true);
    x.pool.allocate(b.allocated(), d, b.startAfter(), inf, false);
    // Pooled time that lies before a request's start-after date may find no taker; it then remains
    // in the pool and the exchange is undone.
    return x.settle();
}

} // namespace

// Goes once through the requests and tries to make each late one punctual by exchanges within its
// group. Returns the number of exchanges that stood.
int TimeAllocator::resolveSweep(TimeRequestArray& requests)
{
    // Only requests of one resource and time type ever exchange time.
    std::map<std::pair<int, std::string>, std::vector<int>> groups;
    // Positions are added in ascending order, which the binary search for a request's own place
    // needs. They hold as long as the array is not sorted during the sweep.
    for (int p = 0; p < requests.count(); ++p)
        groups[{ requests[p]->getResource(), requests[p]->timeType() }].push_back(p);
    int exchanges = 0;
    for (int i = 0; i < requests.count(); ++i) {
        TimeRequest& a = *requests[i];
        if (!a.isLate())
            continue;
        const std::vector<int>& group = groups[{ a.getResource(), a.timeType() }];
        const auto self = std::lower_bound(group.begin(), group.end(), i);
        // In a group at positions 1, 4, 6 and 9, a late request at 6 tries 9 first, then 1 and 4,
        // and stops as soon as it is no longer late.
        for (auto k = self + 1; k != group.end() && a.isLate(); ++k) {
            if (exchangeWithLater(a, *requests[*k], requests))
                ++exchanges;
        }
        for (auto j = group.begin(); j != self && a.isLate(); ++j) {
            if (exchangeWithEarlier(a, *requests[*j], requests))
                ++exchanges;
        }
    }
    return exchanges;
}

// An exchange may open a way for a late request that was passed over before it, hence the second
// sweep. Without an exchange nothing has changed and a repeat would be pointless. There are at
// most two sweeps, so requests may still be late afterwards.
int TimeAllocator::resolveLateRequests()
{
    if (resolveSweep(impl->m_request) > 0)
        resolveSweep(impl->m_request);
    return OVErrC_ok;
}

} // namespace Omvari
