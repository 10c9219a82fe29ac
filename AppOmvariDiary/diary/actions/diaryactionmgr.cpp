// DiaryActionMgr: construction, the dump, and whether an action can run for a selection.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgrimpl.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/object/ovidlist.h"

#include <algorithm>
#include <initializer_list>

namespace Omvari {

namespace A = DiaryAction;

// The comparison is std::string against a C string, so it goes by content and not by pointer. It
// stands outside the unnamed namespace below, so it has external linkage, unlike the helpers after
// it.
bool isOneOf(const std::string& action, std::initializer_list<const char*> names)
{
    return std::any_of(
        names.begin(), names.end(), [&](const char* name) { return action == name; });
}

namespace {

// Whether objects of the object's specification take children in an array.
bool takesChildren(const Diary& plan, const OVDBObject* object)
{
    // CreateSibling passes entry.getParent() straight in, so an entry without a parent ends here
    // as one that takes no children. An object whose specification the plan does not find is
    // answered the same way.
    if (!object)
        return false;
    const OVObjectSpec* spec = plan.getObjectSpec(object->getSpecId());
    if (!spec)
        return false;
    // One array child in the specification is enough. Children that are not arrays do not count,
    // because they leave no room for one more.
    for (int i = 0; i < spec->getChildCount(); ++i) {
        if (spec->getChild(i)->isArray())
            return true;
    }
    return false;
}

// The actions that need no selection, with their answer; false without a
// message when the plan says no.
bool answersWithoutSelection(const std::string& action, const Diary& plan, bool& answer)
{
    if (action == A::Undo) {
        answer = plan.canUndo();
    } else if (action == A::Redo) {
        answer = plan.canRedo();
    } else if (action == A::GoSession) {
        answer = plan.getSessionEntry() != nullptr;
    } else if (isOneOf(action, { A::GoFirstPlan, A::GoNextPlan, A::GoLastPlan })) {
        answer = plan.hasPlans();
    } else if (isOneOf(action,
                   { A::CalNextDay, A::CalLastDay, A::CalNextWeek, A::CalLastWeek, A::CalNextMonth,
                       A::CalLastMonth, A::CalNextYear, A::CalLastYear, A::CalToday, A::CalGoDate,
                       A::LockDay, A::LockAll, A::UnlockDay, A::UnlockAll, A::Refresh,
                       A::Recalculate, A::Details, A::Collapse, A::TreeView, A::DayView,
                       A::WeekView, A::MonthView, A::SummaryView, A::JournalView, A::TimesheetView,
                       A::CloseTab, A::Query, A::Find, A::ExportQuery, A::ExportTree,
                       A::ImportTasks, A::GoFirstTask, A::GoNextTask, A::GoLastTask, A::AddEntry,
                       A::AddTask, A::AddAppointment, A::AddJournal, A::AddPerson,
                       A::AddAddress })) {
        answer = true;
    } else {
        // False here means only that the action is not in this group, and answer is left as it
        // was. The plan's own yes or no travels in answer, so isAvailable must test the return
        // value before it reads answer.
        return false;
    }
    return true;
}

// Returns false in every case, so that callers can write "return refuse(...)" or "condition ||
// refuse(...)". In the second form the short circuit leaves reason untouched when the condition
// holds.
bool refuse(std::string& reason, const char* message)
{
    reason = message;
    return false;
}

// A positive sequence names one item of the entry. Spent ('s') and planned ('p') items pass at
// once, whatever the entry's type or dates. An 'r' item, like a sequence of 0 or less, falls
// through to the tests on the entry itself, and any other kind is refused.
bool postponeAvailable(const DiaryEntry& entry, int sequence, std::string& reason)
{
    if (sequence > 0) {
        const int kind = DiaryEntry::getItemKind(sequence);
        if (kind == 's' || kind == 'p')
            return true;
        if (kind != 'r')
            return refuse(reason, "Must be either planned or spent time.");
    }
    const char type = entry.getEntryType();
    if (type != 'T' && type != 'A' && type != 'J')
        return refuse(reason, "Must be a task, appointment or journal.");
    // One valid date is enough: a task with a start date and no due date passes, and only one with
    // neither is refused.
    if (type == 'T' && !entry.getTime()->getOwnDue().isValid()
        && !entry.getTime()->getOwnStartAfter().isValid())
        return refuse(reason, "Must have a due date or a start date.");
    if (type == 'A') {
        // An appointment's dates are read from its spent slot, not from getTime() as a task's are.
        // Again, either end of the slot is enough.
        const OVDateSlot slot = entry.getSpent()->getDate();
        if (!slot.getStart().isValid() && !slot.getEnd().isValid())
            return refuse(reason, "Must have a start date or an end date.");
    }
    if (type == 'T' && entry.isComplete())
        return refuse(reason, "The task is complete.");
    // Every recalculation puts such dates back where the repeat's rules place them.
    const EntryRepeat* repeat = entry.getRepeat();
    // Both calls are needed, since each value of the flag asks about a different one of the task's
    // two dates. A repeat that places either of them is enough to refuse.
    if (type == 'T' && repeat && (repeat->placesOwnDate(true) || repeat->placesOwnDate(false)))
        return refuse(reason, "The repeat has not begun: its dates follow Begin Repeating.");
    // Refused only when both dates are derived. With Due_Date derived and Start_After not, the
    // task still passes, as one date is left to move.
    if (type == 'T' && entry.isVariableDerived("Due_Date")
        && entry.isVariableDerived("Start_After"))
        return refuse(reason, "Due date and start date are fixed.");
    if (type == 'A' && entry.isVariableDerived("Start_Time") && entry.isVariableDerived("End_Time"))
        return refuse(reason, "Start date and end date are fixed.");
    return true;
}

bool commandAvailable(const std::string& action, const Diary& plan, const DiaryEntry& entry,
    const DiaryActionParam& param, std::string& reason)
{
    const std::vector<DiaryCommand>& commands = entry.getCommand()->getCommands();
    if (commands.empty())
        return refuse(reason, "There are no commands for this task.");
    // The index may be negative or past the end, so both bounds are tested before commands is
    // indexed. With three commands, an index of 3 or -1 gives selectedRan false without reading an
    // element. CommandRun and CommandSkip then pass the next test, while CommandClear is refused.
    const int selected = param.getSelectedCmdIndex();
    const bool selectedRan = selected >= 0 && selected < static_cast<int>(commands.size())
        && commands[selected].isExecuted();
    // A command whose program failed may run again, or be skipped to drop it.
    if (selectedRan && isOneOf(action, { A::CommandRun, A::CommandSkip })
        && !lastRunFailed(plan.getCompleteFile(), entry, selected))
        return refuse(reason, "The command has already been run.");
    if (!selectedRan && action == A::CommandClear)
        return refuse(reason, "The command has not been run.");
    const auto open = std::count_if(commands.begin(), commands.end(),
        [](const DiaryCommand& command) { return !command.isExecuted(); });
    if (open <= 1 && action == A::CommandRunAll)
        return refuse(reason, "There is only one remaining command.");
    return true;
}

// The actions open to every entry type; false when the action is not one of them.
bool answersForAnyEntry(const std::string& action, const Diary& plan, const DiaryEntry& entry,
    int sequence, const DiaryActionParam& param, std::string& reason, bool& answer)
{
    // A lambda, so that the plan is asked only when a Cut or a Delete of a whole entry needs the
    // answer.
    const auto mandatory = [&] { return plan.isMandatoryChild(entry.getId(), false); };
    if (action == A::CreateChild) {
        answer = takesChildren(plan, &entry) || refuse(reason, "This object cannot have children.");
    } else if (action == A::CreateSibling) {
        answer = takesChildren(plan, entry.getParent())
            || refuse(reason, "This object cannot have children.");
    } else if (isOneOf(action, { A::Edit, A::Copy })) {
        answer = true;
    } else if (action == A::Cut) {
        answer = !mandatory() || refuse(reason, "This object is mandatory and cannot be removed.");
    } else if (isOneOf(action, { A::Paste, A::PasteAs })) {
        if (!takesChildren(plan, &entry))
            reason = "This object cannot have children.";
        answer = true;
    } else if (action == A::Delete) {
        // With a positive sequence the deletion concerns one item of the entry, so its kind
        // decides and the mandatory test does not apply. Without one the entry itself would go,
        // and a mandatory child must stay.
        if (sequence > 0) {
            const int kind = DiaryEntry::getItemKind(sequence);
            answer = kind == 's' || kind == 'p'
                || refuse(reason, "You can only delete spent or planned time.");
        } else {
            answer
                = !mandatory() || refuse(reason, "This object is mandatory and cannot be removed.");
        }
    } else if (action == A::Compact) {
        answer = entry.isComplete() || refuse(reason, "You can only compact complete tasks.");
    } else if (isOneOf(action, { A::Postpone, A::PostponeDay })) {
        answer = postponeAvailable(entry, sequence, reason);
    } else if (action == A::StartSession) {
        // Only a session on this very entry refuses the start; a session on another entry does
        // not.
        answer = plan.getSessionEntry() != &entry || refuse(reason, "A session is already active.");
    } else if (action == A::StopSession) {
        // Any active session will do: it need not belong to the selected entry.
        answer = plan.getSessionEntry() || refuse(reason, "There is no current active session.");
    } else if (isOneOf(
                   action, { A::CommandRun, A::CommandRunAll, A::CommandSkip, A::CommandClear })) {
        answer = commandAvailable(action, plan, entry, param, reason);
    } else {
        return false;
    }
    return true;
}

bool completeAvailable(
    const std::string& action, const Diary& plan, const DiaryEntry& selected, std::string& reason)
{
    const DiaryEntry* session = plan.getSessionEntry();
    const bool forSession = action == A::CompleteSession;
    if (forSession && !session)
        return refuse(reason, "There is no current active session.");
    // CompleteSession judges the session's entry in place of the selected one. The null test above
    // must come first, because session is dereferenced here.
    const DiaryEntry& target = forSession ? *session : selected;
    if (target.getChildCount() > 0)
        return refuse(reason, "Tasks with children cannot be signed off.");
    // The session's own entry is let through even when it is already complete, whichever of the
    // two actions asks.
    if (target.isComplete() && &target != session)
        return refuse(reason, "That entry is already complete.");
    // isAvailable has checked the type of the selected entry only. The session may be on another
    // entry, so its type is tested here.
    if (forSession && target.getEntryType() != 'T' && target.getEntryType() != 'A')
        return refuse(reason, "Must be a task.");
    return true;
}

bool linkAvailable(const Diary& plan, const OVIdList& selection, std::string& reason)
{
    // Each entry is tested against the one selected just before it. For a selection of 4, 7, 9,
    // the ids circular for 7 must not hold 4, and those for 9 must not hold 7. A single selected
    // entry gives no pair and passes, and an id without an entry is skipped.
    for (int i = 1; i < selection.count(); ++i) {
        const DiaryEntry* entry = plan.getEntry(selection.getId(i));
        if (!entry)
            continue;
        std::vector<int> circular;
        EntryDepend::collectCircularIds(plan, *entry, circular, false);
        const int previous = selection.getId(i - 1);
        if (std::find(circular.begin(), circular.end(), previous) != circular.end()) {
            reason = "\"" + entry->getProps()->getTitle() + "\" cannot be linked to previous.";
            return false;
        }
    }
    return true;
}

// The actions on a task or an appointment.
bool answerForTaskOrAppointment(const std::string& action, const Diary& plan,
    const DiaryEntry& entry, int sequence, const OVIdList& selection, std::string& reason)
{
    // Without a positive sequence kind is 0, which matches no letter, so the actions below that
    // need a predicted or planned item are refused when a whole entry is selected.
    const int kind = sequence > 0 ? DiaryEntry::getItemKind(sequence) : 0;
    const bool parent = entry.getChildCount() > 0;
    if (isOneOf(action, { A::Complete, A::CompleteSession }))
        return completeAvailable(action, plan, entry, reason);
    if (action == A::AdjComplete)
        return !parent || refuse(reason, "Tasks with children cannot have completion adjusted.");
    if (action == A::Link)
        return linkAvailable(plan, selection, reason);
    if (isOneOf(action, { A::BaselineHours, A::BaselineDate }))
        return true;
    if (action == A::LockSession)
        return kind == 'r' || refuse(reason, "No predicted session selected.");
    if (isOneOf(action, { A::Plan, A::LockTaskDay, A::LockTaskAll })) {
        if (parent)
            return refuse(reason, "Tasks with children cannot have plans set.");
        return !entry.isComplete() || refuse(reason, "You cannot plan complete tasks.");
    }
    if (isOneOf(action, { A::MovePlanUp, A::MovePlanDown }))
        return kind == 'p' || refuse(reason, "No plan selected.");
    if (isOneOf(action, { A::UnlockTaskAll, A::UnlockTaskDay }))
        return entry.getPlan()->getPlanned().size() > 0
            || refuse(reason, "No planned time for this task.");
    // An action that no test above names is accepted for a task or appointment, and reason is
    // emptied so that no text goes with the yes.
    reason.clear();
    return true;
}

} // namespace

// isAvailable dereferences this pointer without a test, so diary must not be null by the time an
// action is asked about.
DiaryActionMgr::DiaryActionMgr(Diary* diary)
    : impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
}

