// Baselines: budget and schedule states with their texts, auto modes, mode texts and the older
// stored form.
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "LibDate/date/ovdateslot.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/AppOmvariDiary/plantestsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace OvEntryTest;

// Drives EntryBaseline mostly by calling evaluate with spent and remaining time, a predicted end
// and the children's totals, then reading back the budget state, the schedule state and their
// texts. Other tests go through a plan: calculate rolls the children's baselines up to their
// parent, and plan text that is read and saved again shows how a stored baseline is converted.
// Duration, dates and progressive mode have to be set before evaluate, which judges against them.
// Where the result depends on the current time, a FixedClock holds it still.
const OVDate now = utc(2024, 3, 13, 12);

// One budget check in hours: spent and remaining go in, the state and the exact text must come
// out. With complete set, the task is 100% done before its baseline is evaluated.
struct BudgetCase
{
    double spent;
    double remaining;
    bool complete;
    int state;
    const char* text;
};

TEST(EntryBaseline, BudgetStatesAndTextsAgainstTenHours)
{
    const FixedClock clock(now);
    // The forecast is spent plus remaining, held against 10 hours: 4 + 5 = 9 leaves one hour, 4 +
    // 6 = 10 is still good, and 4 + 7 = 11 is only marginal because the 4 hours spent are within
    // the budget. In the last case 11 hours are already spent, which makes it poor.
    const BudgetCase cases[] = {
        { 4, 5, false, EntryBaseline::StateGood, "Good. 01:00 under budget." },
        { 4, 6, false, EntryBaseline::StateGood, "Good. On budget." },
        { 4, 7, false, EntryBaseline::StateMarginal, "Marginal. Predicted 01:00 over budget." },
        { 4, 7, true, EntryBaseline::StateMarginal, "Marginal. 01:00 over budget." },
        { 11, 0, false, EntryBaseline::StatePoor, "Poor. Predicted 01:00 over budget." },
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.text);
        TestPlan t;
        DiaryEntry* entry = t.add("Task");
        // Completion has to be set before evaluate. It leaves the state marginal but drops the
        // word "Predicted", since the overrun of a finished task is a fact and no longer a
        // forecast.
        if (c.complete)
            entry->getTime()->setCompletion(100);
        EntryBaseline& baseline = *entry->getBaseline();
        baseline.setDuration(hours(10));
        // Without a predicted end or any baseline dates there is no schedule to judge, so the time
        // state must stay none with an empty text and only the budget decides.
        EXPECT_EQ(baseline.evaluate(hours(c.spent), hours(c.remaining), OVDate::infinite(),
                      OVDuration(), OVDateSlot(OVDate::Infinite)),
            OVErrC_ok);
        EXPECT_EQ(baseline.getBudgetState(), c.state);
        EXPECT_EQ(baseline.getBudgetText(), c.text);
        EXPECT_EQ(baseline.getTimeState(), EntryBaseline::StateNone);
        EXPECT_EQ(baseline.getScheduleText(), "");
    }
}

TEST(EntryBaseline, EvenProgressSetsATargetAndOverProgress)
{
    const OVDate start = utc(2024, 3, 1);
    // Four of the ten baseline days have passed at this clock, so even progress through 10 hours
    // gives a target of 10 * 4 / 10 = 4 hours.
    const FixedClock clock(start + OVDuration(4 * 86400));
    EntryBaseline baseline;
    baseline.setDuration(hours(10));
    baseline.setProgressive(true);
    baseline.setStartEnd(OVDateSlot(start, start + OVDuration(10 * 86400)));
    baseline.evaluate(hours(5), hours(5), OVDate::infinite(), OVDuration(), OVDateSlot());
    EXPECT_EQ(baseline.getProgressTarget(), hours(4));
    EXPECT_EQ(baseline.getProgressTargetText(), "Progress Target 04:00");
    // 5 hours spent is beyond the 4 hour target, and this outranks a forecast that exactly meets
    // the budget: 5 + 5 = 10, hence "00:00 under budget" in the text.
    EXPECT_EQ(baseline.getBudgetState(), EntryBaseline::StateOverProgress);
    EXPECT_EQ(baseline.getBudgetText(), "Over Progress. Predicted 00:00 under budget.");
    // Behind the target the budget is good.
    baseline.evaluate(hours(3), hours(5), OVDate::infinite(), OVDuration(), OVDateSlot());
    EXPECT_EQ(baseline.getBudgetState(), EntryBaseline::StateGood);
}

