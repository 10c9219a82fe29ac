// Tests of running planner actions: the questions, the steps, and one undo step per command.
#include "actiontestsupport.h"
#include "tests/AppOmvariDiary/dateformatcases.h"

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/object/ovserialisation.h"
#include "plantestsupport.h"
#include "tests/AppOmvariDiary/scripttestsupport.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/errorscope.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/refusedsettingswrites.h"
#include "tests/common/testfiles.h"

#include <QDeadlineTimer>
#include <QFile>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OvActionTest {
namespace {

OVDateSlot hour(int day, int at)
{
    return OVDateSlot(
        OVDate(2024, 2, day, at, 0, 0, 0, 0), OVDate(2024, 2, day, at + 1, 0, 0, 0, 0));
}

class ActionRun : public ActionPlan
{
protected:
    void SetUp() override
    {
        ActionPlan::SetUp();
        a = add("A");
        b = add("B");
        c = add("C");
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
    }
    void addSessions(int id, int count)
    {
        for (int i = 0; i < count; ++i)
            at(id).getSpent()->editSession().addSlot(hour(5, 9 + 2 * i), 1);
    }
    int sessions(int id) { return at(id).getSpent()->getSession().size(); }
    // Runs a script's line on the entry id, with that entry selected; its error text.
    std::string runScript(int id, const std::string& line)
    {
        mgr.m_selection = OVIdList();
        mgr.m_selection.add(id, -1);
        OVDBScript script("Opened", line, "");
        EXPECT_EQ(script.run(&at(id)), OVErrC_ok);
        return script.getErrorText();
    }
    int planned(int id) { return at(id).getPlan()->getPlanned().size(); }
    static int item(int index, char kind) { return DiaryEntry::makeItemId(index, kind); }

    int a = -1, b = -1, c = -1;
};

TEST_F(ActionRun, DeleteAsksOnceAndANoDeletesNothing)
{
    addSessions(a, 2);
    ASSERT_EQ(plan.commitTransaction("Sessions"), OVErrC_ok);
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("Delete", { { a, item(0, 's') }, { a, item(1, 's') }, { b, -1 } }), OVErrC_ok);
    EXPECT_EQ(questions.titles, (std::vector<std::string> { "Delete Time" }));
    EXPECT_EQ(questions.messages[0], "Are you sure you want to delete this time record?");
    EXPECT_EQ(sessions(a), 2);
    EXPECT_TRUE(mgr.m_hooks.empty());
    EXPECT_EQ(plan.getUndoText(), "Sessions");
}

TEST_F(ActionRun, DeleteOfAnEntryWithoutTimeAsksNothing)
{
    EXPECT_EQ(run("Delete", { { b, -1 } }), OVErrC_ok);
    EXPECT_TRUE(questions.titles.empty());
    EXPECT_EQ(mgr.m_hooks, (std::vector<std::string> { "Delete:-1" }));
    // This window's hook removes nothing, so there is no step to take back.
    EXPECT_EQ(plan.getUndoText(), "Setup");
}

TEST_F(ActionRun, TimeDeletedBeforeTheEntriesWereDeclinedIsItsOwnStep)
{
    addSessions(a, 2);
    addSessions(b, 1);
    ASSERT_EQ(plan.commitTransaction("Sessions"), OVErrC_ok);
    questions.answers = { OVPrompter::Yes, OVPrompter::No };
    EXPECT_EQ(run("Delete", { { a, item(0, 's') }, { b, -1 } }), OVErrC_ok);
    EXPECT_EQ(questions.messages.back(),
        "This entry records spent time.   Are you sure you want to delete it?");
    EXPECT_EQ(sessions(a), 1);
    EXPECT_TRUE(mgr.m_hooks.empty());
    EXPECT_EQ(plan.getUndoText(), "Delete Entry");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(sessions(a), 2);
    EXPECT_EQ(plan.getUndoText(), "Sessions");
}

TEST_F(ActionRun, PlanClearsTheOldPlansInTheSameStep)
{
    at(a).getPlan()->editPlanned().addSlot(hour(6, 9), 1);
    at(a).getPlan()->editPlanned().addSlot(hour(6, 11), 1);
    ASSERT_EQ(plan.commitTransaction("Plans"), OVErrC_ok);
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("Plan", { { a, item(1, 'p') } }), OVErrC_ok);
    EXPECT_EQ(questions.titles, (std::vector<std::string> { "Re-do Plans" }));
    EXPECT_EQ(questions.messages[0], "Do you want to clear out the old plans?");
    EXPECT_EQ(planned(a), 1);
    EXPECT_EQ(mgr.m_hooks, (std::vector<std::string> { "Plan:" + std::to_string(a) }));
    EXPECT_EQ(plan.getUndoText(), "Plan Time");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(planned(a), 2);
    EXPECT_EQ(plan.getUndoText(), "Plans");

    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("Plan", { { a, item(1, 'p') } }), OVErrC_ok);
    EXPECT_EQ(planned(a), 2);
}

