// The planner main window: its form and action words, its start, its details pane and its close.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// The project kind's baseline names, as a product hands them to the window.
using OvMainTest::ProductHooks;

// Presses the button of that caption, flags or not; file dialogs are cancelled.
class Boxes : public OvTest::BoxRecorder
{
public:
    // The base recorder runs first, and its answer is kept as the fallback for when no spec equals
    // pressCaption character for character. A spec with flags, such as "Cancel#Default#Escape", is
    // not equal to "Cancel", so there the base class's own answer is returned.
    std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        // Recorded before the search, so that a box is in the boxes list even when the loop below
        // returns early with a matching spec.
        const std::string answer = BoxRecorder::messageBox(
            title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        for (const std::string* spec : { &spec1, &spec2, &spec3, &spec4 }) {
            if (*spec == pressCaption)
                return *spec;
        }
        return answer;
    }
    // Questions are closed by their frame unless a button is named.
    int choose(QWidget*, QMessageBox::Icon, const QString& title, const QString&,
        const Buttons& buttons, int, int escapeIndex) override
    {
        // The title is noted before an answer is picked, so a question closed by its frame is
        // counted like one that was answered. The result is an index into buttons: if "&Discard"
        // stood second in the list, naming it would return 1.
        chosen.push_back(title.toStdString());
        for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
            // The caption is compared whole, ampersand included: "Save" would not match "&Save".
            // The check for an empty chooseCaption comes first, so that a button without a caption
            // cannot be taken by accident when no button is named.
            if (!chooseCaption.empty() && buttons[i].first == QString::fromStdString(chooseCaption))
                return i;
        }
        // Reached with no caption named, and also when the named caption is not among the buttons.
        // A test that misspells a caption therefore sees the question dismissed, not an error.
        return escapeIndex;
    }
    // A null string is what Qt's own file dialogs return on Cancel, so the caller takes the path
    // of a user who backed out, and the test run does not stop at a native dialog.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }

    // In the order they were asked. The list grows over the whole test, so a test that compares it
    // as a whole clears it just before the step it looks at.
    std::vector<std::string> chosen; // the questions' titles
    std::string chooseCaption; // the button a question is answered with, "&Save" say
};

// Connections made to an object's signal, whatever their receivers.
struct SignalPeek : QObject
{
    // QObject::receivers is protected. Naming it through this derived class is allowed and gives a
    // pointer to a member of QObject itself, which can then be called on any sender, although the
    // sender is no SignalPeek. The signal has to be passed through the SIGNAL macro, as
    // receivers() expects its encoded form.
    static int receiversOf(const QObject* sender, const char* signal)
    {
        return (sender->*(&SignalPeek::receivers))(signal);
    }
};

// Counts the window's refreshes, which every update pass ends with.
class CountingWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    // Counts first and then does the real refresh, so a refresh that fails is counted as well and
    // the window behaves as the plain one does.
    int updateWindow() override
    {
        ++updates;
        return DiaryMainQt::updateWindow();
    }
    // Opening and showing a window may move this too, so tests take its value before a step and
    // compare afterwards; they do not rely on an absolute number.
    int updates = 0;
};

// The windows get the address of hooks and work on files in dir. TearDown runs before the members
// are destroyed, so closing the windows there ends their use of both in time. Anything a test
// changes outside these members, such as the project switch or the fixed clock, is not put back
// here: the test has to do that itself.
class MainWindowTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a folder
    // that could not be made. TearDown still runs.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // Windows go first, so that an error which their closing leaves pending is dropped by the
        // next line and does not reach the following test.
        DiaryMainQt::closeMainWindows();
        OvTest::dropPendingErrors();
    }
    // Full path of a file in the test's temporary folder. It only builds the name; the file need
    // not exist, and the start tests use it for plans that are missing on purpose.
    std::string path(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // A window over a plan of the process-wide list, as the start makes it.
    CountingWindow* makeWindow()
    {
        // The plan starts without a file; tests that need one call openOrCreate on the window. The
        // caller does not delete the window: TearDown closes whatever is left, and a test that
        // wants the window gone earlier closes or deletes it explicitly.
        auto* plan = new Diary();
        // The list keeps the plan beyond the window's life, which is why tests can still ask a
        // plan whether it is loaded after its window has closed. Tests also read
        // planDocuments()[0] as the plan of their first window, so they count on starting with an
        // empty list.
        DiaryMainQt::planDocuments().add(plan);
        return new CountingWindow(plan, &hooks, true);
    }

    // Stands in for the stored settings: tests put values in before a window reads them, and read
    // back what the window wrote on closing.
    OvTest::TempParams params;
    Boxes boxes;
    ProductHooks hooks;
    // Removed with its contents when the fixture is destroyed. Members are destroyed in reverse
    // order, so this goes first, after TearDown has closed the windows that had plan files open in
    // it.
    QTemporaryDir dir;
};

// One row holds what a single action must look like and run. The order of the rows matters as well
// as their content, because the test compares the list of object names with the window's children
// in the order they were made.
struct ActionWords
{
    // The key that findChild looks the action up by, so it has to be unique within the window.
    const char* object;
    // Two actions may share a name: actionStopSession and actionStopSessionDetails both carry
    // "StopSession".
    const char* name; // the registered name; empty for none
    // Written as a plain signature, without the code character that Qt's SLOT macro adds; the test
    // puts that in front itself. Many rows share action_called().
    const char* slot; // what triggering it runs; empty for nothing
    // Includes the ampersand that marks the menu's access key, as in "Cu&t". The expected tool tip
    // is derived from it where a row gives none.
    const char* text;
    const char* iconText;
    // Qt's portable spelling, which does not depend on platform or language. A comma separates
    // strokes pressed one after the other: "Shift+V, T" is Shift+V and then T. Empty for no
    // shortcut.
    const char* shortcut;
    // Empty means the action sets none of its own. Qt then answers toolTip() with the action's
    // text, so the test expects the text without its ampersand.
    const char* toolTip;
    // Kept apart from the tool tip because some rows differ: actionCommandSkip says "Skip this
    // URL." in one and "Skip this command." in the other, and actionLink has a tool tip but no
    // status tip.
    const char* statusTip;
    bool whatsThis; // the tool tip again
    bool icon;
};

