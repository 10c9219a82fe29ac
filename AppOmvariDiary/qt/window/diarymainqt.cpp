// DiaryMainQt: start-up, construction and wiring, the session display, the details pane and the
// window's close, quit, dump and teardown.
#include "AppOmvariDiary/qt/window/diarymainqt.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/projectviewqt.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/help/ovguideformqt.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibObject/object/ovidlist.h"
#include "LibProcess/process/ovprocess.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <vector>

namespace Omvari {

namespace {

constexpr int cyclePeriod = 20000; // ms between update cycles
constexpr int activeInterval = 1000; // ms between session displays
constexpr int narrowWindow = 1000; // narrower windows show the details alone
constexpr int shownPane = 100; // a pane at most this wide counts as hidden
const char* const splitterTag = "SplitterPercentage";
const char* const detailsTag = "DetailsView";

// Before the main entry; emptied by closeMainWindows while Qt still runs.
OVPtrArray<Diary> documents(true);

} // namespace

// The list itself is handed out, not a copy, so a plan that a caller adds here is also stopped and
// cleared by closeMainWindows.
OVPtrArray<Diary>& DiaryMainQt::planDocuments()
{
    return documents;
}

// The status tells the caller whether to go on: OVErrC_ok comes back only when the plan opened and
// StartRun was asked for, and OVErrC_okShutdown means the work is done and no event loop is
// wanted. Errors come back as they are. The plan joins the documents list before anything can
// fail, so closeMainWindows clears it whatever the outcome.
int DiaryMainQt::createMainWindow(const std::string& planFile, const std::string& specFileImport,
    const std::string& specFileExport, unsigned options, const std::string& startupUser,
    DiaryFunctions* functions, DiaryMainQt** window)
{
    const bool project = options & StartProject;
    // Set before the window is made, as initWindow asks Diary::isProject() to decide whether the
    // project tab stays.
    Diary::setProject(project);
    auto* plan = new Diary();
    documents.add(plan);
    OVParam* param = OVParam::instance();
    // Only an empty setting gets the default, so a value the user has chosen survives each start.
    if (param->systemValue(DiaryKeyword::ReminderTime).empty())
        OV_CHECK(param->setSystemValue(DiaryKeyword::ReminderTime, "15"));

    auto* made = new DiaryMainQt(plan, functions, project);
    // Handed out before the plan is opened, so the caller holds the window even when a later step
    // returns an error or a shutdown.
    if (window)
        *window = made;
    // An accepted close deletes the window, and pointers to it, the one given through the window
    // argument included, die with it. The plan belongs to the documents list and lives on.
    // closeEvent relies on ignore() to prevent the deletion.
    made->setAttribute(Qt::WA_DeleteOnClose);
    made->setSpecFileImport(specFileImport);
    made->setSpecFileExport(specFileExport);
    if (!startupUser.empty())
        made->m_qtData->setStartupUser(startupUser);

    // A compile run opens the plan unattended and never reaches startUp. A failed open is passed
    // to the delayed error handlers; only when these fail too does the caller get an error,
    // otherwise the run ends with OVErrC_okShutdown.
    if (options & StartCompile) {
        if (isError(made->openOrCreate(planFile, OpenUnattended))) {
            OV_TRACE();
            const int handled = OVError::instance()->notifyDelayedHandlers(false);
            if (isError(handled))
                return handled;
        }
        return OVErrC_okShutdown;
    }
    const int status = made->startUp(planFile, cyclePeriod, made->m_qtData->getProductName());
    if (isError(status))
        return OV_TRACE();
    // Some statuses are neither an error nor OVErrC_ok. They mean that the start did not go
    // through, so the program ends without reporting a failure.
    if (status != OVErrC_ok)
        return OVErrC_okShutdown;
    return (options & StartRun) ? OVErrC_ok : OVErrC_okShutdown;
}

// The order matters: databases are released, then windows deleted, then background threads
// stopped, and only then are the plans cleared. A window's destructor still calls into its plan,
// so the plans have to outlast every window.
void DiaryMainQt::closeMainWindows()
{
    // The windows are collected first, because the second loop deletes them and nextManager()
    // could not be asked of a window already gone.
    std::vector<OVDBManagerQt*> windows;
    for (OVDBManagerQt* window = OVDBManagerQt::firstManager(); window;
         window = window->nextManager())
        windows.push_back(window);
    // Each window lets go of its database before the first one is deleted, so no window is
    // destroyed while another still holds on.
    for (OVDBManagerQt* window : windows)
        window->releaseDatabase();
    for (OVDBManagerQt* window : windows)
        delete window;
    // No thread may still be working on a plan when clear() drops it from the list.
    for (int i = 0; i < documents.count(); ++i)
        documents[i]->stopBackgroundThread();
    documents.clear();
}

DiaryMainQt::DiaryMainQt(Diary* diary, DiaryFunctions* functions, bool project, QWidget* parent)
    : OVDBManagerQt(diary, parent)
    , DiaryActionMgr(diary)
    , ui(std::make_unique<Ui_DiaryMainQt>())
    , m_diary(diary)
    , m_diaryDisplay(std::make_unique<DiaryDisplay>(diary))
    , m_functions(functions)
    , m_calendarMgr(std::make_unique<OVCalendarMgrQt>())
    , m_qtData(std::make_unique<DiaryQtData>(project, functions))
    , m_processMgr(std::make_unique<OVProcessMgr>())
    , m_qtActions(std::make_unique<OVActionMapperQt>())
    , m_timesheet(std::make_unique<TimesheetQt>())
    , impl(std::make_unique<Impl>())
{
    // m_qtData is already built here, since all members are initialised before the body runs. The
    // sheet keeps a plain pointer to it and to the plan and owns neither.
    m_timesheet->setDiary(diary, m_qtData.get());
    ui->setupUi(this);
    initWindow();
    // The callback holds a bare pointer to this window, and the plan can outlive the window, so
    // the destructor has to take the watch off again.
    if (diary)
        diary->setHistoryWatch([this] { followHistory(); });
}

// The members go in reverse order of declaration: the private record first,
// the display last, then the two bases; the plan stays.  A page that leaves
// the tab bar as its owner goes (the timesheet, then the form's pages) makes
// the bar pick another page, and the page-change slot would refresh a window
// whose members are already gone: the bar's signals stop reaching it first.
DiaryMainQt::~DiaryMainQt()
{
    // Without this, the next history change in the surviving plan would call followHistory on a
    // deleted window.
    if (m_diary)
        m_diary->setHistoryWatch(nullptr);
    disconnect(ui->mainTab, nullptr, this, nullptr);
}

// Runs once from the constructor, after setupUi, as it reaches straight into the form's widgets.
// The signals are connected before the calendar views are added and refreshed, so whatever these
// send while filling already finds its slot.
void DiaryMainQt::initWindow()
{
    ui->buttonBox->hide();
    // The display made itself the process-wide one when there was none.
    impl->m_selected.clear();
    impl->m_pendingEdit.clear();
    impl->m_calendarUpdateCount = -1;
    // The share of the splitter's width that goes to the tabs when the details stand beside them;
    // showDetails multiplies by it and closeEvent stores it.
    impl->m_splitterPercentage = 0.65;
    impl->m_detailsView = true;
    impl->m_linkFromId = -1;
    m_calendarMgr->calendar()->clear(true);
    m_calendarMgr->resetToday();
    m_qtData->loadIcons();
    impl->m_calcIcon = QIcon(":/images/32/Calculate.png");
    impl->m_calcDoneIcon = QIcon(":/images/32/CalculateDone.png");
    connectViews();
    impl->m_activeTimer.start(activeInterval);
    m_calendarMgr->addView(ui->dayView);
    m_calendarMgr->addView(ui->weekView);
    m_calendarMgr->addView(ui->monthView);
    m_calendarMgr->refreshViews();
    registerActions();
    ui->menuPlanning->menuAction()->setVisible(false);
    for (QAction* action : { ui->actionCommandRun, ui->actionCommandSkip, ui->actionCommandRunAll,
             ui->actionCommandClear })
        action->setVisible(false);
    for (OVButtonBoxQt* bar : { ui->mButtonBox, ui->macroBox, ui->activeBox })
        bar->setOptions(OVButtonBoxQt::HideWhenEmpty | OVButtonBoxQt::ShowWhenFull);
    showDetails(false, false);
    ui->notifyBar->hide();
    ui->guideForm->hide();
    ui->searchField->hide();
    // indexOf gives -1 when the tab is not in the bar, hence the test. removeTab takes the page
    // out of the bar without deleting it, so the form's pointers to it and its children stay
    // usable.
    if (!Diary::isProject() && ui->mainTab->indexOf(ui->projectTab) >= 0)
        ui->mainTab->removeTab(ui->mainTab->indexOf(ui->projectTab));
}

// Most connections are direct, so the slot has finished when the sender goes on. The queued ones
// run later from the event loop, for work that should not happen while the sender is still in the
// middle of its own.
void DiaryMainQt::connectViews()
{
    const auto queued = Qt::QueuedConnection;
    connect(m_timesheet.get(), &TimesheetQt::idSelected, this, &DiaryMainQt::selected_id);
    // Shares its slot with the plan's history watch, since unsubmitted hours in the sheet bear on
    // Undo and Redo just as the plan's own history does.
    connect(m_timesheet.get(), &TimesheetQt::edited, this, &DiaryMainQt::followHistory);
    connect(m_calendarMgr.get(), &OVCalendarMgrQt::selectId, this, &DiaryMainQt::selected_id_seq);
    connect(m_calendarMgr.get(), &OVCalendarMgrQt::contextId, this, &DiaryMainQt::id_context);
    connect(m_calendarMgr.get(), &OVCalendarMgrQt::dateSelected, this, &DiaryMainQt::date_selected);
    connect(m_calendarMgr.get(), &OVCalendarMgrQt::dateChanged, this, &DiaryMainQt::date_changed);
    connect(ui->dayViewTree, &DayViewQt::id_selected, this, &DiaryMainQt::selected_ids);
    connect(ui->entryDisplay, &EntryDetailsQt::id_selected, this, &DiaryMainQt::selected_ids);
    connect(ui->dayViewTree, &DayViewQt::id_triggered, this, &DiaryMainQt::edit_id_seq);
    connect(ui->dayViewTree, &DayViewQt::displaySelected, this, &DiaryMainQt::display_selected);
    connect(ui->treeView, &DiaryTreeQt::idSelected, this, &DiaryMainQt::treeView_selectionChanged);
    // The highlight moved by keys or a drag: the window's entry goes with it at once, so that
    // the next key's command takes it.
    connect(ui->treeView, &DiaryTreeQt::selectionMoved, this, [this] {
        OV_SLOT({
            return followHighlight(
                ui->treeView->m_selected, ui->treeView->currentEntry(), ui->treeView);
        });
    });
    connect(ui->treeView, &DiaryTreeQt::currentMoved, this,
        [this] { OV_SLOT({ return followCurrent(ui->treeView->currentEntry()); }); });
    connect(ui->dayViewTree, &DayViewQt::id_moved, this, &DiaryMainQt::highlight_moved);
    connect(ui->summaryPage, &SummaryPageQt::highlight_moved, this, &DiaryMainQt::highlight_moved);
    connect(ui->treeView, &DiaryTreeQt::displaySelected, this, &DiaryMainQt::display_selected);
    // The window listens to its own signal: emitting refresh_display returns at once and
    // do_refresh follows from the event loop. The summary page's refresh is forwarded into this
    // signal and is thereby deferred too.
    connect(this, &DiaryMainQt::refresh_display, this, &DiaryMainQt::do_refresh, queued);
    connect(ui->treeView, &DiaryTreeQt::refreshDisplay, this, &DiaryMainQt::do_redisplay, queued);
    connect(this, &OVDBManagerQt::schema_changed, this, &DiaryMainQt::schema_applied);
    // Queued, so the code that finds a recalculation necessary completes its change before
    // do_recalc starts.
    connect(m_diary->getRecalculateMgr(), &RecalculateMgr::recalculate_needed, this,
        &DiaryMainQt::do_recalc, queued);
    connect(ui->summaryPage, &SummaryPageQt::selected, this, &DiaryMainQt::selected_ids);
    connect(
        ui->summaryPage, &SummaryPageQt::display_selected, this, &DiaryMainQt::display_selected);
    connect(ui->summaryPage, &SummaryPageQt::context_menu, this, &DiaryMainQt::id_context);
    connect(ui->summaryPage, &SummaryPageQt::refresh, this, &DiaryMainQt::refresh_display);
    connect(ui->summaryPage, &SummaryPageQt::create_child_id, this, &DiaryMainQt::create_child_id);
    connect(ui->summaryPage, &SummaryPageQt::edit, this, &DiaryMainQt::edited_id);
    connect(ui->searchField, &OVSearchFieldQt::select_id, this, &DiaryMainQt::selected_id);
    connect(ui->projectPage, &ProjectViewQt::selectId, this, &DiaryMainQt::selected_id);
    connect(ui->searchField, &OVSearchFieldQt::search_done, this, &DiaryMainQt::search_done);
    // The same slot as the tree's refreshDisplay but not queued: the redisplay is over when the
    // details pane's emit returns.
    connect(
        ui->entryDisplay, &EntryDetailsQt::update_display_needed, this, &DiaryMainQt::do_redisplay);
    connect(ui->entryDisplay, &EntryDetailsQt::update_toolbar_needed, this,
        &DiaryMainQt::do_update_toolbar);
    connect(ui->entryDisplay, &EntryDetailsQt::close_details, this, &DiaryMainQt::close_details);
    // The note on commands held back runs them at the user's own request.
    connect(ui->entryDisplay, &EntryDetailsQt::run_commands_requested, this,
        &DiaryMainQt::on_actionCommandRunAll_triggered);
    connect(ui->entryDisplay, &EntryDetailsQt::skip_commands_requested, this,
        &DiaryMainQt::skip_held_back);
    connect(ui->splitter, &QSplitter::splitterMoved, this, &DiaryMainQt::splitter_adjusted);
    // These slots are named as text and looked up at run time. After renaming one, a forgotten
    // entry here still compiles; Qt only prints a warning and the action does nothing. The slots
    // may leave out the bool that triggered sends.
    const std::pair<QAction*, const char*> ownSlots[] = { { ui->actionNew, SLOT(new_selected()) },
        { ui->actionOpen, SLOT(open_selected()) }, { ui->actionSave, SLOT(save_selected()) },
        { ui->actionSaveAs, SLOT(saveas_selected()) },
        { ui->actionImportDiary, SLOT(import_selected()) },
        { ui->actionExportEntries, SLOT(export_selected()) },
        { ui->actionQuit, SLOT(quit_selected()) },
        // One window holds one plan: closing the plan is closing its window,
        // with the questions of a close.
        { ui->actionClose, SLOT(close()) }, { ui->actionAbout, SLOT(about_selected()) },
        { ui->actionManual, SLOT(manual_selected()) },
        { ui->actionPreferences, SLOT(preferences_selected()) } };
    for (const auto& [action, slot] : ownSlots)
        connect(action, SIGNAL(triggered(bool)), this, slot);
    connect(m_timesheet.get(), &TimesheetQt::closed, this, &DiaryMainQt::close_timesheet);
    // With the timer at 1000 ms this drives the running session's clock, so show_active should
    // stay cheap.
    connect(&impl->m_activeTimer, &QTimer::timeout, this, &DiaryMainQt::show_active, queued);
}

std::ostream& DiaryMainQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryMainQt", os, indent);
    d.addObject("m_diaryDisplay", m_diaryDisplay.get());
    d.addObject("impl->m_selected", impl->m_selected);
    d.addObject("impl->m_pendingEdit", impl->m_pendingEdit);
    OV_DUMP(d, impl->m_calendarUpdateCount);
    d.add("impl->m_calendarHorizon", impl->m_calendarHorizon);
    d.addObject("m_qtData", m_qtData.get());
    d.addObject("m_processMgr", m_processMgr.get());
    d.addObject("m_qtActions", m_qtActions.get());
    d.base<OVDBManagerQt>(*this);
    return d.base<DiaryActionMgr>(*this);
}