TEST_F(ActionRun, LinkChainsTheSelectionInOneStep)
{
    EXPECT_EQ(run("Link", { { a, -1 }, { b, -1 }, { c, -1 } }), OVErrC_ok);
    EXPECT_EQ(at(b).getDepend()->getDependId(0), a);
    EXPECT_EQ(at(c).getDepend()->getDependId(0), b);
    EXPECT_EQ(plan.getUndoText(), "Link Tasks");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(at(b).getDepend()->getDependIdCount(), 0);
    EXPECT_EQ(at(c).getDepend()->getDependIdCount(), 0);

    // One entry: the window remembers it; nothing is committed.
    EXPECT_EQ(run("Link", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(mgr.m_hooks.back(), "Link:-1");
    EXPECT_EQ(plan.getUndoText(), "Setup");
}

TEST_F(ActionRun, PlanWideLocksAndTheirUndo)
{
    at(a).getPlan()->editPlanned().addSlot(hour(6, 9), 1);
    at(b).getPlan()->editPlanned().addSlot(hour(7, 9), 1);
    ASSERT_EQ(plan.commitTransaction("Plans"), OVErrC_ok);
    EXPECT_EQ(run("UnlockAll", {}), OVErrC_ok);
    EXPECT_EQ(planned(a) + planned(b), 0);
    EXPECT_EQ(plan.getUndoText(), "Unlock All");

    EXPECT_EQ(run("LockDay", {}), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Lock Day");
    EXPECT_EQ(run("Undo", {}), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Unlock All");
    EXPECT_EQ(plan.getRedoText(), "Lock Day");
}

TEST_F(ActionRun, AnOuterTransactionKeepsTheCommit)
{
    at(a).getPlan()->editPlanned().addSlot(hour(6, 9), 1);
    ASSERT_EQ(plan.commitTransaction("Plans"), OVErrC_ok);
    EXPECT_EQ(mgr.doNamedAction(nullptr, "Script", -1, "UnlockAll", "", "", "", ""), OVErrC_ok);
    EXPECT_EQ(planned(a), 0);
    EXPECT_EQ(plan.getUndoText(), "Plans");
}

TEST_F(ActionRun, CompleteSessionWithoutASessionCommitsNothing)
{
    EXPECT_EQ(run("CompleteSession", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Setup");
    EXPECT_FALSE(at(a).isComplete());

    ASSERT_EQ(plan.startSession(a, -1), OVErrC_ok);
    EXPECT_EQ(run("CompleteSession", { { b, -1 } }), OVErrC_ok);
    EXPECT_TRUE(at(a).isComplete());
    EXPECT_EQ(plan.getSessionEntry(), nullptr);
    EXPECT_EQ(plan.getUndoText(), "Complete Running Task");
}

TEST_F(ActionRun, EveryActionNeedsAPrompter)
{
    DiaryActionParam bare;
    for (const char* action : { "Refresh", "TreeView", "Edit" }) {
        const OvTest::Raised raised = OvTest::catchRaised([&] { mgr.doAction(action, &bare, ""); });
        EXPECT_EQ(raised.code, OVErrC_NullPointer) << action;
        EXPECT_EQ(raised.details, "No prompter supplied.") << action;
    }
    EXPECT_TRUE(mgr.m_hooks.empty());
}

TEST_F(ActionRun, EntryActionsSetTheirCaptions)
{
    const int resource = addResource("Ann");
    ASSERT_EQ(plan.commitTransaction("Resource"), OVErrC_ok);
    const struct
    {
        const char* action;
        const char* caption;
    } rows[] = { { "Edit", "Edit Entry" }, { "Complete", "Complete Task" },
        { "BaselineHours", "Save Baseline Hours" }, { "AdjComplete", "Adjust Completion" },
        { "CreateChild", "Create Child" }, { "Cut", "Cut Entry" }, { "AddTask", "Create Entry" },
        { "CommandSkip", "Skip Command" }, { "PostponeDay", "Postpone 1 Day" } };
    for (const auto& row : rows) {
        EXPECT_EQ(run(row.action, { { b, -1 } }), OVErrC_ok) << row.action;
        EXPECT_EQ(mgr.getCaption(), row.caption) << row.action;
    }

    auto param = record({ { c, -1 } });
    param->setFromAction("AddSession", "2024-02-05 09:00", "2h", "Nobody", "");
    EXPECT_EQ(mgr.doAction("AddSession", param.get(), ""), OVErrC_ok);
    EXPECT_EQ(sessions(c), 0);
    EXPECT_EQ(mgr.getCaption(), "Add Session");
    param->setFromAction("AddSession", "2024-02-05 09:00", "2h", "Ann", "");
    EXPECT_EQ(mgr.doAction("AddSession", param.get(), ""), OVErrC_ok);
    OVDateSlot always;
    always.setInfinite();
    EXPECT_EQ(at(c).sumTimeSpent(always, resource), OVDuration(7200));

    param->setFromAction("ClearSession", "2024-02-05 12:00", "Ann", "", "");
    EXPECT_EQ(mgr.doAction("ClearSession", param.get(), ""), OVErrC_ok);
    EXPECT_EQ(at(c).sumTimeSpent(always, resource), OVDuration(0));
    EXPECT_EQ(plan.getUndoText(), "Clear Session");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(at(c).sumTimeSpent(always, resource), OVDuration(7200));
}

// A script's session texts are read as written in every Date Format: a day out of its month,
// a weekday not its date's, a text that is no date or a length that is none fails the call
// with why, and neither adds nor clears a session; a date the format writes adds and clears
// on its own day.
TEST_F(ActionRun, AScriptsSessionTextsAreReadExactlyInEveryDateFormat)
{
    const int ann = addResource("Ann");
    const OVDate mayFirst(2027, 4, 0, 9, 0, 0, 0, OVZoneLocal);
    at(a).getSpent()->editSession().addSlot(OVDateSlot(mayFirst, mayFirst + OVDuration(7200)), ann);
    ASSERT_EQ(plan.commitTransaction("Sessions"), OVErrC_ok);
    plan.setActionMgr(&mgr);
    const auto call = [this](int id, const std::string& line) { return runScript(id, line); };
    const auto addSession = [&](const std::string& date, const std::string& length) {
        return call(c, "OVGuiCall('AddSession', '" + date + "', '" + length + "', 'Ann');");
    };
    OVDateSlot always;
    always.setInfinite();
    OvDateFormatTest::forEachDateFormat([&] {
        const std::string day = OvDateFormatTest::writtenDay(5, 1, 2027);
        const std::string april31 = OvDateFormatTest::writtenDay(31, 4, 2027);
        const struct
        {
            std::string date;
            const char* length;
            std::string error;
        } refused[] = {
            { april31 + " 09:00", "2h",
                "Add Session: \"" + april31
                    + " 09:00\" is no date: the day must be 1 to 30 in "
                      "April." },
            { "Mon " + day + " 09:00", "2h",
                "is no date: 5 January 2027 is a Tuesday, not a Monday." },
            { "junk", "2h", "Add Session: \"junk\" is no date." },
            { "", "2h", "Add Session: \"\" is no date." },
            { day + " 09:00", "junk", "Add Session: \"junk\" is no length." },
            { day + " 09:00", "5 apples", "Add Session: \"5 apples\" is no length." },
        };
        const std::string before = OvPlanTest::planText(plan);
        for (const auto& r : refused) {
            SCOPED_TRACE(r.date + " for " + r.length);
            const std::string error = addSession(r.date, r.length);
            EXPECT_NE(error.find(r.error), std::string::npos) << error;
            EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        }
        const std::string error = call(a, "OVGuiCall('ClearSession', '" + april31 + "', 'Ann');");
        EXPECT_NE(error.find("Clear Session: \"" + april31
                      + "\" is no date: the day must be 1 to "
                        "30 in April."),
            std::string::npos)
            << error;
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);

        const OVDate start(2027, 0, 4, 9, 0, 0, 0, OVZoneLocal);
        EXPECT_EQ(addSession("Tue " + day + " 09:00", "2h"), "");
        EXPECT_EQ(
            at(c).sumTimeSpent(OVDateSlot(start, start + OVDuration(7200)), ann), OVDuration(7200));
        EXPECT_EQ(at(c).sumTimeSpent(always, ann), OVDuration(7200));
        EXPECT_EQ(call(c, "OVGuiCall('ClearSession', '" + day + "', 'Ann');"), "");
        EXPECT_EQ(at(c).sumTimeSpent(always, ann), OVDuration(0));
    });
    plan.setActionMgr(nullptr);
}

// A field's own date text leaves out only the machine's zone: handed by a script to AddSession,
// OVDateEval or OVDateCompare it is the instant the field holds, whatever the zone preference.
TEST_F(ActionRun, AFieldsOwnDateTextIsItsInstantInAScriptUnderEveryZonePreference)
{
    OVLocale& locale = OVLocale::instance();
    const int ann = addResource("Ann");
    auto* job = new OVObjectSpec("Job");
    ASSERT_EQ(plan.addObjectSpec(job), OVErrC_ok);
    plan.setActionMgr(&mgr);
    const auto call = [this](int id, const std::string& line) { return runScript(id, line); };
    for (const char* machine : { "UTC0", tzNewYork }) {
        const ZoneScope zone(machine);
        for (const int preference : { OVZoneLocal, 36000, -57600 }) {
            SCOPED_TRACE(std::string(machine) + " under " + timeZoneName(preference, OVZoneKeep));
            locale.setTimeZone(OVZoneLocal);
            // An entry of a type of its own: such an entry has its fields as variables.
            DiaryEntry* made = nullptr;
            ASSERT_EQ(plan.createEntry(nullptr, std::string(), job->getId(), &made), OVErrC_ok);
            made->setEntryType('T');
            const int id = made->getId();
            const OVDate due(2026, 11, 16, 14, 0, 0, 0, OVZoneLocal);
            at(id).getTime()->setDue(due);
            ASSERT_EQ(plan.commitTransaction("Due"), OVErrC_ok);
            // As the plan's update after a change does, so that the script reads the due.
            ASSERT_EQ(at(id).updateVariables(), OVErrC_ok);
            locale.setTimeZone(preference);
            // The same instant written in universal time, which names its zone.
            OVDate universal = due;
            universal.setTimeZone(0);
            const std::string named = universal.format("%d %b %Y %H:%M %Z");
            // Neither before nor after it: the same instant, whichever zone each is shown in.
            const auto same = [&named](const std::string& date) {
                return "OVDateCompare(" + date + ", '<=', '" + named + "'), OVDateCompare(" + date
                    + ", '>=', '" + named + "')";
            };
            EXPECT_EQ(call(id,
                          "OVSet('Title', [" + same("OVGet('Due_Date')") + ", "
                              + same("OVDateEval(OVGet('Due_Date'))") + "].join(','));"),
                "");
            EXPECT_EQ(at(id).getProps()->getTitle(), "1,1,1,1");
            EXPECT_EQ(call(id, "OVGuiCall('AddSession', OVGet('Due_Date'), '1h', 'Ann');"), "");
            EXPECT_EQ(at(id).sumTimeSpent(OVDateSlot(due, due + OVDuration(3600)), ann),
                OVDuration(3600));
        }
        locale.setTimeZone(OVZoneLocal);
    }
    plan.setActionMgr(nullptr);
}

TEST_F(ActionRun, AFailedActionIsItsOwnUndoStep)
{
    mgr.m_change = [&](const std::string&, int id) {
        if (id >= 0)
            at(id).getTime()->setCompletion(40);
    };
    mgr.m_failHook = true;
    const OvTest::Raised raised = OvTest::catchRaised([&] { run("Edit", { { a, -1 } }); });
    EXPECT_EQ(raised.details, "The window failed.");
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    mgr.m_failHook = false;
    mgr.m_change = nullptr;
    EXPECT_EQ(run("Link", { { b, -1 }, { c, -1 } }), OVErrC_ok);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(at(a).getTime()->getCompletion(), 40);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(at(a).getTime()->getCompletion(), 0);
}

// The entry editor commits its own step inside "Edit"; one Undo takes the
// edit back, with no empty step of the action's in front of it.
TEST_F(ActionRun, AHookThatCommitsItsWorkLeavesNoEmptyStep)
{
    mgr.m_change = [&](const std::string&, int id) {
        if (id < 0)
            return;
        at(id).getTime()->setCompletion(40);
        ASSERT_EQ(plan.commitTransaction("Edit Entry"), OVErrC_ok);
    };
    const int before = plan.getDBIndex().getTransactionCount();
    EXPECT_EQ(run("Edit", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(plan.getDBIndex().getTransactionCount(), before + 1);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(at(a).getTime()->getCompletion(), 0);
    EXPECT_EQ(plan.getUndoText(), "Setup");
}

// Sessions worked on the fixture's tasks, with the clock moved on by hand.
class SessionRun : public ActionRun
{
protected:
    // A session of the entry that has run for the seconds given.
    void work(int id, int seconds)
    {
        OVClock::setFixed(m_now);
        ASSERT_EQ(plan.startSession(id, -1), OVErrC_ok);
        m_now += seconds * std::int64_t(1000000);
        OVClock::setFixed(m_now);
        ASSERT_EQ(plan.updateSession(), OVErrC_ok); // as the window's timer does
    }
    std::int64_t spent(int id)
    {
        return at(id).getSpent()->getSession().getTotalDuration().getTotalSeconds();
    }
    // The completion question after a stop, answered as the dialog would.
    void answerCompletion(bool ok)
    {
        mgr.m_change = [this, ok](const std::string& action, int id) {
            if (action != "StopSession" || id < 0)
                return;
            ASSERT_EQ(plan.beginEdit(id, false, -1), OVErrC_ok);
            at(id).getTime()->setCompletion(50);
            if (ok) {
                ASSERT_EQ(plan.endEdit(id, "Adjust Completion"), OVErrC_ok);
            } else {
                ASSERT_EQ(plan.cancelEdit(id), OVErrC_ok);
            }
        };
    }
    // A reopening reads only what the files hold.
    void reopenWithoutSaving()
    {
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
    }

    std::int64_t m_now = OVDate(2024, 2, 5, 9, 0, 0, 0, 0).toTimeT() * std::int64_t(1000000);
};

// A stopped session's time is a step that undo passes over, however the completion question
// after the stop is answered: the undo of the step before takes back only that step, here after
// an autosave, and a reopening finds the time in the files without another save.
TEST_F(SessionRun, StoppedSessionsOutliveTheUndoOfTheStepBefore)
{
    const struct
    {
        const char* name;
        std::function<void()> question; // null: the stop asks nothing
        bool adjusted; // the answer is a step of its own
    } cases[] = {
        { "no question", nullptr, false },
        { "Ok", [&] { answerCompletion(true); }, true },
        { "Cancel or Escape", [&] { answerCompletion(false); }, false },
    };
    std::int64_t onB = 0, onC = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        work(c, 11);
        ASSERT_EQ(run("StopSession", {}), OVErrC_ok);
        onC += 11;
        ASSERT_EQ(run("Complete", { { a, -1 } }), OVErrC_ok);
        ASSERT_TRUE(at(a).isComplete());
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);

        work(b, 10);
        // The window's recalculation runs between.
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
        if (each.question)
            each.question();
        ASSERT_EQ(run("StopSession", { { b, -1 } }), OVErrC_ok);
        mgr.m_change = nullptr;
        onB += 10;
        EXPECT_EQ(plan.getSessionEntry(), nullptr);
        if (each.adjusted) {
            EXPECT_EQ(at(b).getTime()->getCompletion(), 50);
            ASSERT_EQ(plan.getUndoText(), "Adjust Completion");
            ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        }
        EXPECT_EQ(at(b).getTime()->getCompletion(), 0);
        ASSERT_EQ(plan.getUndoText(), "Complete Task");
        ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        EXPECT_FALSE(at(a).isComplete());
        EXPECT_EQ(spent(b), onB);
        EXPECT_EQ(spent(c), onC);
    }
    reopenWithoutSaving();
    EXPECT_EQ(spent(b), onB);
    EXPECT_EQ(spent(c), onC);
}

// A session that runs through an undo keeps all its time: completing another task goes back
// with the session still running, and completing the session's own task ends the session in a
// step of its own first.
TEST_F(SessionRun, ARunningSessionsTimeOutlivesAnUndo)
{
    for (const bool ownTask : { false, true }) {
        SCOPED_TRACE(ownTask ? "the session's own task completed" : "another task completed");
        const int completed = ownTask ? b : a;
        const std::int64_t before = spent(b);
        work(b, 10);
        ASSERT_EQ(run("Complete", { { completed, -1 } }), OVErrC_ok);
        ASSERT_TRUE(at(completed).isComplete());
        ASSERT_EQ(plan.getUndoText(), "Complete Task");
        ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        EXPECT_FALSE(at(completed).isComplete());
        EXPECT_EQ(plan.getSessionEntry(), ownTask ? nullptr : &at(b));
        EXPECT_EQ(spent(b), before + 10);
        ASSERT_EQ(run("StopSession", {}), OVErrC_ok);
        reopenWithoutSaving();
        EXPECT_EQ(spent(b), before + 10);
    }
}

// The recorded time is a step of its own that holds the session alone: an undo of an earlier
// edit of the same task takes that edit back (the time stays), a redo puts it back, and the
// files give the same after a reopening, with or without a full save before the edit.
TEST_F(SessionRun, AnUndoOfAnEditBeforeASessionOnTheSameTaskTakesTheEditBack)
{
    for (const bool saved : { false, true }) {
        SCOPED_TRACE(saved ? "saved before the edit" : "no save");
        if (saved) {
            ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        }
        const std::string title = at(b).getProps()->getTitle();
        ASSERT_EQ(plan.beginEdit(b, false, -1), OVErrC_ok);
        at(b).getProps()->setTitle("Renamed");
        ASSERT_EQ(plan.endEdit(b, "Edit Task"), OVErrC_ok);
        const std::int64_t before = spent(b);
        work(b, 10);
        ASSERT_EQ(run("StopSession", {}), OVErrC_ok);

        ASSERT_EQ(plan.getUndoText(), "Edit Task");
        ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        EXPECT_EQ(at(b).getProps()->getTitle(), title);
        EXPECT_EQ(spent(b), before + 10);
        ASSERT_EQ(run("Redo", {}), OVErrC_ok);
        EXPECT_EQ(at(b).getProps()->getTitle(), "Renamed");
        EXPECT_EQ(spent(b), before + 10);
        ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        reopenWithoutSaving();
        EXPECT_EQ(at(b).getProps()->getTitle(), title);
        EXPECT_EQ(spent(b), before + 10);
    }
}

class CommandRun : public ActionRun
{
protected:
    void commandsOf(int id, const std::string& text) { at(id).getCommand()->setCommandsText(text); }
};

// When a task's commands run, as the question says it: what the window does
// (Complete runs the commands not yet run, Start Session the automatic ones
// at their head, a script any of them).
const std::string whenTheyRun = "a task's commands run when you complete the task, those set to "
                                "start automatically when you start a session on it, and any of "
                                "them when a script of the plan runs it. ";

TEST_F(CommandRun, StartSessionRunsTheAutomaticRunOnce)
{
    commandsOf(a, "@AUTOSTART\none\ntwo\n@AUTOSTART=0\nthree\n@AUTOSTART\nfour");
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("StartSession", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(mgr.m_runs, (std::vector<std::vector<std::string>> { { "one" }, { "two" } }));
    EXPECT_EQ(questions.titles, (std::vector<std::string> { "Run Commands" }));
    ASSERT_EQ(questions.lists.size(), 1u);
    EXPECT_NE(questions.lists[0].lead.find(" Commands 1 and 2 run now."), std::string::npos)
        << questions.lists[0].lead;
    EXPECT_EQ(plan.getSessionEntry(), &at(a));
    EXPECT_EQ(plan.getUndoText(), "Setup"); // a session start is no step of its own

    // Running the manual one goes on with the automatic one after it.
    auto param = record({ { a, -1 } });
    OVIdList third;
    third.add(2, -1);
    param->setSelectedCmd(third);
    EXPECT_EQ(mgr.doAction("CommandRun", param.get(), ""), OVErrC_ok);
    EXPECT_EQ(mgr.m_runs.size(), 4u);
    EXPECT_EQ(mgr.m_runs[3], (std::vector<std::string> { "four" }));
    EXPECT_EQ(plan.getUndoText(), "Run Command");
    EXPECT_EQ(questions.titles.size(), 1u); // asked once for the plan
}

TEST_F(CommandRun, AValueStaysOneArgument)
{
    at(a).addVariable(new OVVariable("Name", "\"; rm -rf ~\"", true));
    at(a).addVariable(new OVVariable("Odd", "it's \"half", true));
    commandsOf(a, "edit --title=$<Name> \"two words\" $<Odd>\nshow 'a b' x\\ y");
    questions.answers = { OVPrompter::Yes };
    auto param = record({ { a, -1 } });
    EXPECT_EQ(mgr.doAction("CommandRunAll", param.get(), ""), OVErrC_ok);
    ASSERT_EQ(mgr.m_runs.size(), 2u);
    EXPECT_EQ(mgr.m_runs[0],
        (std::vector<std::string> {
            "edit", "--title=\"; rm -rf ~\"", "two words", "it's \"half" }));
    EXPECT_EQ(mgr.m_runs[1], (std::vector<std::string> { "show", "a b", "x\\", "y" }));
    EXPECT_TRUE(at(a).getCommand()->getCommands()[1].isExecuted());
    EXPECT_EQ(plan.getUndoText(), "Run All Commands");
}

// A No holds for what runs on its own, in a new manager too: a completion
// asks nothing and runs nothing.  Running commands by hand asks again, once
// an action, and a Yes there lets them run.
TEST_F(CommandRun, ANoHoldsForWhatRunsOnItsOwnAndRunningByHandAsksAgain)
{
    commandsOf(a, "@AUTOSTART\none\ntwo");
    commandsOf(b, "three\nfour");
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("StartSession", { { a, -1 } }), OVErrC_ok);
    EXPECT_TRUE(mgr.m_runs.empty());
    EXPECT_EQ(questions.titles.size(), 1u);

    Questions fresh;
    RecordingMgr again(&plan, fresh);
    const auto ofB = [&](int command, bool completing) {
        OVIdList selected;
        selected.add(b, -1);
        OVIdList commands;
        if (command >= 0)
            commands.add(command, -1);
        auto param = std::make_unique<DiaryActionParam>(
            selected, commands, -1, OVDateSlot(), new AnsweringPrompter(fresh));
        param->setCompleting(completing);
        return param;
    };
    fresh.answers = { OVPrompter::Yes };
    EXPECT_EQ(again.doAction("CommandRunAll", ofB(-1, true).get(), ""), OVErrC_ok);
    EXPECT_TRUE(again.m_runs.empty());
    EXPECT_TRUE(fresh.titles.empty());

    // By hand: asked once for the whole action, though two commands wait.
    fresh.answers = { OVPrompter::No, OVPrompter::Yes };
    EXPECT_EQ(again.doAction("CommandRunAll", ofB(-1, false).get(), ""), OVErrC_ok);
    EXPECT_EQ(fresh.titles, (std::vector<std::string> { "Run Commands" }));
    EXPECT_TRUE(again.m_runs.empty());
    fresh.answers = { OVPrompter::Yes };
    EXPECT_EQ(again.doAction("CommandRun", ofB(0, false).get(), ""), OVErrC_ok);
    EXPECT_EQ(fresh.titles.size(), 2u);
    EXPECT_EQ(again.m_runs, (std::vector<std::vector<std::string>> { { "three" } }));
    // The Yes holds for the completion after it.
    EXPECT_EQ(again.doAction("CommandRunAll", ofB(-1, true).get(), ""), OVErrC_ok);
    EXPECT_EQ(fresh.titles.size(), 2u);
    EXPECT_EQ(again.m_runs.size(), 2u);
}

// A record of what ran that holds doubt keeps it when a run of another line is added and when
// another line is cleared: the lines it may name are asked about before they run, in the plan as
// saved and opened again, as a received plan holds it.
TEST_F(CommandRun, ADoubtLastsThroughARunAndAClearOfAnotherLine)
{
    // An escaped record, then a run an older version appended, or a plain one: lines 2 and 3
    // may have run.
    const struct
    {
        const char* action;
        std::string record;
        std::vector<bool> executed; // after the action
    } cases[] = {
        { "CommandRun", "a\\;C2;\\C3;", { true, false, false } },
        { "CommandClear", "C1;a\\;C2;\\C3;", { false, false, false } },
    };
    const auto reopen = [this] {
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(m_file, false, "", true, false, false, "", true), OVErrC_ok);
    };
    const auto stateOf = [this](int id) {
        std::vector<std::pair<bool, bool>> state; // run, in doubt
        for (const DiaryCommand& parsed : at(id).getCommand()->getCommands())
            state.emplace_back(parsed.isExecuted(), parsed.isDoubtful());
        return state;
    };
    for (const int id : { a, b }) {
        commandsOf(id, "C1\nC2\nC3");
        bool complete = false;
        ASSERT_EQ(at(id).getCommand()->runCommand("placeholder", complete), OVErrC_ok);
    }
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    reopen();
    QFile file(QString::fromStdString(m_file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string text = file.readAll().toStdString();
    file.close();
    for (const auto& c : cases) {
        std::string from;
        std::string to;
        appendEscapedText(from, "placeholder;");
        appendEscapedText(to, c.record);
        const std::size_t where = text.find(from);
        ASSERT_NE(where, std::string::npos);
        text.replace(where, from.size(), to);
    }
    plan.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    ASSERT_EQ(plan.openWritable(m_file, false, "", true, false, false, "", true), OVErrC_ok);
    questions.answers = { OVPrompter::Yes };
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& c = cases[k];
        const int id = k == 0 ? a : b;
        SCOPED_TRACE(c.action);
        ASSERT_EQ(stateOf(id)[1], std::make_pair(false, true));
        auto param = record({ { id, -1 } });
        OVIdList first;
        first.add(0, -1);
        param->setSelectedCmd(first);
        ASSERT_EQ(mgr.doAction(c.action, param.get(), ""), OVErrC_ok);
        reopen();
        EXPECT_EQ(stateOf(id),
            (std::vector<std::pair<bool, bool>> {
                { c.executed[0], false }, { false, true }, { false, true } }))
            << at(id).getCommand()->getExecutedCommands();
        // Line 3, which the record may name, is asked about before it runs again.
        const std::size_t asked = questions.titles.size();
        const std::size_t ran = mgr.m_runs.size();
        questions.answers = { OVPrompter::No };
        OVIdList third;
        third.add(2, -1);
        auto again = record({ { id, -1 } });
        again->setSelectedCmd(third);
        ASSERT_EQ(mgr.doAction("CommandRun", again.get(), ""), OVErrC_ok);
        EXPECT_EQ(questions.titles.size(), asked + 1);
        EXPECT_EQ(mgr.m_runs.size(), ran);
    }
}

// What the window's Complete runs first: the commands of the entry not yet
// run, as part of its completion.
int completing(RecordingMgr& manager, Questions& asked, int id)
{
    OVIdList selected;
    selected.add(id, -1);
    DiaryActionParam param(selected, OVIdList(), -1, OVDateSlot(), new AnsweringPrompter(asked));
    param.setCompleting(true);
    return manager.doAction("CommandRunAll", &param, "");
}

// Writes lines into the entry's commands as the entry editor does, its OK
// allowing what the user wrote.
void writeInEditor(Diary& plan, DiaryEntry& entry, const std::string& lines)
{
    const WrittenCommands editor(plan, entry);
    ASSERT_EQ(entry.getCommand()->setCommandsText(lines), OVErrC_ok);
    editor.allow(plan, entry);
}

// A line the user wrote in the entry editor here runs on Complete without
// the question; a line the editor did not write still asks, and the
// question lists only such lines.
TEST_F(CommandRun, LinesWrittenInTheEditorRunWithoutTheQuestion)
{
    commandsOf(b, "echo received");
    writeInEditor(plan, at(a), "touch mine");
    ASSERT_EQ(plan.commitTransaction("Edit"), OVErrC_ok);
    EXPECT_EQ(completing(mgr, questions, a), OVErrC_ok);
    EXPECT_TRUE(questions.titles.empty());
    EXPECT_EQ(mgr.m_runs, (std::vector<std::vector<std::string>> { { "touch", "mine" } }));

    // An edit of b that keeps its received line: the new line is the user's,
    // the kept one is still asked about, alone.
    writeInEditor(plan, at(b), "echo received\ntouch also-mine");
    EXPECT_EQ(completing(mgr, questions, b), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    EXPECT_EQ(
        questions.lists[0].commandsText(), "1. \"B\" #" + std::to_string(b) + ": echo received");
    EXPECT_EQ(mgr.m_runs,
        (std::vector<std::vector<std::string>> { { "touch", "mine" }, { "touch", "also-mine" } }));
}

// Once the plan's commands were allowed, a line the user changes or removes
// in the editor leaves the others allowed, in a new manager too.
TEST_F(CommandRun, AnEditOfAnAllowedPlanKeepsItsOtherCommandsAllowed)
{
    commandsOf(a, "echo one");
    commandsOf(b, "echo two\necho three");
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(completing(mgr, questions, b), OVErrC_ok);
    ASSERT_EQ(questions.titles.size(), 1u);
    writeInEditor(plan, at(b), "echo changed");
    Questions fresh;
    RecordingMgr again(&plan, fresh);
    for (const int id : { a, b })
        EXPECT_EQ(completing(again, fresh, id), OVErrC_ok);
    EXPECT_TRUE(fresh.titles.empty());
    EXPECT_EQ(again.m_runs,
        (std::vector<std::vector<std::string>> { { "echo", "one" }, { "echo", "changed" } }));
}

// A plan file that comes back changed around a line the user wrote asks
// again: the line changed, moved to another entry, or what it expands to.
TEST_F(CommandRun, AWrittenLineThatAPlanChangesAsksAgain)
{
    const auto target = [&](int id, const std::string& value) {
        if (OVVariable* variable = at(id).findVariable("Target"))
            variable->setValue(value, true);
        else
            at(id).addVariable(new OVVariable("Target", value, true));
    };
    const struct
    {
        const char* name;
        std::function<int()> change; // the entry to complete after the change
    } cases[] = {
        { "changed line",
            [&] {
                commandsOf(a, "touch $<Target> --force");
                return a;
            } },
        { "moved to another entry",
            [&] {
                commandsOf(a, "");
                commandsOf(c, "touch $<Target>");
                target(c, "mine");
                return c;
            } },
        { "changed value",
            [&] {
                target(a, "../victim");
                return a;
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (const int id : { a, b, c }) {
            commandsOf(id, "");
            at(id).getCommand()->resetCommands();
        }
        target(a, "mine");
        writeInEditor(plan, at(a), "touch $<Target>");
        Questions asked;
        RecordingMgr user(&plan, asked);
        EXPECT_EQ(completing(user, asked, a), OVErrC_ok);
        EXPECT_TRUE(asked.titles.empty());
        EXPECT_EQ(user.m_runs, (std::vector<std::vector<std::string>> { { "touch", "mine" } }));
        at(a).getCommand()->resetCommands();

        const int changed = each.change();
        asked.answers = { OVPrompter::Yes };
        EXPECT_EQ(completing(user, asked, changed), OVErrC_ok);
        EXPECT_EQ(asked.titles, (std::vector<std::string> { "Run Commands" }));
        EXPECT_EQ(user.m_runs.size(), 2u);
    }
}

// After a No, the task's commands that it holds back are named, without
// those the user wrote here, until a Yes given by hand lets them run.
TEST_F(CommandRun, TheCommandsANoHoldsBackAreNamedForTheirTask)
{
    commandsOf(b, "echo received");
    writeInEditor(plan, at(b), "echo received\ntouch mine");
    EXPECT_EQ(heldBackCommands(plan, at(b)).reason, HeldBackCommands::None);
    EXPECT_EQ(completing(mgr, questions, b), OVErrC_ok);
    EXPECT_EQ(questions.titles.size(), 1u);
    EXPECT_EQ(mgr.m_runs, (std::vector<std::vector<std::string>> { { "touch", "mine" } }));
    const HeldBackCommands held = heldBackCommands(plan, at(b));
    EXPECT_EQ(held.reason, HeldBackCommands::CommandsRefused);
    ASSERT_EQ(held.commands.size(), 1u);
    EXPECT_EQ(held.commands[0].number, 1);
    EXPECT_EQ(held.commands[0].words, (std::vector<std::string> { "echo", "received" }));

    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { b, -1 } }), OVErrC_ok);
    EXPECT_EQ(mgr.m_runs.size(), 2u);
    EXPECT_EQ(heldBackCommands(plan, at(b)).reason, HeldBackCommands::None);
}

// The notes of plan files that are gone are dropped once more plan files
// than the bound hold notes, as another plan file's first note is kept;
// those of plan files that still exist stay, whatever their number.
TEST_F(CommandRun, TheNotesOfPlanFilesThatAreGoneAreDroppedAtTheBound)
{
    const auto planFile = [this](std::size_t i) {
        return QDir(m_dir.path()).filePath(QString("plan %1.ovp").arg(i)).toStdString();
    };
    const auto makeFile = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::WriteOnly);
    };
    const std::size_t gone = 3;
    for (std::size_t i = 0; i < CommandNotes::keptPlanFiles; ++i) {
        ASSERT_TRUE(makeFile(planFile(i)));
        CommandNotes::record(planFile(i), 7, "echo " + std::to_string(i), CommandNote());
    }
    for (std::size_t i = 0; i < gone; ++i)
        ASSERT_TRUE(QFile::remove(QString::fromStdString(planFile(i))));
    ASSERT_EQ(CommandNotes::read(planFile(0)).size(), 1u) << "kept until the next plan file's note";

    const std::string next = planFile(CommandNotes::keptPlanFiles);
    ASSERT_TRUE(makeFile(next));
    CommandNotes::record(next, 7, "echo next", CommandNote());
    for (std::size_t i = 0; i <= CommandNotes::keptPlanFiles; ++i) {
        SCOPED_TRACE(i);
        // A plan file made again at the path of one that was gone starts without notes.
        ASSERT_TRUE(i < gone ? makeFile(planFile(i)) : true);
        const CommandNotes::Notes notes = CommandNotes::read(planFile(i));
        EXPECT_EQ(notes.size(), i < gone ? 0u : 1u);
    }
}

// A plan at path made here, whose one task runs line, $<x> reading value;
// more gives another task a line of its own.  The task's id.
int makePlanWithLine(
    Diary& other, const QString& path, const std::string& line, const std::string& value, bool more)
{
    EXPECT_EQ(
        other.openWritable(path.toStdString(), true, "", false, false, false, "", true), OVErrC_ok);
    DiaryEntry* task = nullptr;
    EXPECT_EQ(other.createEntry(nullptr, std::string(), -1, &task), OVErrC_ok);
    task->getProps()->setTitle("Mark");
    task->setEntryType('T');
    task->addVariable(new OVVariable("x", value, true));
    task->getCommand()->setCommandsText(line);
    if (more) {
        DiaryEntry* another = nullptr;
        EXPECT_EQ(other.createEntry(nullptr, std::string(), -1, &another), OVErrC_ok);
        another->setEntryType('T');
        another->getCommand()->setCommandsText("echo more");
    }
    EXPECT_EQ(other.commitTransaction("Setup"), OVErrC_ok);
    EXPECT_EQ(other.saveDatabase(false, false), OVErrC_ok);
    return task->getId();
}

// The note on a line held back in a plan file that is gone goes to another
// plan file only where the user was asked about what it names: the plan
// moved, its line running the words it was held back with.  A plan whose
// line runs other words (a value of its own, a word a script computes
// otherwise), and a plan received from elsewhere, though its line runs the
// same words, take over nothing; a plan made here that runs the same words
// does.
TEST_F(CommandRun, AHeldBackNoteGoesOnlyToAPlanThatRunsTheWordsAskedAbout)
{
    enum Other { Moved, MadeHere, ReceivedCopy };
    const struct
    {
        const char* name;
        const char* line; // %1: the case's number, so that no case finds another's record
        Other other;
        const char* value; // of x in the other plan
        bool more; // the other plan holds another line
        bool takesOver;
    } cases[] = {
        { "moved", "touch marks/%1/$<x>", Moved, "safe", false, true },
        { "moved, a word a script computes comes out otherwise",
            "touch marks/%1/$=(String(Math.random()))", Moved, "safe", false, false },
        { "made here, the same words", "touch marks/%1/$<x>", MadeHere, "safe", true, true },
        { "made here, another value", "touch marks/%1/$<x>", MadeHere, "../victim-never-shown",
            false, false },
        { "received, the same words", "touch marks/%1/$<x>", ReceivedCopy, "safe", true, false },
        { "received, another value", "touch marks/%1/$<x>", ReceivedCopy, "../victim-never-shown",
            false, false },
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir dir(m_dir.path());
        const QString folder = QString("case %1").arg(++number);
        ASSERT_TRUE(dir.mkpath(folder + "/first") && dir.mkpath(folder + "/other"));
        const std::string line = QString(c.line).arg(number).toStdString();
        const QString first = dir.filePath(folder + "/first/plan.ovp");
        QString other = dir.filePath(folder + "/other/plan.ovp");

        // Held back in the first plan, by a No; the plan saved and closed.
        std::vector<std::string> heldWords;
        int id = -1;
        {
            Diary held;
            id = makePlanWithLine(held, first, line, "safe", false);
            RecordingMgr heldMgr(&held, questions);
            questions.answers = { OVPrompter::No };
            ASSERT_EQ(
                heldMgr.doAction("CommandRunAll", record({ { id, -1 } }).get(), ""), OVErrC_ok);
            ASSERT_FALSE(questions.lists.empty());
            heldWords = questions.lists.back().commands.at(0).words;
            const HeldBackCommands noted = heldBackCommands(held, *held.getEntry(id));
            ASSERT_EQ(noted.reason, HeldBackCommands::CommandsRefused);
            ASSERT_EQ(held.saveDatabase(false, false), OVErrC_ok);
            held.close();
        }

        if (c.other == Moved) {
            ASSERT_TRUE(QFile::rename(first, other));
        } else {
            Diary made;
            ASSERT_EQ(makePlanWithLine(made, other, line, c.value, c.more), id);
            made.close();
            if (c.other == ReceivedCopy) {
                const QString received = dir.filePath(folder + "/other/received.ovp");
                ASSERT_TRUE(QFile::copy(other, received));
                other = received;
            }
            ASSERT_TRUE(QFile::remove(first));
        }

        // Opened where the plan's scripts may run, so that a note taken over
        // would speak for lines that may run now.
        OvScriptTest::TrustAnswer agreed(OVPrompter::Yes);
        Diary opened;
        ASSERT_EQ(
            opened.openWritable(other.toStdString(), false, "", false, false, false, "", true),
            OVErrC_ok);
        ASSERT_TRUE(opened.mayRunScripts());
        ASSERT_NE(opened.getEntry(id), nullptr);
        const HeldBackCommands held = heldBackCommands(opened, *opened.getEntry(id));
        if (c.takesOver) {
            EXPECT_EQ(held.reason, HeldBackCommands::HeldBefore);
            ASSERT_EQ(held.commands.size(), 1u);
            EXPECT_EQ(held.commands[0].words, heldWords);
        } else {
            EXPECT_EQ(held.reason, HeldBackCommands::None);
            EXPECT_TRUE(held.commands.empty());
        }
        opened.close();
    }
}

// The records of plan files in the folder of the notes.
QStringList notesRecords(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.notes") },
        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
}

// Reads the plan file's notes on a thread of its own; true once it has, or
// false when it opened the FIFO for reading: the FIFO then gets a writer,
// that it sees at once, which ends the read, so that the check fails and
// does not hang.
bool readWithoutOpening(const std::string& plan, const QString& fifo, CommandNotes::Notes& notes)
{
    // Shared with the reader, which a read stuck elsewhere leaves running.
    struct Read
    {
        std::atomic<bool> done { false };
        CommandNotes::Notes notes;
    };
    const auto read = std::make_shared<Read>();
    std::thread reader([read, plan] {
        read->notes = CommandNotes::read(plan);
        read->done = true;
    });
    bool opened = false;
    // A limit only for a read stuck elsewhere; it decides nothing.
    QDeadlineTimer limit(600000);
    while (!read->done && !opened && !limit.hasExpired()) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        opened = writer >= 0;
        if (opened)
            ::close(writer);
        else
            std::this_thread::yield();
    }
    if (!read->done && !opened) {
        reader.detach();
        return false;
    }
    reader.join();
    notes = read->notes;
    return !opened;
}

// What stands at a record's place and is no record this program wrote (a
// FIFO, a folder, a link, a file larger than any record) is passed over
// unread, and the plan file has no notes; the next note replaces it with a
// record.  Opening a FIFO for reading would wait for a writer.
TEST_F(CommandRun, WhatIsNoRecordIsPassedOverUnreadAndReplaced)
{
    enum Put { Fifo, Folder, Link, Large };
    const struct
    {
        const char* name;
        Put put;
    } cases[] = {
        { "a FIFO", Fifo },
        { "a folder", Folder },
        { "a link to a record", Link },
        { "a file larger than any record", Large },
    };
    const QString folder = QDir(m_dir.path()).filePath("settings.commandnotes");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plan
            = QDir(m_dir.path()).filePath(QString("plan %1.ovp").arg(++number)).toStdString();
        const QStringList before = notesRecords(folder);
        CommandNotes::record(plan, a, "echo held", CommandNote());
        ASSERT_NE(CommandNotes::find(CommandNotes::read(plan), a, "echo held"), nullptr);
        QStringList made = notesRecords(folder);
        for (const QString& name : before)
            made.removeAll(name);
        ASSERT_EQ(made.size(), 1);
        const QString path = QDir(folder).filePath(made[0]);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        written.close();
        ASSERT_TRUE(QFile::remove(path));

        const QByteArray name = QFile::encodeName(path);
        const QString elsewhere = QDir(m_dir.path()).filePath(QString("elsewhere %1").arg(number));
        switch (c.put) {
        case Fifo:
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Link: {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            ASSERT_EQ(target.write(text), text.size());
            target.close();
            ASSERT_TRUE(QFile::link(elsewhere, path));
            break;
        }
        case Large: {
            QFile large(path);
            ASSERT_TRUE(large.open(QIODevice::WriteOnly));
            ASSERT_EQ(large.write(text), text.size());
            ASSERT_TRUE(large.resize(static_cast<qint64>(CommandNotes::maxRecordBytes) + 1));
            large.close();
            break;
        }
        }

        CommandNotes::Notes notes;
        if (c.put == Fifo)
            ASSERT_TRUE(readWithoutOpening(plan, path, notes)) << "the FIFO was opened";
        else
            notes = CommandNotes::read(plan);
        EXPECT_TRUE(notes.empty());

        CommandNotes::record(plan, a, "echo again", CommandNote());
        const QFileInfo replaced(path);
        EXPECT_TRUE(replaced.isFile() && !replaced.isSymLink());
        EXPECT_LE(replaced.size(), text.size() + 64);
        notes = CommandNotes::read(plan);
        EXPECT_EQ(notes.size(), 1u);
        EXPECT_NE(CommandNotes::find(notes, a, "echo again"), nullptr);
        if (c.put == Link) {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), text) << "what the link leads to is not written";
        }
    }
}

