// Tests of the postpone actions: each text is read exactly after the date it moves, under every
// Date Format, and a text that names no date moves nothing.
#include "actiontestsupport.h"
#include "dateformatcases.h"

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
// date's), written in each Date Format, is refused with its reason, for any caller: no date
// moves and no step is made.
TEST_F(PostponeAction, ATextThatNamesNoDateIsRefusedAndMovesNothing)
{
    forEachDateFormat([&] {
        const std::string impossible = writtenDay(31, 4, 2027) + " 18:00";
        const std::string wrongDay = "Mon " + writtenDay(5, 1, 2027) + " 18:00"; // a Tuesday
        const struct
        {
            char type;
            std::string start;
            std::string end;
            std::string reason;
        } cases[] = {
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
            if (c.type == 'T') {
                id = task(2027);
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

} // namespace
} // namespace OvActionTest
