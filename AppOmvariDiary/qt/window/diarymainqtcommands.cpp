// DiaryMainQt: the screen side of the planner's actions (views, calendar, selection, dialogs,
// clipboard, exports) and the start of the programs of entries.
#include "AppOmvariDiary/qt/window/diarymainqt.h"

#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/exchange/export.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "AppOmvariDiary/qt/editor/createentryqt.h"
#include "AppOmvariDiary/qt/exchange/importlistqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "AppOmvariDiary/qt/window/diaryqtdata.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/qt/ovcalendarmgrqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibObject/object/ovidlist.h"
#include "LibProcess/process/ovprocess.h"

#include <QAction>
#include <QCursor>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Omvari {

namespace A = DiaryAction;

namespace {

constexpr int crowdedViews = 100; // fewer pixels left for the views close the details

// How many levels of the tree to export; cancelled gives 0 (every level).
int askLevelCount(QWidget* parent, const std::string& rangeNote)
{
    const QString label = QString::fromUtf8(
        ("Select the maximum number of levels to export (0 for all)\n" + rangeNote).c_str());
    bool ok = false;
    const int levels = OVQuestionsQt::instance()->inputInt(
        parent, QStringLiteral("Export Tree View"), label, 0, -2147483647, 2147483647, 1, &ok);
    return ok ? levels : 0;
}

// The top-level entries of the plan, in the plan's order.
OVIdList topLevelIds(const Diary& plan)
{
    OVIdList ids;
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (const DiaryEntry* entry = plan.getTopEntry(i))
            ids.add(entry->getId(), -1);
    }
    return ids;
}

} // namespace

int DiaryMainQt::createEntry(int type, int parentId)
{
    OV_CHECK(CreateEntryQt::runCreate(m_diary, m_qtData.get(), getClipboard(), type, parentId,
        OVSlotQt(this, SLOT(edit_completed(int))), this));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------

int DiaryMainQt::runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string failure;
    OV_CHECK(m_processMgr->startDetached(program, arguments, failure));
    if (!failure.empty())
        return raiseUserError(OVErrC_Error, OV_HERE, "%s", failure.c_str());
    return OVErrC_ok;
}

int DiaryMainQt::closeCrowdingDetails()
{
    if (width() - ui->entryDisplay->width() < crowdedViews)
        OV_CHECK(showDetails(false, true));
    return OVErrC_ok;
}

int DiaryMainQt::refreshTimesheetTab()
{
    if (ui->mainTab->currentWidget() != m_timesheet.get())
        return OVErrC_ok;
    OV_CHECK(m_timesheet->refreshTimesheet());
    return OVErrC_ok;
}

int DiaryMainQt::goToItem(int id, int sequence, const OVDate& date)
{
    if (id < 0)
        return OVErrC_ok;
    QWidget* page = ui->mainTab->currentWidget();
    const bool calendarPage = page == ui->dayTab || page == ui->journalTab || page == ui->weekTab
        || page == ui->monthTab;
    if (calendarPage && date.isValid())
        m_calendarMgr->setCurrentDate(date);
    if (sequence == 0)
        selected_id(id);
    else
        selected_id_seq(id, sequence);
    return OVErrC_ok;
}

