// EntryField: the field names and the entry's trigger names.
#include "AppOmvariDiary/diary/fields/entryfield.h"

namespace Omvari {

namespace EntryField {
// Gives the field and trigger constants their text and gathers the field names into one array that
// can be looped over. Each field's text repeats its identifier letter for letter, underscores and
// capitals included. The header has to be included first: its extern declarations give these const
// objects external linkage, and without them other source files could not link to them. The
// details page spells "Priority", "Start_After" and "Due_Date" out as literals, so a spelling
// changed here does not reach it.
const char* const Id = "Id";
const char* const Title = "Title";
const char* const Details = "Details";
const char* const Children = "Children";
const char* const EntryType = "EntryType";
const char* const Start_Time = "Start_Time";
const char* const End_Time = "End_Time";
const char* const Start_After = "Start_After";
const char* const Due_Date = "Due_Date";
const char* const Repeating = "Repeating";
const char* const Repeat_Start = "Repeat_Start";
const char* const Repeat_Due = "Repeat_Due";
const char* const Begin_Repeating = "Begin_Repeating";
const char* const Finish_Repeating = "Finish_Repeating";
const char* const Exclude_Repeating = "Exclude_Repeating";
const char* const Duration = "Duration";
const char* const TotalDuration = "TotalDuration";
const char* const Remaining = "Remaining";
const char* const TotalRemaining = "TotalRemaining";
const char* const Spent = "Spent";
const char* const Complete = "Complete";
const char* const AutoProgress = "AutoProgress";
const char* const Priority = "Priority";
const char* const Depend_Title = "Depend_Title";
const char* const Prevent_Other_Depend = "Prevent_Other_Depend";
const char* const Prevent_Depend = "Prevent_Depend";
const char* const Resource = "Resource";
const char* const TimeType = "TimeType";
const char* const Baseline_Duration = "Baseline_Duration";
const char* const Baseline_Start = "Baseline_Start";
const char* const Baseline_End = "Baseline_End";
const char* const Baseline_Progress = "Baseline_Progress";
const char* const Auto_Baseline = "Auto_Baseline";
const char* const Command = "Command";
const char* const Bookmark = "Bookmark";
const char* const Preserve = "Preserve";
const char* const Report = "Report";

// The size is written both here and in the header, and the two must agree. An extra name without a
// larger size does not compile, while a larger size without a name leaves a null pointer at the
// end.
const std::array<const char*, 37> All = { Id, Title, Details, Children, EntryType, Start_Time,
    End_Time, Start_After, Due_Date, Repeating, Repeat_Start, Repeat_Due, Begin_Repeating,
    Finish_Repeating, Exclude_Repeating, Duration, TotalDuration, Remaining, TotalRemaining, Spent,
    Complete, AutoProgress, Priority, Depend_Title, Prevent_Other_Depend, Prevent_Depend, Resource,
    TimeType, Baseline_Duration, Baseline_Start, Baseline_End, Baseline_Progress, Auto_Baseline,
    Command, Bookmark, Preserve, Report };

// Differs from the field name Complete only in its capital, so a comparison that ignores case
// would confuse the two.
const char* const TriggerComplete = "complete";
const char* const TriggerStart = "start";
const char* const TriggerStop = "stop";
} // namespace EntryField

} // namespace Omvari
