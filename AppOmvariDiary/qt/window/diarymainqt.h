// DiaryMainQt: the planner's main window over one open plan: start-up, wiring, details pane, close.
#pragma once

#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCloseEvent;
class QMenu;
class QTreeWidgetItem;

namespace Omvari {

class Diary;
class DiaryActionParam;
class DiaryDisplay;
class DiaryFunctions;
class DiaryQtData;
class OVActionMapperQt;
class OVCalendarMgrQt;
class OVDate;
class OVIdList;
class OVIdSeq;
class OVProcessMgr;
struct OVProgramEnd;
class TimesheetQt;
class Ui_DiaryMainQt;
template <class T> class OVPtrArray;

// One window per plan document, which it shows but never deletes: the
// process-wide plan list owns every document, so a plan outlives its
// window.  The window is the plan's database manager (files, update cycle)
// and its action manager (named commands) at once.
class DiaryMainQt : public OVDBManagerQt, public DiaryActionMgr
{
    Q_OBJECT

public:
    // How createMainWindow starts the application; the options combine with |.
    enum StartOption : unsigned {
        StartCompile = 1, // the plan file is loaded without showing or starting the window
        StartRun = 2, // the window runs once the plan is open, else the start ends there
        StartProject = 4, // the project application
    };
    // The application's start: a plan document in the process-wide list, a
    // window on it handed back in window before anything can fail, then the
    // plan file opened; options are StartOption values or'd together.
    // OVErrC_okShutdown when the program is to end quietly (compile mode, a
    // quit at an opening prompt, StartRun not given).
    static int createMainWindow(const std::string& planFile, const std::string& specFileImport,
        const std::string& specFileExport, unsigned options, const std::string& startupUser,
        DiaryFunctions* functions, DiaryMainQt** window);
    // However the event loop ended: every window lets its plan go (worker
    // stopped, lock released), the windows are deleted, the plans' threads
    // stop and the plans are deleted, in that order.
    static void closeMainWindows();
    // A request to end (a logout) is Quit without questions
    // (OVQuestionsQt::endQuestions): each window's Timesheet hours submitted
    // where they can be, its session stopped and kept, its plan saved or its
    // changes kept for its return; the event loop ends whatever fails.
    static void quitWithoutQuestions();
    // The plan documents of the process, owned.
    static OVPtrArray<Diary>& planDocuments();

    DiaryMainQt(Diary* diary, DiaryFunctions* functions, bool project, QWidget* parent = nullptr);
    ~DiaryMainQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Unsubmitted timesheet changes submitted or dropped; OVErrC_okCancel
    // when the user kept them.
    int confirmTimesheet();
    // The weekly timesheet page, shown in a tab of its own when opened.
    TimesheetQt* timesheet() const;
    // A pane counts as shown when it is wider than 100 pixels.
    bool isDetailsShown() const;
    bool isTabsShown() const;
    // Shows the details beside the tabs (a window narrower than 1000 pixels
    // gives them the whole width) or gives the tabs the whole width.
    int showDetails(bool show, bool close);
    // The running session's time and title on the session button.
    int showSessionTime();

    // The first display once the plan is open, then the refresh of the
    // current page and the calendar views; safe before a plan is loaded.
    int showWindow() override;
    int updateWindow() override;
    // The sort actions checked as the plan's orders are; other orders check none.
    void syncSortChecks();
    // Resources and the user change in the project kind, the owner in the diary kind.
    void showKindActions();

    // Runs the action's name with a record built from the window's state;
    // overrides (may be null) replace all of it but the prompter.
    int runAction(QAction* action, bool update, const DiaryActionParam* overrides);
    // The quick tour's undo and redo: the commands of the Edit menu, which
    // keep the dates shown and have the plan recalculated.
    int undo() override;
    int redo() override;
    // The plan's, unless they wait (historyWaitsFor).
    bool canUndo() const override;
    bool canRedo() const override;
    // Why Undo and Redo wait: the Timesheet holds hours not yet submitted, whichever page is
    // shown, and a step of the plan could take away the entry they were typed for.  Empty when
    // they take the plan's steps.
    std::string historyWaitsFor() const;
    // Undo or Redo from a command no menu item reaches: refused, with the reason, as the menu's.
    int undoFromCommand(bool redo);
    void fillParam(DiaryActionParam& param) override;
    // Enables or disables the actions, each refusal's reason in its tips.
    void refreshActions();
    // Undo and Redo say which step they take.
    void nameUndoSteps();
    // Undo and Redo as the plan's history stands, whatever recorded the step.
    void followHistory();
    // Which buttons the bars show on the current tab.
    bool isActionShown(QAction* action) override;
    void buildContextMenu(QMenu& menu);
    // On the tree tab the selection becomes whole entries.
    int selectWholeEntries();
    // A link in progress made from its source to the current entry.
    int completeLink();

