// OVDBManagerQt: the main window over one open plan database, its update cycle and its hooks.
#pragma once

#include "LibDatabase/db/database/ovdbmanager.h"
#include "LibGui/base/ovundohistory.h"
#include "LibGui/qt/kernel/ovmainwindowqt.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>

class QCloseEvent;
class QMenu;
class QTreeWidget;

namespace Omvari {

class OVDatabase;
struct OVDBOpenOptions;
class OVDBClipboardQt;
class OVDBObject;
class OVDBScript;
class OVFormQt;
class OVIdList;
class OVLockFile;
class OVNotifyList;
class OVNotifyBarQt;
class OVNotifyListQt;
class OVSettingsQt;

// What a load of a plan file asks for, by name.  The defaults are the
// user's own open of a file: schema errors reported, not stopping it, a
// missing file asked about, another plan closed first.
struct OVDBLoadOptions
{
    // Errors in the plan's schemas are reported and the plan opens all the same.
    bool tolerateSchemaErrors = true;
    // A missing file is created (from the template the user picks) without a question.
    bool create = false;
    // Another plan already open is closed first (asking to save it); otherwise
    // the load leaves it open and does nothing.
    bool closeCurrent = true;

    // A new plan made at the path.
    static OVDBLoadOptions creating()
    {
        OVDBLoadOptions options;
        options.create = true;
        return options;
    }
};

// Every manager window of the process is in one chain, oldest first.  The
// update cycle merges external changes, recalculates, checks, autosaves and
// refreshes; it never runs while it already runs, while its own error box is
// open, or while it is paused.  It pauses while an entry editor is open (a
// count, so that two editors need two closes) and while the application is
// suspended; the two causes are kept apart, so that a switch to another
// program and back never lifts an editor's pause.  The window offers its
// plan's undo history to the quick tour; a closed plan offers nothing.
class OVDBManagerQt : public OVMainWindowQt, public OVDBManager, public OVUndoHistory
{
    Q_OBJECT

public:
    // The database is not owned and must outlive the window.
    OVDBManagerQt(OVDatabase* database, QWidget* parent = nullptr);
    ~OVDBManagerQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    void setSpecFileImport(const std::string& path);
    void setSpecFileExport(const std::string& path);
    const std::string& specFileImport() const;
    const std::string& specFileExport() const;

    // One run of the update cycle.
    int recalculate();
    // The cycle when a file is loaded, else an emptied notification list and a refresh.
    int update();
    int requestUpdate() override;
    int updateWindow() override;

    // The open plan's undo history, as the quick tour offers it; nothing
    // while an object of the plan is under edit.
    bool canUndo() const override;
    bool canRedo() const override;
    std::string undoText() const override;
    std::string redoText() const override;
    int undo() override;
    int redo() override;

    // An entry editor opened (true) or closed (false).  A save the program's
    // state asked for while editors were open runs once the last one closes.
    void setEditorOpen(bool open);
    // Whether an editor holds changes that only its Ok commits: an editor
    // window that said so, or an object of the plan under edit (a dialog that
    // edits it in place).  No save writes the plan meanwhile.
    bool isEditorOpen() const;
    // An editor is open, or the program is suspended: the cycle waits.
    bool isUpdatePaused() const;
    // Starts the cycle timer with interval (ms) and the 500 ms poll.
    void startTimers(int interval);
    int updateInterval() const;

    // --- Opening and creating plan files (ovdbmanagerfilesqt.cpp) -----------
    // Opens (or creates) the first file and starts the timers; OVErrC_okShutdown
    // when the user chose to quit in a prompt.
    int startUp(const std::string& path, int interval, const std::string& defaultName);
    int loadFile(const std::string& path, const OVDBLoadOptions& options = OVDBLoadOptions());
    int createFile(const std::string& path, bool tolerateSchemaErrors);
    // How openOrCreate opens a plan file; the options combine with |.
    enum OpenOption : unsigned {
        OpenExisting = 0,
        OpenCreates = 1, // a new plan file is made at path
        OpenClosesCurrent = 2, // the plan open now is closed first
        OpenUnattended = 4, // no window shows the plan (compiling it): nothing is asked that
                            // waits for a user, so the auto-save choice stays undecided
    };
    // An unattended open that leaves no plan open fails, naming the plan.
    int openOrCreate(const std::string& path, unsigned options);
    // The chosen template's path, or empty for none.
    int newFromTemplate(std::string& templatePath);
    // OVErrC_okCancel: the dialog or the close was dismissed; OVErrC_okFailed:
    // the plan could not be made there, as the user was told, and the plan
    // open before (if any) is open again.
    int newFile(const std::string& caption, const std::string& filter, const std::string& directory,
        bool closeCurrent);
    int openFile(const std::string& caption, const std::string& filter, bool closeCurrent);
    int addMenuAction(QMenu* menu, QObject* receiver, const char* slot);

