// Diary: the recalculation hooks: the periodic step, the full recalculation, passes, allocation and
// clashes.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Omvari {

OV_ERROR_CODE(OVErrC_NotScheduled, "Work is left unscheduled: its person gets no working time.");

namespace {

constexpr int entryPassCount = 6;
constexpr int maxProjectResources = 10;

// Only tells runs apart; a live plan and its background copy may both count.
std::atomic<int> passCounter { 0 };

// The own resource and time type ids that leave the choice to the plan.
bool isUnchosen(int id)
{
    return id == -1 || id == -2 || id == -3;
}

// Work given to a person beyond those the scheduler books gets no time and
// so no dates; without a finding the plan would look scheduled.  The
// findings are made anew at every allocation.
void noteUnscheduledWork(Diary& plan)
{
    OVDBChecker& checker = plan.getChecker();
    checker.removeItems(OVErrC_NotScheduled);
    const int limit = Diary::scheduledResourceLimit();
    std::unordered_map<int, const Resource*> unbooked;
    for (int r = limit; r < plan.getResourceCount(); ++r) {
        if (const Resource* resource = plan.getResourceAt(r))
            unbooked[resource->getId()] = resource;
    }
    if (unbooked.empty())
        return;
    for (int position = 0; position < plan.getObjectCount(); ++position) {
        const auto* entry = dynamic_cast<const DiaryEntry*>(plan.getObjectAt(position));
        if (!entry || entry->getState() == 'D' || entry->getEntryType() != 'T'
            || entry->getChildCount() > 0 || entry->isComplete() || !entry->getProps())
            continue;
        const auto person = unbooked.find(entry->getProps()->getResource());
        if (person == unbooked.end())
            continue;
        const std::string& title = entry->getProps()->getTitle();
        checker.addItem(entry, OVErrC_NotScheduled, "Not scheduled: " + title,
            "\"" + title + "\" is not scheduled: only the first " + std::to_string(limit)
                + " people of a plan get working time, and " + person->second->getName()
                + " is not one of them.");
    }
}

// Calls clear on the plan aspect of an entry and of each of its descendants.
void clearEachPlan(DiaryEntry& entry, void (EntryPlan::*clear)())
{
    if (EntryPlan* plan = entry.getPlan())
        (plan->*clear)();
    for (int i = 0; i < entry.getChildCount(); ++i) {
        if (DiaryEntry* child = entry.getChild(i))
            clearEachPlan(*child, clear);
    }
}

// The entries that can put busy time into a resource's calendar, in the
// plan's order: tasks under their calculated resource, the entries that can
// be busy for any resource apart.  One walk of the plan serves every
// resource: a walk for each resource grew with resources times entries.
struct BusySources
{
    using Ordered = std::vector<std::pair<size_t, const DiaryEntry*>>;
    std::unordered_map<int, Ordered> tasks; // by calculated resource id
    Ordered anyResource;
    size_t next = 0; // the plan order of the next entry seen

    void collect(const DiaryEntry& entry)
    {
        const size_t order = next++;
        if (entry.isBusyForAnyResource()) {
            anyResource.emplace_back(order, &entry);
        } else if (entry.isType('T') && entry.getPlan()) {
            const EntryProperties* props = entry.getProps();
            tasks[props ? props->getResource() : DiaryId::None].emplace_back(order, &entry);
        }
        for (int i = 0; i < entry.getChildCount(); ++i) {
            if (const DiaryEntry* child = entry.getChild(i))
                collect(*child);
        }
    }

    // What fillBusyCalendar of every top-level entry would add, in its order.
    int fill(OVCalendar& calendar, const OVDateSlot& range, int resourceId) const
    {
        static const Ordered none;
        const auto found = tasks.find(resourceId);
        const Ordered& own = found == tasks.end() ? none : found->second;
        auto a = own.begin();
        auto b = anyResource.begin();
        while (a != own.end() || b != anyResource.end()) {
            const bool takeOwn = b == anyResource.end() || (a != own.end() && a->first < b->first);
            const DiaryEntry& entry = *(takeOwn ? a++ : b++)->second;
            OV_CHECK(entry.addBusyItems(calendar, range, resourceId));
        }
        return OVErrC_ok;
    }
};

} // namespace

int Diary::getPassCounter()
{
    return passCounter.load();
}

int Diary::recalculateStep()
{
    DiarySettings& settings = getSettings();
    OV_CHECK(settings.refresh());
    const int tops = getTopEntryCount();
    if (tops == 0)
        return OVErrC_ok;
    setHasPlans(false);
    for (int i = 0; i < tops; ++i) {
        const DiaryEntry* entry = getTopEntry(i);
        if (entry && entry->getPlan() && entry->getPlan()->hasPlans()) {
            setHasPlans(true);
            break;
        }
    }
    RecalculateMgr& mgr = *getRecalculateMgr();
    OVDate lookahead;
    settings.getLookaheadDate(lookahead);
    OV_CHECK(mgr.updateAvailability(*this, OVDate::parse("now +-2 months"), lookahead));
    giveTopEntriesTheDefaults();
    OV_CHECK(updateSession());
    OV_CHECK(mgr.applyResults(*this));
    updatePriorityRanks();
    runEntryPasses();
    updateDisplayOrder();
    OV_CHECK(mgr.recalculate(*this));
    return OVErrC_ok;
}