DiaryQtData* DiaryMainQt::getQtData() const
{
    return m_qtData.get();
}

OVActionMapperQt* DiaryMainQt::getActionMapper() const
{
    return m_qtActions.get();
}

const Ui_DiaryMainQt& DiaryMainQt::form() const
{
    return *ui;
}

void DiaryMainQt::show_active()
{
    OV_SLOT({
        OV_CHECK(showSessionTime());
        return OVErrC_ok;
    });
}

// Called once a second, so having no session button or no running session is the ordinary case and
// returns OVErrC_ok without touching anything.
int DiaryMainQt::showSessionTime()
{
    DiaryEntry* entry = m_diary->getSessionEntry();
    if (!impl->m_sessionButton || !entry)
        return OVErrC_ok;
    // Brings the session up to now before its slot is read; otherwise the button would show the
    // duration of an earlier update.
    OV_CHECK(m_diary->updateSession());
    const OVDateSlot& session = entry->getSpent()->getCurrentSession().getSlot();
    // Cut to the bar's width with an ellipsis, not clipped mid-word; a long
    // title costs no more each second than what shows of it.
    setElidedText(impl->m_sessionButton,
        QString::fromStdString(
            "[" + session.getDuration().toText(true) + "] " + entry->getProps()->getTitle()));
    return OVErrC_ok;
}

