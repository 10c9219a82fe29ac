// The planner main window's form: its 104 actions, the widget tree, the view tabs and the menus.
#include "AppOmvariDiary/qt/window/diarymainqtform.h"

#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/projectviewqt.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/help/ovguideformqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace Omvari {

namespace {

// Keeps the details frame's least width at the least width of the pane it
// holds, its bar of buttons included, as the bar changes.  The splitter keeps
// the frame's fixed least width when the window narrows, and a frame left
// narrower than its bar would cut the bar's last buttons off.
class LeastWidthFollower : public QObject
{
public:
    // Made as a child of the frame, so the frame's deletion takes it along and no caller has to
    // keep the pointer. The pane must already exist, because it is both watched and measured here.
    // The class declares no signals or slots of its own: it works purely through Qt's event filter
    // mechanism.
    LeastWidthFollower(QWidget* frame, QWidget* pane)
        : QObject(frame)
        , m_frame(frame)
        , m_pane(pane)
    {
        // From here on every event sent to the pane passes through eventFilter first, before the
        // pane handles it.
        pane->installEventFilter(this);
        // Measures once at construction, so the frame has its least width before any layout
        // request arrives. Without this call the width would stay unset until the pane's contents
        // first changed.
        follow();
    }

    // Qt sends a widget a LayoutRequest when something inside it changes the space it needs, such
    // as a button shown, hidden or given a longer text. That is the moment to measure the pane
    // again; all its other events, such as paints, mouse moves and resizes, are let through
    // without any work.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The comparison with m_pane keeps the follower right even if it were installed on a
        // second object: a layout request of some other widget says nothing about the pane's
        // width.
        if (watched == m_pane && event->type() == QEvent::LayoutRequest)
            follow();
        // False lets the event travel on. Returning true would swallow the layout request, and the
        // pane would not lay out its own children again.
        return false;
    }

private:
    // Takes the pane's smallest useful width, adds what the frame itself uses up at the left and
    // right, and sets the larger of that sum and 200 as the frame's fixed minimum. With a pane
    // that needs 260 and margins of 1 on each side the frame gets 262; with a pane that needs 150
    // the sum is 152, and 200 stands. The width follows the pane down as well as up, since it is
    // computed afresh each time.
    void follow()
    {
        // Never below the frame's old least width, which the closed pane's
        // place in the splitter was laid out with.
        constexpr int leastWidth = 200;
        // The pane gets just the rectangle inside these margins, so leaving them out would make
        // the frame too narrow by exactly their sum.
        const QMargins margins = m_frame->contentsMargins();
        // A minimum set with setMinimumWidth takes precedence over the size hint of the frame's
        // own layout, which is why the pane's need has to be worked into the number by hand.
        m_frame->setMinimumWidth(std::max(
            leastWidth, m_pane->minimumSizeHint().width() + margins.left() + margins.right()));
    }

    QWidget* m_frame; // the splitter's child
    QWidget* m_pane; // what it shows
};

// One action of the form with its words; a null tip is no tip at all.
struct ActionForm
{
    // A pointer to member: it says which field of the form receives the action, without needing a
    // form to exist. The table can therefore be constant, and setupUi and retranslateUi apply it
    // to their own object with this->*form.member.
    QAction* Ui_DiaryMainQt::*member;
    // Must be spelled as the slots expect it. The window's slots are connected by name, so
    // on_actionResources_triggered is found through the object name actionResources; a changed
    // name leaves its slot unconnected, with no error at compile time.
    const char* objectName;
    const char* icon; // null: no icon
    // Set for the rows of the two sort menus, which show the order in force with a check mark. The
    // table sets no initial check and builds no action group, so choosing one item does not
    // uncheck another by anything done in this form.
    bool checkable;
    // The action exists and can sit in a menu, but takes no place there until it is made visible.
    // actionAppMenu is the row that uses it, and it stands at the end of the Edit menu.
    bool hidden;
    const char* text;
    const char* iconText; // null: the text without its mnemonic
    const char* toolTip;
    const char* statusTip;
    // The text comes from toolTip, so a row that sets this needs a tip as well.
    bool whatsThis; // the tool tip again
    // Never null, since its first character is read without a check; a row without keys gives an
    // empty string. "Shift+N, T" means Shift+N pressed first and T after it, while "Ctrl+S" is a
    // single stroke.
    const char* shortcut; // strokes separated by ", "; empty for none
};