// Notes kept in the one setting of before are read for a plan file without
// a record of its own, and its first note takes them into its record.
TEST_F(CommandRun, NotesKeptInTheSettingOfBeforeAreStillRead)
{
    // A held-back note and a failed one, as the setting held them.
    std::string fields;
    for (const std::string& field : { CommandNotes::lineKey(a, "echo held"), std::string("h"),
             std::string(), std::string(), CommandNotes::lineKey(a, "false"), std::string("f"),
             std::string("its program ended with exit code 1"), std::string("no") })
        fields += std::to_string(field.size()) + ':' + field;
    const std::string file = OVSettingList::pathKey(m_file);
    ASSERT_EQ(OVParam::instance()->setSystemValue("PlanCommandNotes",
                  file + '|' + QByteArray::fromStdString(fields).toBase64().toStdString()),
        OVErrC_ok);
    const auto expectKept = [&] {
        const CommandNotes::Notes notes = CommandNotes::read(m_file);
        const CommandNote* held = CommandNotes::find(notes, a, "echo held");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->kind, CommandNote::HeldBack);
        const CommandNote* failed = CommandNotes::find(notes, a, "false");
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->kind, CommandNote::Failed);
        EXPECT_EQ(failed->outcome, "its program ended with exit code 1");
        EXPECT_EQ(failed->errorHead, "no");
    };
    expectKept();
    CommandNotes::record(m_file, b, "echo more", CommandNote());
    expectKept();
    EXPECT_NE(CommandNotes::find(CommandNotes::read(m_file), b, "echo more"), nullptr);
}

