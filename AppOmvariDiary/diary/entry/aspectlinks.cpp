// The time and spent-time aspects' questions to the repeat and plan aspects and the plan's busy
// time.
#include "AppOmvariDiary/diary/entry/aspectlinks.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"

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

// The repeat aspect is not part of the build yet: no entry repeats.
RepeatFacts repeatFactsOf(const DiaryEntry&)
{
    return RepeatFacts();
}

// The plan aspect is not part of the build yet: nothing is booked or predicted.
PlanFacts planFactsOf(const DiaryEntry&)
{
    return PlanFacts();
}

int setMustStart(DiaryEntry&, const OVDate&)
{
    return OVErrC_ok;
}

int trimPlanned(DiaryEntry&, int)
{
    return OVErrC_ok;
}

// Without booked slots or repeating appointments, the recorded sessions are
// all the busy time there is.
int cutBusyTime(Diary& plan, OVDateSet& free, int resourceId)
{
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        if (const DiaryEntry* top = plan.getTopEntry(i))
            OV_CHECK(cutSessions(*top, free, resourceId));
    }
    return OVErrC_ok;
}

int completeEntry(DiaryEntry& entry, const OVDate&)
{
    if (EntrySpent* spent = entry.getSpent())
        OV_CHECK(spent->stopSession());
    if (EntryTime* time = entry.getTime())
        time->setCompletion(100);
    entry.markChanged(true);
    return OVErrC_ok;
}

} // namespace Omvari