// In the order of creation.  Several words are kept as the users know
// them, misspellings included.
const ActionForm actionForms[] = {
    { &Ui_DiaryMainQt::actionAbout, "actionAbout", nullptr, false, false, "&About", nullptr,
        "About this application.", "About this application.", false, "" },
    { &Ui_DiaryMainQt::actionSave, "actionSave", nullptr, false, false, "&Save", nullptr,
        "Save the diary file.", "Save the diary file.", false, "Ctrl+S" },
    { &Ui_DiaryMainQt::actionClose, "actionClose", nullptr, false, false, "&Close", nullptr,
        "Close this diary.", "Close this diary.", false, "Ctrl+W" },
    { &Ui_DiaryMainQt::actionQuit, "actionQuit", ":/images/32/Exit.png", false, false, "&Quit",
        nullptr, "Quit the application.", "Quit the application.", false, "Ctrl+Q" },
    { &Ui_DiaryMainQt::actionObjectSpecs, "actionObjectSpecs", nullptr, false, false, "DB Schema",
        nullptr, "Change the database schema.", "Change the database schema.", false, "" },
    { &Ui_DiaryMainQt::actionNew, "actionNew", nullptr, false, false, "&New", nullptr,
        "Create a new diary.", "Create a new diary.", false, "Ctrl+N" },
    { &Ui_DiaryMainQt::actionOpen, "actionOpen", nullptr, false, false, "&Open", nullptr,
        "Open an existing diary.", "Open an existing diary.", false, "Ctrl+O" },
    { &Ui_DiaryMainQt::actionCreateChild, "actionCreateChild", ":/images/32/NewChild.png", false,
        false, "Create Chi&ld", nullptr, "Create a new child of this entry.",
        "Create a new child of this entry.", false, "Ctrl+L" },
    { &Ui_DiaryMainQt::actionCreateSibling, "actionCreateSibling", ":/images/32/NewSibling.png",
        false, false, "Create &Sibling", nullptr, "Create a new sibling of this entry.",
        "Create a new sibling of this entry.", false, "Ctrl+B" },
    { &Ui_DiaryMainQt::actionCut, "actionCut", ":/images/32/Cut.png", false, false, "Cu&t", nullptr,
        "Cut out an entry and save it to the clipboard.",
        "Cut out an entry and save it to the clipboard.", false, "Ctrl+X" },
    { &Ui_DiaryMainQt::actionCopy, "actionCopy", ":/images/32/Copy.png", false, false, "&Copy",
        nullptr, "Copy the selected item to the clipboard.",
        "Copy the selected item to the clipboard.", false, "Ctrl+C" },
    { &Ui_DiaryMainQt::actionPaste, "actionPaste", ":/images/32/Paste.png", false, false, "&Paste",
        nullptr, "Paste the item from the clipboard as a child entry.",
        "Paste the item from the clipboard as a child entry.", false, "Ctrl+V" },
    { &Ui_DiaryMainQt::actionPasteAs, "actionPasteAs", ":/images/32/PasteAs.png", false, false,
        "Paste &As", nullptr, "Paste the clipboard item and change its type.",
        "Paste the clipboard item and change its type.", false, "Ctrl+I" },
    { &Ui_DiaryMainQt::actionDelete, "actionDelete", ":/images/32/Delete.png", false, false,
        "&Delete", nullptr, "Delete the current item.", "Delete the current item.", false, "Del" },
    { &Ui_DiaryMainQt::actionApplication, "actionApplication", nullptr, true, false, "Application",
        "Application Order", "Sort the tree by the type of entry.",
        "Sort the tree by the type of entry.", false, "" },
    { &Ui_DiaryMainQt::actionAlphabetical, "actionAlphabetical", nullptr, true, false,
        "Alpha&betical", "Alphabetical Order", "Sort the tree alphabetically.",
        "Sort the tree alphabetically.", false, "" },
    { &Ui_DiaryMainQt::actionChronological, "actionChronological", nullptr, true, false,
        "&Chronological", "Date Order", "Sort the tree by date.", "Sort the tree by date.", false,
        "" },
    { &Ui_DiaryMainQt::actionDue, "actionDue", nullptr, true, false, "&Due", "Due Order",
        "Sort the tree by due date.", "Sort the tree by due date.", false, "" },
    { &Ui_DiaryMainQt::actionPriority, "actionPriority", nullptr, true, false, "&Priority",
        "Priority Order", "Sort the tree by priority.", "Sort the tree by priority.", false, "" },
    { &Ui_DiaryMainQt::actionComplete, "actionComplete", ":/images/32/TodoComplete.png", false,
        false, "Complete", nullptr, "Complete the task", "Complete the task", false, "Shift+C" },
    { &Ui_DiaryMainQt::actionFirstTask, "actionFirstTask", ":/images/32/First.png", false, false,
        "&First Task", nullptr, "Go to the first task.", "Go to the first task.", false, "Space" },
    { &Ui_DiaryMainQt::actionNextTask, "actionNextTask", ":/images/32/Next.png", false, false,
        "&Next Task", nullptr, "Go to the next task.", "Go to the next task.", false,
        "Shift+N, T" },
    { &Ui_DiaryMainQt::actionPreviousTask, "actionPreviousTask", ":/images/32/Last.png", false,
        false, "P&revious Task", nullptr, "Go to the previous task.", "Go to the previous task.",
        false, "Shift+L, T" },
    { &Ui_DiaryMainQt::actionPostpone, "actionPostpone", ":/images/32/Postpone.png", false, false,
        "Postpone", nullptr, "Postpone the entry", "Postpone the entry", false, "Shift+P" },
    { &Ui_DiaryMainQt::actionEdit, "actionEdit", ":/images/32/Edit.png", false, false, "&Edit",
        nullptr, "Edit this entry", "Edit this entry", false, "Shift+E" },
    { &Ui_DiaryMainQt::actionPostponeDay, "actionPostponeDay", ":/images/32/PostponeDay.png", false,
        false, "Postpone Day", nullptr, "Postpone the entry by one day",
        "Postpone the entry by one day", false, "Shift+Y" },
    { &Ui_DiaryMainQt::actionOwnerDetails, "actionOwnerDetails", nullptr, false, false,
        "&Owner Details", "Owner", "Change the details for the owner.",
        "Change the details for the owner.", false, "" },
    { &Ui_DiaryMainQt::actionResources, "actionResources", nullptr, false, false, "&Resources",
        nullptr, "Manage resources for the diary.", "Manage resources for the diary.", false, "" },
    { &Ui_DiaryMainQt::actionChangeUser, "actionChangeUser", ":/images/32/ChangeUser.png", false,
        false, "Change &User", nullptr, "Switch to a different user.",
        "Switch to a different user.", false, "" },
    { &Ui_DiaryMainQt::actionStartSession, "actionStartSession", ":/images/32/StartSession.png",
        false, false, "Start Session", nullptr, "Start a session for this task.",
        "Start a session for this task.", false, "Shift+S" },
    { &Ui_DiaryMainQt::actionStopSession, "actionStopSession", ":/images/32/StopSession.png", false,
        false, "Stop Session", nullptr, "Stop the current session", "Stop the current session",
        false, "Shift+T" },
    { &Ui_DiaryMainQt::actionGoToSession, "actionGoToSession", ":/images/32/GoSession.png", false,
        false, "Current &Session", nullptr, "Go to the running session.",
        "Go to the running session.", false, "Ctrl+G" },
    { &Ui_DiaryMainQt::actionAdjustComplete, "actionAdjustComplete",
        ":/images/32/AdjustComplete.png", false, false, "% Complete", nullptr,
        "Adjust the % Complete", "Adjust the % Complete", false, "Shift+A" },
    { &Ui_DiaryMainQt::actionCollapseTree, "actionCollapseTree", ":/images/32/Collapse.png", false,
        false, "Collapse &Tree", nullptr, "Collapse the tree view.", "Collapse the tree view.",
        false, "Shift+V, X" },
    { &Ui_DiaryMainQt::actionCommandRun, "actionCommandRun", ":/images/32/CommandRun.png", false,
        false, "URL Open", "Command Run",
        "<html><head/><body><p>Open the selected URL</p></body></html>", "Run the selected command",
        false, "Shift+R" },
    { &Ui_DiaryMainQt::actionCommandSkip, "actionCommandSkip", ":/images/32/CommandSkip.png", false,
        false, "URL Skip", "Command Skip", "Skip this URL.", "Skip this command.", false,
        "Shift+K" },
    { &Ui_DiaryMainQt::actionCommandRunAll, "actionCommandRunAll", ":/images/32/CommandRunAll.png",
        false, false, "URL Open All", "Command Run All", "Open all URLs.", "Run all commands.",
        false, "Ctrl+R" },
    { &Ui_DiaryMainQt::actionCommandClear, "actionCommandClear", ":/images/32/CommandClear.png",
        false, false, "URL Clear", "Command Clear", "Clear this URL to allow it to be re-opened.",
        "Clear this command.", false, "Shift+L" },
    { &Ui_DiaryMainQt::actionToolsWorkHours, "actionToolsWorkHours", nullptr, false, false,
        "&Work Hours", nullptr, "Set available work hours.", "Set available work hours.", false,
        "" },
    { &Ui_DiaryMainQt::actionViewTree, "actionViewTree", ":/images/32/Tree.png", false, false,
        "&Tree", nullptr, "Switch to the diary tree view.", "Switch to the diary tree view.", false,
        "Shift+V, T" },
    { &Ui_DiaryMainQt::actionViewDay, "actionViewDay", ":/images/32/TimePredicted.png", false,
        false, "&Plan", nullptr, "Switch to the Plan view.", "Switch to the Plan view.", false,
        "Shift+V, D" },
    { &Ui_DiaryMainQt::actionViewWeek, "actionViewWeek", ":/images/32/Week.png", false, false,
        "&Week", nullptr, "Switch to the week view.", "Switch to the week view.", false,
        "Shift+V, W" },
    { &Ui_DiaryMainQt::actionCalNextDay, "actionCalNextDay", ":/images/32/CalNextDay.png", false,
        false, "Next Day", nullptr, "Go to the next day.", "statusTip", false, "Shift+N, D" },
    { &Ui_DiaryMainQt::actionCalPrevDay, "actionCalPrevDay", ":/images/32/CalLastDay.png", false,
        false, "Previous Day", nullptr, "Go to the last day.", "Go to the last day.", false,
        "Shift+L, D" },
    { &Ui_DiaryMainQt::actionCalNextWeek, "actionCalNextWeek", ":/images/32/CalNextWeek.png", false,
        false, "Next Week", nullptr, "Go to the next week.", "Go to the next week.", false,
        "Shift+N, W" },
    { &Ui_DiaryMainQt::actionCalPrevWeek, "actionCalPrevWeek", ":/images/32/CalLastWeek.png", false,
        false, "Previous Week", nullptr, "Go to the last week.", "Go to the last week.", false,
        "Shift+L, W" },
    { &Ui_DiaryMainQt::actionCalNextMonth, "actionCalNextMonth", ":/images/32/CalNextMonth.png",
        false, false, "Next Month", nullptr, "Go to the next month.", "Go to the next month.",
        false, "Shift+N, M" },
    { &Ui_DiaryMainQt::actionCalPrevMonth, "actionCalPrevMonth", ":/images/32/CalLastMonth.png",
        false, false, "Previous Month", nullptr, "Go to the last month.", "Go to the last month.",
        false, "Shift+L, M" },
    { &Ui_DiaryMainQt::actionCalNextYear, "actionCalNextYear", ":/images/32/CalNextYear.png", false,
        false, "Next Year", nullptr, "Go to the next year.", "Go to the next year.", false,
        "Shift+N, Y" },
    { &Ui_DiaryMainQt::actionCalPrevYear, "actionCalPrevYear", ":/images/32/CalLastYear.png", false,
        false, "Previous Year", nullptr, "Go to the last year.", "Go to the last year.", false,
        "Shift+L, Y" },
    { &Ui_DiaryMainQt::actionCalGoDate, "actionCalGoDate", ":/images/32/CalGoDate.png", false,
        false, "Go To Date", nullptr, "Go to a specific date.", "Go to a specific date.", false,
        "Shift+G, D" },
    { &Ui_DiaryMainQt::actionCalToday, "actionCalToday", ":/images/32/CalGoToday.png", false, false,
        "Today", nullptr, "Go to Today", "Go to Today", false, "Shift+G, T" },
    { &Ui_DiaryMainQt::actionViewMonth, "actionViewMonth", ":/images/32/Month.png", false, false,
        "&Month", nullptr, "Switch to the month view.", "Switch to the month view.", false,
        "Shift+V, M" },
    { &Ui_DiaryMainQt::actionPreferences, "actionPreferences", ":/LibGui/images/32/Settings.png",
        false, false, "&Preferences", nullptr, "Preferences for the overall application.",
        "Preferences for the overall application.", false, "" },
    { &Ui_DiaryMainQt::actionRecalculate, "actionRecalculate", ":/images/32/Calculate.png", false,
        false, "Recalculate", nullptr, "Redo all calculations.", "Redo all calculations.", false,
        "Shift+F5" },
    { &Ui_DiaryMainQt::actionPlanTime, "actionPlanTime", ":/images/32/Plan.png", false, false,
        "Plan Time", nullptr, "Plan Time for this task", "Plan Time for this task", false, "F6" },
    { &Ui_DiaryMainQt::actionMovePlanUp, "actionMovePlanUp", ":/images/32/MovePlanUp.png", false,
        false, "Move Plan Up", nullptr, "Move this plan up", "Move this plan up", false,
        "Shift+W, U" },
    { &Ui_DiaryMainQt::actionMovePlanDown, "actionMovePlanDown", ":/images/32/MovePlanDown.png",
        false, false, "Move Plan Down", nullptr, "Move this plan down", "Move this plan down",
        false, "Shift+W, D" },
    { &Ui_DiaryMainQt::actionLockTask, "actionLockTask", ":/images/32/LockTaskDay.png", false,
        false, "Lock Task for Day", nullptr, "Lock all plans for this task for today.",
        "Lock all plans for this task for today.", false, "Shift+W, T" },
    { &Ui_DiaryMainQt::actionLockTaskAll, "actionLockTaskAll", ":/images/32/LockTaskAll.png", false,
        false, "Lock Task All", nullptr, "Lock all plans for this task.",
        "Lock all plans for this task.", false, "Shift+W, A" },
    { &Ui_DiaryMainQt::actionLockDay, "actionLockDay", ":/images/32/LockDay.png", false, false,
        "Lock Everything for Day", nullptr, "Lock all plans for this day",
        "Lock all plans for this day", false, "Shift+W, Y" },
    { &Ui_DiaryMainQt::actionLockAll, "actionLockAll", ":/images/32/LockAll.png", false, false,
        "Lock Everything", nullptr, "Lock all plans.", "Lock all plans.", false, "Shift+W, E" },
    { &Ui_DiaryMainQt::actionClearTaskAll, "actionClearTaskAll", ":/images/32/UnlockTaskAll.png",
        false, false, "Clear Task All", nullptr, "Clear all plans for this task.",
        "Clear all plans for this task.", false, "Shift+W, Shift+A" },
    { &Ui_DiaryMainQt::actionClearAll, "actionClearAll", ":/images/32/UnlockAll.png", false, false,
        "Clear Everything", nullptr, "Clear all plans.", "Clear all plans.", false,
        "Shift+W, Shift+E" },
    { &Ui_DiaryMainQt::actionClearTask, "actionClearTask", ":/images/32/UnlockTaskDay.png", false,
        false, "Clear Task for Day", nullptr, "Clear all plans for this task for today.",
        "Clear all plans for this task for today.", false, "Shift+W, Shift+T" },
    { &Ui_DiaryMainQt::actionClearDay, "actionClearDay", ":/images/32/UnlockDay.png", false, false,
        "Clear Everything for Day", nullptr, "Clear all plans for this day",
        "Clear all plans for this day", false, "Shift+W, Shift+Y" },
    { &Ui_DiaryMainQt::actionFirstPlan, "actionFirstPlan", ":/images/32/FirstPlan.png", false,
        false, "First Plan", nullptr, "Go to the first plan.", "Go to the first plan.", false,
        "F4" },
    { &Ui_DiaryMainQt::actionNextPlan, "actionNextPlan", ":/images/32/NextPlan.png", false, false,
        "Next Plan", nullptr, "Go to the next plan.", "Go to the next plan.", false, "Shift+N, P" },
    { &Ui_DiaryMainQt::actionPreviousPlan, "actionPreviousPlan", ":/images/32/LastPlan.png", false,
        false, "Previous Plan", nullptr, "Go to the previous plan.", "Go to the previous plan.",
        false, "Shift+L, P" },
    { &Ui_DiaryMainQt::actionBaselineHours, "actionBaselineHours", ":/images/32/BaselineGood.png",
        false, false, "Baseline Hours", nullptr, "Save Baseline Hours for a Task",
        "Save Baseline Hours for a Task", false, "" },
    { &Ui_DiaryMainQt::actionBaselineHoursDate, "actionBaselineHoursDate",
        ":/images/32/BaselineDate.png", false, false, "Baseline Hours Date", nullptr,
        "Save Baseline Hours and Date for a Task", "Save Baseline Hours and Date for a Task", false,
        "" },
    { &Ui_DiaryMainQt::actionTimesheet, "actionTimesheet", nullptr, false, false, "Timesheet",
        nullptr, "Enter a timesheet for a person.", "Enter a timesheet for a person.", false, "" },
    { &Ui_DiaryMainQt::actionExportQuery, "actionExportQuery", nullptr, false, false, "Query",
        "Export Query", "Export the selected query to a CSV file.",
        "Export the selected query to a CSV file.", false, "" },
    { &Ui_DiaryMainQt::actionManual, "actionManual", nullptr, false, false, "Manual", nullptr,
        "Open the user manual.", "Open the user manual.", false, "" },
    { &Ui_DiaryMainQt::actionRefresh, "actionRefresh", ":/images/32/Refresh.png", false, false,
        "Refresh", nullptr, "Refresh the view.", "Refresh the view.", false, "F5" },
    { &Ui_DiaryMainQt::actionSortDayTime, "actionSortDayTime", ":/images/32/SortTime.png", true,
        false, "Time", "Time Order", "Sort the Plan view by time.", "Sort the Plan view by time.",
        false, "" },
    { &Ui_DiaryMainQt::actionSortDayType, "actionSortDayType", ":/images/32/SortApplication.png",
        true, false, "Type", "Type Order", "Sort the Plan view by entry type.",
        "Sort the Plan view by entry type.", false, "" },
    { &Ui_DiaryMainQt::actionLockSession, "actionLockSession", ":/images/32/LockSession.png", false,
        false, "Lock Session", nullptr, "Locks a predicted session", "Locks a predicted session",
        false, "Shift+F6" },
    { &Ui_DiaryMainQt::actionGlobalScripts, "actionGlobalScripts", nullptr, false, false,
        "Global Scripts", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionUndo, "actionUndo", ":/images/32/Undo.png", false, false, "&Undo",
        nullptr, "Undoes the last action.", "Undoes the last action.", false, "Ctrl+Z" },
    { &Ui_DiaryMainQt::actionRedo, "actionRedo", ":/images/32/Redo.png", false, false, "Redo",
        nullptr, "Redoes the last action.", "Redoes the last action.", false, "Ctrl+Y" },
    { &Ui_DiaryMainQt::actionCloseTab, "actionCloseTab", ":/LibGui/images/32/Close.png", false,
        false, "Close Tab", nullptr, nullptr, nullptr, false, "Ctrl+Shift+W" },
    { &Ui_DiaryMainQt::actionFind, "actionFind", ":/images/32/Find.png", false, false, "Find",
        nullptr, "Find text within the diary.", "Find text within the diary.", false, "Ctrl+F" },
    { &Ui_DiaryMainQt::actionCompleteSession, "actionCompleteSession",
        ":/images/32/CompleteRunning.png", false, false, "Complete Session", nullptr,
        "Mark the running task as comolete.", "Mark the running task as comolete.", true,
        "Ctrl+Shift+C" },
    { &Ui_DiaryMainQt::actionCreateEntry, "actionCreateEntry", ":/LibGui/images/32/Add.png", false,
        false, "Add", "Create Entry", "Create a new top level Entry",
        "Create a new top level Entry", true, "Ctrl+E" },
    { &Ui_DiaryMainQt::actionAddTask, "actionAddTask", ":/images/32/AddTodo.png", false, false,
        "Add Task", nullptr, "Add a new task (to a bookmark).", "Add a new task (to a bookmark).",
        true, "A, T" },
    { &Ui_DiaryMainQt::actionAddAppointment, "actionAddAppointment",
        ":/images/32/AddAppointment.png", false, false, "Add Appointment", nullptr,
        "Add a new appointment (to a bookmark).", "Add a new appointment (to a bookmark).", true,
        "A, A" },
    { &Ui_DiaryMainQt::actionAddJournal, "actionAddJournal", ":/images/32/AddJournal.png", false,
        false, "Add Journal", nullptr, "Add a new jounal entry (to a bookmark).",
        "Add a new jounal entry (to a bookmark).", true, "A, J" },
    { &Ui_DiaryMainQt::actionAddPerson, "actionAddPerson", ":/images/32/AddPerson.png", false,
        false, "Add Person", nullptr, "Add a new person (to a bookmark).",
        "Add a new person (to a bookmark).", true, "A, P" },
    { &Ui_DiaryMainQt::actionAddAddress, "actionAddAddress", ":/images/32/AddAddress.png", false,
        false, "Add Address", nullptr, "Add a new address (to a bookmark).",
        "Add a new address (to a bookmark).", true, "A, D" },
    { &Ui_DiaryMainQt::actionViewSummary, "actionViewSummary", ":/images/32/Summary.png", false,
        false, "Summary", nullptr, nullptr, nullptr, false, "Shift+V, S" },
    { &Ui_DiaryMainQt::actionExportTreeView, "actionExportTreeView", nullptr, false, false,
        "Tree View", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionSaveAs, "actionSaveAs", nullptr, false, false, "Save As", nullptr,
        nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionCompact, "actionCompact", ":/images/32/Compact.png", false, false,
        "Compact", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionImportTasks, "actionImportTasks", nullptr, false, false, "Entries",
        nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionLink, "actionLink", ":/LibGui/images/32/Link.png", false, false,
        "Link", nullptr, "Link entries so that they depend on each other", nullptr, false, "" },
    { &Ui_DiaryMainQt::actionAppMenu, "actionAppMenu", ":/LibGui/images/32/Settings.png", false,
        true, "Application", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionDetails, "actionDetails", ":/LibGui/images/32/Forward.png", false,
        false, "Details", nullptr, nullptr, nullptr, false, "Shift+V, E" },
    { &Ui_DiaryMainQt::actionExportEntries, "actionExportEntries", nullptr, false, false, "Diary",
        nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionDay_View_Mode, "actionDay_View_Mode", ":/LibGui/images/32/Grow.png",
        false, false, "Day View Text", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionViewJournal, "actionViewJournal", ":/images/32/Day.png", false, false,
        "Day", nullptr, nullptr, nullptr, false, "Shift+V, J" },
    { &Ui_DiaryMainQt::actionStopSessionDetails, "actionStopSessionDetails",
        ":/images/32/StopSession.png", false, false, "Stop Session Details", nullptr, nullptr,
        nullptr, false, "" },
    { &Ui_DiaryMainQt::actionPlanMenu, "actionPlanMenu", ":/images/32/PlanMenu.png", false, false,
        "Plan Menu", nullptr, nullptr, nullptr, false, "" },
    { &Ui_DiaryMainQt::actionImportDiary, "actionImportDiary", nullptr, false, false, "Diary",
        nullptr, nullptr, nullptr, false, "" },
};