// Every action in the order the form makes them; the words are those the
// users know, misspellings and the stray "statusTip" included.
const ActionWords actionWords[] = {
    { "actionAbout", "", "about_selected()", "&About", "About", "", "About this application.",
        "About this application.", false, false },
    { "actionSave", "", "save_selected()", "&Save", "Save", "Ctrl+S", "Save the diary file.",
        "Save the diary file.", false, false },
    { "actionClose", "", "close()", "&Close", "Close", "Ctrl+W", "Close this diary.",
        "Close this diary.", false, false },
    { "actionQuit", "", "quit_selected()", "&Quit", "Quit", "Ctrl+Q", "Quit the application.",
        "Quit the application.", false, true },
    { "actionObjectSpecs", "", "on_actionObjectSpecs_triggered()", "DB Schema", "DB Schema", "",
        "Change the database schema.", "Change the database schema.", false, false },
    { "actionNew", "", "new_selected()", "&New", "New", "Ctrl+N", "Create a new diary.",
        "Create a new diary.", false, false },
    { "actionOpen", "", "open_selected()", "&Open", "Open", "Ctrl+O", "Open an existing diary.",
        "Open an existing diary.", false, false },
    { "actionCreateChild", "CreateChild", "on_actionCreateChild_triggered()", "Create Chi&ld",
        "Create Child", "Ctrl+L", "Create a new child of this entry.",
        "Create a new child of this entry.", false, true },
    { "actionCreateSibling", "CreateSibling", "on_actionCreateSibling_triggered()",
        "Create &Sibling", "Create Sibling", "Ctrl+B", "Create a new sibling of this entry.",
        "Create a new sibling of this entry.", false, true },
    { "actionCut", "Cut", "on_actionCut_triggered()", "Cu&t", "Cut", "Ctrl+X",
        "Cut out an entry and save it to the clipboard.",
        "Cut out an entry and save it to the clipboard.", false, true },
    { "actionCopy", "Copy", "on_actionCopy_triggered()", "&Copy", "Copy", "Ctrl+C",
        "Copy the selected item to the clipboard.", "Copy the selected item to the clipboard.",
        false, true },
    { "actionPaste", "Paste", "on_actionPaste_triggered()", "&Paste", "Paste", "Ctrl+V",
        "Paste the item from the clipboard as a child entry.",
        "Paste the item from the clipboard as a child entry.", false, true },
    { "actionPasteAs", "PasteAs", "on_actionPasteAs_triggered()", "Paste &As", "Paste As", "Ctrl+I",
        "Paste the clipboard item and change its type.",
        "Paste the clipboard item and change its type.", false, true },
    { "actionDelete", "Delete", "on_actionDelete_triggered()", "&Delete", "Delete", "Del",
        "Delete the current item.", "Delete the current item.", false, true },
    { "actionApplication", "", "on_actionApplication_triggered()", "Application",
        "Application Order", "", "Sort the tree by the type of entry.",
        "Sort the tree by the type of entry.", false, false },
    { "actionAlphabetical", "", "on_actionAlphabetical_triggered()", "Alpha&betical",
        "Alphabetical Order", "", "Sort the tree alphabetically.", "Sort the tree alphabetically.",
        false, false },
    { "actionChronological", "", "on_actionChronological_triggered()", "&Chronological",
        "Date Order", "", "Sort the tree by date.", "Sort the tree by date.", false, false },
    { "actionDue", "", "on_actionDue_triggered()", "&Due", "Due Order", "",
        "Sort the tree by due date.", "Sort the tree by due date.", false, false },
    { "actionPriority", "", "on_actionPriority_triggered()", "&Priority", "Priority Order", "",
        "Sort the tree by priority.", "Sort the tree by priority.", false, false },
    { "actionComplete", "Complete", "on_actionComplete_triggered()", "Complete", "Complete",
        "Shift+C", "Complete the task", "Complete the task", false, true },
    { "actionFirstTask", "GoFirstTask", "action_called()", "&First Task", "First Task", "Space",
        "Go to the first task.", "Go to the first task.", false, true },
    { "actionNextTask", "GoNextTask", "action_called()", "&Next Task", "Next Task", "Shift+N, T",
        "Go to the next task.", "Go to the next task.", false, true },
    { "actionPreviousTask", "GoLastTask", "action_called()", "P&revious Task", "Previous Task",
        "Shift+L, T", "Go to the previous task.", "Go to the previous task.", false, true },
    { "actionPostpone", "Postpone", "on_actionPostpone_triggered()", "Postpone", "Postpone",
        "Shift+P", "Postpone the entry", "Postpone the entry", false, true },
    { "actionEdit", "Edit", "on_actionEdit_triggered()", "&Edit", "Edit", "Shift+E",
        "Edit this entry", "Edit this entry", false, true },
    { "actionPostponeDay", "PostponeDay", "action_called()", "Postpone Day", "Postpone Day",
        "Shift+Y", "Postpone the entry by one day", "Postpone the entry by one day", false, true },
    { "actionOwnerDetails", "", "on_actionOwnerDetails_triggered()", "&Owner Details", "Owner", "",
        "Change the details for the owner.", "Change the details for the owner.", false, false },
    { "actionResources", "", "on_actionResources_triggered()", "&Resources", "Resources", "",
        "Manage resources for the diary.", "Manage resources for the diary.", false, false },
    { "actionChangeUser", "", "on_actionChangeUser_triggered()", "Change &User", "Change User", "",
        "Switch to a different user.", "Switch to a different user.", false, true },
    { "actionStartSession", "StartSession", "on_actionStartSession_triggered()", "Start Session",
        "Start Session", "Shift+S", "Start a session for this task.",
        "Start a session for this task.", false, true },
    { "actionStopSession", "StopSession", "action_called()", "Stop Session", "Stop Session",
        "Shift+T", "Stop the current session", "Stop the current session", false, true },
    { "actionGoToSession", "GoSession", "action_called()", "Current &Session", "Current Session",
        "Ctrl+G", "Go to the running session.", "Go to the running session.", false, true },
    { "actionAdjustComplete", "AdjComplete", "action_called()", "% Complete", "% Complete",
        "Shift+A", "Adjust the % Complete", "Adjust the % Complete", false, true },
    { "actionCollapseTree", "Collapse", "action_called()", "Collapse &Tree", "Collapse Tree",
        "Shift+V, X", "Collapse the tree view.", "Collapse the tree view.", false, true },
    { "actionCommandRun", "CommandRun", "on_actionCommandRun_triggered()", "URL Open",
        "Command Run", "Shift+R", "<html><head/><body><p>Open the selected URL</p></body></html>",
        "Run the selected command", false, true },
    { "actionCommandSkip", "CommandSkip", "on_actionCommandSkip_triggered()", "URL Skip",
        "Command Skip", "Shift+K", "Skip this URL.", "Skip this command.", false, true },
    { "actionCommandRunAll", "CommandRunAll", "on_actionCommandRunAll_triggered()", "URL Open All",
        "Command Run All", "Ctrl+R", "Open all URLs.", "Run all commands.", false, true },
    { "actionCommandClear", "CommandClear", "on_actionCommandClear_triggered()", "URL Clear",
        "Command Clear", "Shift+L", "Clear this URL to allow it to be re-opened.",
        "Clear this command.", false, true },
    { "actionToolsWorkHours", "", "on_actionToolsWorkHours_triggered()", "&Work Hours",
        "Work Hours", "", "Set available work hours.", "Set available work hours.", false, false },
    { "actionViewTree", "TreeView", "action_called()", "&Tree", "Tree", "Shift+V, T",
        "Switch to the diary tree view.", "Switch to the diary tree view.", false, true },
    { "actionViewDay", "DayView", "action_called()", "&Plan", "Plan", "Shift+V, D",
        "Switch to the Plan view.", "Switch to the Plan view.", false, true },
    { "actionViewWeek", "WeekView", "action_called()", "&Week", "Week", "Shift+V, W",
        "Switch to the week view.", "Switch to the week view.", false, true },
    { "actionCalNextDay", "CalNextDay", "action_called()", "Next Day", "Next Day", "Shift+N, D",
        "Go to the next day.", "statusTip", false, true },
    { "actionCalPrevDay", "CalLastDay", "action_called()", "Previous Day", "Previous Day",
        "Shift+L, D", "Go to the last day.", "Go to the last day.", false, true },
    { "actionCalNextWeek", "CalNextWeek", "action_called()", "Next Week", "Next Week", "Shift+N, W",
        "Go to the next week.", "Go to the next week.", false, true },
    { "actionCalPrevWeek", "CalLastWeek", "action_called()", "Previous Week", "Previous Week",
        "Shift+L, W", "Go to the last week.", "Go to the last week.", false, true },
    { "actionCalNextMonth", "CalNextMonth", "action_called()", "Next Month", "Next Month",
        "Shift+N, M", "Go to the next month.", "Go to the next month.", false, true },
    { "actionCalPrevMonth", "CalLastMonth", "action_called()", "Previous Month", "Previous Month",
        "Shift+L, M", "Go to the last month.", "Go to the last month.", false, true },
    { "actionCalNextYear", "CalNextYear", "action_called()", "Next Year", "Next Year", "Shift+N, Y",
        "Go to the next year.", "Go to the next year.", false, true },
    { "actionCalPrevYear", "CalLastYear", "action_called()", "Previous Year", "Previous Year",
        "Shift+L, Y", "Go to the last year.", "Go to the last year.", false, true },
    { "actionCalGoDate", "CalGoDate", "action_called()", "Go To Date", "Go To Date", "Shift+G, D",
        "Go to a specific date.", "Go to a specific date.", false, true },
    { "actionCalToday", "CalToday", "action_called()", "Today", "Today", "Shift+G, T",
        "Go to Today", "Go to Today", false, true },
    { "actionViewMonth", "MonthView", "action_called()", "&Month", "Month", "Shift+V, M",
        "Switch to the month view.", "Switch to the month view.", false, true },
    { "actionPreferences", "", "preferences_selected()", "&Preferences", "Preferences", "",
        "Preferences for the overall application.", "Preferences for the overall application.",
        false, true },
    { "actionRecalculate", "Recalculate", "action_called()", "Recalculate", "Recalculate",
        "Shift+F5", "Redo all calculations.", "Redo all calculations.", false, true },
    { "actionPlanTime", "", "", "Plan Time", "Plan Time", "F6", "Plan Time for this task",
        "Plan Time for this task", false, true },
    { "actionMovePlanUp", "", "", "Move Plan Up", "Move Plan Up", "Shift+W, U", "Move this plan up",
        "Move this plan up", false, true },
    { "actionMovePlanDown", "MovePlanDown", "on_actionMovePlanDown_triggered()", "Move Plan Down",
        "Move Plan Down", "Shift+W, D", "Move this plan down", "Move this plan down", false, true },
    { "actionLockTask", "", "", "Lock Task for Day", "Lock Task for Day", "Shift+W, T",
        "Lock all plans for this task for today.", "Lock all plans for this task for today.", false,
        true },
    { "actionLockTaskAll", "", "", "Lock Task All", "Lock Task All", "Shift+W, A",
        "Lock all plans for this task.", "Lock all plans for this task.", false, true },
    { "actionLockDay", "", "", "Lock Everything for Day", "Lock Everything for Day", "Shift+W, Y",
        "Lock all plans for this day", "Lock all plans for this day", false, true },
    { "actionLockAll", "", "", "Lock Everything", "Lock Everything", "Shift+W, E",
        "Lock all plans.", "Lock all plans.", false, true },
    { "actionClearTaskAll", "", "", "Clear Task All", "Clear Task All", "Shift+W, Shift+A",
        "Clear all plans for this task.", "Clear all plans for this task.", false, true },
    { "actionClearAll", "", "", "Clear Everything", "Clear Everything", "Shift+W, Shift+E",
        "Clear all plans.", "Clear all plans.", false, true },
    { "actionClearTask", "", "", "Clear Task for Day", "Clear Task for Day", "Shift+W, Shift+T",
        "Clear all plans for this task for today.", "Clear all plans for this task for today.",
        false, true },
    { "actionClearDay", "", "", "Clear Everything for Day", "Clear Everything for Day",
        "Shift+W, Shift+Y", "Clear all plans for this day", "Clear all plans for this day", false,
        true },
    { "actionFirstPlan", "GoFirstPlan", "action_called()", "First Plan", "First Plan", "F4",
        "Go to the first plan.", "Go to the first plan.", false, true },
    { "actionNextPlan", "GoNextPlan", "action_called()", "Next Plan", "Next Plan", "Shift+N, P",
        "Go to the next plan.", "Go to the next plan.", false, true },
    { "actionPreviousPlan", "GoLastPlan", "action_called()", "Previous Plan", "Previous Plan",
        "Shift+L, P", "Go to the previous plan.", "Go to the previous plan.", false, true },
    { "actionBaselineHours", "BaselineHours", "action_called()", "Baseline Hours", "Baseline Hours",
        "", "Save Baseline Hours for a Task", "Save Baseline Hours for a Task", false, true },
    { "actionBaselineHoursDate", "BaselineDate", "action_called()", "Baseline Hours Date",
        "Baseline Hours Date", "", "Save Baseline Hours and Date for a Task",
        "Save Baseline Hours and Date for a Task", false, true },
    { "actionTimesheet", "", "on_actionTimesheet_triggered()", "Timesheet", "Timesheet", "",
        "Enter a timesheet for a person.", "Enter a timesheet for a person.", false, false },
    { "actionExportQuery", "ExportQuery", "action_called()", "Query", "Export Query", "",
        "Export the selected query to a CSV file.", "Export the selected query to a CSV file.",
        false, false },
    { "actionManual", "", "manual_selected()", "Manual", "Manual", "", "Open the user manual.",
        "Open the user manual.", false, false },
    { "actionRefresh", "Refresh", "action_called()", "Refresh", "Refresh", "F5",
        "Refresh the view.", "Refresh the view.", false, true },
    { "actionSortDayTime", "", "on_actionSortDayTime_triggered()", "Time", "Time Order", "",
        "Sort the Plan view by time.", "Sort the Plan view by time.", false, true },
    { "actionSortDayType", "", "on_actionSortDayType_triggered()", "Type", "Type Order", "",
        "Sort the Plan view by entry type.", "Sort the Plan view by entry type.", false, true },
    { "actionLockSession", "", "", "Lock Session", "Lock Session", "Shift+F6",
        "Locks a predicted session", "Locks a predicted session", false, true },
    { "actionGlobalScripts", "", "on_actionGlobalScripts_triggered()", "Global Scripts",
        "Global Scripts", "", "", "", false, false },
    { "actionUndo", "Undo", "action_called()", "&Undo", "Undo", "Ctrl+Z", "Undoes the last action.",
        "Undoes the last action.", false, true },
    { "actionRedo", "Redo", "action_called()", "Redo", "Redo", "Ctrl+Y", "Redoes the last action.",
        "Redoes the last action.", false, true },
    { "actionCloseTab", "CloseTab", "action_called()", "Close Tab", "Close Tab", "Ctrl+Shift+W", "",
        "", false, true },
    { "actionFind", "Find", "action_called()", "Find", "Find", "Ctrl+F",
        "Find text within the diary.", "Find text within the diary.", false, true },
    { "actionCompleteSession", "CompleteSession", "action_called()", "Complete Session",
        "Complete Session", "Ctrl+Shift+C", "Mark the running task as comolete.",
        "Mark the running task as comolete.", true, true },
    { "actionCreateEntry", "AddEntry", "action_called()", "Add", "Create Entry", "Ctrl+E",
        "Create a new top level Entry", "Create a new top level Entry", true, true },
    { "actionAddTask", "AddTask", "action_called()", "Add Task", "Add Task", "A, T",
        "Add a new task (to a bookmark).", "Add a new task (to a bookmark).", true, true },
    { "actionAddAppointment", "AddAppointment", "action_called()", "Add Appointment",
        "Add Appointment", "A, A", "Add a new appointment (to a bookmark).",
        "Add a new appointment (to a bookmark).", true, true },
    { "actionAddJournal", "AddJournal", "action_called()", "Add Journal", "Add Journal", "A, J",
        "Add a new jounal entry (to a bookmark).", "Add a new jounal entry (to a bookmark).", true,
        true },
    { "actionAddPerson", "AddPerson", "action_called()", "Add Person", "Add Person", "A, P",
        "Add a new person (to a bookmark).", "Add a new person (to a bookmark).", true, true },
    { "actionAddAddress", "AddAddress", "action_called()", "Add Address", "Add Address", "A, D",
        "Add a new address (to a bookmark).", "Add a new address (to a bookmark).", true, true },
    { "actionViewSummary", "SummaryView", "action_called()", "Summary", "Summary", "Shift+V, S", "",
        "", false, true },
    { "actionExportTreeView", "ExportTree", "action_called()", "Tree View", "Tree View", "", "", "",
        false, false },
    { "actionSaveAs", "", "saveas_selected()", "Save As", "Save As", "", "", "", false, false },
    { "actionCompact", "Compact", "action_called()", "Compact", "Compact", "", "", "", false,
        true },
    { "actionImportTasks", "ImportTasks", "action_called()", "Entries", "Entries", "", "", "",
        false, false },
    { "actionLink", "Link", "action_called()", "Link", "Link", "",
        "Link entries so that they depend on each other", "", false, true },
    { "actionAppMenu", "", "", "Application", "Application", "", "", "", false, true },
    { "actionDetails", "Details", "action_called()", "Details", "Details", "Shift+V, E", "", "",
        false, true },
    { "actionExportEntries", "", "export_selected()", "Diary", "Diary", "", "", "", false, false },
    { "actionDay_View_Mode", "", "", "Day View Text", "Day View Text", "", "", "", false, true },
    { "actionViewJournal", "JournalView", "action_called()", "Day", "Day", "Shift+V, J", "", "",
        false, true },
    { "actionStopSessionDetails", "StopSession", "action_called()", "Stop Session Details",
        "Stop Session Details", "", "", "", false, true },
    { "actionPlanMenu", "", "on_actionPlanMenu_triggered()", "Plan Menu", "Plan Menu", "", "", "",
        false, true },
    { "actionImportDiary", "", "import_selected()", "Diary", "Diary", "", "", "", false, false },
};