    // The entries highlighted, in the order their view shows them: what an action over several
    // rows takes.
    const OVIdList& selection() const;
    // The entry a one-row action takes, the details pane shows and a link goes to; (-1, -1)
    // when nothing is selected.
    OVIdSeq currentEntry() const;
    // Whether the action takes the current entry alone, however many rows are highlighted.
    bool takesCurrentEntry(const QAction* action) const;
    int linkFromId() const;
    void setLinkFromId(int id);
    double splitterPercentage() const;

    // Records the action names behind the form's actions and connects the
    // plain named ones to action_called().
    void registerActions();

    DiaryQtData* getQtData() const;
    OVActionMapperQt* getActionMapper() const;
    const Ui_DiaryMainQt& form() const;

    // --- The manager's recalculation and notification hooks (diarymainqtnotify.cpp)
    // The calendar refilled only when the plan or its calendar checker changed.
    int recalculated() override;
    // The plan's entries' notifications, after the checker's.
    int addNotifications(OVNotifyList* list) override;
    // The entry selected and opened in the editor, then one update; a
    // negative id does nothing.
    int notificationTriggered(int id) override;
    // The notified entries become the selection.
    int selectNotified(OVIdList* ids) override;
    // The alert's Options: the entry's context menu at point (in this
    // window's coordinates), as a right click on the entry gives it; nothing
    // for an id that is no entry.
    int notificationContext(QPoint point, int id) override;
    // Drives the day, week and month views and owns the calendar they show.
    OVCalendarMgrQt* getCalendarMgr() const;

signals:
    void refresh_display();

public slots:
    void show_active();
    void quit_selected();
    void action_called();

    void selected_id(int id);
    void selected_id_seq(int id, int sequence);
    void selected_ids(const Omvari::OVIdList& selected);
    // A list of entries outside the tree whose highlight the keys moved.
    void highlight_moved(const Omvari::OVIdList& highlighted);
    void id_context(int id, const QPoint& point, QWidget* widget);
    void date_selected(const Omvari::OVDate& date);
    void date_changed();
    void edit_id_seq(const Omvari::OVIdList& selected);
    void edited_id(int id);
    void create_child_id(int id);
    void display_selected();
    void treeView_selectionChanged();
    void do_refresh();
    void do_redisplay();
    void do_recalc();
    void do_update_toolbar();
    void schema_applied();
    void search_done();
    void close_details();
    void close_timesheet();
    void splitter_adjusted();
    void sidebar_toggled();
    void show_help();
    void go_date();
    void do_search();
    void tree_sort_menu();
    void day_sort_menu();

    void new_selected();
    void recent_selected();
    void open_selected();
    void save_selected();
    void saveas_selected();
    void import_selected();
    void export_selected();
    void about_selected();
    void manual_selected();
    void preferences_selected();

    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionPasteAs_triggered();
    void on_actionDelete_triggered();
    void on_actionCreateChild_triggered();
    void on_actionCreateSibling_triggered();
    void on_actionEdit_triggered();
    void on_actionComplete_triggered();
    void on_actionStartSession_triggered();
    void on_actionMovePlanDown_triggered();
    void on_actionCommandRun_triggered();
    void on_actionCommandRunAll_triggered();
    void on_actionCommandSkip_triggered();
    void on_actionCommandClear_triggered();
    void on_actionApplication_triggered();
    void on_actionAlphabetical_triggered();
    void on_actionChronological_triggered();
    void on_actionDue_triggered();
    void on_actionPriority_triggered();
    void on_actionSortDayTime_triggered();
    void on_actionSortDayType_triggered();
    void on_actionPostpone_triggered();
    void on_actionPlanMenu_triggered();
    void on_actionObjectSpecs_triggered();
    void on_actionGlobalScripts_triggered();
    void on_actionOwnerDetails_triggered();
    void on_actionResources_triggered();
    void on_actionChangeUser_triggered();
    void on_actionToolsWorkHours_triggered();
    void on_actionTimesheet_triggered();
    void on_mainTab_currentChanged(int index);
    void on_treeView_itemActivated(QTreeWidgetItem* item, int column);
    void on_treeView_customContextMenuRequested(const QPoint& point);
    void on_dayViewTree_customContextMenuRequested(const QPoint& point);
    // The application menu and the commands no menu item reaches (diarymainqtfile.cpp)
    void appButton_pressed();
    void undo_selected();
    void redo_selected();
    void import_tasks();
    void query_menu();
    void query_triggered(bool checked);
    void run_script(bool checked);

