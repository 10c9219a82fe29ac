// DiaryMainQt: the first display and the refresh of the views, the command path with the actions'
// availability, the context menus, and the one selection shared by every view.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/projectviewqt.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "AppOmvariDiary/qt/views/tasklistqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/qt/ovcloudbuttonqt.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/help/ovguideformqt.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibObject/object/ovidlist.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Omvari {

namespace {

constexpr int narrowWindow = 1000; // at most this wide, the details start closed
constexpr int hiddenTabs = 10; // a tab pane at most this wide is not filled
constexpr int firstColumnExtra = 200; // the title column's room beyond its contents
// showWindow reads both of these system values once. An empty value means nothing was stored, and
// the defaults in Impl stay: a share of 0.65 and the details closed.
const char* const splitterTag = "SplitterPercentage";
const char* const detailsTag = "DetailsView";
// refreshBars puts activeLink on the Link action while m_linkFromId holds an entry, and unsetLink
// otherwise.
const char* const unsetLink = ":/LibGui/images/32/Link.png";
const char* const activeLink = ":/images/32/LinkActive.png";

// One row ties a tab page to its manual page and its description. The page is a pointer to a
// member of the form, so the table can be constant and is resolved against the window's own form
// only when show_help runs.
struct ViewHelp
{
    QWidget* Ui_DiaryMainQt::*page;
    const char* manual;
    const char* description;
};

// Each page has one row. A page without a row, such as a tab of search results, leaves the help as
// it was last set.
const ViewHelp viewHelp[] = {
    { &Ui_DiaryMainQt::projectTab, "projectview.html",
        "This view shows a summary of projects marked for reporting, and a summary of tasks "
        "allocated to people." },
    { &Ui_DiaryMainQt::summaryTab, "summaryview.html",
        "This view shows what tasks and events are coming up today and this week." },
    { &Ui_DiaryMainQt::treeTab, "treeview.html",
        "This view shows all diary entries arranged in their tree structure." },
    { &Ui_DiaryMainQt::dayTab, "dayview.html",
        "This view shows a detailed view of your day, including all events, tasks, time spent "
        "and time planned." },
    { &Ui_DiaryMainQt::journalTab, "journalview.html",
        "This view gives you a view into the details for tasks and journal entries, as well as "
        "time spent." },
    { &Ui_DiaryMainQt::weekTab, "weekview.html",
        "This view shows you events and tasks for the week." },
    { &Ui_DiaryMainQt::monthTab, "monthview.html",
        "This view shows you events and tasks for the month." },
};

// The match is exact and minds the case: "True" counts as true, but "TRUE" and "Yes" give false,
// as does an empty text.
bool truthOf(const std::string& text)
{
    return text == "1" || text == "true" || text == "True" || text == "yes";
}

} // namespace

// The reference is to the live record, which setSelection replaces and orderSelectionAsChosen
// reorders. A caller that needs the rows beyond such a call must take a copy.
const OVIdList& DiaryMainQt::selection() const
{
    return impl->m_selected;
}

OVIdSeq DiaryMainQt::currentEntry() const
{
    return impl->m_current;
}

// runAction and refreshActions both go by this list, so an action is tested with the same rows
// that it is later run with. An action added here must also stand in the list in refreshActions,
// or a full refresh passes it over.
std::vector<QAction*> DiaryMainQt::currentEntryActions() const
{
    // Each acts on one entry, or moves on from it: on several rows it would act on whichever
    // came first.
    return { ui->actionPaste, ui->actionPasteAs, ui->actionCreateChild, ui->actionCreateSibling,
        ui->actionStartSession, ui->actionCommandRun, ui->actionCommandRunAll,
        ui->actionCommandSkip, ui->actionCommandClear, ui->actionNextTask, ui->actionPreviousTask,
        ui->actionNextPlan, ui->actionPreviousPlan };
}

