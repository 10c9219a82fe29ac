// DiaryMainQt: the entry commands of the menus and bars, the edit queue, the timesheet tab and the
// details pane's close.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/base/entrycommandqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/tasks/postponeqt.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Omvari {

namespace {

// SLOT turns the signature into a string that Qt matches at run time, so renaming edit_completed
// or changing its parameter needs the same change here; the compiler does not notice a mismatch.
const char* const editCompleted = SLOT(edit_completed(int));

// The live entries right under parent, or at the plan's top level when it is null.
std::vector<int> childIds(const Diary& plan, const DiaryEntry* parent)
{
    std::vector<int> ids;
    const int count = parent ? parent->getChildCount() : plan.getTopEntryCount();
    for (int i = 0; i < count; ++i) {
        const DiaryEntry* child = parent ? parent->getChild(i) : plan.getTopEntry(i);
        // Missing children and those in state 'D' are left out, so the result can be shorter than
        // the child count.
        if (child && child->getState() != 'D')
            ids.push_back(child->getId());
    }
    return ids;
}

// The pairs of selection whose entry no line of the last action completed.
OVIdList notCompletedByLine(const DiaryActionMgr& actions, const OVIdList& selection)
{
    std::vector<OVIdSeq> rest;
    for (const OVIdSeq& pair : selection) {
        if (!actions.completedByLine(pair.m_id))
            rest.push_back(pair);
    }
    return OVIdList::fromPairs(rest);
}

} // namespace

// Returns a reference to the queue itself: it shrinks as editNext takes pairs from it, so a caller
// that needs a stable list must copy it.
const OVIdList& DiaryMainQt::pendingEdit() const
{
    return impl->m_pendingEdit;
}

// A negative current id means there is no current row; the result is then an empty list.
OVIdList DiaryMainQt::currentOnly() const
{
    OVIdList current;
    if (impl->m_current.m_id >= 0)
        current.add(impl->m_current.m_id, impl->m_current.m_seq);
    return current;
}

// Moves the pairs of the current entry to the front by going over the rows twice, keeping the
// order within both groups. Only ids are compared: with current id 7, the rows (3,-1), (7,2),
// (9,-1), (7,4) are gathered as (7,2), (7,4), (3,-1), (9,-1).
OVIdList DiaryMainQt::currentFirst(const OVIdList& rows) const
{
    std::vector<OVIdSeq> pairs;
    for (const OVIdSeq& pair : rows) {
        if (pair.m_id == impl->m_current.m_id)
            pairs.push_back(pair);
    }
    for (const OVIdSeq& pair : rows) {
        if (pair.m_id != impl->m_current.m_id)
            pairs.push_back(pair);
    }
    return OVIdList::fromPairs(pairs);
}

// Reduces the selection to the topmost entries chosen as a whole, so that work on a subtree does
// not meet the same entry twice. A sequence of 0 or less counts as the whole entry. If 8 lies
// somewhere below 5, the selection (5,-1), (8,0), (9,3) gives just 5: 8 is covered by 5, and (9,3)
// is not a whole entry.
std::vector<int> DiaryMainQt::selectedSubtrees() const
{
    std::unordered_set<int> whole;
    for (const OVIdSeq& pair : impl->m_selected) {
        if (pair.m_seq <= 0)
            whole.insert(pair.m_id);
    }
    const auto underAnother = [&](const DiaryEntry* entry) {
        // The walk starts at the parent, so an entry does not count as lying under itself. An id
        // the plan does not know has no parents to walk and is therefore kept as a root.
        for (const DiaryEntry* above = entry ? entry->getParentEntry() : nullptr; above;
             above = above->getParentEntry()) {
            if (whole.count(above->getId()) != 0)
                return true;
        }
        return false;
    };
    std::vector<int> roots;
    std::unordered_set<int> taken;
    for (const OVIdSeq& pair : impl->m_selected) {
        // insert().second is false for an id already taken, so (5,-1) and (5,0) together yield 5
        // once. The roots keep the order of the selection.
        if (pair.m_seq <= 0 && !underAnother(m_diary->getEntry(pair.m_id))
            && taken.insert(pair.m_id).second)
            roots.push_back(pair.m_id);
    }
    return roots;
}