// Works in two steps. First the names of all the window's actions are compared with the table as
// one list, which shows an action that is extra, missing or moved. Then each row is looked up and
// its words, icon and connections are checked. The connections come last because that check cuts
// them.
TEST_F(MainWindowTest, EveryActionHasItsWordsPictureNameAndOneSlot)
{
    CountingWindow* window = makeWindow();
    // Direct children only: a separator added to a menu is an action owned by that menu, and the
    // wider search would bring it in although the table does not list it.
    const QList<QAction*> made
        = window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<std::string> madeNames;
    for (QAction* action : made) {
        // An action that opens a submenu stands for the menu, not for a command, and has no row in
        // the table.
        if (!action->menu())
            madeNames.push_back(action->objectName().toStdString());
    }
    std::vector<std::string> expectedNames;
    for (const ActionWords& words : actionWords)
        expectedNames.push_back(words.object);
    EXPECT_EQ(madeNames, expectedNames);

    OVActionMapperQt* mapper = window->getActionMapper();
    int unnamed = 0;
    for (const ActionWords& words : actionWords) {
        SCOPED_TRACE(words.object);
        auto* action = window->findChild<QAction*>(words.object);
        // Fatal, because every check below uses the pointer. SCOPED_TRACE above adds the row's
        // object name to any failure message, which a loop over so many rows needs.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(mapper->getActionName(action), words.name);
        unnamed += *words.name ? 0 : 1;
        EXPECT_EQ(action->text().toStdString(), words.text);
        EXPECT_EQ(action->iconText().toStdString(), words.iconText);
        EXPECT_EQ(
            action->shortcut().toString(QKeySequence::PortableText).toStdString(), words.shortcut);
        // A row with an empty tool tip expects what Qt makes up from the text: "Save As" for
        // actionSaveAs. Removing the ampersand matters for texts that mark an access key, since Qt
        // leaves the mark out as well.
        EXPECT_EQ(action->toolTip().toStdString(),
            *words.toolTip ? words.toolTip : QString(words.text).remove('&').toStdString());
        EXPECT_EQ(action->statusTip().toStdString(), words.statusTip);
        EXPECT_EQ(action->whatsThis().toStdString(), words.whatsThis ? words.toolTip : "");
        EXPECT_EQ(!action->icon().isNull(), words.icon);

        // Menus listen to their actions too; besides them only the one slot.
        int menus = 0;
        // An action's associated widgets are those it was added to, which may include tool bars or
        // the window itself. Only menus are counted, as they are the ones that connect to the
        // signal.
        for (QWidget* widget : action->associatedWidgets())
            menus += qobject_cast<QMenu*>(widget) ? 1 : 0;
        // triggered() is the same signal as triggered(bool) with its argument left at the default,
        // so the count takes in connections made in either form.
        const int listeners = SignalPeek::receiversOf(action, SIGNAL(triggered()));
        if (!*words.slot) {
            // An action without a slot has its menus as the only listeners. It also has nothing to
            // disconnect, so the rest of the loop is skipped.
            EXPECT_EQ(listeners, menus);
            continue;
        }
        EXPECT_EQ(listeners, menus + 1);
        // Connected by name or by its checked flag, the slot is the one.
        const std::string slot = std::string("1") + words.slot;
        // The "1" in front is the code that Qt's SLOT macro writes. disconnect() returns true only
        // if it really cut a connection; together with the count of menus plus one, that proves
        // the single extra listener is this slot. From here on the action no longer runs anything
        // in this window.
        EXPECT_TRUE(QObject::disconnect(action, SIGNAL(triggered()), window, slot.c_str())
            || QObject::disconnect(action, SIGNAL(triggered(bool)), window, slot.c_str()));
    }
    // The number of table rows with an empty name. Every name was already compared above, so this
    // pins the table itself: adding an action without a name, or giving one a name, means changing
    // this number too.
    EXPECT_EQ(unnamed, 39);
    // One name for the two ways to stop a session.
    EXPECT_EQ(mapper->getActionName(window->form().actionStopSessionDetails), "StopSession");
}

