// Tests of moves at both ends of the years a date may hold: Postpone by name, Postpone Day and
// Complete refuse a move past them with the date reader's reason and store nothing, and what they
// store there reads back, saved and reopened, as stored.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "tests/AppOmvariDiary/actiontestsupport.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/raisedcapture.h"

#include <utility>
#include <vector>

namespace OvActionTest {
namespace {

const std::string years = "the year must be 1 to 9997";

// A day and time on the machine's clock.
OVDate local(int year, int month, int day, int hour, int minute = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, OVZoneLocal);
}

class MoveYears : public ActionPlan
{
protected:
    void SetUp() override
    {
        ActionPlan::SetUp();
        m_zone = std::make_unique<ZoneScope>(tzBerlin);
    }
    void TearDown() override
    {
        ActionPlan::TearDown();
        m_zone.reset();
    }
    // An appointment from start to end, or a task after start and due at end, committed.
    int entry(char type, const OVDate& start, const OVDate& end)
    {
        const int id = add(type == 'A' ? "Meeting" : "Report", -1, type);
        if (type == 'A') {
            at(id).getSpent()->setDate(OVDateSlot(start, end));
        } else {
            at(id).getTime()->setStartAfter(start);
            at(id).getTime()->setDue(end);
        }
        EXPECT_EQ(plan.commitTransaction("Dates"), OVErrC_ok);
        return id;
    }
    // The dates Postpone and Complete move: an appointment's slot, a task's start-after and due.
    std::pair<OVDate, OVDate> datesOf(int id)
    {
        DiaryEntry& e = at(id);
        if (e.getEntryType() == 'A')
            return { e.getSpent()->getDate().getStart(), e.getSpent()->getDate().getEnd() };
        return { e.getTime()->getOwnStartAfter(), e.getTime()->getOwnDue() };
    }
    std::string shown(int id)
    {
        const auto [start, end] = datesOf(id);
        return start.format("%Y-%m-%d %H:%M to ") + end.format("%Y-%m-%d %H:%M");
    }
    // Postpone Day (no texts), or Postpone by the texts as a script gives them.
    OvTest::Raised postpone(int id, const char* start, const char* end)
    {
        const std::string action = start ? "Postpone" : "PostponeDay";
        return OvTest::catchRaised([&] {
            auto param = record({ { id, -1 } });
            param->setFromAction(action, start ? start : "", end ? end : "", "", "");
            mgr.doAction(action, param.get(), "");
        });
    }
    // Every dated entry made, saved in full and read back, holds the dates it held.
    void expectReadBackAsStored(const std::vector<int>& ids)
    {
        std::vector<std::pair<OVDate, OVDate>> stored;
        for (const int id : ids)
            stored.push_back(datesOf(id));
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(shown(ids[i]));
            EXPECT_EQ(datesOf(ids[i]).first, stored[i].first);
            EXPECT_EQ(datesOf(ids[i]).second, stored[i].second);
        }
    }

    std::unique_ptr<ZoneScope> m_zone;
};