// Replaces the selection with the current row before the action runs, for commands that act on one
// entry. The wider selection is not restored afterwards.
int DiaryMainQt::runNarrowed(QAction* action)
{
    selected_ids(currentOnly());
    OV_CHECK(runAction(action, true, nullptr));
    return OVErrC_ok;
}

// Outside the tree view the user gets a message and the slot ends with OVErrC_ok, as this is not
// an error. Otherwise the selection is turned into whole entries first, because the action works
// on what is selected when it starts.
void DiaryMainQt::on_actionCut_triggered()
{
    OV_SLOT({
        if (!ui->treeView->isVisible()) {
            showInformation(
                "Cut Value", "Cutting entries can only be done from the tree view.", this);
            return OVErrC_ok;
        }
        OV_CHECK(selectWholeEntries());
        return runAction(ui->actionCut, true, nullptr);
    });
}

void DiaryMainQt::on_actionCopy_triggered()
{
    OV_SLOT({
        if (!ui->treeView->isVisible()) {
            showInformation(
                "Copy Value", "Copying entries can only be done from the tree view.", this);
            return OVErrC_ok;
        }
        OV_CHECK(selectWholeEntries());
        return runAction(ui->actionCopy, true, nullptr);
    });
}

void DiaryMainQt::on_actionPaste_triggered()
{
    OV_SLOT({ return runNarrowed(ui->actionPaste); });
}

void DiaryMainQt::on_actionPasteAs_triggered()
{
    OV_SLOT({ return runNarrowed(ui->actionPasteAs); });
}

void DiaryMainQt::on_actionDelete_triggered()
{
    OV_SLOT({
        // The timesheet's rows are hours, not entries: Delete there acts on the hours shown.
        if (ui->mainTab->currentWidget() == m_timesheet.get()) {
            // A status that isError does not count as an error is turned into OVErrC_ok, so it
            // goes no further than here.
            const int status = m_timesheet->removeCurrentHours();
            return isError(status) ? status : OVErrC_ok;
        }
        OV_CHECK(selectWholeEntries());
        OV_CHECK(runAction(ui->actionDelete, true, nullptr));
        OV_CHECK(showSelectedDetails());
        OV_CHECK(closeCrowdingDetails());
        return OVErrC_ok;
    });
}

void DiaryMainQt::on_actionEdit_triggered()
{
    OV_SLOT({
        OV_CHECK(selectWholeEntries());
        return runAction(ui->actionEdit, true, nullptr);
    });
}

void DiaryMainQt::on_actionCreateChild_triggered()
{
    OV_SLOT({ return createBeside(ui->actionCreateChild, false); });
}

void DiaryMainQt::on_actionCreateSibling_triggered()
{
    OV_SLOT({ return createBeside(ui->actionCreateSibling, true); });
}

// Runs a create action and finds the new entry by comparing the parent's child ids before and
// after. If they were 4 and 9 and are now 4, 12 and 9, then 12 is new and gets selected.
int DiaryMainQt::createBeside(QAction* action, bool sibling)
{
    const OVIdList first = currentOnly();
    OV_CHECK(selectIds(first, true, impl->m_current));
    const DiaryEntry* selected = m_diary->getEntry(first.getFirstId());
    if (selected)
        ui->treeView->setIdExpanded(selected->getId(), -1, true);
    // A sibling goes under the parent of the selected entry, a child under the entry itself. For a
    // sibling of a top-level entry, or with nothing selected, this is null and the parent id
    // becomes -1, which stands for the top level.
    const DiaryEntry* under = sibling && selected ? selected->getParentEntry() : selected;
    const int parentId = under ? under->getId() : -1;
    // Ids are kept rather than pointers, since the action can change the plan; the parent is
    // looked up again by its id afterwards.
    const std::vector<int> before = childIds(*m_diary, under);
    OV_CHECK(runAction(action, true, nullptr));
    // On the desktop the editor has closed here; a touch page may still be open,
    // its entry not yet made, and then nothing is selected.
    const DiaryEntry* parentNow = m_diary->getEntry(parentId);
    // The parent itself may be gone after the action. Without this check the null pointer would
    // make childIds list the top level, and an unrelated entry there would pass for the new one.
    if (parentId >= 0 && !parentNow)
        return OVErrC_ok;
    // The first id that was not there before ends the search; if nothing was created, the loop
    // runs out and the selection stays as it is.
    for (int id : childIds(*m_diary, parentNow)) {
        if (std::find(before.begin(), before.end(), id) != before.end())
            continue;
        // Opens the parent so that the new row can be seen. For a sibling this has not been done
        // yet: the earlier expansion opened the selected entry, not its parent.
        if (parentId >= 0)
            ui->treeView->setIdExpanded(parentId, -1, true);
        OVIdList created;
        created.add(id, -1);
        OV_CHECK(selectIds(created, true, OVIdSeq(id, -1)));
        return updateWindow();
    }
    return OVErrC_ok;
}

