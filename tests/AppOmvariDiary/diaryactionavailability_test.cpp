// Tests of whether a planner action can run for a selection, and the reason when it cannot.
#include "actiontestsupport.h"

#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/common/raisedcapture.h"

namespace OvActionTest {
namespace {

// Checks what isAvailable answers for an action name and a selection, and which reason text it
// leaves behind, without running the action. SetUp builds one plan whose entries each stand for a
// state that the rules look at, such as complete, with children, planned, or with one of two
// commands run. The tests list their cases as rows, and check turns a row into a fresh record,
// asks the manager and compares both results. Entries are named by the ids kept in the fixture, so
// a test that changes an entry or starts a session affects the rows it checks afterwards.
class ActionAvailability : public ActionPlan
{
protected:
    void SetUp() override
    {
        ActionPlan::SetUp();
        open = add("Open");
        dated = add("Dated");
        // Months and days count from 0 in this constructor, so this is 11 March 2024, 17:00. The
        // due date is what separates this entry from Open in the Postpone rows.
        at(dated).getTime()->setDue(OVDate(2024, 2, 10, 17, 0, 0, 0, 0));
        done = add("Done");
        // It has a due date as well, so that when Postpone refuses this entry a missing date
        // cannot be the cause.
        at(done).getTime()->setDue(OVDate(2024, 2, 10, 17, 0, 0, 0, 0));
        at(done).getTime()->setCompletion(100);
        parent = add("Parent");
        // The child is what makes Parent a task with children, which Complete, AdjComplete and
        // Plan refuse.
        child = add("Child", parent);
        meeting = add("Meeting", -1, 'A');
        note = add("Note", -1, 'J');
        person = add("Person", -1, 'P');
        planned = add("Planned");
        // One planned hour, 6 March 2024 from 9:00 to 10:00, gives the unlock and move actions a
        // plan to work on.
        at(planned).getPlan()->editPlanned().addSlot(
            OVDateSlot(OVDate(2024, 2, 5, 9, 0, 0, 0, 0), OVDate(2024, 2, 5, 10, 0, 0, 0, 0)), 1);
        commands = add("Commands");
        at(commands).getCommand()->setCommandsText("first\nsecond");
        bool complete = false;
        // Leaves command 0 run and command 1 waiting; the CommandTests rows rely on exactly this
        // split.
        at(commands).getCommand()->runCommand("first", complete);
    }

    // One call of isAvailable with what it must return. The trailing command has a default, so
    // rows that are not about commands leave it out.
    struct Row
    {
        const char* action;
        // Pairs of entry id and item id, in the order selected. An item id of -1 selects the entry
        // itself rather than one of its time records.
        std::vector<std::pair<int, int>> selection;
        // With -1 the selection decides. Another value takes its place: Edit with 9999 selected
        // and the id of Open is available, though 9999 alone is not found.
        int id; // the id argument
        bool answer;
        const char* reason; // the reason afterwards; "before" when it stays
        int command = -1; // the selected command
    };

    // Uses EXPECT, so one wrong row does not stop those after it. A failure names the action but
    // not the row, and several rows share an action, so compare the reported values to find which
    // one failed.
    void check(const Row& row)
    {
        auto param = record(row.selection);
        if (row.command >= 0) {
            OVIdList cmd;
            // A selected command is given by its index, counted from 0, in the place where an
            // entry's id would stand.
            cmd.add(row.command, -1);
            param->setSelectedCmd(cmd);
        }
        // A marker that tells an untouched reason from one set to empty: AddSession on Open is
        // available and leaves "", while most available rows leave "before".
        std::string reason = "before";
        EXPECT_EQ(mgr.isAvailable(row.action, row.id, param.get(), reason), row.answer)
            << row.action;
        // Compared for available actions too, since a true answer may still come with a text, as
        // Paste on Open shows.
        EXPECT_EQ(reason, row.reason) << row.action;
    }

    // Only computes an id and looks up nothing, so a row can select item 0 of Open although SetUp
    // gives that entry no time records.
    static int item(int index, char kind) { return DiaryEntry::makeItemId(index, kind); }