TEST(EntryBaseline, UnsavedBaselineUsesTheChildrensTotals)
{
    const FixedClock clock(now);
    EntryBaseline baseline;
    // The baseline has no duration of its own, so the 5 hours in the fourth argument become the
    // budget: 5 - (1 + 1) leaves 3 hours under it.
    baseline.evaluate(
        hours(1), hours(1), OVDate::infinite(), hours(5), OVDateSlot(OVDate::Infinite));
    EXPECT_EQ(baseline.getCalcDuration(), hours(5));
    EXPECT_EQ(baseline.getUnderBudget(), hours(3));
    // A child without a baseline makes the total zero: nothing to judge.
    baseline.evaluate(
        hours(1), hours(1), OVDate::infinite(), OVDuration(), OVDateSlot(OVDate::Infinite));
    EXPECT_EQ(baseline.getBudgetState(), EntryBaseline::StateNone);
    EXPECT_EQ(baseline.getBudgetText(), "");
    // The children's span stands in for unsaved dates.
    const OVDateSlot span(utc(2024, 3, 1), utc(2024, 3, 20));
    // The predicted end of 18 March lies before the span's end on the 20th, so the schedule is
    // good even though the baseline itself holds no dates.
    baseline.evaluate(hours(1), hours(1), utc(2024, 3, 18), OVDuration(), span);
    EXPECT_EQ(baseline.getStartEnd(), span);
    EXPECT_EQ(baseline.getTimeState(), EntryBaseline::StateGood);
}

TEST(EntryBaseline, EntryStepTotalsTheChildrensBaselines)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* parent = t.add("Parent");
    DiaryEntry* first = t.add("First", parent);
    DiaryEntry* second = t.add("Second", parent);
    first->getBaseline()->setDuration(hours(2));
    first->getBaseline()->setStartEnd(OVDateSlot(utc(2024, 3, 4), utc(2024, 3, 8)));
    second->getBaseline()->setDuration(hours(3));
    second->getBaseline()->setStartEnd(OVDateSlot(utc(2024, 3, 6), utc(2024, 3, 15)));
    // Children are calculated before their parent because the parent totals their results: 2 + 3 =
    // 5 hours, from the earliest start on the 4th to the latest end on the 15th. With the parent
    // first, it would add up values that are not there yet.
    for (DiaryEntry* entry : { first, second, parent })
        ASSERT_EQ(entry->getBaseline()->calculate(), OVErrC_ok);
    EXPECT_EQ(parent->getBaseline()->getCalcDuration(), hours(5));
    EXPECT_EQ(parent->getBaseline()->getStartEnd(), OVDateSlot(utc(2024, 3, 4), utc(2024, 3, 15)));

    // Taking one child's baseline away must void the parent's total altogether. A partial sum of 2
    // hours would look like a real budget while leaving out the second child's work.
    second->getBaseline()->setDuration(OVDuration());
    second->getBaseline()->setStartEnd(OVDateSlot(OVDate::Infinite));
    for (DiaryEntry* entry : { first, second, parent })
        entry->getBaseline()->calculate();
    EXPECT_EQ(parent->getBaseline()->getCalcDuration(), OVDuration());
    EXPECT_TRUE(parent->getBaseline()->getStartEnd().getStart().isInfinite());
    EXPECT_EQ(parent->getBaseline()->getBudgetState(), EntryBaseline::StateNone);
}