// Turns a menu into a list that one comparison can check: "-" for a separator, the object name for
// an action. A submenu shows up as the object name of its menu action, which is an empty string if
// nobody set one, so the test has to check such a place separately.
std::vector<std::string> itemsOf(QMenu* menu)
{
    std::vector<std::string> items;
    for (QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    return items;
}

// Looks at the form as it is made, before the window is shown or a plan file is opened. A second
// window of the plain kind follows, and then the form is set up again on a window that already has
// a name.
TEST_F(MainWindowTest, TheFormsMenusTabsAndEdges)
{
    CountingWindow* window = makeWindow();
    const Ui_DiaryMainQt& ui = window->form();
    EXPECT_EQ(window->objectName(), "DiaryMainQt");
    EXPECT_EQ(window->size(), QSize(1359, 884));
    EXPECT_EQ(window->windowTitle(), "OmvariProject");

    std::vector<std::string> bar;
    // The suffix puts order, caption and visibility into one comparison: a menu that is made but
    // hidden, such as Planning, fails the test if it appears and also if it vanishes from the bar.
    for (QAction* top : ui.menubar->actions())
        bar.push_back(top->text().toStdString() + (top->isVisible() ? "" : " (hidden)"));
    EXPECT_EQ(bar,
        (std::vector<std::string> { "&File", "&Edit", "&View", "&Calendar", "Add", "E&ntry",
            "Planning (hidden)", "&Go", "Script", "Query", "&Tools", "&Help" }));
    EXPECT_EQ(itemsOf(ui.menuRecentFiles), std::vector<std::string> { "-" });
    EXPECT_TRUE(ui.menuQuery->actions().isEmpty());
    EXPECT_TRUE(ui.menuScript->actions().isEmpty());
    EXPECT_EQ(itemsOf(ui.menuView).front(), "-");
    // The three empty strings are submenus, whose actions have no object name. The line after this
    // one pins the first of them, at index 2, to the recent files menu.
    EXPECT_EQ(itemsOf(ui.menuFile),
        (std::vector<std::string> { "actionNew", "actionOpen", "", "actionClose", "-", "actionSave",
            "actionSaveAs", "", "", "-", "actionQuit" }));
    EXPECT_EQ(ui.menuFile->actions()[2], ui.menuRecentFiles->menuAction());
    EXPECT_EQ(itemsOf(ui.menuEdit).back(), "actionAppMenu");
    EXPECT_FALSE(ui.actionAppMenu->isVisible());
    // QIcon has no comparison of its own, so both icons are rendered at 32 pixels and the images
    // are compared.
    EXPECT_EQ(ui.actionAppMenu->icon().pixmap(32).toImage(),
        ui.actionPreferences->icon().pixmap(32).toImage());
    // These actions exist on the window and have their words, but no menu, bar or other widget has
    // been given them.
    for (QAction* nowhere : { ui.actionRefresh, ui.actionDay_View_Mode, ui.actionStopSessionDetails,
             ui.actionPlanMenu })
        EXPECT_TRUE(nowhere->associatedWidgets().isEmpty()) << nowhere->objectName().toStdString();
    for (QAction* sort : { ui.actionApplication, ui.actionAlphabetical, ui.actionChronological,
             ui.actionDue, ui.actionPriority, ui.actionSortDayTime, ui.actionSortDayType }) {
        // Checkable but unchecked: the form itself does not choose a sort order.
        EXPECT_TRUE(sort->isCheckable());
        EXPECT_FALSE(sort->isChecked());
    }
    for (QAction* command : { ui.actionCommandRun, ui.actionCommandSkip, ui.actionCommandRunAll,
             ui.actionCommandClear })
        EXPECT_FALSE(command->isVisible());

    std::vector<std::string> pages;
    for (int i = 0; i < ui.mainTab->count(); ++i) {
        // The tabs show icons without text, so a page is told by its object name. Other code
        // depends on that name too: the stored "selectedTab" setting holds it, for example
        // "treeTab".
        pages.push_back(ui.mainTab->widget(i)->objectName().toStdString());
        EXPECT_TRUE(ui.mainTab->tabText(i).isEmpty());
        EXPECT_FALSE(ui.mainTab->tabIcon(i).isNull());
    }
    EXPECT_EQ(pages,
        (std::vector<std::string> { "projectTab", "summaryTab", "treeTab", "dayTab", "journalTab",
            "weekTab", "monthTab" }));
    EXPECT_EQ(ui.mainTab->currentWidget(), ui.monthTab);
    // isHidden() is asked, and not isVisible(), because the window has not been shown yet:
    // isVisible() would be false for every child, hidden on purpose or not.
    EXPECT_TRUE(ui.buttonBox->isHidden());
    EXPECT_TRUE(ui.searchField->isHidden());

    // The plain kind has no project report.
    Diary::setProject(false);
    // setProject is a switch for the whole process, so it is turned off before the plain plan and
    // window are made and back on after their checks. TearDown does not restore it, and a later
    // test would otherwise start with the plain kind.
    auto* plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    auto* plain = new DiaryMainQt(plan, &hooks, false);
    // The page object is still there on the form; -1 says that the tab widget does not hold it.
    EXPECT_EQ(plain->form().mainTab->indexOf(plain->form().projectTab), -1);
    EXPECT_EQ(plain->windowTitle(), "OmvariDiary");
    Diary::setProject(true);

    // A window that carries a name of its own keeps it.
    window->setObjectName("SecondPlanner");
    // A second form object run over the same window. setupUi gives the window the name
    // "DiaryMainQt" only if it has none, so "SecondPlanner" must still stand afterwards.
    Ui_DiaryMainQt again;
    again.setupUi(window);
    EXPECT_EQ(window->objectName(), "SecondPlanner");
}

// Each case stores a value, starts a window and reads the value back. An empty setting becomes
// "15", while "0" stays "0": zero is a choice of its own and must not be taken for a missing
// value.
TEST_F(MainWindowTest, TheStartSetsAnEmptyReminderTimeOnly)
{
    const struct
    {
        const char* stored;
        const char* after;
    } cases[] = { { "", "15" }, { "0", "0" }, { "40", "40" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        params.set("ReminderTime", c.stored);
        DiaryMainQt* window = nullptr;
        // Compile mode on a missing file: nobody is asked, and the run fails naming the plan.
        EXPECT_TRUE(isError(DiaryMainQt::createMainWindow(path("none.ovp"), "", "",
            DiaryMainQt::StartCompile | DiaryMainQt::StartRun | DiaryMainQt::StartProject, "",
            &hooks, &window)));
        EXPECT_TRUE(boxes.boxes.empty());
        // Errors are emptied within the loop because the next case must start with none pending;
        // the clean-up in TearDown would come too late for that.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        EXPECT_EQ(params.value("ReminderTime"), c.after);
        // The window is handed back even though the start failed, and the caller has to be able to
        // rely on that. Fatal, as the next line uses the pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible());
    }
}

// Three starts in a row, each building on the last. The first is given up at the question about a
// missing plan, the second creates plan.ovp, and the third opens that file in compile mode. The
// plans of all three stay in the process-wide list, so the counts and the index below follow from
// this order.
TEST_F(MainWindowTest, TheStartHandsTheWindowBackAndEndsQuietlyOnQuit)
{
    DiaryMainQt* window = nullptr;
    // The missing plan's question answered with Quit.
    boxes.pressCaption = "Quit";
    EXPECT_EQ(DiaryMainQt::createMainWindow(path("gone.ovp"), "", "",
                  DiaryMainQt::StartRun | DiaryMainQt::StartProject, "Anna", &hooks, &window),
        OVErrC_okShutdown);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.front().title, "Load File");
    EXPECT_EQ(window->getQtData()->getStartupUser(), "Anna");
    // The window deletes itself once it is closed, so a pointer to it is good only until the
    // deferred deletion has run.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(DiaryMainQt::planDocuments().count(), 1);

    // A plan made at the start; without run the start ends there, once the
    // new plan's welcome has been closed.
    boxes.pressCaption = "Create New";
    bool welcomed = false;
    // Set up before the start is called, because the welcome is modal: createMainWindow does not
    // return until it is closed, so nothing after the call could close it.
    OvTest::answerModal([&welcomed](QWidget* modal) {
        welcomed = modal->windowTitle() == "Welcome";
        modal->close();
    });
    DiaryMainQt* made = nullptr;
    EXPECT_EQ(DiaryMainQt::createMainWindow(
                  path("plan.ovp"), "", "", DiaryMainQt::StartProject, "", &hooks, &made),
        OVErrC_okShutdown)
        << "run not set";
    EXPECT_TRUE(welcomed);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path("plan.ovp"))));
    // After this close and the next line the pointer made is dangling. Delete-on-close only posts
    // the deletion, and with no event loop running here it has to be carried out by sending the
    // DeferredDelete events by hand.
    EXPECT_TRUE(made->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window is gone; its plan stays in the list until the program ends.
    ASSERT_EQ(DiaryMainQt::planDocuments().count(), 2);
    // Index 1 is the plan of the second start; index 0 belongs to the first window, which was
    // never closed. The closed window's plan is still listed but has been unloaded.
    EXPECT_FALSE(DiaryMainQt::planDocuments()[1]->isLoaded());
    // Compile mode opens the plan without showing anything.
    DiaryMainQt* compiled = nullptr;
    EXPECT_EQ(DiaryMainQt::createMainWindow(path("plan.ovp"), "", "",
                  DiaryMainQt::StartCompile | DiaryMainQt::StartRun | DiaryMainQt::StartProject, "",
                  &hooks, &compiled),
        OVErrC_okShutdown);
    EXPECT_FALSE(compiled->isVisible());
    EXPECT_TRUE(compiled->database()->isLoaded());
}

