// Tests of where an entry lies in time: date slots, calendar items, busy, spent and planned time.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "tests/LibDate/zonescope.h"

using namespace OvEntryTest;

namespace {

// Both ends infinite: the range without limits that the person test needs, where a bounded month
// finds nothing.
OVDateSlot allTime()
{
    return OVDateSlot(OVDate::infinite(), OVDate::infinite());
}

// Builds single entries in a small plan and asks each one directly where it lies in time. Times
// are in UTC unless a test sets a zone of its own, so results do not depend on the machine's zone.
class EntryCalendar : public ::testing::Test
{
protected:
    // An entry whose entered and calculated resource is resource.
    DiaryEntry* add(const std::string& title, char type, int resource)
    {
        DiaryEntry* entry = t.add(title, nullptr, type);
        entry->getProps()->setResource(resource);
        // Works from the resource entered on the line before, so the two calls keep this order.
        entry->getProps()->calcResource(DiaryId::None);
        return entry;
    }
    // Times of the display items for the resource.
    std::vector<OVDateSlot> shown(DiaryEntry* entry, const OVDateSlot& range, int resource)
    {
        OVCalendar calendar;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a vector cannot do.
        EXPECT_EQ(entry->fillCalendar(range, calendar, resource), OVErrC_ok);
        std::vector<OVDateSlot> out;
        for (int i = 0; i < calendar.getEntryCount(); ++i)
            out.push_back(calendar.getEntry(i)->getTime());
        return out;
    }

    // "Now" is 5 March 2024, 11:00 UTC. Declared before the plan, so the time is already fixed
    // when the plan is built and stays fixed until after it is destroyed.
    FixedClock clock { utc(2024, 3, 5, 11) };
    // Midnight to midnight: an occurrence on the morning of 31 March still falls inside.
    const OVDateSlot march { utc(2024, 3, 1), utc(2024, 4, 1) };
    TestPlan t;
};

// One entry for each way an item gets its time: a note and an appointment from their spent slot,
// an open task from its due date, a completed task from its completion. A task with none of these
// gives no item.
TEST_F(EntryCalendar, DisplayItemsFollowTypeResourceAndState)
{
    const OVDateSlot morning(utc(2024, 3, 4, 10), utc(2024, 3, 4, 12));
    DiaryEntry* note = add("Note", 'J', 3);
    note->getSpent()->setDate(morning);
    // Asked for resource 5 although the note belongs to 3, and still shown: a note is not held
    // back by its resource, as the appointment below is.
    EXPECT_EQ(shown(note, march, 5), std::vector<OVDateSlot> { morning });

    DiaryEntry* meeting = add("Meeting", 'A', 3);
    meeting->getSpent()->setDate(morning);
    EXPECT_EQ(shown(meeting, march, 3), std::vector<OVDateSlot> { morning });
    EXPECT_TRUE(shown(meeting, march, 5).empty());

    DiaryEntry* open = add("Open", 'T', 3);
    open->getTime()->setDue(utc(2024, 3, 8, 17));
    // Derives the calculated times from the due date just entered, so it has to follow setDue.
    open->getTime()->initCalculated(nullptr, t.plan, std::string());
    // A task is a point in time, not a stretch: start and end are both the due date, 17:00 on the
    // 8th.
    EXPECT_EQ(shown(open, march, 3),
        std::vector<OVDateSlot> { OVDateSlot(utc(2024, 3, 8, 17), utc(2024, 3, 8, 17)) });

    DiaryEntry* done = add("Done", 'T', 3);
    // Completed two days before the fixed now. The item stands at the completion time passed here,
    // again with no length.
    ASSERT_EQ(done->complete(utc(2024, 3, 3, 9)), OVErrC_ok);
    EXPECT_EQ(shown(done, march, 3),
        std::vector<OVDateSlot> { OVDateSlot(utc(2024, 3, 3, 9), utc(2024, 3, 3, 9)) });

    DiaryEntry* undated = add("Undated", 'T', 3);
    undated->getTime()->initCalculated(nullptr, t.plan, std::string());
    EXPECT_TRUE(shown(undated, march, 3).empty());
}

// A person has no date of its own, so a bounded range must not list it, while the unlimited one
// gives a single slot with an infinite start.
TEST_F(EntryCalendar, PersonShowsOnlyOverAllTime)
{
    DiaryEntry* person = add("Someone", 'P', 3);
    std::vector<OVDateSlot> found;
    person->getDateSlots(found, 3, march, RepeatAppointments | RepeatTasks);
    EXPECT_TRUE(found.empty());
    // The same vector is used again without clearing; the size checked below holds because the
    // first call left it empty.
    person->getDateSlots(found, 3, allTime(), RepeatAppointments | RepeatTasks);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].getStart().isInfinite());
}

