// The planner's shared vocabulary: action names, day-type names, query value names, special
// names, keywords and the names of the planner's stored classes.
#pragma once

#include <array>
#include <string>

namespace Omvari {

// Every text here is compared whole and case-sensitively; code uses these
// constants instead of writing the texts out, so that a name is shown and
// compared the same way everywhere.  They are constant-initialised, so static
// initialisers of any module may use them.

// Names of the planner's actions.  AllActions keeps their declaration order.
namespace DiaryAction {
inline constexpr const char* AddAddress = "AddAddress";
inline constexpr const char* AddAppointment = "AddAppointment";
inline constexpr const char* AddEntry = "AddEntry";
inline constexpr const char* AddJournal = "AddJournal";
inline constexpr const char* AddPerson = "AddPerson";
inline constexpr const char* AddSession = "AddSession";
inline constexpr const char* AddTask = "AddTask";
inline constexpr const char* AdjComplete = "AdjComplete";
inline constexpr const char* BaselineDate = "BaselineDate";
inline constexpr const char* BaselineHours = "BaselineHours";
inline constexpr const char* CalGoDate = "CalGoDate";
inline constexpr const char* CalLastDay = "CalLastDay";
inline constexpr const char* CalLastMonth = "CalLastMonth";
inline constexpr const char* CalLastWeek = "CalLastWeek";
inline constexpr const char* CalLastYear = "CalLastYear";
inline constexpr const char* CalNextDay = "CalNextDay";
inline constexpr const char* CalNextMonth = "CalNextMonth";
inline constexpr const char* CalNextWeek = "CalNextWeek";
inline constexpr const char* CalNextYear = "CalNextYear";
inline constexpr const char* CalToday = "CalToday";
inline constexpr const char* ClearSession = "ClearSession";
inline constexpr const char* CloseTab = "CloseTab";
inline constexpr const char* Collapse = "Collapse";
inline constexpr const char* CommandClear = "CommandClear";
inline constexpr const char* CommandRun = "CommandRun";
inline constexpr const char* CommandRunAll = "CommandRunAll";
inline constexpr const char* CommandSkip = "CommandSkip";
inline constexpr const char* CompleteSession = "CompleteSession";
inline constexpr const char* Compact = "Compact";
inline constexpr const char* Complete = "Complete";
inline constexpr const char* Copy = "Copy";
inline constexpr const char* CreateChild = "CreateChild";
inline constexpr const char* CreateSibling = "CreateSibling";
inline constexpr const char* Cut = "Cut";
inline constexpr const char* DayView = "DayView";
inline constexpr const char* Delete = "Delete";
inline constexpr const char* Details = "Details";
inline constexpr const char* Edit = "Edit";
inline constexpr const char* ExportQuery = "ExportQuery";
inline constexpr const char* ExportTree = "ExportTree";
inline constexpr const char* Find = "Find";
inline constexpr const char* GoFirstPlan = "GoFirstPlan";
inline constexpr const char* GoFirstTask = "GoFirstTask";
inline constexpr const char* GoID = "GoID";
inline constexpr const char* GoLastPlan = "GoLastPlan";
inline constexpr const char* GoLastTask = "GoLastTask";
inline constexpr const char* GoNextPlan = "GoNextPlan";
inline constexpr const char* GoNextTask = "GoNextTask";
inline constexpr const char* GoSession = "GoSession";
inline constexpr const char* ImportTasks = "ImportTasks";
// The journal view has a name of its own: the day view and the journal view
// must be reachable apart.
inline constexpr const char* JournalView = "JournalView";
inline constexpr const char* Link = "Link";
inline constexpr const char* LockAll = "LockAll";
inline constexpr const char* LockDay = "LockDay";
inline constexpr const char* LockSession = "LockSession";
inline constexpr const char* LockTaskAll = "LockTaskAll";
inline constexpr const char* LockTaskDay = "LockTaskDay";
inline constexpr const char* MonthView = "MonthView";
inline constexpr const char* MovePlanDown = "MovePlanDown";
inline constexpr const char* MovePlanUp = "MovePlanUp";
inline constexpr const char* Paste = "Paste";
inline constexpr const char* PasteAs = "PasteAs";
inline constexpr const char* Plan = "Plan";
inline constexpr const char* Postpone = "Postpone";
inline constexpr const char* PostponeDay = "PostponeDay";
inline constexpr const char* Query = "Query";
inline constexpr const char* Recalculate = "Recalculate";
inline constexpr const char* Redo = "Redo";
inline constexpr const char* Refresh = "Refresh";
inline constexpr const char* StartSession = "StartSession";
inline constexpr const char* StopSession = "StopSession";
inline constexpr const char* SummaryView = "SummaryView";
inline constexpr const char* TimesheetView = "TimesheetView";
inline constexpr const char* TreeView = "TreeView";
inline constexpr const char* Undo = "Undo";
inline constexpr const char* UnlockAll = "UnlockAll";
inline constexpr const char* UnlockDay = "UnlockDay";
inline constexpr const char* UnlockTaskAll = "UnlockTaskAll";
inline constexpr const char* UnlockTaskDay = "UnlockTaskDay";
inline constexpr const char* WeekView = "WeekView";

inline constexpr std::array<const char*, 80> AllActions = { AddAddress, AddAppointment, AddEntry,
    AddJournal, AddPerson, AddSession, AddTask, AdjComplete, BaselineDate, BaselineHours, CalGoDate,
    CalLastDay, CalLastMonth, CalLastWeek, CalLastYear, CalNextDay, CalNextMonth, CalNextWeek,
    CalNextYear, CalToday, ClearSession, CloseTab, Collapse, CommandClear, CommandRun,
    CommandRunAll, CommandSkip, CompleteSession, Compact, Complete, Copy, CreateChild,
    CreateSibling, Cut, DayView, Delete, Details, Edit, ExportQuery, ExportTree, Find, GoFirstPlan,
    GoFirstTask, GoID, GoLastPlan, GoLastTask, GoNextPlan, GoNextTask, GoSession, ImportTasks,
    JournalView, Link, LockAll, LockDay, LockSession, LockTaskAll, LockTaskDay, MonthView,
    MovePlanDown, MovePlanUp, Paste, PasteAs, Plan, Postpone, PostponeDay, Query, Recalculate, Redo,
    Refresh, StartSession, StopSession, SummaryView, TimesheetView, TreeView, Undo, UnlockAll,
    UnlockDay, UnlockTaskAll, UnlockTaskDay, WeekView };
} // namespace DiaryAction

// Names of the default day types, under which calendars create and find them.
namespace DiaryDayTypeName {
inline constexpr const char* OnLeave = "On Leave";
inline constexpr const char* PublicHoliday = "Public Holiday";
inline constexpr const char* Weekend = "Weekend";
inline constexpr const char* StandardWorkDay = "Standard Work Day";
} // namespace DiaryDayTypeName

// Values a plan query computes, and the two settings it reads.
namespace DiaryQueryValue {
inline constexpr const char* ProjectActivityPerResource = "ProjectActivityPerResource";
inline constexpr const char* ProjectDuration = "ProjectDuration";
inline constexpr const char* ProjectEnd = "ProjectEnd";
inline constexpr const char* ProjectPlannedPerResource = "ProjectPlannedPerResource";
inline constexpr const char* ProjectRemaining = "ProjectRemaining";
inline constexpr const char* ProjectSpent = "ProjectSpent";
inline constexpr const char* ProjectSpentPerResource = "ProjectSpentPerResource";
inline constexpr const char* ProjectStart = "ProjectStart";
inline constexpr const char* ResourceFreeTime = "ResourceFreeTime";
inline constexpr const char* ResourceLeave = "ResourceLeave";
inline constexpr const char* ResourcePlannedTime = "ResourcePlannedTime";
inline constexpr const char* TimeUnits = "TimeUnits";
inline constexpr const char* WorkHours = "WorkHours";
} // namespace DiaryQueryValue

// Special resource and time-type ids of entries, and the names shown for
// them.  Resource and time-type names are separate sets with equal texts.
namespace DiaryId {
inline constexpr int None = -1;
inline constexpr int Parent = -2; // take the parent entry's calculated value
inline constexpr int Unassigned = -3;
inline constexpr int Blocking = -4; // appointments only: the time blocks the resource
inline constexpr int Free = -5; // appointments only: the resource stays free
} // namespace DiaryId

namespace DiaryResourceName {
inline constexpr const char* Unassigned = "<Unassigned>";
inline constexpr const char* Parent = "<Parent>";
} // namespace DiaryResourceName

namespace DiaryTimeTypeName {
inline constexpr const char* Unassigned = "<Unassigned>";
inline constexpr const char* Parent = "<Parent>";
inline constexpr const char* Blocking = "<Blocking>";
inline constexpr const char* Free = "<Free>";
} // namespace DiaryTimeTypeName

// Keywords and keys.
namespace DiaryKeyword {
// The plan's default time type, created when the plan has none of that name.
inline constexpr const char* DefaultTimeType = "Work";
// Where a new or cleared entry came from.
inline constexpr const char* JournalSource = "Jnl";
// Parameter-store key: the appointment reminder lead time in minutes.
inline constexpr const char* ReminderTime = "ReminderTime";
// Option words of an entry's command text, after an at sign.
inline constexpr const char* AutoStart = "AUTOSTART";
inline constexpr const char* AutoEnd = "AUTOEND";
// Link texts and targets of the details page.
inline constexpr const char* ShowDetails = "Show Details";
inline constexpr const char* HideDetails = "Hide Details";
} // namespace DiaryKeyword

// Class names of the planner's stored classes, as written in the plan file.
namespace DiaryClassName {
inline constexpr const char* DayType = "DayType";
inline constexpr const char* DayTypeEntry = "DayTypeEntry";
inline constexpr const char* Diary = "Diary";
inline constexpr const char* DiaryEntry = "DiaryEntry";
inline constexpr const char* DiaryQuery = "DiaryQuery";
inline constexpr const char* EntryBaseline = "EntryBaseline";
inline constexpr const char* Resource = "Resource";
inline constexpr const char* ResourceCalendar = "ResourceCalendar";
inline constexpr const char* ResourceCalEntry = "ResourceCalEntry";
inline constexpr const char* TimeType = "TimeType";
inline constexpr const char* ImportTasks = "ImportTasks";
inline constexpr const char* DiaryImport = "DiaryImport";

inline constexpr std::array<const char*, 12> All
    = { DayType, DayTypeEntry, Diary, DiaryEntry, DiaryQuery, EntryBaseline, Resource,
          ResourceCalendar, ResourceCalEntry, TimeType, ImportTasks, DiaryImport };
} // namespace DiaryClassName

} // namespace Omvari
