// Repeating entries: exclusion texts, occurrence generation with its stop tests and limit, back
// counting, the next occurrence, the cache and the recalculation step.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/date/ovdatedetails.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/worktimefixture.h"
#include "tests/LibDate/datetextfixture.h"
#include "tests/common/raisedcapture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Omvari;

// Berlin time, day-first dates; now is Wednesday 13 March 2024, 10:15.
class RepeatTest : public DateTextTest
{
protected:
    static OVDateSlot day(int d, int m = 3) { return daySpan(d, m, d, m); }
    static OVDateSlot daySpan(int d1, int m1, int d2, int m2)
    {
        return OVDateSlot(local(2024, m1, d1, 0, 0, 0), local(2024, m2, d2, 23, 59, 59));
    }
    // Monday 18 March 2024, 09:00 to 17:00.
    static OVDateSlot firstWorkDay()
    {
        return OVDateSlot(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
    }

    static std::vector<OVDateSlot> generate(
        RepeatRun& run, const OVDateSlot& first, const OVDate& horizon)
    {
        std::vector<OVDateSlot> out;
        run.generate(first, horizon, out);
        return out;
    }
};

TEST_F(RepeatTest, ExclusionTextsGiveDaysAndRunsOfDays)
{
    struct ExclusionCase
    {
        const char* text;
        std::vector<OVDateSlot> expected;
    };
    const ExclusionCase cases[] = {
        { "", {} },
        { "15/03/24", { day(15) } },
        { "15/03/24,18/03/24", { day(15), day(18) } },
        { "15/03/24&17/03/24", { daySpan(15, 3, 17, 3) } },
        { "17/03/24&15/03/24",
            { OVDateSlot(local(2024, 3, 15, 23, 59, 59), local(2024, 3, 17, 0, 0, 0)) } },
        { ",,15/03/24, ,", { day(15) } }, // empty items are skipped, not read as today
        { "15/03/24&", { day(15) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<OVDateSlot> found;
        RepeatRun::parseExclusions(c.text, found, OVZoneLocal);
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(RepeatTest, WeeklyOccurrencesSkipAnExcludedDueAndStopAtTheHorizon)
{
    std::vector<OVDateSlot> excluded;
    RepeatRun::parseExclusions("25/03/24", excluded, OVZoneLocal);
    RepeatRun run;
    run.startRule = "+1 Week";
    run.dueRule = "+1 Week";
    run.range = OVDateSlot(OVDate::Infinite);
    run.exclusions = &excluded;
    const std::vector<OVDateSlot> out = generate(run, firstWorkDay(), local(2024, 4, 16, 0, 0, 0));
    const std::vector<OVDateSlot> expected
        = { firstWorkDay(), OVDateSlot(local(2024, 4, 1, 9, 0, 0), local(2024, 4, 1, 17, 0, 0)),
              OVDateSlot(local(2024, 4, 8, 9, 0, 0), local(2024, 4, 8, 17, 0, 0)),
              // The step from here starts beyond the horizon: it is not kept.
              OVDateSlot(local(2024, 4, 15, 9, 0, 0), local(2024, 4, 15, 17, 0, 0)) };
    EXPECT_EQ(out, expected);
    // An infinite horizon generates nothing beyond the current occurrence.
    EXPECT_EQ(generate(run, firstWorkDay(), OVDate::infinite()).size(), 1u);
}

TEST_F(RepeatTest, StopTestsEndTheGeneration)
{
    const OVDate horizon = local(2024, 6, 1, 0, 0, 0);
    RepeatRun still;
    still.startRule = "18/03/24 09:00"; // gives the same date whatever the base
    still.range = OVDateSlot(OVDate::Infinite);
    EXPECT_EQ(generate(still, firstWorkDay(), horizon).size(), 1u);

    RepeatRun backwards;
    backwards.dueRule = "+-1 day";
    backwards.range = OVDateSlot(OVDate::Infinite);
    EXPECT_EQ(generate(backwards, firstWorkDay(), horizon).size(), 1u);

    RepeatRun unreadable; // the null date ends the loop after at most one more
    unreadable.dueRule = "no such date";
    unreadable.range = OVDateSlot(OVDate::Infinite);
    EXPECT_LE(generate(unreadable, firstWorkDay(), horizon).size(), 2u);

    RepeatRun ranged; // nothing starts at or after the range end
    ranged.startRule = ranged.dueRule = "+1 Week";
    ranged.range = OVDateSlot(OVDate::infinite(), local(2024, 4, 1, 9, 0, 0));
    EXPECT_EQ(generate(ranged, firstWorkDay(), horizon).size(), 2u);

    RepeatRun late; // occurrences ending before the range begins are passed over
    late.startRule = late.dueRule = "+1 Week";
    late.range = OVDateSlot(local(2024, 4, 10, 0, 0, 0), OVDate::infinite());
    const std::vector<OVDateSlot> out = generate(late, firstWorkDay(), local(2024, 4, 20, 0, 0, 0));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].getStart(), local(2024, 4, 15, 9, 0, 0));
}

TEST_F(RepeatTest, GenerationIsBoundedPerEntry)
{
    RepeatRun run;
    run.startRule = run.dueRule = "+1 minute";
    run.range = OVDateSlot(OVDate::Infinite);
    run.limit = 500;
    std::vector<OVDateSlot> out;
    EXPECT_FALSE(run.generate(firstWorkDay(), local(2024, 12, 13, 0, 0, 0), out));
    EXPECT_EQ(out.size(), 500u);

    // Excluded occurrences count as steps too.
    std::vector<OVDateSlot> excluded;
    RepeatRun::parseExclusions("01/01/24&31/12/25", excluded, OVZoneLocal);
    run.exclusions = &excluded;
    out.clear();
    EXPECT_FALSE(run.generate(firstWorkDay(), local(2024, 12, 13, 0, 0, 0), out));
    EXPECT_EQ(out.size(), 1u);
}

// Rules and exclusions drawn at random: whatever they are, no occurrence after
// the current one starts at or after the range end or has an excluded due,
// and each one moves on from the one before.
TEST_F(RepeatTest, GeneratedOccurrencesKeepTheirInvariants)
{
    const char* const rules[] = { "", "+1 day", "+2 days", "+1 Week", "+1 Month 1st 12:00AM",
        "+3 hours", "+-1 day", "+1 workday", "12:00AM", "nonsense", "+0 days" };
    const char* const exclusions[]
        = { "", "20/03/24", "20/03/24&27/03/24", "19/03/24,21/03/24,,25/03/24" };
    std::mt19937 random(7);
    const OVDate horizon = local(2024, 5, 1, 0, 0, 0);
    for (int round = 0; round < 60; ++round) {
        RepeatRun run;
        run.startRule = rules[random() % std::size(rules)];
        run.dueRule = rules[random() % std::size(rules)];
        std::vector<OVDateSlot> excluded;
        RepeatRun::parseExclusions(
            exclusions[random() % std::size(exclusions)], excluded, OVZoneLocal);
        run.exclusions = &excluded;
        const OVDate rangeEnd
            = random() % 2 ? OVDate::infinite() : local(2024, 4, 2 + random() % 20, 0, 0, 0);
        run.range = OVDateSlot(OVDate::infinite(), rangeEnd);
        SCOPED_TRACE(run.startRule + " / " + run.dueRule);
        const std::vector<OVDateSlot> out = generate(run, firstWorkDay(), horizon);
        for (size_t i = 1; i < out.size(); ++i) {
            const OVDateSlot& slot = out[i];
            if (rangeEnd.isValid()) {
                EXPECT_FALSE(slot.getStart() >= rangeEnd);
            }
            EXPECT_FALSE(run.isExcluded(slot.getEnd()));
            EXPECT_TRUE(slot.getStart() < horizon);
            EXPECT_FALSE(slot.getStart() < out[i - 1].getStart());
            EXPECT_FALSE(slot.getEnd() < out[i - 1].getEnd());
            EXPECT_NE(slot, out[i - 1]);
        }
    }
}

// A monthly night shift on the 28th, 22:00 to 06:00 the next morning, its end ruled to each
// month's last day as Make Repeat rules an end on the 29th: in February, whose last day is the
// 28th, the end its rule gives lies before the start, and the shift keeps its hours instead.  It
// never ends before it begins.
TEST_F(RepeatTest, AnAppointmentNeverEndsBeforeItBegins)
{
    RepeatRun run;
    run.startRule = "+1 Month 28th 10:00PM";
    run.dueRule = "1st +2 Months +-1 Day 06:00AM";
    run.keepsHours = true;
    run.range = OVDateSlot(OVDate::Infinite);
    std::vector<OVDateSlot> out;
    run.generate(OVDateSlot(local(2026, 1, 28, 22, 0, 0), local(2026, 1, 29, 6, 0, 0)),
        local(2026, 3, 1, 0, 0, 0), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], OVDateSlot(local(2026, 2, 28, 22, 0, 0), local(2026, 3, 1, 6, 0, 0)));
}

// A walk that steps by its rules' shapes, and passes at once what lies before its range, gives
// what reading the rules at every step gives: months to a day from the 29th on or the month's
// last, to the 15th or to the month's end, and weeks to a weekday, for slots on the machine's
// clock and on a fixed offset, begun on each of the month's last four days.
TEST_F(RepeatTest, AWalkByTheRulesShapesGivesWhatReadingThemAtEveryStepGives)
{
    const struct
    {
        const char* start;
        const char* due;
    } rules[] = {
        { "1st +1 Month 30th OrLast 09:00AM", "1st +1 Month 31st OrLast 05:00PM" },
        { "1st +2 Months 29th OrLast 09:00AM", "" },
        { "+1 Month 15th 09:00AM", "1st +2 Months +-1 Day 05:00PM" },
        { "+1 Week Mon 09:00AM", "+1 Week Tue 05:00PM" },
    };
    for (const auto& r : rules) {
        for (const int zone : { int(OVZoneLocal), 0, 18000 }) {
            for (int day = 28; day <= 31; ++day) {
                SCOPED_TRACE(std::string(r.start) + " / " + r.due + ", zone " + std::to_string(zone)
                    + ", from the " + std::to_string(day) + "th");
                RepeatRun run;
                run.startRule = r.start;
                run.dueRule = r.due;
                run.keepsHours = true;
                run.range = OVDateSlot(OVDate::Infinite);
                const OVDateSlot first(OVDate(2024, 0, day - 1, 9, 0, 0, 0, zone),
                    OVDate(2024, 0, day, 17, 0, 0, 0, zone));
                const OVDate from = local(2026, 3, 1, 0, 0, 0);
                const OVDate horizon = local(2026, 9, 1, 0, 0, 0);
                RepeatRun reading = run;
                reading.readsEachStep = true;
                std::vector<OVDateSlot> walked;
                std::vector<OVDateSlot> read;
                run.generate(first, horizon, walked);
                reading.generate(first, horizon, read);
                EXPECT_EQ(walked, read);
                walked.clear();
                read.clear();
                run.generate(first, from, horizon, walked);
                reading.generate(first, from, horizon, read);
                EXPECT_EQ(walked, read);
                EXPECT_FALSE(walked.empty());
            }
        }
    }
}

// The limit stops a walk that passes at once what lies before its range exactly where it stops
// the walk that reads its rules at every step: each occurrence passed counts as a step, so that
// with the limit one short of the steps the whole walk takes, at them or one past them, both end
// alike.  Daily, weekly from another weekday (its steps known after the first) and monthly to the
// 31st or the month's last, two years before a week.
TEST_F(RepeatTest, TheLimitStopsAWalkThatPassesAtOnceWhereItStopsOneThatSteps)
{
    const struct
    {
        const char* start;
        const char* due;
        int day; // of the first occurrence in March 2024, 09:00 to 17:00
    } rules[] = {
        { "+1 Day", "+1 Day", 18 },
        { "+1 Week Mon 09:00AM", "+1 Week Mon 05:00PM", 20 },
        { "1st +1 Month 31st OrLast 09:00AM", "1st +1 Month 31st OrLast 05:00PM", 18 },
    };
    const OVDate from = local(2026, 3, 4, 0, 0, 0);
    const OVDate horizon = local(2026, 3, 11, 0, 0, 0);
    for (const auto& r : rules) {
        RepeatRun run;
        run.startRule = r.start;
        run.dueRule = r.due;
        run.keepsHours = true;
        run.range = OVDateSlot(OVDate::Infinite);
        RepeatRun reading = run;
        reading.readsEachStep = true;
        const OVDateSlot first(local(2024, 3, r.day, 9, 0, 0), local(2024, 3, r.day, 17, 0, 0));
        // The steps the whole walk takes, the last one to the occurrence that ends it.
        std::vector<OVDateSlot> whole;
        const long long before = RepeatRun::walkSteps();
        ASSERT_TRUE(reading.generate(first, from, horizon, whole));
        const long long steps = RepeatRun::walkSteps() - before;
        for (const long long limit : { steps - 1, steps, steps + 1 }) {
            SCOPED_TRACE(std::string(r.start) + ", limit " + std::to_string(limit) + " of "
                + std::to_string(steps) + " steps");
            run.limit = reading.limit = static_cast<int>(limit);
            std::vector<OVDateSlot> walked;
            std::vector<OVDateSlot> read;
            const long long walkedFrom = RepeatRun::walkSteps();
            const bool walkedWhole = run.generate(first, from, horizon, walked);
            EXPECT_LT(RepeatRun::walkSteps() - walkedFrom, 40) << "passed at once";
            EXPECT_EQ(walkedWhole, reading.generate(first, from, horizon, read));
            EXPECT_EQ(walkedWhole, limit > steps);
            EXPECT_EQ(walked, read);
        }
    }
}

TEST_F(RepeatTest, BackCountAndNextOccurrence)
{
    RepeatRun run;
    run.dueRule = "+1 Week";
    run.range = OVDateSlot(local(2024, 2, 12, 17, 0, 0), OVDate::infinite());
    int count = -1;
    EXPECT_TRUE(run.countBack(OVDate::now(), count));
    EXPECT_EQ(count, 4); // 19 and 26 February, 4 and 11 March

    run.limit = 2;
    EXPECT_FALSE(run.countBack(OVDate::now(), count));

    std::vector<OVDateSlot> excluded;
    RepeatRun::parseExclusions("20/03/24", excluded, OVZoneLocal);
    RepeatRun next;
    next.startRule = next.dueRule = "+1 Week";
    next.exclusions = &excluded;
    next.range = OVDateSlot(OVDate::infinite(), local(2024, 3, 27, 0, 0, 0));
    OVDate start, due;
    bool more = false;
    next.next(OVDateSlot(OVDate::now(), OVDate::now()), OVDate::now(), start, due, more);
    EXPECT_EQ(due, local(2024, 3, 27, 10, 15, 0)); // 20 March is excluded
    EXPECT_FALSE(more); // the next start lies after the range end
}

// --- The aspect on an entry --------------------------------------------------

class EntryRepeatTest : public RepeatTest
{
protected:
    DiaryEntry* task(const OVDate& start, const OVDate& due)
    {
        DiaryEntry* entry = t.add("Weekly");
        entry->getTime()->setStartAfter(start);
        entry->getTime()->setDue(due);
        calculate(entry);
        return entry;
    }
    void calculate(DiaryEntry* entry)
    {
        entry->getTime()->initCalculated(nullptr, t.plan, std::string());
        entry->getRepeat()->buildExclusions();
        entry->getRepeat()->calculate(true, entry->getTime(), entry->getCommand());
    }
    OvEntryTest::TestPlan t;
};

TEST_F(EntryRepeatTest, CurrentOccurrenceComesFirstWhateverTheKind)
{
    DiaryEntry* plain = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
    const OVDate horizon = local(2024, 6, 1, 0, 0, 0);
    plain->getRepeat()->buildSlots(
        horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Keep);
    EXPECT_EQ(plain->getRepeat()->getSlotCache(), std::vector<OVDateSlot> { firstWorkDay() });

    DiaryEntry* person = t.add("Someone", nullptr, 'P');
    person->getRepeat()->buildSlots(
        horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Keep);
    EXPECT_EQ(person->getRepeat()->getSlotCache(),
        std::vector<OVDateSlot> { OVDateSlot(OVDate::Infinite) });

    DiaryEntry* journal = t.add("Notes", nullptr, 'J');
    journal->getSpent()->setDate(firstWorkDay());
    journal->getRepeat()->setRepeating(true);
    journal->getRepeat()->setStartRepeat("+1 day");
    journal->getRepeat()->buildSlots(
        horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Keep);
    EXPECT_EQ(journal->getRepeat()->getSlotCache(), std::vector<OVDateSlot> { firstWorkDay() });
}

TEST_F(EntryRepeatTest, CacheIsKeptUntilTheEntryChanges)
{
    DiaryEntry* entry = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
    EntryRepeat& repeat = *entry->getRepeat();
    repeat.setRepeating(true);
    repeat.setStartRepeat("+1 Week");
    repeat.setDueRepeat("+1 Week");
    repeat.setExcludeRepeat("25/03/24");
    calculate(entry);
    repeat.buildSlots(local(2024, 4, 16, 0, 0, 0), RepeatAppointments | RepeatTasks,
        EntryRepeat::SlotCache::Keep);
    ASSERT_EQ(repeat.getSlotCache().size(), 4u);
    EXPECT_EQ(repeat.getSlotCache()[1].getStart(), local(2024, 4, 1, 9, 0, 0));
    repeat.buildSlots(local(2024, 6, 1, 0, 0, 0), RepeatAppointments | RepeatTasks,
        EntryRepeat::SlotCache::Keep); // not forced: kept
    EXPECT_EQ(repeat.getSlotCache().size(), 4u);
    repeat.buildSlots(local(2024, 4, 16, 0, 0, 0), RepeatAppointments,
        EntryRepeat::SlotCache::Rebuild); // tasks not asked for
    EXPECT_EQ(repeat.getSlotCache().size(), 1u);

    repeat.buildSlots(local(2024, 4, 16, 0, 0, 0), RepeatAppointments | RepeatTasks,
        EntryRepeat::SlotCache::Rebuild);
    const int structure = t.plan.getLastStructureChange();
    repeat.setDueRepeat("+2 Weeks");
    EXPECT_NE(t.plan.getLastStructureChange(), structure);
    EXPECT_TRUE(repeat.getSlotCache().empty());
    EXPECT_EQ(repeat.getBackCount(), -1);
}

// Only a repeating leaf task or appointment keeps a count of its occurrences before now.  Any
// other record answers as a cleared aspect does and keeps the count unknown, so that whether a
// recalculation asked it (every tenth entry is recalculated in full in turn) leaves no trace.
TEST_F(EntryRepeatTest, OnlyARepeatingTaskOrAppointmentKeepsItsBackCount)
{
    const OVDate start = local(2024, 3, 4, 9, 0, 0); // two weeks before now
    struct Case
    {
        const char* title;
        char type;
        bool repeating;
        int occurrences;
        int backCount;
    };
    const Case cases[] = {
        { "task", 'T', true, 1, 0 },
        { "appointment", 'A', true, 1, 0 },
        { "task not repeating", 'T', false, 1, -1 },
        { "note", 'J', true, 1, -1 },
        { "note not repeating", 'J', false, 1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DiaryEntry* entry = t.add(c.title, nullptr, c.type);
        entry->getTime()->setStartAfter(start);
        entry->getTime()->setDue(start + OVDuration(3600));
        entry->getSpent()->setDate(OVDateSlot(start, start + OVDuration(3600)));
        EntryRepeat& repeat = *entry->getRepeat();
        repeat.setRepeating(c.repeating);
        repeat.setStartRepeat("+1 Week");
        repeat.setDueRepeat("+1 Week");
        calculate(entry);
        repeat.buildSlots(start, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild);
        EXPECT_EQ(repeat.getOccurrenceCount(), c.occurrences);
        EXPECT_EQ(repeat.getBackCount(), c.backCount);
    }
    DiaryEntry cleared;
    EXPECT_EQ(cleared.getRepeat()->getOccurrenceCount(), 0);
    EXPECT_EQ(cleared.getRepeat()->getBackCount(), -1);
}

TEST_F(EntryRepeatTest, RulesPassOverTheEntrysExcludedDays)
{
    DiaryEntry* entry = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
    EntryRepeat& repeat = *entry->getRepeat();
    repeat.setExcludeRepeat("19/03/24");
    repeat.buildExclusions();
    RepeatRun run;
    run.workDays = repeat.getWorkDays();
    const OVDate next = run.apply("next workday", local(2024, 3, 18, 9, 0, 0));
    EXPECT_TRUE(next >= local(2024, 3, 20, 0, 0, 0) && next < local(2024, 3, 21, 0, 0, 0));
}

TEST_F(EntryRepeatTest, TooManyOccurrencesAreCutWithOneWarning)
{
    // From April on: no change of summer time before the limit is reached.
    DiaryEntry* entry = task(local(2024, 4, 1, 9, 0, 0), local(2024, 4, 1, 9, 30, 0));
    EntryRepeat& repeat = *entry->getRepeat();
    repeat.setRepeating(true);
    repeat.setStartRepeat("+1 minute");
    repeat.setDueRepeat("+1 minute");
    calculate(entry);
    const OVDate horizon = local(2024, 12, 13, 0, 0, 0);
    const OvTest::Raised first = OvTest::catchRaised([&] {
        repeat.buildSlots(
            horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild);
    });
    EXPECT_EQ(first.code, OVErrC_InvalidValue);
    EXPECT_NE(first.details.find("\"Weekly\""), std::string::npos);
    EXPECT_EQ(repeat.getSlotCache().size(), static_cast<size_t>(RepeatOccurrenceLimit));
    const OvTest::Raised again = OvTest::catchRaised([&] {
        repeat.buildSlots(
            horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild);
    });
    EXPECT_EQ(again.code, -1);
    // Nor does the copy that a background recalculation works on.
    DiaryEntry copy(*entry);
    ASSERT_EQ(copy.getId(), entry->getId());
    const OvTest::Raised inCopy = OvTest::catchRaised([&] {
        copy.getRepeat()->buildSlots(
            horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild);
    });
    EXPECT_EQ(inCopy.code, -1);
    EXPECT_EQ(copy.getRepeat()->getSlotCache().size(), static_cast<size_t>(RepeatOccurrenceLimit));
}

TEST_F(EntryRepeatTest, RecalculationPlacesTheFirstOccurrenceAndCompletesAfterTheRange)
{
    DiaryEntry* entry = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
    EntryRepeat& repeat = *entry->getRepeat();
    repeat.setRepeating(true);
    repeat.setStartRepeat("+1 day");
    repeat.setRepeatRange(OVDateSlot(local(2024, 4, 1, 0, 0, 0), OVDate::infinite()));
    calculate(entry);
    EXPECT_EQ(entry->getTime()->getOwnStartAfter(), local(2024, 4, 2, 0, 0, 0));

    repeat.setRepeatRange(OVDateSlot(local(2024, 1, 1, 0, 0, 0), local(2024, 3, 1, 0, 0, 0)));
    calculate(entry);
    EXPECT_TRUE(entry->isComplete());
    entry->getTime()->setCompletion(0);
    calculate(entry); // every recalculation completes it again
    EXPECT_TRUE(entry->isComplete());

    repeat.setRepeatRange(OVDateSlot(OVDate::Infinite)); // repeating goes on: reopened
    calculate(entry);
    EXPECT_FALSE(entry->isComplete());

    repeat.setRepeating(false);
    repeat.setRepeatRange(OVDateSlot(local(2024, 1, 1, 0, 0, 0), local(2024, 3, 1, 0, 0, 0)));
    calculate(entry);
    EXPECT_EQ(repeat.getRepeatRange(), OVDateSlot(OVDate::Infinite));
}

// A repeat that has not begun places its first occurrence by its rules read after its start.
// A start in 2040 shown with two digits would read back as 1940 (more than ten years ahead of
// now); the Date Format in force must not matter, for any form of rule the repeat dialog writes.
TEST_F(EntryRepeatTest, ARepeatBeginningIn2040PlacesItsFirstOccurrenceIn2040UnderEveryDateFormat)
{
    const OVDate begins = local(2040, 1, 2, 12, 0, 0); // Monday 2 January 2040, as typed
    struct Case
    {
        const char* rule;
        OVDate first;
    };
    const Case cases[] = {
        { "+1 Week", local(2040, 1, 9, 12, 0, 0) },
        { "+1 Week Wed 09:00AM", local(2040, 1, 11, 9, 0, 0) },
        { "+1 Day 08:30AM Workday", local(2040, 1, 3, 8, 30, 0) },
        { "+1 Month 15th 10:00AM", local(2040, 2, 15, 10, 0, 0) },
        { "1st +2 Months +-1 Day 11:59PM", local(2040, 2, 29, 23, 59, 0) },
        { "+1 Year 02-Jan 12:00AM", local(2041, 1, 2, 0, 0, 0) },
    };
    OvDateFormatTest::forEachDateFormat([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rule);
            DiaryEntry* entry = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
            EntryRepeat& repeat = *entry->getRepeat();
            repeat.setRepeating(true);
            repeat.setStartRepeat(c.rule);
            repeat.setDueRepeat(c.rule);
            repeat.setRepeatRange(OVDateSlot(begins, OVDate::infinite()));
            calculate(entry);
            EXPECT_EQ(entry->getTime()->getOwnStartAfter(), c.first)
                << entry->getTime()->getOwnStartAfter().format("%d %B %Y %H:%M");
            EXPECT_EQ(entry->getTime()->getOwnDue(), c.first)
                << entry->getTime()->getOwnDue().format("%d %B %Y %H:%M");
        }
    });
}

// The zone preference says in which zone new dates are made; it moves no date the plan holds.  A
// repeat that has not begun reads its rules after its start, on a machine in universal time and
// in Berlin: changing only the preference keeps its start-after and due.
TEST_F(EntryRepeatTest, ARepeatNotYetBegunKeepsItsDatesAcrossAZonePreferenceChange)
{
    OVLocale& locale = OVLocale::instance();
    for (const char* machine : { "UTC0", tzBerlin }) {
        SCOPED_TRACE(machine);
        const ZoneScope zone(machine);
        DiaryEntry* entry = task(local(2024, 3, 18, 9, 0, 0), local(2024, 3, 18, 17, 0, 0));
        EntryRepeat& repeat = *entry->getRepeat();
        repeat.setRepeating(true);
        repeat.setStartRepeat("+1 Week");
        repeat.setDueRepeat("+1 Week 17:00");
        repeat.setRepeatRange(OVDateSlot(local(2040, 1, 2, 9, 0, 0), OVDate::infinite()));
        for (const int preference : { OVZoneLocal, 36000, -57600, OVZoneLocal }) {
            SCOPED_TRACE(preference);
            locale.setTimeZone(preference);
            calculate(entry);
            EXPECT_EQ(entry->getTime()->getOwnStartAfter(), local(2040, 1, 9, 9, 0, 0))
                << entry->getTime()->getOwnStartAfter().format("%d %B %Y %H:%M %Z");
            EXPECT_EQ(entry->getTime()->getOwnDue(), local(2040, 1, 9, 17, 0, 0))
                << entry->getTime()->getOwnDue().format("%d %B %Y %H:%M %Z");
        }
    }
}

// Casablanca's clocks go back an hour for Ramadan and forward again after it (here 15 February to
// 22 March 2026), the hour back being its daylight saving.  A weekly Sunday meeting at 10:00, from
// January or from a Sunday within Ramadan, is at 10:00 on every Sunday through and after it: in
// its occurrences, and in the dates each Complete stores.
TEST_F(EntryRepeatTest, AWeeklyMeetingKeepsItsHourThroughAndAfterRamadan)
{
    const ZoneScope zone(tzCasablanca);
    setNow(OVDate(2026, 0, 1, 12, 0, 0, 0, 0));
    for (const int month : { 1, 3 }) { // from Sunday 4 January, from Sunday 1 March
        SCOPED_TRACE(month);
        const int first = month == 1 ? 4 : 1;
        const OVDate july = local(2026, 7, 1, 0, 0, 0);
        std::vector<OVDate> sundays; // 10:00 on each Sunday up to the end of June
        for (int day = first; local(2026, month, day, 10, 0, 0) < july; day += 7)
            sundays.push_back(local(2026, month, day, 10, 0, 0));
        DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
        meeting->getSpent()->initDate(OVDateSlot(sundays[0], sundays[0] + OVDuration(3600)));
        EntryRepeat& repeat = *meeting->getRepeat();
        repeat.setRepeating(true);
        repeat.setStartRepeat("+1 Week");
        repeat.setDueRepeat("+1 Week");
        repeat.buildSlots(july, RepeatAppointments, EntryRepeat::SlotCache::Rebuild);
        std::vector<OVDate> starts;
        for (const OVDateSlot& occurrence : repeat.getSlotCache())
            starts.push_back(occurrence.getStart());
        EXPECT_EQ(starts, sundays);
        for (std::size_t i = 1; i < 12; ++i) {
            ASSERT_EQ(meeting->complete(OVDate::now()), OVErrC_ok);
            EXPECT_EQ(meeting->getSpent()->getDate(),
                OVDateSlot(sundays[i], sundays[i] + OVDuration(3600)))
                << meeting->getSpent()->getDate().getStart().format("%d %B %Y %H:%M %Z");
        }
    }
}

// An excluded day is a kept text, read in the zone of the repeat's own dates, here the machine's,
// as the occurrences are shown: a daily appointment at 20:00 or 03:00 with 17 December excluded,
// entered under Local Time, skips the occurrence shown on 17 December under every zone
// preference, and only that one.
TEST_F(EntryRepeatTest, AnExcludedDaySkipsTheOccurrenceShownOnItUnderEveryZonePreference)
{
    OVLocale& locale = OVLocale::instance();
    for (const char* machine : { "UTC0", tzNewYork }) {
        const ZoneScope zone(machine);
        for (const int hour : { 20, 3 }) {
            locale.setTimeZone(OVZoneLocal);
            DiaryEntry* entry = t.add("Daily", nullptr, 'A');
            const OVDate first = local(2026, 12, 15, hour, 0, 0);
            entry->getSpent()->setDate(OVDateSlot(first, first + OVDuration(3600)));
            EntryRepeat& repeat = *entry->getRepeat();
            repeat.setRepeating(true);
            repeat.setStartRepeat("+1 Day");
            repeat.setDueRepeat("+1 Day");
            repeat.setExcludeRepeat(RepeatRun::storedExclusions("17/12/2026"));
            for (const int preference : { OVZoneLocal, 36000, -57600 }) {
                SCOPED_TRACE(std::string(machine) + " at " + std::to_string(hour) + ":00 under "
                    + timeZoneName(preference, OVZoneKeep));
                locale.setTimeZone(preference);
                calculate(entry);
                repeat.buildSlots(local(2026, 12, 20, 23, 0, 0), RepeatAppointments | RepeatTasks,
                    EntryRepeat::SlotCache::Rebuild);
                std::vector<int> days;
                for (const OVDateSlot& occurrence : repeat.getSlotCache())
                    days.push_back(OVDateDetails(occurrence.getStart(), OVZoneKeep).m_dayMonth + 1);
                EXPECT_EQ(days, (std::vector<int> { 15, 16, 18, 19, 20 }));
            }
        }
    }
}

} // namespace