// Follows one daily appointment through both ways of getting its occurrences: the cache, built up
// to a horizon, and the calendar, which works out its own range and must not disturb the cache.
TEST_F(EntryCalendar, RepeatingAppointmentGivesItsOccurrences)
{
    DiaryEntry* daily = add("Stand-up", 'A', 3);
    daily->getSpent()->setDate(OVDateSlot(utc(2024, 3, 4, 9), utc(2024, 3, 4, 10)));
    daily->getRepeat()->setRepeating(true);
    // Start and end both move by one day, so each occurrence keeps the hour from 9 to 10.
    daily->getRepeat()->setStartRepeat("+1 day");
    daily->getRepeat()->setDueRepeat("+1 day");
    daily->getTime()->initCalculated(nullptr, t.plan, std::string());
    daily->getRepeat()->buildExclusions();
    ASSERT_EQ(
        daily->getRepeat()->calculate(true, daily->getTime(), daily->getCommand()), OVErrC_ok);
    // The horizon is noon on the 7th, so that day's 9:00 occurrence is in and the next one, at
    // 9:00 on the 8th, is out.
    ASSERT_EQ(daily->getRepeat()->buildSlots(
                  utc(2024, 3, 7, 12), RepeatAppointments, EntryRepeat::SlotCache::Rebuild),
        OVErrC_ok);
    // 4 to 7 March; the 8th starts after the horizon.
    ASSERT_EQ(daily->getRepeat()->getSlotCache().size(), 4u);

    // The calendar shows every occurrence in March, also past the cache's horizon, and leaves
    // the cache as it was.
    const std::vector<OVDateSlot> inMarch = shown(daily, march, 3);
    // One for each day from the 4th to the 31st: 31 - 4 + 1 = 28.
    ASSERT_EQ(inMarch.size(), 28u);
    EXPECT_EQ(inMarch.back(), OVDateSlot(utc(2024, 3, 31, 9), utc(2024, 3, 31, 10)));
    EXPECT_EQ(daily->getRepeat()->getSlotCache().size(), 4u);
    std::vector<OVDateSlot> first;
    // With no repeat flags an appointment counts once, by its first occurrence, although 28 lie in
    // the range.
    daily->getDateSlots(first, 3, march, 0);
    EXPECT_EQ(first, std::vector<OVDateSlot> { daily->getRepeat()->getSlotCache()[0] });
    first.clear();
    daily->getDateSlots(first, 5, march, RepeatAppointments | RepeatTasks);
    EXPECT_TRUE(first.empty());
}