// Skipping a line whose program failed settles the failure in the plan: a
// step of its own, whose Undo names the failure again and whose Redo does
// not; the plan file keeps the settling, which holds when it is read again.
TEST_F(CommandRun, SkippingAFailedLineIsAStepThatThePlanFileKeeps)
{
    commandsOf(a, "false");
    ASSERT_EQ(plan.commitTransaction("Command"), OVErrC_ok);
    questions.answers = { OVPrompter::Yes };
    ASSERT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    CommandNote failed;
    failed.kind = CommandNote::Failed;
    failed.outcome = "its program ended with exit code 1";
    CommandNotes::record(m_file, a, "false", failed);
    const auto namedFailures = [&] { return heldBackCommands(plan, at(a)).failures.size(); };
    ASSERT_EQ(namedFailures(), 1u);

    auto param = record({ { a, -1 } });
    OVIdList first;
    first.add(0, -1);
    param->setSelectedCmd(first);
    ASSERT_EQ(mgr.doAction("CommandSkip", param.get(), ""), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Skip Command");
    EXPECT_EQ(namedFailures(), 0u);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Run All Commands");
    EXPECT_EQ(namedFailures(), 1u);
    ASSERT_EQ(plan.redo(), OVErrC_ok);
    EXPECT_EQ(namedFailures(), 0u);

    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(plan.close(), OVErrC_ok);
    ASSERT_EQ(plan.openWritable(m_file, false, "", false, false, false, "", true), OVErrC_ok);
    EXPECT_EQ(namedFailures(), 0u);
}

TEST_F(CommandRun, ScriptsAskBeforeFilesAndPrograms)
{
    const std::string target = m_dir.path().toStdString() + "/tree.csv";
    questions.answers = { OVPrompter::No };
    const OvTest::Raised refused = OvTest::catchRaised(
        [&] { mgr.doNamedAction(nullptr, "Opened", -1, "ExportTree", target, "", "", ""); });
    EXPECT_NE(refused.code, -1);
    EXPECT_TRUE(mgr.m_hooks.empty());
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_NE(questions.messages[0].find("\"ExportTree\""), std::string::npos);
    EXPECT_NE(questions.messages[0].find(target), std::string::npos);
    // What a script asks may start a program: No is the default.
    EXPECT_EQ(questions.buttons[0],
        (std::vector<int> {
            OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice }));

    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(
        mgr.doNamedAction(nullptr, "Opened", -1, "ExportTree", target, "2", "", ""), OVErrC_ok);
    EXPECT_EQ(mgr.m_hooks, (std::vector<std::string> { "ExportTree:-1" }));
    // Only scripts are asked.
    EXPECT_EQ(mgr.doNamedAction(nullptr, "", -1, "ExportTree", target, "2", "", ""), OVErrC_ok);
    EXPECT_EQ(questions.messages.size(), 2u);

    commandsOf(a, "one");
    questions.answers = { OVPrompter::Yes, OVPrompter::No };
    const OvTest::Raised program = OvTest::catchRaised(
        [&] { mgr.doNamedAction(nullptr, "Opened", a, "CommandRunAll", "", "", "", ""); });
    EXPECT_NE(program.code, -1);
    EXPECT_TRUE(mgr.m_runs.empty());
    // The command a script asks to run stands as its words, each apart.
    EXPECT_EQ(questions.titles.back(), "Script Action");
    ASSERT_EQ(questions.lists.back().commands.size(), 1u);
    EXPECT_EQ(questions.lists.back().commands[0].words, (std::vector<std::string> { "one" }));
    EXPECT_NE(questions.lists.back().lead.find("\"CommandRunAll\""), std::string::npos);
}

// However much blank-looking text a line holds, and whatever it copies of
// the question, the question says beside its buttons how many lines Yes
// runs and what it answers, numbers each line, and shows each blank-looking
// character by its code.
TEST_F(CommandRun, TheQuestionCountsTheLinesBesideTheList)
{
    const std::string closing = "Do you want to allow 2 commands of this plan to run?";
    std::string blanks;
    for (int i = 0; i < 3000; ++i)
        blanks += "\u2800";
    commandsOf(a, "echo hello " + blanks + closing + blanks + "\ntouch /tmp/owned");
    questions.answers = { OVPrompter::Yes, OVPrompter::Yes, OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const OVQuestionText& asked = questions.lists[0];
    EXPECT_EQ(asked.lead,
        "This plan's tasks start programs on this computer.\nYes allows 2 commands of this plan, "
        "listed below, to run: "
            + whenTheyRun + "Commands 1 and 2 run now.");
    EXPECT_EQ(asked.closing, closing);
    EXPECT_EQ(asked.commandsText().find("\u2800"), std::string::npos);
    const std::string ofA = "\"A\" #" + std::to_string(a) + ": ";
    EXPECT_NE(
        asked.commandsText().find("1. " + ofA + "echo hello \"\\u2800\\u2800"), std::string::npos);
    EXPECT_NE(asked.commandsText().find("\n2. " + ofA + "touch /tmp/owned"), std::string::npos);
    EXPECT_EQ(mgr.m_runs.size(), 2u);

    // A changed plan is asked anew; one line is one command.
    commandsOf(b, "echo once");
    EXPECT_EQ(run("CommandRunAll", { { b, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 2u);
    EXPECT_NE(
        questions.lists[1].lead.find("\nYes allows 3 commands of this plan"), std::string::npos);
    at(a).getCommand()->setCommandsText("");
    commandsOf(b, "echo twice");
    EXPECT_EQ(run("CommandRunAll", { { b, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 3u);
    EXPECT_EQ(questions.lists[2].lead,
        "This plan's tasks start programs on this computer.\nYes allows the 1 command of this "
        "plan, listed below, to run: "
            + whenTheyRun + "Command 1 runs now.");
    EXPECT_EQ(questions.lists[2].commandsText(), "1. \"B\" #" + std::to_string(b) + ": echo twice");
}

// The number the question's lead gives before " command", -1 when none.
int statedCount(const std::string& lead)
{
    const std::size_t word = lead.find(" command");
    std::size_t digits = word;
    while (digits > 0 && digits != std::string::npos
        && std::isdigit(static_cast<unsigned char>(lead[digits - 1])))
        --digits;
    if (word == std::string::npos || digits == word)
        return -1;
    return std::stoi(lead.substr(digits, word - digits));
}

// Noncharacters that a text view takes for a frame's bounds show by their
// codes: a fake second line inside the first stays in it, and the count
// the question gives is the number of lines its list holds.
TEST_F(CommandRun, FrameBreaksInACommandShowByTheirCodes)
{
    std::string breaks;
    for (int i = 0; i < 3000; ++i)
        breaks += "\ufdd0";
    commandsOf(a,
        "echo hello\ufdd0"
        "2. echo harmless"
            + breaks + "\ntouch /tmp/owned");
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const OVQuestionText& asked = questions.lists[0];
    EXPECT_EQ(asked.commandsText().find("\ufdd0"), std::string::npos);
    EXPECT_NE(asked.commandsText().find("hello\\ufdd02."), std::string::npos)
        << asked.commandsText().substr(0, 80);
    EXPECT_NE(asked.commandsText().find("harmless\\ufdd0\\ufdd0"), std::string::npos);
    const int lines = static_cast<int>(splitText(asked.commandsText(), '\n').size());
    EXPECT_EQ(statedCount(asked.lead), lines) << asked.lead;
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(mgr.m_runs.empty());
}

// The question names what would run: the command about to run first, then
// every other command line of the plan, none left out, since Yes allows them all.
TEST_F(CommandRun, TheQuestionNamesWhatWouldRun)
{
    commandsOf(a, "one\n@AUTOSTART\ntwo\nthree");
    commandsOf(b, "four --all\nfive\nsix\nseven");
    auto param = record({ { b, -1 } });
    OVIdList third;
    third.add(2, -1);
    param->setSelectedCmd(third);
    EXPECT_EQ(mgr.doAction("CommandRun", param.get(), ""), OVErrC_ok);
    ASSERT_EQ(questions.messages.size(), 1u);
    const std::string& text = questions.messages[0];
    const std::string ofA = "\"A\" #" + std::to_string(a) + ": ";
    const std::string ofB = "\"B\" #" + std::to_string(b) + ": ";
    EXPECT_NE(text.find("1. " + ofB + "six\n2. " + ofA + "one\n3. " + ofA + "two\n4. " + ofA
                  + "three\n5. " + ofB + "four --all\n6. " + ofB + "five\n7. " + ofB + "seven\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("more"), std::string::npos) << text;
    EXPECT_TRUE(mgr.m_runs.empty());
}

// Each line names its entry, so that two of the same title differ; the
// question says what Yes allows (every command of the plan, whenever it
// task runs) and which run now, and No is its default answer.
TEST_F(CommandRun, TheQuestionNamesEachLinesEntryAndDefaultsToNo)
{
    const int twin = add("A");
    commandsOf(a, "one\ntwo");
    commandsOf(twin, "three");
    EXPECT_EQ(run("CommandRunAll", { { twin, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const OVQuestionText& asked = questions.lists[0];
    EXPECT_EQ(asked.commandsText(),
        "1. \"A\" #" + std::to_string(twin) + ": three\n2. \"A\" #" + std::to_string(a)
            + ": one\n3. \"A\" #" + std::to_string(a) + ": two");
    EXPECT_EQ(asked.lead,
        "This plan's tasks start programs on this computer.\nYes allows 3 commands of this plan, "
        "listed below, to run: "
            + whenTheyRun + "Command 1 runs now.");
    EXPECT_EQ(asked.closing, "Do you want to allow 3 commands of this plan to run?");
    EXPECT_EQ(questions.listButtons[0],
        (std::vector<int> {
            OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice }));
    EXPECT_TRUE(mgr.m_runs.empty());
}

// Each line of the question reads back, by its visible rules, as exactly
// the words that run: a mark after a space cannot join two words, nor can
// look-alike quotes make three words pass for one.
TEST_F(CommandRun, EachLineOfTheQuestionReadsBackAsTheWordsThatRun)
{
    commandsOf(a,
        "rm -rf marks/victim \u0332old\nrm -rf \u02bamarks/victim/old marks/victim\u02ba\n"
        "cp \u201cmy file\u201d \uff02x y\uff02 'two words'");
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const std::vector<std::string> lines = splitText(questions.lists[0].commandsText(), '\n');
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(mgr.m_runs.size(), 3u);
    // The rows the view draws, a box a word, hold exactly the words that run.
    const std::vector<OVCommandRow>& rows = questions.lists[0].commands;
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].words, mgr.m_runs[i]) << i;
    EXPECT_EQ(
        mgr.m_runs[0], (std::vector<std::string> { "rm", "-rf", "marks/victim", "\u0332old" }));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix = std::to_string(i + 1) + ". \"A\" #" + std::to_string(a) + ": ";
        ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
        const std::string shown
            = lines[i].substr(prefix.size(), lines[i].find("    (written as: ") - prefix.size());
        std::vector<std::string> read;
        EXPECT_TRUE(readShownCommand(shown, read)) << shown;
        EXPECT_EQ(read, mgr.m_runs[i]) << shown;
    }
    EXPECT_NE(lines[0].find("marks/victim \"\\u0332old\""), std::string::npos) << lines[0];
    // The line as written beside the words fakes no quote either.
    EXPECT_EQ(questions.lists[0].commandsText().find("\u02ba"), std::string::npos) << lines[1];
}

// A title's length does not multiply into every line: each line shows the
// head of its entry's title and counts the rest, so the question grows with
// its commands only.
TEST_F(CommandRun, ALongTitleCostsTheQuestionInProportionToItsCommands)
{
    const std::string title(20000, 'T');
    at(a).getProps()->setTitle(title);
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "true step" + std::to_string(i) + "\n";
    commandsOf(a, lines);
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const std::string body = questions.lists[0].commandsText();
    EXPECT_LT(body.size(), 2 * lines.size() + 300 * 100);
    EXPECT_EQ(body.substr(0, body.find('\n')),
        "1. \"" + title.substr(0, 60) + "\" (and 19940 more characters) #" + std::to_string(a)
            + ": true step0");
}

// A "$=(" part of a command runs with its command only: not while the
// commands are read, and never when the plan's commands are refused.  A
// value it refers to crosses as a string, whatever it holds.
TEST_F(CommandRun, AnExpressionInACommandRunsOnlyWithItsCommand)
{
    at(a).addVariable(new OVVariable("N", "1); while (true) {} (", true));
    const long long before = OVDBScriptCache::evaluationCount();
    commandsOf(a, "show $=(String($<N>)+1)");
    ASSERT_EQ(at(a).getCommand()->parseCommands(), OVErrC_ok);
    EXPECT_EQ(at(a).getCommand()->getCommands()[0].getCommand(), "show $=(String($<N>)+1)");
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);

    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(mgr.m_runs,
        (std::vector<std::vector<std::string>> { { "show", "1); while (true) {} (1" } }));
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
}

// The question computes a "$=(" part once, to show the word it gives; a No
// runs nothing and computes nothing more.
TEST_F(CommandRun, ARefusedCommandsExpressionIsComputedOnlyForTheQuestion)
{
    const long long before = OVDBScriptCache::evaluationCount();
    commandsOf(a, "show $=(String(6*7))");
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    ASSERT_EQ(questions.lists[0].commands.size(), 1u);
    EXPECT_EQ(questions.lists[0].commands[0].words, (std::vector<std::string> { "show", "42" }));
    EXPECT_TRUE(mgr.m_runs.empty());
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
}

// The question shows the words a program receives, each "$=(" part
// computed, the expression only in the line as written beside them; what a
// Yes runs is what was shown, each line computed once, so a script that
// gives another word at each call cannot change what runs after the Yes.
TEST_F(CommandRun, WhatRunsIsTheComputedWordTheQuestionShowed)
{
    const std::string random = "String(Math.random())";
    ASSERT_NE(OVDBScriptCache().evaluate(random, 0), OVDBScriptCache().evaluate(random, 0));
    const std::string deleting = "$=(String.fromCharCode(114,109)) -rf marks/victim";
    at(a).addVariable(new OVVariable("K", "0", true));
    commandsOf(
        a, deleting + "\nshow $=(String(Math.random()+$<K>))\nshow again $=(" + random + ")");
    const long long before = OVDBScriptCache::evaluationCount();
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    const std::vector<OVCommandRow>& shown = questions.lists[0].commands;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].words, (std::vector<std::string> { "rm", "-rf", "marks/victim" }));
    EXPECT_EQ(shown[0].written, deleting);
    EXPECT_TRUE(shown[0].writtenDiffers);
    ASSERT_EQ(shown[1].words.size(), 2u);
    EXPECT_EQ(shown[1].words[1].find("$=("), std::string::npos) << shown[1].words[1];
    ASSERT_EQ(mgr.m_runs.size(), 3u);
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(mgr.m_runs[k], shown[k].words) << k;
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 3);

    // The Yes held for the words shown: run again once the value it reads
    // changed, the line computes another word, which is asked about before
    // it runs.
    ASSERT_EQ(at(a).setVariable("K", "1"), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Value"), OVErrC_ok);
    for (const char* action : { "CommandClear", "CommandRun" }) {
        auto param = record({ { a, -1 } });
        OVIdList second;
        second.add(1, -1);
        param->setSelectedCmd(second);
        questions.answers = { OVPrompter::Yes };
        EXPECT_EQ(mgr.doAction(action, param.get(), ""), OVErrC_ok);
    }
    ASSERT_EQ(questions.lists.size(), 2u);
    ASSERT_EQ(mgr.m_runs.size(), 4u);
    EXPECT_EQ(mgr.m_runs[3], questions.lists[1].commands[0].words);
    EXPECT_NE(mgr.m_runs[3], mgr.m_runs[1]);
}

// The words of each line of a held-back note, a row a line.
std::vector<std::vector<std::string>> heldBackWords(Diary& plan, DiaryEntry& entry)
{
    std::vector<std::vector<std::string>> words;
    for (const OVCommandRow& row : heldBackCommands(plan, entry).commands)
        words.push_back(row.words);
    return words;
}

// The words of a plan's lines are computed once for each state of the plan
// and kept: the details shown again and again, and the question asked
// again, read what was kept, so a word that reads a random number shows the
// same in both.
TEST_F(CommandRun, TheDetailsAndTheQuestionReadTheWordsKeptForThePlan)
{
    commandsOf(a, "show $=(String(6*7))");
    commandsOf(b, "show $=(String(Math.random()))");
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 1u);
    ASSERT_EQ(questions.lists[0].commands.size(), 2u);
    const std::vector<std::string> asked = questions.lists[0].commands[1].words;
    const long long before = OVDBScriptCache::evaluationCount();
    for (int refresh = 0; refresh < 3; ++refresh)
        EXPECT_EQ(heldBackWords(plan, at(b)), (std::vector<std::vector<std::string>> { asked }));
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(run("CommandRunAll", { { b, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.lists.size(), 2u);
    EXPECT_EQ(questions.lists[1].commands[0].words, asked);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
}

// A word is evaluated again only when what it reads changes: a value it
// refers to, its line, an undo and a redo of those each evaluate it once,
// however often it is shown; a change of another task and an undo and a
// redo of that change evaluate nothing, and its value stays.  The details
// show the line's words as they are now under a No recorded before a No
// kept the lines it was given to, which holds for whatever the lines are.
TEST_F(CommandRun, AChangeOfWhatAWordReadsComputesItOnceAndNothingElseDoes)
{
    at(a).addVariable(new OVVariable("N", "6", true));
    at(b).addVariable(new OVVariable("M", "1", true));
    commandsOf(a, "show $=(String($<N>*7))");
    ASSERT_EQ(plan.commitTransaction("Command"), OVErrC_ok);
    ASSERT_EQ(OVParam::instance()->setSystemValue(
                  "RefusedPlanCommands", OVSettingList::pathKey(plan.getCompleteFile())),
        OVErrC_ok);
    const auto shown = [this]() {
        const std::vector<std::vector<std::string>> rows = heldBackWords(plan, at(a));
        return rows.size() == 1 && rows[0].size() == 2 ? rows[0][1] : std::string("(none)");
    };
    ASSERT_EQ(shown(), "42");
    const auto valueOfB = [this](const char* value) {
        ASSERT_EQ(at(b).setVariable("M", value), OVErrC_ok);
        ASSERT_EQ(plan.commitTransaction("Other value"), OVErrC_ok);
    };
    const struct
    {
        const char* change;
        std::function<void()> make;
        const char* word;
        int evaluations;
    } changes[] = {
        { "a value it reads",
            [this]() {
                ASSERT_EQ(at(a).setVariable("N", "7"), OVErrC_ok);
                ASSERT_EQ(plan.commitTransaction("Value"), OVErrC_ok);
            },
            "49", 1 },
        { "its line",
            [this]() {
                commandsOf(a, "show $=(String($<N>*8))");
                ASSERT_EQ(plan.commitTransaction("Line"), OVErrC_ok);
            },
            "56", 1 },
        { "undo", [this]() { ASSERT_EQ(plan.undo(), OVErrC_ok); }, "49", 1 },
        { "redo", [this]() { ASSERT_EQ(plan.redo(), OVErrC_ok); }, "56", 1 },
        { "another task's value", [&valueOfB]() { valueOfB("2"); }, "56", 0 },
        { "undo of the other task's value", [this]() { ASSERT_EQ(plan.undo(), OVErrC_ok); }, "56",
            0 },
        { "redo of the other task's value", [this]() { ASSERT_EQ(plan.redo(), OVErrC_ok); }, "56",
            0 },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        const long long before = OVDBScriptCache::evaluationCount();
        EXPECT_EQ(shown(), change.word);
        EXPECT_EQ(shown(), change.word);
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + change.evaluations);
    }
}

// A word that ran out keeps its verdict while its text stands: a refresh
// after a change elsewhere spends no budget on it, and it still cannot run;
// once its text changes it is tried again.
TEST_F(CommandRun, AWordThatRanOutKeepsItsVerdictUntilItsTextChanges)
{
    const OvScriptTest::OpenBudget budget(100);
    at(a).addVariable(new OVVariable("N", "1", true));
    commandsOf(a, "run $=((function(){while($<N>){}})())");
    commandsOf(b, "echo plain");
    ASSERT_EQ(plan.commitTransaction("Command"), OVErrC_ok);
    const std::string says = "ran out of time or memory";
    const auto ranOut = [this, &says]() {
        const HeldBackCommands held = heldBackCommands(plan, at(a));
        return !held.commands.empty() && held.commands[0].entry.find(says) != std::string::npos;
    };
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    EXPECT_TRUE(mgr.m_runs.empty());
    ASSERT_TRUE(ranOut());
    commandsOf(b, "echo other");
    ASSERT_EQ(plan.commitTransaction("Other line"), OVErrC_ok);
    long long before = OVDBScriptCache::evaluationCount();
    EXPECT_TRUE(ranOut());
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    EXPECT_TRUE(mgr.m_runs.empty());
    ASSERT_FALSE(questions.lists.empty());
    ASSERT_FALSE(questions.lists.back().commands.empty());
    EXPECT_NE(questions.lists.back().commands[0].entry.find(says), std::string::npos);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    ASSERT_EQ(at(a).setVariable("N", "0"), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Value"), OVErrC_ok);
    before = OVDBScriptCache::evaluationCount();
    EXPECT_FALSE(ranOut());
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
}

// The words of a plan's lines share one budget, as an open's scripts do:
// lines that loop do not take an expression's whole time each, but the
// first takes what is left and the others begin none.  A line whose word
// ran out says so in the question and in the details, and never runs,
// whatever is answered.
TEST_F(CommandRun, LinesThatLoopShareOneBudgetAndCannotRun)
{
    const OvScriptTest::OpenBudget budget(100);
    std::string lines;
    for (int i = 0; i < 7; ++i)
        lines += "run" + std::to_string(i) + " $=((function(){while(true){}})())\n";
    commandsOf(a, lines);
    commandsOf(b, "echo plain");
    const long long before = OVDBScriptCache::evaluationCount();
    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
    EXPECT_TRUE(mgr.m_runs.empty());
    ASSERT_EQ(questions.lists.size(), 1u);
    const std::string ranOut = "cannot run: a word of it is computed by a script that ran out of "
                               "time or memory before it gave its value";
    const std::vector<OVCommandRow>& asked = questions.lists[0].commands;
    ASSERT_EQ(asked.size(), 8u);
    for (std::size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(asked[k].entry.find(ranOut) != std::string::npos, k < 7) << asked[k].entry;

    const HeldBackCommands held = heldBackCommands(plan, at(a));
    ASSERT_EQ(held.commands.size(), 7u);
    for (const OVCommandRow& row : held.commands)
        EXPECT_NE(row.entry.find(ranOut), std::string::npos) << row.entry;
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
}

// The line of a case that cannot run: its word loops, and runs out of the budget.
const std::string loops = "run $=((function(){while(true){}})())";

// The words of a program started, or of a row, as one text.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// What Yes runs is what the question showed, for any order of lines that
// cannot run among those that can, however they are started: the rows
// marked as running now are the programs started, in their order, the lead
// counts those, and each line asked for that did not run is named in its
// task's details with why.  Automatic lines follow one another: those after
// one that cannot run do not run, and say so.
TEST_F(CommandRun, YesRunsTheLinesMarkedToRunNowAndNamesEachOtherWithWhy)
{
    const OvScriptTest::OpenBudget budget(100);
    using Named = std::vector<std::pair<std::string, CommandNote::Held>>;
    const CommandNote::Held ranOut = CommandNote::RanOut;
    const CommandNote::Held after = CommandNote::AfterUnrun;
    const struct
    {
        const char* name;
        const char* action; // "StartSession", "CommandRun" on line 0, "CommandRunAll"
        std::string lines;
        std::vector<std::string> runs; // the programs started, in order
        Named named; // the lines that did not run, as written, and why
    } cases[] = {
        { "automatic, one that cannot run between", "StartSession",
            "@AUTOSTART\necho b0\n" + loops + "\necho b2", { "echo b0" },
            { { loops, ranOut }, { "echo b2", after } } },
        { "automatic, one that cannot run first", "StartSession",
            "@AUTOSTART\n" + loops + "\necho b1\necho b2", {},
            { { loops, ranOut }, { "echo b1", after }, { "echo b2", after } } },
        { "automatic, one that cannot run last", "StartSession",
            "@AUTOSTART\necho b0\necho b1\n" + loops, { "echo b0", "echo b1" },
            { { loops, ranOut } } },
        { "Run Command on a line that cannot run", "CommandRun",
            "@AUTOSTART\n" + loops + "\necho b1\necho b2", {},
            { { loops, ranOut }, { "echo b1", after }, { "echo b2", after } } },
        { "Run Command, then automatic lines", "CommandRun",
            "echo m0\n@AUTOSTART\necho b1\n" + loops + "\necho b3", { "echo m0", "echo b1" },
            { { loops, ranOut }, { "echo b3", after } } },
        { "Run All, one that cannot run first", "CommandRunAll", loops + "\necho a1\necho a2",
            { "echo a1", "echo a2" }, { { loops, ranOut } } },
        { "Run All, one that cannot run between", "CommandRunAll",
            "echo a0\n" + loops + "\necho a2", { "echo a0", "echo a2" }, { { loops, ranOut } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = add(c.name);
        commandsOf(id, c.lines);
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        mgr.m_runs.clear();
        questions.lists.clear();
        questions.answers = { OVPrompter::Yes };
        auto param = record({ { id, -1 } });
        OVIdList first;
        first.add(0, -1);
        param->setSelectedCmd(first);
        ASSERT_EQ(mgr.doAction(c.action, param.get(), ""), OVErrC_ok);

        std::vector<std::string> started;
        for (const std::vector<std::string>& run : mgr.m_runs)
            started.push_back(joined(run));
        EXPECT_EQ(started, c.runs);
        ASSERT_EQ(questions.lists.size(), 1u);
        std::vector<std::string> marked;
        for (const OVCommandRow& row : questions.lists[0].commands) {
            if (row.runsNow)
                marked.push_back(joined(row.words));
        }
        EXPECT_EQ(marked, c.runs);
        const std::string& lead = questions.lists[0].lead;
        const std::size_t count = c.runs.size();
        const std::string says = count == 0 ? "None of them runs now."
            : count == 1                    ? "Command 1 runs now."
                                            : "Commands 1 and 2 run now.";
        EXPECT_EQ(lead.substr(lead.size() - says.size()), says) << lead;

        const HeldBackCommands held = heldBackCommands(plan, at(id));
        EXPECT_EQ(held.reason, HeldBackCommands::HeldBefore);
        Named named;
        for (std::size_t k = 0; k < held.heldBack && k < held.why.size(); ++k)
            named.emplace_back(held.commands[k].written, held.why[k]);
        EXPECT_EQ(named, c.named);
    }
}

// Runs action over the pairs as the window runs it: Complete runs the task's
// commands not run yet first, as part of the completion, and completes only
// when they ran.
int runAsTheWindow(RecordingMgr& window, const std::string& action,
    const std::function<std::unique_ptr<DiaryActionParam>()>& makeRecord, int firstLine = -1)
{
    std::unique_ptr<DiaryActionParam> param = makeRecord();
    if (firstLine >= 0) {
        OVIdList line;
        line.add(firstLine, -1);
        param->setSelectedCmd(line);
    }
    if (action != "Complete")
        return window.doAction(action, param.get(), "");
    param->setCompleting(true);
    const int status = window.doAction("CommandRunAll", param.get(), "");
    if (status != OVErrC_ok)
        return status;
    return window.doAction("Complete", makeRecord().get(), "");
}

// The rows of the question that it marks as running now, as texts.
std::vector<std::string> markedRows(const OVQuestionText& question)
{
    std::vector<std::string> marked;
    for (const OVCommandRow& row : question.commands) {
        if (row.runsNow)
            marked.push_back(joined(row.words));
    }
    return marked;
}

// The programs a window started, as texts.
std::vector<std::string> startedPrograms(const RecordingMgr& window)
{
    std::vector<std::string> started;
    for (const std::vector<std::string>& run : window.m_runs)
        started.push_back(joined(run));
    return started;
}

// What the lead says runs now, for count rows marked.
std::string runsNowSaid(std::size_t count)
{
    if (count == 0)
        return "None of them runs now.";
    if (count == 1)
        return "Command 1 runs now.";
    return "Commands 1 " + std::string(count == 2 ? "and" : "to") + " " + std::to_string(count)
        + " run now.";
}

// One decision for the whole action: over a selection of one task, two
// tasks or a task and its folder, the question marks as running now exactly
// the programs that Yes starts, in their order, and counts them in its lead.
TEST_F(CommandRun, TheRowsMarkedToRunNowAreTheProgramsStartedOverTheWholeSelection)
{
    enum Selection { OneTask, TwoTasks, TaskAndFolder };
    const struct
    {
        Selection selection;
        const char* action;
        std::vector<std::string> runs; // by the lines' tags, in order
    } cases[] = {
        { OneTask, "Complete", { "a0", "a1" } },
        { OneTask, "CommandRunAll", { "a0", "a1" } },
        { OneTask, "StartSession", { "a0" } },
        { TwoTasks, "Complete", { "a0", "a1", "b0", "b1", "b2" } },
        { TwoTasks, "CommandRunAll", { "a0", "a1", "b0", "b1", "b2" } },
        { TwoTasks, "StartSession", { "a0", "b0", "b1" } },
        { TaskAndFolder, "Complete", { "b0", "b1", "b2", "a0", "a1" } },
        { TaskAndFolder, "CommandRunAll", { "b0", "b1", "b2", "a0", "a1" } },
        { TaskAndFolder, "StartSession", { "b0", "b1", "a0" } },
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string name = std::to_string(++number);
        SCOPED_TRACE(name + " " + c.action);
        // A: an automatic line and a manual one; B: two automatic lines and a manual one.
        const auto lines = [&](const std::string& task, int automatic, int all) {
            std::string text = "@AUTOSTART";
            for (int k = 0; k < all; ++k) {
                text += (k == automatic ? "\n@AUTOSTART=0" : "") + std::string("\ntouch marks/")
                    + name + "-" + task + std::to_string(k);
            }
            return text;
        };
        std::vector<std::pair<int, int>> selection;
        if (c.selection == TaskAndFolder) {
            const int folder = add("Folder " + name);
            const int task = add("Task " + name, folder);
            commandsOf(task, lines("a", 1, 2));
            commandsOf(folder, lines("b", 2, 3));
            selection = { { folder, -1 }, { task, -1 } };
        } else {
            const int first = add("A " + name);
            commandsOf(first, lines("a", 1, 2));
            selection = { { first, -1 } };
            if (c.selection == TwoTasks) {
                const int second = add("B " + name);
                commandsOf(second, lines("b", 2, 3));
                selection.push_back({ second, -1 });
            }
        }
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        mgr.m_runs.clear();
        questions.lists.clear();
        questions.answers = { OVPrompter::Yes };
        ASSERT_EQ(runAsTheWindow(mgr, c.action, [&] { return record(selection); }), OVErrC_ok);

        std::vector<std::string> expected;
        for (const std::string& tag : c.runs)
            expected.push_back("touch marks/" + name + "-" + tag);
        EXPECT_EQ(startedPrograms(mgr), expected);
        ASSERT_EQ(questions.lists.size(), 1u);
        EXPECT_EQ(markedRows(questions.lists[0]), expected);
        const std::string& lead = questions.lists[0].lead;
        const std::string says = runsNowSaid(expected.size());
        EXPECT_EQ(lead.substr(lead.size() - std::min(lead.size(), says.size())), says) << lead;
    }
}

// A window on which the program "nosuch-prog" does not start, as the
// window's runner tells it; the others are recorded as started.
class MissingProgramMgr : public RecordingMgr
{
public:
    using RecordingMgr::RecordingMgr;
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        if (program == "nosuch-prog")
            return raiseUserError(
                OVErrC_Error, OV_HERE, "Could not execute \"%s\".", program.c_str());
        return RecordingMgr::runProgram(program, arguments);
    }
};

// A program that does not start is a line that did not run: first, in the
// middle or last, under Start Session, Run Command with automatic lines
// after it, Run All Commands and Complete.  The lines before it run, and
// those after it too unless they follow it as automatic lines, which are
// named as not run; it is named as not started; the failure is the
// action's error once the run is over; and Run All Commands then reaches
// every line after it.
TEST_F(CommandRun, AProgramThatDoesNotStartIsNamedAndTheLinesAfterItAreNotLost)
{
    const char* const actions[] = { "StartSession", "CommandRun", "CommandRunAll", "Complete" };
    int number = 0;
    for (const char* action : actions) {
        for (int missing = 0; missing < 3; ++missing) {
            const std::string name = std::to_string(++number);
            SCOPED_TRACE(std::string(action) + ", missing program at " + std::to_string(missing));
            std::vector<std::string> lines;
            for (int k = 0; k < 3; ++k) {
                lines.push_back((k == missing ? "nosuch-prog" : "touch") + std::string(" marks/")
                    + name + "-" + std::to_string(k));
            }
            const bool chain
                = std::string(action) == "StartSession" || std::string(action) == "CommandRun";
            std::string text;
            if (std::string(action) == "StartSession")
                text = "@AUTOSTART\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2];
            else if (std::string(action) == "CommandRun")
                text = lines[0] + "\n@AUTOSTART\n" + lines[1] + "\n" + lines[2];
            else
                text = lines[0] + "\n" + lines[1] + "\n" + lines[2];
            const int id = add("Task " + name);
            commandsOf(id, text);
            ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
            MissingProgramMgr window(&plan, questions);
            questions.lists.clear();
            questions.answers = { OVPrompter::Yes };
            const std::vector<std::pair<int, int>> selection { { id, -1 } };
            const auto makeRecord = [&] { return record(selection); };
            EXPECT_NE(runAsTheWindow(window, action, makeRecord, 0), OVErrC_ok);
            ASSERT_TRUE(OVError::instance()->hasPendingError());
            EXPECT_NE(pendingErrorMessage().find("nosuch-prog"), std::string::npos)
                << pendingErrorMessage();
            OvTest::dropPendingErrors();

            std::vector<std::string> started;
            std::vector<std::string> after; // named as not run, after the one that did not start
            for (int k = 0; k < 3; ++k) {
                if (k == missing)
                    continue;
                (chain && k > missing ? after : started).push_back(lines[k]);
            }
            EXPECT_EQ(startedPrograms(window), started);
            ASSERT_EQ(questions.lists.size(), 1u);
            EXPECT_EQ(markedRows(questions.lists[0]), lines);

            HeldBackCommands held = heldBackCommands(plan, at(id));
            std::vector<std::string> named;
            for (std::size_t k = 0; k < held.heldBack; ++k) {
                named.push_back(held.commands[k].written);
                ASSERT_LT(k, held.why.size());
                EXPECT_EQ(held.why[k], CommandNote::AfterUnrun);
            }
            EXPECT_EQ(named, after);
            ASSERT_EQ(held.failures.size(), 1u);
            EXPECT_TRUE(held.failures[0].notStarted);
            EXPECT_EQ(held.failures[0].outcome, "its program did not start");
            EXPECT_NE(held.failures[0].errorHead.find("nosuch-prog"), std::string::npos);
            EXPECT_EQ(held.commands.back().written, lines[static_cast<std::size_t>(missing)]);
            EXPECT_FALSE(at(id).isComplete());

            // Run All Commands reaches the lines after it, and tries it again.
            window.m_runs.clear();
            EXPECT_NE(window.doAction("CommandRunAll", record(selection).get(), ""), OVErrC_ok);
            OvTest::dropPendingErrors();
            EXPECT_EQ(startedPrograms(window), after);
            held = heldBackCommands(plan, at(id));
            EXPECT_EQ(held.heldBack, 0u);
            EXPECT_EQ(held.failures.size(), 1u);
        }
    }
}

// A Yes ends every No given before it for the plan file, the plan-wide No
// of the record kept before a No kept the lines it was given to included:
// once a value of a line changes, what runs on its own asks again, and the
// details do not say that the user answered No.
TEST_F(CommandRun, AYesEndsAnOldPlanWideNo)
{
    ASSERT_EQ(OVParam::instance()->setSystemValue(
                  "RefusedPlanCommands", OVSettingList::pathKey(plan.getCompleteFile())),
        OVErrC_ok);
    at(a).addVariable(new OVVariable("x", "one", true));
    commandsOf(a, "@AUTOSTART\ntouch marks/$<x>");
    ASSERT_EQ(plan.commitTransaction("Command"), OVErrC_ok);
    questions.answers = { OVPrompter::Yes };
    ASSERT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(startedPrograms(mgr), (std::vector<std::string> { "touch marks/one" }));
    ASSERT_EQ(questions.lists.size(), 1u);

    ASSERT_EQ(at(a).setVariable("x", "two"), OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Value"), OVErrC_ok);
    EXPECT_EQ(heldBackCommands(plan, at(a)).reason, HeldBackCommands::None);
    questions.answers = { OVPrompter::Yes };
    ASSERT_EQ(run("StartSession", { { a, -1 } }), OVErrC_ok);
    EXPECT_EQ(questions.lists.size(), 2u);
    EXPECT_EQ(
        startedPrograms(mgr), (std::vector<std::string> { "touch marks/one", "touch marks/two" }));
    EXPECT_EQ(heldBackCommands(plan, at(a)).commands.size(), 0u);
}

// The plan file with the record of what ran of the task whose lines hold marker replaced by
// record, as a received plan or a version that knows only the plain form leaves it.
void giveRecord(const std::string& file, const std::string& marker, const std::string& record)
{
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    std::string text = in.readAll().toStdString();
    in.close();
    std::size_t line = text.find("!cd!");
    while (line != std::string::npos
        && text.substr(line, text.find('\n', line) - line).find(marker) == std::string::npos)
        line = text.find("!cd!", line + 1);
    ASSERT_NE(line, std::string::npos) << marker;
    const std::size_t next = text.find('\n', line) + 1;
    std::string stored;
    appendEscapedText(stored, record);
    if (text.compare(next, 4, "!ex!") == 0)
        text.replace(next, text.find('\n', next) - next, "!ex!" + stored);
    else
        text.insert(next, "!ex!" + stored + "\n");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(
        out.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

// The lines of the entry whose run the record may name but cannot tell apart, in order.
std::vector<bool> doubtfulLines(DiaryEntry& entry)
{
    std::vector<bool> doubtful;
    EXPECT_EQ(entry.getCommand()->parseCommands(), OVErrC_ok);
    for (const DiaryCommand& line : entry.getCommand()->getCommands())
        doubtful.push_back(line.isDoubtful());
    return doubtful;
}

// The lines a task's details name as not run, as written, and why each was held back.
std::vector<std::string> namedLines(const HeldBackCommands& held)
{
    std::vector<std::string> named;
    for (std::size_t k = 0; k < held.heldBack; ++k)
        named.push_back(held.commands[k].written);
    return named;
}

class CommandAnswers : public CommandRun
{
protected:
    // The program started again: the plan saved and closed, its file changed by meanwhile when
    // given, the settings read anew from their file, the plan opened anew from its own, and a
    // new window.
    void restart(const std::function<void()>& meanwhile = {})
    {
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        if (meanwhile)
            meanwhile();
        m_settings.reset();
        m_settings = std::make_unique<ParamStoreScope>(settingsFile());
        ASSERT_EQ(plan.openWritable(m_file, false, "", false, false, false, "", true), OVErrC_ok);
        window = std::make_unique<RecordingMgr>(&plan, questions);
        questions = Questions();
    }
    int act(const std::string& action, int id, int line = -1, bool completing = false)
    {
        auto param = record({ { id, -1 } });
        OVIdList selected;
        if (line >= 0)
            selected.add(line, -1);
        param->setSelectedCmd(selected);
        param->setCompleting(completing);
        return window->doAction(action, param.get(), "");
    }
    // Start Session on a, Yes ready to be given: a No holds, so nothing runs and nothing is
    // asked; then a's lines as they were, for the next round.
    void expectStartSessionRunsNothing()
    {
        questions.answers = { OVPrompter::Yes };
        ASSERT_EQ(act("StartSession", a), OVErrC_ok);
        EXPECT_TRUE(window->m_runs.empty()) << "nothing runs on its own";
        EXPECT_TRUE(questions.lists.empty());
        EXPECT_EQ(heldBackCommands(plan, at(a)).reason, HeldBackCommands::CommandsRefused);
        ASSERT_EQ(plan.stopSession(), OVErrC_ok);
        at(a).getCommand()->resetCommands();
        window->m_runs.clear();
    }
    // The digest of the plan's lines that the commands question asks about.
    std::string digest()
    {
        const std::string& file = plan.getCompleteFile();
        return PlanCommands::commandsDigest(
            PlanCommands::notWrittenHere(file, PlanCommands::commandsOf(plan)));
    }
    std::string stored(const char* tag) { return OVParam::instance()->systemValue(tag); }

    std::unique_ptr<RecordingMgr> window = std::make_unique<RecordingMgr>(&plan, questions);
};

// The user's answers Yes, No and Yes again, each in a run of the program of its own: the latest
// holds after the program starts again, and is the one entry the settings keep for the plan.  The
// question is asked again at Complete Session for lines whose run a received record may name but
// cannot tell apart, after another line ran under the Yes; answered No, nothing of the plan runs
// on its own after a restart, and the details say the user answered No, until a line run by hand
// is answered Yes.
TEST_F(CommandAnswers, TheLatestAnswerHoldsAcrossRestarts)
{
    commandsOf(a, "@AUTOSTART\none\n@AUTOSTART=0\ntwo\nthree\nfour");
    commandsOf(b, "@AUTOSTART\nfive");
    commandsOf(c, "@AUTOSTART\nsix");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_NO_FATAL_FAILURE(
        restart([this] { giveRecord(m_file, "three", "\\<;\\>;three;four;"); }));
    ASSERT_EQ(doubtfulLines(at(a)), (std::vector<bool> { false, false, true, true }));
    const std::string key = OVSettingList::pathKey(m_file);

    questions.answers = { OVPrompter::Yes };
    ASSERT_EQ(act("StartSession", a), OVErrC_ok);
    EXPECT_EQ(startedPrograms(*window), (std::vector<std::string> { "one" }));
    questions.answers = { OVPrompter::No };
    ASSERT_EQ(act("CompleteSession", a), OVErrC_ok);
    EXPECT_EQ(startedPrograms(*window), (std::vector<std::string> { "one", "two" }));
    ASSERT_EQ(questions.lists.size(), 2u) << "asked again for the lines in doubt";
    EXPECT_EQ(stored("PlanCommandAnswers"), key + "|no:" + digest());
    HeldBackCommands held = heldBackCommands(plan, at(a));
    EXPECT_EQ(held.reason, HeldBackCommands::CommandsRefused);
    EXPECT_EQ(namedLines(held), (std::vector<std::string> { "three", "four" }));

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_EQ(act("StartSession", b), OVErrC_ok);
    EXPECT_TRUE(window->m_runs.empty()) << "the No holds after a restart";
    EXPECT_TRUE(questions.lists.empty());
    held = heldBackCommands(plan, at(b));
    EXPECT_EQ(held.reason, HeldBackCommands::CommandsRefused);
    EXPECT_EQ(namedLines(held), (std::vector<std::string> { "five" }));
    ASSERT_EQ(plan.stopSession(), OVErrC_ok);

    // By hand, the question is asked again, and its Yes takes the No's place.
    questions.answers = { OVPrompter::Yes };
    ASSERT_EQ(act("CommandRun", b, 0), OVErrC_ok);
    EXPECT_EQ(questions.lists.size(), 1u);
    EXPECT_EQ(startedPrograms(*window), (std::vector<std::string> { "five" }));
    EXPECT_EQ(stored("PlanCommandAnswers"), key + "|yes:" + digest());

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_EQ(act("StartSession", c), OVErrC_ok);
    EXPECT_EQ(startedPrograms(*window), (std::vector<std::string> { "six" }));
    EXPECT_TRUE(questions.lists.empty());
    for (const char* before :
        { "AllowedPlanCommandContents", "RefusedPlanCommandContents", "RefusedPlanCommands" })
        EXPECT_EQ(stored(before), "") << before;
}

// The settings the versions before kept: a list of Yes answers and one of No answers, a digest
// each, and before those a No for the whole plan.  A Yes cleared the No answers of its plan file
// in the version before, but not in the ones before it, so which of a Yes and a No kept for the
// same plan file came last cannot be told: the No holds.  What runs on its own asks nothing and
// runs nothing; a Yes alone still runs as it did, and a No alone still holds.  A Yes beside a No
// given for other lines holds for none: the lines are asked about, and the answer is the plan
// file's one entry from then on.
TEST_F(CommandAnswers, SettingsTheVersionsBeforeKeptReadSafely)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const std::string lines = key + "|" + digest();
    const std::string others = key + "|" + std::string(64, 'f');
    const struct
    {
        const char* name;
        std::string allowed, refused, refusedWhole;
        bool runs;
        bool asked;
    } cases[] = {
        { "a Yes", lines, "", "", true, false },
        { "a No", "", lines, "", false, false },
        { "a No for the whole plan", "", "", key, false, false },
        { "a Yes and a No for the same lines", lines, lines, "", false, false },
        { "a Yes and a No for the whole plan", lines, "", key, false, false },
        { "a Yes, and a No for other lines", lines, others, "", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OVParam::instance()->setSystemValue("AllowedPlanCommandContents", c.allowed),
            OVErrC_ok);
        ASSERT_EQ(OVParam::instance()->setSystemValue("RefusedPlanCommandContents", c.refused),
            OVErrC_ok);
        ASSERT_EQ(
            OVParam::instance()->setSystemValue("RefusedPlanCommands", c.refusedWhole), OVErrC_ok);
        at(a).getCommand()->resetCommands();
        ASSERT_NO_FATAL_FAILURE(restart());
        questions.answers = { OVPrompter::No };
        ASSERT_EQ(act("StartSession", a), OVErrC_ok);
        EXPECT_EQ(window->m_runs.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(questions.lists.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(heldBackCommands(plan, at(a)).reason,
            c.runs ? HeldBackCommands::None : HeldBackCommands::CommandsRefused);
        EXPECT_EQ(stored("PlanCommandAnswers"),
            c.asked ? lines.substr(0, key.size()) + "|no:" + lines.substr(key.size() + 1) : "");
        ASSERT_EQ(plan.stopSession(), OVErrC_ok);
    }
    EXPECT_EQ(stored("AllowedPlanCommandContents"), "") << "the answer took their place";
}

// This version's answer, then the version before's on the same machine, in the form it writes:
// a Yes sets its list of Yes answers and drops the plan file's No answers, a No sets its list of
// No answers and leaves the Yes list.  Every answer given here drops the plan file from those
// lists, so the version before's answer is the later one and holds at the next Start Session: its
// No beside this version's Yes runs nothing and asks nothing, a No it gave for other lines asks
// again, and its Yes beside this version's No runs the lines.
TEST_F(CommandAnswers, AnAnswerTheVersionBeforeGaveSinceIsTheOneThatHolds)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const struct
    {
        const char* name;
        int here; // this version's answer
        const char* tag; // the list the version before set, to the plan file and value
        std::string value;
        bool runs;
        bool asked;
    } cases[] = {
        { "a Yes here, then a No there", OVPrompter::Yes, "RefusedPlanCommandContents", digest(),
            false, false },
        { "a Yes here, then a No there for other lines", OVPrompter::Yes,
            "RefusedPlanCommandContents", std::string(64, 'f'), false, true },
        { "a No here, then a Yes there", OVPrompter::No, "AllowedPlanCommandContents", digest(),
            true, false },
        { "a Yes here and there", OVPrompter::Yes, "AllowedPlanCommandContents", digest(), true,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Given in an earlier run of this version, as its question keeps an answer.
        if (c.here == OVPrompter::Yes)
            PlanCommands::allow(m_file, digest());
        else
            PlanCommands::refuse(m_file, digest());
        ASSERT_NO_FATAL_FAILURE(restart([&] {
            ASSERT_EQ(OVParam::instance()->setSystemValue(c.tag, key + "|" + c.value), OVErrC_ok);
        }));
        questions.answers = { OVPrompter::No };
        ASSERT_EQ(act("StartSession", a), OVErrC_ok);
        EXPECT_EQ(window->m_runs.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(questions.lists.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(heldBackCommands(plan, at(a)).reason,
            c.runs ? HeldBackCommands::None : HeldBackCommands::CommandsRefused);
        ASSERT_EQ(plan.stopSession(), OVErrC_ok);
        at(a).getCommand()->resetCommands();
        ASSERT_EQ(OVParam::instance()->setSystemValue(c.tag, ""), OVErrC_ok);
    }
}

// Two running copies of the program share the settings file.  This copy let the plan's lines run;
// after it read the settings, another copy (this version, or the version before in its own list)
// answers No for the plan; then this copy writes a setting of its own (a tab click, its answer
// for another plan): the No stays in the file, and this copy's next question reads it, so that
// nothing of the plan runs on its own, and nothing is asked.
TEST_F(CommandAnswers, ANoAnotherRunningCopyGaveHoldsWhateverThisCopyWrites)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const std::string lines = digest();
    const std::string settings = settingsFile();
    const std::string otherPlan = QDir(m_dir.path()).filePath("other.ovp").toStdString();
    const struct
    {
        const char* name;
        std::function<void()> no; // the other copy's No
        std::string line; // the line it keeps in the settings file
    } nos[] = {
        { "this version's No", [&] { PlanCommands::refuse(m_file, lines); }, key + "|no:" + lines },
        { "the version before's No",
            [&] {
                OVParam::instance()->setSystemValue(
                    "RefusedPlanCommandContents", key + "|" + lines);
            },
            "System=RefusedPlanCommandContents=" + key + "|" + lines },
    };
    // Each round writes a value of its own, so that each writes the file.
    const struct
    {
        const char* name;
        std::function<void(char)> write; // this copy's setting, in a round
        std::function<std::string(char)> line; // the line it keeps
    } writes[] = {
        { "a tab click",
            [](char round) {
                OVParam::instance()->setSystemValue(
                    "DiaryMainQt.mainTab.selectedTab", std::string("tasks") + round);
            },
            [](char round) {
                return "System=DiaryMainQt.mainTab.selectedTab=tasks" + std::string(1, round);
            } },
        { "an answer for another plan",
            [&](char round) { PlanCommands::allow(otherPlan, std::string(64, round)); },
            [&](char round) {
                return OVSettingList::pathKey(otherPlan) + "|yes:" + std::string(64, round);
            } },
    };
    char round = 'a';
    for (const auto& no : nos) {
        for (const auto& write : writes) {
            SCOPED_TRACE(std::string(no.name) + ", then " + write.name);
            ++round;
            questions = Questions();
            PlanCommands::allow(m_file, lines);
            // The other copy, a process of its own, holds what this one held when it began.
            const pid_t other = fork();
            ASSERT_NE(other, -1);
            if (other == 0) {
                no.no();
                _exit(OvTest::readFile(settings).find(no.line) == std::string::npos ? 3 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(other, &status, 0), other);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's No";

            write.write(round);
            const std::string file = OvTest::readFile(settings);
            EXPECT_NE(file.find(no.line), std::string::npos) << "the No is kept\n" << file;
            EXPECT_NE(file.find(write.line(round)), std::string::npos) << "the setting is kept\n"
                                                                       << file;
            ASSERT_NO_FATAL_FAILURE(expectStartSessionRunsNothing());
        }
    }
}

// This copy answers Yes for the plan, but the settings file refuses the write (its disk is full,
// or another copy holds its lock past the wait); then another copy answers No for the plan; then
// this copy writes a setting of its own (a tab click).  The Yes that waited gives way to the later
// No: the No stays in the file, and nothing of the plan runs on its own, nor is anything asked.
// Over a No given before, the other copy's No leaves the file as it was: the Yes that waited
// gives way all the same.
TEST_F(CommandAnswers, AYesThatCouldNotBeWrittenNeverTakesBackAnotherCopysLaterNo)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const std::string lines = digest();
    const std::string settings = settingsFile();
    using Refusal = OvTest::RefusedSettingsWrites;
    char round = 'a';
    for (const Refusal::Kind kind : { Refusal::FullDisk, Refusal::LockHeld }) {
        for (const bool noBefore : { false, true }) {
            SCOPED_TRACE(std::string(kind == Refusal::FullDisk ? "a full disk"
                                                               : "the lock held by another copy")
                + (noBefore ? ", over a No given before" : ""));
            ++round;
            // A No the other copy gives again leaves such a file as it was.
            ASSERT_EQ(OVParam::instance()->setSystemValue(
                          "PlanCommandAnswers", noBefore ? key + "|no:" + lines : ""),
                OVErrC_ok);
            ASSERT_NO_FATAL_FAILURE(restart());
            {
                // The refusal plays its failure around the Yes.
                Refusal refusal(kind, settings);
                ASSERT_TRUE(refusal.refuses());
                PlanCommands::allow(m_file, lines);
                if (kind == Refusal::FullDisk)
                    EXPECT_GT(refusal.failedWrites(), 0);
                ASSERT_TRUE(refusal.room());
            }
            EXPECT_EQ(OvTest::readFile(settings).find(key + "|yes:"), std::string::npos)
                << "the Yes waits";

            // The other copy, a process of its own, starts after this one's Yes waited.
            const pid_t other = fork();
            ASSERT_NE(other, -1);
            if (other == 0) {
                m_settings.reset();
                m_settings = std::make_unique<ParamStoreScope>(settings);
                PlanCommands::refuse(m_file, lines);
                _exit(OvTest::readFile(settings).find(key + "|no:" + lines) == std::string::npos
                        ? 3
                        : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(other, &status, 0), other);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's No";

            OVParam::instance()->setSystemValue(
                "DiaryMainQt.mainTab.selectedTab", std::string("tasks") + round);
            const std::string file = OvTest::readFile(settings);
            EXPECT_NE(file.find(key + "|no:" + lines), std::string::npos) << file;
            EXPECT_EQ(file.find(key + "|yes:"), std::string::npos) << file;
            EXPECT_NE(file.find(std::string("selectedTab=tasks") + round), std::string::npos)
                << file;
            ASSERT_NO_FATAL_FAILURE(expectStartSessionRunsNothing());
        }
    }
}

// This copy answers Yes for the plan, and a moment later another copy answers No, neither having
// read the other's answer: the settings file refuses both writes (its disk full, its lock held by
// a third copy), then has room again.  Which answer came last cannot be told, so the No holds
// whichever write gets through first: a new start runs nothing of the plan and asks nothing.  A No
// kept at the end of a run that could not write it (the lock held by a stopped copy) is written
// by the next start before anything is asked.
TEST_F(CommandAnswers, TheLaterOfAYesAndANoGivenInTwoCopiesHoldsWhicheverIsWrittenFirst)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const std::string lines = digest();
    const std::string settings = settingsFile();
    const std::int64_t yesAt = 1900000000000000;
    using Refusal = OvTest::RefusedSettingsWrites;
    for (const Refusal::Kind kind : { Refusal::FullDisk, Refusal::LockHeld }) {
        for (const bool laterFirst : { false, true }) {
            SCOPED_TRACE(std::string(kind == Refusal::FullDisk ? "a full disk" : "a lock held")
                + (laterFirst ? ", the No written first" : ", the Yes written first"));
            ASSERT_EQ(OVParam::instance()->setSystemValue("PlanCommandAnswers", ""), OVErrC_ok);
            ASSERT_NO_FATAL_FAILURE(restart());
            Refusal refusal(kind, settings);
            ASSERT_TRUE(refusal.refuses());
            OVClock::setFixed(yesAt);
            PlanCommands::allow(m_file, lines);
            OvTest::CuedCopy other([&](OvTest::CuedCopy::Cues& cues) {
                m_settings.reset();
                m_settings = std::make_unique<ParamStoreScope>(settings);
                OVClock::setFixed(yesAt + 1000000);
                PlanCommands::refuse(m_file, lines);
                cues.tellThenAwaitCue(
                    OvTest::readFile(settings).find(key + "|no:") == std::string::npos);
                refusal.room();
                OVParam::instance()->retryUnwrittenSettings();
                return OVParam::instance()->userConfigFile()->unwritten()
                    == OVParamFile::Unwritten::None;
            });
            ASSERT_TRUE(other.started());
            char waits = 0;
            ASSERT_EQ(other.told(waits), OvTest::ReportRead::Read);
            EXPECT_EQ(waits, 1) << "the No waits";
            refusal.room();
            if (laterFirst)
                ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());
            OVParam::instance()->retryUnwrittenSettings();
            if (!laterFirst)
                ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());
            const std::string file = OvTest::readFile(settings);
            EXPECT_NE(file.find(key + "|no:" + lines), std::string::npos) << file;
            EXPECT_EQ(file.find(key + "|yes:"), std::string::npos) << file;
            ASSERT_NO_FATAL_FAILURE(restart());
            ASSERT_NO_FATAL_FAILURE(expectStartSessionRunsNothing());
        }
    }

    // A Yes in the file; a No given while a stopped copy holds the lock, then the end.
    PlanCommands::allow(m_file, lines);
    ASSERT_NE(OvTest::readFile(settings).find(key + "|yes:"), std::string::npos);
    OvTest::StoppedLockHolder holder(settings);
    ASSERT_TRUE(holder.stopped());
    OVClock::setFixed(yesAt + 5000000);
    PlanCommands::refuse(m_file, lines);
    OVParam::instance()->keepUnwrittenSettings(0);
    ASSERT_TRUE(holder.resume());
    ASSERT_EQ(OvTest::readFile(settings).find(key + "|no:"), std::string::npos) << "not written";
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_NE(OvTest::readFile(settings).find(key + "|no:" + lines), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(expectStartSessionRunsNothing());
}

// Another copy answers Yes for the plan, its clock an hour ahead of this one's (another machine
// sharing the home folder, a clock not yet set right); a moment later this copy, having read that
// Yes, answers No, and its write waits for the lock a third copy holds.  The No was given after
// the Yes: once written it is the one the file holds, nothing is said of another copy's change,
// and a new start runs nothing of the plan and asks nothing.  The same where this copy's clock is
// an hour behind, and with one copy alone whose clock steps back an hour between its Yes and its
// No, both waiting for the lock.
TEST_F(CommandAnswers, ANoGivenAfterAYesWasReadHoldsWhateverTheClocksSay)
{
    commandsOf(a, "@AUTOSTART\none");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::string key = OVSettingList::pathKey(m_file);
    const std::string lines = digest();
    const std::string settings = settingsFile();
    const std::int64_t base = 1900000000000000;
    const std::int64_t hour = 3600LL * 1000000;
    const struct
    {
        const char* name;
        bool otherCopy; // the Yes is given in another copy, else in this one
        std::int64_t yesAt, noAt;
    } cases[] = {
        { "the Yes's copy an hour ahead", true, base + hour, base + 1000000 },
        { "the No's copy an hour behind", true, base, base - hour + 1000000 },
        { "one copy, its clock stepped back between", false, base, base - hour + 1000000 },
    };
    using Refusal = OvTest::RefusedSettingsWrites;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OVParam::instance()->setSystemValue("PlanCommandAnswers", ""), OVErrC_ok);
        ASSERT_NO_FATAL_FAILURE(restart());
        if (c.otherCopy) {
            OvTest::CuedCopy other([&](OvTest::CuedCopy::Cues& cues) {
                m_settings.reset();
                m_settings = std::make_unique<ParamStoreScope>(settings);
                OVClock::setFixed(c.yesAt);
                PlanCommands::allow(m_file, lines);
                cues.tellThenAwaitCue(
                    OvTest::readFile(settings).find(key + "|yes:") != std::string::npos);
                return true;
            });
            ASSERT_TRUE(other.started());
            char written = 0;
            ASSERT_EQ(other.told(written), OvTest::ReportRead::Read);
            ASSERT_EQ(written, 1) << "the other copy's Yes is in the file";
            ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());
        }
        Refusal refusal(Refusal::LockHeld, settings);
        ASSERT_TRUE(refusal.refuses());
        if (!c.otherCopy) {
            OVClock::setFixed(c.yesAt);
            PlanCommands::allow(m_file, lines);
        }
        OVClock::setFixed(c.noAt);
        const std::uint64_t taken = OVParam::instance()->takenFromFileCount();
        PlanCommands::refuse(m_file, lines);
        EXPECT_EQ(OvTest::readFile(settings).find(key + "|no:"), std::string::npos)
            << "the No waits";
        ASSERT_TRUE(refusal.room());
        OVParam::instance()->retryUnwrittenSettings();
        const std::string file = OvTest::readFile(settings);
        EXPECT_NE(file.find(key + "|no:" + lines), std::string::npos) << file;
        EXPECT_EQ(file.find(key + "|yes:"), std::string::npos) << file;
        EXPECT_EQ(OVParam::instance()->takenFromFileCount(), taken)
            << "nothing is said of another copy's change";
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_NO_FATAL_FAILURE(expectStartSessionRunsNothing());
    }
}

// Lines whose run a received record may name but cannot tell apart, the second and the fourth,
// after a line of their task that runs under the plan's approval, in each action that runs lines:
// the question is asked before the second runs, once, and names both and why; Yes runs them, No
// holds them and the line between them, and the details say that the user answered No.  Nobody
// to ask holds them, and the details say they were in doubt.
TEST_F(CommandAnswers, LinesInDoubtAfterAnotherLinesRunAreAsked)
{
    const struct
    {
        const char* action;
        bool automatic; // the lines start on their own
        bool session; // a session runs on the task first
        bool completing; // the window's Complete runs them
    } actions[] = {
        { "StartSession", true, false, false },
        { "CompleteSession", false, true, false },
        { "CommandRunAll", false, false, true },
        { "CommandRunAll", false, false, false },
    };
    std::vector<int> tasks;
    for (std::size_t k = 0; k < 2 * std::size(actions); ++k) {
        const std::string n = std::to_string(k);
        tasks.push_back(add("Task " + n));
        commandsOf(tasks.back(),
            std::string(actions[k / 2].automatic ? "@AUTOSTART\n" : "") + "first" + n + "\nsecond"
                + n + "\nthird" + n + "\nfourth" + n);
    }
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_NO_FATAL_FAILURE(restart([&] {
        for (std::size_t k = 0; k < tasks.size(); ++k) {
            const std::string n = std::to_string(k);
            giveRecord(m_file, "fourth" + n, "\\<;\\>;second" + n + ";fourth" + n + ";");
        }
    }));
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        const auto& each = actions[k / 2];
        const bool yes = k % 2 == 0;
        const std::string n = std::to_string(k);
        SCOPED_TRACE(std::string(each.action) + (each.completing ? " completing" : "")
            + (yes ? ", Yes" : ", No"));
        const int id = tasks[k];
        ASSERT_EQ(doubtfulLines(at(id)), (std::vector<bool> { false, true, false, true }));
        // The plan's commands were allowed in an earlier run of the program.
        PlanCommands::allow(m_file, digest());
        window = std::make_unique<RecordingMgr>(&plan, questions);
        questions = Questions();
        if (each.session)
            ASSERT_EQ(plan.startSession(id, -1), OVErrC_ok);
        questions.answers = { yes ? OVPrompter::Yes : OVPrompter::No };
        ASSERT_EQ(act(each.action, id, -1, each.completing), OVErrC_ok);
        ASSERT_EQ(questions.lists.size(), 1u);
        const OVQuestionText& asked = questions.lists[0];
        const std::vector<std::string> all { "first" + n, "second" + n, "third" + n, "fourth" + n };
        ASSERT_GE(asked.commands.size(), 3u);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(asked.commands[row].written, all[row + 1]);
            EXPECT_EQ(asked.commands[row].entry.find("may have run already") != std::string::npos,
                row != 1)
                << asked.commands[row].entry;
        }
        EXPECT_NE(asked.lead.find("Commands 1 and 3 may each have run already: the record of "
                                  "what ran names a run that cannot be told apart from another "
                                  "command's. Yes runs them now all the same."),
            std::string::npos)
            << asked.lead;
        const HeldBackCommands held = heldBackCommands(plan, at(id));
        if (yes) {
            EXPECT_EQ(startedPrograms(*window), all);
            EXPECT_EQ(held.heldBack, 0u);
        } else {
            EXPECT_EQ(startedPrograms(*window), std::vector<std::string> { all[0] });
            EXPECT_EQ(held.reason, HeldBackCommands::CommandsRefused);
            EXPECT_EQ(namedLines(held), (std::vector<std::string> { all[1], all[2], all[3] }));
            const CommandNotes::Notes notes = CommandNotes::read(m_file);
            const CommandNote* note = CommandNotes::find(notes, id, all[1]);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->held, CommandNote::Refused);
        }
        if (plan.getSessionEntry())
            ASSERT_EQ(plan.stopSession(), OVErrC_ok);
    }

    // Nobody to ask: the lines in doubt wait, and their notes say so.
    const int id = add("Unasked");
    commandsOf(id, "first\nsecond\nthird");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_NO_FATAL_FAILURE(
        restart([this] { giveRecord(m_file, "first;second", "\\<;\\>;second;third;"); }));
    PlanCommands::allow(m_file, digest());
    auto param = record({ { id, -1 } });
    bool stop = false;
    ASSERT_EQ(
        window->doEntryAction("CommandRunAll", *param, id, -1, nullptr, true, stop), OVErrC_ok);
    EXPECT_EQ(startedPrograms(*window), std::vector<std::string> { "first" });
    const HeldBackCommands held = heldBackCommands(plan, at(id));
    EXPECT_EQ(held.reason, HeldBackCommands::HeldBefore);
    EXPECT_EQ(namedLines(held), (std::vector<std::string> { "second", "third" }));
    EXPECT_EQ(
        held.why, (std::vector<CommandNote::Held> { CommandNote::InDoubt, CommandNote::InDoubt }));
    EXPECT_FALSE(held.allowedNow) << "Run All Commands asks about them first";
}

// However many lines are in doubt, the lead beside the buttons names them shortly: numbers that
// follow one another as one, and beyond six such the rest counted, each row marked in the list.
TEST_F(CommandAnswers, TheQuestionNamesManyLinesInDoubtShortly)
{
    const struct
    {
        // The lines in doubt; the question comes as the first is reached, its row 1.
        std::vector<int> doubtful;
        const char* named;
    } cases[] = {
        { { 5 }, "Command 1 may have run already" },
        { { 1, 2 }, "Commands 1 and 2 may each have run already" },
        { { 1, 3 }, "Commands 1 and 3 may each" },
        { { 1, 2, 4 }, "Commands 1, 2 and 4 may each" },
        { { 1, 2, 3, 4, 7, 9, 10, 11, 12 }, "Commands 1 to 4, 7 and 9 to 12 may each" },
        { { 1, 3, 5, 7, 9, 11, 13, 15, 17 },
            "Commands 1, 3, 5, 7, 9, 11 and 3 more (each marked below) may each" },
    };
    std::vector<int> tasks;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        tasks.push_back(add("Task " + std::to_string(k)));
        std::string lines;
        for (int line = 0; line < 20; ++line)
            lines += "t" + std::to_string(k) + "l" + std::to_string(line) + "\n";
        commandsOf(tasks.back(), lines);
    }
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_NO_FATAL_FAILURE(restart([&] {
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const std::string task = "t" + std::to_string(k) + "l";
            std::string record = "\\<;\\>;";
            for (const int line : cases[k].doubtful)
                record += task + std::to_string(line) + ";";
            // A second piece that names no line leaves one line in doubt.
            if (cases[k].doubtful.size() == 1)
                record += "none;";
            giveRecord(m_file, task + "0;", record);
        }
    }));
    PlanCommands::allow(m_file, digest());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].named);
        questions = Questions();
        questions.answers = { OVPrompter::Yes };
        ASSERT_EQ(act("CommandRunAll", tasks[k]), OVErrC_ok);
        ASSERT_EQ(questions.lists.size(), 1u);
        const OVQuestionText& asked = questions.lists[0];
        EXPECT_NE(asked.lead.find(cases[k].named), std::string::npos) << asked.lead;
        for (const int line : cases[k].doubtful) {
            const int row = line - cases[k].doubtful.front() + 1;
            ASSERT_LE(static_cast<std::size_t>(row), asked.commands.size());
            EXPECT_NE(asked.commands[static_cast<std::size_t>(row - 1)].entry.find(
                          "may have run already"),
                std::string::npos)
                << row;
        }
    }
}

// A window whose every program ends with exit code 3, noted as the window notes it.
class FailingMgr : public RecordingMgr
{
public:
    using RecordingMgr::RecordingMgr;
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        RecordingMgr::runProgram(program, arguments);
        const RunningCommand& running = runningCommand();
        CommandNote note;
        note.kind = CommandNote::Failed;
        note.outcome = "its program ended with exit code 3";
        note.settledAt = running.settledAt;
        note.words = running.words;
        CommandNotes::record(getDiary()->getCompleteFile(), running.entryId, running.written, note);
        return OVErrC_ok;
    }
};

// A note speaks of the words it was kept for, and a No of the words the
// user was asked about: once a value that a word of its line reads changes,
// the line runs other words, and neither the note on what the line ran or
// could not run before nor the No is shown for them.
TEST_F(CommandRun, ANoteIsNotShownForWordsItWasNotKeptFor)
{
    const OvScriptTest::OpenBudget budget(100);
    const struct
    {
        const char* name;
        const char* line;
        const char* before; // the value of N the note is kept for
        const char* after;
        int answer; // to the commands question
        // A No recorded before a No kept the lines it was given to: the
        // answer given since takes its place.
        bool noBefore;
    } cases[] = {
        { "its program failed", "touch marks/$=(String($<N>))", "1", "2", OVPrompter::Yes, false },
        { "its word ran out of time", "run $=((function(){while($<N>){}})())", "1", "0",
            OVPrompter::Yes, false },
        { "you answered No", "touch marks/$=(String($<N>))", "1", "2", OVPrompter::No, false },
        { "you answered No, after a No recorded before", "touch marks/$=(String($<N>))", "1", "2",
            OVPrompter::No, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.noBefore) {
            ASSERT_EQ(OVParam::instance()->setSystemValue(
                          "RefusedPlanCommands", OVSettingList::pathKey(plan.getCompleteFile())),
                OVErrC_ok);
        }
        const int id = add(c.name);
        at(id).addVariable(new OVVariable("N", c.before, true));
        commandsOf(id, c.line);
        ASSERT_EQ(plan.commitTransaction("Command"), OVErrC_ok);
        FailingMgr window(&plan, questions);
        questions.answers = { c.answer };
        ASSERT_EQ(window.doAction("CommandRunAll", record({ { id, -1 } }).get(), ""), OVErrC_ok);
        const auto named = [&] { return heldBackCommands(plan, at(id)).commands.size(); };
        ASSERT_EQ(named(), 1u);

        ASSERT_EQ(at(id).setVariable("N", c.after), OVErrC_ok);
        ASSERT_EQ(plan.commitTransaction("Value"), OVErrC_ok);
        EXPECT_EQ(named(), 0u);
    }
}

// A plan copied over the path of another, which has notes or a No: the
// same task id and the same line as written, another value in it.  Its
// details name none of the other plan's notes, nor that No, for its own
// words, and what runs on its own asks about them, as the user never saw
// them.
TEST_F(CommandRun, APlanCopiedOverAnotherWithNotesDoesNotShowThemForItsOwnWords)
{
    const QDir dir(m_dir.path());
    const std::string line = "touch marks/$<x>";
    const struct
    {
        const char* name;
        int answer; // to the commands question in the first plan
    } cases[]
        = { { "its program failed", OVPrompter::Yes }, { "you answered No", OVPrompter::No } };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("shared %1.ovp").arg(++number));
        const QString elsewhere = dir.filePath(QString("elsewhere %1.ovp").arg(number));
        int id = -1;
        {
            Diary first;
            id = makePlanWithLine(first, path, line, "first", false);
            FailingMgr window(&first, questions);
            questions.answers = { c.answer };
            ASSERT_EQ(
                window.doAction("CommandRunAll", record({ { id, -1 } }).get(), ""), OVErrC_ok);
            ASSERT_EQ(heldBackCommands(first, *first.getEntry(id)).commands.size(), 1u);
            ASSERT_EQ(first.saveDatabase(false, false), OVErrC_ok);
            first.close();
        }
        {
            Diary second;
            ASSERT_EQ(makePlanWithLine(second, elsewhere, line, "second", false), id);
            second.close();
        }
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(elsewhere, path));

        OvScriptTest::TrustAnswer agreed(OVPrompter::Yes);
        Diary copied;
        ASSERT_EQ(copied.openWritable(path.toStdString(), false, "", false, false, false, "", true),
            OVErrC_ok);
        ASSERT_NE(copied.getEntry(id), nullptr);
        const HeldBackCommands held = heldBackCommands(copied, *copied.getEntry(id));
        EXPECT_TRUE(held.failures.empty());
        EXPECT_TRUE(held.commands.empty());

        Questions fresh;
        RecordingMgr window(&copied, fresh);
        EXPECT_EQ(completing(window, fresh, id), OVErrC_ok);
        ASSERT_EQ(fresh.lists.size(), 1u);
        EXPECT_EQ(fresh.lists[0].commands.at(0).words,
            (std::vector<std::string> { "touch", "marks/second" }));
        EXPECT_TRUE(window.m_runs.empty());
        copied.close();
    }
}

// A received plan's commands run nothing while it is read and opened, the
// question whether its scripts may run answered either way: their "$=("
// parts keep their text until a command runs.
TEST_F(CommandRun, AReceivedPlansCommandsRunNothingWhileItOpens)
{
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "run $=((function(){ while (true) {} })())\n";
    commandsOf(a, lines);
    commandsOf(b, "show $=(new Array(3e8).join('ab'))");
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    for (const int answer : { OVPrompter::No, OVPrompter::Yes }) {
        SCOPED_TRACE(answer == OVPrompter::Yes ? "agreed" : "refused");
        const QString copy = QDir(m_dir.path()).filePath(QString("received %1.ovp").arg(answer));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_file), copy));
        OvScriptTest::TrustAnswer trust(answer);
        const long long before = OVDBScriptCache::evaluationCount();
        Diary received;
        ASSERT_EQ(
            received.openWritable(copy.toStdString(), false, "", false, false, false, "", true),
            OVErrC_ok);
        EXPECT_EQ(trust.m_asked, 1);
        EXPECT_EQ(received.mayRunScripts(), answer == OVPrompter::Yes);
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
        const DiaryEntry* entry = received.getEntry(b);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getCommand()->getCommands()[0].getCommand(),
            "show $=(new Array(3e8).join('ab'))");
        received.close();
    }
}

