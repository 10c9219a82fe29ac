// The six calculation passes of an entry, and taking results over from a recalculated copy.
#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"

#include <vector>

namespace Omvari {

namespace {

bool isTaskOrAppointment(const DiaryEntry& entry)
{
    return entry.isType('T') || entry.isType('A');
}

// A complete repeating task or appointment whose repeating has not run out:
// its next occurrence still has to be worked out.
bool hasOccurrencesToCome(const DiaryEntry& entry)
{
    if (!isTaskOrAppointment(entry) || !entry.isComplete() || !entry.getRepeat()->isRepeating())
        return false;
    const OVDate rangeEnd = entry.getRepeat()->getRepeatRange().getEnd();
    if (!rangeEnd.isValid())
        return true;
    if (entry.isType('T')) {
        const OVDate due = entry.getTime()->getDue();
        return due.isValid() && due < rangeEnd;
    }
    const OVDate slotEnd = entry.getSpent()->getCalcDate().getEnd();
    return slotEnd.isValid() && slotEnd < rangeEnd;
}

// Pass 1's work on the entry itself.
int calculateBeforeChildren1(DiaryEntry& entry, DiaryBase& plan)
{
    const bool full = entry.needsRecalculate();
    EntryRepeat& repeat = *entry.getRepeat();
    if (full)
        OV_CHECK(repeat.buildExclusions());
    OV_CHECK(repeat.calculate(full, entry.getTime(), entry.getCommand()));
    if (full)
        OV_CHECK(entry.getCommand()->parseCommands());
    OV_CHECK(entry.inheritFromParent(plan));
    // Unknown until pass 4 counts it.  An aspect without a record waits for
    // nothing (its lists are empty), so its count is none, known or not.
    EntryDepend& depend = *entry.getDepend();
    if (depend.hasRecord())
        depend.setActiveDepends(-1);
    return OVErrC_ok;
}

// Pass 3: the children's values are final for this pass.
int calculateAfterChildren3(DiaryEntry& entry)
{
    const bool full = entry.needsRecalculate();
    EntryTime& time = *entry.getTime();
    EntrySpent& spent = *entry.getSpent();
    entry.setCalcEntryType(entry.computeCalcEntryType());
    OV_CHECK(time.calcStartFromChildren());
    OV_CHECK(time.calcDueFromChildren());
    OV_CHECK(spent.calcTimeSpent(full));
    OV_CHECK(time.calcAutoProgress(full));
    OV_CHECK(spent.calcDate());
    OV_CHECK(time.calcProgress(full));
    OV_CHECK(entry.getPlan()->calcPlanned(full));
    return OVErrC_ok;
}

int calculateAfterChildren5(DiaryEntry& entry)
{
    OV_CHECK(entry.getPlan()->calcLikelyOverdue());
    OV_CHECK(entry.getPriority()->finishPriority());
    OV_CHECK(entry.getProps()->calculateAlerts());
    OV_CHECK(entry.evaluateBaseline());
    entry.setNeedRecalculate(false);
    entry.setLastRecalculate(entry.getLastUpdate());
    return OVErrC_ok;
}

} // namespace

int DiaryEntry::calculate(int pass, DiaryBase& plan, int passCounter)
{
    try {
        if (pass == 1)
            OV_CHECK(calculateBeforeChildren1(*this, plan));
        else if (pass == 4)
            updateActiveDepends(plan);
        for (int i = 0; i < getChildCount(); ++i)
            OV_CHECK(getChild(i)->calculate(pass, plan, passCounter));
        if (pass == 0)
            OV_CHECK(decideRecalculate(passCounter));
        else if (pass == 3)
            OV_CHECK(calculateAfterChildren3(*this));
        else if (pass == 5)
            OV_CHECK(calculateAfterChildren5(*this));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int DiaryEntry::calculatePass(int pass, DiaryBase& plan, int passCounter)
{
    if (pass == 0)
        plan.clearStartedDue();
    int status = OVErrC_ok;
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        const int entryStatus = plan.getTopEntry(i)->calculate(pass, plan, passCounter);
        if (isError(entryStatus) && !isError(status))
            status = entryStatus;
    }
    // Whole-plan steps: each entry's date and priority is settled once, in
    // dependency order, however many paths lead to it.
    int planStatus = OVErrC_ok;
    if (pass == 2) {
        planStatus = EntryTime::propagateDependencies(plan);
    } else if (pass == 4) {
        // The priority orders follow the activity this pass has just found:
        // left as an earlier run set them, a plan's first recalculation (no
        // activity known yet) and one after others would order equal
        // priorities differently.
        planStatus = EntryPriority::updatePriorityOrder(plan);
        if (!isError(planStatus))
            planStatus = EntryPriority::derivePlan(plan);
    }
    if (isError(planStatus)) {
        OV_TRACE();
        if (!isError(status))
            status = planStatus;
    }
    return status;
}

int DiaryEntry::decideRecalculate(int passCounter)
{
    if (needsRecalculate())
        return OVErrC_ok;
    bool full = getId() % 10 == passCounter % 10 || getLastRecalculate() < getLastUpdate()
        || (isTaskOrAppointment(*this) && !isComplete()) || hasOccurrencesToCome(*this);
    for (int i = 0; !full && i < getChildCount(); ++i)
        full = getChild(i)->needsRecalculate();
    if (full)
        setNeedRecalculate(true);
    return OVErrC_ok;
}

int DiaryEntry::inheritFromParent(DiaryBase& plan)
{
    DiaryEntry* parent = getParentEntry();
    const std::string notes = parent ? EntryTime::parentNotes(*parent) : std::string();
    OV_CHECK(getTime()->initCalculated(parent, plan, notes));
    EntryProperties& props = *getProps();
    props.calcResource(parent ? parent->getProps()->getResource() : props.getOwnResource());
    props.calcTimeType(parent ? parent->getProps()->getTimeType() : props.getOwnTimeType());
    getPriority()->resetCalculated();
    return OVErrC_ok;
}

bool DiaryEntry::updateActiveDepends(DiaryBase& plan)
{
    // The recursion of "count the prerequisite first" kept on a stack of
    // our own: a chain of thousands of dependencies must not exhaust the
    // thread's stack.
    struct Frame
    {
        DiaryEntry* entry; // whose count is being decided
        size_t next; // position in its full dependency list
        bool counted; // the prerequisite at next was just counted first
    };
    std::vector<Frame> stack;
    getDepend()->setActiveDepends(0);
    stack.push_back({ this, 0, false });
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::vector<int>& list = frame.entry->getDepend()->getFullDepend();
        if (frame.next >= list.size()) {
            stack.pop_back();
            continue;
        }
        DiaryEntry* prerequisite = plan.getEntry(list[frame.next]);
        if (!prerequisite) {
            ++frame.next;
            continue;
        }
        EntryDepend& depend = *prerequisite->getDepend();
        if (!frame.counted && depend.getActiveDepends() == -1) {
            frame.counted = true;
            depend.setActiveDepends(0);
            stack.push_back({ prerequisite, 0, false });
            continue;
        }
        frame.counted = false;
        if (prerequisite->isActive() || depend.getActiveDepends() > 0) {
            frame.entry->getDepend()->setActiveDepends(1);
            stack.pop_back();
            continue;
        }
        ++frame.next;
    }
    return true;
}

int DiaryEntry::evaluateBaseline()
{
    OV_CHECK(getBaseline()->calculate());
    return OVErrC_ok;
}

int DiaryEntry::takeCalculatedFrom(DiaryBase& result, DiaryEntry* counterpart)
{
    // A copy made with the live plan's structure holds this entry at the same
    // place: asking the copy by id is only the fallback.
    DiaryEntry* other
        = counterpart && counterpart->getId() == getId() ? counterpart : result.getEntry(getId());
    takeCalculatedOf(
        other, other ? other->getPlan()->getPredictedLength() : getPlan()->getPredictedLength());
    const int otherChildren = other ? other->getChildCount() : 0;
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->takeCalculatedFrom(
            result, i < otherChildren ? other->getChild(i) : nullptr));
    return OVErrC_ok;
}

void DiaryEntry::takeCalculatedOf(DiaryEntry* other, const OVDuration& otherPredicted)
{
    if (!other) {
        getPlan()->takeCalculated(nullptr, otherPredicted);
        return;
    }
    getPlan()->takeCalculated(other->getPlan(), otherPredicted);
    getRepeat()->takeSlotCache(*other->getRepeat());
    getDepend()->takeCalculated(*other->getDepend());
}

void DiaryEntry::prefetchCalculated(int stage) const
{
    switch (stage) {
    case 0:
        __builtin_prefetch(&impl);
        __builtin_prefetch(getPlan());
        __builtin_prefetch(getRepeat());
        __builtin_prefetch(getDepend());
        break;
    case 1:
        getPlan()->prefetchCalculated(0);
        getRepeat()->prefetchSlotCache();
        getDepend()->prefetchCalculated();
        break;
    default:
        getPlan()->prefetchCalculated(1);
        break;
    }
}

} // namespace Omvari