// Looks the text up under the context DiaryMainQt, which has to stay the same as the context in
// the translation files. When no translation is installed or the text has no entry, Qt returns the
// source text itself, so the English words of the tables double as lookup keys: rewording one also
// loses its translations until they are updated.
QString tr(const char* text)
{
    return QCoreApplication::translate("DiaryMainQt", text);
}

// Qt layouts otherwise take their spacing and margins from the style. Zeroing both lets nested
// frames meet edge to edge, so that several layers of layout do not add up to a visible border
// around the contents.
void noMargins(QLayout* layout)
{
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The shape varies between callers while the shadow is always raised. The shape also decides how
// thick the frame's line is, and with it how much room is left inside.
void styledPanel(QFrame* frame, QFrame::Shape shape)
{
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Raised);
}

// A page of mainTab holding one content widget in its own layout.
template <class Layout, class Content>
QWidget* addPage(QTabWidget* tabs, const char* pageName, Layout*& layout, const char* layoutName,
    Content*& content, const char* contentName)
{
    // The page has no parent yet; the caller's addTab hands it to the tab widget, which then owns
    // it together with its layout and content. A page that is built but never added would belong
    // to nobody.
    auto* page = new QWidget();
    page->setObjectName(pageName);
    // Layout and content come back through the reference parameters, and their types are deduced
    // from the fields passed in: gridLayout yields a grid and verticalLayout_7 a vertical box from
    // the same code. Constructing the layout with the page installs it there.
    layout = new Layout(page);
    layout->setObjectName(layoutName);
    // The content is a child of the page but is not placed in the layout here. The caller does
    // that, because a grid needs a row and a column where a box does not, and it sets the margins
    // too. A page whose caller forgets the addWidget call shows its content unmanaged at its
    // default size.
    content = new Content(page);
    content->setObjectName(contentName);
    return page;
}

