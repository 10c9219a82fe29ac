// Days when the clocks change: working hours, booked work, Postpone Day and repeats on the clock.
// A day is as long as its clock makes it, and an appointment moved or repeated keeps its length.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatkind.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/AppOmvariDiary/actiontestsupport.h"
#include "tests/AppOmvariDiary/repeatclockcases.h"
#include "tests/AppOmvariDiary/schedulefixture.h"
#include "tests/AppOmvariDiary/slotmoves.h"

#include <cstdio>

namespace {

using namespace Omvari;

// Tehran in 2021: daylight saving from Monday 22 March 00:00 to Wednesday 22 September 00:00,
// so Tuesday 21 September repeats 23:00 to 24:00.
constexpr const char* tzTehran = "<+0330>-3:30<+0430>,J81/0,J265/0";

// A change of the clocks and the day it falls on.
struct ClockChange
{
    const char* name;
    const char* tz;
    const char* day; // the day the change falls on, on the clock: "yyyy-mm-dd"
    int minutes; // that day's length
    const char* instant; // the change, in universal time
    const char* into; // a time the change skips or repeats, on the clock
    const char* intoShows; // what the clock shows for it on the change day
};

const ClockChange changes[] = {
    { "Berlin spring", tzBerlin, "2026-03-29", 23 * 60, "2026-03-29 01:00", "02:30", "03:30" },
    { "Berlin autumn", tzBerlin, "2026-10-25", 25 * 60, "2026-10-25 01:00", "02:30", "02:30" },
    { "New York spring", tzNewYork, "2026-03-08", 23 * 60, "2026-03-08 07:00", "02:30", "03:30" },
    { "New York autumn", tzNewYork, "2026-11-01", 25 * 60, "2026-11-01 06:00", "01:30", "01:30" },
    { "Sydney autumn", tzSydney, "2026-04-05", 25 * 60, "2026-04-04 16:00", "02:30", "02:30" },
    { "Sydney spring", tzSydney, "2026-10-04", 23 * 60, "2026-10-03 16:00", "02:30", "03:30" },
    { "Tehran spring", tzTehran, "2021-03-22", 23 * 60, "2021-03-21 20:30", "00:30", "01:30" },
    { "Tehran autumn", tzTehran, "2021-09-21", 25 * 60, "2021-09-21 19:30", "23:30", "23:30" },
    { "Lord Howe autumn", tzLordHowe, "2026-04-05", 1470, "2026-04-04 15:00", "01:45", "01:45" },
    { "Lord Howe spring", tzLordHowe, "2026-10-04", 1410, "2026-10-03 15:30", "02:15", "02:45" },
};

// The date "yyyy-mm-dd hh:mm" names, days later, on zone's clock (0 universal time).
OVDate dateAt(const std::string& text, int zone, int days = 0)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute);
    return OVDate(year, month - 1, day - 1 + days, hour, minute, 0, 0, zone);
}

// The change day, days later, at a time of day on the machine's clock.
OVDate onDay(const ClockChange& change, int days, const std::string& time)
{
    return dateAt(std::string(change.day) + " " + time, OVZoneLocal, days);
}

// "dd" of the change day, days later.
std::string dayOfMonth(const ClockChange& change, int days)
{
    return dateAt(change.day, 0, days).format("%d");
}

// A date as the machine's clock shows it.
std::string wall(const OVDate& date, const char* format = "%Y-%m-%d %H:%M")
{
    OVDate shown = date;
    shown.setTimeZone(OVZoneLocal);
    return shown.format(format);
}

// The slots of a set on the machine's clock as "dd.hh:mm-dd.hh:mm ...".
std::string wallSlots(const OVDateSet* set)
{
    std::string text;
    for (int i = 0; set && i < set->size(); ++i) {
        const OVDateSlot& slot = set->getEntry(i)->getSlot();
        text += (text.empty() ? "" : " ") + wall(slot.getStart(), "%d.%H:%M") + "-"
            + wall(slot.getEnd(), "%d.%H:%M");
    }
    return text;
}

std::int64_t minutesOf(const OVDateSlot& slot)
{
    return (slot.getEnd().toTimeT() - slot.getStart().toTimeT()) / 60;
}

// A slot as its dates show it, "yyyy-mm-dd hh:mm to hh:mm": an end kept an hour after its start
// shows the clock's time then, not the start's offset carried past the change.
std::string shown(const OVDateSlot& slot)
{
    return slot.getStart().format("%Y-%m-%d %H:%M to ") + slot.getEnd().format("%H:%M");
}

class ClockChangeDays : public ScheduleTest::ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        m_alice = addResource("Alice");
        ASSERT_NE(m_alice, nullptr);
    }

    // A day type of Alice's calendar with one slot of work, from and to in hours; its id.
    int addDayType(const std::string& name, int from, int to)
    {
        auto* dayType = new DayType();
        dayType->setName(name);
        if (from < to)
            dayType->addEntry(new DayTypeEntry(from * 3600, to * 3600, m_work->getId(), ""));
        m_alice->editCalendar().addDayType(dayType);
        return dayType->getId();
    }
    // Alice works the day type on the weekday given, or every day, and on no other.
    void workOn(int dayType, int weekday = -1)
    {
        const int off = addDayType("Off", 0, 0);
        for (int w = 0; w < 7; ++w)
            m_alice->editCalendar().setStandardDay(w, weekday < 0 || w == weekday ? dayType : off);
    }
    // Alice's working time from the day before the change to the day after, on the clock.
    const OVDateSet* availability(const ClockChange& change)
    {
        EXPECT_EQ(m_alice->calculateAvailability(onDay(change, -1, "00:00"),
                      onDay(change, 1, "23:00"), m_plan->editCalendar(), m_plan.get()),
            OVErrC_ok);
        return m_alice->getAvailability().findSet("Work");
    }

    Resource* m_alice = nullptr;
};