// The window inherits a dump from two bases. Calling it through each of them and getting the same
// text shows that one override serves both, whichever type the caller holds.
TEST_F(MainWindowTest, OneDumpThroughEachPart)
{
    CountingWindow* window = makeWindow();
    std::ostringstream viaWindow;
    std::ostringstream viaActions;
    static_cast<OVMainWindowQt*>(window)->dump(viaWindow, 0);
    static_cast<DiaryActionMgr*>(window)->dump(viaActions, 0);
    EXPECT_EQ(viaWindow.str(), viaActions.str());
    const std::string text = viaWindow.str();
    // Searching backwards from position 0 can only find a match at the very start, so this is a
    // test for the text's beginning and not for the word anywhere.
    EXPECT_EQ(text.rfind("DiaryMainQt", 0), 0u);
    // The parts may come in any order; the test asks only that each one has written something of
    // its own into the dump.
    for (const char* part : { "diaryDisplay", "selected", "pendingEdit", "calendarUpdateCount",
             "qtData", "processMgr", "qtActions", "OVDBManagerQt", "DiaryActionMgr" })
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

// The limit is tested from both sides: at 999 pixels the details replace the tabs, at 1000 both
// stand side by side. Each round ends with the details hidden again, so the next width starts from
// the same state.
TEST_F(MainWindowTest, TheDetailsTakeTheWholeWidthBelowAThousandPixels)
{
    CountingWindow* window = makeWindow();
    const Ui_DiaryMainQt& ui = window->form();
    window->show();
    EXPECT_FALSE(window->isDetailsShown());
    EXPECT_TRUE(window->isTabsShown());
    const struct
    {
        int width;
        bool tabsShown;
        // Width of the splitter's handle in pixels: 7 while the details fill the window, 1 while
        // both panes show and once the details are hidden.
        int handle;
    } cases[] = { { 999, false, 7 }, { 1000, true, 1 }, { 1359, true, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The new width has to be settled before showDetails is called, since the choice between
        // one pane and two depends on the width the window has at that moment. A second settling
        // follows so that the splitter's sizes can be read.
        window->resize(c.width, 700);
        OvTest::settleLayouts();
        ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
        OvTest::settleLayouts();
        EXPECT_TRUE(window->isDetailsShown());
        EXPECT_EQ(window->isTabsShown(), c.tabsShown);
        EXPECT_EQ(ui.splitter->handleWidth(), c.handle);
        const QList<int> sizes = ui.splitter->sizes();
        if (c.tabsShown) {
            // The tabs get 65 per cent of what the two panes share, leaving out the handle. With
            // 1000 pixels between them, sizes[0] may lie from 649 to 651; the pixel of tolerance
            // covers rounding to whole numbers.
            const int total = sizes[0] + sizes[1];
            EXPECT_NEAR(sizes[0], total * 0.65, 1.0);
        }
        // With true as its second argument, the call hides details that are showing, which brings
        // back the tabs and the thin handle.
        ASSERT_EQ(window->showDetails(true, true), OVErrC_ok);
        EXPECT_FALSE(window->isDetailsShown());
        EXPECT_TRUE(window->isTabsShown());
        EXPECT_EQ(ui.splitter->handleWidth(), 1);
    }
}

// One window is closed twice. The first close cannot save and must leave window, plan and file
// lock as they were, with the layout already stored. The second comes after the file has been put
// back and must go through.
TEST_F(MainWindowTest, ACloseKeepsTheLayoutAndAFailedSaveKeepsWindowPlanAndLock)
{
    CountingWindow* window = makeWindow();
    const std::string file = path("plan.ovp");
    ASSERT_EQ(window->openOrCreate(file, DiaryMainQt::OpenCreates), OVErrC_ok);
    window->database()->setAutoSave(true);
    window->show();
    // The tree page and open details differ from the month page and hidden details that a new form
    // has, so the settings checked further down can only come from this window's close.
    window->form().mainTab->setCurrentWidget(window->form().treeTab);
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    // The tab change's refresh, which saves too, runs while the file can be written.
    QCoreApplication::processEvents();
    // This change is what the close has to save. It is made after the pending refresh has run, so
    // that refresh cannot write it to the file early and leave nothing unsaved.
    auto* person = new Resource();
    person->setName("Anna");
    ASSERT_EQ(
        window->database()->addObject(person, window->database(), "R", "", -1, "Add"), OVErrC_ok);
    // The plan file cannot be replaced: a folder stands in its place while
    // the file is set aside.
    const QString aside = QString::fromStdString(file + ".aside");
    // The order matters: the file is moved away first, as a folder cannot be made where a file of
    // that name exists. The plan file's contents stay whole under the other name for the second
    // half of the test.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(file), aside));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file)));

    // Counts errors that reach the delayed handler from here on. The boxes have already told the
    // user about the failed save, so the window must not report the same thing once more.
    OvTest::DelayedHandlerCount shown;
    boxes.boxes.clear();
    boxes.pressCaption = "Cancel";
    EXPECT_FALSE(window->close());
    // The close's refresh tries the autosave first, whose boxes say the
    // same; the close's own save then asks what to do with the changes,
    // and its Escape answer keeps the window.
    ASSERT_GE(boxes.boxes.size(), 2u);
    // Every box has the same title, but the last is a question with its own text and buttons, so
    // it is left out when the texts are compared with the first.
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.title, "Not Saved");
        if (&box != &boxes.boxes.back())
            EXPECT_EQ(box.text, boxes.boxes[0].text);
    }
    EXPECT_EQ(boxes.boxes.back().specs,
        (std::vector<std::string> { "Save As", "Keep Changes", "Cancel#Default#Escape" }));
    // Cleared so that the second close, which should have nothing to ask, is not answered by a
    // caption left over from this one.
    boxes.pressCaption.clear();
    EXPECT_EQ(shown.count(), 0) << "said by the window, as a save that failed";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->database()->isLoaded());
    OVLockFile other;
    // A second lock object tries for the same file. It must be refused, or another program could
    // open the plan while this window still holds unsaved changes to it.
    EXPECT_NE(other.lockDatabaseFile(file, false), OVErrC_ok) << "the lock is still held";
    // The layout is written although the close was refused. The share is stored as text with six
    // decimals, so the 0.65 of the splitter reads "0.650000".
    EXPECT_EQ(params.value("SplitterPercentage"), "0.650000");
    EXPECT_EQ(params.value("DetailsView"), "1");
    EXPECT_EQ(params.value("DiaryMainQt.mainTab.selectedTab"), "treeTab");

    // Once the file is back and can be written the close goes through; the
    // plan stays.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(file)));
    // The folder has to be gone before this: QFile::rename does not overwrite, and fails if the
    // new name is taken.
    ASSERT_TRUE(QFile::rename(aside, QString::fromStdString(file)));
    Diary* plan = DiaryMainQt::planDocuments()[0];
    const int updatesBefore = window->updates;
    // The window object can still be read after it closes, since even a window that deletes itself
    // on closing goes by a deferred deletion, and no event loop runs here in between.
    EXPECT_TRUE(window->close());
    EXPECT_GT(window->updates, updatesBefore);
    EXPECT_FALSE(plan->isLoaded());
    EXPECT_EQ(DiaryMainQt::planDocuments().count(), 1);
}

