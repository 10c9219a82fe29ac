// DiaryMainQt: the screen side of the planner's actions (views, calendar, selection, dialogs,
// clipboard, exports) and the start of the programs of entries.
#include "AppOmvariDiary/qt/window/diarymainqt.h"

#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/exchange/export.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/createentryqt.h"
#include "AppOmvariDiary/qt/exchange/importlistqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibObject/object/ovidlist.h"
#include "LibProcess/process/ovprocess.h"

#include <QAction>
#include <QCursor>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace Omvari {

namespace A = DiaryAction;

namespace {

// Carries out in the window what a named action needs from the screen, and follows the programs
// that entries start. doViewAction() finds the action's handler in a static table and gives it a
// ViewCall for one entry of the run; handlers that want the selection as a whole read it from the
// window. runProgram() counts the programs started during a completion, programEnded() counts them
// down and notes failures, and when none is left completeAfterPrograms() completes the tasks that
// waited. These counts live in the window's Impl and outlast a single action.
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

// The dialogs of an action run under an arrow over the command's wait cursor.
std::unique_ptr<OVSetCursorQt> busyArrow()
{
    // The caller must keep the returned object in a local for as long as its dialog is up; a
    // result left unnamed would be destroyed at the end of the same statement.
    return std::make_unique<OVSetCursorQt>(QCursor(Qt::ArrowCursor));
}

// The create-entry dialog for a type letter, at the top of the plan.
int createIn(DiaryMainQt& window, int type)
{
    OV_CHECK(window.createEntry(type, -1));
    return OVErrC_ok;
}

} // namespace

// Filled by position in doViewAction(), so a field added or moved here has to be added or moved
// there too. It lives for one handler call and owns nothing it points to.
struct DiaryMainQt::ViewCall
{
    // The handlers here that use it do nothing and return OVErrC_ok when it is null.
    DiaryEntry* target; // the entry the action runs on; null for none
    DiaryActionParam* record; // the action's context
    int entryId; // the target's id, -1 for none
    int sequence; // the item of the target
    bool isLast; // the last entry of the selection
    bool& stop; // set to end the run over the selection
    const OVCalendar* calendar; // the calendar pages'
    int user; // the current user
};

int DiaryMainQt::createEntry(int type, int parentId)
{
    OV_CHECK(CreateEntryQt::runCreate(m_diary, m_qtData.get(), getClipboard(), type, parentId,
        OVSlotQt(this, SLOT(edit_completed(int))), this));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------

namespace {

// How a program ended, in the words of a task's details.
std::string programOutcome(const OVProgramEnd& end)
{
    if (end.how == OVProgramEnd::Crashed)
        return "its program stopped abnormally (it crashed or was killed)";
    return "its program ended with exit code " + std::to_string(end.exitCode);
}

} // namespace

// Tells two failures apart: a program that does not start is raised from here as an error, while
// one that fails later is reported by programEnded(), which can come long after the action is
// over.
int DiaryMainQt::runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // Command and file are copied now and carried into the callback, since by the end of the
    // program another command may be running and the window may show another plan.
    const RunningCommand command = runningCommand();
    const std::string file = m_diary->getCompleteFile();
    std::string failure;
    m_processMgr->startWatched(program, arguments, failure,
        [this, file, command](const OVProgramEnd& end) { programEnded(file, command, end); });
    // The manager names the line as not run, with this failure, goes on and
    // ends the action with it, before the action's update: the details show
    // the note after it.
    if (!failure.empty()) {
        // A zero delay puts the update off until control is back in the event loop. With the
        // window as the timer's context object, Qt drops the call if the window is gone first. A
        // command without an entry has no task whose details could show the note.
        if (command.entryId >= 0)
            QTimer::singleShot(0, this, [this] { OV_SLOT({ return updateWindow(); }); });
        // The text is passed as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        return raiseUserError(OVErrC_Error, OV_HERE, "%s", failure.c_str());
    }
    // Reached after a successful start, so a program that failed to start is not waited for. Two
    // programs of entry 7 leave 2 under key 7 and add 2 to m_startedCompleting, which counts over
    // all entries.
    if (impl->m_completing && command.entryId >= 0) {
        ++impl->m_programsRunning[command.entryId];
        ++impl->m_startedCompleting;
    }
    return OVErrC_ok;
}