// A calendar of 08:00 to 17:00 every day gives those hours on the clock on the change day and the
// days either side, and the scheduler books its work there: adding the slot's seconds to the
// day's midnight would move the change day's hours by the change.
TEST_F(ClockChangeDays, WorkingHoursStayOnTheWallClock)
{
    for (const ClockChange& change : changes) {
        SCOPED_TRACE(change.name);
        ZoneScope zone(change.tz);
        m_alice->editCalendar().reset(false);
        workOn(addDayType("Every Day", 8, 17));
        std::string hours;
        for (int days = -1; days <= 1; ++days)
            hours += (days < 0 ? "" : " ") + dayOfMonth(change, days) + ".08:00-"
                + dayOfMonth(change, days) + ".17:00";
        EXPECT_EQ(wallSlots(availability(change)), hours);

        OVClock::setFixed(onDay(change, -1, "00:00").toTimeT() * 1000000);
        DiaryEntry* task = addTask(std::string("Work ") + change.name, 27, m_alice);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        EXPECT_EQ(wallSlots(&predicted(task)), hours);
        task->getTime()->setCompletion(100); // leaves Alice's time to the next case
    }
}

// A calendar of 00:00 to 24:00 on the change day alone gives that day as long as the clock makes
// it, from its first instant to the next day's, and no more.
TEST_F(ClockChangeDays, AWholeDayIsAsLongAsTheClockMakesIt)
{
    for (const ClockChange& change : changes) {
        SCOPED_TRACE(change.name);
        ZoneScope zone(change.tz);
        m_alice->editCalendar().reset(false);
        workOn(addDayType("All Day", 0, 24), OVDateDetails(onDay(change, 0, "12:00"), 0).m_dayWeek);
        const OVDateSet* work = availability(change);
        // Where the change skips midnight, the day begins when the clock moves on.
        EXPECT_EQ(wallSlots(work),
            wall(onDay(change, 0, "00:00"), "%d.%H:%M-") + dayOfMonth(change, 1) + ".00:00");
        ASSERT_TRUE(work && work->size() == 1);
        EXPECT_EQ(minutesOf(work->getEntry(0)->getSlot()), change.minutes);
    }
}

class ClockChangeEntries : public OvActionTest::ActionPlan
{
protected:
    // A new appointment of an hour from start, its end on the machine's clock; its id.
    int appointment(const OVDate& start)
    {
        const int id = add("Meeting", -1, 'A');
        at(id).getSpent()->setDate(OVDateSlot(start, OVWallClock::after(start, OVDuration(3600))));
        EXPECT_EQ(plan.commitTransaction("Appointment"), OVErrC_ok);
        return id;
    }
    // Postpone Day, or Postpone by the offset given for both ends.
    int postpone(int id, const std::string& offset)
    {
        const std::string action = offset.empty() ? "PostponeDay" : "Postpone";
        auto param = record({ { id, -1 } });
        param->setFromAction(action, offset, offset, "", "");
        return mgr.doAction(action, param.get(), "");
    }
    // Makes the entry repeat: by rule at both ends, as a reminder that leaves its owner free (no
    // scheduler books around its occurrences), or where rule is null by Make Repeat's rules of
    // unit.
    void makeRepeat(int id, const char* rule, int unit)
    {
        if (rule) {
            at(id).getProps()->setTimeType(DiaryId::Free);
            at(id).getRepeat()->setRepeating(true);
            at(id).getRepeat()->setStartRepeat(rule);
            at(id).getRepeat()->setDueRepeat(rule);
        } else {
            RepeatRule::Choice choice;
            choice.unit = unit;
            RepeatRule::compose(at(id), choice).applyTo(at(id));
        }
    }
    // The plan written in full and read back.
    void saveAndReopen()
    {
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
    }
};