// Postpone by name, as a script calls it, and Postpone Day, near both ends of the years, on a
// machine in Berlin: a move that lands within them is made (the last minute of 9997, midnight of
// 1 January of year 1, which is still year 0 in universal time), one that would leave them by a
// minute or by any sum of offsets, however large, is refused with the date reader's reason and
// moves nothing, makes no step; saved and reopened, every date reads back as stored.
TEST_F(MoveYears, PostponeByNameAndPostponeDayStayWithinTheYears)
{
    const OVDate may(local(2026, 5, 5, 10));
    const OVDate lastEvening(local(9997, 12, 31, 22));
    const OVDate firstMorning(local(1, 1, 1, 10));
    const struct
    {
        char type; // 'A' an appointment, 'T' a task
        OVDate start;
        OVDate end;
        const char* startText; // null: Postpone Day
        const char* endText;
        std::string refusal; // empty: moved
        const char* moved; // the dates after, where moved
    } cases[] = {
        { 'A', may, may + OVDuration(3600), "+8000 Years", "+8000 Years",
            "Start: +8000 Years is no date: " + years, "" },
        { 'A', may, may + OVDuration(3600), "+-2030 Years", "+-2030 Years",
            "Start: +-2030 Years is no date: " + years, "" },
        { 'A', may, may + OVDuration(3600), "+999999999 Days +999999999 Days",
            "+999999999 Days +999999999 Days",
            "Start: +999999999 Days +999999999 Days is no date: " + years, "" },
        { 'A', may, may + OVDuration(3600), "+999999999 Years +-999999999 Weeks",
            "+999999999 Years +-999999999 Weeks",
            "Start: +999999999 Years +-999999999 Weeks is no date: " + years, "" },
        // Its calendar part alone leaves the years, though its elapsed part comes back.
        { 'A', may, may + OVDuration(3600), "+7972 Years +-8760 Hours", "+7972 Years +-8760 Hours",
            "Start: +7972 Years +-8760 Hours is no date: " + years, "" },
        { 'A', may, may + OVDuration(3600), "+7971 Years", "+7971 Years", "",
            "9997-05-05 10:00 to 9997-05-05 11:00" },
        { 'A', may, may + OVDuration(3600), "+-2025 Years", "+-2025 Years", "",
            "0001-05-05 10:00 to 0001-05-05 11:00" },
        { 'A', lastEvening, lastEvening + OVDuration(3600), nullptr, nullptr, "Start: " + years,
            "" },
        { 'A', lastEvening, lastEvening + OVDuration(3600), "+1 Month", "+1 Month",
            "Start: +1 Month is no date: " + years, "" },
        { 'A', lastEvening, lastEvening + OVDuration(3600), "+1 Hour", "+1 Hour",
            "End: +1 Hour is no date: " + years, "" },
        { 'A', lastEvening, lastEvening + OVDuration(3600), "+59 Minutes", "+59 Minutes", "",
            "9997-12-31 22:59 to 9997-12-31 23:59" },
        { 'A', firstMorning, firstMorning + OVDuration(3600), "+-1 Day", "+-1 Day",
            "Start: +-1 Day is no date: " + years, "" },
        { 'A', firstMorning, firstMorning + OVDuration(3600), "+-11 Hours", "+-11 Hours",
            "Start: +-11 Hours is no date: " + years, "" },
        { 'A', firstMorning, firstMorning + OVDuration(3600), "+-10 Hours", "+-10 Hours", "",
            "0001-01-01 00:00 to 0001-01-01 01:00" },
        { 'A', firstMorning, firstMorning + OVDuration(3600), nullptr, nullptr, "",
            "0001-01-02 10:00 to 0001-01-02 11:00" },
        { 'T', local(9997, 12, 30, 9), local(9997, 12, 31, 17), nullptr, nullptr, "Due: " + years,
            "" },
        { 'T', local(9997, 12, 30, 9), local(9997, 12, 31, 17), "+1 Day", "", "",
            "9997-12-31 09:00 to 9997-12-31 17:00" },
        { 'T', local(1, 1, 1, 9), local(1, 1, 3, 17), "", "+-2 Days", "",
            "0001-01-01 09:00 to 0001-01-01 17:00" },
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.start.format("%Y-%m-%d %H:%M ")
            + (c.startText ? c.startText : "Postpone Day"));
        const int id = entry(c.type, c.start, c.end);
        const std::pair<OVDate, OVDate> before = datesOf(id);
        const OvTest::Raised raised = postpone(id, c.startText, c.endText);
        EXPECT_EQ(raised.details, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(shown(id), c.moved);
        } else {
            EXPECT_EQ(datesOf(id), before) << shown(id);
            EXPECT_EQ(plan.getUndoText(), "Dates");
        }
        ids.push_back(id);
    }
    expectReadBackAsStored(ids);
}

// Complete of a repeat whose next occurrence would lie past 9997, a task's and an appointment's,
// yearly and daily, is refused with the date reader's reason: the entry keeps its dates and its
// completion.  One whose next occurrence is the last day of 9997 moves there.  Saved and reopened,
// every date reads back as stored.
TEST_F(MoveYears, CompleteOfARepeatPastTheYearsIsRefused)
{
    const struct
    {
        char type;
        int unit; // Make Repeat's
        OVDate start;
        std::string refusal; // empty: moved
        const char* moved;
    } cases[] = {
        { 'T', RepeatRule::Year, local(9997, 3, 1, 9), years, "" },
        { 'A', RepeatRule::Year, local(9997, 3, 1, 9), years, "" },
        { 'T', RepeatRule::Day, local(9997, 12, 31, 9), years, "" },
        { 'A', RepeatRule::Day, local(9997, 12, 31, 9), years, "" },
        { 'A', RepeatRule::Week, local(9997, 12, 28, 9), years, "" },
        { 'T', RepeatRule::Day, local(9997, 12, 30, 9), "",
            "9997-12-31 09:00 to 9997-12-31 10:00" },
        { 'A', RepeatRule::Day, local(9997, 12, 30, 9), "",
            "9997-12-31 09:00 to 9997-12-31 10:00" },
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " unit " + std::to_string(c.unit) + " "
            + c.start.format("%Y-%m-%d"));
        OVClock::setFixed(c.start.toTimeT() * 1000000);
        const int id = entry(c.type, c.start, c.start + OVDuration(3600));
        RepeatRule::Choice choice;
        choice.unit = c.unit;
        RepeatRule::compose(at(id), choice).applyTo(at(id));
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        const std::pair<OVDate, OVDate> before = datesOf(id);
        OVClock::setFixed((c.start.toTimeT() + 7200) * 1000000);
        const OvTest::Raised raised = OvTest::catchRaised([&] { run("Complete", { { id, -1 } }); });
        if (c.refusal.empty()) {
            EXPECT_EQ(raised.details, "");
            EXPECT_EQ(shown(id), c.moved);
        } else {
            EXPECT_EQ(raised.details,
                std::string(c.type == 'A' ? "\"Meeting\"" : "\"Report\"")
                    + " has no next occurrence: " + c.refusal + ". It is left as it is.");
            EXPECT_EQ(datesOf(id), before) << shown(id);
            EXPECT_EQ(at(id).getTime()->getCompletion(), 0.0);
            EXPECT_EQ(plan.getUndoText(), "Make Repeat");
        }
        ids.push_back(id);
    }
    expectReadBackAsStored(ids);
}

} // namespace
} // namespace OvActionTest