// Writes the failure note first, then settles the count, then brings the screen up to date, so
// that the details can find the note. When the last awaited program ends and tasks are waiting,
// completeAfterPrograms() updates the window itself; otherwise a failed program updates it,
// provided its plan is still the one shown.
void DiaryMainQt::programEnded(
    const std::string& file, const RunningCommand& command, const OVProgramEnd& end)
{
    OV_SLOT({
        if (end.failed() && command.entryId >= 0) {
            // Filed under the plan file and the command as they were at the start, not under what
            // the window shows now.
            CommandNote note;
            note.kind = CommandNote::Failed;
            note.outcome = programOutcome(end);
            note.errorHead = end.errorHead;
            note.settledAt = command.settledAt;
            note.words = command.words;
            CommandNotes::record(file, command.entryId, command.written, note);
        }
        // A program that a completion waits for: its task is completed only if all end well.
        const auto running = impl->m_programsRunning.find(command.entryId);
        if (running != impl->m_programsRunning.end()) {
            // Kept apart from the count, so that a later program of the same entry that ends well
            // does not wipe out the failure.
            if (end.failed())
                impl->m_programFailed.insert(command.entryId);
            // Erasing at zero makes an empty map mean that nothing is awaited: with two programs
            // of entry 7 the count goes from 2 to 1 and the key stays, then from 1 to 0 and the
            // key goes.
            if (--running->second <= 0)
                impl->m_programsRunning.erase(running);
        }
        if (impl->m_programsRunning.empty() && impl->m_completeWhenEnded.count() > 0)
            OV_CHECK(completeAfterPrograms());
        else if (end.failed() && m_diary->getCompleteFile() == file)
            OV_CHECK(updateWindow());
        return OVErrC_ok;
    });
}