// Postpone Day, and Postpone by a week, move an hour's appointment into and out of each change:
// its start keeps its time on the clock (one the change skips moved on as the clock moves it, its
// end taken along) and its end its own time, so that it keeps its hours on the clock: an hour into
// a change, and out of one the hours between the times its ends stand for (an end the clock moved
// out of a skipped hour read as that hour's time; none, where it ran from one pass of a repeated
// hour to the other, keeps its hour), saved and read back.
TEST_F(ClockChangeEntries, PostponeKeepsAnAppointmentsLength)
{
    for (const ClockChange& change : changes) {
        SCOPED_TRACE(change.name);
        ZoneScope zone(change.tz);
        OVDate outOf = dateAt(change.instant, 0) - OVDuration(1800);
        outOf.setTimeZone(OVZoneLocal);
        const std::string into = wall(onDay(change, 0, "00:00"), "%Y-%m-%d ") + change.intoShows;
        const struct
        {
            const char* way;
            const char* offset; // empty for Postpone Day
            OVDate start;
            std::string shows; // the new start on the clock
        } moves[] = {
            { "a day into", "", onDay(change, -1, change.into), into },
            { "a day out of", "", outOf, wall(dateAt(wall(outOf), OVZoneLocal, 1)) },
            { "a week into", "+1 Week", onDay(change, -7, change.into), into },
            { "a week out of", "+1 Week", outOf, wall(dateAt(wall(outOf), OVZoneLocal, 7)) },
        };
        for (const auto& move : moves) {
            SCOPED_TRACE(move.way);
            const int id = appointment(move.start);
            const OVDateSlot was = at(id).getSpent()->getDate();
            // An end the clock moved out of a skipped hour is read as the time it stands for.
            const std::int64_t onClock
                = OVWallClock::of(OVWallClock::standsFor(was.getEnd())).wallSeconds()
                - OVWallClock::of(was.getStart()).wallSeconds();
            ASSERT_EQ(postpone(id, move.offset), OVErrC_ok);
            saveAndReopen();
            const OVDateSlot slot = at(id).getSpent()->getDate();
            EXPECT_EQ(wall(slot.getStart()), move.shows);
            EXPECT_EQ(minutesOf(slot), onClock > 0 ? onClock / 60 : 60);
            EXPECT_EQ(shown(slot), wall(slot.getStart()) + " to " + wall(slot.getEnd(), "%H:%M"));
        }
    }
}

// Postpone Day, and Postpone by an hour, a week or a month, put each appointment onto each change
// night: by days each end is at its own time on that night's clock (a shift 22:00 to 06:00,
// seven or nine hours long), by an hour both ends move an hour, never leaving an appointment of
// no length or an hour too long; every end shows its clock's code, saved and read back.
TEST_F(ClockChangeEntries, PostponePutsEachEndAtItsTimeOnTheClock)
{
    using namespace OvSlotMoves;
    for (const Move& move : { dayMove, hourMove, weekMove, monthMove }) {
        SCOPED_TRACE(move.name);
        forEachNight([&](const ChangeNight& night) {
            std::vector<std::pair<int, OVDateSlot>> moved;
            for (const Appointment& a : appointments) {
                const int id = add(a.name, -1, 'A');
                const OVDateSlot original = originalOf(night, a, move);
                at(id).getSpent()->setDate(original);
                ASSERT_EQ(plan.commitTransaction("Appointment"), OVErrC_ok);
                ASSERT_EQ(postpone(id, move.days == 1 ? "" : move.offset), OVErrC_ok);
                moved.emplace_back(id, original);
            }
            saveAndReopen();
            for (std::size_t i = 0; i < moved.size(); ++i) {
                SCOPED_TRACE(appointments[i].name);
                expectMoved(night, appointments[i], move, moved[i].second,
                    at(moved[i].first).getSpent()->getDate());
            }
        });
    }
}

// A night the clocks change, and a time its change skips (spring) or repeats (autumn).
struct MoveNight
{
    const char* name;
    const char* tz;
    const char* day; // the change day, on the clock
    const char* into; // "hh:mm" skipped or repeated that night
};

const MoveNight moveNights[] = {
    { "Berlin spring", tzBerlin, "2026-03-29", "02:30" },
    { "Berlin autumn", tzBerlin, "2026-10-25", "02:30" },
    { "New York spring", tzNewYork, "2026-03-08", "02:30" },
    { "New York autumn", tzNewYork, "2026-11-01", "01:30" },
    { "Dublin spring", tzDublin, "2026-03-29", "01:30" },
    { "Dublin autumn", tzDublin, "2026-10-25", "01:30" },
    { "Lord Howe spring", tzLordHowe, "2026-10-04", "02:15" },
    { "Lord Howe autumn", tzLordHowe, "2026-04-05", "01:45" },
};

