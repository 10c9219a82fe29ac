// Resource: a person of the plan with working dates, a calendar and the availability built from it.
#pragma once

#include "LibDatabase/db/object/ovdbuser.h"

#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;
class OVDate;
class OVDateSetGroup;
class OVDuration;
class ResourceCalendar;
class WorkDayList;

// A stored object of the plan.  The availability (one date set per time type
// name) and the work-day list are derived: rebuilt by calculateAvailability,
// consumed by the time allocator, never stored or dumped.
class Resource : public OVDBUser
{
public:
    Resource();
    // Carries the availability but not the work-day list.
    Resource(const Resource& source);
    Resource& operator=(const Resource& source);
    ~Resource() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "start", "end", "calendar", then the user part under "U".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // No entry type applies to a resource.
    bool usesObjectSpec() const override;

    // The infinite date means none; neither setter stamps the resource.
    const OVDate& getStartDate() const;
    void setStartDate(const OVDate& date);
    const OVDate& getEndDate() const;
    void setEndDate(const OVDate& date);

    const ResourceCalendar& getCalendar() const;
    // Stamps the resource as modified, then gives the calendar for change.
    ResourceCalendar& editCalendar();

    OVDateSetGroup& getAvailability();
    const OVDateSetGroup& getAvailability() const;
    const WorkDayList& getWorkDays() const;

    // Rebuilds the availability and the work-day list over from .. to, cut to
    // the resource's own start and end dates.  A resource not working at all
    // inside the range gets nothing.
    int calculateAvailability(const OVDate& from, const OVDate& to,
        const ResourceCalendar* defaultCalendar, const DiaryBase* plan);

    // False when the start date is set and date + duration lies before it.
    bool isStartedAt(const OVDate& date, const OVDuration& duration) const;
    // False when the end date is set and date - duration lies after it.
    bool isActiveAt(const OVDate& date, const OVDuration& duration) const;

    // Sort order by name: true when a's name is, byte for byte, not less than b's.
    static bool compareByName(const Resource& a, const Resource& b);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
