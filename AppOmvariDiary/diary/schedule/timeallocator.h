// TimeAllocator: books every open task's remaining work onto its resource's available time.
#pragma once

#include "LibCore/ptrarray/ovptrarrayindex.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVDate;
class OVDateSet;
class OVDuration;
class TimeRequest;

using TimeRequestArray = OVPtrArrayIndex<TimeRequest, int>;

// Serves one run: create, allocate once, destroy.  Works on one plan on the
// thread that recalculates it.
class TimeAllocator
{
public:
    explicit TimeAllocator(DiaryBase& plan);
    TimeAllocator(const TimeAllocator&) = delete;
    TimeAllocator& operator=(const TimeAllocator&) = delete;
    virtual ~TimeAllocator();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The whole run; the period sets the window start before now, the window
    // always ends nine months after now.
    int allocate(const std::string& lookahead);

    // --- Stages ------------------------------------------------------------------
    int addRequests(DiaryEntry* entry, const OVDate& windowEnd);
    int linkRequests();
    int prepareAvailability(const OVDate& from, const OVDate& to);
    int removePlannedTime(DiaryEntry* entry);
    int allocateLatest(const OVDate& windowStart, const OVDate& windowEnd);
    int allocateEarliest(const OVDate& now, const OVDate& windowEnd);
    int resolveLateRequests();
    OVDuration allocateRequest(TimeRequest& request, const OVDate& start, const OVDate& end,
        const OVDuration& wanted, bool backward);
    // Null when the resource or its set of the request's time type is missing.
    OVDateSet* getRequestTimeSet(const TimeRequest& request) const;

    TimeRequestArray& getRequests();

    // The set a request books from (null: none).
    using TimeSetOf = std::function<const OVDateSet*(const TimeRequest&)>;
    // Pulls due dates (with must-starts) back along the predecessors and
    // raises start-after dates along the dependants, settling each request
    // once in dependency order; a circle is walked once in array order.
    // The dates are those of following every link until nothing changes.
    static void propagateDates(
        TimeRequestArray& requests, const TimeSetOf& setOf, const OVDate& now);
    // One sweep of the exchanges; the number of exchanges kept.
    static int resolveSweep(TimeRequestArray& requests);

private:
    // Where the second pass's walk along the predecessors stands for a request.
    enum class LinkWalk : char { notSeen, onPath, booked };
    // Books top after everything it depends on, predecessors first.
    void bookAfterPredecessors(TimeRequest& top, std::vector<LinkWalk>& walk);
    // Books r forward from its start-after or the end of its predecessors'
    // booked and hand-planned work, whichever is later; not at all when a
    // predecessor is short.
    void bookFromPredecessorsEnd(TimeRequest& r, const std::vector<LinkWalk>& walk);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