// Postpone Day, a typed "+1 Day" and Postpone Day again, one after the other, move a meeting
// of an hour at 01:30, a 22:00 to 06:00 shift, a two-day and a month-long appointment over each
// change night, an end of each on the time the night skips or repeats: after each move each end
// is where placing its first day and time that many days later puts it on the clock (an end out
// of a skipped hour back at its time the next day, not drifting on by the change), saved and
// read back after the last.  A meeting that the clock moved whole out of a skipped hour shows
// nothing of that move: it moves on from the hours it shows.
TEST_F(ClockChangeEntries, ThreeMovesInARowKeepEachEndOnTheClock)
{
    for (const MoveNight& night : moveNights) {
        SCOPED_TRACE(night.name);
        ZoneScope zone(night.tz);
        const OVDate changeDay = dateAt(std::string(night.day) + " 00:00", OVZoneLocal);
        const std::int64_t day = OVWallClock::of(changeDay).day;
        const auto wallAt = [](std::int64_t d, const char* time) {
            int hour = 0, minute = 0;
            std::sscanf(time, "%d:%d", &hour, &minute);
            return OVWallClock { d, hour * 3600 + minute * 60 };
        };
        const struct
        {
            const char* name;
            OVWallClock start;
            OVWallClock end;
        } kinds[] = {
            { "meeting at 01:30", wallAt(day - 1, "01:30"), wallAt(day - 1, "02:30") },
            { "meeting on the change", wallAt(day - 1, night.into), wallAt(day - 1, "04:00") },
            { "shift", wallAt(day - 2, "22:00"), wallAt(day - 1, "06:00") },
            { "two days", wallAt(day - 3, night.into), wallAt(day - 1, night.into) },
            { "a month", wallAt(day - 31, "09:00"), wallAt(day - 1, night.into) },
        };
        OVDate like;
        like.setTimeT(OVWallClock::secondsOf(changeDay), OVZoneLocal);
        std::vector<int> ids;
        for (const auto& kind : kinds) {
            OVDate start, end;
            OVWallClock::placeSlot(kind.start, kind.end, like, like, start, end);
            ids.push_back(add(kind.name, -1, 'A'));
            at(ids.back()).getSpent()->setDate(OVDateSlot(start, end));
        }
        ASSERT_EQ(plan.commitTransaction("Appointments"), OVErrC_ok);
        const char* const offsets[] = { "", "+1 Day", "" };
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            for (const int id : ids)
                ASSERT_EQ(postpone(id, offsets[step - 1]), OVErrC_ok);
            if (step == 3)
                saveAndReopen();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                SCOPED_TRACE(kinds[i].name);
                OVDate start, end;
                OVWallClock::placeSlot(
                    kinds[i].start.plusDays(1), kinds[i].end.plusDays(1), like, like, start, end);
                // A start the clock moved on took its end along: the slot moves on from there.
                const bool shownWalls = step > 1
                    && OVWallClock::of(start).wallSeconds()
                        != kinds[i].start.plusDays(1).wallSeconds();
                const OVWallClock startWall
                    = shownWalls ? OVWallClock::of(start) : kinds[i].start.plusDays(1);
                const OVWallClock endWall
                    = shownWalls ? OVWallClock::of(end) : kinds[i].end.plusDays(1);
                OVWallClock::placeSlot(startWall.plusDays(step - 1), endWall.plusDays(step - 1),
                    like, like, start, end);
                const OVDateSlot slot = at(ids[i]).getSpent()->getDate();
                EXPECT_EQ(shown(slot), shown(OVDateSlot(start, end)));
                EXPECT_EQ(slot.getStart(), start) << slot.getStart().format("%C %Z");
                EXPECT_EQ(slot.getEnd(), end) << slot.getEnd().format("%C %Z");
            }
        }
    }
}

// Postpone by a typed offset moves by its parts: hours are elapsed time and days days on the
// clock, both where both are named; an offset of nothing stores nothing, a date in the repeated
// hour keeping its pass; a move that would put the start after the end is refused with why and
// stores nothing.  Saved and read back.
TEST_F(ClockChangeEntries, PostponeByAnOffsetMovesByItsParts)
{
    const struct
    {
        const char* name;
        const char* tz;
        OVDate start; // of an hour's appointment, or of a shift to 06:00 the next day
        bool shift;
        const char* startText;
        const char* endText;
        const char* shown; // the slot after, on the clock with its codes; empty: refused
    } cases[] = {
        { "nothing, first pass", tzNewYork, OVDate(2026, 10, 0, 5, 30, 0, 0, 0), false, "+0 Days",
            "+0 Days", "2026-11-01 01:30 GMT-05 DST to 01:30 GMT-05" },
        { "there and back", tzNewYork, OVDate(2026, 10, 0, 5, 30, 0, 0, 0), false, "+1 Day +-1 Day",
            "+1 Day +-1 Day", "2026-11-01 01:30 GMT-05 DST to 01:30 GMT-05" },
        { "24 hours", tzBerlin, OVDate(2026, 2, 27, 9, 0, 0, 0, 0), false, "+24 Hours", "+24 Hours",
            "2026-03-29 11:00 GMT+01 DST to 12:00 GMT+01 DST" },
        { "a day and an hour", tzBerlin, OVDate(2026, 2, 27, 9, 0, 0, 0, 0), false,
            "+1 Day +1 Hour", "+1 Day +1 Hour", "2026-03-29 11:00 GMT+01 DST to 12:00 GMT+01 DST" },
        { "a day, by hours", tzBerlin, OVDate(2026, 2, 27, 9, 0, 0, 0, 0), false, "+1 Day",
            "+1 Day", "2026-03-29 10:00 GMT+01 DST to 11:00 GMT+01 DST" },
        { "a week back", tzDublin, OVDate(2026, 3, 3, 21, 0, 0, 0, 0), true, "+-1 Week", "+-1 Week",
            "2026-03-28 22:00 GMT-01 DST to 06:00 GMT+01" },
        { "start past its end", tzBerlin, OVDate(2026, 2, 27, 21, 0, 0, 0, 0), true, "+1 Day", "",
            "" },
        { "end before its start", tzBerlin, OVDate(2026, 2, 27, 21, 0, 0, 0, 0), true, "",
            "+-1 Day", "" },
    };
    std::vector<std::pair<int, OVDateSlot>> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneScope zone(c.tz);
        OVDate start = c.start;
        start.setTimeZone(OVZoneLocal);
        OVDate end = OVWallClock::after(start, OVDuration(3600));
        if (c.shift) {
            OVWallClock endWall = OVWallClock::of(start);
            endWall = { endWall.day + 1, 6 * 3600 };
            end = endWall.placedLike(start);
        }
        const int id = add(c.name, -1, 'A');
        at(id).getSpent()->setDate(OVDateSlot(start, end));
        ASSERT_EQ(plan.commitTransaction("Appointment"), OVErrC_ok);
        const OVDateSlot was = at(id).getSpent()->getDate();
        auto param = record({ { id, -1 } });
        param->setFromAction("Postpone", c.startText, c.endText, "", "");
        const int result = mgr.doAction("Postpone", param.get(), "");
        const OVDateSlot slot = at(id).getSpent()->getDate();
        if (*c.shown) {
            EXPECT_EQ(result, OVErrC_ok);
            EXPECT_EQ(
                slot.getStart().format("%Y-%m-%d %H:%M %Z to ") + slot.getEnd().format("%H:%M %Z"),
                c.shown);
        } else {
            EXPECT_NE(result, OVErrC_ok);
            EXPECT_TRUE(OVError::instance()->hasPendingError());
            while (OVError::instance()->hasPendingError())
                OVError::instance()->popPendingError();
            EXPECT_EQ(slot.getStart(), was.getStart());
            EXPECT_EQ(slot.getEnd(), was.getEnd());
        }
        made.emplace_back(id, slot);
    }
    saveAndReopen();
    for (const auto& [id, slot] : made) {
        EXPECT_EQ(at(id).getSpent()->getDate().getStart(), slot.getStart());
        EXPECT_EQ(at(id).getSpent()->getDate().getEnd(), slot.getEnd());
    }
}