int DiaryMainQt::completeAfterPrograms()
{
    OVIdList tasks;
    // The window may show another plan by now: its tasks are not those.
    const bool samePlan = impl->m_completeFile == m_diary->getCompleteFile();
    // For another plan the loop takes no turn, yet the lists below are still cleared, so that old
    // ids are not applied to a later plan.
    for (int i = 0; samePlan && i < impl->m_completeWhenEnded.count(); ++i) {
        const int id = impl->m_completeWhenEnded.getId(i);
        const DiaryEntry* task = m_diary->getEntry(id);
        // A task may have been deleted or completed by hand while its programs ran. Of waiting
        // tasks 4, 7 and 9, with a failed program in 7 and 9 already complete, 4 alone goes on.
        if (task && !task->isComplete() && !impl->m_programFailed.count(id))
            tasks.add(id, -1);
    }
    // Emptied before the action runs: whatever a new completion adds to them then survives, and a
    // failure in the action does not leave old tasks waiting.
    impl->m_completeWhenEnded = OVIdList();
    impl->m_programFailed.clear();
    if (tasks.count() > 0) {
        DiaryActionParam completing;
        // The context names the waiting tasks outright, because the user may have selected
        // something else since.
        completing.setContext(tasks, OVIdList(), m_qtData->getUser(), m_calendarMgr->currentDay(),
            new OVPrompterQt(this));
        OV_CHECK(runAction(ui->actionComplete, true, &completing));
    }
    // Also needed when no task is completed, for the failure notes still have to appear.
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

int DiaryMainQt::closeCrowdingDetails()
{
    // In a window 900 pixels wide a pane of 820 leaves 80 and is closed; one of 800 leaves exactly
    // 100 and stays.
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
    // A negative id is how a search without a result arrives here; the selection and the day then
    // stay as they are.
    if (id < 0)
        return OVErrC_ok;
    QWidget* page = ui->mainTab->currentWidget();
    const bool calendarPage = page == ui->dayTab || page == ui->journalTab || page == ui->weekTab
        || page == ui->monthTab;
    // The day moves before the selection, so that the item is selected with its day already set.
    // On the tree or the Summary page the calendar's day is left alone.
    if (calendarPage && date.isValid())
        m_calendarMgr->setCurrentDate(date);
    // Item 0 stands for the entry itself, which is what the task searches pass; the plan searches
    // pass the item they found.
    if (sequence == 0)
        selected_id(id);
    else
        selected_id_seq(id, sequence);
    return OVErrC_ok;
}

// Clears the tree's open rows before opening those above the selection; the other order would undo
// the opening. With C under B under A selected, B and A are opened but C itself is not; an id
// without an entry opens nothing.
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
    // QTabWidget::removeTab() does not delete the page, so a results page is deleted here. The
    // timesheet is not: the window owns it and can show it again.
    if (auto* result = qobject_cast<OVQueryResultQt*>(page)) {
        ui->mainTab->removeTab(ui->mainTab->indexOf(result));
        delete result;
    } else if (page && page == m_timesheet.get()) {
        // The page's own close asks about unsubmitted hours; its closed()
        // signal removes the tab.
        const int status = m_timesheet->closePage();
        // A status that is not an error ends as OVErrC_ok, whether or not the page was closed.
        if (isError(status))
            return OV_TRACE();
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
    // A negative depth means that none was given; 0 is a real value and stands for all levels.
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
    // A null record ends in the same error as one of the wrong type, since the cast gives null for
    // both.
    auto* record = dynamic_cast<DiaryActionParam*>(param);
    if (!record)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to DiaryActionParam");
    const auto& table = viewActions();
    const auto row = table.find(action);
    // An action without a row here counts as one with nothing to do on the screen, so a row left
    // out or misspelt shows up as a command without effect, not as an error.
    if (row == table.end())
        return OVErrC_ok;
    ViewCall call { entryId >= 0 ? m_diary->getEntry(entryId) : nullptr, record, entryId, sequence,
        isLast, stop, m_calendarMgr->calendar(), m_qtData->getUser() };
    try {
        OV_CHECK(row->second(*this, call));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Each member adds the view actions of one concept to the table; as a member
// of the window, its handlers reach the window's private parts.
struct DiaryMainQt::ViewRows
{
    static void entries(ViewTable& table);
    static void clipboard(ViewTable& table);
    static void tasks(ViewTable& table);
    static void navigation(ViewTable& table);
    static void calendar(ViewTable& table);
    static void views(ViewTable& table);
    static void exchange(ViewTable& table);
};

// Built at the first call and shared by every window from then on, so the handlers keep no state
// of their own and receive their window as an argument.
const DiaryMainQt::ViewTable& DiaryMainQt::viewActions()
{
    static const ViewTable table = [] {
        ViewTable rows;
        // A new group of rows takes effect once it is named in this list. insert() keeps the first
        // row for a name, so of two builders giving the same name the earlier one wins.
        for (auto* add : { ViewRows::entries, ViewRows::clipboard, ViewRows::tasks,
                 ViewRows::navigation, ViewRows::calendar, ViewRows::views, ViewRows::exchange })
            add(rows);
        return rows;
    }();
    return table;
}

// New entries, the editor, the search and links between entries.
void DiaryMainQt::ViewRows::entries(ViewTable& table)
{
    // Serves both Create Child and Create Sibling and puts the new entry under the target in
    // either case, so the parent of a sibling has to be settled before the action gets here.
    static const ViewHandler createUnder = [](DiaryMainQt& w, ViewCall& c) {
        if (!c.target)
            return OVErrC_ok;
        const auto cursor = busyArrow();
        OV_CHECK(w.createEntry(-1, c.target->getId()));
        return OVErrC_ok;
    };
    table.insert({
        { A::AddEntry, [](DiaryMainQt& w, ViewCall&) { return createIn(w, -1); } },
        { A::AddTask, [](DiaryMainQt& w, ViewCall&) { return createIn(w, 'T'); } },
        { A::AddAppointment, [](DiaryMainQt& w, ViewCall&) { return createIn(w, 'A'); } },
        { A::AddJournal, [](DiaryMainQt& w, ViewCall&) { return createIn(w, 'J'); } },
        { A::AddPerson, [](DiaryMainQt& w, ViewCall&) { return createIn(w, 'P'); } },
        { A::AddAddress, [](DiaryMainQt& w, ViewCall&) { return createIn(w, 'D'); } },
        { A::CreateChild, createUnder },
        { A::CreateSibling, createUnder },
        { A::Edit,
            [](DiaryMainQt& w, ViewCall& c) {
                // With rows 3, 5 and 8 highlighted and 5 current, three calls fill the queue with
                // 3, 5, 8; the last one turns it into 5, 3, 8, and editNext() takes out 5 and
                // leaves the others for later.
                w.impl->m_pendingEdit.add(c.entryId, -1);
                if (!c.isLast)
                    return OVErrC_ok;
                // Several rows are edited in turn from the one the user is on.
                w.impl->m_pendingEdit = w.currentFirst(w.impl->m_pendingEdit);
                const auto cursor = busyArrow();
                OV_CHECK(w.editNext(false));
                return OVErrC_ok;
            } },
        { A::Find,
            [](DiaryMainQt& w, ViewCall& c) {
                OV_CHECK(
                    w.ui->searchField->openSearch(w.m_diary, "E", "Title", c.record->getSearch()));
                return OVErrC_ok;
            } },
        { A::Link,
            [](DiaryMainQt& w, ViewCall& c) {
                // Works as a switch: the first use remembers the current entry as the source, the
                // next one gives it up. The link itself is not made here but in completeLink().
                if (w.impl->m_linkFromId < 0) {
                    w.setLinkFromId(w.impl->m_current.m_id);
                    OV_CHECK(w.closeCrowdingDetails());
                } else {
                    w.impl->m_linkFromId = -1;
                }
                OV_CHECK(w.updateWindow());
                return OVErrC_ok;
            } },
    });
}

// The clipboard and deletion, on the selection.
void DiaryMainQt::ViewRows::clipboard(ViewTable& table)
{
    table.insert({
        { A::Cut,
            [](DiaryMainQt& w, ViewCall& c) {
                // Takes the whole selection in one call. An entry under another highlighted one
                // travels inside it; cutting both by themselves would name the lower one twice.
                OV_CHECK(w.getClipboard()->cutObject(w.selectedSubtrees(), true));
                return w.showSelectedDetails();
            } },
        { A::Copy,
            [](DiaryMainQt& w, ViewCall& c) {
                OV_CHECK(w.getClipboard()->copyObject(w.selectedSubtrees()));
                return OVErrC_ok;
            } },
        { A::Paste,
            [](DiaryMainQt& w, ViewCall& c) {
                if (!c.target)
                    return OVErrC_ok;
                // The parent's row is opened before the update below, so that what is pasted can
                // be seen under it.
                w.ui->treeView->setIdExpanded(c.entryId, -1, true);
                OV_CHECK(CreateEntryQt::runPaste(
                    w.m_diary, w.m_qtData.get(), w.getClipboard(), c.entryId, &w));
                // The qualified name picks the database manager's update cycle; the window is a
                // widget too, and QWidget has an update() that just schedules a repaint.
                OV_CHECK(w.OVDBManagerQt::update());
                return OVErrC_ok;
            } },
        { A::PasteAs,
            [](DiaryMainQt& w, ViewCall& c) {
                if (!c.target)
                    return OVErrC_ok;
                const auto cursor = busyArrow();
                w.ui->treeView->setIdExpanded(c.entryId, -1, true);
                OV_CHECK(CreateEntryQt::runPasteAndEdit(w.m_diary, w.m_qtData.get(),
                    w.getClipboard(), c.entryId, OVSlotQt(&w, SLOT(edit_completed(int))), &w));
                OV_CHECK(w.OVDBManagerQt::update());
                return OVErrC_ok;
            } },
        { A::Delete,
            [](DiaryMainQt& w, ViewCall& c) {
                const std::vector<int> whole = w.selectedSubtrees();
                if (whole.empty())
                    return OVErrC_ok;
                const auto cursor = busyArrow();
                OV_CHECK(w.getClipboard()->cutObject(whole, false));
                return OVErrC_ok;
            } },
    });
}

// Work on tasks: completion, the session, plans and their order.
void DiaryMainQt::ViewRows::tasks(ViewTable& table)
{
    table.insert({
        { A::AdjComplete,
            [](DiaryMainQt& w, ViewCall& c) {
                if (!c.target)
                    return OVErrC_ok;
                const auto cursor = busyArrow();
                OV_CHECK(AdjustCompleteQt::run(
                    w.m_diary, c.target, false, OVSlotQt(&w, SLOT(do_redisplay())), &w));
                return OVErrC_ok;
            } },
        // The manager has ended the session and hands over its entry.
        { A::StopSession,
            [](DiaryMainQt& w, ViewCall& c) {
                if (!c.target)
                    return OVErrC_ok;
                const auto cursor = busyArrow();
                const int id = c.entryId;
                OV_CHECK(AdjustCompleteQt::run(
                    w.m_diary, c.target, true, OVSlotQt(&w, SLOT(do_redisplay())), &w));
                // The selection goes to the entry whose session ended, which need not have been
                // the one selected.
                w.selected_id(id);
                return OVErrC_ok;
            } },
        { A::MovePlanUp,
            [](DiaryMainQt& w, ViewCall& c) {
                // Each move is recalculated before the handler returns, so that the next slot of
                // the same run starts from a current plan. recalculated() comes last because it
                // refills the calendar from the result.
                OV_CHECK(w.m_diary->movePlan(c.entryId, c.sequence, true, *c.calendar));
                OV_CHECK(w.m_diary->recalculateStep());
                OV_CHECK(w.recalculated());
                return OVErrC_ok;
            } },
        { A::MovePlanDown,
            [](DiaryMainQt& w, ViewCall& c) {
                // One planned slot moves per call, so the order of the calls matters when several
                // are chosen; on_actionMovePlanDown_triggered() is the place that settles it.
                OV_CHECK(w.m_diary->movePlan(c.entryId, c.sequence, false, *c.calendar));
                OV_CHECK(w.m_diary->recalculateStep());
                OV_CHECK(w.recalculated());
                return OVErrC_ok;
            } },
        // The manager records the command's state; the window shows nothing of its own.
        { A::CommandRun, [](DiaryMainQt&, ViewCall&) { return OVErrC_ok; } },
        { A::Plan,
            [](DiaryMainQt& w, ViewCall& c) {
                const auto cursor = busyArrow();
                // Three highlighted rows would otherwise open the dialog three times: the first
                // call hands over the ids of the whole selection and then ends the run.
                OV_CHECK(PlanQt::run(w.m_diary, w.impl->m_selected.getIds(), c.user,
                    w.m_calendarMgr->currentDay().getStart(), &w));
                c.stop = true;
                return OVErrC_ok;
            } },
    });
}

// Moving the selection: to an id, the session, the tasks and the plans in turn.
void DiaryMainQt::ViewRows::navigation(ViewTable& table)
{
    table.insert({
        { A::GoID,
            [](DiaryMainQt& w, ViewCall& c) {
                w.selected_id(c.record->getSelectedId().getFirstId());
                return OVErrC_ok;
            } },
        { A::GoSession,
            [](DiaryMainQt& w, ViewCall& c) {
                DiaryEntry* session = w.m_diary->getSessionEntry();
                if (!session)
                    return OVErrC_ok;
                // An entry with planned slots is selected by the item made from index 0 and 'p';
                // without any, item 0 selects the entry itself.
                const int item
                    = session->getPlan()->hasPlans() ? DiaryEntry::makeItemId(0, 'p') : 0;
                w.selected_id_seq(session->getId(), item);
                w.ui->treeView->setScrollSelected();
                w.refreshActions();
                OV_CHECK(w.showDetails(true, false));
                return OVErrC_ok;
            } },
        { A::GoFirstTask,
            [](DiaryMainQt& w, ViewCall& c) {
                OVDate date;
                // The search fills date while the arguments are worked out. goToItem() takes it by
                // reference and so sees the filled value; a by-value parameter could be copied
                // before the search ran.
                return w.goToItem(w.m_diaryDisplay->findFirstTask(c.user, date), 0, date);
            } },
        { A::GoNextTask,
            [](DiaryMainQt& w, ViewCall& c) {
                OVDate date;
                // Searches from the current entry, not from the entry of the call, so the other
                // highlighted rows have no say.
                return w.goToItem(
                    w.m_diaryDisplay->findNextTask(w.impl->m_current.m_id, c.user, date), 0, date);
            } },
        { A::GoLastTask,
            [](DiaryMainQt& w, ViewCall& c) {
                OVDate date;
                return w.goToItem(
                    w.m_diaryDisplay->findLastTask(w.impl->m_current.m_id, c.user, date), 0, date);
            } },
        { A::GoFirstPlan,
            [](DiaryMainQt& w, ViewCall& c) {
                int id = -1;
                int item = 0;
                OVDate date;
                w.m_diaryDisplay->findFirstPlan(*c.calendar, id, item, date);
                return w.goToItem(id, item, date);
            } },
        { A::GoNextPlan,
            [](DiaryMainQt& w, ViewCall& c) {
                int id = -1;
                int item = 0;
                OVDate date;
                // The item goes along with the entry because one entry can have several planned
                // slots, and the next one may belong to the same entry.
                w.m_diaryDisplay->findNextPlan(
                    *c.calendar, w.impl->m_current.m_id, w.impl->m_current.m_seq, id, item, date);
                return w.goToItem(id, item, date);
            } },
        { A::GoLastPlan,
            [](DiaryMainQt& w, ViewCall& c) {
                int id = -1;
                int item = 0;
                OVDate date;
                w.m_diaryDisplay->findLastPlan(
                    *c.calendar, w.impl->m_current.m_id, w.impl->m_current.m_seq, id, item, date);
                return w.goToItem(id, item, date);
            } },
    });
}

// The calendar pages' day.
void DiaryMainQt::ViewRows::calendar(ViewTable& table)
{
    // The calendar manager steps from its own current day, so these rows ignore the entry and the
    // record of the call. The names with Last step back: CalLastWeek calls prevWeek().
    table.insert({
        { A::CalNextDay, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->nextDay(); } },
        { A::CalLastDay, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->prevDay(); } },
        { A::CalNextWeek, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->nextWeek(); } },
        { A::CalLastWeek, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->prevWeek(); } },
        { A::CalNextMonth, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->nextMonth(); } },
        { A::CalLastMonth, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->prevMonth(); } },
        { A::CalNextYear, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->nextYear(); } },
        { A::CalLastYear, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->prevYear(); } },
        { A::CalGoDate,
            [](DiaryMainQt& w, ViewCall& c) {
                const auto cursor = busyArrow();
                return w.m_calendarMgr->goToDate(&w);
            } },
        { A::CalToday, [](DiaryMainQt& w, ViewCall&) { return w.m_calendarMgr->goToday(); } },
    });
}