// Reads the splitter's real sizes, not m_detailsView, so a pane the user dragged shut counts as
// hidden. Index 1 is the details and index 0 the tabs; at 100 wide the pane is hidden, at 101 it
// is shown.
bool DiaryMainQt::isDetailsShown() const
{
    const QList<int> sizes = ui->splitter->sizes();
    return sizes.size() > 1 && sizes[1] > shownPane;
}

// False as well in a narrow window with the details open, because showDetails then gives the tabs
// no width.
bool DiaryMainQt::isTabsShown() const
{
    const QList<int> sizes = ui->splitter->sizes();
    return sizes.size() > 1 && sizes[0] > shownPane;
}

// A true close wins over show. The present sizes are summed and dealt out again, so the total
// stays the same: without details the tabs take everything, with them the stored share applies.
// For a total of 1001 and a share of 0.65 the tabs get 650 and the details 351.
int DiaryMainQt::showDetails(bool show, bool close)
{
    impl->m_detailsView = show && !close;
    QList<int> sizes = ui->splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    int tabs = total;
    int handle = 1;
    if (impl->m_detailsView) {
        // A window 1000 wide is still split; at 999 the details take the whole width and the
        // handle is widened from 1 to 7, leaving something to grab when dragging the tabs back.
        if (width() >= narrowWindow) {
            tabs = static_cast<int>(total * impl->m_splitterPercentage);
        } else {
            tabs = 0;
            handle = 7;
        }
    }
    ui->splitter->setHandleWidth(handle);
    ui->splitter->setSizes({ tabs, total - tabs });
    return OVErrC_ok;
}

