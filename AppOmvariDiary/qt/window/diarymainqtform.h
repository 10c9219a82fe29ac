// Ui_DiaryMainQt: the planner main window's form: its actions, widgets and menus by object name.
#pragma once

// Holds one pointer for each action, widget, layout and menu of the planner's main window, so the
// window's code can reach them without searching the object tree. All pointers start null and
// setupUi gives them their objects, so it has to run before a member is used or retranslateUi is
// called. It is meant to run once per window: a second run would overwrite the pointers while the
// first set of objects lived on under the window. Afterwards the window works through these
// members, and retranslateUi can be called again when the language changes. Only pointers are
// stored, so forward declarations are enough here, but a source file that calls into one of these
// classes needs its full header.
class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace Omvari {

// These must be declared inside Omvari and the Qt classes outside it. A QAction declared in here
// would be a different type, Omvari::QAction, and would not match Qt's own. Declaring DiaryMainQt
// by name alone also lets the window's header include this one without a circular include.
class DayViewQt;
class DiaryMainQt;
class DiaryTreeQt;
class EntryDetailsQt;
class OVButtonBoxQt;
class OVDayViewQt;
class OVGuideFormQt;
class OVMonthViewQt;
class OVNotifyBarQt;
class OVSearchFieldQt;
class OVWeekViewQt;
class OVWidgetMgrQt;
class OVWidgetQt;
class ProjectViewQt;
class SummaryPageQt;

// Every object belongs to its Qt parent, so the record owns nothing; the
// window keeps it for its whole life.  The window's tool strips, recent
// files, queries, scripts and views are filled at run time, not here.
class Ui_DiaryMainQt
{
public:
    // Builds the form on window, sets its texts, makes monthTab current and
    // connects the window's on_<object>_<signal> slots by name.  A window
    // that already has an object name keeps it.
    void setupUi(DiaryMainQt* window);
    // The texts of the window, actions, menus, tabs and tree headers.
    void retranslateUi(DiaryMainQt* window);

    // One QAction can sit in several menus and tool strips at once, so enabling, checking or
    // renaming it here changes it everywhere it is shown. Adding an action to a menu does not pass
    // ownership, which is why it needs a parent of its own.
    QAction* actionAbout = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionClose = nullptr;
    QAction* actionQuit = nullptr;
    QAction* actionObjectSpecs = nullptr;
    QAction* actionNew = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionCreateChild = nullptr;
    QAction* actionCreateSibling = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionPasteAs = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionApplication = nullptr;
    QAction* actionAlphabetical = nullptr;
    QAction* actionChronological = nullptr;
    QAction* actionDue = nullptr;
    QAction* actionPriority = nullptr;
    QAction* actionComplete = nullptr;
    QAction* actionFirstTask = nullptr;
    QAction* actionNextTask = nullptr;
    QAction* actionPreviousTask = nullptr;
    QAction* actionPostpone = nullptr;
    QAction* actionEdit = nullptr;
    QAction* actionPostponeDay = nullptr;
    QAction* actionOwnerDetails = nullptr;
    QAction* actionResources = nullptr;
    QAction* actionChangeUser = nullptr;
    QAction* actionStartSession = nullptr;
    QAction* actionStopSession = nullptr;
    QAction* actionGoToSession = nullptr;
    QAction* actionAdjustComplete = nullptr;
    QAction* actionCollapseTree = nullptr;
    QAction* actionCommandRun = nullptr;
    QAction* actionCommandSkip = nullptr;
    QAction* actionCommandRunAll = nullptr;
    QAction* actionCommandClear = nullptr;
    QAction* actionToolsWorkHours = nullptr;
    QAction* actionViewTree = nullptr;
    QAction* actionViewDay = nullptr;
    QAction* actionViewWeek = nullptr;
    QAction* actionCalNextDay = nullptr;
    QAction* actionCalPrevDay = nullptr;
    QAction* actionCalNextWeek = nullptr;
    QAction* actionCalPrevWeek = nullptr;
    QAction* actionCalNextMonth = nullptr;
    QAction* actionCalPrevMonth = nullptr;
    QAction* actionCalNextYear = nullptr;
    QAction* actionCalPrevYear = nullptr;
    QAction* actionCalGoDate = nullptr;
    QAction* actionCalToday = nullptr;
    QAction* actionViewMonth = nullptr;
    QAction* actionPreferences = nullptr;
    QAction* actionRecalculate = nullptr;
    QAction* actionPlanTime = nullptr;
    QAction* actionMovePlanUp = nullptr;
    QAction* actionMovePlanDown = nullptr;
    // The lock and clear actions share the endings Task, TaskAll, Day and All but are declared in
    // different orders, so pair them by name and not by position: actionLockTaskAll goes with
    // actionClearTaskAll.
    QAction* actionLockTask = nullptr;
    QAction* actionLockTaskAll = nullptr;
    QAction* actionLockDay = nullptr;
    QAction* actionLockAll = nullptr;
    QAction* actionClearTaskAll = nullptr;
    QAction* actionClearAll = nullptr;
    QAction* actionClearTask = nullptr;
    QAction* actionClearDay = nullptr;
    QAction* actionFirstPlan = nullptr;
    QAction* actionNextPlan = nullptr;
    QAction* actionPreviousPlan = nullptr;
    QAction* actionBaselineHours = nullptr;
    QAction* actionBaselineHoursDate = nullptr;
    QAction* actionTimesheet = nullptr;
    QAction* actionExportQuery = nullptr;
    QAction* actionManual = nullptr;
    QAction* actionRefresh = nullptr;
    QAction* actionSortDayTime = nullptr;
    QAction* actionSortDayType = nullptr;
    QAction* actionLockSession = nullptr;
    QAction* actionGlobalScripts = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionCloseTab = nullptr;
    QAction* actionFind = nullptr;
    QAction* actionCompleteSession = nullptr;
    QAction* actionCreateEntry = nullptr;
    QAction* actionAddTask = nullptr;
    QAction* actionAddAppointment = nullptr;
    QAction* actionAddJournal = nullptr;
    QAction* actionAddPerson = nullptr;
    QAction* actionAddAddress = nullptr;
    QAction* actionViewSummary = nullptr;
    QAction* actionExportTreeView = nullptr;
    QAction* actionSaveAs = nullptr;
    QAction* actionCompact = nullptr;
    QAction* actionImportTasks = nullptr;
    QAction* actionLink = nullptr;
    // Despite its name this is a QAction, not a QMenu, as is actionPlanMenu below. Menu calls such
    // as addAction do not exist on it.
    QAction* actionAppMenu = nullptr;
    QAction* actionDetails = nullptr;
    QAction* actionExportEntries = nullptr;
    // Underscores in an object name are part of the name when slots are matched. The slot for this
    // action's triggered signal is on_actionDay_View_Mode_triggered, and a changed underscore
    // would leave it unconnected while the code still compiled.
    QAction* actionDay_View_Mode = nullptr;
    QAction* actionViewJournal = nullptr;
    // A separate object from actionStopSession, so disabling or hiding one leaves the other as it
    // was. Code that tracks the session state has to update both.
    QAction* actionStopSessionDetails = nullptr;
    QAction* actionPlanMenu = nullptr;
    QAction* actionImportDiary = nullptr;