    // --- Saving, exporting, importing and closing -----------------------------
    int saveDatabase(bool includeManualExternals);
    int save();
    int saveAndPush();
    // The new file is locked before it is written; the old lock and the
    // recent-file entry move only once the write succeeded.
    int saveAs();
    int exportAs();
    int importFile(
        const std::string& caption, const std::string& filter, bool askType, bool replaceByDefault);
    // The close prompt and the shutdown of the database; OVErrC_okCancel
    // when the user cancelled.  A failed save keeps the plan open and locked.
    int confirmClose();
    int closeWindow(bool closeLast, bool closeWidget);
    static int quit();
    // Without prompts: stops the worker and releases the lock, so that the
    // plan document can go.
    void releaseDatabase();

    static OVDBManagerQt* firstManager();
    OVDBManagerQt* nextManager() const;
    // The window that shows database; null when none does.
    static OVDBManagerQt* managerOf(const OVDatabase* database);

    OVDatabase* database() const;
    OVDBClipboardQt* getClipboard() const;
    OVNotifyListQt* getNotifyListQt() const;
    OVNotifyList* getNotifyList() const;
    OVLockFile* lockFile() const;

    // Hooks of the derived window; the base only answers OVErrC_ok.
    virtual int recalculated();
    virtual int addNotifications(OVNotifyList* list);
    virtual int notificationTriggered(int id);
    virtual int selectNotified(OVIdList* ids);
    virtual int notificationContext(QPoint point, int id);
    virtual int guiStarted();

    // The plan file's page, and the cloud page where the platform has a
    // cloud store (touch mode only), added to settings.
    static int showSettingsPages(OVSettingsQt* settings, OVDatabase* database, bool withCloud);

