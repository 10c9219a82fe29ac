// DiaryMainQt::registerActions: the action names behind the main window's actions.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"

#include <QAction>

namespace Omvari {

namespace {

// Ties the form's actions to the command names that the action manager runs. A static table pairs
// each action, as a pointer to a member of the form, with its name and a flag; registerActions()
// walks the table, puts each pair into the window's action mapper and connects the flagged ones to
// action_called(). The unflagged ones are left to slots of their own, which the window declares as
// on_action..._triggered(). The form and the mapper must exist before the walk, since both are
// used unchecked; the product's hooks may be null.
struct NamedAction
{
    // A pointer to member needs no form to exist yet, so one constant table serves the form of any
    // window that registers.
    QAction* Ui_DiaryMainQt::*member;
    const char* name; // null: the product names it (the two baseline actions)
    // Setting this on an action that also has a slot of its own would tie one trigger to two
    // slots.
    bool plain; // runs the command path itself; the others run slots of their own
};

// A command name may stand on two actions, as StopSession does, but an action stands on one row: a
// second plain row would connect it again and run the command twice for one click. Names with Last
// mean the one before: actionCalPrevDay carries CalLastDay, whose handler calls prevDay().
const NamedAction namedActions[] = {
    { &Ui_DiaryMainQt::actionCut, DiaryAction::Cut, false },
    { &Ui_DiaryMainQt::actionCopy, DiaryAction::Copy, false },
    { &Ui_DiaryMainQt::actionPaste, DiaryAction::Paste, false },
    { &Ui_DiaryMainQt::actionPasteAs, DiaryAction::PasteAs, false },
    { &Ui_DiaryMainQt::actionDelete, DiaryAction::Delete, false },
    { &Ui_DiaryMainQt::actionEdit, DiaryAction::Edit, false },
    { &Ui_DiaryMainQt::actionUndo, DiaryAction::Undo, true },
    { &Ui_DiaryMainQt::actionRedo, DiaryAction::Redo, true },
    { &Ui_DiaryMainQt::actionFind, DiaryAction::Find, true },
    { &Ui_DiaryMainQt::actionComplete, DiaryAction::Complete, false },
    { &Ui_DiaryMainQt::actionCompact, DiaryAction::Compact, true },
    { &Ui_DiaryMainQt::actionLink, DiaryAction::Link, true },
    { &Ui_DiaryMainQt::actionPostpone, DiaryAction::Postpone, false },
    { &Ui_DiaryMainQt::actionPostponeDay, DiaryAction::PostponeDay, true },
    { &Ui_DiaryMainQt::actionAdjustComplete, DiaryAction::AdjComplete, true },
    { &Ui_DiaryMainQt::actionBaselineHours, nullptr, true },
    { &Ui_DiaryMainQt::actionBaselineHoursDate, nullptr, true },
    { &Ui_DiaryMainQt::actionCreateEntry, DiaryAction::AddEntry, true },
    { &Ui_DiaryMainQt::actionAddTask, DiaryAction::AddTask, true },
    { &Ui_DiaryMainQt::actionAddAppointment, DiaryAction::AddAppointment, true },
    { &Ui_DiaryMainQt::actionAddJournal, DiaryAction::AddJournal, true },
    { &Ui_DiaryMainQt::actionAddPerson, DiaryAction::AddPerson, true },
    { &Ui_DiaryMainQt::actionAddAddress, DiaryAction::AddAddress, true },
    { &Ui_DiaryMainQt::actionCreateChild, DiaryAction::CreateChild, false },
    { &Ui_DiaryMainQt::actionCreateSibling, DiaryAction::CreateSibling, false },
    { &Ui_DiaryMainQt::actionStartSession, DiaryAction::StartSession, false },
    { &Ui_DiaryMainQt::actionStopSession, DiaryAction::StopSession, true },
    { &Ui_DiaryMainQt::actionStopSessionDetails, DiaryAction::StopSession, true },
    { &Ui_DiaryMainQt::actionCompleteSession, DiaryAction::CompleteSession, true },
    { &Ui_DiaryMainQt::actionCommandRun, DiaryAction::CommandRun, false },
    { &Ui_DiaryMainQt::actionCommandRunAll, DiaryAction::CommandRunAll, false },
    { &Ui_DiaryMainQt::actionCommandSkip, DiaryAction::CommandSkip, false },
    { &Ui_DiaryMainQt::actionCommandClear, DiaryAction::CommandClear, false },
    // Its slot hands the planned slots over last first.
    { &Ui_DiaryMainQt::actionMovePlanDown, DiaryAction::MovePlanDown, false },
    { &Ui_DiaryMainQt::actionCalNextDay, DiaryAction::CalNextDay, true },
    { &Ui_DiaryMainQt::actionCalPrevDay, DiaryAction::CalLastDay, true },
    { &Ui_DiaryMainQt::actionCalNextWeek, DiaryAction::CalNextWeek, true },
    { &Ui_DiaryMainQt::actionCalPrevWeek, DiaryAction::CalLastWeek, true },
    { &Ui_DiaryMainQt::actionCalNextMonth, DiaryAction::CalNextMonth, true },
    { &Ui_DiaryMainQt::actionCalPrevMonth, DiaryAction::CalLastMonth, true },
    { &Ui_DiaryMainQt::actionCalNextYear, DiaryAction::CalNextYear, true },
    { &Ui_DiaryMainQt::actionCalPrevYear, DiaryAction::CalLastYear, true },
    { &Ui_DiaryMainQt::actionCalGoDate, DiaryAction::CalGoDate, true },
    { &Ui_DiaryMainQt::actionCalToday, DiaryAction::CalToday, true },
    { &Ui_DiaryMainQt::actionGoToSession, DiaryAction::GoSession, true },
    { &Ui_DiaryMainQt::actionFirstTask, DiaryAction::GoFirstTask, true },
    { &Ui_DiaryMainQt::actionNextTask, DiaryAction::GoNextTask, true },
    { &Ui_DiaryMainQt::actionPreviousTask, DiaryAction::GoLastTask, true },
    { &Ui_DiaryMainQt::actionFirstPlan, DiaryAction::GoFirstPlan, true },
    { &Ui_DiaryMainQt::actionNextPlan, DiaryAction::GoNextPlan, true },
    { &Ui_DiaryMainQt::actionPreviousPlan, DiaryAction::GoLastPlan, true },
    { &Ui_DiaryMainQt::actionDetails, DiaryAction::Details, true },
    { &Ui_DiaryMainQt::actionRefresh, DiaryAction::Refresh, true },
    { &Ui_DiaryMainQt::actionRecalculate, DiaryAction::Recalculate, true },
    { &Ui_DiaryMainQt::actionCloseTab, DiaryAction::CloseTab, true },
    { &Ui_DiaryMainQt::actionCollapseTree, DiaryAction::Collapse, true },
    { &Ui_DiaryMainQt::actionViewTree, DiaryAction::TreeView, true },
    { &Ui_DiaryMainQt::actionViewDay, DiaryAction::DayView, true },
    { &Ui_DiaryMainQt::actionViewJournal, DiaryAction::JournalView, true },
    { &Ui_DiaryMainQt::actionViewWeek, DiaryAction::WeekView, true },
    { &Ui_DiaryMainQt::actionViewMonth, DiaryAction::MonthView, true },
    { &Ui_DiaryMainQt::actionViewSummary, DiaryAction::SummaryView, true },
    { &Ui_DiaryMainQt::actionExportQuery, DiaryAction::ExportQuery, true },
    { &Ui_DiaryMainQt::actionExportTreeView, DiaryAction::ExportTree, true },
    { &Ui_DiaryMainQt::actionImportTasks, DiaryAction::ImportTasks, true },
};

} // namespace

// Meant for one call per window: Qt's connect() adds a further connection at each call, so a
// second walk would have action_called() run twice per trigger.
void DiaryMainQt::registerActions()
{
    // The product names its own baseline commands; a product without them
    // leaves the two actions nameless.
    const auto baselineAction = [this](const NamedAction& entry) {
        // The two rows with a null name are told apart by their member: actionBaselineHours gives
        // false, actionBaselineHoursDate true. A further row with a null name would be given the
        // same name as actionBaselineHours.
        const bool withDate = entry.member == &Ui_DiaryMainQt::actionBaselineHoursDate;
        // An empty name is still added to the mapper and its action still connected below, so
        // action_called() can be reached by an action without a command name.
        return m_functions ? m_functions->getBaselineAction(withDate) : std::string();
    };
    for (const NamedAction& entry : namedActions) {
        QAction* action = ui.get()->*entry.member;
        // The null test is needed because a std::string must not be built from a null pointer. The
        // name is added before the connection is made, so the mapper has been given the action by
        // the time a trigger can arrive.
        m_qtActions->addAction(
            entry.name ? std::string(entry.name) : baselineAction(entry), action);
        // These macros match signal and slot by text at run time, so a renamed slot would still
        // compile and the connection would then fail with no more than a warning.
        if (entry.plain)
            connect(action, SIGNAL(triggered()), this, SLOT(action_called()));
    }
}

} // namespace Omvari
