// OVCalendarQuery: the entries of a calendar that overlap a date range, optionally by day.
#pragma once

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVCalendar;
class OVCalendarEntry;
class OVDateSlot;

// A view of one calendar over a range: indexes into the calendar's sorted
// entry list, recomputed only when the calendar's change counter has passed
// the value seen at the last refresh, so a view may refresh before every
// repaint.  A query set up by day owns one sub-query per calendar day of its
// range; the sub-queries are filled by their parent's refresh only.
//
// The results are indexes: they stay meaningful while the calendar's entry
// list is unchanged, which a refresh after every change guarantees.
class OVCalendarQuery
{
public:
    // The calendar is not owned and must outlive the query.
    explicit OVCalendarQuery(OVCalendar* calendar);
    OVCalendarQuery(const OVCalendarQuery&) = delete;
    OVCalendarQuery& operator=(const OVCalendarQuery&) = delete;
    virtual ~OVCalendarQuery();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Setting the current range again changes nothing.  Otherwise the query
    // is invalidated and its sub-queries rebuilt: with byDay one per day on
    // the locale's default clock (daySlotOn: its first instant to the last
    // second before the next day's), starting on the day of the range's start
    // and ending before the range's end; none when an end of the range is
    // null or infinite.
    void setRange(const OVDateSlot& range, bool byDay);
    const OVDateSlot& getRange() const;

    // Sorts the calendar, then recomputes the results when its counter has
    // passed the one seen last.
    int refresh();
    // Takes the entry (at index in the calendar) when it overlaps the range,
    // and hands it to every sub-query.
    int visit(const OVCalendarEntry* entry, int index);
    // Drops the results here and in every sub-query.
    void invalidate();
    // Orders this query's results by grouping, then start; equal entries keep
    // their calendar order.  Only valid right after a refresh.
    void sortResults();

    int getResultCount() const;
    // Null when index is out of range or no longer inside the calendar.
    OVCalendarEntry* getResult(int index) const;
    int getSubQueryCount() const;
    // Null when index is out of range.
    OVCalendarQuery* getSubQuery(int index) const;

private:
    void addDaySubQueries();
    // Whether the entry at result position a belongs after the one at b.
    bool resultAfter(int a, int b) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
