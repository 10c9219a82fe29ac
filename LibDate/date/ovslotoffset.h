// OVSlotOffset: how far a slot moves, as a calendar part on each end's clock and an elapsed part.
#pragma once

#include <cstdint>
#include <string>

namespace Omvari {

// An offset a slot or a date is moved by.  The calendar part moves a date's day and time as its
// own clock shows them (a day is a day on the clock, 23 or 25 hours across a change); the
// elapsed part then moves it by that much time passing.  "+1 Day" is a day on the clock, "+24
// Hours" twenty-four hours, "+1 Day +1 Hour" both.  A time on the clock (clockSeconds) moves
// with the calendar part: the editor moves a slot so to the start the user typed.  No text reads
// as one: a text's hours and minutes are elapsed time.
struct OVSlotOffset
{
    std::int64_t years = 0;
    std::int64_t months = 0;
    std::int64_t weeks = 0;
    std::int64_t days = 0;
    std::int64_t seconds = 0; // the elapsed part
    std::int64_t clockSeconds = 0; // time on the clock, after the days

    // Whether the calendar part moves anything.
    bool hasCalendarPart() const { return years || months || weeks || days || clockSeconds; }
    // Whether the offset moves nothing at all ("+0 Days", a day there and back).
    bool isNone() const { return !hasCalendarPart() && seconds == 0; }
    OVSlotOffset& operator+=(const OVSlotOffset& other);
    bool operator==(const OVSlotOffset& other) const;
    bool operator!=(const OVSlotOffset& other) const { return !(*this == other); }
    // The same offset the other way.
    OVSlotOffset reversed() const;

    // A text of offsets alone ("+1 Day +1 Hour", "+24 Hours", "+0 Days", "+-1 Week", "+1:30"),
    // each item read with the words and units a typed date text reads an offset with
    // (offsetUnitOf), seconds, minutes and hours into the elapsed part.  False, offset
    // untouched, for any other text: a date, a time of day, workdays (which a work-day list
    // counts, not a clock), or nothing; reason then says why where an item begins as an offset
    // and is refused, and is left empty for a text that is no offset at all.
    static bool read(const std::string& text, OVSlotOffset& offset, std::string* reason = nullptr);
};

} // namespace Omvari