// Looks through the whole selection and stops at the first command not yet executed. Ids without
// an entry in the plan are passed over.
bool DiaryMainQt::hasCommandsToRun() const
{
    for (const OVIdSeq& pair : impl->m_selected) {
        const DiaryEntry* entry = m_diary->getEntry(pair.m_id);
        if (!entry)
            continue;
        for (const DiaryCommand& command : entry->getCommand()->getCommands()) {
            if (!command.isExecuted())
                return true;
        }
    }
    return false;
}

void DiaryMainQt::on_actionComplete_triggered()
{
    OV_SLOT({
        // A command that fails leaves the task open.  Without a command to
        // run there is no step of its own to take back.  The commands run as
        // part of the completion: a No given to them before holds.  The tasks
        // whose commands started programs are completed when those end well;
        // the window stays free meanwhile.
        DiaryActionParam chosen;
        OV_CHECK(makeRunParam(chosen));
        OVIdList tasks = chosen.getSelectedId();
        if (hasCommandsToRun()) {
            DiaryActionParam completing;
            makeParam(completing, false);
            completing.setCompleting(true);
            // The failures noted so far are forgotten only when no program is running; otherwise
            // those of a completion still under way would be lost.
            if (impl->m_programsRunning.empty())
                impl->m_programFailed.clear();
            // The flag is up just while the action runs. It is lowered before the status is
            // checked, so that a failure cannot leave it set for later runs of commands.
            impl->m_completing = true;
            impl->m_startedCompleting = 0;
            const int status = runAction(ui->actionCommandRunAll, true, &completing);
            impl->m_completing = false;
            OV_CHECK(status);
            // A task that its own last line completed is done with this occurrence: a repeating
            // one has moved on already, and a second completion would pass over an occurrence.
            tasks = notCompletedByLine(*this, impl->m_selected);
            // A program may end while the action still runs: its failure counts all the same.
            if (impl->m_startedCompleting > 0) {
                // The tasks wait as whole entries, with sequence -1, until their programs have
                // ended.
                for (const OVIdSeq& pair : tasks)
                    impl->m_completeWhenEnded.add(pair.m_id, -1);
                impl->m_completeFile = m_diary->getCompleteFile();
                // The programs may all have ended before the tasks were put in the waiting list.
                // No further end would then start the completion, so it is done at once.
                if (impl->m_programsRunning.empty())
                    return completeAfterPrograms();
                return updateWindow();
            }
        }
        if (tasks.count() > 0 || impl->m_selected.count() == 0) {
            // With 3 and 5 selected and 3 completed by its own last line, only 5 is passed on. If
            // lines completed all of them, the action is skipped; with an empty selection it still
            // runs and deals with that itself.
            DiaryActionParam toComplete;
            makeParam(toComplete, true);
            toComplete.editSelectedId() = tasks;
            OV_CHECK(runAction(ui->actionComplete, true, &toComplete));
        }
        OV_CHECK(closeCrowdingDetails());
        OV_CHECK(updateWindow());
        ui->treeView->setScrollSelected();
        return OVErrC_ok;
    });
}

// Asks for the new dates first and hands them to the action through the parameter. If neither
// start nor due has a move, nothing is run.
void DiaryMainQt::on_actionPostpone_triggered()
{
    OV_SLOT({
        ItemDateMove start;
        ItemDateMove due;
        DiaryActionParam overrides;
        OV_CHECK(makeRunParam(overrides));
        OV_CHECK(PostponeQt::run(m_diary, overrides.getSelectedId(), start, due, this));
        if (start.isNone() && due.isNone())
            return OVErrC_ok;
        overrides.setPostponeMoves(start, due);
        return runAction(ui->actionPostpone, true, &overrides);
    });
}

void DiaryMainQt::on_actionStartSession_triggered()
{
    OV_SLOT({ return runNarrowed(ui->actionStartSession); });
}