// A week shown builds that week's occurrences only, and they are those of the whole walk that
// the week shows: daily, weekly and monthly appointments and tasks begun weeks before, over the
// weeks around a change of the clocks, in zones whose changes differ.
TEST_F(EntryCalendar, AWeekShowsTheWholeWalksOccurrencesAndBuildsNoYear)
{
    // POSIX zone rules, in which the sign is reversed: "-1" is one hour east of UTC. The first two
    // zones move by an hour, the third by half an hour, and it is on summer time across the new
    // year.
    const struct
    {
        const char* tz;
        int month; // of the change
    } zones[] = { { "CET-1CEST,M3.5.0,M10.5.0/3", 3 }, { "EST5EDT,M3.2.0,M11.1.0", 11 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 4 } };
    const int units[] = { RepeatRule::Day, RepeatRule::Week, RepeatRule::Month };
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        ZoneScope scope(zone.tz);
        // Month and day count from 0, so day 0 is the 1st and negative days lie in the month
        // before. With March as the month, local(-20, 22) is 22:00 on 10 February 2024.
        const auto local = [&zone](int day, int hour) {
            return OVDate(2024, zone.month - 1, 0, 0, 0, 0, 0, OVZoneLocal)
                + OVDuration(std::int64_t(day) * 86400 + hour * 3600);
        };
        std::vector<DiaryEntry*> entries;
        for (const int unit : units) {
            DiaryEntry* meeting = add("Meeting", 'A', 3);
            // From 22:00 to 7:00 the next morning: occurrences cross midnight, so one can lie
            // across the edge of a week and belong to both weeks.
            meeting->getSpent()->setDate(OVDateSlot(local(-20, 22), local(-19, 7)));
            DiaryEntry* report = add("Report", 'T', 3);
            report->getTime()->setStartAfter(local(-25, 9));
            report->getTime()->setDue(local(-24, 17));
            for (DiaryEntry* entry : { meeting, report }) {
                RepeatRule::Choice choice;
                choice.unit = unit;
                // The rule is composed for an entry whose times are already set, and the
                // calculated times are derived once the rule is in place.
                RepeatRule::compose(*entry, choice).applyTo(*entry);
                entry->getTime()->initCalculated(nullptr, t.plan, std::string());
                entries.push_back(entry);
            }
        }
        // Six weeks in a row, from 14 days before the 1st to 28 days after it, each beginning
        // where the last one ended.
        for (int week = -2; week < 4; ++week) {
            const OVDateSlot shownWeek(local(7 * week, 0), local(7 * week + 7, 0));
            for (DiaryEntry* entry : entries) {
                SCOPED_TRACE(
                    entry->getRepeat()->getStartRepeat() + ", week " + std::to_string(week));
                std::vector<OVDateSlot> walk;
                // The reference: every occurrence from the first up to the week's end, collected
                // into a vector of its own. The week's items must equal what is filtered from it
                // below.
                ASSERT_EQ(entry->getRepeat()->collectSlots(
                              shownWeek.getEnd(), RepeatAppointments | RepeatTasks, walk),
                    OVErrC_ok);
                std::vector<OVDateSlot> expected;
                for (const OVDateSlot& slot : walk) {
                    const OVDate end = slot.getEnd();
                    // An appointment that overlaps the week is expected with its full slot, not
                    // cut at the week's edge. A task is expected as a point at its end, with both
                    // edges of the week counting as inside.
                    if (entry->isType('A') && slot.overlaps(shownWeek))
                        expected.push_back(slot);
                    if (entry->isType('T') && end >= shownWeek.getStart()
                        && end <= shownWeek.getEnd())
                        expected.push_back(OVDateSlot(end, end));
                }
                EXPECT_EQ(shown(entry, shownWeek, 3), expected);
                // Neither the whole walk nor the display may leave occurrences behind in the
                // entry's cache.
                EXPECT_TRUE(entry->getRepeat()->getSlotCache().empty());
            }
        }
    }
}

