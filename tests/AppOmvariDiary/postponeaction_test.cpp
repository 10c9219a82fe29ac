// Tests of the postpone actions: each text is read exactly after the date it moves, under every
// Date Format, and a text that names no date moves nothing.
#include "actiontestsupport.h"
#include "dateformatcases.h"

#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "tests/common/raisedcapture.h"

namespace OvActionTest {
namespace {

using OvDateFormatTest::forEachDateFormat;
using OvDateFormatTest::writtenDay;

// A day of January at the hour, in universal time.
OVDate january(int year, int day, int hour, int minute = 0)
{
    return OVDate(year, 0, day - 1, hour, minute, 0, 0, 0);
}

class PostponeAction : public ActionPlan
{
protected:
    // A task after 2 January 09:00, due 5 January 10:00 of the year, committed.
    int task(int year)
    {
        const int id = add("Report");
        at(id).getTime()->setStartAfter(january(year, 2, 9));
        at(id).getTime()->setDue(january(year, 5, 10));
        EXPECT_EQ(plan.commitTransaction("Dates"), OVErrC_ok);
        return id;
    }
    // The action on the entries' own dates with the two texts ("PostponeDay" takes none).
    int postpone(const std::string& action, const std::vector<int>& ids, const std::string& start,
        const std::string& end)
    {
        std::vector<std::pair<int, int>> pairs;
        for (const int id : ids)
            pairs.emplace_back(id, -1);
        auto param = record(pairs);
        param->setFromAction(action, start, end, "", "");
        return mgr.doAction(action, param.get(), "");
    }
    OVDate startAfter(int id) { return at(id).getTime()->getOwnStartAfter(); }
    OVDate due(int id) { return at(id).getTime()->getOwnDue(); }
    static std::string shown(const OVDate& date) { return date.format("%Y-%m-%d %H:%M"); }
    // Every date that Postpone moves: a task's start-after and due, an appointment's slot.
    std::string datesOf(int id)
    {
        const OVDateSlot slot = at(id).getSpent()->getDate();
        return shown(startAfter(id)) + " " + shown(due(id)) + " | " + shown(slot.getStart()) + " "
            + shown(slot.getEnd());
    }
};

// A task due in 2040 moved by Postpone 1 Day, or by a Postpone text, stays in 2040 under every
// Date Format: the present date is counted from as a value, never written with a two-digit year
// and read back.  An offset moves the date, a time alone keeps its day, a date wins, and an
// empty text leaves its date.
TEST_F(PostponeAction, ADateFarAheadKeepsItsCenturyUnderEveryDateFormat)
{
    forEachDateFormat([&] {
        const struct
        {
            const char* action;
            std::string start;
            std::string end;
            OVDate startAfter;
            OVDate due;
        } cases[] = {
            { "PostponeDay", "", "", january(2040, 3, 9), january(2040, 6, 10) },
            { "Postpone", "+1 Day", "+1 Week", january(2040, 3, 9), january(2040, 12, 10) },
            { "Postpone", "", "18:00", january(2040, 2, 9), january(2040, 5, 18) },
            { "Postpone", "7:30", writtenDay(9, 1, 2027) + " 18:00", january(2040, 2, 7, 30),
                january(2027, 9, 18) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.action + (" \"" + c.start + "\", \"" + c.end + "\""));
            const int id = task(2040);
            EXPECT_EQ(postpone(c.action, { id }, c.start, c.end), OVErrC_ok);
            EXPECT_EQ(shown(startAfter(id)), shown(c.startAfter));
            EXPECT_EQ(shown(due(id)), shown(c.due));
        }
    });
}

// A Postpone text that names no date (unreadable, an impossible day, a weekday that is not the
// date's, an offset without its unit), written in each Date Format, is refused with its reason,
// for any caller, also where an offset would leave a date that is not set: no date moves and no
// step is made.
TEST_F(PostponeAction, ATextThatNamesNoDateIsRefusedAndMovesNothing)
{
    forEachDateFormat([&] {
        const std::string impossible = writtenDay(31, 4, 2027) + " 18:00";
        const std::string wrongDay = "Mon " + writtenDay(5, 1, 2027) + " 18:00"; // a Tuesday
        const std::string noUnit
            = " is no date: an offset needs its unit: seconds, minutes, hours, "
              "days, workdays, weeks, months or years";
        const struct
        {
            char type; // 'U': a task without a start-after
            std::string start;
            std::string end;
            std::string reason;
        } cases[] = {
            { 'T', "", "+3 zz", "Due: +3 zz" + noUnit },
            { 'U', "+3 zz", "", "After: +3 zz" + noUnit },
            { 'A', "+1 Doodle", "", "Start: +1 Doodle" + noUnit },
            { 'T', "", "soonish", "Due: Invalid date value: soonish" },
            { 'T', "soonish", "+1 Day", "After: Invalid date value: soonish" },
            { 'A', "+1 Day", "soonish", "End: Invalid date value: soonish" },
            { 'T', "", impossible,
                "Due: " + impossible + " is no date: the day must be 1 to 30 in April" },
            { 'A', impossible, "",
                "Start: " + impossible + " is no date: the day must be 1 to 30 in April" },
            { 'T', "", wrongDay,
                "Due: " + wrongDay + " is no date: 5 January 2027 is a Tuesday, not a Monday" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.start + " / " + c.end);
            int id = -1;
            if (c.type != 'A') {
                id = task(2027);
                if (c.type == 'U') {
                    at(id).getTime()->setStartAfter(OVDate::infinite());
                    ASSERT_EQ(plan.commitTransaction("Dates"), OVErrC_ok);
                }
            } else {
                id = add("Meeting", -1, 'A');
                at(id).getSpent()->setDate(OVDateSlot(january(2027, 5, 10), january(2027, 5, 11)));
                ASSERT_EQ(plan.commitTransaction("Dates"), OVErrC_ok);
            }
            const std::string before = datesOf(id);
            const OvTest::Raised raised
                = OvTest::catchRaised([&] { postpone("Postpone", { id }, c.start, c.end); });
            EXPECT_EQ(raised.details, c.reason);
            EXPECT_EQ(datesOf(id), before);
            EXPECT_EQ(plan.getUndoText(), "Dates");
        }
    });
}

// A text that one selected entry refuses moves none of the selection: 29 February is a day of
// 2028 but not of 2027.
TEST_F(PostponeAction, ATextOneEntryRefusesMovesNone)
{
    const int leap = task(2028);
    const int common = task(2027);
    const OvTest::Raised raised = OvTest::catchRaised([&] {
        postpone("Postpone", { leap, common }, "", "29 Feb 18:00");
    });
    EXPECT_EQ(
        raised.details, "Due: 29 Feb 18:00 is no date: the day must be 1 to 28 in February 2027");
    EXPECT_EQ(shown(due(leap)), shown(january(2028, 5, 10)));
    EXPECT_EQ(shown(due(common)), shown(january(2027, 5, 10)));
    EXPECT_EQ(plan.getUndoText(), "Dates");

    EXPECT_EQ(postpone("Postpone", { leap }, "", "29 Feb 18:00"), OVErrC_ok);
    EXPECT_EQ(shown(due(leap)), "2028-02-29 18:00");
    EXPECT_EQ(plan.getUndoText(), "Postpone");
}

// An offset counts from the date it moves: a task without a start-after keeps none, however the
// offset is written (the dialog joins a quick move for several entries with a leading blank).
TEST_F(PostponeAction, AnOffsetLeavesADateThatIsNotSet)
{
    for (const char* offset : { "+1 Day", " +1 Day", "\t+1 Day" }) {
        SCOPED_TRACE(offset);
        const int id = add("Undated start");
        at(id).getTime()->setDue(january(2027, 5, 10));
        ASSERT_EQ(plan.commitTransaction("Dates"), OVErrC_ok);
        EXPECT_EQ(postpone("Postpone", { id }, offset, offset), OVErrC_ok);
        EXPECT_FALSE(startAfter(id).isValid()) << shown(startAfter(id));
        EXPECT_EQ(shown(due(id)), shown(january(2027, 6, 10)));
    }
}

// Before its repeat begins, a task's dates are where the repeat's rules place them from its
// start, and every recalculation puts them back there: Postpone and Postpone 1 Day are not
// offered, saying why, and a caller that runs them anyway is refused with the date and why.
// Nothing moves and no step is made, not even one that a recalculation would take back.
TEST_F(PostponeAction, ARepeatThatHasNotBegunKeepsItsDatesAndSaysWhy)
{
    const int id = add("Weekly report");
    EntryRepeat& repeat = *at(id).getRepeat();
    repeat.setRepeating(true);
    repeat.setStartRepeat("+1 Week");
    repeat.setDueRepeat("+1 Week 17:00");
    repeat.setRepeatRange(OVDateSlot(january(2025, 6, 9), OVDate::infinite()));
    ASSERT_EQ(plan.recalculate(), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Repeat"), OVErrC_ok);
    const std::string placed = "2025-01-13 09:00 2025-01-13 17:00";
    ASSERT_EQ(shown(startAfter(id)) + " " + shown(due(id)), placed);
    const struct
    {
        const char* action;
        const char* start;
        const char* end;
        const char* reason;
    } cases[] = {
        { "PostponeDay", "", "",
            "After: the repeat has not begun: its dates follow Begin Repeating" },
        { "Postpone", "", "+1 Day",
            "Due: the repeat has not begun: its dates follow Begin Repeating" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        std::string why;
        auto param = record({ { id, -1 } });
        EXPECT_FALSE(mgr.isAvailable(c.action, id, param.get(), why));
        EXPECT_EQ(why, "The repeat has not begun: its dates follow Begin Repeating.");
        const OvTest::Raised raised
            = OvTest::catchRaised([&] { postpone(c.action, { id }, c.start, c.end); });
        EXPECT_EQ(raised.details, c.reason);
        EXPECT_EQ(shown(startAfter(id)) + " " + shown(due(id)), placed);
        EXPECT_EQ(plan.getUndoText(), "Repeat");
    }
    // Texts that name the dates it has move nothing, and make no step either.
    EXPECT_EQ(postpone("Postpone", { id }, "2025-01-13 09:00", "17:00"), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Repeat");

    // Once the repeat has begun its dates are the user's to move.
    repeat.setRepeatRange(OVDateSlot(january(2024, 1, 9), OVDate::infinite()));
    ASSERT_EQ(plan.recalculate(), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Begun"), OVErrC_ok);
    std::string why;
    auto param = record({ { id, -1 } });
    EXPECT_TRUE(mgr.isAvailable("PostponeDay", id, param.get(), why)) << why;
    EXPECT_EQ(postpone("PostponeDay", { id }, "", ""), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Postpone 1 Day");
    EXPECT_EQ(shown(startAfter(id)) + " " + shown(due(id)), "2025-01-14 09:00 2025-01-14 17:00");
}

} // namespace
} // namespace OvActionTest