    OVWidgetMgrQt* centralwidget = nullptr;
    // A layout is not a widget and cannot own one. Widgets placed in it become children of the
    // widget it is installed on, so deleting a layout leaves them alive.
    QHBoxLayout* horizontalLayout = nullptr;
    OVWidgetQt* mainWidget = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QFrame* mainFrame = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    OVGuideFormQt* guideForm = nullptr;
    OVNotifyBarQt* notifyBar = nullptr;
    QSplitter* splitter = nullptr;
    QFrame* tabFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    // buttonBox, macroBox, activeBox and mButtonBox all have the same type, so the compiler will
    // not notice if one is used in place of another.
    OVButtonBoxQt* buttonBox = nullptr;
    OVButtonBoxQt* macroBox = nullptr;
    OVButtonBoxQt* activeBox = nullptr;
    // Compare mainTab's current widget with the page pointers below, such as weekTab, instead of
    // using a fixed index, which shifts when a page is inserted, removed or moved.
    QTabWidget* mainTab = nullptr;
    QWidget* projectTab = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    ProjectViewQt* projectPage = nullptr;
    QWidget* summaryTab = nullptr;
    QGridLayout* gridLayout = nullptr;
    SummaryPageQt* summaryPage = nullptr;
    QWidget* treeTab = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    DiaryTreeQt* treeView = nullptr;
    QWidget* dayTab = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    // Easily confused with dayView below, which is an OVDayViewQt and an unrelated member; this
    // one is a DayViewQt.
    DayViewQt* dayViewTree = nullptr;
    QWidget* journalTab = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    OVDayViewQt* dayView = nullptr;
    QWidget* weekTab = nullptr;
    QVBoxLayout* vboxLayout1 = nullptr;
    OVWeekViewQt* weekView = nullptr;
    QWidget* monthTab = nullptr;
    QVBoxLayout* vboxLayout2 = nullptr;
    OVMonthViewQt* monthView = nullptr;
    OVSearchFieldQt* searchField = nullptr;
    OVButtonBoxQt* mButtonBox = nullptr;
    QFrame* itemFrame = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    EntryDetailsQt* entryDisplay = nullptr;

    // Adding an existing QMenu to a menu bar or another menu does not pass ownership either. To
    // hide a menu's entry, hide its menuAction(), since the QMenu itself is only the popup.
    QMenuBar* menubar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuRecentFiles = nullptr;
    QMenu* menuExport = nullptr;
    QMenu* menuImport = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuView = nullptr;
    // The odd underscores here and in menuTas_k and menu_Calendar belong to the names. Renaming
    // one means changing each use and any slot matched by that name.
    QMenu* menu_Sort_By = nullptr;
    QMenu* menuSort_Day_By = nullptr;
    QMenu* menuPlanning = nullptr;
    QMenu* menuEntry = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuHelp = nullptr;
    QMenu* menuTas_k = nullptr;
    QMenu* menu_Calendar = nullptr;
    QMenu* menuQuery = nullptr;
    QMenu* menuScript = nullptr;
    QMenu* menuAdd = nullptr;
};

} // namespace Omvari
