// EntryField: the names under which queries, scripts, import and export read and write an entry.
#pragma once

#include <array>

namespace Omvari {

namespace EntryField {
// Declares one shared constant for each field name and trigger name, so that a mistyped identifier
// fails to compile where a mistyped literal would not. They are plain character pointers: ==
// between two of them compares addresses, so a name that comes from elsewhere has to be compared
// as text. A new field needs a declaration here, a definition in the source file, a place in All
// and a larger array size in both files.
extern const char* const Id;
extern const char* const Title;
extern const char* const Details;
extern const char* const Children;
extern const char* const EntryType;
extern const char* const Start_Time;
extern const char* const End_Time;
extern const char* const Start_After;
extern const char* const Due_Date;
extern const char* const Repeating;
extern const char* const Repeat_Start;
extern const char* const Repeat_Due;
extern const char* const Begin_Repeating;
extern const char* const Finish_Repeating;
extern const char* const Exclude_Repeating;
extern const char* const Duration;
extern const char* const TotalDuration;
extern const char* const Remaining;
extern const char* const TotalRemaining;
extern const char* const Spent;
extern const char* const Complete;
extern const char* const AutoProgress;
extern const char* const Priority;
extern const char* const Depend_Title;
extern const char* const Prevent_Other_Depend;
extern const char* const Prevent_Depend;
extern const char* const Resource;
extern const char* const TimeType;
extern const char* const Baseline_Duration;
extern const char* const Baseline_Start;
extern const char* const Baseline_End;
extern const char* const Baseline_Progress;
extern const char* const Auto_Baseline;
extern const char* const Command;
extern const char* const Bookmark;
extern const char* const Preserve;
extern const char* const Report;

// Every field name, in the entry's order.
extern const std::array<const char*, 37> All;

// Object triggers that the entry runs.
extern const char* const TriggerComplete;
// The trigger names are kept out of All, so a loop over the fields does not meet them.
extern const char* const TriggerStart;
extern const char* const TriggerStop;
} // namespace EntryField

} // namespace Omvari