void Diary::giveTopEntriesTheDefaults()
{
    const int tops = getTopEntryCount();
    if (getResourceCount() == 1) {
        const int resourceId = getResourceAt(0)->getId();
        for (int i = 0; i < tops; ++i) {
            EntryProperties* props = getTopEntry(i)->getProps();
            if (props && isUnchosen(props->getOwnResource()))
                props->setResource(resourceId);
        }
    }
    if (getTimeTypeCount() > 0) {
        const int timeTypeId = getTimeTypeAt(0)->getId();
        for (int i = 0; i < tops; ++i) {
            EntryProperties* props = getTopEntry(i)->getProps();
            if (props && isUnchosen(props->getOwnTimeType()))
                props->setTimeType(timeTypeId);
        }
    }
}

int Diary::recalculate()
{
    OV_CHECK(expandDependencies());
    if (isCancelled())
        return OVErrC_ok;
    // Every run starts from what the plan holds when read from its file, as
    // the worker's copy does: the passes before the allocation would
    // otherwise take the last run's predicted due dates into the due dates
    // the allocator starts from, and a second run of an unchanged plan would
    // move must-start dates and the named causes of due dates.
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = getTopEntry(i))
            clearEachPlan(*entry, &EntryPlan::clearPredicted);
    }
    OV_CHECK(runEntryPasses());
    OV_CHECK(allocateTime());
    OV_CHECK(runEntryPasses());
    getRecalculateMgr()->requestRecalc(RecalcCalendar, RecalcRun::Background);
    return OVErrC_ok;
}

int Diary::recalculateAll()
{
    getRecalculateMgr()->requestRecalc(
        RecalcAvailability | RecalcTimeSlots | RecalcCalendar, RecalcRun::Background);
    return OVErrC_ok;
}

int Diary::backgroundRecalculate()
{
    RecalculateMgr& mgr = *getRecalculateMgr();
    if (isError(mgr.runBackground(*this))) {
        // Kept pending with its trace for the GUI thread to report; ending
        // the worker here would stop every later background run.
        mgr.setWorkerFailure(OV_TRACE());
        // The window's next step reports it, and shows the run over.
        requestRecalc();
    }
    return OVErrC_ok;
}

bool Diary::isRecalculating() const
{
    return getRecalculateMgr()->isBusy();
}

bool Diary::needsCalendarUpdate()
{
    return getRecalculateMgr()->needsCalendarUpdate();
}

int Diary::getRecalcCount() const
{
    return getRecalculateMgr()->getRecalcCount();
}

void Diary::setRecalcParent(DiaryBase* parent)
{
    getRecalculateMgr()->setParent(parent);
    if (parent) {
        // A copy in memory: its set-up commits like an opened plan's, and
        // being read-only it never writes a file of its own.
        setLoaded(true);
        setReadOnly(true);
    }
}

int Diary::runEntryPasses()
{
    const int counter = passCounter.load();
    for (int pass = 0; pass < entryPassCount; ++pass)
        DiaryEntry::calculatePass(pass, *this, counter);
    ++passCounter;
    return OVErrC_ok;
}

int Diary::allocateTime()
{
    {
        TimeAllocator allocator(*this);
        OV_CHECK(allocator.allocate(getSettings().getLookahead()));
    }
    noteUnscheduledWork(*this);
    OV_CHECK(markClashes());
    return OVErrC_ok;
}

int Diary::markClashes()
{
    OVDate lookahead;
    getSettings().getLookaheadDate(lookahead);
    const OVDateSlot window(OVDate::now(), lookahead, true);
    // Emptied once for all resources, so that every resource's clashes stay.
    BusySources sources;
    for (int i = 0; i < getTopEntryCount(); ++i) {
        if (DiaryEntry* entry = getTopEntry(i)) {
            clearEachPlan(*entry, &EntryPlan::clearClash);
            sources.collect(*entry);
        }
    }
    for (int r = 0; r < getResourceCount(); ++r) {
        const Resource* resource = getResourceAt(r);
        if (!resource)
            continue;
        OVCalendar calendar;
        OV_CHECK(sources.fill(calendar, window, resource->getId()));
        OV_CHECK(calendar.sort());
        for (int l = 1; l < calendar.getEntryCount(); ++l) {
            const OVCalendarEntry* earlier = calendar.getEntry(l - 1);
            const OVCalendarEntry* later = calendar.getEntry(l);
            const OVDateSlot& a = earlier->getTime();
            const OVDateSlot& b = later->getTime();
            if (!(a.getStart() < b.getEnd() && b.getStart() < a.getEnd()))
                continue;
            DiaryEntry* first = getEntry(earlier->getId());
            const DiaryEntry* second = getEntry(later->getId());
            if (first && second && first->getPlan() && second->getProps())
                first->getPlan()->addClash(second->getProps()->getTitle());
        }
    }
    return OVErrC_ok;
}

int Diary::scheduledResourceLimit()
{
    return isProject() ? maxProjectResources : 1;
}

int Diary::buildAvailability(const OVDate& start, const OVDate& end)
{
    const int count = std::min(scheduledResourceLimit(), getResourceCount());
    for (int r = 0; r < count; ++r) {
        if (Resource* resource = getResourceAt(r))
            OV_CHECK(resource->calculateAvailability(start, end, getCalendar(), this));
    }
    return OVErrC_ok;
}

int Diary::updateDisplayOrder()
{
    OV_CHECK(EntryPriority::updateDisplayOrder(*this, getSettings().getSortOrder()));
    return OVErrC_ok;
}

int Diary::updatePriorityRanks()
{
    OV_CHECK(EntryPriority::updatePriorityOrder(*this));
    return OVErrC_ok;
}

bool Diary::isCancelled() const
{
    return getRecalculateMgr()->isParentStopping() || stopRequested();
}

} // namespace Omvari