    // --- Notification routing and the schema command (ovdbmanagernotifyqt.cpp)
    int attachNotifyBar(OVNotifyBarQt* bar, const std::string& iconPath);
    int attachNotifyTree(QTreeWidget* tree, const std::string& iconPath);
    // Offers a save of a changed plan, then opens the schema dialog.
    int editSpecs();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // A close whose prompt was cancelled, or whose save failed, is refused.
    void closeEvent(QCloseEvent* event) override;
    // Runs a full write of the plan.  A failure is said with the disk that
    // refused it, the plan's or that of its companions, and what the user
    // can do (an automatic save says each failure once, until a save
    // succeeds), and answers OVErrC_okCancel: the plan stays open, with every
    // committed step kept for the next save.  A plan written whose backup or
    // recovery files the disk refused is said so, and answers OVErrC_ok.  A
    // fatal error, and one after the plan was written that is none of its
    // files' (a push), are answered as raised.
    // target: the file written when it is not the plan's own (Save As).
    // notSaid: where a failure that left the plan unwritten is handed back
    // instead of shown, for a question that says it.
    int writePlan(const std::function<int()>& write, bool automatic,
        const std::string& target = std::string(), std::string* notSaid = nullptr);

signals:
    void push_state_changed();
    void schema_changed();

public slots:
    void app_state_changed(Qt::ApplicationState state);
    void timer_expired();
    void recalc_timer_expired();
    void object_specs_applied();
    void do_update();
    void gui_started();
    void notify_selected(const Omvari::OVIdList& selected);
    void notify_triggered(int id);
    void notify_context(const QPoint& point, int id);

private:
    void connectTimers();
    void joinChain();
    // The save made when the program loses the focus, is hidden or suspended.
    void saveForState(Qt::ApplicationState state);
    // The save the program's state asked for while an editor was open.
    void runDueStateSave();
    void leaveChain();
    int runCycle();
    int askMissingFile(std::string& path, bool& create, std::string& templatePath,
        bool closeCurrent, bool& done, int& result);
    int lockOrAsk(const std::string& path);
    // The save of a close: a plan that cannot be written where it is may go
    // elsewhere with Save As, or close with its changes kept for its return.
    int saveForClose();
    int askKeepForReturn(const std::string& notSaved);
    // Every change of the plan as a committed step in its partial-change
    // file, which the close leaves for the plan's next open; anything that
    // stops it is said, and the plan stays open (OVErrC_okCancel).
    int keepChangesForReturn();
    // The questions of an open that failed; keptOpen: the plan open before
    // the file was tried is still open, and stays so unless the user
    // deletes the file.
    int openFailed(const std::string& path, bool tolerateSchemaErrors, bool keptOpen, int& result);
    // After an open that failed and left no plan open: another plan or a
    // new one, opened whole (OVErrC_okCancel in result: the failed open
    // stops), or Quit (OVErrC_okShutdown).
    int askAfterFailedOpen(const std::string& path, int& result);
    // The open of the plan at path, once it is locked and known to read.
    int openLocked(const std::string& path, const OVDBOpenOptions& asked, bool tolerateSchemaErrors,
        bool madeHere, int& result);
    // A plan whose file cannot be replaced opens all the same (or, found so
    // by an automatic save, stays open); the user is told why, once, and
    // nothing saves it behind the user's back while it is refused.
    void notePlanFileRefusal(bool atOpen, bool recovered);
    // The plan's read-only state where the window shows it, for as long as
    // its file is refused: a notice in the status bar, and the bar itself.
    void showReadOnlyState();
    // Says why a save failed or was not tried, or that the plan was written
    // without its backup (an automatic save says each text once, until a
    // save succeeds).
    void sayNotSaved(
        const std::string& text, const std::string& details, bool automatic, bool written = false);
    // Whether the folder of path refuses the new plan file (judged where a
    // link at path leads); if so the user
    // is told why and what to do, and nothing is made or closed.
    bool refusesNewPlan(const std::string& path);
    // Whether the plan open now stays open because path cannot be opened
    // at all (a folder, a file that is gone); if so the user is told why.
    bool keepsPlanForUnopenable(const std::string& path);
    // openOrCreate as the questions of the open are answered.
    int openOrCreateAsked(const std::string& path, unsigned options);
    int askAutoSave(bool created);
    // After an open that kept changes made on another plan apart from the
    // file at its name: says so, and opens the copy with them when asked.
    int askAboutKeptApart();
    // "Saving..." and the like, painted before the work starts.
    void showBusy(const std::string& message);
    int mergeAndRecalculate();
    int addCheckerNotifications();
    int checkSpecsAndQueries();
    int addScriptErrorNotification();
    // Runs work as a slot unless the cycle is busy; ticks that come while
    // the cycle or its error box runs are dropped, not stacked.
    int runGuarded(const std::function<int()>& work);
    // A failed save on a change of application state is shown, and the
    // program goes on with its changes in the partial-change file.
    void showStateError(int status);
    // The script editor on a copy of an object's faulty script; OK stores
    // it as one step "Edit Script".  The update cycle waits meanwhile.
    int editFaultyScript(int objectId, OVDBScript* script);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// How the form fields of an object's variables are made; the options combine with |.
enum OVVarFieldOption : unsigned {
    VarFieldPlain = 0,
    VarFieldFromParents = 1, // a variable is found on the object's parents too
    VarFieldPrivate = 2, // a private variable gets a field too
    VarFieldSystemValues = 4, // addObjectVarFields: system values get fields too
    VarFieldReadOnly = 8, // addObjectVarField: the field is read-only whatever the variable
    VarFieldNoChoices = 16, // addObjectVarField: a new text field offers no values of the plan
};
// Form fields of an object's variables, found and named by their tags;
// options are OVVarFieldOption values or'd together.
int addObjectVarField(OVDatabase* database, OVDBObject* object, unsigned options,
    const std::string& tag, const std::string& toolTip, OVFormQt* form);
int addObjectVarFields(OVDatabase* database, OVDBObject* object, unsigned options, OVFormQt* form);
// Stores an edited text in the variable's own form.  OVErrC_InvalidValue
// (nothing raised) with errorText when the object refuses it.
int setObjectVarText(const std::string& tag, const std::string& text, OVDBObject* object,
    bool includeParents, std::string& errorText);

} // namespace Omvari