TEST(EntryBaseline, ScheduleStatesAndTexts)
{
    const FixedClock clock(now);
    EntryBaseline baseline;
    const OVDate yesterday = now - OVDuration(86400);
    // The baseline ended a day ago and no end is predicted, so the delay is counted from now: 24
    // hours behind, and poor because the end date has already passed.
    baseline.setStartEnd(OVDateSlot(utc(2024, 3, 1), yesterday));
    baseline.evaluate(OVDuration(), OVDuration(), OVDate::infinite(), OVDuration(), OVDateSlot());
    EXPECT_EQ(baseline.getTimeState(), EntryBaseline::StatePoor);
    // Being behind schedule is a negative value of getAheadSchedule, so the expected value is
    // built by subtracting a day from zero.
    EXPECT_EQ(baseline.getAheadSchedule(), OVDuration() - OVDuration(86400));
    EXPECT_EQ(baseline.getScheduleText(), "Poor. Predicted 24:00 behind schedule.");

    baseline.setStartEnd(OVDateSlot(utc(2024, 3, 1), now + OVDuration(7 * 86400)));
    // The work is predicted to end in 2 days against a baseline end in 7, which leaves 5 days or
    // 120 hours in hand.
    baseline.evaluate(
        OVDuration(), OVDuration(), now + OVDuration(2 * 86400), OVDuration(), OVDateSlot());
    EXPECT_EQ(baseline.getTimeState(), EntryBaseline::StateGood);
    EXPECT_EQ(baseline.getScheduleText(), "Good. 120:00 ahead of schedule.");

    // One day past the baseline end is only marginal, because that end is still to come. No
    // duration was set, so the budget has no state and getState follows the schedule.
    baseline.evaluate(
        OVDuration(), OVDuration(), now + OVDuration(8 * 86400), OVDuration(), OVDateSlot());
    EXPECT_EQ(baseline.getTimeState(), EntryBaseline::StateMarginal);
    EXPECT_EQ(baseline.getScheduleText(), "Marginal. Predicted 24:00 behind schedule.");
    EXPECT_EQ(baseline.getState(), EntryBaseline::StateMarginal);
}

TEST(EntryBaseline, ModeTextsBothWays)
{
    // Names are case sensitive, so "hours" falls back to 0, as does an empty text. Digits are
    // taken as the number itself even when no mode has it, as with "7".
    const std::pair<const char*, int> toMode[]
        = { { "None", 0 }, { "Hours", 1 }, { "HoursDate", 2 }, { "FollowHours", 3 },
              { "FollowHoursDate", 4 }, { "7", 7 }, { "hours", 0 }, { "", 0 } };
    for (const auto& [text, mode] : toMode)
        EXPECT_EQ(EntryBaseline::textToAutoMode(text), mode) << text;
    EXPECT_EQ(EntryBaseline::autoModeToText(2), "HoursDate");
    // The two directions are not symmetric: 7 can be read from text, but a number without a name
    // is written as "None", and so is a negative one.
    EXPECT_EQ(EntryBaseline::autoModeToText(7), "None");
    EXPECT_EQ(EntryBaseline::autoModeToText(-1), "None");
}

TEST(EntryBaseline, AutoModesTakeTheEntrysDurationAndDates)
{
    const OVDateSlot slot(utc(2024, 3, 4), utc(2024, 3, 8));
    EntryBaseline hoursOnly;
    hoursOnly.setAutoMode(EntryBaseline::AutoHours);
    OVDateSlot copy = slot;
    // The result tells whether the baseline changed: okHandled when a value was taken, plain ok
    // when nothing was. In this mode the 3 hours stay although the entry moves on to 5, and the
    // dates are left alone.
    EXPECT_EQ(hoursOnly.updateAuto(hours(3), copy), OVErrC_okHandled);
    EXPECT_EQ(hoursOnly.updateAuto(hours(5), copy), OVErrC_ok); // never overwritten
    EXPECT_EQ(hoursOnly.getDuration(), hours(3));
    EXPECT_TRUE(hoursOnly.getOrigStartEnd().getStart().isInfinite());

    EntryBaseline follow;
    follow.setAutoMode(EntryBaseline::AutoFollowHours);
    follow.updateAuto(hours(3), copy);
    EXPECT_EQ(follow.updateAuto(hours(5), copy), OVErrC_okHandled);
    EXPECT_EQ(follow.getDuration(), hours(5));
    // Passing the same 5 hours again counts as no change, so following does not report an update
    // on each pass.
    EXPECT_EQ(follow.updateAuto(hours(5), copy), OVErrC_ok);

    EntryBaseline withDates;
    withDates.setAutoMode(EntryBaseline::AutoHoursDate);
    // updateAuto takes the slot by reference and can clear it, so the copy is restored before
    // dates are expected from it.
    copy = slot;
    withDates.updateAuto(hours(3), copy);
    EXPECT_EQ(withDates.getOrigStartEnd(), slot);
    OVDateSlot later(utc(2024, 4, 1), utc(2024, 4, 2));
    EXPECT_EQ(withDates.updateAuto(hours(3), later), OVErrC_ok); // dates taken once
    EXPECT_EQ(withDates.getOrigStartEnd(), slot);
}