// A week shown years after its repeats began shows the whole walk's occurrences and costs the
// steps of about a week, whatever their age: daily, weekly and monthly appointments (a night
// shift, and one that ends half an hour after midnight) and tasks begun in the other season two
// years before, in a week of each season, in zones whose changes differ.
TEST_F(EntryCalendar, AWeekYearsOnShowsTheWholeWalksOccurrencesAtTheCostOfAWeek)
{
    const struct
    {
        const char* tz;
        int month; // of a change
    } zones[] = { { "CET-1CEST,M3.5.0,M10.5.0/3", 3 }, { "EST5EDT,M3.2.0,M11.1.0", 11 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 4 } };
    const int units[] = { RepeatRule::Day, RepeatRule::Week, RepeatRule::Month };
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        ZoneScope scope(zone.tz);
        // A day and time on the machine's clock, days after the 1st of the change's month in
        // 2026, or years before.
        const auto local = [&zone](int day, int hour, int minute = 0, int years = 0) {
            // Days below 0 or past the month's end are carried into other months by the date
            // itself, so the hour stays a clock time on either side of a change.
            return OVDate(2026 - years, zone.month - 1, day, hour, minute, 0, 0, OVZoneLocal);
        };
        std::vector<DiaryEntry*> entries;
        for (const int unit : units) {
            // Begun in the other season: a half year before the change, two years before.
            DiaryEntry* night = add("Night", 'A', 3);
            // With March as the month this is 22:00 on 3 September 2023, on summer time, while the
            // first week shown, from 26 February 2026, is on winter time.
            night->getSpent()->setDate(OVDateSlot(local(-180, 22, 0, 2), local(-179, 7, 0, 2)));
            DiaryEntry* late = add("Late", 'A', 3);
            late->getSpent()->setDate(OVDateSlot(local(-181, 23, 0, 2), local(-180, 0, 30, 2)));
            DiaryEntry* report = add("Report", 'T', 3);
            report->getTime()->setStartAfter(local(-185, 9, 0, 2));
            report->getTime()->setDue(local(-184, 17, 0, 2));
            for (DiaryEntry* entry : { night, late, report }) {
                RepeatRule::Choice choice;
                choice.unit = unit;
                RepeatRule::compose(*entry, choice).applyTo(*entry);
                entry->getTime()->initCalculated(nullptr, t.plan, std::string());
                entries.push_back(entry);
            }
        }
        // Days before, just after and half a year after the 1st. In the second zone the first week
        // runs from 29 October 2026 and holds the change on 1 November.
        for (const int weekStart : { -3, 1, 180 }) {
            const OVDateSlot shownWeek(local(weekStart, 0), local(weekStart + 7, 0));
            for (DiaryEntry* entry : entries) {
                SCOPED_TRACE(entry->getRepeat()->getStartRepeat() + ", "
                    + entry->getRepeat()->getDueRepeat() + ", week from day "
                    + std::to_string(weekStart));
                // The counter is shared by all entries and keeps growing, so only a difference
                // tells the cost. The whole walk has to come after the second reading, or its
                // steps would be counted too.
                const long long before = RepeatRun::walkSteps();
                const std::vector<OVDateSlot> items = shown(entry, shownWeek, 3);
                // A daily entry has some 900 occurrences before the week shown, and even a monthly
                // one about 30, so walking from the first would go over this bound.
                EXPECT_LE(RepeatRun::walkSteps() - before, 16);
                std::vector<OVDateSlot> walk;
                ASSERT_EQ(entry->getRepeat()->collectSlots(
                              shownWeek.getEnd(), RepeatAppointments | RepeatTasks, walk),
                    OVErrC_ok);
                std::vector<OVDateSlot> expected;
                for (const OVDateSlot& slot : walk) {
                    const OVDate end = slot.getEnd();
                    if (entry->isType('A') && slot.overlaps(shownWeek))
                        expected.push_back(slot);
                    if (entry->isType('T') && end >= shownWeek.getStart()
                        && end <= shownWeek.getEnd())
                        expected.push_back(OVDateSlot(end, end));
                }
                EXPECT_EQ(items, expected);
            }
        }
    }
}

