// Answers to the time and spent-time aspects from the repeat and plan aspects and busy time.
#include "AppOmvariDiary/diary/entry/aspectlinks.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "LibCore/error/overror.h"
#include "LibDate/dateset/ovdateset.h"

namespace Omvari {

namespace {
// Cuts the recorded sessions of the resource below entry out of free.
int cutSessions(const DiaryEntry& entry, OVDateSet& free, int resourceId)
{
    if (const EntrySpent* spent = entry.getSpent())
        OV_CHECK(spent->removeSessionsFrom(free, resourceId));
    for (int i = 0; i < entry.getChildCount(); ++i) {
        if (const DiaryEntry* child = entry.getChild(i))
            OV_CHECK(cutSessions(*child, free, resourceId));
    }
    return OVErrC_ok;
}
} // namespace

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

namespace {
// Cuts the planned slots and the blocking appointments (with their
// occurrences up to horizon) of the resource below entry out of free.
int cutBookings(const DiaryEntry& entry, OVDateSet& free, int resourceId, const OVDate& horizon)
{
    if (const EntryPlan* plan = entry.getPlan())
        OV_CHECK(plan->removePlannedFrom(free, resourceId));
    const EntryProperties* props = entry.getProps();
    EntryRepeat* repeat = entry.getRepeat();
    if (entry.getEntryType() == 'A' && props && repeat && props->getTimeType() == DiaryId::Blocking
        && props->getResource() == resourceId) {
        OV_CHECK(repeat->buildSlots(horizon, true, false, false));
        for (const OVDateSlot& slot : repeat->getSlotCache())
            free.removeTime(slot, -1);
    }
    for (int i = 0; i < entry.getChildCount(); ++i) {
        if (const DiaryEntry* child = entry.getChild(i))
            OV_CHECK(cutBookings(*child, free, resourceId, horizon));
    }
    return OVErrC_ok;
}
} // namespace

int cutBusyTime(Diary& plan, OVDateSet& free, int resourceId)
{
    const OVDate horizon = OVDate::fromText("now +1 Year");
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (const DiaryEntry* top = plan.getTopEntry(i)) {
            OV_CHECK(cutSessions(*top, free, resourceId));
            OV_CHECK(cutBookings(*top, free, resourceId, horizon));
        }
    }
    return OVErrC_ok;
}

int completeEntry(DiaryEntry& entry, const OVDate& date)
{
    EntrySpent* spent = entry.getSpent();
    EntryTime* time = entry.getTime();
    EntryRepeat* repeat = entry.getRepeat();
    EntryPlan* plan = entry.getPlan();
    if (spent) {
        OV_CHECK(spent->stopSession());
        if (entry.getEntryType() == 'T')
            spent->setDate(OVDateSlot(date, date));
    }
    OVDate start = OVDate::infinite();
    OVDate due = OVDate::infinite();
    bool more = false;
    if (repeat)
        OV_CHECK(repeat->nextOccurrence(date, start, due, more));
    const bool task = entry.getEntryType() == 'T';
    if (due.isValid()) {
        if (task && time)
            time->setDue(due);
        else if (spent)
            spent->setDate(OVDateSlot(spent->getDate().getStart(), due, true));
    }
    if (start.isValid()) {
        if (task && time)
            time->setStartAfter(start);
        else if (spent)
            spent->setDate(OVDateSlot(start, spent->getDate().getEnd(), true));
    }
    if (more) {
        if (time)
            time->setCompletion(0);
        OVDate cutOff = OVDate::now();
        const OVDate startAfter = time ? time->getOwnStartAfter() : OVDate::infinite();
        if (!startAfter.isInfinite() && !startAfter.isBeginning() && startAfter > cutOff)
            cutOff = startAfter;
        if (plan)
            OV_CHECK(plan->removePlansBefore(cutOff));
        if (EntryCommand* command = entry.getCommand())
            OV_CHECK(command->resetCommands());
    } else {
        if (plan)
            OV_CHECK(plan->removePlansBefore(OVDate::infinite()));
        if (time)
            time->setCompletion(100);
    }
    OV_CHECK(entry.updateVariables());
    OV_CHECK(entry.runTrigger("complete"));
    entry.markModified();
    entry.markChanged(true);
    return OVErrC_ok;
}

} // namespace Omvari