// Hours typed into the timesheet hold the window's close until the user
// answers: Cancel keeps the window, its plan and its typed hours, and the
// layout is written all the same; Discard lets the close go on.
TEST_F(MainWindowTest, UnsubmittedHoursHoldTheCloseUntilAnswered)
{
    // One task gets a recorded hour so that it has a row in the sheet, then a different cell is
    // filled in and left unsubmitted. The same window is closed twice, first answered with Cancel
    // and then with Discard.
    CountingWindow* window = makeWindow();
    ASSERT_EQ(window->openOrCreate(path("plan.ovp"), DiaryMainQt::OpenCreates), OVErrC_ok);
    window->show();
    Diary* plan = DiaryMainQt::planDocuments()[0];
    ASSERT_GT(plan->getResourceCount(), 0);
    // The new plan already comes with a person. That one is used for the task and for its recorded
    // hour, so that the two belong together when the sheet is loaded.
    const int owner = plan->getResourceAt(0)->getId();
    DiaryEntry* task = nullptr;
    ASSERT_EQ(plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
    task->setEntryType('T');
    task->getProps()->setTitle("Report");
    task->getProps()->setResource(owner);
    // Months and days count from zero in this constructor: 2026, 2, 2 is 3 March 2026. The period
    // set below starts on 2 March and runs for 7 days, so this hour falls on its second day and
    // brings the task into the sheet.
    ASSERT_EQ(
        task->getSpent()->addSpent(OVDate(2026, 2, 2, 9, 0, 0, 0, 0), OVDuration(3600), owner),
        OVErrC_ok);

    TimesheetQt* sheet = window->timesheet();
    // The period has to be set before load(), which builds the rows for it.
    sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
    ASSERT_EQ(sheet->load(), OVErrC_ok);
    ASSERT_GE(sheet->table()->rowCount(), 2) << "a row for the task and the totals";
    // The value is entered as a user would: the cell is made current, filled, and left for another
    // one. The sheet must then count as changed, and the typed "3" is later read back as
    // "03:00:00".
    sheet->table()->setCurrentCell(0, 0);
    sheet->table()->item(0, 0)->setText("3");
    sheet->table()->setCurrentCell(0, 6);
    ASSERT_TRUE(sheet->submitButton()->isEnabled()) << "the sheet counts as changed";

    boxes.pressCaption = "Cancel";
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(plan->isLoaded());
    ASSERT_FALSE(boxes.boxes.empty());
    // Only the last box is looked at, so boxes that came before the question do no harm to the
    // test.
    EXPECT_EQ(boxes.boxes.back().title, "Submit Timesheet");
    EXPECT_EQ(sheet->table()->item(0, 0)->text().toStdString(), "03:00:00");
    EXPECT_EQ(params.value("SplitterPercentage"), "0.650000");
    // This test has not chosen a page or opened the details, so it asks only that something was
    // stored, not which value.
    EXPECT_FALSE(params.value("DetailsView").empty());
    EXPECT_FALSE(params.value("DiaryMainQt.mainTab.selectedTab").empty());

    boxes.pressCaption = "Discard";
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(plan->isLoaded());
}

// File, Close (Ctrl+W) closes the plan's window as Quit does: unsaved changes are asked about
// through the prompter; Save writes them, Discard drops them, and Cancel or the question's frame
// keeps the window with its plan and its changes.
TEST_F(MainWindowTest, CloseAsksAboutUnsavedChangesAsQuitDoes)
{
    const struct
    {
        // Captions are given with their ampersand because choose() compares them whole. An empty
        // one names no button, and choose() then returns the escape index, as closing the question
        // by its frame does.
        const char* answer; // the button pressed; empty: the frame
        bool closed;
        bool saved;
    } cases[] = {
        { "&Save", true, true },
        { "&Discard", true, false },
        { "&Cancel", false, false },
        { "", false, false },
    };
    // A new file for each case: the saved file is searched for "Anna" at the end, and a file
    // shared with the "&Save" case would still contain her from there.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.answer ? c.answer : "frame");
        CountingWindow* window = makeWindow();
        const std::string file = path("plan" + std::to_string(++made) + ".ovp");
        ASSERT_EQ(window->openOrCreate(file, DiaryMainQt::OpenCreates), OVErrC_ok);
        // With autosave on, the change could be written without a question. The save on the next
        // line puts a plan without the new person on disk, so that the addition below is the one
        // thing unsaved.
        window->database()->setAutoSave(false);
        ASSERT_EQ(window->database()->saveDatabase(false, false), OVErrC_ok);
        window->show();
        // Qt delivers a shortcut to the active window only, and the key press below has to reach
        // the Close action through its shortcut.
        QApplication::setActiveWindow(window);
        auto* person = new Resource();
        person->setName("Anna");
        ASSERT_EQ(window->database()->addObject(person, window->database(), "R", "", -1, "Add"),
            OVErrC_ok);
        // Taken now because the person belongs to the plan: once the plan is unloaded the pointer
        // may no longer be used, while the id can still be looked up.
        const int personId = person->getId();
        boxes.chosen.clear();
        boxes.chooseCaption = c.answer;

        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        // Closing the last visible window posts a quit to the application. Left in the queue, it
        // would end the next event loop of this process, in this test or a later one.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        // Exactly one question per close, whichever button answers it; a second one, from a save
        // asking again, would make the list longer.
        EXPECT_EQ(boxes.chosen, std::vector<std::string> { "Save" });
        EXPECT_EQ(window->isVisible(), !c.closed);
        EXPECT_EQ(window->database()->isLoaded(), !c.closed);
        if (!c.closed) {
            EXPECT_NE(window->database()->getObject(personId), nullptr);
            EXPECT_TRUE(window->database()->isModified());
        }
        QFile saved(QString::fromStdString(file));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().contains("Anna"), c.saved);
        // Needed for the "&Cancel" and frame cases, whose window and plan are still open here, so
        // that the next case starts with none.
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainWindowTest, ACloseAfterQuitRunsNoPlanStep)
{
    CountingWindow* window = makeWindow();
    ASSERT_EQ(window->openOrCreate(path("plan.ovp"), DiaryMainQt::OpenCreates), OVErrC_ok);
    window->show();
    // Taken after the window has been opened and shown, so any refresh those steps make is not
    // held against the close.
    const int updatesBefore = window->updates;
    OvTest::DelayedHandlerCount shown;
    // Quit as the program does, from inside the application's loop: a quit
    // outside it would leave every later modal loop of this process ending
    // at once.
    int quitStatus = -1;
    // A zero timer fires once exec() below is running, so quit() finds a loop that it can end. Its
    // result is kept and checked after the loop, when the window's close is over.
    QTimer::singleShot(0, window, [&quitStatus] { quitStatus = OVDBManagerQt::quit(); });
    // A quit that never ends the loop fails the test instead of holding the
    // suite; the limit is far beyond any close, and the guard goes with the
    // test so that it cannot end a later loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(120000);
    // The exit code tells the two ways out apart: 0 for the quit itself, 1 if the two-minute guard
    // had to end the loop.
    EXPECT_EQ(QApplication::exec(), 0);
    // The last window's close posts a quit of its own, which would end the
    // next modal loop of this process.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_EQ(quitStatus, OVErrC_ok);
    EXPECT_FALSE(window->isVisible());
    // An unchanged count shows that closing after a quit leaves out the refresh, which would
    // otherwise work on a plan that quit() has already dealt with.
    EXPECT_EQ(window->updates, updatesBefore);
    EXPECT_EQ(shown.count(), 0);
}