    int open = -1, dated = -1, done = -1, parent = -1, child = -1, meeting = -1, note = -1,
        person = -1, planned = -1, commands = -1;
};

TEST_F(ActionAvailability, SelectionAndEntryRules)
{
    // The answer and the reason are separate results. GoFirstPlan and GoSession are refused
    // without any reason being set, so a caller cannot take an unchanged text to mean that the
    // action is available.
    const std::vector<Row> rows = {
        { "Edit", {}, -1, false, "No item has been selected." },
        { "AddTask", {}, -1, true, "before" },
        { "Refresh", {}, -1, true, "before" },
        { "TimesheetView", {}, -1, true, "before" },
        { "JournalView", {}, -1, true, "before" },
        { "GoFirstPlan", {}, -1, false, "before" },
        { "GoSession", {}, -1, false, "before" },
        { "Edit", {}, open, true, "before" },
        { "Edit", { { 9999, -1 } }, -1, false, "Could not find the entry in the diary." },
        { "Edit", { { 9999, -1 } }, open, true, "before" },
        { "GoID", { { note, -1 } }, -1, true, "before" },
        { "GoID", { { 9999, -1 } }, -1, false, "Could not find the entry in the diary." },
        { "CreateChild", { { open, -1 } }, -1, false, "This object cannot have children." },
        { "CreateSibling", { { child, -1 } }, -1, false, "This object cannot have children." },
        { "Paste", { { open, -1 } }, -1, true, "This object cannot have children." },
        { "Cut", { { open, -1 } }, -1, true, "before" },
        { "Delete", { { open, item(0, 'r') } }, -1, false,
            "You can only delete spent or planned time." },
        { "Delete", { { open, item(0, 's') } }, -1, true, "before" },
        { "Delete", { { open, -1 } }, -1, true, "before" },
        { "Compact", { { open, -1 } }, -1, false, "You can only compact complete tasks." },
        { "Compact", { { done, -1 } }, -1, true, "before" },
        { "StopSession", { { open, -1 } }, -1, false, "There is no current active session." },
        { "StartSession", { { open, -1 } }, -1, true, "before" },
        { "Complete", { { note, -1 } }, -1, false, "Must be a task or appointment." },
        { "AddSession", { { note, -1 } }, -1, false, "Must be a task or appointment." },
        { "AddSession", { { open, -1 } }, -1, true, "" },
        { "TimesheetView", { { note, -1 } }, -1, true, "before" },
        { "CompleteSession", { { open, -1 } }, -1, false, "There is no current active session." },
        { "Complete", { { parent, -1 } }, -1, false, "Tasks with children cannot be signed off." },
        { "Complete", { { done, -1 } }, -1, false, "That entry is already complete." },
        { "Complete", { { open, -1 } }, -1, true, "before" },
        { "AdjComplete", { { parent, -1 } }, -1, false,
            "Tasks with children cannot have completion adjusted." },
        { "BaselineDate", { { parent, -1 } }, -1, true, "before" },
        { "LockSession", { { open, item(0, 'p') } }, -1, false, "No predicted session selected." },
        { "LockSession", { { open, item(0, 'r') } }, -1, true, "before" },
        { "Plan", { { parent, -1 } }, -1, false, "Tasks with children cannot have plans set." },
        { "LockTaskDay", { { done, -1 } }, -1, false, "You cannot plan complete tasks." },
        { "MovePlanUp", { { planned, item(0, 'r') } }, -1, false, "No plan selected." },
        { "MovePlanDown", { { planned, item(0, 'p') } }, -1, true, "before" },
        { "UnlockTaskAll", { { open, -1 } }, -1, false, "No planned time for this task." },
        { "UnlockTaskDay", { { planned, -1 } }, -1, true, "before" },
    };
    for (const Row& row : rows)
        check(row);
}

TEST_F(ActionAvailability, PostponeSteps)
{
    // Leaves the meeting with neither a start nor an end, which its Postpone row needs in order to
    // be refused.
    at(meeting).getSpent()->setDate(OVDateSlot());
    // A selected 's' or 'p' item is enough by itself, so Open passes without a due date. With an
    // 'r' item the entry's own dates decide: Open is refused and Dated is available.
    const std::vector<Row> rows = {
        { "Postpone", { { open, item(0, 's') } }, -1, true, "before" },
        { "Postpone", { { open, item(0, 'p') } }, -1, true, "before" },
        { "PostponeDay", { { open, item(0, 'a') } }, -1, false,
            "Must be either planned or spent time." },
        { "Postpone", { { open, item(0, 'r') } }, -1, false,
            "Must have a due date or a start date." },
        { "Postpone", { { person, -1 } }, -1, false, "Must be a task, appointment or journal." },
        { "Postpone", { { open, -1 } }, -1, false, "Must have a due date or a start date." },
        { "Postpone", { { meeting, -1 } }, -1, false, "Must have a start date or an end date." },
        { "Postpone", { { done, -1 } }, -1, false, "The task is complete." },
        { "PostponeDay", { { dated, item(0, 'r') } }, -1, true, "before" },
        { "Postpone", { { note, -1 } }, -1, true, "before" },
    };
    for (const Row& row : rows)
        check(row);
}

TEST_F(ActionAvailability, CommandTests)
{
    // Index 0 has been run and index 1 has not. Index 7 lies beyond the two commands and gets the
    // same answer as no selected command. CommandRunAll is refused because just one command is
    // left to run.
    const std::vector<Row> rows = {
        { "CommandRun", { { open, -1 } }, -1, false, "There are no commands for this task." },
        { "CommandRun", { { commands, -1 } }, -1, false, "The command has already been run.", 0 },
        { "CommandSkip", { { commands, -1 } }, -1, false, "The command has already been run.", 0 },
        { "CommandClear", { { commands, -1 } }, -1, true, "before", 0 },
        { "CommandClear", { { commands, -1 } }, -1, false, "The command has not been run.", 1 },
        { "CommandClear", { { commands, -1 } }, -1, false, "The command has not been run.", 7 },
        { "CommandClear", { { commands, -1 } }, -1, false, "The command has not been run." },
        { "CommandRunAll", { { commands, -1 } }, -1, false,
            "There is only one remaining command." },
        { "CommandRun", { { commands, -1 } }, -1, true, "before", 1 },
        // The id argument replaces the selection, never the selected command.
        { "CommandRun", {}, commands, false, "The command has already been run.", 0 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST_F(ActionAvailability, SessionsDecideByTheRunningEntry)
{
    // An assertion, as every row below depends on this session running. It also shows that a
    // session can start on a complete entry.
    ASSERT_EQ(plan.startSession(done, -1), OVErrC_ok);
    const std::vector<Row> rows = {
        { "StartSession", { { done, -1 } }, -1, false, "A session is already active." },
        { "StartSession", { { open, -1 } }, -1, true, "before" },
        { "StopSession", { { open, -1 } }, -1, true, "before" },
        { "GoSession", {}, -1, true, "before" },
        // The running entry is looked at, and may be complete already.
        { "CompleteSession", { { parent, -1 } }, -1, true, "before" },
    };
    for (const Row& row : rows)
        check(row);
    // Starting here moves the running session from Done to Parent. The selection in the next check
    // is Open, so a refusal about children can come only from the running entry.
    ASSERT_EQ(plan.startSession(parent, -1), OVErrC_ok);
    check({ "CompleteSession", { { open, -1 } }, -1, false,
        "Tasks with children cannot be signed off." });
    // The same step with a journal entry running, which is refused for its kind.
    ASSERT_EQ(plan.startSession(note, -1), OVErrC_ok);
    check({ "CompleteSession", { { open, -1 } }, -1, false, "Must be a task." });
}

TEST_F(ActionAvailability, LinkWalksTheWholeSelection)
{
    const int a = add("A");
    const int b = add("B");
    const int c = add("C", b);
    // Three entries make two links, each entry to the one selected before it, and neither is
    // refused.
    check({ "Link", { { a, -1 }, { b, -1 }, { open, -1 } }, -1, true, "before" });
    // B is an ancestor of C, selected just before it; a refusal names B.
    check({ "Link", { { a, -1 }, { c, -1 }, { b, -1 } }, -1, false,
        "\"B\" cannot be linked to previous." });
}

TEST_F(ActionAvailability, ARecordOfAnotherClassIsAnInternalError)
{
    // The base class of the record that the manager expects. Passing it raises an error instead of
    // returning false with a reason.
    OVActionParam other;
    std::string reason = "before";
    bool answer = true;
    // When the call raises, the assignment to answer does not happen, so just the error's code and
    // details are checked.
    const OvTest::Raised raised
        = OvTest::catchRaised([&] { answer = mgr.isAvailable("Edit", -1, &other, reason); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Could not cast to DiaryActionParam");
}

} // namespace
} // namespace OvActionTest