// A null item is a separator.
void fill(QMenu* menu, std::initializer_list<QAction*> items)
{
    // Items appear in the order of the list. The menu shows the actions but does not own them;
    // they belong to the window. A submenu is passed as its menuAction(), so it is handled as any
    // other item.
    for (QAction* item : items) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
}

} // namespace

// Builds the form from the inside out, and the order matters. The actions come first, because tabs
// borrow their icons and menus list them. The widget tree and the menus follow, then the words,
// which need every action, menu, tab and column to exist, and last the connection of slots by
// name. The window must already have its data object, since the title is read from it. It is meant
// to run once per window: a second run would create a second set of everything.
void Ui_DiaryMainQt::setupUi(DiaryMainQt* window)
{
    // An alias for this object and nothing more: ui.menuFile below and menuFile above it are the
    // same field.
    Ui_DiaryMainQt& ui = *this;
    // A name the caller has already given is kept. The translation context does not depend on it,
    // as tr() uses its own fixed string.
    if (window->objectName().isEmpty())
        window->setObjectName("DiaryMainQt");
    // The size the window starts with; anything that restores or changes the geometry later simply
    // replaces it.
    window->resize(1359, 884);
    window->setWindowIcon(QIcon(":/images/128/OmvariDiary.png"));
    window->setUnifiedTitleAndToolBarOnMac(false);

    // Creates one action for each row of the table, with everything that does not depend on the
    // language. Texts, tips and shortcuts are left to retranslateUi, which walks the same table. A
    // new action thus needs a field in the form and one row here, and then a place in a menu or on
    // another widget.
    for (const ActionForm& form : actionForms) {
        // The window as parent owns the action but does not list it among its own actions. In Qt a
        // shortcut works once the action has been added to a widget, so a row that has keys but is
        // put in no menu, bar or other widget does not answer to them.
        auto* action = new QAction(window);
        action->setObjectName(form.objectName);
        if (form.checkable)
            action->setCheckable(true);
        if (form.icon)
            action->setIcon(QIcon(form.icon));
        if (form.hidden)
            action->setVisible(false);
        // Stores the pointer in the field the row names. Nothing else in the form's setup assigns
        // the action fields, so an action used in a menu below must have its row, and two rows
        // naming the same field would leave the first action unreachable through the form.
        this->*form.member = action;
    }

    // From the outside in, the nesting is centralwidget, mainWidget, mainFrame, and in that frame
    // one column of guideForm, notifyBar and splitter. Each widget gets its parent at
    // construction, while the outer layouts receive their widgets further down, once the inner
    // parts are complete.
    centralwidget = new OVWidgetMgrQt(window);
    centralwidget->setObjectName("centralwidget");
    horizontalLayout = new QHBoxLayout(centralwidget);
    horizontalLayout->setObjectName("horizontalLayout");
    noMargins(horizontalLayout);
    mainWidget = new OVWidgetQt(centralwidget);
    mainWidget->setObjectName("mainWidget");
    verticalLayout_3 = new QVBoxLayout(mainWidget);
    verticalLayout_3->setObjectName("verticalLayout_3");
    noMargins(verticalLayout_3);
    mainFrame = new QFrame(mainWidget);
    mainFrame->setObjectName("mainFrame");
    styledPanel(mainFrame, QFrame::StyledPanel);
    verticalLayout_5 = new QVBoxLayout(mainFrame);
    verticalLayout_5->setObjectName("verticalLayout_5");
    noMargins(verticalLayout_5);
    guideForm = new OVGuideFormQt(mainFrame);
    guideForm->setObjectName("guideForm");
    verticalLayout_5->addWidget(guideForm);
    notifyBar = new OVNotifyBarQt(mainFrame);
    notifyBar->setObjectName("notifyBar");
    verticalLayout_5->addWidget(notifyBar);
    // The splitter divides the window between tabFrame with the views on the left and itemFrame
    // with the entry's details on the right.
    splitter = new QSplitter(mainFrame);
    splitter->setObjectName("splitter");
    splitter->setOrientation(Qt::Horizontal);

    // The left side is one column from top to bottom: three button boxes, the view tabs, the
    // search field and a last button box. The order of the addWidget calls on verticalLayout_2 is
    // the order on screen.
    tabFrame = new QFrame(splitter);
    tabFrame->setObjectName("tabFrame");
    styledPanel(tabFrame, QFrame::StyledPanel);
    verticalLayout_2 = new QVBoxLayout(tabFrame);
    verticalLayout_2->setObjectName("verticalLayout_2");
    noMargins(verticalLayout_2);
    // The list holds the addresses of the three fields, so each pass both creates a box and stores
    // it in the form. The order of the pairs is the order of the bars above the tabs, with
    // buttonBox at the top.
    for (auto [bar, name] : { std::pair { &buttonBox, "buttonBox" },
             std::pair { &macroBox, "macroBox" }, std::pair { &activeBox, "activeBox" } }) {
        *bar = new OVButtonBoxQt(tabFrame);
        (*bar)->setObjectName(name);
        // These three are drawn with a plain box, where the frames around them and mButtonBox
        // below the tabs take the style's panel look.
        styledPanel(*bar, QFrame::Box);
        verticalLayout_2->addWidget(*bar);
    }

    // The pages are added in the order project, summary, tree, day, journal, week, month, which
    // gives them the indexes 0 to 6. The setCurrentIndex call near the end relies on that
    // numbering, so a page inserted or moved here changes which view it selects.
    mainTab = new QTabWidget(tabFrame);
    mainTab->setObjectName("mainTab");
    // The tabs are added with an empty text and show an icon alone. Project and summary name their
    // icon files directly; the other five take the icon of the action that switches to the same
    // view, so that tab and command look alike.
    projectTab = addPage(
        mainTab, "projectTab", verticalLayout_7, "verticalLayout_7", projectPage, "projectPage");
    noMargins(verticalLayout_7);
    verticalLayout_7->addWidget(projectPage);
    mainTab->addTab(projectTab, QIcon(":/LibGui/images/32/Group.png"), QString());
    summaryTab
        = addPage(mainTab, "summaryTab", gridLayout, "gridLayout", summaryPage, "summaryPage");
    // Unlike the project page, this one keeps five pixels free on each side, as the tree, week and
    // month pages do. The grid has a single cell, row 0 and column 0.
    gridLayout->setContentsMargins(5, 5, 5, 5);
    gridLayout->addWidget(summaryPage, 0, 0, 1, 1);
    mainTab->addTab(summaryTab, QIcon(":/LibGui/images/32/Person.png"), QString());
    treeTab = addPage(mainTab, "treeTab", vboxLayout, "vboxLayout", treeView, "treeView");
    vboxLayout->setContentsMargins(5, 5, 5, 5);
    // The tree shows no menu of its own on a right click: Qt emits customContextMenuRequested with
    // the position instead, and whoever is connected to that signal opens the menu.
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt's automatic scrolling while something is dragged near the edge of the view is turned off.
    treeView->setAutoScroll(false);
    // Several entries can be picked at once with Ctrl or Shift, so a command that works on the
    // tree's selection has to reckon with more than one row.
    treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeView->setRootIsDecorated(true);
    treeView->setItemsExpandable(true);
    treeView->setAllColumnsShowFocus(true);
    vboxLayout->addWidget(treeView);
    mainTab->addTab(treeTab, actionViewTree->icon(), QString());
    // The icon read here was set in the action loop above. Moving the tabs ahead of that loop
    // would read the field before it holds an action.
    dayTab = addPage(
        mainTab, "dayTab", horizontalLayout_2, "horizontalLayout_2", dayViewTree, "dayViewTree");
    noMargins(horizontalLayout_2);
    dayViewTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The plan list reads as flat rows: no branch marks at the top level, and the user cannot open
    // or close a row. Qt applies the second setting to the user's actions alone, so code can still
    // expand an item.
    dayViewTree->setRootIsDecorated(false);
    dayViewTree->setItemsExpandable(false);
    dayViewTree->setAllColumnsShowFocus(true);
    horizontalLayout_2->addWidget(dayViewTree);
    mainTab->addTab(dayTab, actionViewDay->icon(), QString());
    // The journal page holds the day calendar dayView, whereas the page before it, dayTab, holds
    // the plan list dayViewTree. The similar names are easily mixed up when a view is looked up
    // through the form.
    journalTab
        = addPage(mainTab, "journalTab", verticalLayout, "verticalLayout", dayView, "dayView");
    noMargins(verticalLayout);
    verticalLayout->addWidget(dayView);
    mainTab->addTab(journalTab, actionViewJournal->icon(), QString());
    weekTab = addPage(mainTab, "weekTab", vboxLayout1, "vboxLayout1", weekView, "weekView");
    vboxLayout1->setContentsMargins(5, 5, 5, 5);
    vboxLayout1->addWidget(weekView);
    mainTab->addTab(weekTab, actionViewWeek->icon(), QString());
    monthTab = addPage(mainTab, "monthTab", vboxLayout2, "vboxLayout2", monthView, "monthView");
    vboxLayout2->setContentsMargins(5, 5, 5, 5);
    vboxLayout2->addWidget(monthView);
    mainTab->addTab(monthTab, actionViewMonth->icon(), QString());
    verticalLayout_2->addWidget(mainTab);

    // Both the search field and the last button box stand outside the tab widget, so they stay in
    // place whichever view is shown.
    searchField = new OVSearchFieldQt(tabFrame);
    searchField->setObjectName("searchField");
    verticalLayout_2->addWidget(searchField);
    mButtonBox = new OVButtonBoxQt(tabFrame);
    mButtonBox->setObjectName("mButtonBox");
    styledPanel(mButtonBox, QFrame::StyledPanel);
    verticalLayout_2->addWidget(mButtonBox);
    // The frame became the splitter's child when it was constructed; Qt moves a widget that is
    // added again to the last position. Adding tabFrame here and itemFrame afterwards fixes the
    // order explicitly: index 0 is the views, index 1 the details. Code that reads or sets the
    // splitter's sizes depends on it.
    splitter->addWidget(tabFrame);

    // The right side holds the details pane alone, and its layout has no margins, so what the
    // frame takes away from the pane's width is the frame's own border.
    itemFrame = new QFrame(splitter);
    itemFrame->setObjectName("itemFrame");
    styledPanel(itemFrame, QFrame::StyledPanel);
    verticalLayout_4 = new QVBoxLayout(itemFrame);
    verticalLayout_4->setObjectName("verticalLayout_4");
    noMargins(verticalLayout_4);
    entryDisplay = new EntryDetailsQt(itemFrame);
    entryDisplay->setObjectName("entryDisplay");
    verticalLayout_4->addWidget(entryDisplay);
    // No variable keeps the follower, because itemFrame owns it. It comes after the pane has been
    // created and the frame has its shape, so its first measurement already includes the border
    // and whatever the pane was built with.
    new LeastWidthFollower(itemFrame, entryDisplay);
    splitter->addWidget(itemFrame);

    verticalLayout_5->addWidget(splitter);
    // Index 2 is the splitter, after guideForm at 0 and notifyBar at 1. As the one item with a
    // stretch factor it takes the spare height, and the two bars above keep to the height they ask
    // for. The call has to follow addWidget, since there is no item 2 before it, and a widget
    // inserted above the splitter would require a new index.
    verticalLayout_5->setStretch(2, 1);
    verticalLayout_3->addWidget(mainFrame);
    horizontalLayout->addWidget(mainWidget);
    // The window takes ownership of the central widget, and its main window layout sizes it from
    // now on.
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName("menubar");
    // A starting rectangle as wide as the window's first size. Once setMenuBar has run, the
    // window's layout places the bar and this rectangle no longer counts.
    menubar->setGeometry(QRect(0, 0, 1359, 22));
    // The parent given here settles ownership and nothing else: neither the bar nor a parent menu
    // shows the new menu because of it. A top menu appears through the loop over menuAction()
    // below, a submenu through the item list of the menu that contains it.
    const auto menu = [](QWidget* parent, const char* name) {
        auto* made = new QMenu(parent);
        made->setObjectName(name);
        return made;
    };
    // The order of creation has no effect on the display; the five submenus are parented to the
    // menu in which they are later listed.
    menuFile = menu(menubar, "menuFile");
    menuRecentFiles = menu(menuFile, "menuRecentFiles");
    menuExport = menu(menuFile, "menuExport");
    menuImport = menu(menuFile, "menuImport");
    menuEdit = menu(menubar, "menuEdit");
    menuView = menu(menubar, "menuView");
    menu_Sort_By = menu(menuView, "menu_Sort_By");
    menuSort_Day_By = menu(menuView, "menuSort_Day_By");
    menuPlanning = menu(menubar, "menuPlanning");
    menuEntry = menu(menubar, "menuEntry");
    menuTools = menu(menubar, "menuTools");
    menuHelp = menu(menubar, "menuHelp");
    menuTas_k = menu(menubar, "menuTas_k");
    menu_Calendar = menu(menubar, "menu_Calendar");
    menuQuery = menu(menubar, "menuQuery");
    menuScript = menu(menubar, "menuScript");
    menuAdd = menu(menubar, "menuAdd");
    window->setMenuBar(menubar);
    // This list is the order of the menu bar, from File to Help. Recent files, Export, Import and
    // the two sort menus are missing from it because they are submenus. Script and Query are in
    // the bar but get no items during setup.
    for (QMenu* top : { menuFile, menuEdit, menuView, menu_Calendar, menuAdd, menuEntry,
             menuPlanning, menuTas_k, menuScript, menuQuery, menuTools, menuHelp })
        menubar->addAction(top->menuAction());
    // The null entries divide the menu into opening and closing, saving and exchanging, and
    // quitting. The recent files, Export and Import submenus are placed by their menuAction(),
    // between ordinary commands.
    fill(ui.menuFile,
        { ui.actionNew, ui.actionOpen, ui.menuRecentFiles->menuAction(), ui.actionClose, nullptr,
            ui.actionSave, ui.actionSaveAs, ui.menuExport->menuAction(),
            ui.menuImport->menuAction(), nullptr, ui.actionQuit });
    // The menu starts with a lone separator and no paths. Qt by default hides a separator at the
    // start or end of a menu, so nothing is seen until items are added beside it. An item's text
    // is used as the path to load by recent_selected, so it has to be the complete path.
    fill(ui.menuRecentFiles, { nullptr });
    fill(ui.menuExport,
        { ui.actionExportQuery, ui.actionExportTreeView, nullptr, ui.actionExportEntries });
    fill(ui.menuImport, { ui.actionImportTasks, nullptr, ui.actionImportDiary });
    // Owner details and change user are both listed whatever kind of plan is open; the form itself
    // makes no distinction between a diary and a project. The hidden actionAppMenu takes its place
    // at the end.
    fill(ui.menuEdit,
        { ui.actionCreateEntry, ui.actionEdit, ui.actionDelete, nullptr, ui.actionCut,
            ui.actionCopy, ui.actionPaste, ui.actionPasteAs, nullptr, ui.actionUndo, ui.actionRedo,
            nullptr, ui.actionFind, nullptr, ui.actionPreferences, ui.actionOwnerDetails,
            ui.actionChangeUser, ui.actionAppMenu });
    // The leading separator is not drawn while it is the first item, because Qt collapses
    // separators at the edges of a menu.
    fill(ui.menuView,
        { nullptr, ui.actionViewTree, ui.actionViewDay, ui.actionViewJournal, ui.actionViewWeek,
            ui.actionViewMonth, ui.actionViewSummary, ui.actionDetails, nullptr,
            ui.menu_Sort_By->menuAction(), ui.menuSort_Day_By->menuAction(), nullptr,
            ui.actionRecalculate, ui.actionCloseTab, nullptr, ui.actionCollapseTree });
    // These five and the two of the next menu are the checkable actions of the table.
    fill(ui.menu_Sort_By,
        { ui.actionApplication, ui.actionAlphabetical, ui.actionChronological, ui.actionDue,
            ui.actionPriority });
    fill(ui.menuSort_Day_By, { ui.actionSortDayTime, ui.actionSortDayType });
    // The Lock group and the Clear group mirror each other, and so do their keys: Shift+W followed
    // by A locks all plans of a task, and Shift+W followed by Shift+A clears them. A changed key
    // in one group should be checked against its partner.
    fill(ui.menuPlanning,
        { ui.actionPlanTime, nullptr, ui.actionMovePlanUp, ui.actionMovePlanDown, nullptr,
            ui.actionLockSession, ui.actionLockTask, ui.actionLockTaskAll, ui.actionLockDay,
            ui.actionLockAll, nullptr, ui.actionClearTask, ui.actionClearTaskAll, ui.actionClearDay,
            ui.actionClearAll });
    fill(ui.menuEntry,
        { ui.actionCreateChild, ui.actionCreateSibling, nullptr, ui.actionPostpone,
            ui.actionPostponeDay, ui.actionAdjustComplete, ui.actionComplete, ui.actionCompact,
            ui.actionLink, ui.actionBaselineHours, ui.actionBaselineHoursDate, nullptr,
            ui.actionStartSession, ui.actionStopSession, ui.actionCompleteSession, nullptr,
            ui.actionCommandRun, ui.actionCommandRunAll, ui.actionCommandSkip,
            ui.actionCommandClear });
    // Some of these actions are also offered by the application menu: appButton_pressed passes the
    // schema and work hours actions themselves, and reaches the people and timesheet commands by
    // their slot names.
    fill(ui.menuTools,
        { ui.actionObjectSpecs, ui.actionGlobalScripts, ui.actionResources, ui.actionToolsWorkHours,
            ui.actionTimesheet });
    fill(ui.menuHelp, { ui.actionAbout, ui.actionManual });
    // Tasks and plans alternate here, first, next and previous of each, with the running session
    // set apart at the end.
    fill(ui.menuTas_k,
        { ui.actionFirstTask, ui.actionFirstPlan, ui.actionNextTask, ui.actionNextPlan,
            ui.actionPreviousTask, ui.actionPreviousPlan, nullptr, ui.actionGoToSession });
    fill(ui.menu_Calendar,
        { ui.actionCalNextDay, ui.actionCalPrevDay, ui.actionCalNextWeek, ui.actionCalPrevWeek,
            ui.actionCalNextMonth, ui.actionCalPrevMonth, ui.actionCalNextYear,
            ui.actionCalPrevYear, ui.actionCalGoDate, ui.actionCalToday });
    fill(ui.menuAdd,
        { ui.actionAddTask, ui.actionAddAppointment, ui.actionAddJournal, ui.actionAddPerson,
            ui.actionAddAddress });

    // Has to follow everything above, because it goes through every action of the table, the
    // menus, the tabs and the headers of both trees without checking for a missing one.
    retranslateUi(window);
    // Index 6 is the month page, the last one added. As the slots are connected by name after this
    // call, the change of page it causes reaches no slot that is connected that way.
    mainTab->setCurrentIndex(6);
    // Qt searches the window's children for object names and connects each slot written as
    // on_name_signal to the matching child. on_actionObjectSpecs_triggered is reached like this,
    // with no connect call of its own. It must run last: a child created later, or named later, is
    // not found.
    QMetaObject::connectSlotsByName(window);
}