// A daily appointment of an hour, its rules composed as the repeat dialog composes them, is an
// hour long on every day around the change, at its time on the clock (on the change day, where
// the clock moves a skipped time).
TEST_F(ClockChangeEntries, ARepeatingAppointmentKeepsItsLengthEveryDay)
{
    for (const ClockChange& change : changes) {
        SCOPED_TRACE(change.name);
        ZoneScope zone(change.tz);
        const int id = appointment(onDay(change, -3, change.into));
        RepeatRule::compose(at(id), RepeatRule::Choice()).applyTo(at(id));
        EntryRepeat* repeat = at(id).getRepeat();
        ASSERT_EQ(repeat->buildSlots(onDay(change, 3, "00:00"), RepeatAppointments,
                      EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        std::vector<std::string> starts;
        for (const OVDateSlot& slot : repeat->getSlotCache()) {
            starts.push_back(wall(slot.getStart()));
            EXPECT_EQ(minutesOf(slot), 60) << starts.back();
            EXPECT_EQ(shown(slot), starts.back() + " to " + wall(slot.getEnd(), "%H:%M"));
        }
        std::vector<std::string> expected;
        for (int days = -3; days <= 2; ++days)
            expected.push_back(wall(onDay(change, days, "00:00"), "%Y-%m-%d ")
                + (days == 0 ? change.intoShows : change.into));
        EXPECT_EQ(starts, expected);
    }
}

// A time shown in the time after a spring skip moves on as it is shown: a due typed there, a due
// the clock moved there out of the skipped time and an hour's meeting there stay at that time
// by Postpone Day, then by Postpone "+1 Week", and a daily meeting and a weekly task completed
// step on from it; only an end its slot shows the clock moved (a night booked to the skipped
// time, as long on the clock as the night before) is read as the skipped time again.  Saved and
// read back.
TEST_F(ClockChangeEntries, ATimeShownAfterASkipMovesOnAsShown)
{
    for (const ClockChange& change : changes) {
        if (std::string(change.into) == change.intoShows)
            continue;
        SCOPED_TRACE(change.name);
        ZoneScope zone(change.tz);
        const auto taskDue = [this](const OVDate& due) {
            const int id = add("Report");
            at(id).getTime()->setDue(due);
            EXPECT_EQ(plan.commitTransaction("Task"), OVErrC_ok);
            return id;
        };
        const int typed = taskDue(onDay(change, 0, change.intoShows));
        const int movedThere = taskDue(onDay(change, -1, change.into));
        const int meeting = appointment(onDay(change, 0, change.intoShows));
        const int night = add("Night", -1, 'A');
        at(night).getSpent()->setDate(
            OVDateSlot(onDay(change, -2, "22:00"), onDay(change, -1, change.into)));
        ASSERT_EQ(postpone(movedThere, ""), OVErrC_ok);
        ASSERT_EQ(postpone(night, ""), OVErrC_ok);
        ASSERT_EQ(wall(at(movedThere).getTime()->getOwnDue()),
            wall(onDay(change, 0, "00:00"), "%Y-%m-%d ") + change.intoShows);
        ASSERT_EQ(wall(at(night).getSpent()->getDate().getEnd()),
            wall(onDay(change, 0, "00:00"), "%Y-%m-%d ") + change.intoShows);

        const auto day = [&change](int days, const char* time) {
            return wall(onDay(change, days, "00:00"), "%Y-%m-%d ") + time;
        };
        const auto check = [&](int days) {
            SCOPED_TRACE(days);
            EXPECT_EQ(wall(at(typed).getTime()->getOwnDue()), day(days, change.intoShows));
            EXPECT_EQ(wall(at(movedThere).getTime()->getOwnDue()), day(days, change.intoShows));
            const OVDateSlot slot = at(meeting).getSpent()->getDate();
            EXPECT_EQ(shown(slot), wall(slot.getStart()) + " to " + wall(slot.getEnd(), "%H:%M"));
            EXPECT_EQ(wall(slot.getStart()), day(days, change.intoShows));
            EXPECT_EQ(minutesOf(slot), 60);
            EXPECT_EQ(wall(at(night).getSpent()->getDate().getEnd()), day(days, change.into));
        };
        for (const int id : { typed, movedThere, meeting, night })
            ASSERT_EQ(postpone(id, ""), OVErrC_ok);
        check(1);
        for (const int id : { typed, movedThere, meeting, night })
            ASSERT_EQ(postpone(id, "+1 Week"), OVErrC_ok);
        saveAndReopen();
        check(8);

        const int daily = appointment(onDay(change, 0, change.intoShows));
        RepeatRule::compose(at(daily), RepeatRule::Choice()).applyTo(at(daily));
        const int weekly = taskDue(onDay(change, 0, change.intoShows));
        RepeatRule::Choice everyWeek;
        everyWeek.unit = RepeatRule::Week;
        RepeatRule::compose(at(weekly), everyWeek).applyTo(at(weekly));
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        EntryRepeat* repeat = at(daily).getRepeat();
        ASSERT_EQ(repeat->buildSlots(onDay(change, 3, "00:00"), RepeatAppointments,
                      EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        std::vector<std::string> starts;
        for (const OVDateSlot& slot : repeat->getSlotCache())
            starts.push_back(wall(slot.getStart()));
        EXPECT_EQ(starts,
            (std::vector<std::string> {
                day(0, change.intoShows), day(1, change.intoShows), day(2, change.intoShows) }));
        OVClock::setFixed(onDay(change, -1, "12:00").toTimeT() * 1000000);
        ASSERT_EQ(run("Complete", { { weekly, -1 } }), OVErrC_ok);
        EXPECT_EQ(wall(at(weekly).getTime()->getOwnDue()), day(7, change.intoShows));
    }

    // A skip of a whole day: Samoa left out 30 December 2011.  A night to 02:00 moved onto it
    // ends on the 31st, and moved on a week ends at 02:00 after the night again.
    if (!hasZoneData("Pacific/Apia"))
        return;
    ZoneScope samoa("Pacific/Apia");
    const int night = add("Night", -1, 'A');
    at(night).getSpent()->setDate(OVDateSlot(
        dateAt("2011-12-28 22:00", OVZoneLocal), dateAt("2011-12-29 02:00", OVZoneLocal)));
    ASSERT_EQ(plan.commitTransaction("Night"), OVErrC_ok);
    ASSERT_EQ(postpone(night, ""), OVErrC_ok);
    EXPECT_EQ(wall(at(night).getSpent()->getDate().getEnd()), "2011-12-31 02:00");
    ASSERT_EQ(postpone(night, "+1 Week"), OVErrC_ok);
    saveAndReopen();
    const OVDateSlot slot = at(night).getSpent()->getDate();
    EXPECT_EQ(wall(slot.getStart()) + " to " + wall(slot.getEnd()),
        "2012-01-05 22:00 to 2012-01-06 02:00");
}

// Complete, five times in a row, of an hour's meeting at 01:30 or 02:30, a shift from 22:00 to
// 06:00 and a month-long appointment repeating daily, weekly or monthly by Make Repeat's rules,
// in Berlin, New York and Nuuk around both changes: each time saved and read back, the
// appointment is its next occurrence, its ends where their own rules put them on the clock, as
// long as its hours there (7 or 9 hours only for the shift over the change), in the clock's code.
TEST_F(ClockChangeEntries, CompleteStepsEachEndByItsOwnRule)
{
    using namespace OvRepeatClock;
    for (const ChangeNight& night : changeNights) {
        SCOPED_TRACE(night.name);
        ZoneScope zone(night.tz);
        struct Made
        {
            const Appointment* appointment;
            int unit;
            int id;
            std::vector<std::string> completed;
        };
        std::vector<Made> made;
        // Before every first occurrence: each Complete moves its appointment on by one.
        OVClock::setFixed(
            (wallOn(night.year, night.month - 3, 1, 0).toTimeT() - 7 * 86400) * 1000000);
        for (const Appointment& a : appointments) {
            for (const int unit : units) {
                const OVDateSlot first = occurrenceWalls(night, a, unit, 0);
                const int id = add("Meeting", -1, 'A');
                at(id).getSpent()->setDate(
                    OVDateSlot(onMachine(first.getStart()), onMachine(first.getEnd())));
                RepeatRule::Choice choice;
                choice.unit = unit;
                RepeatRule::compose(at(id), choice).applyTo(at(id));
                ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
                made.push_back({ &a, unit, id, {} });
            }
        }
        std::vector<std::pair<int, int>> selection;
        for (const Made& m : made)
            selection.emplace_back(m.id, -1);
        for (int k = 1; k <= 5; ++k) {
            ASSERT_EQ(run("Complete", selection), OVErrC_ok);
            saveAndReopen();
            for (Made& m : made)
                m.completed.push_back(shownOccurrence(at(m.id).getSpent()->getDate()));
        }
        for (const Made& m : made) {
            SCOPED_TRACE(std::string(m.appointment->name) + ", " + unitName(m.unit));
            std::vector<std::string> expected;
            for (int k = 1; k <= 5; ++k)
                expected.push_back(
                    expectedOccurrence(night, occurrenceWalls(night, *m.appointment, m.unit, k)));
            EXPECT_EQ(m.completed, expected);
        }
        // The next night begins with a plan of its own appointments.
        for (const Made& m : made)
            ASSERT_EQ(plan.deleteObject(m.id, "Delete Entry"), OVErrC_ok);
    }
}

// In Nuuk the clock skips the last hour of the Saturday before the last Sunday of March: a daily
// meeting at 23:30 is at 00:30 that night, and still at 23:30 on the Sunday, every day of March
// and April having its meeting, both as its occurrences and as Complete walks it, saved and read
// back every week.
TEST_F(ClockChangeEntries, ADailyEveningMeetingKeepsEveryDayWhereTheEveningIsSkipped)
{
    using namespace OvRepeatClock;
    ZoneScope zone(tzNuuk);
    OVClock::setFixed(wallOn(2026, 2, 27, 0).toTimeT() * 1000000);
    std::vector<std::string> expected;
    for (int day = 0; day < 61; ++day) {
        const OVDate wall = wallOn(2026, 3, 1 + day, 23 * 60 + 30);
        expected.push_back(day == 27 ? "2026-03-29 00:30" : wallText(wall));
    }
    const int id = add("Meeting", -1, 'A');
    at(id).getSpent()->setDate(
        OVDateSlot(onMachine(wallOn(2026, 3, 1, 23 * 60 + 30)), onMachine(wallOn(2026, 3, 2, 30))));
    RepeatRule::compose(at(id), RepeatRule::Choice()).applyTo(at(id));
    ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
    saveAndReopen();
    ASSERT_EQ(at(id).getRepeat()->buildSlots(onMachine(wallOn(2026, 4, 30, 23 * 60 + 45)),
                  RepeatAppointments, EntryRepeat::SlotCache::Rebuild),
        OVErrC_ok);
    std::vector<std::string> occurrences;
    for (const OVDateSlot& slot : at(id).getRepeat()->getSlotCache())
        occurrences.push_back(wall(slot.getStart()));
    EXPECT_EQ(occurrences, expected);

    std::vector<std::string> walked { wall(at(id).getSpent()->getDate().getStart()) };
    for (std::size_t k = 1; k < expected.size(); ++k) {
        ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
        if (k % 7 == 0)
            saveAndReopen();
        walked.push_back(wall(at(id).getSpent()->getDate().getStart()));
    }
    EXPECT_EQ(walked, expected);
}

// A weekly task starting Monday 4 January 2027 at 09:00 on the machine's clock and due at 17:00
// GMT+05, completed ahead of its start and when overdue: each date steps by its own rule on its
// own clock, the start to 09:00 on the machine's, the due to 17:00 GMT+05, saved and read back.
TEST_F(ClockChangeEntries, CompleteStepsEachDateOnItsOwnClock)
{
    const int gmtPlus5 = makeTimeZoneCode(5 * 3600, false, false);
    const struct
    {
        const char* when;
        OVDate now;
    } moments[] = {
        { "ahead", OVDate(2027, 0, 0, 12, 0, 0, 0, 0) },
        { "overdue", OVDate(2027, 0, 5, 12, 0, 0, 0, 0) },
    };
    for (const char* tz : { tzBerlin, tzNewYork }) {
        SCOPED_TRACE(tz);
        ZoneScope zone(tz);
        for (const auto& moment : moments) {
            SCOPED_TRACE(moment.when);
            OVClock::setFixed(moment.now.toTimeT() * 1000000);
            const int id = add("Report");
            at(id).getTime()->setStartAfter(OVDate(2027, 0, 3, 9, 0, 0, 0, OVZoneLocal));
            at(id).getTime()->setDue(OVDate(2027, 0, 3, 17, 0, 0, 0, gmtPlus5));
            RepeatRule::Choice weekly;
            weekly.unit = RepeatRule::Week;
            RepeatRule::compose(at(id), weekly).applyTo(at(id));
            ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
            ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
            saveAndReopen();
            const OVDate start = at(id).getTime()->getOwnStartAfter();
            const OVDate due = at(id).getTime()->getOwnDue();
            EXPECT_EQ(start.format("%Y-%m-%d %H:%M"), "2027-01-11 09:00");
            EXPECT_TRUE(isMachineZone(start.getTimeZone(), start.toTimeT()));
            EXPECT_EQ(due.format("%Y-%m-%d %H:%M"), "2027-01-11 17:00");
            EXPECT_EQ(due.getTimeZone(), gmtPlus5);
        }
    }
}

// An appointment completed long after its occurrence moves to the first one that starts after
// now, however many lie between: every minute completed 104 days late (across the spring
// change), yearly a year late; saved and read back.
TEST_F(ClockChangeEntries, CompleteMovesALateRepeatToItsFirstOccurrenceAfterNow)
{
    ZoneScope zone(tzBerlin);
    const struct
    {
        const char* name;
        const char* rule; // of both ends; null: Make Repeat's yearly rules
        int daysLate;
        const char* expected;
    } cases[] = {
        { "every minute, 104 days late", "+1 Minute", 104, "2026-04-19 10:01 to 10:02" },
        { "yearly, a year late", nullptr, 365, "2028-01-05 10:00 to 10:01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OVClock::setFixed(OVDate(2026, 0, 3, 12, 0, 0, 0, 0).toTimeT() * 1000000);
        const int id = add("Meeting", -1, 'A');
        at(id).getSpent()->setDate(OVDateSlot(OVDate(2026, 0, 4, 10, 0, 0, 0, OVZoneLocal),
            OVDate(2026, 0, 4, 10, 1, 0, 0, OVZoneLocal)));
        makeRepeat(id, c.rule, RepeatRule::Year);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        OVClock::setFixed(
            OVDate(2026, 0, 4 + c.daysLate, 10, 0, 30, 0, OVZoneLocal).toTimeT() * 1000000);
        ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
        saveAndReopen();
        EXPECT_EQ(shown(at(id).getSpent()->getDate()), c.expected);
        EXPECT_EQ(at(id).getTime()->getCompletion(), 0.0);
    }
}

// An appointment begun in summer and completed in winter, just before an occurrence, moves to that
// occurrence: the walk passes the months between at once on a clock that kept summer's offset,
// which shows each winter occurrence an hour before it comes, and must stop short of now by more
// than that.  Daily a day late, weekly six days late and every quarter hour a day late; saved and
// read back.
TEST_F(ClockChangeEntries, CompleteInWinterOfARepeatBegunInSummerLandsOnTheOccurrenceAfterNow)
{
    ZoneScope zone(tzBerlin);
    const struct
    {
        const char* name;
        int unit; // Make Repeat's unit; -1 for rule
        const char* rule; // of both ends
        int minutes; // the appointment's length
        int nowMinute; // completed on Thursday 10 December at 09:nowMinute
        const char* expected;
    } cases[] = {
        { "daily, a day late", RepeatRule::Day, nullptr, 60, 30, "2026-12-10 10:00 to 11:00" },
        { "weekly, six days late", RepeatRule::Week, nullptr, 60, 30, "2026-12-10 10:00 to 11:00" },
        { "every quarter hour, a day late", -1, "+15 Minutes", 1, 50, "2026-12-10 10:00 to 10:01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OVClock::setFixed(OVDate(2026, 6, 0, 12, 0, 0, 0, OVZoneLocal).toTimeT() * 1000000);
        const int id = add("Meeting", -1, 'A');
        // Thursday 2 July.
        at(id).getSpent()->setDate(OVDateSlot(OVDate(2026, 6, 1, 10, 0, 0, 0, OVZoneLocal),
            OVDate(2026, 6, 1, 10 + c.minutes / 60, c.minutes % 60, 0, 0, OVZoneLocal)));
        makeRepeat(id, c.rule, c.unit);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        OVClock::setFixed(
            OVDate(2026, 11, 9, 9, c.nowMinute, 0, 0, OVZoneLocal).toTimeT() * 1000000);
        ASSERT_EQ(run("Complete", { { id, -1 } }), OVErrC_ok);
        saveAndReopen();
        EXPECT_EQ(shown(at(id).getSpent()->getDate()), c.expected);
    }
}

// A daily appointment whose later days are all excluded has no occurrence to move to: Complete
// says so, and the appointment keeps its slot, its completion and its record of the lines that
// ran, saved and read back.
TEST_F(ClockChangeEntries, CompleteWithNoOccurrenceLeftSaysSoAndChangesNothing)
{
    ZoneScope zone(tzBerlin);
    const int id = add("Meeting", -1, 'A');
    const OVDateSlot slot(
        OVDate(2026, 0, 4, 10, 0, 0, 0, OVZoneLocal), OVDate(2026, 0, 4, 11, 0, 0, 0, OVZoneLocal));
    at(id).getSpent()->setDate(slot);
    RepeatRule::compose(at(id), RepeatRule::Choice()).applyTo(at(id));
    at(id).getRepeat()->setExcludeRepeat("2026-01-06&9997-12-31");
    ASSERT_EQ(at(id).getCommand()->setCommandsText("echo one\necho two"), OVErrC_ok);
    bool completes = false;
    ASSERT_EQ(at(id).getCommand()->runCommand("echo one", completes), OVErrC_ok);
    at(id).getTime()->setCompletion(50);
    ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
    saveAndReopen();
    const std::string ran = at(id).getCommand()->getExecutedCommands();
    ASSERT_FALSE(ran.empty());

    OVClock::setFixed(OVDate(2026, 0, 5, 12, 0, 0, 0, OVZoneLocal).toTimeT() * 1000000);
    EXPECT_NE(run("Complete", { { id, -1 } }), OVErrC_ok);
    EXPECT_NE(
        pendingErrorMessage().find("\"Meeting\" has no occurrence after now"), std::string::npos)
        << pendingErrorMessage();
    saveAndReopen();
    EXPECT_EQ(at(id).getSpent()->getDate(), slot);
    EXPECT_EQ(at(id).getTime()->getCompletion(), 50.0);
    EXPECT_EQ(at(id).getCommand()->getExecutedCommands(), ran);
}

} // namespace