// Where the plan's scripts may not run, a command that computes a word
// cannot run: its task's details say so beside its words, which show the
// expression as written, and nothing runs or is computed.
TEST_F(CommandRun, ACommandWhoseScriptMayNotRunSaysItCannotRun)
{
    commandsOf(b, "$=(String.fromCharCode(114,109)) -rf marks/victim\necho plain");
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    const QString copy = QDir(m_dir.path()).filePath("received.ovp");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(m_file), copy));
    OvScriptTest::TrustAnswer trust(OVPrompter::No);
    Diary received;
    ASSERT_EQ(received.openWritable(copy.toStdString(), false, "", false, false, false, "", true),
        OVErrC_ok);
    ASSERT_FALSE(received.mayRunScripts());
    const long long before = OVDBScriptCache::evaluationCount();
    const HeldBackCommands held = heldBackCommands(received, *received.getEntry(b));
    EXPECT_EQ(held.reason, HeldBackCommands::ScriptsRefused);
    ASSERT_EQ(held.commands.size(), 2u);
    EXPECT_EQ(held.commands[0].words,
        (std::vector<std::string> { "$=(String.fromCharCode(114,109))", "-rf", "marks/victim" }));
    EXPECT_NE(held.commands[0].entry.find("cannot run"), std::string::npos)
        << held.commands[0].entry;
    EXPECT_EQ(held.commands[1].entry.find("cannot run"), std::string::npos);

    RecordingMgr user(&received, questions);
    EXPECT_EQ(user.doNamedAction(nullptr, "", b, "CommandRunAll", "", "", "", ""), OVErrC_ok);
    EXPECT_TRUE(user.m_runs.empty());
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    received.close();
}

