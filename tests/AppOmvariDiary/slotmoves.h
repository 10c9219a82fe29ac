// Test table: appointments moved onto the nights the clocks change, and what each move keeps.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

namespace OvSlotMoves {

using namespace Omvari;

// A night the clocks change: the day it falls on (on the clock), and the day whose evening
// begins it.  2028, so that every day used lies in the month before too.
struct ChangeNight
{
    const char* name;
    const char* tz; // a rule, or a zone of the machine's zone database
    bool fromZoneData; // tz names a zone of the database
    int month, day; // the change day
    int eve; // the day whose evening the night begins, in days from the change day
    int hoursGained; // -1 in spring, +1 in autumn
};

// Berlin and New York change in the small hours of a Sunday; Nuuk skips, and repeats, the last
// hour of a Saturday evening.
const ChangeNight nights[] = {
    { "Berlin spring", tzBerlin, false, 3, 26, -1, -1 },
    { "Berlin autumn", tzBerlin, false, 10, 29, -1, 1 },
    { "New York spring", tzNewYork, false, 3, 12, -1, -1 },
    { "New York autumn", tzNewYork, false, 11, 5, -1, 1 },
    { "Nuuk spring", "America/Nuuk", true, 3, 25, 0, -1 },
    { "Nuuk autumn", "America/Nuuk", true, 10, 28, 0, 1 },
};

// A move of Postpone: by hours it is elapsed time, otherwise days or months on the clock.
struct Move
{
    const char* name;
    const char* offset; // as the action reads it
    const char* button; // the Postpone dialog's
    int days;
    int months;
    int hours;
};

const Move hourMove = { "an hour", "+1 Hour", "hourButton", 0, 0, 1 };
const Move dayMove = { "a day", "+1 Day", "dayButton", 1, 0, 0 };
const Move weekMove = { "a week", "+1 Week", "weekButton", 7, 0, 0 };
const Move monthMove = { "a month", "+1 Month", "monthButton", 0, 1, 0 };

// The appointments that a move puts on the change night: an hour's meeting from 01:30 and from
// 02:30 of the change day, a 22:00 to 06:00 shift over the night, and one from the first of the
// month to 17:00 on the first of the next.
enum class Kind { Meeting, Shift, MonthLong };

struct Appointment
{
    const char* name;
    Kind kind;
    int hour; // a meeting's start hour
};

const Appointment appointments[] = {
    { "meeting at 01:30", Kind::Meeting, 1 },
    { "meeting at 02:30", Kind::Meeting, 2 },
    { "22:00 to 06:00 shift", Kind::Shift, 0 },
    { "month-long", Kind::MonthLong, 0 },
};

inline OVWallClock wallOf(int year, int month, int day, int hour, int minute)
{
    return { DayNumber::dayOfCivil(year, month - 1, day - 1) - DayNumber::daysBeforeYear(1970),
        hour * 3600 + minute * 60 };
}

// Where an appointment lies after the move, on the clock: its two ends.
inline void targetOf(
    const ChangeNight& night, const Appointment& a, OVWallClock& start, OVWallClock& end)
{
    const int y = 2028;
    if (a.kind == Kind::Meeting) {
        start = wallOf(y, night.month, night.day, a.hour, 30);
        end = wallOf(y, night.month, night.day, a.hour + 1, 30);
    } else if (a.kind == Kind::Shift) {
        start = wallOf(y, night.month, night.day + night.eve, 22, 0);
        end = wallOf(y, night.month, night.day + night.eve + 1, 6, 0);
    } else {
        start = wallOf(y, night.month, 1, 9, 0);
        end = wallOf(y, night.month + 1, 1, 17, 0);
    }
}

// The same day and time a move earlier: days, or the month before on the same day of the month.
inline OVWallClock before(const OVWallClock& wall, const Move& move)
{
    std::int64_t year = 0;
    int month = 0, day = 0;
    DayNumber::civilOfDay(wall.day + DayNumber::daysBeforeYear(1970), year, month, day);
    const std::int64_t moved = DayNumber::dayOfCivil(year, month - move.months, day)
        - DayNumber::daysBeforeYear(1970) - move.days;
    return { moved, wall.second - move.hours * 3600 };
}

// The appointment before the move, its ends on the machine's clock.
inline OVDateSlot originalOf(const ChangeNight& night, const Appointment& a, const Move& move)
{
    OVWallClock start, end;
    targetOf(night, a, start, end);
    OVDate like;
    like.setTimeT(0, OVZoneLocal);
    OVDate placedStart, placedEnd;
    OVWallClock::placeSlot(
        before(start, move), before(end, move), like, like, placedStart, placedEnd);
    return OVDateSlot(placedStart, placedEnd);
}

inline std::string wallText(const OVWallClock& wall)
{
    std::int64_t year = 0;
    int month = 0, day = 0;
    DayNumber::civilOfDay(wall.day + DayNumber::daysBeforeYear(1970), year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", static_cast<int>(year), month + 1,
        day + 1, static_cast<int>(wall.second / 3600), static_cast<int>(wall.second % 3600 / 60));
    return text;
}

inline std::int64_t secondsOf(const OVDate& date)
{
    return OVWallClock::secondsOf(date);
}

// Where the machine's clock shows wall, or, for a time it skips, the time it shows then.
inline std::string shownWall(const OVWallClock& wall)
{
    return wallText(OVWallClock::of(wall.placedOn(OVZoneLocal)));
}

// The moved appointment as stored: moved by hours, both ends that many hours later and its
// length kept; otherwise each end at its time on the new day's clock (a start the clock skips
// moved on as the clock moves it, its end taken along), an hour's meeting an hour long, and a
// shift or the month-long one as long as its hours on the clock with the change's hour gained
// or lost, never the other pass; every end shows the code its clock has at its instant.
inline void expectMoved(const ChangeNight& night, const Appointment& a, const Move& move,
    const OVDateSlot& original, const OVDateSlot& moved)
{
    const OVDate& start = moved.getStart();
    const OVDate& end = moved.getEnd();
    EXPECT_EQ(start.getTimeZone(), localZoneAt(secondsOf(start))) << start.format("%C");
    EXPECT_EQ(end.getTimeZone(), localZoneAt(secondsOf(end))) << end.format("%C");
    const std::int64_t elapsed = secondsOf(end) - secondsOf(start);
    EXPECT_GT(elapsed, 0);
    if (move.hours) {
        EXPECT_EQ(secondsOf(start) - secondsOf(original.getStart()), 3600 * move.hours);
        EXPECT_EQ(secondsOf(end) - secondsOf(original.getEnd()), 3600 * move.hours);
        return;
    }
    OVWallClock targetStart, targetEnd;
    targetOf(night, a, targetStart, targetEnd);
    EXPECT_EQ(wallText(OVWallClock::of(start)), shownWall(targetStart));
    const std::int64_t onClock = targetEnd.wallSeconds() - targetStart.wallSeconds();
    EXPECT_EQ(elapsed, a.kind == Kind::Meeting ? onClock : onClock + 3600 * night.hoursGained);
    const bool bent = shownWall(targetStart) != wallText(targetStart)
        || shownWall(targetEnd) != wallText(targetEnd);
    if (!bent)
        EXPECT_EQ(wallText(OVWallClock::of(end)), wallText(targetEnd));
}

// Runs check for every night, under its zone; a zone the machine's zone database lacks is left
// out.
inline void forEachNight(const std::function<void(const ChangeNight&)>& check)
{
    for (const ChangeNight& night : nights) {
        if (night.fromZoneData && !hasZoneData(night.tz))
            continue;
        SCOPED_TRACE(night.name);
        ZoneScope zone(night.tz);
        check(night);
    }
}

} // namespace OvSlotMoves
