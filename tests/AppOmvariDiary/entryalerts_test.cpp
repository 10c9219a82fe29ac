// Entry alerts: the warnings that hold now, their messages and kinds, and the alert level.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibCore/param/ovparam.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovnotifylist.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/common/paramstorescope.h"
#include "tests/common/raisedcapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <utility>

namespace {

using namespace OvEntryTest;

// The alert tests fix the clock to this instant and give their dates around it, so each case stays
// the same distance from the present whenever the tests run.
const OVDate now = utc(2026, 6, 1, 12);

// The alerts as (kind, message) in the order added.
std::vector<std::pair<int, std::string>> alertsOf(const DiaryEntry* entry)
{
    // Besides collecting, this checks on each item that it belongs to the entry and has an
    // infinite schedule, so the callers need not. An entry without alerts gives an empty list.
    std::vector<std::pair<int, std::string>> out;
    const EntryProperties& props = *entry->getProps();
    for (int i = 0; i < props.getNotifyItemCount(); ++i) {
        const OVNotifyItem& item = props.getNotifyItem(i);
        EXPECT_EQ(item.getObjectId(), entry->getId());
        EXPECT_TRUE(item.getSchedule().isInfinite());
        out.emplace_back(item.getScheme(), item.getMessage());
    }
    return out;
}

using Alerts = std::vector<std::pair<int, std::string>>;

// The pass-3 totals the alerts read, then the alerts.
void calculate(DiaryEntry* entry)
{
    // The order matters: progress, spent date and planned time are totalled first, because the
    // alerts are worked out from them. A failing ASSERT leaves just this helper, and the calling
    // test goes on.
    ASSERT_EQ(entry->getTime()->calcProgress(true), OVErrC_ok);
    ASSERT_EQ(entry->getSpent()->calcDate(), OVErrC_ok);
    ASSERT_EQ(entry->getPlan()->calcPlanned(true), OVErrC_ok);
    ASSERT_EQ(entry->getProps()->calculateAlerts(), OVErrC_ok);
}

TEST(EntryAlerts, DueDatesAndMustStartGiveOneItemOfTheChain)
{
    const FixedClock clock(now);
    struct Case
    {
        const char* name;
        OVDate due;
        OVDate mustStart;
        double completion;
        Alerts expected;
    };
    // A due date equal to the present already counts as overdue. When the must-start date has
    // passed too, the overdue item alone is given, and a completed task gives none.
    const Case cases[] = {
        { "due now", now, OVDate::infinite(), 0, { { 900, "OVERDUE: Report" } } },
        { "due and must-start past", utc(2026, 5, 30), utc(2026, 5, 29), 0,
            { { 900, "OVERDUE: Report" } } },
        { "must-start past", OVDate::infinite(), utc(2026, 5, 29), 0,
            { { 600, "Urgent: Report" } } },
        { "due past, complete", utc(2026, 5, 30), utc(2026, 5, 29), 100, {} },
        { "due ahead", utc(2026, 6, 2), OVDate::infinite(), 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* task = t.add("Report");
        task->getTime()->setDuration(hours(2));
        task->getTime()->setDue(c.due);
        task->getTime()->setCompletion(c.completion);
        task->getPlan()->setMustStart(c.mustStart);
        calculate(task);
        EXPECT_EQ(alertsOf(task), c.expected);
        // The level is separate from the messages: it stays 0 even for an overdue task.
        EXPECT_EQ(task->getProps()->getAlertState(), 0);
    }
}

TEST(EntryAlerts, AppointmentRemindersAndMissedAppointments)
{
    const FixedClock clock(now);
    QTemporaryDir dir;
    // Settings go to a file in a temporary directory, so the test does not change the user's own.
    // The scope is declared after the directory and therefore ends before the directory is
    // removed.
    ParamStoreScope scope(dir.filePath("settings.cfg").toStdString());
    // Ten minutes ahead, matching the cases below that start in 10 minutes and expect a reminder.
    const std::string at = " at " + (now + OVDuration(600)).format("%t");
    struct Case
    {
        const char* name;
        int startMinutes; // from now; the appointment lasts an hour
        int reminderMinutes;
        Alerts expected;
    };
    // A meeting 10 minutes away is within 15 minutes' notice but not within 5. One that began 10
    // minutes ago has 50 left and gives nothing, while one that began 70 minutes ago ended 10
    // minutes ago and counts as missed.
    const Case cases[] = {
        { "within the reminder time", 10, 15, { { 700, "Reminder: Meeting" + at } } },
        { "beyond it", 10, 5, {} },
        { "under way", -10, 15, {} },
        { "ended", -70, 15, { { 900, "OVERDUE: Meeting" } } },
        // A reminder stored before its range was checked still counts whole, never wrapped.
        { "every minute an int holds", 10, std::numeric_limits<int>::max(),
            { { 700, "Reminder: Meeting" + at } } },
        { "a negative one", 10, -5, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        OVParam::instance()->setSystemValue("ReminderTime", std::to_string(c.reminderMinutes));
        // The plan was made before the value was stored, so its settings have to be read again for
        // the new reminder time to count.
        ASSERT_EQ(t.plan.getSettings().refresh(), OVErrC_ok);
        DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
        const OVDate start = now + OVDuration(c.startMinutes * 60);
        meeting->getSpent()->initDate(OVDateSlot(start, start + OVDuration(3600)));
        calculate(meeting);
        EXPECT_EQ(alertsOf(meeting), c.expected);
    }
}

TEST(EntryAlerts, SpentTimeOfARunningSession)
{
    struct Case
    {
        const char* name;
        int recordedMinutes; // before the session
        int sessionMinutes; // of the running session; 0: none runs
        double completion; // of one hour's work
        bool repeating; // started two hours ago: the earlier time is another occurrence's
        Alerts expected;
        int level;
    };
    // In the first case 60 recorded and 30 running minutes exceed the hour planned. The third has
    // 120 minutes recorded, yet without a running session there is no alert. In the last, the hour
    // from 8:00 lies before the occurrence's start at 10:00, so just the running 30 minutes count.
    const Case cases[] = {
        { "over", 60, 30, 0, false, { { 500, "Over Spent: Write" } }, 2 },
        // 10 + 55 minutes is more than an hour and ten seconds.
        { "may over", 10, 40, 100.0 / 12, false, { { 200, "May Over Spend: Write" } }, 1 },
        { "not running", 120, 0, 0, false, {}, 0 },
        { "this occurrence only", 60, 30, 0, true, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedClock clock(now);
        TestPlan t;
        DiaryEntry* task = t.add("Write");
        task->getTime()->setDuration(hours(1));
        // For the second case, 100/12 percent of an hour is 5 minutes done, which leaves the 55
        // minutes of work that are added to the 10 recorded.
        task->getTime()->setCompletion(c.completion);
        if (c.repeating) {
            task->getRepeat()->setRepeating(true);
            task->getTime()->setStartAfter(now - OVDuration(2 * 3600));
            ASSERT_EQ(task->getTime()->initCalculated(nullptr, t.plan, std::string()), OVErrC_ok);
        }
        EntrySpent& spent = *task->getSpent();
        ASSERT_EQ(
            spent.addSpent(utc(2026, 6, 1, 8), OVDuration(c.recordedMinutes * 60), 1), OVErrC_ok);
        if (c.sessionMinutes > 0) {
            // The clock is set back so that the session starts the given minutes ago, then
            // returned to the present before the update so that the session reaches up to it.
            // setFixed takes microseconds, hence the factor.
            OVClock::setFixed((now - OVDuration(c.sessionMinutes * 60)).toTimeT() * 1000000);
            ASSERT_EQ(spent.startSession(1), OVErrC_ok);
            OVClock::setFixed(now.toTimeT() * 1000000);
            ASSERT_EQ(spent.updateSession(), OVErrC_ok);
        }
        // Time spent is not among the totals that calculate() works out, so it has to be brought
        // up to date here first.
        ASSERT_EQ(spent.calcTimeSpent(true), OVErrC_ok);
        calculate(task);
        EXPECT_EQ(alertsOf(task), c.expected);
        EXPECT_EQ(task->getProps()->getAlertState(), c.level);
    }
}

TEST(EntryAlerts, LevelsFromPriorityCheckerAndDescendants)
{
    const FixedClock clock(now);
    struct Case
    {
        const char* name;
        double priority; // the grandchild's
        bool reported; // the parent has a checker finding
        int parentLevel;
    };
    // The bounds are inclusive: 400 gives level 3 and 300 gives level 2, while 299 gives none. The
    // priority is set two levels below the parent whose level is checked. A finding on the parent
    // itself gives 3 without any priority.
    const Case cases[] = {
        { "priority 400 below", 400, false, 3 },
        { "priority 300 below", 300, false, 2 },
        { "priority 299 below", 299, false, 0 },
        { "checker finding", 0, true, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* parent = t.add("Parent");
        DiaryEntry* child = t.add("Child", parent);
        DiaryEntry* grandchild = t.add("Grandchild", child);
        grandchild->getPriority()->setPriority(c.priority);
        if (c.reported)
            t.plan.getChecker().addItem(parent, 0, "Finding", "A finding");
        // From the bottom up, so that the levels below an entry are settled before its own is
        // worked out.
        for (DiaryEntry* entry : { grandchild, child, parent })
            calculate(entry);
        EXPECT_EQ(parent->getProps()->getAlertState(), c.parentLevel);
    }
}

TEST(EntryAlerts, ShouldStartAndClashItemsFollowTheChain)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* task = t.add("Build");
    task->getTime()->setDue(utc(2026, 5, 30));
    // Planned from 11:00 to 13:00, around the present, so work should be under way while no
    // session runs.
    task->getPlan()->editPlanned().addSlot(
        OVDateSlot(now - OVDuration(3600), now + OVDuration(3600)), 1);
    task->getPlan()->addClash("Other work");
    task->getPlan()->addClash("Third");
    calculate(task);
    // These items come in addition to the overdue one, in this order. Of the two clashes the
    // message names the first that was added.
    const Alerts expected { { 900, "OVERDUE: Build" }, { 300, "Should start: Build" },
        { 800, "Time Clash with: Other work" } };
    EXPECT_EQ(alertsOf(task), expected);
}

TEST(EntryAlerts, AnEntryOutsideAPlanIsAnInternalError)
{
    // Created on its own, these properties have no parent entry, which the calculation asserts
    // before anything else can be reported.
    EntryProperties props;
    const OvTest::Raised raised = OvTest::catchRaised([&] { props.calculateAlerts(); });
    EXPECT_EQ(raised.code, OVErrC_Assert);
    // The details are searched rather than compared whole, so other text may stand around the
    // failed condition.
    EXPECT_NE(raised.details.find("Assertion Failed: get_parent() != nullptr"), std::string::npos);
}

} // namespace
