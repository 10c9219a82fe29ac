// OVDateSlot: a span of time from a start date to an end date.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "LibDate/date/ovdate.h"

namespace Omvari {

// A start and an end date.  The ends are not forced into order: only the
// ordering constructor and the "+" stored form swap reversed ends.  A slot
// whose start equals its end is empty; cut and merge hand out empty slots to
// say "nothing".  Every test is built from the date comparisons, which are
// false against a null or infinite date, so such slots overlap, intersect,
// contain and cut nothing, yet merge with anything.
// A plain value without virtual functions: a loaded plan holds millions.
class OVDateSlot
{
public:
    OVDateSlot() = default;
    // Both ends OVDate(kind): 0 null, 1 beginning of time, 2 infinite.
    explicit OVDateSlot(int kind);
    // With order set, reversed ends are swapped.
    OVDateSlot(const OVDate& start, const OVDate& end, bool order = false);
    OVDateSlot(const OVDateSlot&) = default;
    OVDateSlot& operator=(const OVDateSlot&) = default;

    OVDate getStart() const { return m_start; }
    OVDate getEnd() const { return m_end; }
    // End minus start.
    OVDuration getDuration() const;

    bool operator==(const OVDateSlot& other) const;
    bool operator!=(const OVDateSlot& other) const { return !(*this == other); }

    void setNull();
    void setInfinite();
    void setBeginning();
    // The zone both ends are shown in; the instants stay.
    void setTimeZone(int zone);
    // Neither end null or infinite.
    bool isValid() const;

    // Whether the spans share time; touching slots do not overlap.
    bool overlaps(const OVDateSlot& other) const;
    // Both ends included.
    bool contains(const OVDate& date) const;
    // The common part into out (else the empty slot at this start); false
    // when the slots do not overlap.
    bool intersect(const OVDateSlot& other, OVDateSlot& out) const;
    // Joins other into this slot unless they lie apart (touching slots join).
    // With keepDuration the joined slot is as long as both together, however
    // much they overlapped.  other becomes the empty slot at the new end.
    bool merge(OVDateSlot& other, bool keepDuration);
    // Takes removal out of this slot, which keeps the part before it (or the
    // part after it when nothing lies before).  removed receives the part
    // taken, after the part behind the removal when the removal lies
    // strictly inside.  False, with both empty, when they do not overlap.
    bool cut(const OVDateSlot& removal, OVDateSlot& removed, OVDateSlot& after);

    // Both ends through the same format, joined by " to ".
    std::string format(const std::string& format) const;

    std::ostream& dump(std::ostream& os, int indent) const;

private:
    OVDate m_start; // first instant of the span
    OVDate m_end; // last instant of the span
};

// The whole day of date, 00:00:00 to 23:59:59, in the date's own zone.
OVDateSlot daySlot(const OVDate& date);
// The day days after the one date shows on its own clock, on the clock zone asks for
// (askedTimeZone: OVZoneDefault is the locale's): from its first instant to the last second before
// the next day's, with date's microseconds, so that consecutive days tile the time line, each as
// long as the clock makes it.  A day that clock skipped holds no instant: it is the empty slot
// where the next day begins, shown at the offset before the jump, where it reads as its own day.
OVDateSlot daySlotOn(const OVDate& date, std::int64_t days, int zone);

// Stored form: start "=" end in the date digit form.  Reading also takes
// start "+" seconds; any other character after the start fails the stream.
std::ostream& operator<<(std::ostream& os, const OVDateSlot& slot);
std::istream& operator>>(std::istream& is, OVDateSlot& slot);
// The stored form "start=end" of two stored dates, read directly; false for
// any other text, which the stream operator reads.
bool parseSrlText(std::string_view text, OVDateSlot& slot);

} // namespace Omvari
