// WorkDayList: the days of a built availability with the time types worked on each.
#pragma once

#include "LibCore/ptrarray/ovptrarrayindex.h"

#include <iosfwd>
#include <vector>

namespace Omvari {

class OVDateDetails;

// Derived data of a resource: filled while its availability is built, never
// stored and never copied.  A listed day with no ids is a day without work;
// a day that is not listed answers by the weekday alone.
class WorkDayList
{
public:
    WorkDayList();
    WorkDayList(const WorkDayList&) = delete;
    WorkDayList& operator=(const WorkDayList&) = delete;
    virtual ~WorkDayList();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void clear();
    // Lists the day (when it is not yet) and, for an id of 0 or more, adds
    // the id to it once.
    void addDay(const OVDateDetails& day, int id);
    // Listed: for id < 0 whether any id is listed, else whether id is.
    // Not listed: whether the day falls on Monday to Friday.
    bool isWorkDay(const OVDateDetails& day, int id) const;
    // Listed days without id (id >= 0) or without any id (id < 0).
    int getDayCount(int id) const;

    // year x 1000 + day of the year: never shared by two days.
    static int dayKey(const OVDateDetails& day);

private:
    // The per-day id lists in the order their days were first added.
    OVPtrArrayIndex<std::vector<int>, int> m_entry;
};

} // namespace Omvari
