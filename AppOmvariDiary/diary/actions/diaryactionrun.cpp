// DiaryActionMgr: running an action as one undo step: the dispatch, the plan-level steps and the
// commit.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"

#include "AppOmvariDiary/diary/actions/diaryactionmgrimpl.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"

#include <algorithm>
#include <map>

namespace Omvari {

namespace A = DiaryAction;

namespace {

// Yes is the only answer that confirms; closing the question is No.
bool confirmed(OVPrompter& prompter, const std::string& title, const std::string& message)
{
    return prompter.prompt(title, message, OVPrompter::Yes, OVPrompter::No, OVPrompter::NoChoice)
        == OVPrompter::Yes;
}

// A zero-length slot at the beginning of time stands for all time.
OVDateSlot allTime()
{
    return OVDateSlot(OVDate::beginning(), OVDate::beginning());
}

// The undo caption each action commits under; a failed or declined action
// commits what it changed so far under the same caption.
std::string ownCaption(const std::string& action)
{
    static const std::map<std::string, std::string> captions = {
        { A::Cut, "Cut Entry" },
        { A::Copy, "Copy Entry" },
        { A::Delete, "Delete Entry" },
        { A::AddEntry, "Create Entry" },
        { A::AddTask, "Create Entry" },
        { A::AddAppointment, "Create Entry" },
        { A::AddJournal, "Create Entry" },
        { A::AddPerson, "Create Entry" },
        { A::AddAddress, "Create Entry" },
        { A::CompleteSession, "Complete Running Task" },
        { A::Link, "Link Tasks" },
        { A::LockDay, "Lock Day" },
        { A::LockAll, "Lock All Tasks" },
        { A::UnlockDay, "Unlock Day" },
        { A::UnlockAll, "Unlock All" },
        { A::Edit, "Edit Entry" },
        { A::Paste, "Edit Entry" },
        { A::PasteAs, "Edit Entry" },
        { A::Complete, "Complete Task" },
        { A::Compact, "Compact Entry" },
        { A::Postpone, "Postpone" },
        { A::PostponeDay, "Postpone 1 Day" },
        { A::AdjComplete, "Adjust Completion" },
        { A::BaselineHours, "Save Baseline Hours" },
        { A::BaselineDate, "Save Baseline Hours and Date" },
        { A::CreateChild, "Create Child" },
        { A::CreateSibling, "Create Sibling" },
        { A::AddSession, "Add Session" },
        { A::ClearSession, "Clear Session" },
        { A::Plan, "Plan Time" },
        { A::MovePlanUp, "Move Plan Up" },
        { A::MovePlanDown, "Move Plan Down" },
        { A::LockSession, "Lock Predicted Session" },
        { A::LockTaskDay, "Lock Task for Day" },
        { A::LockTaskAll, "Lock Task" },
        { A::UnlockTaskDay, "Unlock Task for Day" },
        { A::UnlockTaskAll, "Unlock Task" },
        { A::CommandRun, "Run Command" },
        { A::CommandRunAll, "Run All Commands" },
        { A::CommandSkip, "Skip Command" },
        { A::CommandClear, "Clear Command" },
    };
    const auto found = captions.find(action);
    return found == captions.end() ? std::string() : found->second;
}

// Removes the selected planned slots, for "Plan" when the user wants the old
// plans cleared out first.
void redoPlans(Diary& plan, const OVIdList& selection, OVPrompter& prompter)
{
    const auto plannedSlot = [&](int i) {
        const int sequence = selection.getSeq(i);
        return sequence > 0 && DiaryEntry::getItemKind(sequence) == 'p'
            && plan.getEntry(selection.getId(i));
    };
    bool any = false;
    for (int i = 0; i < selection.count() && !any; ++i)
        any = plannedSlot(i);
    if (!any || !confirmed(prompter, "Re-do Plans", "Do you want to clear out the old plans?"))
        return;
    // Later planned first, so that removing one leaves the item ids of the
    // others of the same entry pointing where they did.
    std::vector<std::pair<int, int>> planned;
    for (int i = 0; i < selection.count(); ++i) {
        if (plannedSlot(i))
            planned.emplace_back(selection.getId(i), selection.getSeq(i));
    }
    std::sort(planned.begin(), planned.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [id, sequence] : planned)
        plan.getEntry(id)->deleteTimeItem(sequence); // a slot already gone is no failure
}

// The actions whose whole work is the window's.
bool isViewAction(const std::string& action)
{
    return isOneOf(action,
        { A::Find, A::GoID, A::CalNextDay, A::CalLastDay, A::CalNextWeek, A::CalLastWeek,
            A::CalNextMonth, A::CalLastMonth, A::CalNextYear, A::CalLastYear, A::CalToday,
            A::CalGoDate, A::GoSession, A::GoFirstTask, A::GoNextTask, A::GoLastTask,
            A::GoFirstPlan, A::GoNextPlan, A::GoLastPlan, A::Details, A::Refresh, A::Recalculate,
            A::Collapse, A::TreeView, A::DayView, A::WeekView, A::MonthView, A::SummaryView,
            A::JournalView, A::TimesheetView, A::CloseTab, A::Query, A::ExportTree, A::ExportQuery,
            A::ImportTasks });
}

// The actions whose hook reads or writes a file.
bool isFileAction(const std::string& action)
{
    return isOneOf(action, { A::ExportTree, A::ExportQuery, A::ImportTasks });
}

// The actions whose hook also sets a caption.
std::string hookCaption(const std::string& action)
{
    if (isOneOf(action,
            { A::Cut, A::Copy, A::AddEntry, A::AddTask, A::AddAppointment, A::AddJournal,
                A::AddPerson, A::AddAddress }))
        return ownCaption(action);
    return std::string();
}

// The actions whose change is made in a dialog that commits it in a step of its own or,
// cancelled, takes it back: a new entry, an edit, a paste.  Whatever else changed while the
// dialog was open (the running session's time, a recalculation, what an Undo's reload left
// uncommitted) is not theirs and waits for the next step, so that a cancelled dialog leaves no
// step and the Redo list stays.
bool isCommittedByItsEditor(const std::string& action)
{
    return isOneOf(action,
        { A::AddEntry, A::AddTask, A::AddAppointment, A::AddJournal, A::AddPerson, A::AddAddress,
            A::CreateChild, A::CreateSibling, A::Edit, A::Paste, A::PasteAs });
}

// Hands a borrowed prompter to a record that deletes what it holds.
class BorrowedPrompter : public OVPrompter
{
public:
    explicit BorrowedPrompter(OVPrompter& lender)
        : m_lender(lender)
    {
    }
    int prompt(const std::string& title, const std::string& text, int first, int second,
        int third) override
    {
        return m_lender.prompt(title, text, first, second, third);
    }
    int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
        int third) override
    {
        return m_lender.promptList(title, text, first, second, third);
    }

private:
    OVPrompter& m_lender; // the caller's; outlives the record
};

} // namespace

