// What the time and spent-time aspects ask of the repeat and plan aspects and of busy time.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"

#include <string>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVDateSet;

// The few facts of an entry's repeat rules that the dates and the progress
// depend on.
struct RepeatFacts
{
    bool repeating = false; // the repeating flag is set
    int occurrences = 0; // occurrences counted for the total work
    int pastOccurrences = 0; // of them, the ones already past
    OVDate rangeEnd = OVDate::infinite(); // end of the calculated repeat range
};

// The booked and predicted time of an entry as the dates use it.
struct PlanFacts
{
    OVDate predictedDue = OVDate::infinite(); // the scheduler's predicted due, as entered
    std::string predictedDueNotes; // where that prediction came from
    OVDate mustStart = OVDate::infinite(); // the latest start that still meets the due date
    bool hasPredicted = false; // the scheduler predicted slots
    OVDateSlot predictedSpan; // first predicted start to last predicted end
    bool hasPlanned = false; // the user booked slots
    OVDateSlot plannedSpan; // first planned start to last planned end
};

// Answered by the entry's repeat and plan aspects.
RepeatFacts repeatFactsOf(const DiaryEntry& entry);
// Only the repeating flag, without counting occurrences.
bool isRepeating(const DiaryEntry& entry);
PlanFacts planFactsOf(const DiaryEntry& entry);
int setMustStart(DiaryEntry& entry, const OVDate& date);
// Drops booked slots that the recorded work of the resource makes needless.
int trimPlanned(DiaryEntry& entry, int resourceId);
// Cuts out of free the busy time of the resource in every entry of the plan
// (DiaryEntry::getBusySlots with the recorded sessions).
int cutBusyTime(DiaryBase& plan, OVDateSet& free, int resourceId);

} // namespace Omvari