int DiaryMainQt::collapseToSelection()
{
    ui->treeView->clearExpanded(false);
    for (const OVIdSeq& pair : impl->m_selected) {
        const DiaryEntry* entry = m_diary->getEntry(pair.m_id);
        for (const DiaryEntry* parent = entry ? entry->getParentEntry() : nullptr; parent;
             parent = parent->getParentEntry())
            ui->treeView->setSystemExpanded(parent->getId(), true);
    }
    ui->treeView->setScrollSelected();
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

int DiaryMainQt::closeCurrentTab()
{
    QWidget* page = ui->mainTab->currentWidget();
    if (auto* result = qobject_cast<OVQueryResultQt*>(page)) {
        ui->mainTab->removeTab(ui->mainTab->indexOf(result));
        delete result;
    } else if (page && page == m_timesheet.get()) {
        ui->mainTab->removeTab(ui->mainTab->indexOf(page));
    }
    return OVErrC_ok;
}

int DiaryMainQt::exportTree(const DiaryActionParam& param)
{
    std::string fileName = param.getFileName();
    int levels = param.getDepth();
    OVIdList ids = impl->m_selected;
    const DiaryEntry* start = m_diary->getEntry(ids.getFirstId());
    std::string note = "Export will be from the top of the diary.";
    if (start) {
        note = "Export will start at \"" + start->getProps()->getTitle()
            + "\" and export the levels below that.";
    }
    if (fileName.empty()) {
        fileName = OVQuestionsQt::instance()
                       ->saveFileName(this, QStringLiteral("CSV file to save to..."), QString(),
                           QStringLiteral("*.csv"))
                       .toStdString();
    }
    if (levels < 0)
        levels = askLevelCount(this, note);
    if (fileName.empty())
        return OVErrC_ok;
    // Nothing selected exports the whole tree, as the question announces.
    if (!start)
        ids = topLevelIds(*m_diary);
    OV_CHECK(exportEntries(*m_diary, ids, fileName, levels));
    return OVErrC_ok;
}

int DiaryMainQt::doViewAction(const std::string& action, OVActionParam* param, int entryId,
    int sequence, bool isLast, bool& stop)
{
    DiaryEntry* target = entryId >= 0 ? m_diary->getEntry(entryId) : nullptr;
    auto* record = dynamic_cast<DiaryActionParam*>(param);
    if (!record)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to DiaryActionParam");
    // The dialogs of an action run under an arrow over the command's wait cursor.
    const auto arrow = [] { return std::make_unique<OVSetCursorQt>(QCursor(Qt::ArrowCursor)); };
    const auto showPage = [this](QWidget* page) {
        ui->mainTab->setCurrentWidget(page);
        return OVErrC_ok;
    };
    const auto createIn = [&](int type) {
        OV_CHECK(createEntry(type, -1));
        return OVErrC_ok;
    };
    const auto createUnder = [&]() {
        if (!target)
            return OVErrC_ok;
        const auto cursor = arrow();
        OV_CHECK(createEntry(-1, target->getId()));
        return OVErrC_ok;
    };
    const auto showRecalcIcon = [this](const QIcon& icon) {
        ui->actionRecalculate->setIcon(icon);
        if (auto* button = qobject_cast<QPushButton*>(impl->m_recalcButton))
            button->setIcon(icon);
    };
    const OVCalendar& calendar = *m_calendarMgr->calendar();
    const int user = m_qtData->getUser();

    using Row = std::function<int()>;
    const std::vector<std::pair<const char*, Row>> rows = {
        { A::AddEntry, [&] { return createIn(-1); } },
        { A::AddTask, [&] { return createIn('T'); } },
        { A::AddAppointment, [&] { return createIn('A'); } },
        { A::AddJournal, [&] { return createIn('J'); } },
        { A::AddPerson, [&] { return createIn('P'); } },
        { A::AddAddress, [&] { return createIn('D'); } },
        { A::CreateChild, createUnder },
        { A::CreateSibling, createUnder },
        { A::Cut,
            [&] {
                OV_CHECK(getClipboard()->cutObject(impl->m_selected.getIds(), true));
                ui->entryDisplay->setEntry(m_diary, -1);
                return OVErrC_ok;
            } },
        { A::Copy,
            [&] {
                OV_CHECK(getClipboard()->copyObject(impl->m_selected.getIds()));
                return OVErrC_ok;
            } },
        { A::Paste,
            [&] {
                if (!target)
                    return OVErrC_ok;
                ui->treeView->setIdExpanded(entryId, -1, true);
                OV_CHECK(CreateEntryQt::runPaste(
                    m_diary, m_qtData.get(), getClipboard(), entryId, this));
                OV_CHECK(OVDBManagerQt::update());
                return OVErrC_ok;
            } },
        { A::PasteAs,
            [&] {
                if (!target)
                    return OVErrC_ok;
                const auto cursor = arrow();
                ui->treeView->setIdExpanded(entryId, -1, true);
                OV_CHECK(CreateEntryQt::runPasteAndEdit(m_diary, m_qtData.get(), getClipboard(),
                    entryId, OVSlotQt(this, SLOT(edit_completed(int))), this));
                OV_CHECK(OVDBManagerQt::update());
                return OVErrC_ok;
            } },
        { A::Delete,
            [&] {
                std::vector<int> whole;
                for (const OVIdSeq& pair : impl->m_selected) {
                    if (pair.m_seq <= 0)
                        whole.push_back(pair.m_id);
                }
                if (whole.empty())
                    return OVErrC_ok;
                const auto cursor = arrow();
                OV_CHECK(getClipboard()->cutObject(whole, false));
                return OVErrC_ok;
            } },
        { A::Edit,
            [&] {
                impl->m_pendingEdit.add(entryId, -1);
                if (!isLast)
                    return OVErrC_ok;
                const auto cursor = arrow();
                OV_CHECK(editNext(false));
                return OVErrC_ok;
            } },
        { A::Find,
            [&] {
                OV_CHECK(ui->searchField->openSearch(m_diary, "E", "Title", record->getSearch()));
                return OVErrC_ok;
            } },
        { A::Link,
            [&] {
                if (impl->m_linkFromId < 0) {
                    impl->m_linkFromId = impl->m_selected.getFirstId();
                    OV_CHECK(closeCrowdingDetails());
                } else {
                    impl->m_linkFromId = -1;
                }
                OV_CHECK(updateWindow());
                return OVErrC_ok;
            } },
        { A::GoID,
            [&] {
                selected_id(record->getSelectedId().getFirstId());
                return OVErrC_ok;
            } },
        { A::AdjComplete,
            [&] {
                if (!target)
                    return OVErrC_ok;
                const auto cursor = arrow();
                OV_CHECK(AdjustCompleteQt::run(
                    m_diary, target, false, OVSlotQt(this, SLOT(do_redisplay())), this));
                return OVErrC_ok;
            } },
        { A::StopSession,
            [&] {
                DiaryEntry* session = m_diary->getSessionEntry();
                if (!session)
                    return OVErrC_ok;
                const auto cursor = arrow();
                const int id = session->getId();
                OV_CHECK(AdjustCompleteQt::run(
                    m_diary, session, true, OVSlotQt(this, SLOT(do_redisplay())), this));
                selected_id(id);
                return OVErrC_ok;
            } },
        { A::MovePlanUp,
            [&] {
                OV_CHECK(m_diary->movePlan(entryId, sequence, true, calendar));
                OV_CHECK(m_diary->recalculateStep());
                OV_CHECK(recalculated());
                return OVErrC_ok;
            } },
        { A::MovePlanDown,
            [&] {
                OV_CHECK(m_diary->movePlan(entryId, sequence, false, calendar));
                OV_CHECK(m_diary->recalculateStep());
                OV_CHECK(recalculated());
                return OVErrC_ok;
            } },
        // The manager records the command's state; the window shows nothing of its own.
        { A::CommandRun, [] { return OVErrC_ok; } },
        { A::Plan,
            [&] {
                const auto cursor = arrow();
                OV_CHECK(PlanQt::run(m_diary, impl->m_selected.getIds(), user,
                    m_calendarMgr->currentDay().getStart(), this));
                stop = true;
                return OVErrC_ok;
            } },
        { A::CalNextDay, [&] { return m_calendarMgr->nextDay(); } },
        { A::CalLastDay, [&] { return m_calendarMgr->prevDay(); } },
        { A::CalNextWeek, [&] { return m_calendarMgr->nextWeek(); } },
        { A::CalLastWeek, [&] { return m_calendarMgr->prevWeek(); } },
        { A::CalNextMonth, [&] { return m_calendarMgr->nextMonth(); } },
        { A::CalLastMonth, [&] { return m_calendarMgr->prevMonth(); } },
        { A::CalNextYear, [&] { return m_calendarMgr->nextYear(); } },
        { A::CalLastYear, [&] { return m_calendarMgr->prevYear(); } },
        { A::CalGoDate,
            [&] {
                const auto cursor = arrow();
                return m_calendarMgr->goToDate(this);
            } },
        { A::CalToday, [&] { return m_calendarMgr->goToday(); } },
        { A::GoSession,
            [&] {
                DiaryEntry* session = m_diary->getSessionEntry();
                if (!session)
                    return OVErrC_ok;
                const int item
                    = session->getPlan()->hasPlans() ? DiaryEntry::makeItemId(0, 'p') : 0;
                selected_id_seq(session->getId(), item);
                ui->treeView->setScrollSelected();
                refreshActions();
                OV_CHECK(showDetails(true, false));
                return OVErrC_ok;
            } },
        { A::GoFirstTask,
            [&] {
                OVDate date;
                return goToItem(m_diaryDisplay->findFirstTask(user, date), 0, date);
            } },
        { A::GoNextTask,
            [&] {
                OVDate date;
                return goToItem(
                    m_diaryDisplay->findNextTask(impl->m_selected.getFirstId(), user, date), 0,
                    date);
            } },
        { A::GoLastTask,
            [&] {
                OVDate date;
                return goToItem(
                    m_diaryDisplay->findLastTask(impl->m_selected.getFirstId(), user, date), 0,
                    date);
            } },
        { A::GoFirstPlan,
            [&] {
                int id = -1;
                int item = 0;
                OVDate date;
                m_diaryDisplay->findFirstPlan(calendar, id, item, date);
                return goToItem(id, item, date);
            } },
        { A::GoNextPlan,
            [&] {
                int id = -1;
                int item = 0;
                OVDate date;
                m_diaryDisplay->findNextPlan(calendar, impl->m_selected.getFirstId(),
                    impl->m_selected.getFirstSeq(), id, item, date);
                return goToItem(id, item, date);
            } },
        { A::GoLastPlan,
            [&] {
                int id = -1;
                int item = 0;
                OVDate date;
                m_diaryDisplay->findLastPlan(calendar, impl->m_selected.getFirstId(),
                    impl->m_selected.getFirstSeq(), id, item, date);
                return goToItem(id, item, date);
            } },
        { A::Details,
            [&] {
                refreshActions();
                OV_CHECK(showDetails(true, false));
                return OVErrC_ok;
            } },
        { A::Refresh,
            [&] {
                OV_CHECK(OVDBManagerQt::update());
                OV_CHECK(refreshTimesheetTab());
                return OVErrC_ok;
            } },
        { A::Recalculate,
            [&] {
                m_diary->requestRecalculate(true, true, true);
                showRecalcIcon(impl->m_calcIcon);
                OV_CHECK(OVDBManagerQt::update());
                showRecalcIcon(impl->m_calcDoneIcon);
                return OVErrC_ok;
            } },
        { A::CloseTab, [&] { return closeCurrentTab(); } },
        { A::Collapse, [&] { return collapseToSelection(); } },
        { A::TreeView, [&] { return showPage(ui->treeTab); } },
        { A::DayView, [&] { return showPage(ui->dayTab); } },
        { A::JournalView, [&] { return showPage(ui->journalTab); } },
        { A::WeekView, [&] { return showPage(ui->weekTab); } },
        { A::MonthView, [&] { return showPage(ui->monthTab); } },
        { A::SummaryView, [&] { return showPage(ui->summaryTab); } },
        { A::TimesheetView,
            [&] {
                on_actionTimesheet_triggered();
                return OVErrC_ok;
            } },
        { A::Query, [] { return OVErrC_ok; } },
        { A::ExportTree, [&] { return exportTree(*record); } },
        { A::ExportQuery,
            [&] {
                if (auto* result = qobject_cast<OVQueryResultQt*>(ui->mainTab->currentWidget())) {
                    OV_CHECK(result->exportCsv(record->getFileName()));
                    return OVErrC_ok;
                }
                showInformation(
                    "Export CSV", "You need to be viewing the query you wish to export.", this);
                return OVErrC_ok;
            } },
        { A::ImportTasks,
            [&] {
                const auto cursor = arrow();
                OV_CHECK(ImportListQt::run(m_diary, record->getFileName(), this));
                return OVErrC_ok;
            } },
    };
    for (const auto& [name, row] : rows) {
        if (action != name)
            continue;
        try {
            OV_CHECK(row());
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        return OVErrC_ok;
    }
    return OVErrC_ok;
}

} // namespace Omvari