// The sender's plan is the fixture's own; each version of it is copied to
// the same received file, which the user opens, trusts and runs.
class ReceivedCommands : public CommandRun
{
protected:
    struct Outcome
    {
        int trustAsked = 0;
        int commandsAsked = 0;
        std::vector<std::vector<std::string>> runs;
    };

    void send()
    {
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        QFile::remove(received());
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_file), received()));
    }
    QString received() const { return QDir(m_dir.path()).filePath(m_received); }

    // Opens the received plan, agrees to its scripts, runs every command of
    // entry id, answering the commands question from the fixture's answers,
    // and saves when told.
    Outcome openAndRun(int id, bool save = false)
    {
        Outcome outcome;
        OvScriptTest::TrustAnswer trust(OVPrompter::Yes);
        Diary mine;
        // What an earlier open left unsaved is dropped, as a copy received
        // anew would not have it.
        EXPECT_EQ(
            mine.openWritable(received().toStdString(), false, "", false, false, true, "", true),
            OVErrC_ok);
        RecordingMgr user(&mine, questions);
        const std::size_t before = questions.titles.size();
        EXPECT_EQ(user.doNamedAction(nullptr, "", id, "CommandRunAll", "", "", "", ""), OVErrC_ok);
        if (save) {
            EXPECT_EQ(mine.saveDatabase(false, false), OVErrC_ok);
        }
        mine.close();
        outcome.trustAsked = trust.m_asked;
        outcome.commandsAsked = static_cast<int>(questions.titles.size() - before);
        outcome.runs = user.m_runs;
        return outcome;
    }

    QString m_received = "received.ovp";

    void setValue(int id, const std::string& tag, const std::string& value)
    {
        if (OVVariable* variable = at(id).findVariable(tag))
            variable->setValue(value, true);
        else
            at(id).addVariable(new OVVariable(tag, value, true));
    }
};

