// TimeRequest: the allocator's working record for one occurrence of one leaf task or appointment.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVDateSlot;

// Lives for one allocation run and is never stored.  The dates follow the
// OVDate rules: an ordered comparison with a null or infinite side is false.
class TimeRequest
{
public:
    explicit TimeRequest(int id);
    virtual ~TimeRequest() = default;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    void clear();

    // Copies what the allocator needs from the entry for occurrence index of
    // slot; later occurrences always take the full entered duration.  OK.
    int setFromEntry(
        const DiaryBase& plan, const DiaryEntry& entry, int index, const OVDateSlot& slot);

    int getId() const { return m_id; }
    int getEntryId() const { return m_entryId; }
    int getEntryType() const { return m_entryType; }
    int getResource() const { return m_resource; }
    double getPriority() const { return m_priority; }
    bool isAllocated() const { return m_isAllocated; }
    bool isTask() const { return m_entryType == 'T'; }

    const std::string& getTitle() const { return m_title; }
    OVDate& startAfter() { return m_startAfter; }
    const OVDate& startAfter() const { return m_startAfter; }
    const std::string& getStartSource() const { return m_startSource; }
    OVDate& due() { return m_due; }
    const OVDate& due() const { return m_due; }
    const std::string& getDueSource() const { return m_dueSource; }
    OVDuration& duration() { return m_duration; }
    const OVDuration& duration() const { return m_duration; }
    std::vector<int>& depend() { return m_depend; }
    const std::vector<int>& depend() const { return m_depend; }
    std::vector<int>& rdepend() { return m_rdepend; }
    const std::vector<int>& rdepend() const { return m_rdepend; }
    std::string& timeType() { return m_timeType; }
    const std::string& timeType() const { return m_timeType; }
    OVDateSet& allocated() { return m_allocated; }
    const OVDateSet& allocated() const { return m_allocated; }
    const OVDate& plannedStart() const { return m_plannedStart; }
    const OVDate& mustStart() const { return m_mustStart; }
    // What dependants wait for: the later of a finish worked out for this
    // request and the end of its hand-planned work (either when the other is
    // not valid).  Hand-planned work is never booked again, so a finish
    // worked out from the work left knows nothing of it.
    OVDate finishWithPlans(const OVDate& finish) const;

    // For building requests by hand (tests, tools).
    void setTitle(const std::string& title) { m_title = title; }
    void setEntry(int entryId, char type);
    void setWork(
        const OVDuration& duration, double priority, int resource, const std::string& timeType);

    void setStartAfter(const OVDate& date, const std::string& source);
    void setDue(const OVDate& date, const std::string& source);
    void setMustStart(const OVDate& date);
    // false also empties the booked time.
    void setAllocated(bool allocated);
    void addDepend(int requestId);
    void addRDepend(int requestId);

    // --- Late-request predicates ---------------------------------------------
    // The booking ends after a valid due date.
    bool isLate() const;
    // The booking ends after a valid after and starts before a valid before.
    bool hasAllocationBetween(const OVDate& after, const OVDate& before) const;
    bool startsBeforeMustStart() const;
    // Booked time between after and before (the booking's own ends for
    // either when not valid).
    OVDuration getAllocatedBetween(const OVDate& after, const OVDate& before) const;

    // The start of a full booking; fallback when the work did not fit;
    // infinite for appointments, undated or unhandled requests.
    void setPlannedStart(const OVDate& fallback);

    // Comparisons for OVPtrArray::sort: whether a belongs after b.
    static int compareDates(const TimeRequest* a, const TimeRequest* b);
    static int comparePriority(const TimeRequest* a, const TimeRequest* b);

private:
    int m_id = -1; // position in build order; the key of the allocator's index
    std::string m_title; // the entry's title
    int m_entryType = 'T'; // 'T' task, 'A' appointment, as a character code
    int m_entryId = -1; // object id of the entry
    OVDate m_startAfter; // earliest start, raised by predecessors
    std::string m_startSource; // title of the request that last raised m_startAfter
    OVDate m_due; // due date, pulled earlier by dependants
    std::string m_dueSource; // title of the request that last pulled m_due
    OVDuration m_duration; // work still to book
    double m_priority = 0.0; // larger is more important; no due-date step
    std::vector<int> m_depend; // ids of the predecessors
    std::vector<int> m_rdepend; // ids of the dependants
    int m_resource = -1; // object id of the resource doing the work
    std::string m_timeType; // name of the resource's available-time set
    OVDateSet m_allocated; // booked time, slots carrying their free slot's id
    bool m_isAllocated = false; // dealt with in the current pass
    OVDate m_plannedStart; // start of the as-late-as-possible booking
    OVDate m_mustStart; // latest start that still meets m_due
    OVDate m_plannedEnd; // end of the entry's last hand-planned slot for this occurrence
};

} // namespace Omvari