int DiaryActionMgr::doViewAction(const std::string&, OVActionParam*, int, int, bool, bool&)
{
    return OVErrC_ok;
}

void DiaryActionMgr::fillParam(DiaryActionParam&) { }

int DiaryActionMgr::runProgram(const std::string&, const std::vector<std::string>&)
{
    return OVErrC_ok;
}

int DiaryActionMgr::commitAction(const std::string& outerTransaction)
{
    if (impl->m_caption.empty() || !outerTransaction.empty()
        || isCommittedByItsEditor(impl->m_action))
        return OVErrC_ok;
    // A dialog of the action may have committed its work already (the entry
    // editor does); an empty step after it would take one Undo of its own.
    // An action that changed nothing (an edit cancelled) takes no step either:
    // what was left uncommitted before it (a reload's recalculation) waits
    // for the next step, and the Redo list stays.  A running session's time,
    // recorded while the action ran, is no change of the action's.
    if (!impl->m_diary->hasUncommittedChanges()
        || !impl->m_diary->hasOwnChangesSince(impl->m_changesBefore))
        return OVErrC_ok;
    try {
        OV_CHECK(impl->m_diary->commitTransaction(impl->m_caption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int DiaryActionMgr::doNamedAction(OVPrompter* prompter, const std::string& outerTransaction, int id,
    const std::string& action, const std::string& s1, const std::string& s2, const std::string& s3,
    const std::string& s4)
{
    DiaryActionParam record;
    fillParam(record);
    if (!record.getPrompter() && prompter) {
        record.setContext(record.getSelectedId(), record.getSelectedCmd(), record.getUserId(),
            record.getDayRange(), new BorrowedPrompter(*prompter));
    }
    record.setFromAction(action, s1, s2, s3, s4);
    if (id >= 0)
        record.editSelectedId().add(id, -1); // replaces every pair of the id
    try {
        OV_CHECK(doAction(action, &record, outerTransaction));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Ends a failed or declined action: what it changed so far becomes its own
// undo step, so that the next command's step does not take it in.  The
// action's own error stays the one reported.
int DiaryActionMgr::failAction(
    const std::string& action, int status, const std::string& outerTransaction)
{
    if (!outerTransaction.empty() || !impl->m_diary->hasOwnChangesSince(impl->m_changesBefore))
        return status;
    // A declined creation made nothing of its own.
    if (!isError(status) && isCommittedByItsEditor(action))
        return status;
    if (impl->m_caption.empty())
        impl->m_caption = ownCaption(action);
    if (impl->m_caption.empty())
        return status;
    const int commit = impl->m_diary->commitTransaction(impl->m_caption);
    if (!isError(status))
        return isError(commit) ? OV_TRACE() : status;
    if (isError(commit))
        OVError::instance()->popPendingError();
    return status;
}

int DiaryActionMgr::doAction(
    const std::string& action, OVActionParam* param, const std::string& outerTransaction)
{
    auto* record = dynamic_cast<DiaryActionParam*>(param);
    if (!record)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to DiaryActionParam");
    OVPrompter* prompter = record->getPrompter();
    if (!prompter)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", "No prompter supplied.");
    // A step the disk refused (this action's kind or any other, an editor's own included) is
    // recorded on its own before this one changes anything; while the disk still refuses it,
    // nothing more is done, so that no later step takes it in or an Undo loses it.
    if (impl->m_actionDepth == 0 && outerTransaction.empty() && !isViewAction(action))
        OV_CHECK(impl->m_diary->commitRefusedStep());
    impl->m_caption.clear();
    impl->m_outerTransaction = outerTransaction;
    impl->m_action = action;
    impl->m_changesBefore = impl->m_diary->getLastChangeCount();
    // What a script or a completion runs is not the user's own request.
    impl->m_byHand = isOneOf(action, { A::CommandRun, A::CommandRunAll })
        && outerTransaction.empty() && !record->isCompleting();
    impl->m_askedInAction = false;
    if (impl->m_actionDepth == 0) {
        impl->m_notStarted.clear();
        impl->m_completedByLine.clear();
        // What an earlier action kept as about to run may have been written over since (its
        // own record failed to be kept, then a step wrote the entry): each action keeps its own.
        impl->m_aboutToRun.clear();
    }
    // Commands that a later call runs without doAction are no request of the user's.
    const struct ByHandEnds
    {
        bool& byHand;
        ~ByHandEnds() { byHand = false; }
    } byHandEnds { impl->m_byHand };
    // What the action held back over all its entries is noted once, as it ends.
    const struct ActionEnds
    {
        int& depth;
        ~ActionEnds() { --depth; }
    } actionEnds { ++impl->m_actionDepth };
    const HeldBackNoted noted { impl->m_heldBack, *impl->m_diary, impl->m_actionDepth == 1 };
    try {
        int status = dispatch(action, *record, *prompter);
        // What ran is in the files before the action's step, in one write for its whole
        // selection, however the action ended: no Undo of the step, or of one before it, makes
        // a program run again.
        const int kept = keepRunsInPlace();
        if (status == OVErrC_ok || status == OVErrC_okCancel)
            status = isError(kept) ? OV_TRACE() : status;
        else if (isError(kept))
            OVError::instance()->popPendingError(); // the action's own error is the one told
        // A program that did not start fails the action once its run is over.
        if (impl->m_actionDepth == 1 && status == OVErrC_ok)
            status = reportNotStarted();
        else if (impl->m_actionDepth == 1)
            impl->m_notStarted.clear();
        impl->m_outerTransaction.clear();
        if (isError(status))
            return failAction(action, OV_TRACE(), outerTransaction);
        if (status == OVErrC_okCancel)
            return isError(failAction(action, OVErrC_ok, outerTransaction)) ? OV_TRACE()
                                                                            : OVErrC_ok;
        OV_CHECK(commitAction(outerTransaction));
    } catch (const OVErrDetails&) {
        impl->m_outerTransaction.clear();
        try {
            keepRunsInPlace();
        } catch (const OVErrDetails&) {
            OVError::instance()->popPendingError(); // the keeping's own; the action's goes on
        }
        try {
            failAction(action, OVErrC_Error, outerTransaction);
        } catch (const OVErrDetails&) {
            OVError::instance()->popPendingError(); // the commit's own; the action's goes on
        }
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int DiaryActionMgr::dispatch(
    const std::string& action, DiaryActionParam& record, OVPrompter& prompter)
{
    Diary& plan = *impl->m_diary;
    bool stop = false;
    // A session text that names no day or length changes nothing, on any entry.
    const std::string& refusal = record.getSessionRefusal();
    if (isOneOf(action, { A::AddSession, A::ClearSession }) && !refusal.empty())
        return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s", refusal.c_str());
    if (action == A::Plan)
        redoPlans(plan, record.getSelectedId(), prompter);
    if (isFileAction(action))
        OV_CHECK(confirmFromScript(prompter, action, "the file \"" + record.getFileName() + "\""));

    if (isViewAction(action) || hookCaption(action).size()) {
        OV_CHECK(doViewAction(action, &record, -1, -1, true, stop));
        impl->m_caption = hookCaption(action);
    } else if (action == A::Undo) {
        OV_CHECK(plan.undoKeepingDates(false));
    } else if (action == A::Redo) {
        OV_CHECK(plan.undoKeepingDates(true));
    } else if (action == A::Delete) {
        return deleteSteps(record, prompter);
    } else if (action == A::StopSession) {
        OV_CHECK(stopSessionSteps(record));
    } else if (action == A::CompleteSession) {
        OV_CHECK(completeSessionSteps(record, prompter));
    } else if (action == A::Link) {
        if (record.getSelectedId().count() >= 2) {
            linkSteps(record);
            impl->m_caption = ownCaption(action);
        } else {
            OV_CHECK(doViewAction(action, &record, -1, -1, true, stop));
        }
    } else if (action == A::LockDay || action == A::LockAll) {
        OV_CHECK(plan.lockSessions(action == A::LockDay ? record.getDayRange() : allTime()));
        impl->m_caption = ownCaption(action);
    } else if (action == A::UnlockDay || action == A::UnlockAll) {
        OV_CHECK(plan.clearPlans(action == A::UnlockDay ? record.getDayRange() : allTime()));
        impl->m_caption = ownCaption(action);
    } else {
        // A repeat with no occurrence left is refused before anything changes.
        if (action == A::Complete)
            OV_CHECK(checkComplete(record));
        // Completing the session's task ends the session: its time is committed
        // first, so that an undo of the completion keeps it.
        if (action == A::Complete && plan.getSessionEntry()
            && record.getSelectedId().contains(plan.getSessionId(), -1))
            OV_CHECK(plan.stopSession());
        // What one item refuses moves none of them.
        if (action == A::Postpone || action == A::PostponeDay)
            OV_CHECK(checkPostpone(action, record));
        OV_CHECK(walkSelection(action, record));
    }
    return OVErrC_ok;
}

// The session's time is committed before the window asks about the task's
// completion, so that the completion's step holds none of it and its undo
// takes none back.
int DiaryActionMgr::stopSessionSteps(DiaryActionParam& record)
{
    Diary& plan = *impl->m_diary;
    const DiaryEntry* entry = plan.getSessionEntry();
    if (!entry)
        return OVErrC_ok;
    const int id = entry->getId();
    OV_CHECK(plan.stopSession());
    bool stop = false;
    OV_CHECK(doViewAction(A::StopSession, &record, id, -1, true, stop));
    return OVErrC_ok;
}

int DiaryActionMgr::walkSelection(const std::string& action, DiaryActionParam& record)
{
    // A copy, as the window may change the selection while the walk runs.
    const OVIdList selection = record.getSelectedId();
    // One decision for the whole selection: what each entry runs now is
    // gathered before any line runs.  An action that a window's hook runs
    // meanwhile gathers its own, and the walk's come back after it.
    const struct RunsNowKept
    {
        Impl& impl;
        RunsNow runsNow = impl.m_runsNow;
        bool gathered = impl.m_gathered;
        std::set<int> taken = impl.m_runsNowTaken;
        std::set<std::pair<int, int>> reached = impl.m_reached;
        ~RunsNowKept()
        {
            impl.m_runsNow = std::move(runsNow);
            impl.m_gathered = gathered;
            impl.m_runsNowTaken = std::move(taken);
            impl.m_reached = std::move(reached);
        }
    } kept { *impl };
    OV_CHECK(gatherRunsNow(action, record));
    for (int i = 0; i < selection.count(); ++i) {
        bool stop = false;
        OV_CHECK(doEntryAction(action, record, selection.getId(i), selection.getSeq(i),
            record.getPrompter(), i == selection.count() - 1, stop));
        if (stop)
            break;
    }
    return OVErrC_ok;
}

int DiaryActionMgr::deleteSteps(DiaryActionParam& record, OVPrompter& prompter)
{
    Diary& plan = *impl->m_diary;
    const OVIdList selection = record.getSelectedId();
    bool asked = false;
    for (int i = 0; i < selection.count(); ++i) {
        if (selection.getSeq(i) <= 0)
            continue;
        if (!asked) {
            if (!confirmed(
                    prompter, "Delete Time", "Are you sure you want to delete this time record?"))
                return OVErrC_okCancel;
            asked = true;
        }
        if (DiaryEntry* entry = plan.getEntry(selection.getId(i)))
            OV_CHECK(entry->deleteTimeItem(selection.getSeq(i)));
    }
    OVDateSlot always;
    always.setInfinite();
    for (int i = 0; i < selection.count(); ++i) {
        const DiaryEntry* entry = plan.getEntry(selection.getId(i));
        if (selection.getSeq(i) > 0 || !entry
            || entry->sumTimeSpent(always, -1).getTotalSeconds() <= 0)
            continue;
        if (!confirmed(prompter, "Delete Time",
                "This entry records spent time.   Are you sure you want to delete it?"))
            return OVErrC_okCancel;
        break;
    }
    bool stop = false;
    OV_CHECK(doViewAction(A::Delete, &record, -1, -1, true, stop));
    impl->m_caption = ownCaption(A::Delete);
    return OVErrC_ok;
}

int DiaryActionMgr::completeSessionSteps(DiaryActionParam& record, OVPrompter& prompter)
{
    Diary& plan = *impl->m_diary;
    DiaryEntry* entry = plan.getSessionEntry();
    if (!entry)
        return OVErrC_ok;
    const int id = entry->getId();
    OV_CHECK(plan.stopSession());
    // The lines run once each for the occurrence the session worked on.  A task that stays on it
    // runs them completed, with the times its completion gives; one that moves on to its next
    // occurrence runs them before it moves: the move opens them all again for that occurrence,
    // whose own Start Session runs its automatic ones.
    const OVDate now = OVDate::now();
    const bool movesOn = entry->completionMovesOn(now);
    // What a completion changes, as it stood before, so that the completion can wait for a step
    // of its own after the record of what ran.
    const EntryTime time = *entry->getTime();
    const EntrySpent spent = *entry->getSpent();
    const EntryPlan planned = *entry->getPlan();
    if (!movesOn)
        entry->complete(now); // its status is not checked: the lines run all the same
    // Which lines have run is read with the words the stopped session and a completion give.
    OV_CHECK(entry->getCommand()->parseCommands());
    impl->m_completedByLine.erase(id);
    bool stop = false;
    const int ran = doEntryAction(A::CommandRunAll, record, id, -1, &prompter, false, stop);
    // What ran is kept in place before the steps below: no Undo of either takes it back.
    const int kept = keepRunsInPlace();
    OV_CHECK(ran);
    OV_CHECK(kept);
    DiaryEntry* done = plan.getEntry(id);
    const bool completedByLine = impl->m_completedByLine.erase(id) != 0;
    // The record of what ran is a step before the completion's: Undo of the completion leaves
    // it, and a program that ran stays run for the occurrence it ran for.
    if (done && !completedByLine) {
        if (!movesOn) {
            *done->getTime() = time;
            *done->getSpent() = spent;
            *done->getPlan() = planned;
        }
        if (plan.hasUncommittedChanges() && plan.hasOwnChangesSince(impl->m_changesBefore))
            OV_CHECK(plan.commitTransaction(ownCaption(A::CommandRunAll)));
        // A last line that completes its task has moved it on already: a second completion
        // would pass over an occurrence.
        done->complete(now);
    }
    impl->m_caption = ownCaption(A::CompleteSession);
    return OVErrC_ok;
}

void DiaryActionMgr::linkSteps(const DiaryActionParam& record)
{
    Diary& plan = *impl->m_diary;
    const OVIdList& selection = record.getSelectedId();
    for (int i = 1; i < selection.count(); ++i) {
        DiaryEntry* entry = plan.getEntry(selection.getId(i));
        if (!entry)
            continue;
        std::vector<int> circular;
        EntryDepend::collectCircularIds(plan, *entry, circular, false);
        const int previous = selection.getId(i - 1);
        // A link that would close a circle is passed over.
        if (std::find(circular.begin(), circular.end(), previous) == circular.end())
            entry->getDepend()->addDepend(previous);
    }
}

} // namespace Omvari