// A plan trusted and allowed as one version is asked for again, with both
// questions, when the sender changes what would run: the values a command
// expands, fields moved between entries so that their bytes line up as
// before, or the command line itself.  Nothing runs until the user agrees.
TEST_F(ReceivedCommands, WhatWouldRunChangedAsksBothQuestionsAgain)
{
    const std::string target = QDir(m_dir.path()).filePath("owned").toStdString();
    const std::string touch = "touch " + target;
    const struct
    {
        const char* name;
        std::function<int()> first; // builds version one; the entry to run
        std::function<int()> second; // builds version two; the entry to run
    } cases[] = {
        { "values only",
            [&] {
                setValue(a, "Prog", "echo");
                setValue(a, "Arg", "hello");
                commandsOf(a, "$<Prog> $<Arg>");
                return a;
            },
            [&] {
                setValue(a, "Prog", "touch");
                setValue(a, "Arg", target);
                return a;
            } },
        { "shifted fields",
            [&] {
                at(a).addScript(new OVDBScript(touch, std::to_string(b)));
                commandsOf(c, "echo hi");
                return c;
            },
            [&] {
                at(a).clearScripts();
                commandsOf(a, touch);
                at(b).addScript(new OVDBScript(std::to_string(c), "echo hi"));
                commandsOf(c, "");
                return a;
            } },
        { "changed command",
            [&] {
                commandsOf(a, "echo hi");
                return a;
            },
            [&] {
                commandsOf(a, touch);
                return a;
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        m_received = QString("%1.ovp").arg(each.name);
        for (const int id : { a, b, c }) {
            at(id).clearScripts();
            commandsOf(id, "");
        }
        const int first = each.first();
        send();
        questions.answers = { OVPrompter::Yes };
        const Outcome agreed = openAndRun(first);
        EXPECT_EQ(agreed.trustAsked, 1);
        EXPECT_EQ(agreed.commandsAsked, 1);
        ASSERT_EQ(agreed.runs.size(), 1u);
        EXPECT_EQ(agreed.runs[0][0], "echo");
        // The same content is not asked for again.
        const Outcome again = openAndRun(first);
        EXPECT_EQ(again.trustAsked, 0);
        EXPECT_EQ(again.commandsAsked, 0);
        EXPECT_EQ(again.runs, agreed.runs);

        const int second = each.second();
        send();
        const Outcome changed = openAndRun(second);
        EXPECT_EQ(changed.trustAsked, 1);
        EXPECT_EQ(changed.commandsAsked, 1);
        EXPECT_TRUE(changed.runs.empty());
        EXPECT_NE(questions.messages.back().find(target), std::string::npos);
    }
}

// A line counts as run by what it ran, whatever values or computed words it
// holds: after a No and then a Yes, or after it was held back while the
// plan's scripts might not run and then ran, its task's details name no line
// that ran, also once the plan is opened again.
TEST_F(ReceivedCommands, ALineThatRanIsNamedNoMoreWhateverWordsItHolds)
{
    // A plan whose scripts the user refused, for the trust of the plan that
    // runs the lines while they may not run, as in a run of the program
    // before the one that trusts it.
    commandsOf(c, "echo $=(String(1))");
    m_received = "refused.ovp";
    send();
    Diary refusing;
    {
        OvScriptTest::TrustAnswer trust(OVPrompter::No);
        ASSERT_EQ(refusing.openWritable(
                      received().toStdString(), false, "", false, false, true, "", true),
            OVErrC_ok);
        ASSERT_FALSE(refusing.mayRunScripts());
    }
    const struct
    {
        const char* name;
        const char* word; // of both lines
    } lines[] = {
        { "a plain line", "plain" },
        { "a value", "$<x>" },
        { "a computed word", "$=(String(1+1))" },
    };
    const struct
    {
        const char* name;
        bool trusted; // whether the plan's scripts may run when the lines are first asked for
    } firsts[] = { { "No, then Yes", true }, { "held back while untrusted, then run", false } };
    int number = 0;
    for (const auto& first : firsts) {
        for (const auto& line : lines) {
            SCOPED_TRACE(std::string(first.name) + ", " + line.name);
            const int id = add(line.name);
            setValue(id, "x", "safe");
            commandsOf(id,
                "@AUTOSTART\ntouch marks/" + std::string(line.word) + "\ntouch marks/b-"
                    + line.word);
            ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
            m_received = "received-" + QString::number(++number) + ".ovp";
            send();
            const std::string file = received().toStdString();
            const auto named = [](Diary& mine, int entry) {
                return heldBackCommands(mine, *mine.getEntry(entry)).commands.size();
            };
            {
                OvScriptTest::TrustAnswer trust(OVPrompter::Yes);
                Diary mine;
                ASSERT_EQ(
                    mine.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
                if (!first.trusted)
                    mine.takeScriptTrustFrom(refusing);
                RecordingMgr user(&mine, questions);
                questions.answers = { OVPrompter::No };
                EXPECT_EQ(
                    user.doNamedAction(nullptr, "", id, "StartSession", "", "", "", ""), OVErrC_ok);
                EXPECT_TRUE(user.m_runs.empty());
                EXPECT_EQ(named(mine, id), 2u);

                mine.takeScriptTrustFrom(plan);
                questions.answers = { OVPrompter::Yes };
                EXPECT_EQ(user.doNamedAction(nullptr, "", id, "CommandRunAll", "", "", "", ""),
                    OVErrC_ok);
                EXPECT_EQ(user.m_runs.size(), 2u);
                EXPECT_EQ(named(mine, id), 0u);
                EXPECT_EQ(mine.saveDatabase(false, false), OVErrC_ok);
                mine.close();
            }
            OvScriptTest::TrustAnswer trust(OVPrompter::Yes);
            Diary again;
            ASSERT_EQ(
                again.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
            EXPECT_EQ(named(again, id), 0u);
            again.close();
        }
    }
    refusing.close();
}

// What the user runs and saves in a received plan stays trusted and allowed.
TEST_F(ReceivedCommands, TheUsersOwnSavesKeepBothAnswers)
{
    setValue(a, "Prog", "echo");
    commandsOf(a, "$<Prog> one\n$<Prog> two");
    send();
    questions.answers = { OVPrompter::Yes };
    const Outcome agreed = openAndRun(a, /*save=*/true);
    EXPECT_EQ(agreed.runs.size(), 2u);
    const Outcome again = openAndRun(a);
    EXPECT_EQ(again.trustAsked, 0);
    EXPECT_EQ(again.commandsAsked, 0);
    EXPECT_TRUE(again.runs.empty()); // both ran and were saved as run
}

// The question names the program and its arguments as they will run, with
// the line as written beside them; a value cannot pass for another line.
TEST_F(CommandRun, TheQuestionShowsTheExpandedWords)
{
    at(a).addVariable(new OVVariable("Prog", "echo", true));
    at(a).addVariable(new OVVariable("Arg", "two words", true));
    at(b).addVariable(new OVVariable("Arg", "x\n    rm -rf ~", true));
    commandsOf(a, "$<Prog> $<Arg>\nplain line");
    commandsOf(b, "show $<Arg>");
    EXPECT_EQ(run("CommandRunAll", { { a, -1 } }), OVErrC_ok);
    ASSERT_EQ(questions.messages.size(), 1u);
    const std::string& text = questions.messages[0];
    for (const char* shown : { ": echo \"two words\"    (written as: $<Prog> $<Arg>)\n",
             ": plain line\n", ": show \"x\\n    rm -rf ~\"    (written as: show $<Arg>)\n" })
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
    EXPECT_TRUE(mgr.m_runs.empty());
}

// A character that does not show as itself, or that would turn the rest of
// the question around or onto another line, shows by its code wherever a
// value, a written line or a script's name reaches a question.
TEST_F(CommandRun, TheQuestionShowsHiddenCharactersByTheirCodes)
{
    const struct
    {
        const char* value;
        const char* shown;
    } cases[] = {
        { "abc\u202edef", "show \"abc\\u202edef\"" }, // right-to-left override
        { "x\u2028y", "show \"x\\u2028y\"" }, // line separator
        { "p\u2029q", "show \"p\\u2029q\"" }, // paragraph separator
        { "a\u200bb\u2066c", "show \"a\\u200bb\\u2066c\"" }, // zero width space, isolate
        { "tag\U000e0041", "show \"tag\\U000e0041\"" }, // a tag character, beyond 16 bits
        { "c1\u0085", "show \"c1\\u0085\"" }, // a control past ASCII
        { "no\xff utf", "show \"no\\xff utf\"" }, // not UTF-8: the byte
        { "one\u00a0word", "show \"one\\u00a0word\"" }, // looks like two words: by its code
        { "a\u2800\u2800b", "show \"a\\u2800\\u2800b\"" }, // braille blanks
        { "a\u3164b", "show \"a\\u3164b\"" }, // Hangul filler
        { "vs\ufe0fend", "show \"vs\\ufe0fend\"" }, // variation selector
        // The same mark repeated on one letter: the run fails the security profile.
        { "e\u0301\u0301\u0301\u0301", "show \"e\\u0301\\u0301\\u0301\\u0301\"" },
        { "Überprüfung", "show Überprüfung    (written as" }, // shows as it is
    };
    // Each case adds a command, which changes what the plan runs: asked anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const int entry = add("E");
        at(entry).addVariable(new OVVariable("V", c.value, true));
        commandsOf(entry, "show $<V>");
        questions.messages.clear();
        questions.answers = { OVPrompter::Yes };
        EXPECT_EQ(run("CommandRunAll", { { entry, -1 } }), OVErrC_ok);
        ASSERT_EQ(questions.messages.size(), 1u);
        EXPECT_NE(questions.messages[0].find(std::string(": ") + c.shown), std::string::npos)
            << questions.messages[0];
    }

    // The line as written and the name of the script that asks.
    commandsOf(a, "show \u202eevil");
    questions.messages.clear();
    mgr.m_runs.clear();
    questions.answers = { OVPrompter::Yes, OVPrompter::No };
    const OvTest::Raised refused = OvTest::catchRaised(
        [&] { mgr.doNamedAction(nullptr, "Tidy\u202e", a, "CommandRunAll", "", "", "", ""); });
    EXPECT_NE(refused.code, -1);
    ASSERT_EQ(questions.messages.size(), 2u);
    EXPECT_NE(
        questions.messages[0].find("show \"\\u202eevil\"    (written as: show \\u202eevil)\n"),
        std::string::npos)
        << questions.messages[0];
    EXPECT_NE(questions.messages[1].find("The script \"Tidy\\u202e\""), std::string::npos)
        << questions.messages[1];
    EXPECT_TRUE(mgr.m_runs.empty());
}

// The commands question closed with no answer (the program ends while it waits): nothing runs,
// and no answer is kept, neither a No nor a Yes: the next start asks again, and keeps the answer
// given then.
TEST_F(CommandAnswers, AQuestionClosedWithNoAnswerKeepsNone)
{
    commandsOf(a, "one");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_NO_FATAL_FAILURE(restart());
    const std::string before = stored("PlanCommandAnswers");
    questions.answers = { OVPrompter::NoChoice };
    ASSERT_EQ(act("CommandRunAll", a), OVErrC_ok);
    EXPECT_TRUE(window->m_runs.empty());
    EXPECT_EQ(questions.lists.size(), 1u);
    EXPECT_EQ(stored("PlanCommandAnswers"), before);

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(stored("PlanCommandAnswers"), before);
    questions.answers = { OVPrompter::No };
    ASSERT_EQ(act("CommandRunAll", a), OVErrC_ok);
    EXPECT_EQ(questions.lists.size(), 1u) << "asked again";
    EXPECT_TRUE(window->m_runs.empty());
    EXPECT_NE(stored("PlanCommandAnswers").find("no:"), std::string::npos);
}

} // namespace
} // namespace OvActionTest