// Defaulted here and not in the header, where Impl is only declared: unique_ptr needs the complete
// type to delete it.
DiaryActionMgr::~DiaryActionMgr() = default;

std::ostream& DiaryActionMgr::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryActionMgr", os, indent);
    d.base<OVActionMgr>(*this);
    return os;
}

Diary* DiaryActionMgr::getDiary() const
{
    return impl->m_diary;
}

// Returns a reference to the member itself, so a caller that must keep the text beyond a later
// change of the caption has to copy it.
const std::string& DiaryActionMgr::getCaption() const
{
    return impl->m_caption;
}

const DiaryActionMgr::RunningCommand& DiaryActionMgr::runningCommand() const
{
    return impl->m_running;
}

bool DiaryActionMgr::completedByLine(int entryId) const
{
    return impl->m_completedByLine.count(entryId) > 0;
}

// Asks in stages, from the least demanding to the most: actions without a selection, those open to
// any entry, then those for tasks and appointments. Undo is thus answered with nothing selected,
// and a journal entry can still be edited because its type is tested only after the second stage.
bool DiaryActionMgr::isAvailable(
    const std::string& action, int id, OVActionParam* param, std::string& reason)
{
    // The cast gives null for a null param as well as for a record of another type, so both end in
    // the internal error.
    auto* record = dynamic_cast<DiaryActionParam*>(param);
    if (!record) {
        raiseInternalError(OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to DiaryActionParam");
        return false;
    }
    const Diary& plan = *impl->m_diary;
    bool answer = false;
    if (answersWithoutSelection(action, plan, answer))
        return answer;

    OVIdList selection = record->getSelectedId();
    // The given id replaces the whole selection by one pair with sequence -1. The "sequence > 0"
    // tests then fail, and the entry itself is judged, not one of its items.
    if (id >= 0) {
        selection.clear();
        selection.add(id, -1);
    }
    if (selection.count() == 0)
        return refuse(reason, "No item has been selected.");
    // Only the first selected entry is judged, except for Link, which goes through the whole
    // selection.
    const DiaryEntry* entry = plan.getEntry(selection.getFirstId());
    if (!entry)
        return refuse(reason, "Could not find the entry in the diary.");
    // Selecting an entry by its id needs only an entry that exists.
    if (action == A::GoID)
        return true;
    const int sequence = selection.getFirstSeq();
    if (answersForAnyEntry(action, plan, *entry, sequence, *record, reason, answer))
        return answer;
    if (entry->getEntryType() != 'T' && entry->getEntryType() != 'A')
        return refuse(reason, "Must be a task or appointment.");
    return answerForTaskOrAppointment(action, plan, *entry, sequence, selection, reason);
}

} // namespace Omvari