bool DiaryMainQt::takesCurrentEntry(const QAction* action) const
{
    const std::vector<QAction*> actions = currentEntryActions();
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

int DiaryMainQt::linkFromId() const
{
    return impl->m_linkFromId;
}

// The id and the mark are stored together because completeLink needs both: the mark lets it ask
// whether the id still means the entry it meant when the link was started. An id of -1 ends a link
// in progress.
void DiaryMainQt::setLinkFromId(int id)
{
    impl->m_linkFromId = id;
    impl->m_linkFromMark = m_diary->idMark();
}

// A fraction and not a percentage, in spite of the name: 0.65 gives the tabs 65 per cent of the
// width.
double DiaryMainQt::splitterPercentage() const
{
    return impl->m_splitterPercentage;
}

// ---------------------------------------------------------------------------
// The first display and the refresh

int DiaryMainQt::showWindow()
{
    // The order of the steps below matters. The user, the date and the tree's columns come first
    // because the fills read them, then the stored layout and the first page, then the base
    // class's display. The button bars and the action manager follow, and the full refresh after
    // them is the first to find everything in place.
    ui->buttonBox->show();
    if (!m_diary->getCompleteFile().empty()) {
        // The startup user is taken where the plan knows that resource, and otherwise the plan's
        // first resource. Without a plan file the user is left as it was.
        Resource* user = m_diary->findResource(m_qtData->getStartupUser());
        if (!user)
            user = m_diary->getResourceAt(0);
        // A plan without any resource leaves nobody to show the views for, so the start ends here
        // with a status of its own, before any page is filled.
        if (!user)
            return OVErrC_okShutdown;
        m_qtData->setUser(user->getId());
    }
    // The date is set before the first fill because the Day list, the calendar's horizon and every
    // action's parameter take their day or month from the calendar manager.
    m_calendarMgr->setCurrentDate(OVDate::now());
    m_timesheet->showCurrentWeek();
    // The title column is added differently from columns 1 to 8. Until the tree has columns,
    // fillPage and showSelectionInTree leave it alone.
    ui->treeView->addColumn(0, true);
    for (int column = 1; column <= 8; ++column)
        ui->treeView->addColumn(column, false);
    ui->treeView->updateHeader();

    OVParam* param = OVParam::instance();
    const std::string share = param->systemValue(splitterTag);
    if (!share.empty())
        impl->m_splitterPercentage = QString::fromStdString(share).toDouble();
    const std::string details = param->systemValue(detailsTag);
    if (!details.empty())
        impl->m_detailsView = truthOf(details);
    // This has to come before the base class's showWindow, which fills whichever page is current
    // at that time.
    OV_CHECK(selectFirstPage());

    OV_CHECK(startPlanWorker());
    setWindowTitle(QString::fromStdString(m_qtData->getProductName()));
    setWindowIcon(QIcon(QString::fromStdString(m_qtData->appImagePath())));
    raise();
    ui->menuQuery->clear();
    ui->menuQuery->menuAction()->setVisible(false);
    ui->menuRecentFiles->clear();
    OV_CHECK(addMenuAction(ui->menuRecentFiles, this, SLOT(recent_selected())));
    OV_CHECK(OVMainWindowQt::showWindow());

    // The icons come from the current style, so these five actions follow the look of the
    // platform.
    QStyle* look = style();
    ui->actionNew->setIcon(look->standardIcon(QStyle::SP_FileIcon));
    ui->actionOpen->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
    ui->actionSave->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    ui->actionClose->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    ui->actionRefresh->setIcon(look->standardIcon(QStyle::SP_BrowserReload));
    // Until this has run, the button pointers in Impl are null, and updateWindow and refreshBars
    // skip the steps that need them.
    buildButtonBars();
    // The window itself is the action manager, and the cast picks that base of it. Both the action
    // mapper and the plan are given it before updateWindow below tests the actions.
    OV_CHECK(m_qtActions->setActionMgr(static_cast<DiaryActionMgr*>(this)));
    m_diary->setActionMgr(static_cast<DiaryActionMgr*>(this));
    QApplication::setActiveWindow(this);
    raise();
    // The remembered choice opens the details only in a window wide enough for both panes: at a
    // width of 1000 they stay closed, at 1001 they open. m_detailsView itself was read above and
    // is not consulted for the width.
    OV_CHECK(showDetails(impl->m_detailsView && width() > narrowWindow, false));
    OV_CHECK(installNotifySchemes());
    OV_CHECK(updateWindow());

    // The columns are measured after updateWindow because their contents are the rows that it
    // filled in.
    for (int column = 0; column < ui->treeView->columnCount(); ++column)
        ui->treeView->resizeColumnToContents(column);
    // A title column whose contents need 180 pixels becomes 380 wide here, before the cap below is
    // applied to it.
    ui->treeView->setColumnWidth(0, ui->treeView->columnWidth(0) + firstColumnExtra);
    // A very long title would push the dates off the screen.
    ui->treeView->capColumnWidths();
    ui->treeView->m_columnSpec.setMode(1);

    OV_CHECK(greetNewPlan());
    OV_CHECK(ui->summaryPage->connectTaskList());
    OV_CHECK(ui->projectPage->setDiary(m_diary, m_calendarMgr->calendar()));
    ui->searchField->hide();
    return OVErrC_ok;
}

int DiaryMainQt::selectFirstPage()
{
    // The first display fills the page itself, twice over (the base display and the refresh
    // after the button bars): the tab change's own refresh of the page, and the update pass it
    // queues behind the one the start runs anyway, would only repeat them.  The page is
    // remembered as a tab change remembers it.
    const int before = ui->mainTab->currentIndex();
    {
        const QSignalBlocker quiet(ui->mainTab);
        // A page that cannot be restored is no error here: the tree stands in for it.
        if (OVWindowQt::restoreSelectedTab(ui->mainTab) != OVErrC_ok)
            ui->mainTab->setCurrentWidget(ui->treeTab);
    }
    // With the tab bar's signals blocked, on_mainTab_currentChanged did not run and could not save
    // the page. It is saved here, and only where the page really moved.
    if (ui->mainTab->currentIndex() != before)
        OV_CHECK(OVWindowQt::saveSelectedTab(ui->mainTab));
    return OVErrC_ok;
}

// Takes a plan that is not set up yet to the tree and shows the welcome. The tab bar's signals are
// not blocked this time, so a move to the tree refreshes the window as any tab change does. The
// details open in a wide window even where the stored choice was to keep them closed.
int DiaryMainQt::greetNewPlan()
{
    if (m_diary->getSettings().isSetUp())
        return OVErrC_ok;
    ui->mainTab->setCurrentWidget(ui->treeTab);
    OV_CHECK(showWelcome());
    if (width() > narrowWindow)
        OV_CHECK(showDetails(true, false));
    return OVErrC_ok;
}

// With WhenDisabled::Hide a button goes away while its action is disabled, and with
// WhenDisabled::Show it stays in its place. The buttons kept in Impl are those that a later
// refresh changes by itself, beyond what their bar does for them.
void DiaryMainQt::buildButtonBars()
{
    OVButtonBoxQt* bar = ui->buttonBox;
    bar->addBox(ui->mButtonBox, OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced);
    ui->activeBox->addBox(ui->macroBox, OVButtonBoxQt::AtEnd | OVButtonBoxQt::Spaced);
    impl->m_sessionButton = ui->activeBox->addActionButton(ui->actionGoToSession,
        OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced);
    if (impl->m_sessionButton) {
        impl->m_sessionButton->setStyleSheet("background: lightgreen; text-align: left");
        // An icon size of nothing leaves the button with its text alone, as it serves to show the
        // session and not only to be pressed.
        impl->m_sessionButton->setIconSize(QSize(0, 0));
        impl->m_sessionButton->setMinimumWidth(100);
        impl->m_sessionButton->setMaximumWidth(1000);
        // It asks for its whole text and gives way to the least width where the bar is short.
        impl->m_sessionButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        impl->m_sessionButton->setFlat(false);
    }
    ui->activeBox->addActionButton(
        ui->actionStopSession, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
    bar->addActionButton(
        ui->actionDetails, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtEnd);
    // This button stays in view while it is disabled because its icon also tells whether a
    // recalculation is running; updateWindow changes the icon.
    impl->m_recalcButton = bar->addActionButton(
        ui->actionRecalculate, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtEnd);
    bar->placeWidget(new OVCloudButtonQt(this), "Push to iCloud.", OVButtonBoxQt::AtEnd);
    bar->addButton(std::string(), ":/LibGui/images/32/Menu.png",
        "The application menu: settings, the user manual and more.", OVButtonBoxQt::AtEnd,
        SLOT(appButton_pressed()), std::string(), this);
    // The Complete and Link buttons are kept because refreshBars decides their visibility once
    // more after the bar has: they show only while the details pane, which has buttons of its own
    // for both, is closed.
    impl->m_completeButton = bar->addActionButton(
        ui->actionComplete, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
    impl->m_linkButton = bar->addActionButton(
        ui->actionLink, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
    bar->addActionButton(
        ui->actionCreateEntry, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtStart);
    bar->addHelpButton(this, &DiaryMainQt::show_help);

    // isActionShown ties many of these to the tabs they are meant for, so the same bar can serve
    // every page.
    for (QAction* action : { ui->actionCloseTab, ui->actionPasteAs, ui->actionPaste, ui->actionCut,
             ui->actionCopy, ui->actionCreateSibling, ui->actionCreateChild, ui->actionPreviousTask,
             ui->actionNextTask, ui->actionFirstTask, ui->actionLockSession, ui->actionPlanMenu,
             ui->actionMovePlanDown, ui->actionMovePlanUp, ui->actionCalGoDate,
             ui->actionCalNextMonth, ui->actionCalNextWeek, ui->actionCalNextDay,
             ui->actionCalToday, ui->actionCalPrevDay, ui->actionCalPrevWeek,
             ui->actionCalPrevMonth, ui->actionSortDayTime, ui->actionSortDayType })
        ui->mButtonBox->addActionButton(
            action, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);

    // The first bar of the details is written out by itself because Edit stays in view when it is
    // disabled, while the buttons in the table below are all hidden. Each bar is tested for null
    // before use.
    OVButtonBoxQt* first = ui->entryDisplay->getButtonBox(0);
    if (first) {
        first->addActionButton(ui->actionStopSessionDetails, OVButtonBoxQt::WhenDisabled::Hide,
            OVButtonBoxQt::AtStart);
        first->addActionButton(
            ui->actionPostponeDay, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
        first->addActionButton(
            ui->actionComplete, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
        first->addActionButton(
            ui->actionEdit, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtStart);
    }
    const std::pair<OVButtonBoxQt*, std::vector<QAction*>> hidden[] = {
        { ui->entryDisplay->getButtonBox(1),
            { ui->actionStartSession, ui->actionCompact, ui->actionLink, ui->actionAdjustComplete,
                ui->actionPostpone, ui->actionDelete, ui->actionCreateChild } },
        { ui->entryDisplay->getButtonBox(2),
            { ui->actionBaselineHoursDate, ui->actionBaselineHours, ui->actionClearTaskAll,
                ui->actionClearTask, ui->actionLockTaskAll, ui->actionLockTask,
                ui->actionPlanTime } },
        { ui->entryDisplay->getCommandBox(),
            { ui->actionCommandRun, ui->actionCommandSkip, ui->actionCommandClear } },
    };
    for (const auto& [box, actions] : hidden) {
        if (!box)
            continue;
        for (QAction* action : actions)
            box->addActionButton(action, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
    }
}

// The full refresh. The views are filled first, then the availability of the actions is worked
// out, and the details come after that. Without a loaded plan only the guide is hidden, and the
// rest is left untouched.
int DiaryMainQt::updateWindow()
{
    ui->guideForm->hide();
    if (!m_diary->isLoaded())
        return OVErrC_ok;
    OV_CHECK(OVDBManagerQt::updateWindow());
    // The calendars are drawn anew when their tab comes up (the tab change
    // updates the window); drawing them behind another tab is a third of a
    // large plan's refresh.
    const QWidget* calendars[] = { ui->dayView, ui->weekView, ui->monthView };
    // A widget on a tab that is not in front is not visible, so this asks whether a calendar is on
    // the screen. One that is visible is enough, as refreshViews is a single call for them
    // together.
    if (std::any_of(std::begin(calendars), std::end(calendars),
            [](const QWidget* view) { return view && view->isVisible(); }))
        OV_CHECK(m_calendarMgr->refreshViews());
    if (ui->tabFrame->width() > hiddenTabs)
        OV_CHECK(fillCurrentPage());
    syncSortChecks();
    showKindActions();
    // A refresh that comes before buildButtonBars finds no button and leaves the icon alone. The
    // icon goes to the action and to the button, so that the two agree.
    if (impl->m_recalcButton) {
        const QIcon& icon = m_diary->isRecalculating() ? impl->m_calcIcon : impl->m_calcDoneIcon;
        ui->actionRecalculate->setIcon(icon);
        if (auto* button = qobject_cast<QPushButton*>(impl->m_recalcButton))
            button->setIcon(icon);
    }
    OV_CHECK(showSessionTime());
    OV_CHECK(refreshTimesheetTab());
    refreshActions();
    // The details are loaded again even though the selection has not moved, because the entry
    // itself may have changed or gone.
    OV_CHECK(showSelectedDetails());
    for (QAction* action : { ui->actionExportQuery, ui->actionExportTreeView,
             ui->menuExport->menuAction(), ui->actionGlobalScripts })
        action->setVisible(false);
    // This comes after refreshActions, which tests the two baseline actions as well, so that in a
    // diary the hiding has the last word in this refresh.
    if (m_qtData->isDiary()) {
        for (QAction* action :
            { ui->actionBaselineHours, ui->actionBaselineHoursDate, ui->actionTimesheet })
            action->setVisible(false);
    }
    // The bar says nothing the views do not show, except that the plan is
    // read-only: it stays for as long as that holds.
    if (planFileRefusal() == 0)
        statusBar()->hide();
    return OVErrC_ok;
}

int DiaryMainQt::fillCurrentPage()
{
    return fillPage(ui->mainTab->currentWidget());
}

// The page need not be the one on the screen: orderSelectionAsChosen has a hidden list filled to
// learn its present order. The journal, week and month pages and the pages of search results have
// no branch here and return ok untouched, as does a tree that has no columns yet.
int DiaryMainQt::fillPage(QWidget* page)
{
    // The tree gets its columns at the first display; a window that was
    // never shown has nothing to fill them with.
    if (page == ui->treeTab && !ui->treeView->columns().empty())
        OV_CHECK(ui->treeView->fillTree(*m_diary, *m_qtData, &impl->m_selected, impl->m_current));
    else if (page == ui->dayTab)
        OV_CHECK(
            ui->dayViewTree->fillDay(*m_diary, *m_calendarMgr, *m_qtData, m_qtData->getUser()));
    else if (page == ui->summaryTab)
        OV_CHECK(ui->summaryPage->refreshSummary(
            *m_diary, *m_diaryDisplay, *m_qtData, *m_calendarMgr->calendar()));
    else if (page == ui->projectTab)
        OV_CHECK(ui->projectPage->refreshReport());
    return OVErrC_ok;
}

void DiaryMainQt::showKindActions()
{
    const bool project = m_qtData->isProject();
    ui->actionResources->setVisible(project);
    ui->actionChangeUser->setVisible(project);
    ui->actionOwnerDetails->setVisible(!project);
}

// The numbers are the stored sort orders, and the slots further down pass the same ones to
// setSortOrder. An order that is not in a table, such as 3 for the tree, leaves every action of
// that table unticked. The signals are blocked so that ticking an action to match the settings
// sets off nothing that listens to it.
void DiaryMainQt::syncSortChecks()
{
    const std::pair<QAction*, int> tree[]
        = { { ui->actionApplication, 0 }, { ui->actionAlphabetical, 1 },
              { ui->actionChronological, 2 }, { ui->actionDue, 4 }, { ui->actionPriority, 5 } };
    const std::pair<QAction*, int> day[]
        = { { ui->actionSortDayType, 0 }, { ui->actionSortDayTime, 2 } };
    const int treeOrder = m_diary->getSettings().getSortOrder();
    const int dayOrder = m_diary->getSettings().getDaySortOrder();
    for (const auto& [action, value] : tree) {
        const bool blocked = action->blockSignals(true);
        action->setChecked(value == treeOrder);
        action->blockSignals(blocked);
    }
    for (const auto& [action, value] : day) {
        const bool blocked = action->blockSignals(true);
        action->setChecked(value == dayOrder);
        action->blockSignals(blocked);
    }
}

// Draws the plan as it stands. No action is run and no recalculation is asked for, unlike
// do_refresh, which takes the whole command path.
void DiaryMainQt::do_redisplay()
{
    OV_SLOT({ return updateWindow(); });
}

void DiaryMainQt::do_refresh()
{
    OV_SLOT({ return runAction(ui->actionRefresh, true, nullptr); });
}

void DiaryMainQt::do_recalc()
{
    // The run is asked for in the background, where showChanges asks for a prompt one: here no
    // command of the user is waiting to see its result.
    OV_SLOT({
        m_diary->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
        OV_CHECK(OVDBManagerQt::update());
        return OVErrC_ok;
    });
}

void DiaryMainQt::on_mainTab_currentChanged(int)
{
    // Tabs also change while no plan is loaded. Then there is nothing to draw, and the page is not
    // remembered either.
    if (!m_diary->isLoaded())
        return;
    // The page coming up was not kept current while it was hidden, so it is filled now. The page
    // is saved last, and a failed refresh returns before that, so it is not the page the next
    // start opens with.
    OV_SLOT({
        OV_CHECK(updateWindow());
        refreshTimesheetTab();
        emit refresh_display();
        OV_CHECK(OVWindowQt::saveSelectedTab(ui->mainTab));
        return OVErrC_ok;
    });
}

void DiaryMainQt::show_help()
{
    QWidget* page = ui->mainTab->currentWidget();
    for (const ViewHelp& help : viewHelp) {
        // The member pointer reads this window's own widget for the row. Since a page stands in
        // the table once, the loop can run to its end without a second match.
        if (ui.get()->*help.page == page)
            setHelp(help.manual, help.description);
    }
    ui->buttonBox->show_intro();
}

// ---------------------------------------------------------------------------
// The command path

void DiaryMainQt::makeParam(DiaryActionParam& param, bool withPrompter, bool currentOnly)
{
    // The parameter hides the method of the same name, hence the this->. Without a prompter the
    // record can serve a mere test of availability, which must not put a question to the user. The
    // rows are taken in the order that m_selected has now.
    param.setContext(currentOnly ? this->currentOnly() : impl->m_selected,
        ui->entryDisplay->selectedCommands(), m_qtData->getUser(), m_calendarMgr->currentDay(),
        withPrompter ? new OVPrompterQt(this) : nullptr);
}

// For a run, the rows are first put in the order their list shows. This may fill a hidden page,
// which is why the tests of availability call makeParam directly.
int DiaryMainQt::makeRunParam(DiaryActionParam& param, bool currentOnly)
{
    OV_CHECK(orderSelectionAsChosen());
    makeParam(param, true, currentOnly);
    return OVErrC_ok;
}

void DiaryMainQt::fillParam(DiaryActionParam& param)
{
    // The hook has no status: a list that could not be filled again leaves the rows in the
    // order they were last taken in, and its error stays pending for the slot that runs the
    // script to report.
    if (isError(makeRunParam(param)))
        makeParam(param, true);
}

// This works only as a slot of a QAction, which sender() then names. Called in any other way, it
// does nothing.
void DiaryMainQt::action_called()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    OV_SLOT({ return runAction(action, true, nullptr); });
}

// The path of a command: take the rows, look up the action's name, hold back Undo and Redo where
// they must wait, run the action, then show what it changed. With update false the caller
// refreshes the window itself.
int DiaryMainQt::runAction(QAction* action, bool update, const DiaryActionParam* overrides)
{
    // The wait cursor lasts as long as this object, so every way out of the method, an error
    // included, puts the old cursor back.
    const OVSetCursorQt wait { QCursor(Qt::WaitCursor) };
    // Overrides carry the rows their caller took (from makeRunParam, or the slots in the Day
    // list's order); they keep this record's prompter.
    DiaryActionParam param;
    if (overrides) {
        makeParam(param, true);
        param = *overrides;
    } else {
        OV_CHECK(makeRunParam(param, takesCurrentEntry(action)));
    }
    const std::string name = m_qtActions->getActionName(action);
    const std::string waits = historyWaitsFor();
    // This is tested again at the run because the state the menu shows dates from its last
    // refresh. The user has been told, so the answer is ok and no error follows the message.
    if (!waits.empty() && (action == ui->actionUndo || action == ui->actionRedo)) {
        showInformation(action == ui->actionUndo ? "Undo" : "Redo", waits, this);
        return OVErrC_ok;
    }
    try {
        // The count is read before the action so that showChanges can tell whether the plan
        // changed. An action without a name in the mapper runs nothing, and the count then gives
        // no cause for a recalculation.
        const int changes = m_diary->getLastChangeCount();
        if (!name.empty())
            OV_CHECK(doAction(name, &param, std::string()));
        if (update)
            OV_CHECK(showChanges(changes));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// An action may have closed the plan, so the plan is asked for its changes only while it is
// loaded. The update pass runs whether or not anything changed.
int DiaryMainQt::showChanges(int changesBefore)
{
    // Without this the change would wait for the deferred background run,
    // and the views would show it half recalculated until then.
    if (m_diary->isLoaded() && m_diary->hasChangedSince(changesBefore))
        m_diary->requestPromptRecalculate();
    OV_CHECK(OVDBManagerQt::update());
    return OVErrC_ok;
}

void DiaryMainQt::refreshActions()
{
    ui->menuScript->clear();
    ui->menuScript->menuAction()->setVisible(false);
    // There are two records: one with the whole selection, and one with the current entry alone
    // for the actions in currentEntryActions. With rows 5 and 9 selected and 9 current, Delete is
    // tested on both and Create Child on 9. Neither record has a prompter, as a test must not ask
    // anything.
    DiaryActionParam param;
    makeParam(param, false);
    DiaryActionParam current;
    makeParam(current, false, true);
    for (QAction* action :
        { ui->actionCut, ui->actionCopy, ui->actionPaste, ui->actionPasteAs, ui->actionDelete,
            ui->actionUndo, ui->actionRedo, ui->actionEdit, ui->actionComplete, ui->actionCompact,
            ui->actionLink, ui->actionAdjustComplete, ui->actionPostpone, ui->actionPostponeDay,
            ui->actionBaselineHours, ui->actionBaselineHoursDate, ui->actionAddTask,
            ui->actionAddAppointment, ui->actionAddJournal, ui->actionAddPerson,
            ui->actionAddAddress, ui->actionCreateChild, ui->actionCreateSibling,
            ui->actionStartSession, ui->actionStopSession, ui->actionCompleteSession,
            ui->actionPlanTime, ui->actionMovePlanUp, ui->actionMovePlanDown, ui->actionLockSession,
            ui->actionLockTask, ui->actionLockTaskAll, ui->actionLockDay, ui->actionLockAll,
            ui->actionClearTask, ui->actionClearTaskAll, ui->actionClearDay, ui->actionClearAll,
            ui->actionCommandRun, ui->actionCommandRunAll, ui->actionCommandSkip,
            ui->actionCommandClear, ui->actionGoToSession, ui->actionFirstTask, ui->actionNextTask,
            ui->actionPreviousTask, ui->actionFirstPlan, ui->actionNextPlan, ui->actionPreviousPlan,
            ui->actionRefresh, ui->actionRecalculate, ui->actionCollapseTree, ui->actionViewTree,
            ui->actionViewDay, ui->actionViewWeek, ui->actionViewMonth }) {
        refreshAction(*action, takesCurrentEntry(action) ? current : param);
    }
    nameUndoSteps();
    // The bars come last because they read the enabled state that the loop above has just set,
    // Complete's and Link's among them.
    refreshBars();
}

// The smaller refresh for when only the current row moved. The selected rows are the same, so the
// actions that take the whole selection keep their state.
void DiaryMainQt::refreshCurrentActions()
{
    DiaryActionParam current;
    makeParam(current, false, true);
    for (QAction* action : currentEntryActions())
        refreshAction(*action, current);
    refreshBars();
}

void DiaryMainQt::refreshAction(QAction& action, DiaryActionParam& param)
{
    const bool paste = &action == ui->actionPaste || &action == ui->actionPasteAs;
    const bool history = &action == ui->actionUndo || &action == ui->actionRedo;
    const std::string waits = history ? historyWaitsFor() : std::string();
    // The last two arguments block the action and give the reason. An empty clipboard blocks both
    // kinds of paste, and hours waiting in the timesheet block Undo and Redo. For any other action
    // waits is empty, so nothing is blocked from here.
    if (paste && !(getClipboard() && getClipboard()->hasObjects()))
        m_qtActions->refreshAction(&action, -1, &param, true, "There is nothing on the clipboard.");
    else
        m_qtActions->refreshAction(&action, -1, &param, !waits.empty(), waits);
}

// An empty text means that nothing stands in the way. Otherwise it is the sentence for the user,
// shown in a message or given as the reason for a disabled action.
std::string DiaryMainQt::historyWaitsFor() const
{
    // The sheet's typed hours hold entry ids: an Undo could take their entry away and give its
    // id to the next one added, whichever page is shown.
    if (!m_timesheet || !m_timesheet->hasEdits())
        return std::string();
    return "The timesheet holds hours not yet submitted: Submit them, or Discard them as the "
           "sheet closes, before Undo or Redo takes a step of the plan.";
}

// The way to Undo and Redo that does not pass through runAction, so it makes the same test for
// itself. True redoes a step, and false undoes one. A refusal is shown to the user and returned as
// ok.
int DiaryMainQt::undoFromCommand(bool redo)
{
    const std::string waits = historyWaitsFor();
    if (!waits.empty()) {
        showInformation(redo ? "Redo" : "Undo", waits, this);
        return OVErrC_ok;
    }
    OV_CHECK(m_diary->undoKeepingDates(redo));
    OV_CHECK(update());
    return OVErrC_ok;
}

// nameUndoSteps asks this and canRedo, so the menu names no step while the timesheet's hours hold
// the history back.
bool DiaryMainQt::canUndo() const
{
    return historyWaitsFor().empty() && OVDBManagerQt::canUndo();
}

bool DiaryMainQt::canRedo() const
{
    return historyWaitsFor().empty() && OVDBManagerQt::canRedo();
}

void DiaryMainQt::refreshBars()
{
    // The buttons go by the current entry and not by the whole selection. An id below 0 means
    // there is none, and the Details button is then disabled.
    const int first = impl->m_current.m_id;
    ui->actionDetails->setEnabled(first >= 0 && !isDetailsShown());
    const DiaryEntry* session = m_diary->getSessionEntry();
    // The details offer to stop the session only while the tabs are hidden and the session belongs
    // to the entry shown. With a session on entry 12, the button is enabled when 12 is current and
    // disabled when 15 is.
    ui->actionStopSessionDetails->setEnabled(
        !isTabsShown() && session && session->getId() == first);
    if (impl->m_linkButton)
        ui->actionLink->setIcon(QIcon(impl->m_linkFromId >= 0 ? activeLink : unsetLink));
    // updateButtons sets the buttons by the state of their actions alone. The two settings of
    // visibility below have to follow it, or they would be undone.
    for (OVButtonBoxQt* bar : { ui->mButtonBox, ui->buttonBox, ui->activeBox })
        bar->updateButtons();
    if (impl->m_completeButton)
        impl->m_completeButton->setVisible(!isDetailsShown() && ui->actionComplete->isEnabled());
    // In this bar the Link button appears only once a link has been started, as a sign that the
    // next choice completes it.
    if (impl->m_linkButton)
        impl->m_linkButton->setVisible(
            !isDetailsShown() && ui->actionLink->isEnabled() && impl->m_linkFromId >= 0);
}

// The Edit menu names the step that Undo and Redo take, as the tour's buttons do.
void DiaryMainQt::nameUndoSteps()
{
    const auto name = [](QAction* action, const QString& verb, bool can, const std::string& step) {
        QString text = verb;
        // Qt menus take a single & as the mark of a shortcut letter, so those in a step's name are
        // doubled. The step "Move R&D" gives "&Undo Move R&&D", which reads "Undo Move R&D" with U
        // as its letter. Where there is no step to take, the bare verb stays.
        if (can && !step.empty())
            text += ' ' + QString::fromUtf8(step.c_str()).replace('&', QStringLiteral("&&"));
        action->setText(text);
    };
    name(ui->actionUndo, QStringLiteral("&Undo"), canUndo(), undoText());
    name(ui->actionRedo, QStringLiteral("Redo"), canRedo(), redoText());
}

// A step recorded away from the window's commands (hours submitted from the
// timesheet, an import) ends what Redo can give back as any other step does;
// the menu and the bars must not offer a Redo that brings nothing back until
// the next refresh.
void DiaryMainQt::followHistory()
{
    DiaryActionParam param;
    // Only Undo and Redo are tested again, since a recorded step by itself moves neither the
    // selection nor the page.
    makeParam(param, false);
    for (QAction* action : { ui->actionUndo, ui->actionRedo })
        refreshAction(*action, param);
    nameUndoSteps();
    for (OVButtonBoxQt* bar : { ui->mButtonBox, ui->buttonBox, ui->activeBox })
        bar->updateButtons();
}

void DiaryMainQt::do_update_toolbar()
{
    refreshActions();
    ui->buttonBox->updateButtons();
}

// Says which pages an action's button belongs to. Whether the action can run at the moment is a
// separate matter, settled in refreshAction.
bool DiaryMainQt::isActionShown(QAction* action)
{
    const QWidget* tab = ui->mainTab->currentWidget();
    const auto onTab = [tab](std::initializer_list<QWidget*> pages) {
        for (QWidget* page : pages) {
            if (page == tab)
                return true;
        }
        return false;
    };
    const auto isOneOf = [action](std::initializer_list<QAction*> actions) {
        for (QAction* one : actions) {
            if (one == action)
                return true;
        }
        return false;
    };
    const int dayOrder = m_diary->getSettings().getDaySortOrder();
    if (isOneOf({ ui->actionFirstTask, ui->actionNextTask, ui->actionPreviousTask, ui->actionCut,
            ui->actionCopy, ui->actionPaste, ui->actionPasteAs, ui->actionCreateChild,
            ui->actionCreateSibling }))
        return onTab({ ui->treeTab });
    if (isOneOf({ ui->actionCalNextDay, ui->actionCalPrevDay, ui->actionMovePlanUp,
            ui->actionMovePlanDown }))
        return onTab({ ui->dayTab, ui->journalTab });
    if (isOneOf({ ui->actionCalNextWeek, ui->actionCalPrevWeek }))
        return onTab({ ui->weekTab });
    if (isOneOf({ ui->actionCalNextMonth, ui->actionCalPrevMonth }))
        return onTab({ ui->monthTab });
    // The two Day sort buttons offer the order that is not in force: with order 0 only the one by
    // time shows, and with order 2 only the one by type. Any other order shows both.
    if (action == ui->actionSortDayTime)
        return onTab({ ui->dayTab }) && dayOrder != 2;
    if (action == ui->actionSortDayType)
        return onTab({ ui->dayTab }) && dayOrder != 0;
    if (action == ui->actionCalToday)
        return onTab({ ui->dayTab, ui->journalTab, ui->weekTab, ui->monthTab });
    if (action == ui->actionCalGoDate)
        return onTab({ ui->journalTab, ui->weekTab, ui->monthTab });
    if (action == ui->actionPlanMenu)
        return onTab({ ui->dayTab });
    // The seven built-in pages cannot be closed, so the button shows only on added tabs such as
    // search results.
    if (action == ui->actionCloseTab)
        return !onTab({ ui->projectTab, ui->summaryTab, ui->treeTab, ui->dayTab, ui->journalTab,
            ui->weekTab, ui->monthTab });
    return true;
}

// The menu is built from the selection as it stands, so whoever opens it must have set the
// selection first. Actions that are not available are left out instead of being shown disabled,
// and a separator follows a group only where the group added something.
void DiaryMainQt::buildContextMenu(QMenu& menu)
{
    DiaryActionParam param;
    makeParam(param, false);
    const int id = impl->m_current.m_id;
    QWidget* tab = ui->mainTab->currentWidget();
    const bool calendarTab
        = tab == ui->dayTab || tab == ui->journalTab || tab == ui->weekTab || tab == ui->monthTab;
    const auto add
        = [&](QAction* action) { return m_qtActions->addIfAvailable(&menu, action, id, &param); };
    const auto addGroup = [&](std::initializer_list<QAction*> actions) {
        bool any = false;
        // add has to stand before the ||. The other way round, the first action added would end
        // the evaluation, and the rest of the group would never be tried.
        for (QAction* action : actions)
            any = add(action) || any;
        return any;
    };

    if (addGroup({ ui->actionEdit, ui->actionAdjustComplete, ui->actionComplete, ui->actionCompact,
            ui->actionPostpone, ui->actionPostponeDay, ui->actionBaselineHours,
            ui->actionBaselineHoursDate }))
        menu.addSeparator();
    if (tab == ui->treeTab) {
        add(ui->actionCut);
        add(ui->actionCopy);
        if (getClipboard() && getClipboard()->hasObjects()) {
            add(ui->actionPaste);
            add(ui->actionPasteAs);
        }
    }
    add(ui->actionDelete);
    // planned gathers whether any of the planning actions below were added, so that they share one
    // separator. Here too the call comes first, so that each is tried whatever came before.
    bool planned = add(ui->actionPlanTime);
    if (calendarTab)
        planned = addGroup({ ui->actionMovePlanUp, ui->actionMovePlanDown }) || planned;
    if (tab == ui->dayTab)
        planned = add(ui->actionLockSession) || planned;
    planned = addGroup({ ui->actionLockTask, ui->actionClearTask }) || planned;
    if (planned)
        menu.addSeparator();
    if (addGroup({ ui->actionCreateChild, ui->actionCreateSibling }))
        menu.addSeparator();
    if (add(ui->actionStartSession))
        menu.addSeparator();
    if (addGroup({ ui->actionCommandRun, ui->actionCommandRunAll, ui->actionCommandSkip,
            ui->actionCommandClear }))
        menu.addSeparator();
}

void DiaryMainQt::runContextMenu(QWidget* parent, const QPoint& global)
{
    // popup returns at once, while the menu is still open, so the menu cannot live on the stack.
    // It deletes itself when it closes, and its parent owns it until then.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    buildContextMenu(*menu);
    menu->popup(global);
}

// An id that the plan does not hold opens no menu. The selection is set before the menu is built
// because buildContextMenu reads it, and no list is named since the row was not chosen in one. The
// point is relative to the widget where one is given, and is already a screen position otherwise.
void DiaryMainQt::id_context(int id, const QPoint& point, QWidget* widget)
{
    if (!m_diary->getEntry(id))
        return;
    OVIdList selected;
    selected.add(id, -1);
    OV_SLOT({
        OV_CHECK(setSelection(selected, OVIdSeq(id, -1), nullptr));
        expandToSelection(false);
        ui->treeView->setScrollSelected();
        runContextMenu(this, widget ? widget->mapToGlobal(point) : point);
        return OVErrC_ok;
    });
}

void DiaryMainQt::on_treeView_customContextMenuRequested(const QPoint& point)
{
    runContextMenu(ui->treeView, ui->treeView->mapToGlobal(point));
}

void DiaryMainQt::on_dayViewTree_customContextMenuRequested(const QPoint& point)
{
    runContextMenu(ui->dayViewTree, ui->dayViewTree->mapToGlobal(point));
}

// A row of the tree stands for a whole entry, so while the tree is visible, occurrences become
// entries: (12, 3) and (15, 1) turn into (12, -1) and (15, -1). A selection that is whole already
// returns without a refresh. The list the rows were chosen in is kept, and with it the order an
// action takes them in.
int DiaryMainQt::selectWholeEntries()
{
    if (!ui->treeView->isVisible())
        return OVErrC_ok;
    std::vector<OVIdSeq> pairs;
    for (const OVIdSeq& pair : impl->m_selected)
        pairs.emplace_back(pair.m_id, -1);
    const OVIdList whole = OVIdList::fromPairs(pairs);
    if (whole == impl->m_selected)
        return OVErrC_ok;
    return setSelection(whole, OVIdSeq(impl->m_current.m_id, -1), impl->m_chosenIn);
}

// ---------------------------------------------------------------------------
// The one selection

void DiaryMainQt::expandToSelection(bool keepOpen)
{
    DiaryTreeQt* tree = ui->treeView;
    // This closes the rows that earlier selections opened, so that moving about does not leave
    // more and more of the tree open.
    if (!keepOpen)
        tree->clearExpanded(true);
    for (const OVIdSeq& pair : impl->m_selected) {
        const DiaryEntry* entry = m_diary->getEntry(pair.m_id);
        // The walk starts at the parent, so the selected entry is not itself opened, only what
        // hides it. An id without an entry gives no walk at all.
        for (const DiaryEntry* parent = entry ? entry->getParentEntry() : nullptr; parent;
             parent = parent->getParentEntry()) {
            // A row still open here is the user's (the program's were closed above unless
            // kept): it stays theirs, so that no later selection closes it.
            if (!tree->m_expanded.contains(parent->getId(), -1))
                tree->setSystemExpanded(parent->getId(), true);
        }
    }
}

// The rows, their list and the current row are replaced together, so that no action sees the rows
// of one view with the current row of another. The calendar, the Day list, the Summary and the
// notifications are told here. The tree is not: selectIds passes the rows on to it, or it takes
// them with its next fill.
int DiaryMainQt::setSelection(const OVIdList& selected, const OVIdSeq& current, QWidget* chosenIn)
{
    impl->m_selected = selected;
    impl->m_chosenIn = chosenIn;
    // The view's current row counts only if it is among the rows selected, with the same
    // occurrence. With (5, -1) and (9, -1) selected, a current (9, -1) is kept, while (7, -1) or
    // (9, 2) gives way to the first pair, (5, -1).
    const bool among = current.m_id >= 0 && selected.contains(current.m_id, current.m_seq);
    impl->m_current = among ? current : OVIdSeq(selected.getFirstId(), selected.getFirstSeq());
    m_calendarMgr->calendar()->setHighlighted(impl->m_selected);
    ui->dayViewTree->selectIds(impl->m_selected, impl->m_current);
    ui->summaryPage->selectIds(impl->m_selected, impl->m_current);
    if (getNotifyListQt())
        getNotifyListQt()->selectIds(impl->m_selected);
    refreshActions();
    return showSelectedDetails();
}

// For a current row that moved within the same selection. The early return spares loading the
// details again, and otherwise only the actions that take the current entry are tested.
int DiaryMainQt::followCurrent(const OVIdSeq& current)
{
    if (current == impl->m_current)
        return OVErrC_ok;
    impl->m_current = current;
    refreshCurrentActions();
    OV_CHECK(showSelectedDetails());
    return showSessionTime();
}

int DiaryMainQt::showSelectedDetails()
{
    const int shown = impl->m_current.m_id;
    // The entry may have gone from the plan since it was chosen; the details are then given -1 in
    // place of an id that leads nowhere.
    ui->entryDisplay->setEntry(m_diary, m_diary->getEntry(shown) ? shown : -1);
    return ui->entryDisplay->load();
}

// sender() tells which view the rows come from. For a caller that is not one of the lists, listIn
// gives null and currentIn gives -1, so the first pair becomes current and the rows keep the order
// they were given in.
void DiaryMainQt::selected_ids(const OVIdList& selected)
{
    OV_SLOT({ return selectIds(selected, false, currentIn(sender()), listIn(sender())); });
}

// The full answer to a choice made outside the tree. The parents are opened and the scrolling is
// asked for before the tree is filled. The link comes last, as it takes the current entry that
// setSelection has set.
int DiaryMainQt::selectIds(
    const OVIdList& selected, bool keepOpen, const OVIdSeq& current, QWidget* chosenIn)
{
    OV_CHECK(setSelection(selected, current, chosenIn));
    expandToSelection(keepOpen);
    ui->treeView->setScrollSelected();
    OV_CHECK(showSelectionInTree());
    raise();
    OV_CHECK(completeLink());
    ui->treeView->activateWindow();
    return OVErrC_ok;
}

// A moved highlight is less than a choice: it brings no window to the front and does not complete
// a link in progress.
void DiaryMainQt::highlight_moved(const OVIdList& highlighted)
{
    OV_SLOT({ return followHighlight(highlighted, currentIn(sender()), listIn(sender())); });
}

int DiaryMainQt::orderSelectionAsChosen()
{
    // The pointer turns null by itself when its widget is deleted, as with a closed page of
    // results; the rows then stay in the order they have. Fewer than two rows have no order to
    // find.
    QWidget* list = impl->m_chosenIn;
    if (!list || impl->m_selected.count() < 2)
        return OVErrC_ok;
    // Hidden, the list shows the plan as it was when it was last on the screen.
    QWidget* page = pageOf(list);
    // The list's own page is filled, not the one on the screen. A page of results passes through
    // fillPage unchanged.
    if (page != ui->mainTab->currentWidget())
        OV_CHECK(fillPage(page));
    // Only the order changes here: 9, 4, 7 chosen in a list that shows 4, 7, 9 becomes 4, 7, 9.
    // The current entry stays the same.
    if (const auto* rows = qobject_cast<const OVTreeWidgetQt*>(list))
        impl->m_selected = rows->inShownOrder(impl->m_selected);
    else if (const auto* results = qobject_cast<const OVQueryResultQt*>(list))
        impl->m_selected = results->inShownOrder(impl->m_selected);
    return OVErrC_ok;
}

QWidget* DiaryMainQt::listIn(QObject* view) const
{
    // The Summary's signals come from the page, but the rows stand in a list inside it, and that
    // list's order is the one that counts.
    if (view == ui->summaryPage)
        return ui->summaryPage->taskList()->taskList();
    if (view == ui->treeView || view == ui->dayViewTree || qobject_cast<OVQueryResultQt*>(view))
        return static_cast<QWidget*>(view);
    return nullptr;
}

// The way back from listIn: from a list to the tab page that fillPage knows. A list of results is
// its own page and is returned as it is.
QWidget* DiaryMainQt::pageOf(QWidget* list) const
{
    if (list == ui->treeView)
        return ui->treeTab;
    if (list == ui->dayViewTree)
        return ui->dayTab;
    if (list == ui->summaryPage->taskList()->taskList())
        return ui->summaryTab;
    return list;
}

// The answer -1, -1 means that the view has no current row to offer. The tree has no branch here
// because treeView_selectionChanged reads the tree's current row itself.
OVIdSeq DiaryMainQt::currentIn(const QObject* view) const
{
    if (view == ui->dayViewTree)
        return ui->dayViewTree->currentEntry();
    if (view == ui->summaryPage)
        return ui->summaryPage->taskList()->taskList()->currentEntry();
    if (const auto* results = qobject_cast<const OVQueryResultQt*>(view))
        return results->currentEntry();
    return OVIdSeq(-1, -1);
}

int DiaryMainQt::followHighlight(const OVIdList& highlighted, const OVIdSeq& current, QWidget* list)
{
    // The same rows: only the current one moved, and the rows stay those of the list they were
    // chosen in.
    if (highlighted == impl->m_selected)
        return followCurrent(current.m_id >= 0 ? current : impl->m_current);
    OV_CHECK(setSelection(highlighted, current, list));
    // Rows highlighted in the tree are on the screen already. Expanding to them would first close
    // the rows that the program had opened, and so move the tree under the user's hand.
    if (list != ui->treeView) {
        expandToSelection(false);
        ui->treeView->setScrollSelected();
    }
    return showSessionTime();
}

int DiaryMainQt::showSelectionInTree()
{
    // Hidden, the tree takes the selection with its next fill.
    DiaryTreeQt* tree = ui->treeView;
    if (ui->mainTab->currentWidget() != ui->treeTab || tree->columns().empty())
        return OVErrC_ok;
    OV_CHECK(tree->fillTree(*m_diary, *m_qtData, &impl->m_selected, impl->m_current));
    tree->showSelection(impl->m_selected, impl->m_current);
    return OVErrC_ok;
}

// A negative id clears the selection. The pair holds occurrence 0, where -1 would stand for the
// whole entry. selected_ids is called as a plain function, so sender() in it still names the view
// whose signal came in here.
void DiaryMainQt::selected_id(int id)
{
    OVIdList selected;
    if (id >= 0)
        selected.add(id, 0);
    selected_ids(selected);
}

void DiaryMainQt::selected_id_seq(int id, int sequence)
{
    OVIdList selected;
    if (id >= 0)
        selected.add(id, sequence);
    selected_ids(selected);
}

// The rows were chosen in the tree itself, so it is neither filled, expanded nor scrolled. As in
// selectIds, the choice completes a link in progress.
void DiaryMainQt::treeView_selectionChanged()
{
    OV_SLOT({
        OV_CHECK(
            setSelection(ui->treeView->m_selected, ui->treeView->currentEntry(), ui->treeView));
        OV_CHECK(showSessionTime());
        OV_CHECK(completeLink());
        return OVErrC_ok;
    });
}

void DiaryMainQt::display_selected()
{
    // The actions are refreshed after the pane is open because the Details, Complete and Link
    // buttons depend on whether it is shown.
    OV_SLOT({
        OV_CHECK(showDetails(true, false));
        refreshActions();
        return OVErrC_ok;
    });
}

int DiaryMainQt::completeLink()
{
    // The ordinary case: every choice comes through here, and mostly no link is in progress.
    if (impl->m_linkFromId < 0)
        return OVErrC_ok;
    // An Undo since the link was started may have taken its first entry away and given the id
    // to another one.
    const DiaryEntry* from = m_diary->getEntry(impl->m_linkFromId);
    // An entry in state 'D' is still found by its id, but counts as gone all the same.
    if (!from || from->getState() == 'D'
        || !m_diary->idKeptSince(impl->m_linkFromId, impl->m_linkFromMark)) {
        // The link is ended before the window is updated and the error raised, so the button loses
        // its active icon and the next choice does not run into the same message.
        impl->m_linkFromId = -1;
        OV_CHECK(updateWindow());
        return raiseUserError(OVErrC_Error, OV_HERE, "%s",
            "The entry the link was started from is no longer in the plan: nothing is linked.   "
            "Choose Link again on the entry the link starts from.");
    }
    // The order gives the direction: first the entry the link was started from, then the one
    // chosen now, both as whole entries. A link started on 12 and completed on 30 passes (12, -1)
    // and (30, -1).
    OVIdList pair;
    pair.add(impl->m_linkFromId, -1);
    pair.add(impl->m_current.m_id, -1);
    DiaryActionParam param(
        pair, OVIdList(), m_qtData->getUser(), m_calendarMgr->currentDay(), new OVPrompterQt(this));
    // The manager passes a circular link over without a word: the user is
    // told why, and the link waits for another choice.
    std::string reason;
    if (!DiaryActionMgr::isAvailable(DiaryAction::Link, -1, &param, reason))
        return raiseUserError(OVErrC_Error, OV_HERE, "%s", reason.c_str());
    OV_CHECK(doAction(DiaryAction::Link, &param, std::string()));
    // Reached only when the link was made. If the action fails, the check above returns first, and
    // the link stays in progress for another choice.
    impl->m_linkFromId = -1;
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

// The Day list is filled at every move. The calendar is filled again only when the end of the
// month now shown lies beyond the horizon of its last fill, so moving about within that horizon is
// cheap.
void DiaryMainQt::date_changed()
{
    // Comes before the move renders the views, which then find the
    // occurrences of the new period in the calendar.
    OV_SLOT({
        OV_CHECK(fillCalendarAhead());
        return ui->dayViewTree->fillDay(*m_diary, *m_calendarMgr, *m_qtData, m_qtData->getUser());
    });
}

// Only brings the journal page to the front; the date it is passed is not used here. The change of
// tab then refreshes the window.
void DiaryMainQt::date_selected(const OVDate&)
{
    ui->mainTab->setCurrentWidget(ui->journalTab);
}

void DiaryMainQt::go_date()
{
    OV_SLOT({ return runAction(ui->actionCalGoDate, true, nullptr); });
}

void DiaryMainQt::do_search()
{
    OV_SLOT({ return runAction(ui->actionFind, true, nullptr); });
}

void DiaryMainQt::search_done()
{
    // Each search gets a page of its own, filled before it becomes a tab. A choice in it goes to
    // selected_ids, which recognises the page as the sender and takes its current row from it and,
    // for actions, the order of its rows.
    OV_SLOT({
        auto* page = new OVQueryResultQt(ui->mainTab);
        ui->searchField->getResult(*page);
        OV_CHECK(page->fillTable());
        connect(page, &OVQueryResultQt::idsSelected, this, &DiaryMainQt::selected_ids);
        const int index = ui->mainTab->addTab(page, QIcon(":images/32/Find.png"), "Find...");
        ui->mainTab->setCurrentIndex(index);
        ui->mainTab->setTabText(index, QString::fromStdString(ui->searchField->getPhrase()));
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// Sort orders and the splitter

int DiaryMainQt::setSortOrder(bool tree, int order)
{
    // The tree's order goes through the plan, which can fail, while the Day list's order is only a
    // setting. The ticks are set before updateWindow, which would also set them, because that
    // returns early where no plan is loaded.
    if (tree)
        OV_CHECK(m_diary->setSortOrder(order));
    else
        m_diary->getSettings().setDaySortOrder(order);
    syncSortChecks();
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

// The number in each of these slots must be the one beside the same action in syncSortChecks, or
// the menu would tick another order than the one chosen.
void DiaryMainQt::on_actionApplication_triggered()
{
    OV_SLOT({ return setSortOrder(true, 0); });
}

void DiaryMainQt::on_actionAlphabetical_triggered()
{
    OV_SLOT({ return setSortOrder(true, 1); });
}

void DiaryMainQt::on_actionChronological_triggered()
{
    OV_SLOT({ return setSortOrder(true, 2); });
}

void DiaryMainQt::on_actionDue_triggered()
{
    OV_SLOT({ return setSortOrder(true, 4); });
}

void DiaryMainQt::on_actionPriority_triggered()
{
    OV_SLOT({ return setSortOrder(true, 5); });
}

// With false the number is an order of the Day list, which has its own numbering: 0 by type and 2
// by time, the values that isActionShown compares as well.
void DiaryMainQt::on_actionSortDayType_triggered()
{
    OV_SLOT({ return setSortOrder(false, 0); });
}

void DiaryMainQt::on_actionSortDayTime_triggered()
{
    OV_SLOT({ return setSortOrder(false, 2); });
}

// exec returns once the menu has closed. The choice itself arrives through the triggered slot of
// the action picked.
void DiaryMainQt::tree_sort_menu()
{
    ui->menu_Sort_By->exec(QCursor::pos());
}

void DiaryMainQt::day_sort_menu()
{
    ui->menuSort_Day_By->exec(QCursor::pos());
}

void DiaryMainQt::splitter_adjusted()
{
    const QList<int> sizes = ui->splitter->sizes();
    // A closed pane has size 0 and is no share worth remembering, so the last share with both
    // panes open is kept.
    if (sizes.size() < 2 || sizes[0] <= 0 || sizes[1] <= 0)
        return;
    int total = 0;
    for (int size : sizes)
        total += size;
    // Sizes of 650 and 350 give 0.65. Both are above 0 here, so the total cannot be 0.
    impl->m_splitterPercentage = static_cast<double>(sizes[0]) / total;
}

void DiaryMainQt::sidebar_toggled()
{
    QList<int> sizes = ui->splitter->sizes();
    if (sizes.size() < 2)
        return;
    int total = 0;
    for (int size : sizes)
        total += size;
    // Gives the whole width to one pane and then to the other: 650 and 350 become 0 and 1000, and
    // the next call makes that 1000 and 0. The remembered share is not touched.
    if (sizes[0] > 0)
        ui->splitter->setSizes({ 0, total });
    else
        ui->splitter->setSizes({ total, 0 });
}

} // namespace Omvari