// A request to end (a logout) is Quit without a question: the session being recorded stops and
// its hour is kept in the plan, and hours typed into the timesheet are submitted.  With
// autosave the plan is saved; without it, the changes that Quit would ask about are neither
// saved nor dropped: they come back with the plan.  Nothing is asked, and the loop ends.
TEST_F(MainWindowTest, QuitWithoutQuestionsKeepsTheSessionsTimeAndTheTypedHours)
{
    // The clock is set in microseconds since 1970, hence the factor of a million. The product is
    // far beyond 32 bits, which is why both the constant and the variable are 64 bits wide.
    const std::int64_t started = 1900000000LL * 1000000;
    Diary::setProject(true);
    // The same steps run with and without autosave and must end with the same four hours in the
    // reopened plan. What differs is how they get there: saved at once, or brought back when the
    // plan is opened again.
    for (const bool autoSave : { true, false }) {
        SCOPED_TRACE(autoSave ? "autosave" : "no autosave");
        const std::string file = path(autoSave ? "saved.ovp" : "kept.ovp");
        CountingWindow* window = makeWindow();
        ASSERT_EQ(window->openOrCreate(file, DiaryMainQt::OpenCreates), OVErrC_ok);
        window->show();
        Diary* plan = DiaryMainQt::planDocuments()[0];
        plan->setAutoSave(autoSave);
        const int owner = plan->getResourceAt(0)->getId();
        DiaryEntry* task = nullptr;
        ASSERT_EQ(plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
        task->setEntryType('T');
        task->getProps()->setTitle("Running");
        task->getProps()->setResource(owner);
        // An hour in the timesheet's week gives the task its row there.
        ASSERT_EQ(
            task->getSpent()->addSpent(OVDate(2026, 2, 2, 9, 0, 0, 0, 0), OVDuration(3600), owner),
            OVErrC_ok);
        const int taskId = task->getId();
        ASSERT_EQ(plan->commitTransaction("Add"), OVErrC_ok);
        // Everything up to here is on disk before the session starts, so the hours that must
        // survive the quit are the session's and the typed ones.
        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        OVClock::setFixed(started);
        ASSERT_EQ(plan->startSession(taskId, owner), OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Start Session"), OVErrC_ok);
        // Moving the fixed clock by 3600 seconds between start and quit makes the session exactly
        // one hour long, however fast the test runs.
        OVClock::setFixed(started + 3600LL * 1000000);
        TimesheetQt* sheet = window->timesheet();
        sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
        ASSERT_EQ(sheet->load(), OVErrC_ok);
        ASSERT_GE(sheet->table()->rowCount(), 2);
        sheet->table()->setCurrentCell(0, 0);
        sheet->table()->item(0, 0)->setText("2");
        // Leaving the cell completes the entry of two hours. They are not submitted here; the quit
        // has to do that.
        sheet->table()->setCurrentCell(0, 6);
        ASSERT_TRUE(sheet->submitButton()->isEnabled()) << "the sheet counts as changed";
        boxes.boxes.clear();
        boxes.chosen.clear();

        QTimer::singleShot(0, window, [] {
            // Questions are switched off before the quit begins, so that none of its steps can
            // stop to ask. The test undoes this after the loop, as the switch outlives the window.
            OVQuestionsQt::endQuestions();
            DiaryMainQt::quitWithoutQuestions();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(120000);
        EXPECT_EQ(QApplication::exec(), 0);
        // Stopped at once, because the guard lives on to the end of this round and its exit could
        // otherwise hit a loop run while the plan is being opened again.
        guard.stop();
        OVQuestionsQt::resumeQuestions();
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        // The text behind << is evaluated only when the check fails, that is when the list has a
        // front element to name.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().title;
        EXPECT_TRUE(boxes.chosen.empty());
        EXPECT_FALSE(plan->isLoaded());
        // Takes the old window and plan away before the file is opened again, so index 0 below is
        // the reopened plan and its hours come from what was kept, not from memory.
        DiaryMainQt::closeMainWindows();

        CountingWindow* again = makeWindow();
        ASSERT_EQ(again->openOrCreate(file, DiaryMainQt::OpenExisting), OVErrC_ok);
        Diary* reopened = DiaryMainQt::planDocuments()[0];
        const DiaryEntry* kept = reopened->getEntry(taskId);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(reopened->getSessionEntry(), nullptr) << "the session was stopped";
        // The hour it had, the session's hour and the two hours typed.
        EXPECT_EQ(kept->getSpent()->getTimeSpent().getTotalSeconds(), 4 * 3600);
        DiaryMainQt::closeMainWindows();
    }
    // The fixture leaves the clock alone in TearDown, so later tests would keep running at the
    // fixed time without this.
    OVClock::clearFixed();
}

// The plan outlives its window, whichever page was showing when the window
// went: taking the pages out of the tab bar must not refresh a window whose
// members are already gone.
TEST_F(MainWindowTest, TheWindowGoesWithAnyPageCurrent)
{
    // Starts at 0 so that the loop runs at least once; the first round then sets the real count.
    // With the 7 pages of the project form, page goes from 0 to 7: seven rounds for the form's
    // pages and one more for the timesheet.
    int pages = 0;
    for (int page = 0; page <= pages; ++page) {
        CountingWindow* window = makeWindow();
        const std::string file = path("plan" + std::to_string(page) + ".ovp");
        ASSERT_EQ(window->openOrCreate(file, DiaryMainQt::OpenCreates), OVErrC_ok);
        window->show();
        QTabWidget* tabs = window->form().mainTab;
        // Read before the timesheet is added. Each round has a new window, so the count is the
        // same every time and the loop's limit does not move.
        pages = tabs->count();
        // One page past the form's own: the timesheet, which only its command adds.
        if (page < pages)
            tabs->setCurrentIndex(page);
        else
            window->form().actionTimesheet->trigger();
        const QString shown = tabs->currentWidget()->objectName();
        SCOPED_TRACE(shown.toStdString());
        if (page == pages) {
            EXPECT_EQ(tabs->currentWidget(), window->timesheet());
        }
        QCoreApplication::processEvents();
        // Kept because the window is about to go and can no longer be asked for its plan.
        const OVDatabase* plan = window->database();
        // Deleted outright and not closed: no close event runs, so the destructor alone has to
        // take the pages down, and the plan stays loaded.
        delete window;
        EXPECT_TRUE(plan->isLoaded());
        // The plans of earlier rounds stay in the list, one per round, so the plan of this round
        // stands at the index page.
        ASSERT_EQ(DiaryMainQt::planDocuments().count(), page + 1);
        EXPECT_EQ(DiaryMainQt::planDocuments()[page], plan);
    }
}

// Has no fixture, so it makes its own settings and hooks and closes the windows itself at the end,
// while the hooks they point to still exist.
TEST(LayoutMainWindow, TheWholeWindow)
{
    // The geometry checked here needs a real screen, so the test is skipped elsewhere instead of
    // failing.
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    ProductHooks hooks;
    Diary::setProject(true);
    auto* plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    auto* window = new DiaryMainQt(plan, &hooks, true);
    window->show();
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::settleLayouts();
    // Qt widens a thin splitter handle's grab area over both panes.
    QStringList problems = OvTest::layoutProblems(window);
    // filter() keeps the lines that match. The pattern matches any line that does not begin with
    // the excluded text, so the reports of a splitter handle's overlap drop out and all others
    // stay.
    problems = problems.filter(QRegularExpression("^(?!QSplitterHandle .* overlaps)"));
    // The three tool strips get their buttons from the display, which is not
    // built yet; empty, they are squeezed to a sliver.
    problems = problems.filter(
        QRegularExpression("^(?!QFrame \"\" lies outside .*(macroBox|activeBox|mButtonBox))"));
    problems = problems.filter(
        QRegularExpression("^(?!.* overlaps .*(macroBox|activeBox|mButtonBox)\")"));
    // Joined into one string and compared with an empty one, so a failure prints every remaining
    // layout problem at once.
    EXPECT_EQ(problems.join("\n").toStdString(), "");
    OvTest::saveScreenshot(window, "main_window");
    DiaryMainQt::closeMainWindows();
}

} // namespace
