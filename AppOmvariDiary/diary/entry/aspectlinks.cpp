// Answers to the time and spent-time aspects from the repeat and plan aspects and busy time.
#include "AppOmvariDiary/diary/entry/aspectlinks.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/error/overror.h"
#include "LibDate/dateset/ovdateset.h"

namespace Omvari {

// Answers questions about an entry's repeat and plan aspects by gathering their values into fact
// structs, and passes a few changes on to the plan aspect. An entry may lack either aspect:
// queries then return default facts or false, and the changing calls do nothing and report
// OVErrC_ok. cutBusyTime() works on a whole plan instead, handing one date set to its top entries
// in turn.
RepeatFacts repeatFactsOf(const DiaryEntry& entry)
{
    RepeatFacts facts;
    EntryRepeat* repeat = entry.getRepeat();
    if (!repeat)
        return facts;
    facts.repeating = repeat->isRepeating();
    facts.occurrences = repeat->getOccurrenceCount();
    facts.pastOccurrences = repeat->getBackCount();
    facts.rangeEnd = repeat->getRepeatRange().getEnd();
    return facts;
}

bool isRepeating(const DiaryEntry& entry)
{
    const EntryRepeat* repeat = entry.getRepeat();
    // The pointer is tested first, so an entry without a repeat aspect simply counts as not
    // repeating.
    return repeat && repeat->isRepeating();
}

PlanFacts planFactsOf(const DiaryEntry& entry)
{
    PlanFacts facts;
    const EntryPlan* plan = entry.getPlan();
    if (!plan)
        return facts;
    facts.predictedDue = plan->getPredDue().orig;
    facts.predictedDueNotes = plan->getPredDue().notes;
    facts.mustStart = plan->getMustStart();
    const OVDateSet& predicted = plan->getPredicted();
    // The flag guards the span: an empty set has no start or end to ask for, so predictedSpan then
    // keeps its default and readers must check hasPredicted first. With slots present, the span
    // runs from the set's start to its end and does not show gaps between them.
    facts.hasPredicted = predicted.size() > 0;
    if (facts.hasPredicted)
        facts.predictedSpan = OVDateSlot(predicted.getStart(), predicted.getEnd());
    const OVDateSet& planned = plan->getPlanned();
    facts.hasPlanned = planned.size() > 0;
    if (facts.hasPlanned)
        facts.plannedSpan = OVDateSlot(planned.getStart(), planned.getEnd());
    return facts;
}

int setMustStart(DiaryEntry& entry, const OVDate& date)
{
    if (EntryPlan* plan = entry.getPlan())
        plan->setMustStart(date);
    return OVErrC_ok;
}

int trimPlanned(DiaryEntry& entry, int resourceId)
{
    if (EntryPlan* plan = entry.getPlan())
        OV_CHECK(plan->trimPlanned(resourceId));
    return OVErrC_ok;
}

int cutBusyTime(DiaryBase& plan, OVDateSet& free, int resourceId)
{
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        // Each top entry works on the same set, so the results add up over the loop. A null entry
        // is skipped, and an error stops the loop after earlier entries have already had their
        // turn with the set.
        if (const DiaryEntry* top = plan.getTopEntry(i))
            OV_CHECK(top->getBusySlots(free, resourceId, true));
    }
    return OVErrC_ok;
}

} // namespace Omvari