TEST(EntryBaseline, FollowingDatesResetsThemWhenTheDurationChanges)
{
    EntryBaseline baseline;
    baseline.setAutoMode(EntryBaseline::AutoFollowHoursDate);
    OVDateSlot slot(utc(2024, 3, 4), utc(2024, 3, 8));
    // The duration goes from zero to 3 hours, which counts as a change and therefore clears the
    // dates that came with it.
    baseline.updateAuto(hours(3), slot);
    EXPECT_EQ(baseline.getOrigStartEnd(), OVDateSlot(OVDate::Infinite)); // reset in the same pass

    OVDateSlot next(utc(2024, 3, 4), utc(2024, 3, 8));
    EXPECT_EQ(baseline.updateAuto(hours(3), next), OVErrC_okHandled); // taken in a later pass
    EXPECT_EQ(baseline.getOrigStartEnd(), next);

    OVDateSlot moved(utc(2024, 3, 5), utc(2024, 3, 12));
    // Going from 3 to 6 hours clears the stored dates and also the caller's slot, so the caller
    // does not go on with dates that belonged to the old duration.
    EXPECT_EQ(baseline.updateAuto(hours(6), moved), OVErrC_okHandled);
    EXPECT_TRUE(baseline.getOrigStartEnd().getStart().isInfinite());
    EXPECT_TRUE(moved.getStart().isInfinite());
}

TEST(EntryBaseline, OlderMemberBlockIsReadAndConvertedAtTheNextSave)
{
    TestPlan t;
    t.add("Task");
    std::string text = OvPlanTest::planText(t.plan);
    // The inline tags give way to an older member block.
    const std::string inlineTags = "!st!000000000009999000000=000000000009999000000\n";
    const size_t at = text.find(inlineTags);
    // If a new task were no longer saved with exactly this line, the replacement would have no
    // valid position, so the test stops here.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, inlineTags.size(),
        "@bl\n{EntryBaseline\n!dur!0000000000007200@\n"
        "!sten!000000000722024000000=000000000752024000000\n!prg!1\n!auto!3\n}\n");

    Diary back;
    ASSERT_EQ(OvPlanTest::readPlan(back, text), OVErrC_ok);
    const EntryBaseline& baseline = *back.getTopEntry(0)->getBaseline();
    // The stored 7200 is in seconds, which makes 2 hours.
    EXPECT_EQ(baseline.getDuration(), hours(2));
    EXPECT_TRUE(baseline.isProgressive());
    EXPECT_EQ(baseline.getAutoMode(), 3);
    EXPECT_TRUE(baseline.getOrigStartEnd().getStart().isValid());

    const std::string saved = OvPlanTest::planText(back);
    // The block must be gone after saving and each of its values must return as an inline tag. If
    // both forms were written, the next read would find the baseline twice.
    EXPECT_EQ(saved.find("@bl"), std::string::npos);
    EXPECT_NE(saved.find("!bd!0000000000007200@"), std::string::npos);
    EXPECT_NE(saved.find("!st!000000000722024000000=000000000752024000000"), std::string::npos);
    EXPECT_NE(saved.find("!pg!1"), std::string::npos);
    EXPECT_NE(saved.find("!ab!3"), std::string::npos);
}

TEST(EntryBaseline, ASecondOlderBlockIsNotKeptForTheNextRead)
{
    TestPlan t;
    t.add("Task");
    std::string text = OvPlanTest::planText(t.plan);
    const std::string inlineTags = "!st!000000000009999000000=000000000009999000000\n";
    const size_t at = text.find(inlineTags);
    ASSERT_NE(at, std::string::npos);
    // The first block is well formed and the second names an unknown class. The first must supply
    // the duration, while the second may neither fail the read nor turn up in the saved text.
    text.replace(at, inlineTags.size(),
        "@bl\n{EntryBaseline\n!dur!0000000000007200@\n}\n@bl\n{NoSuchBaseline\n!dur!1\n}\n");
    Diary back;
    ASSERT_EQ(OvPlanTest::readPlan(back, text), OVErrC_ok);
    EXPECT_EQ(back.getTopEntry(0)->getBaseline()->getDuration(), hours(2));
    const std::string saved = OvPlanTest::planText(back);
    EXPECT_EQ(saved.find("@bl"), std::string::npos);
    Diary again;
    EXPECT_EQ(OvPlanTest::readPlan(again, saved), OVErrC_ok);
}

} // namespace