    // --- Commands that change entries: the screen side of the manager's actions, the entry
    // commands, the edit queue and the programs of entries.
public:
    int doViewAction(const std::string& action, OVActionParam* param, int entryId, int sequence,
        bool isLast, bool& stop) override;
    // Starts the program with its arguments as they are, never through a
    // shell, and watches it: a command's program that fails, at its start or
    // when it ends, is named in its task's details.
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    // Opens the entry editor on the first queued entry, taken out of the queue.
    int editNext(bool isNew);
    // The create-entry dialog for a type letter (-1: any) under a parent (-1: the top).
    int createEntry(int type, int parentId);
    // The entries waiting for the editor.
    const OVIdList& pendingEdit() const;

public slots:
    void edit_completed(int result);
    void do_link();
    // Skips the commands that the details' note names, each as Skip Command does.
    void skip_held_back();

private:
    // One run of a view action: what doViewAction was given, with the
    // calendar and the user it runs for.
    struct ViewCall;
    using ViewHandler = int (*)(DiaryMainQt& window, ViewCall& call);
    using ViewTable = std::map<std::string, ViewHandler>;
    // The builders of the view actions' rows, one a concept.
    struct ViewRows;
    // The view actions by name, built once.
    static const ViewTable& viewActions();
    int exportTree(const DiaryActionParam& param);
    // A program that a command line started, of the plan file, ended.
    void programEnded(
        const std::string& file, const RunningCommand& command, const OVProgramEnd& end);
    // Completes the tasks whose completion waited for their commands' programs, but those
    // whose program failed.
    int completeAfterPrograms();
    // Moves the calendar to the date on the calendar pages, then selects the item.
    int goToItem(int id, int sequence, const OVDate& date);
    int collapseToSelection();
    int closeCurrentTab();
    // The current entry alone; empty when nothing is selected.
    OVIdList currentOnly() const;
    // The pairs of rows with the current entry's first, the others in their order.
    OVIdList currentFirst(const OVIdList& rows) const;
    // The whole entries of the selection in the order shown, each highlighted subtree once:
    // an entry under another highlighted one travels inside it.
    std::vector<int> selectedSubtrees() const;
    // Runs the command with the selection narrowed to the current entry.
    int runNarrowed(QAction* action);
    // Create Child or Create Sibling on the current entry: the rows
    // open in the tree stay open, and a new entry ends selected and in view
    // under its parent, opened.
    int createBeside(QAction* action, bool sibling);
    // The narrowed command, then the details pane's command selection cleared.
    int runCommandAction(QAction* action, bool clearCommand);
    // Whether a selected entry has a command that has not run yet.
    bool hasCommandsToRun() const;
    // The details pane closed when it leaves the views less than 100 pixels.
    int closeCrowdingDetails();
    // The worker of a plan put in the window started, and its first recalculation asked for.
    int startPlanWorker();

protected:
    // A step that fails or is cancelled keeps the window open with its plan.
    void closeEvent(QCloseEvent* event) override;

private:
    void initWindow();
    void connectViews();
    // The calendar emptied and filled from the plan, repeating entries up to
    // the end of the period shown (or a year from now, when that is later).
    int fillCalendar();
    // The calendar filled again when the period shown now ends beyond the
    // occurrences of its last fill.
    int fillCalendarAhead();
    int closeSteps(QCloseEvent* event);
    void buildButtonBars();
    // The first run's greeting of a new plan, which marks the plan set up
    // however it closed; the owner it names becomes the current user.
    int showWelcome();
    // The remembered page, else the tree page, made current at the first display.
    int selectFirstPage();
    // A plan shown for the first time, at start-up or made by File, New, is
    // greeted on the tree page.
    int greetNewPlan();
    int installNotifySchemes();
    int refreshTimesheetTab();
    // The window's context for an action; the prompter may be null.  The selection is the
    // current entry alone where currentOnly (an action that takes it, takesCurrentEntry), else
    // every entry highlighted, in the order they were last taken in: what the commands'
    // availability reads.
    void makeParam(DiaryActionParam& param, bool withPrompter, bool currentOnly = false);
    // The context of an action about to run, with a prompter.  Every action over the selected
    // rows takes them here, so that each takes them in the order the list they were chosen in
    // shows them at that moment (orderSelectionAsChosen).
    int makeRunParam(DiaryActionParam& param, bool currentOnly = false);
    // The actions that take the current entry alone (takesCurrentEntry).
    std::vector<QAction*> currentEntryActions() const;
    // The availability of the actions that take the current entry, after it moved alone.
    void refreshCurrentActions();
    // One action enabled or disabled for the context, its refusal's reason in its tip.
    void refreshAction(QAction& action, DiaryActionParam& param);
    // The Details action and the bars' buttons as the actions stand.
    void refreshBars();
    int fillCurrentPage();
    // What showing the page fills: the tree, the Day list, the Summary or the project report;
    // other pages have nothing to fill.
    int fillPage(QWidget* page);
    // The one way the selection changes: the views' highlights, the commands' availability and
    // the details pane follow it in the same step, shown or hidden, so that the pane always
    // shows the entry that its buttons and the window's entry commands act on.
    // current is the entry among selected that one-row actions take (the first pair when it is
    // (-1, -1) or not among them); chosenIn is the list the rows were chosen in (listIn), null
    // where the program chose them.
    int setSelection(const OVIdList& selected, const OVIdSeq& current, QWidget* chosenIn);
    // The current entry moved alone (Ctrl and an arrow): the details pane and the actions that
    // take it follow, at a cost that does not grow with the rows highlighted.
    int followCurrent(const OVIdSeq& current);
    // The details pane pointed at the current entry when the plan still holds it (none
    // otherwise) and loaded; every refresh ends here too.
    int showSelectedDetails();
    // The selection's ancestors opened in the tree; unless keepOpen, the rows
    // the tree opened by itself for an earlier selection close first.
    void expandToSelection(bool keepOpen);
    // selected_ids' work; keepOpen as for expandToSelection, chosenIn as for setSelection.
    int selectIds(const OVIdList& selected, bool keepOpen, const OVIdSeq& current,
        QWidget* chosenIn = nullptr);
    // The highlight of a list (listIn), moved by keys or a drag, becomes the window's selection
    // (current the list's current row) without completing a link, which only a click or Return
    // does; moved outside the tree, the tree opens to it at its next fill.
    int followHighlight(const OVIdList& highlighted, const OVIdSeq& current, QWidget* list);
    // The selection in the order the list it was chosen in shows its rows now, that list
    // brought up to date first when its page is not on the screen: a sort, an Undo, a
    // recalculation or another day may have moved the rows since they were highlighted, and
    // the page on the screen may lack some of them or order them otherwise.  Rows the list
    // no longer holds (or a list closed since) keep the order they were last taken in.
    int orderSelectionAsChosen();
    // The list a selection from view was chosen in: the tree, the Day list, the Summary's list
    // or a results page; null for any other sender (a calendar, the timesheet), which chooses
    // one entry.
    QWidget* listIn(QObject* view) const;
    // The page that shows the list.
    QWidget* pageOf(QWidget* list) const;
    // The current entry of the view that sent a selection; (-1, -1) for any other sender, whose
    // selection's first pair is its current entry.
    OVIdSeq currentIn(const QObject* view) const;
    // A selection made outside the tree shows there at once, the current entry's row
    // the current one, so that the row the user sees is the one a command takes.
    int showSelectionInTree();
    // After a command that may have committed a step: a changed plan is
    // recalculated promptly, then one update cycle shows it in every view.
    int showChanges(int changesBefore);
    void runContextMenu(QWidget* parent, const QPoint& global);
    int setSortOrder(bool tree, int order);

    std::unique_ptr<Ui_DiaryMainQt> ui; // the form; its objects are the window's Qt children
    Diary* m_diary; // the plan shown; not owned
    std::unique_ptr<DiaryDisplay> m_diaryDisplay; // entry texts, pages and calendar contents
    DiaryFunctions* m_functions; // the product's hooks; not owned
    std::unique_ptr<OVCalendarMgrQt> m_calendarMgr; // drives the day, week and month views
    std::unique_ptr<DiaryQtData> m_qtData; // icons, colours, kind and users
    std::unique_ptr<OVProcessMgr> m_processMgr; // runs the commands of entries
    std::unique_ptr<OVActionMapperQt> m_qtActions; // action names of the form's actions
    std::unique_ptr<TimesheetQt> m_timesheet; // the weekly timesheet page

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