// A week shown years on that begins in the middle of an occurrence longer than a day shows that
// occurrence, as the whole walk has it: appointments whose end follows their start at its hours
// (no rule of its own), begun two years before, the week beginning days after an occurrence's
// start and before its end.
TEST_F(EntryCalendar, AWeekYearsOnShowsTheLongOccurrenceItBeginsInTheMiddleOf)
{
    // In the first case 104 weeks lead from 7 March 2022 to an occurrence from 9:00 on 4 March
    // 2024 to 17:00 on the 7th, and the week begins on the 6th. In the third, 73 steps of ten days
    // lead to 29 February, which lasts until 5 March, with the week beginning on the 3rd.
    const struct
    {
        const char* rule;
        OVDateSlot first;
        OVDate weekStart;
    } cases[] = {
        { "+1 Week", OVDateSlot(utc(2022, 3, 7, 9), utc(2022, 3, 10, 17)), utc(2024, 3, 6) },
        { "+2 Weeks", OVDateSlot(utc(2022, 3, 7, 9), utc(2022, 3, 10, 9)), utc(2024, 3, 6) },
        { "+10 Days", OVDateSlot(utc(2022, 3, 1, 9), utc(2022, 3, 6, 9)), utc(2024, 3, 3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        DiaryEntry* entry = add("Conference", 'A', 3);
        entry->getSpent()->setDate(c.first);
        entry->getRepeat()->setRepeating(true);
        entry->getRepeat()->setStartRepeat(c.rule);
        entry->getTime()->initCalculated(nullptr, t.plan, std::string());
        const OVDateSlot shownWeek(c.weekStart, c.weekStart + OVDuration(7, 0, 0));
        const std::vector<OVDateSlot> items = shown(entry, shownWeek, 3);
        std::vector<OVDateSlot> walk;
        ASSERT_EQ(entry->getRepeat()->collectSlots(shownWeek.getEnd(), RepeatAppointments, walk),
            OVErrC_ok);
        std::vector<OVDateSlot> expected;
        for (const OVDateSlot& slot : walk) {
            if (slot.overlaps(shownWeek))
                expected.push_back(slot);
        }
        EXPECT_EQ(items, expected);
        // Two empty lists would also be equal, and front() below needs an element.
        ASSERT_FALSE(expected.empty());
        EXPECT_LT(expected.front().getStart(), shownWeek.getStart());
    }
}

// Planned slots of a task and an appointment marked as blocking take up time; an appointment
// marked as free does not. Four slots go in and three come out.
TEST_F(EntryCalendar, BusyCalendarHoldsPlannedSlotsAndBlockingAppointments)
{
    DiaryEntry* task = add("Write", 'T', 3);
    const OVDateSlot monday(utc(2024, 3, 11, 9), utc(2024, 3, 11, 12));
    const OVDateSlot tuesday(utc(2024, 3, 12, 9), utc(2024, 3, 12, 12));
    task->getPlan()->editPlanned().addSlot(monday, 3);
    task->getPlan()->editPlanned().addSlot(tuesday, 3);
    // Put there to see that filling the calendar leaves the plan's clash list alone.
    task->getPlan()->addClash("Other");

    DiaryEntry* blocking = add("Dentist", 'A', 3);
    blocking->getSpent()->setDate(OVDateSlot(utc(2024, 3, 13, 9), utc(2024, 3, 13, 10)));
    blocking->getProps()->setTimeType(DiaryId::Blocking);
    DiaryEntry* free = add("Lunch", 'A', 3);
    free->getSpent()->setDate(OVDateSlot(utc(2024, 3, 13, 12), utc(2024, 3, 13, 13)));
    free->getProps()->setTimeType(DiaryId::Free);

    OVCalendar calendar;
    for (DiaryEntry* entry : { task, blocking, free })
        ASSERT_EQ(entry->fillBusyCalendar(calendar, march, 3), OVErrC_ok);
    ASSERT_EQ(calendar.getEntryCount(), 3);
    // A planned slot is numbered from the letter 'p' times 100000 plus its place in the plan, so
    // the two slots of one task stay distinct and in order.
    EXPECT_EQ(calendar.getEntry(0)->getSequence(), 'p' * 100000 + 0);
    EXPECT_EQ(calendar.getEntry(1)->getSequence(), 'p' * 100000 + 1);
    EXPECT_EQ(calendar.getEntry(1)->getTime(), tuesday);
    EXPECT_EQ(calendar.getEntry(2)->getId(), blocking->getId());
    // The plan empties the clash lists once for all resources.
    EXPECT_EQ(task->getPlan()->getClash(), std::vector<std::string> { "Other" });
}

// Time is cut out of a set of free slots handed in by the caller. The child's booking is for
// resource 4 and the parent's session for 3, which lets the resource and the last argument be told
// apart.
TEST_F(EntryCalendar, BusySlotsOfAnyResourceCutEverySlotOfTheSubtree)
{
    DiaryEntry* parent = add("Project", 'T', 3);
    DiaryEntry* child = t.add("Step", parent);
    child->getPlan()->editPlanned().addSlot(
        OVDateSlot(utc(2024, 3, 11, 9), utc(2024, 3, 11, 12)), 4);
    parent->getSpent()->editSession().addSlot(
        OVDateSlot(utc(2024, 3, 11, 14), utc(2024, 3, 11, 15)), 3);

    OVDateSet free;
    free.addSlot(OVDateSlot(utc(2024, 3, 11, 8), utc(2024, 3, 11, 18)), 3);
    // Resource -1 stands for any: the child's 3 hours for resource 4 are cut from a slot of
    // resource 3, and the parent's session takes 1 more, leaving 10 - 3 - 1.
    ASSERT_EQ(parent->getBusySlots(free, -1, true), OVErrC_ok);
    EXPECT_EQ(free.getTotalDuration(), hours(6)); // 8-9, 12-14, 15-18

    OVDateSet untouched;
    untouched.addSlot(OVDateSlot(utc(2024, 3, 11, 8), utc(2024, 3, 11, 18)), 3);
    // With false as the last argument the parent's session from 14 to 15 is not cut either,
    // although it belongs to resource 3.
    ASSERT_EQ(parent->getBusySlots(untouched, 3, false), OVErrC_ok);
    EXPECT_EQ(untouched.getTotalDuration(), hours(10)); // the child books resource 4

    DiaryEntry* dentist = add("Dentist", 'A', 3);
    dentist->getSpent()->setDate(OVDateSlot(utc(2024, 3, 11, 9), utc(2024, 3, 11, 10)));
    dentist->getProps()->setTimeType(DiaryId::Blocking);
    dentist->getProps()->calcTimeType(DiaryId::None);
    ASSERT_EQ(dentist->getBusySlots(untouched, 4, false), OVErrC_ok);
    EXPECT_EQ(untouched.getTotalDuration(), hours(10)); // another resource's appointment
    // The same set goes on being used: the call for resource 4 left it whole, and this one takes
    // out 9 to 10.
    ASSERT_EQ(dentist->getBusySlots(untouched, 3, false), OVErrC_ok);
    EXPECT_EQ(untouched.getTotalDuration(), hours(9));
}

TEST_F(EntryCalendar, SpentAndPlannedTimeInsideASlot)
{
    DiaryEntry* note = add("Note", 'J', 3);
    note->getSpent()->setDate(OVDateSlot(utc(2024, 3, 4, 10), utc(2024, 3, 4, 12)));
    // Spent time is clipped to the slot asked for: of 10 to 12 only 11 to 12 lies inside.
    EXPECT_EQ(
        note->sumTimeSpent(OVDateSlot(utc(2024, 3, 4, 11), utc(2024, 3, 4, 18)), 3), hours(1));

    DiaryEntry* task = add("Write", 'T', 3);
    task->getPlan()->editPlanned().addSlot(OVDateSlot(utc(2024, 3, 5, 9), utc(2024, 3, 5, 17)), 3);
    const OVDateSlot yesterday(utc(2024, 3, 4), utc(2024, 3, 5));
    // This range ends at midnight, before both the planned slot and the fixed now.
    EXPECT_EQ(task->getPlannedTime(yesterday, 3), OVDuration());
    // From now (11:00) on: the planned slot overlaps and counts whole.
    EXPECT_EQ(task->getPlannedTime(OVDateSlot(utc(2024, 3, 4), utc(2024, 3, 6)), 3), hours(8));

    DiaryEntry* meeting = add("Meeting", 'A', 3);
    meeting->getSpent()->setDate(OVDateSlot(utc(2024, 3, 5, 9), utc(2024, 3, 5, 10)));
    // It ended before now: nothing of it lies ahead.
    EXPECT_EQ(
        meeting->getPlannedTime(OVDateSlot(utc(2024, 3, 4), utc(2024, 3, 6)), 3), OVDuration());
    // Moved to the afternoon, after the fixed 11:00, the same meeting counts with its full hour.
    meeting->getSpent()->setDate(OVDateSlot(utc(2024, 3, 5, 15), utc(2024, 3, 5, 16)));
    EXPECT_EQ(meeting->getPlannedTime(OVDateSlot(utc(2024, 3, 4), utc(2024, 3, 6)), 3), hours(1));
}

TEST_F(EntryCalendar, WorkDaysOutsideAPlanAreMondayToFriday)
{
    // Belongs to no plan, so there are no working days to look up and the default week decides.
    DiaryEntry loose;
    loose.init(true);
    const OVDateDetails wednesday(utc(2024, 3, 6, 12), 0);
    const OVDateDetails sunday(utc(2024, 3, 10, 12), 0);
    EXPECT_TRUE(loose.isWorkDay(wednesday, std::string()));
    EXPECT_FALSE(loose.isWorkDay(sunday, std::string()));

    // An excluded repeat date is no working day, in or outside a plan.
    DiaryEntry* task = add("Write", 'T', 3);
    // Read as day, month, year: 6 March, the Wednesday above. Read month first it would be 3 June,
    // and that Wednesday would stay a working day.
    task->getRepeat()->setExcludeRepeat("06/03/24");
    // Turns the text just entered into the dates that isWorkDay checks, so it has to run after
    // each change of the text.
    task->getRepeat()->buildExclusions();
    EXPECT_FALSE(task->isWorkDay(wednesday, std::string()));
}

} // namespace