TimesheetQt* DiaryMainQt::timesheet() const
{
    return m_timesheet.get();
}

// Reduces the sheet's answer to three cases: an error, OVErrC_okCancel, or OVErrC_ok for
// everything else. A cancel is not an error, so OV_CHECK lets it pass and callers that must stop
// on it test for it themselves.
int DiaryMainQt::confirmTimesheet()
{
    const int status = m_timesheet->confirmChanges();
    if (isError(status))
        return OV_TRACE();
    return status == OVErrC_okCancel ? OVErrC_okCancel : OVErrC_ok;
}

// The layout is stored before the questions are asked, so it is kept even if the user then cancels
// the close. The share is written with six decimals, such as 0.650000.
void DiaryMainQt::closeEvent(QCloseEvent* event)
{
    // The layout is the user's comfort, not the user's work: a settings file
    // that cannot be written is shown and the close goes on.
    OV_SLOT({
        OVParam* param = OVParam::instance();
        OV_CHECK(
            param->setSystemValue(splitterTag, formatString("%f", impl->m_splitterPercentage)));
        OV_CHECK(OVWindowQt::saveSelectedTab(ui->mainTab));
        OV_CHECK(param->setSystemValue(detailsTag, impl->m_detailsView ? "1" : "0"));
        return OVErrC_ok;
    });
    // Any failing step keeps the window, its plan and its lock: going on
    // past it would close the plan without its unsaved work.
    const int status = OV_SLOT({ return closeSteps(event); });
    // Both cases are tested because isError does not cover a cancel. An ignored event leaves the
    // window open and undeleted.
    if (status == OVErrC_okCancel || isError(status)) {
        event->ignore();
        return;
    }
    OVDBManagerQt::closeEvent(event);
}

