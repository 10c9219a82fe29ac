// OVCalendar: the dated display items that the calendar views query, and their report writers.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarreporter.h"
#include "LibObject/object/ovobject.h"

namespace Omvari {

class OVIdList;

// The calendar knows nothing of plans: a producer empties it
// (clearEntries) and adds its items; queries refresh only after the change
// counter moved.  The counter moves on clearEntries and on every sort that
// actually sorts; addEntry only marks the list unsorted, so the next sort,
// which every query refresh runs first, moves it.  Changes made to an entry
// the calendar holds are not seen by it.
class OVCalendar : public OVObject
{
public:
    OVCalendar();
    // Copies the entries and the counter; the copy has no reporters and is
    // not marked sorted.
    OVCalendar(const OVCalendar& other);
    OVCalendar& operator=(const OVCalendar&) = delete;
    ~OVCalendar() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Stores the entries only; the sorted flag, the counter and the
    // reporters are not stored.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    static int create(OVObject** out, const OVObject* source);

    // Takes the entry over.  An entry whose start is null or infinite is
    // deleted at once and leaves the calendar unchanged.
    void addEntry(OVCalendarEntry* entry);
    // Takes the reporter over; a null reporter raises an assertion.
    void addReporter(OVCalendarReporter* reporter);

    int getEntryCount() const;
    // Null when index is out of range.
    OVCalendarEntry* getEntry(int index) const;
    int getReporterCount() const;
    // Null when index is out of range.
    OVCalendarReporter* getReporter(int index) const;
    int getUpdateCount() const;

    // Puts the entries in start order, equal starts in the order added, and
    // moves the counter; does nothing when already sorted.
    int sort();
    // Deletes the entries and moves the counter; the empty list is sorted.
    void clearEntries();
    void clearReporters();
    // Back to a new calendar's state (counter 0); with clearReadEntries the
    // read entries retained by the object go first.
    void clear(bool clearReadEntries);
    // Highlights exactly the entries whose (id, sequence) the list contains,
    // by the list's own matching; the order and the counter stay.
    void setHighlighted(const OVIdList& ids);

private:
    OVPtrArray<OVCalendarEntry> m_entry { true }; // insertion order until sorted
    bool m_sorted = false; // m_entry is known to be in start order
    int m_updateCount = 0; // read by the queries; only grows, but clear resets it
    OVPtrArray<OVCalendarReporter> m_reporter { true }; // in the order added
};

} // namespace Omvari