// Slots that the day list shows in the order 2, 3, 4 are handed over as 4, 3, 2.
void DiaryMainQt::on_actionMovePlanDown_triggered()
{
    OV_SLOT({
        // The manager moves the slots in the order given: the last one first,
        // so that each moves past a slot that has not moved yet.  The selection
        // starts with the current row; the day list gives the slots' order.
        const OVIdList ordered = ui->dayViewTree->inRowOrder(impl->m_selected);
        OVIdList reversed;
        for (int i = ordered.count() - 1; i >= 0; --i)
            reversed.add(ordered.getId(i), ordered.getSeq(i));
        DiaryActionParam overrides(reversed, ui->entryDisplay->selectedCommands(),
            m_qtData->getUser(), m_calendarMgr->currentDay(), new OVPrompterQt(this));
        return runAction(ui->actionMovePlanDown, true, &overrides);
    });
}

// Runs a command action for the current entry. When clearCommand is set, the chosen command lines
// are deselected afterwards, so that the next action does not pick them up again; a failed action
// returns earlier and keeps them.
int DiaryMainQt::runCommandAction(QAction* action, bool clearCommand)
{
    OV_CHECK(runNarrowed(action));
    if (!clearCommand)
        return OVErrC_ok;
    // The widget's selection and the list's own m_selected are cleared separately, and the window
    // is updated after both so that it shows the result.
    ui->entryDisplay->commands()->commandList()->clearSelection();
    ui->entryDisplay->commands()->commandList()->m_selected.clear();
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

void DiaryMainQt::on_actionCommandRun_triggered()
{
    OV_SLOT({ return runCommandAction(ui->actionCommandRun, true); });
}

void DiaryMainQt::on_actionCommandRunAll_triggered()
{
    OV_SLOT({ return runCommandAction(ui->actionCommandRunAll, true); });
}

void DiaryMainQt::on_actionCommandSkip_triggered()
{
    OV_SLOT({ return runCommandAction(ui->actionCommandSkip, true); });
}

// Skips the held-back commands of the entry shown in the details, whatever is selected in the
// tree. Each index gets its own action with a one-element command list, and the indices, read once
// at the start, must stay valid from one skip to the next. A failure ends the loop.
void DiaryMainQt::skip_held_back()
{
    OV_SLOT({
        OVIdList entry;
        entry.add(ui->entryDisplay->entryId(), -1);
        // A copy: each skip reloads the details.
        const std::vector<int> indices = ui->entryDisplay->heldBackIndices();
        for (const int index : indices) {
            OVIdList command;
            command.add(index, -1);
            DiaryActionParam skipping;
            skipping.setContext(entry, command, m_qtData->getUser(), m_calendarMgr->currentDay(),
                new OVPrompterQt(this));
            OV_CHECK(runAction(ui->actionCommandSkip, false, &skipping));
        }
        return updateWindow();
    });
}

void DiaryMainQt::on_actionCommandClear_triggered()
{
    OV_SLOT({ return runCommandAction(ui->actionCommandClear, false); });
}

void DiaryMainQt::do_link()
{
    OV_SLOT({ return runAction(ui->actionLink, true, nullptr); });
}

// Builds the menu afresh on each call from the actions enabled at that moment. The actions belong
// to the form, so they outlive the menu, which goes away on return.
void DiaryMainQt::on_actionPlanMenu_triggered()
{
    QMenu menu(ui->mButtonBox);
    for (QAction* action :
        { ui->actionLockTask, ui->actionLockTaskAll, ui->actionLockDay, ui->actionLockAll,
            ui->actionClearTask, ui->actionClearTaskAll, ui->actionClearDay, ui->actionClearAll,
            ui->actionFirstPlan, ui->actionNextPlan, ui->actionPreviousPlan }) {
        if (action->isEnabled())
            menu.addAction(action);
    }
    menu.exec(QCursor::pos());
}

void DiaryMainQt::on_actionTimesheet_triggered()
{
    OV_SLOT({
        QWidget* page = m_timesheet.get();
        if (ui->mainTab->indexOf(page) >= 0) {
            // An open timesheet is just brought to the front; its hours are not loaded again.
            ui->mainTab->setCurrentWidget(page);
            return OVErrC_ok;
        }
        const int index
            = ui->mainTab->addTab(page, QIcon(":/LibGui/images/32/Clock.png"), QString());
        OV_CHECK(m_timesheet->load());
        ui->mainTab->setCurrentIndex(index);
        return OVErrC_ok;
    });
}

// removeTab takes the page out of the tab widget without deleting it, so m_timesheet stays usable
// and can be added again. If the tab is not open, indexOf gives -1 and nothing happens.
void DiaryMainQt::close_timesheet()
{
    const int index = ui->mainTab->indexOf(m_timesheet.get());
    if (index >= 0)
        ui->mainTab->removeTab(index);
}

// m_detailsView is cleared last, so it keeps its value if hiding the pane or updating the window
// fails.
void DiaryMainQt::close_details()
{
    OV_SLOT({
        OV_CHECK(showDetails(false, true));
        refreshActions();
        OV_CHECK(updateWindow());
        impl->m_detailsView = false;
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// The edit queue

int DiaryMainQt::editNext(bool isNew)
{
    if (impl->m_pendingEdit.count() == 0)
        return OVErrC_ok;
    // The pair leaves the queue before its editor opens, so edit_completed sees just what is still
    // to come. One call opens at most one editor; the series goes on through edit_completed.
    const OVIdSeq next = impl->m_pendingEdit.takeFirst();
    if (next.m_id < 0)
        return OVErrC_ok;
    OV_CHECK(DiaryEntryQt::editEntry(m_diary, m_qtData.get(), next.m_id, next.m_seq, isNew,
        OVSlotQt(this, editCompleted), this));
    OV_CHECK(OVDBManagerQt::update());
    return OVErrC_ok;
}

// Adds the activated rows to whatever is still queued, then puts the current entry's pairs first
// in the whole queue, so its editor is the first to open.
void DiaryMainQt::edit_id_seq(const OVIdList& activated)
{
    OV_SLOT({
        OV_CHECK(selectWholeEntries());
        for (const OVIdSeq& pair : activated)
            impl->m_pendingEdit.add(pair.m_id, pair.m_seq);
        impl->m_pendingEdit = currentFirst(impl->m_pendingEdit);
        return editNext(false);
    });
}

// Selects the given entry as a whole and opens its editor through the queue. A negative id clears
// the selection and opens nothing.
void DiaryMainQt::edited_id(int id)
{
    OVIdList selected;
    if (id >= 0)
        selected.add(id, -1);
    selected_ids(selected);
    if (id < 0)
        return;
    OV_SLOT({
        impl->m_pendingEdit.add(id, -1);
        return editNext(false);
    });
}

// Called when an editor finishes, and so drives the queue. Any result other than OVErrC_ok drops
// the rest: with three entries queued, cancelling the first means the other two do not open.
void DiaryMainQt::edit_completed(int result)
{
    OV_SLOT({
        if (result != OVErrC_ok) {
            impl->m_pendingEdit.clear();
        } else if (impl->m_pendingEdit.count() > 0) {
            // The closing editor is still in its modal loop: the next one
            // opens once it has left it, never inside it.
            QTimer::singleShot(0, this, [this] { OV_SLOT({ return editNext(false); }); });
        } else {
            // The queue is empty, so the main window takes the focus back from the last editor.
            raise();
            activateWindow();
        }
        return updateWindow();
    });
}

// Opens the row's entry directly, with sequence 0, bypassing the queue. The editor still reports
// to edit_completed, so pairs already waiting follow it. The id is read from the item before
// editing, and the item is not used after that.
void DiaryMainQt::on_treeView_itemActivated(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    OV_SLOT({
        const int id = item->data(0, Qt::UserRole).toInt();
        OV_CHECK(DiaryEntryQt::editEntry(
            m_diary, m_qtData.get(), id, 0, false, OVSlotQt(this, editCompleted), this));
        ui->treeView->setScrollSelected();
        OV_CHECK(OVDBManagerQt::update());
        OV_CHECK(updateWindow());
        return OVErrC_ok;
    });
}

// An id that is not in the plan is ignored. The parent is expanded only after the entry was
// created, so a failure leaves the tree as it was.
void DiaryMainQt::create_child_id(int id)
{
    if (!m_diary->getEntry(id))
        return;
    OV_SLOT({
        OV_CHECK(createEntry(-1, id));
        ui->treeView->setIdExpanded(id, -1, true);
        ui->treeView->setSystemExpanded(id, true);
        return OVErrC_ok;
    });
}

} // namespace Omvari
