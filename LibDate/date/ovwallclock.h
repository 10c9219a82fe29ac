// OVWallClock: a day and a time of day on a zone's clock, and the instant they show.
#pragma once

#include <cstdint>
#include <string>

#include "LibDate/date/ovtimezone.h"

namespace Omvari {

class OVDate;
class OVDuration;
struct OVSlotOffset;

// A day and a time of day as a zone's clock shows them.  The one place where wall-clock
// arithmetic meets instants: a day added, a time of day placed on a day, a day's bounds, a day
// type's slices.  A day is as long as its clock makes it (23, 24, 24½ or 25 hours, or none where
// a zone skipped it), so nothing adds elapsed seconds to a midnight: the fields are set and
// placed again.
//
// A clock is an explicit zone code, a fixed offset, or OVZoneLocal, the machine's clock, whose
// offset and daylight saving its rules give each instant.  A date runs on the machine's clock
// when its code is the machine's at its instant (isMachineZone), else on its own offset.
struct OVWallClock
{
    std::int64_t day = 0; // days since 1970-01-01 on the clock
    std::int64_t second = 0; // seconds into the day; out of range carries into other days

    // A date's seconds since 1970 for any year, the reserved dates as their fields stand.
    static std::int64_t secondsOf(const OVDate& date);
    // The clock a date runs on: OVZoneLocal or the date's own code.
    static int clockOf(const OVDate& date);
    // The day and time of day an instant (seconds since 1970) shows on a clock.
    static OVWallClock at(std::int64_t instant, int clock);
    // The day and time of day a date shows on its own clock.
    static OVWallClock of(const OVDate& date);

    // The instant at which the clock shows this day and time.  On the machine's clock: before a
    // change the old offset, after it the new; in the hour a change skips, moved forward as the
    // machine's rules move it; in the hour a change repeats, the one whose code is held, else
    // the later.  code is set to the explicit code the clock has at the result.
    std::int64_t instantOn(int clock, int held, int& code) const;
    // This day and time on clock (OVZoneLocal or an explicit code), with micro microseconds,
    // shown in the code the clock has then.
    OVDate placedOn(int clock, int held = OVZoneNoneHeld, int micro = 0) const;
    // This day and time on the clock of like (clockOf), with like's microseconds, shown in the
    // code that clock has then.
    OVDate placedLike(const OVDate& like, int held = OVZoneNoneHeld) const;

    // The instant length after date, shown in the code date's clock has then: an end kept a
    // length after its start shows what the clock shows, across a change too.
    static OVDate after(const OVDate& date, const OVDuration& length);

    // A slot's two ends placed where their own rules put them, start and end on the clocks of
    // startLike and endLike (clockOf), with their microseconds, so that the slot keeps its hours
    // on the clock.  A start the clock skips moves forward as the machine's rules move it and
    // takes the end along by as much, so a slot never shrinks to nothing; an end the clock skips
    // moves forward too.  Where an end lies in an hour the clock repeats, the pass is taken
    // whose elapsed length is nearest the hours between the two times on the clock; between
    // equals the later pass.  Ends on different clocks are placed each on its own, in the later
    // pass.  Each end shows the code its clock has at its instant.
    static void placeSlot(const OVWallClock& start, const OVWallClock& end, const OVDate& startLike,
        const OVDate& endLike, OVDate& placedStart, OVDate& placedEnd);
    // The same on the clocks startClock and endClock (clockOf of the dates like the ends), with
    // startMicro and endMicro microseconds.
    static void placeSlotOn(const OVWallClock& start, const OVWallClock& end, int startClock,
        int endClock, int startMicro, int endMicro, OVDate& placedStart, OVDate& placedEnd);
    // The slot start to end moved to the days and times of day startWall and endWall on the
    // clocks of its ends, placed as placeSlot places them.  A slot of some length never comes
    // out empty or reversed: where the times on the clock hold no length (a slot from the first
    // pass of a repeated hour to the same time on the second), its end keeps the slot's elapsed
    // length after the placed start.
    static void moveSlot(const OVDate& start, const OVDate& end, const OVWallClock& startWall,
        const OVWallClock& endWall, OVDate& movedStart, OVDate& movedEnd);
    // The one move of a slot by an offset, whatever moves it.  Each end is first read as it is
    // shown, an end the slot shows the clock moved as the time it stands for (endStandsFor),
    // then the offset's calendar part moves its day and time on its own clock (months and years
    // as a date text's offset moves them, a day past the month's end carrying into the next,
    // then the time on the clock), both placed as moveSlot places them; then the elapsed part
    // moves each by that much time passing (after).  An offset of nothing moves nothing, so a
    // date in a repeated hour keeps its pass.  A lone date is a slot of two equal ends.  A move
    // that would put the start after the end, where it was not before, moves nothing: false,
    // and reason says why; so does one whose calendar part or whole move would put an end
    // outside the years a date may hold (OVDate::holdsYears), with the date reader's reason,
    // whatever the size of its counts.  An offset leaves a reserved value (not set, never, the
    // beginning) as it is.
    static bool moveSlotBy(const OVDate& start, const OVDate& end, const OVSlotOffset& offset,
        OVDate& movedStart, OVDate& movedEnd, std::string& reason);
    // The same with an offset for each end: equal ones move the slot whole as above, others
    // move each end as a lone date by its own (an offset of nothing leaves it), and the start
    // may not come after the end either.
    static bool moveSlotBy(const OVDate& start, const OVDate& end, const OVSlotOffset& startOffset,
        const OVSlotOffset& endOffset, OVDate& movedStart, OVDate& movedEnd, std::string& reason);
    // The time date may stand for: where the machine's clock skipped forward (by a skip of any
    // length) and date lies in the time after the skip, where the clock moved a skipped time,
    // that skipped time, shown on the offset the clock had before the change (the same instant);
    // else date itself.  Nothing in a date alone tells a time typed there from one the clock
    // moved there: the caller decides by what its entry shows, a repeat's rule naming the
    // skipped time or a slot whose end the clock moved (endStandsFor).
    static OVDate standsFor(const OVDate& date);
    // The time a slot's end is read as: as it is shown, unless the slot shows that the clock
    // moved it there: an end in the time after a skip, its first instant aside, whose slot's
    // hours on the clock differ from its elapsed length stands for the skipped time
    // (standsFor).  A night 22:00 to 02:30 moved a day onto the spring night ends at 03:30, and
    // moved on a day ends at 02:30 again; a meeting 03:30 to 04:30 after the skip is read as it
    // is shown.
    static OVDate endStandsFor(const OVDate& start, const OVDate& end);
    // date's day and time on a fixed offset that neither skips nor repeats: date itself where it
    // runs on a fixed offset, else its offset in the other daylight-saving state, which the
    // machine's clock does not show then (GMT+0 for Dublin's winter "GMT-1 DST", and the other
    // way round; every offset and half-hour change alike).  A relative date text read over it moves
    // the day and time as they stand on the clock, with no change of the machine's bending them.
    static OVDate steadyOf(const OVDate& date);
    // Seconds since 1970-01-01 00:00 on the clock, as if the clock were universal time: the
    // hours between two of them are the hours between them on the clock.
    std::int64_t wallSeconds() const;

    // The same time of day, days later on the clock.
    OVWallClock plusDays(std::int64_t days) const { return { day + days, second }; }

    // The first instant of the day days after the one date shows, on date's clock, with date's
    // microseconds: the days tile the time line, each as long as its clock makes it.
    static OVDate dayStart(const OVDate& date, std::int64_t days = 0);
};

} // namespace Omvari
