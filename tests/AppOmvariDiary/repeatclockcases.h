// Appointments repeated across the nights the clocks change: the nights, the appointments, and
// where each occurrence's ends belong on the machine's clock.
#pragma once

#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDate/zonescope.h"

#include <cstdio>
#include <string>
#include <vector>

namespace OvRepeatClock {

using namespace Omvari;

// Nuuk: -02:00, and -01:00 from the end of the Saturday before the last Sunday of March (23:00
// skips to 24:00) to the end of the Saturday before the last Sunday of October (24:00 goes back
// to 23:00): the change takes the end of an evening.
constexpr const char* tzNuuk = "<-02>2<-01>,M3.5.0/-1,M10.5.0/0";

// A night the clock changes: the hour it skips or repeats on the day named.
struct ChangeNight
{
    const char* name;
    const char* tz;
    int year, month, day; // the day of the hour, on the clock
    int from, to; // the hour, in minutes into that day
    bool skips; // spring: the clock skips the hour; autumn: it repeats it
};

const ChangeNight changeNights[] = {
    { "Berlin spring", tzBerlin, 2026, 3, 29, 120, 180, true },
    { "Berlin autumn", tzBerlin, 2026, 10, 25, 120, 180, false },
    { "New York spring", tzNewYork, 2026, 3, 8, 120, 180, true },
    { "New York autumn", tzNewYork, 2026, 11, 1, 60, 120, false },
    { "Nuuk spring", tzNuuk, 2026, 3, 28, 23 * 60, 24 * 60, true },
    { "Nuuk autumn", tzNuuk, 2026, 10, 24, 23 * 60, 24 * 60, false },
};

// An appointment by its hours on the clock.
struct Appointment
{
    const char* name;
    int start; // minutes into its first day
    int end; // minutes into its first day, past 24:00 for the next; unused for a month
    bool monthLong; // from the 1st at start to the month's last day at end minutes
    int monthEnd; // a month-long appointment's end, minutes into the last day
};

const Appointment appointments[] = {
    { "an hour at 01:30", 90, 150, false, 0 },
    { "an hour at 02:30", 150, 210, false, 0 },
    { "a shift 22:00 to 06:00", 22 * 60, 30 * 60, false, 0 },
    { "a month, the 1st 09:00 to the last day 17:00", 9 * 60, 0, true, 17 * 60 },
};

const RepeatRule::Unit units[] = { RepeatRule::Day, RepeatRule::Week, RepeatRule::Month };

inline const char* unitName(int unit)
{
    return unit == RepeatRule::Day ? "daily" : unit == RepeatRule::Week ? "weekly" : "monthly";
}

// A day and time on a clock, kept as universal time, which neither skips nor repeats: the
// arithmetic of the expected walls.
inline OVDate wallOn(int year, int month, int day, int minutes)
{
    return OVDate(year, month - 1, day - 1, 0, 0, 0, 0, 0) + OVDuration(minutes * 60);
}

inline std::int64_t wallMinutes(const OVDate& wall)
{
    return wall.toTimeT() / 60;
}

inline std::string wallText(const OVDate& wall)
{
    return wall.format("%Y-%m-%d %H:%M");
}

// The same day and time on the machine's clock.
inline OVDate onMachine(const OVDate& wall)
{
    const OVDateDetails d(wall, 0);
    return OVDate(d.m_year, d.m_month, d.m_dayMonth, d.m_hour, d.m_minute, 0, 0, OVZoneLocal);
}

// The walls of the k-th occurrence of the appointment repeated by unit, the first lying before
// the night: three days before it daily, two weeks weekly, two months monthly.
inline OVDateSlot occurrenceWalls(const ChangeNight& night, const Appointment& a, int unit, int k)
{
    int year = night.year;
    int month = night.month;
    int day = night.day;
    int days = 0;
    if (unit == RepeatRule::Day)
        days = k - 3;
    else if (unit == RepeatRule::Week)
        days = 7 * (k - 2);
    else
        month += k - 2;
    if (a.monthLong) {
        const OVDate start = wallOn(year, month, 1, a.start) + OVDuration(days * 86400);
        const OVDate end = wallOn(year, month + 1, 0, a.monthEnd) + OVDuration(days * 86400);
        return OVDateSlot(start, end);
    }
    // Make Repeat repeats a day past the 28th on each month's last day, each end by itself: a
    // monthly appointment is kept to days every month has.
    const int lastDay = a.end >= 24 * 60 ? 27 : 28;
    if (unit == RepeatRule::Month && day > lastDay)
        day = lastDay;
    const OVDate first = wallOn(year, month, day, 0) + OVDuration(days * 86400);
    return OVDateSlot(first + OVDuration(a.start * 60), first + OVDuration(a.end * 60));
}

// The minutes of the night's hour as walls.
inline OVDateSlot changeHour(const ChangeNight& night)
{
    return OVDateSlot(wallOn(night.year, night.month, night.day, night.from),
        wallOn(night.year, night.month, night.day, night.to));
}

// What an occurrence must show: its ends' days and times on the machine's clock, and its length
// in minutes.  A start the clock skips moves on by the hour and takes its end along; an end the
// clock skips moves on by it.  An occurrence holding the whole hour the clock skips is an hour
// shorter than its hours on the clock, one holding the whole hour it repeats an hour longer; any
// other, one ending in the hour included, is as long as its hours on the clock.
inline std::string expectedOccurrence(const ChangeNight& night, const OVDateSlot& walls)
{
    const OVDateSlot hour = changeHour(night);
    OVDate start = walls.getStart();
    OVDate end = walls.getEnd();
    const auto inHour
        = [&hour](const OVDate& wall) { return wall >= hour.getStart() && wall < hour.getEnd(); };
    if (night.skips && inHour(start)) {
        start = start + OVDuration(3600);
        end = end + OVDuration(3600);
    } else if (night.skips && inHour(end)) {
        end = end + OVDuration(3600);
    }
    std::int64_t minutes = wallMinutes(end) - wallMinutes(start);
    if (start < hour.getStart() && end >= hour.getEnd())
        minutes += night.skips ? -60 : 60;
    return wallText(start) + " to " + wallText(end) + ", " + std::to_string(minutes) + " min";
}

// What an occurrence shows, as expectedOccurrence writes it; an end shown in a code its clock
// has not then is named.
inline std::string shownOccurrence(const OVDateSlot& slot)
{
    std::string text;
    for (const OVDate& date : { slot.getStart(), slot.getEnd() }) {
        OVDate shown = date;
        shown.setTimeZone(OVZoneLocal);
        text += (text.empty() ? "" : " to ") + shown.format("%Y-%m-%d %H:%M");
        if (!isMachineZone(date.getTimeZone(), date.toTimeT()))
            text += " (shown in " + timeZoneName(date.getTimeZone(), 0) + ")";
    }
    const std::int64_t minutes = (slot.getEnd().toTimeT() - slot.getStart().toTimeT()) / 60;
    return text + ", " + std::to_string(minutes) + " min";
}

} // namespace OvRepeatClock