// Puts every visible word on a form that setupUi has already built, and creates nothing. Running
// it again after a change of language replaces the words in place, but it also sets the title back
// to the product name and writes the headers of both trees afresh.
void Ui_DiaryMainQt::retranslateUi(DiaryMainQt* window)
{
    // The product's name stands until the first display names the plan.
    window->setWindowTitle(QString::fromStdString(window->getQtData()->getProductName()));
    // The same table as in setupUi, now read for its words. The action is fetched through the
    // member pointer the row stored it under, so rows and actions cannot get out of step.
    for (const ActionForm& form : actionForms) {
        QAction* action = this->*form.member;
        action->setText(tr(form.text));
        // When this is skipped Qt derives the short text from the action's text without the
        // mnemonic. actionCommandRun sets both: its text is "URL Open" and its icon text "Command
        // Run".
        if (form.iconText)
            action->setIconText(tr(form.iconText));
        // If no tip is set, QAction answers a request for its tool tip with its own text, minus
        // the mnemonic. The status tip has no such fallback and stays empty.
        if (form.toolTip)
            action->setToolTip(tr(form.toolTip));
        if (form.statusTip)
            action->setStatusTip(tr(form.statusTip));
        // The longer help text repeats the translated tool tip, so one translation serves both.
        if (form.whatsThis)
            action->setWhatsThis(tr(form.toolTip));
        // The empty string is skipped, so that such an action's shortcut is left untouched. The
        // others go through tr() as well, which means a translation can assign different keys;
        // QKeySequence then splits the text at the commas into successive strokes, of which it
        // accepts up to four.
        if (*form.shortcut)
            action->setShortcut(QKeySequence(tr(form.shortcut)));
    }
    // An & marks the letter that opens the menu from the keyboard, and titles without one have no
    // such letter. The titles can differ from the field names: menuTas_k reads Go and
    // menuSort_Day_By reads Sort Day By. A new menu needs a pair here, or it appears without a
    // title.
    const std::pair<QMenu*, const char*> titles[]
        = { { menuFile, "&File" }, { menuRecentFiles, "&Recent Files" }, { menuExport, "Export" },
              { menuImport, "Import" }, { menuEdit, "&Edit" }, { menuView, "&View" },
              { menu_Sort_By, "&Sort Tree By" }, { menuSort_Day_By, "Sort Day By" },
              { menuPlanning, "Planning" }, { menuEntry, "E&ntry" }, { menuTools, "&Tools" },
              { menuHelp, "&Help" }, { menuTas_k, "&Go" }, { menu_Calendar, "&Calendar" },
              { menuQuery, "Query" }, { menuScript, "Script" }, { menuAdd, "Add" } };
    for (const auto& [menu, title] : titles)
        menu->setTitle(tr(title));
    // Keeps the tabs to their icons alone. The page is looked up by its widget and not by a fixed
    // number, so the right tab is hit even if the order of the tabs has changed; for a page that
    // is no longer in the widget indexOf gives -1, which setTabText ignores.
    for (QWidget* page : { projectTab, summaryTab, treeTab, dayTab, journalTab, weekTab, monthTab })
        mainTab->setTabText(mainTab->indexOf(page), QString());
    // Counts up with the labels, so their order is the tree's column order: Title is column 0,
    // Completion column 3 and Due column 8. Code that fills or reads the tree by column number has
    // to agree with it, and a label inserted in the middle shifts all columns after it.
    int column = 0;
    for (const char* label :
        { "Title", "Start", "End", "Completion", "Duration", "Spent", "Remain", "Priority", "Due" })
        treeView->headerItem()->setText(column++, tr(label));
    // The plan list has its own two headers, with the time in column 0 and the details in column
    // 1, independent of the nine columns of the tree.
    dayViewTree->headerItem()->setText(0, tr("Time"));
    dayViewTree->headerItem()->setText(1, tr("Details"));
}

} // namespace Omvari