// The pages and tabs, the details pane, refreshing and recalculating.
void DiaryMainQt::ViewRows::views(ViewTable& table)
{
    // Static, so that the rows below can use it without a capture: a lambda that captures does not
    // convert to the plain function pointer of ViewHandler.
    static const auto showPage = [](DiaryMainQt& w, QWidget* page) {
        w.ui->mainTab->setCurrentWidget(page);
        return OVErrC_ok;
    };
    static const auto showRecalcIcon = [](DiaryMainQt& w, const QIcon& icon) {
        w.ui->actionRecalculate->setIcon(icon);
        // The button is given the icon separately from the action; when there is no push button,
        // the action alone changes.
        if (auto* button = qobject_cast<QPushButton*>(w.impl->m_recalcButton))
            button->setIcon(icon);
    };
    table.insert({
        { A::Details,
            [](DiaryMainQt& w, ViewCall& c) {
                w.refreshActions();
                OV_CHECK(w.showDetails(true, false));
                return OVErrC_ok;
            } },
        { A::Refresh,
            [](DiaryMainQt& w, ViewCall& c) {
                OV_CHECK(w.OVDBManagerQt::update());
                OV_CHECK(w.refreshTimesheetTab());
                return OVErrC_ok;
            } },
        { A::Recalculate,
            [](DiaryMainQt& w, ViewCall& c) {
                // The request is made before the update cycle, which runs between the two icon
                // changes, so the done icon appears after that cycle has returned.
                w.m_diary->requestRecalculate(
                    RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
                showRecalcIcon(w, w.impl->m_calcIcon);
                OV_CHECK(w.OVDBManagerQt::update());
                showRecalcIcon(w, w.impl->m_calcDoneIcon);
                return OVErrC_ok;
            } },
        { A::CloseTab, [](DiaryMainQt& w, ViewCall&) { return w.closeCurrentTab(); } },
        { A::Collapse, [](DiaryMainQt& w, ViewCall&) { return w.collapseToSelection(); } },
        { A::TreeView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->treeTab); } },
        { A::DayView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->dayTab); } },
        { A::JournalView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->journalTab); } },
        { A::WeekView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->weekTab); } },
        { A::MonthView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->monthTab); } },
        { A::SummaryView, [](DiaryMainQt& w, ViewCall&) { return showPage(w, w.ui->summaryTab); } },
        { A::TimesheetView,
            [](DiaryMainQt& w, ViewCall& c) {
                // Goes through the menu's slot, so that the command and the menu open the page
                // alike.
                w.on_actionTimesheet_triggered();
                return OVErrC_ok;
            } },
    });
}

// Queries, exports and the task import.
void DiaryMainQt::ViewRows::exchange(ViewTable& table)
{
    table.insert({
        { A::Query, [](DiaryMainQt&, ViewCall&) { return OVErrC_ok; } },
        { A::ExportTree, [](DiaryMainQt& w, ViewCall& c) { return w.exportTree(*c.record); } },
        { A::ExportQuery,
            [](DiaryMainQt& w, ViewCall& c) {
                // The export works on the results page in front; the cast gives null for another
                // kind of page or for none, and the user is then told so without an error.
                if (auto* result = qobject_cast<OVQueryResultQt*>(w.ui->mainTab->currentWidget())) {
                    OV_CHECK(result->exportCsv(c.record->getFileName()));
                    return OVErrC_ok;
                }
                showInformation(
                    "Export CSV", "You need to be viewing the query you wish to export.", &w);
                return OVErrC_ok;
            } },
        { A::ImportTasks,
            [](DiaryMainQt& w, ViewCall& c) {
                const auto cursor = busyArrow();
                OV_CHECK(ImportListQt::run(w.m_diary, c.record->getFileName(), &w));
                return OVErrC_ok;
            } },
    });
}
} // namespace Omvari