namespace {

using namespace Omvari;
using WorkTimeTest::march;

class RepeatWorkDaysTest : public WorkTimeTest::WorkTimeFixture
{
};

// With a resource, working-day rules follow the resource's days of the
// entry's time type.
TEST_F(RepeatWorkDaysTest, RulesFollowTheResourcesWorkingDays)
{
    auto* resource = new Resource();
    resource->setName("Ann");
    ASSERT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
    ASSERT_EQ(
        resource->calculateAvailability(march(1), march(14), &m_default, m_plan.get()), OVErrC_ok);
    DiaryEntry* entry = nullptr;
    ASSERT_EQ(m_plan->createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
    entry->setEntryType('T');
    EntryProperties& props = *entry->getProps();
    props.setResource(resource->getId());
    props.calcResource(props.getOwnResource());
    RepeatRun run;
    run.workDays = entry->getRepeat()->getWorkDays();

    props.setTimeType(m_work->getId());
    props.calcTimeType(props.getOwnTimeType());
    const OVDate afterFriday = run.apply("next workday", march(6, 10));
    EXPECT_TRUE(afterFriday >= march(9) && afterFriday < march(10));

    // The resource never travels: no listed day is a working day of "Travel".
    props.setTimeType(m_travel->getId());
    props.calcTimeType(props.getOwnTimeType());
    EXPECT_TRUE(run.apply("next workday", march(6, 10)) >= march(15));
}

} // namespace