// The timesheet's question comes first, so a cancel there leaves the session running and the plan
// as it was.
int DiaryMainQt::closeSteps(QCloseEvent*)
{
    // After quit() the plan is closed already: nothing of it is left to do.
    if (!database()->isLoaded())
        return OVErrC_ok;
    const int confirmed = confirmTimesheet();
    OV_CHECK(confirmed);
    if (confirmed == OVErrC_okCancel)
        return OVErrC_okCancel;
    // The session is stopped before update(), so that its end is already in the plan when update()
    // deals with the changes.
    OV_CHECK(m_diary->stopSession());
    OV_CHECK(update());
    return OVErrC_ok;
}

// Goes through every manager window but handles only diary windows with a loaded plan. Unlike
// closeSteps it does not look for a cancel, so the session stop and the update follow anyway. An
// error ends the steps of that one window only.
void DiaryMainQt::quitWithoutQuestions()
{
    for (OVDBManagerQt* manager = firstManager(); manager; manager = manager->nextManager()) {
        auto* window = dynamic_cast<DiaryMainQt*>(manager);
        if (!window || !window->database()->isLoaded())
            continue;
        // Each step as Quit runs it; one that fails is said and the next goes on.
        OV_SLOT({
            OV_CHECK(window->confirmTimesheet());
            OV_CHECK(window->m_diary->stopSession());
            OV_CHECK(window->update());
            return OVErrC_ok;
        });
    }
    // Called once, after every window has had its steps. A failure here does not hold up the exit
    // below.
    OV_SLOT({ return OVDBManagerQt::quit(); });
    // Only tells the running event loop to end with code 0; control returns to the caller first.
    QCoreApplication::exit(0);
}

// Takes the same steps as closeSteps and then quits. A cancel returns OVErrC_ok, since staying
// open at the user's wish is nothing to report.
void DiaryMainQt::quit_selected()
{
    OV_SLOT({
        const int confirmed = confirmTimesheet();
        OV_CHECK(confirmed);
        if (confirmed == OVErrC_okCancel)
            return OVErrC_ok;
        OV_CHECK(m_diary->stopSession());
        OV_CHECK(update());
        OV_CHECK(OVDBManagerQt::quit());
        return OVErrC_ok;
    });
}

} // namespace Omvari
