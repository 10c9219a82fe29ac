// DiaryDisplay: the task order, the summary page, task and plan navigation, notifications.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/pages/displayimpl.h"

#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"

#include <algorithm>

namespace Omvari {

namespace {

// Every live entry of the plan, in database order.
template <class Visit> void forEachEntry(const Diary& plan, Visit visit)
{
    // The object table also holds resources and time types, which the cast turns into null, and
    // deleted entries, which stay in it with state 'D' so that undo can find them.
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
        if (entry && entry->getState() != 'D')
            visit(*entry);
    }
}

// Tasks ('T') and appointments ('A') are the entry types that can enter the task order and the
// late-work counts.
bool isWorkType(const DiaryEntry& entry)
{
    return entry.getEntryType() == 'T' || entry.getEntryType() == 'A';
}

double priorityOf(const DiaryEntry& entry)
{
    return entry.getPriority()->getPriority();
}

// The id as stored in the entry; it need not belong to a live resource, so look it up with
// getResource before using it as a person.
int resourceOf(const DiaryEntry& entry)
{
    return entry.getProps()->getResource();
}

// Valid and not later than limit.
bool dueBy(const OVDate& date, const OVDate& limit)
{
    return date.isValid() && date <= limit;
}

// Looks at slot 0 only and does not search the set for its earliest start. An entry without
// planned time gets an infinite date, which is why classify also tests hasPlanned before
// comparing.
OVDate firstPlannedStart(const DiaryEntry& entry)
{
    const OVDateSet& planned = entry.getPlan()->getPlanned();
    return planned.size() > 0 ? planned.getEntry(0)->getSlot().getStart() : OVDate::infinite();
}

// The reference times of one summary.
struct SummaryTimes
{
    OVDate now;
    OVDate startOfToday;
    OVDate endOfToday;
    OVDate endOfTomorrow;
    OVDate weekEnd;
    std::string weekSuffix;
};

SummaryTimes summaryTimes()
{
    SummaryTimes t;
    // The clock is read once, so every limit below, and the available time in getSummary, is
    // measured from the same instant even if midnight passes meanwhile.
    t.now = OVDate::now();
    t.endOfToday = endOfDay(t.now);
    t.startOfToday = startOfDay(t.now);
    // Tomorrow and the day after are days on the clock: a day of 23 or 25 hours added as
    // seconds would land on the day after tomorrow, or on today.
    t.endOfTomorrow = endOfDay(OVWallClock::dayStart(t.now, 1));
    t.weekEnd = endOfWeek(t.now);
    t.weekSuffix = " for this week";
    // The added OVDuration(100) lets a week end lying slightly past the end of tomorrow still
    // count as tomorrow. Two days ahead is enough to reach the next week in both cases: from the
    // last day of a week it is the second day of the next one, from the day before that it is the
    // first.
    if (t.weekEnd <= t.endOfTomorrow + OVDuration(100)) {
        // When the week ends today or tomorrow, the next week is the one to plan.
        t.weekEnd = endOfWeek(OVWallClock::dayStart(t.now, 2));
        t.weekSuffix = " for next week";
    }
    return t;
}

// The lists of the classification, in the order the today set takes them.
enum SummaryList { ListA, ListB, ListC, ListD, ListE, ListF, ListG, ListH, ListI, ListCount };

// The list of the first matching rule; ListCount for the future-work set,
// -1 for none.
int classify(const DiaryEntry& entry, const SummaryTimes& t)
{
    const double priority = priorityOf(entry);
    const bool active = entry.isActive();
    const OVDate planned = firstPlannedStart(entry);
    const bool hasPlanned = entry.getPlan()->getPlanned().size() > 0;
    const OVDate mustStart = entry.getPlan()->getMustStart();
    const OVDate idealStart = entry.getPlan()->getPlannedStart();
    // The order of the tests is part of the rule, since the first match wins. Priority comes
    // before dates and activity: an inactive entry with priority 350 and no dates still goes to
    // ListB.
    if (priority >= 400)
        return ListA;
    if (priority >= 300)
        return ListB;
    // An active entry with a slot planned for today and a must-start of yesterday stops here and
    // does not reach ListD.
    if (hasPlanned && active && planned <= t.endOfToday)
        return ListC;
    if (active && dueBy(mustStart, t.endOfToday))
        return ListD;
    if (active && dueBy(idealStart, t.endOfToday))
        return ListE;
    // Active entries that meet this test or the next were already taken by ListC, ListD or ListE,
    // so ListF and ListG receive inactive ones.
    if (hasPlanned && planned <= t.endOfToday)
        return ListF;
    if (dueBy(idealStart, t.endOfToday) || dueBy(mustStart, t.endOfToday))
        return ListG;
    // From here on only active entries are placed: an inactive one that is first due tomorrow
    // falls through to -1 and appears in no list.
    if (active && (dueBy(idealStart, t.endOfTomorrow) || dueBy(mustStart, t.endOfTomorrow)))
        return ListH;
    if (active && (dueBy(idealStart, t.weekEnd) || dueBy(mustStart, t.weekEnd)))
        return ListI;
    if (active)
        return ListCount;
    return -1;
}

// The work that classifying the entry into list adds to today.
OVDuration workToday(const DiaryEntry& entry, int list, const SummaryTimes& t)
{
    const OVDuration remaining = entry.getTime()->getRemaining();
    // Only the part planned for today counts, provided the entry starts today and that part is
    // smaller than what remains. With 6 hours remaining and 2 planned today, a start today adds 2
    // hours; a start yesterday adds all 6, because the earlier days' work is still open.
    if (list == ListE) {
        OVDuration planned;
        entry.getPlan()->getPlannedTime(planned, OVDateSlot(t.startOfToday, t.endOfToday), -1);
        const bool plannedToday = entry.getPlan()->getPlannedStart() >= t.startOfToday;
        return planned < remaining && plannedToday ? planned : remaining;
    }
    // The comparison relies on the enum order: ListA to ListG make up today, ListH and ListI do
    // not. Appointments in these lists add no work; only ListE, handled above, counts them too.
    if (list <= ListG && entry.getEntryType() == 'T')
        return remaining;
    return OVDuration();
}

// An entry adds to at most one of the first four counts. countLateWork leaves unassigned at 0;
// getSummary fills it in from its own list before scoring.
struct Counts
{
    int overdue = 0;
    int urgent = 0;
    int behind = 0;
    int delayed = 0;
    int unassigned = 0; // open tasks of nobody: no one's time is booked for them
};

// An open task that names no person of the plan gets no dates, whoever looks.
bool isUnassignedTask(const Diary& plan, const DiaryEntry& entry)
{
    // A resource id that finds no live Resource counts as nobody, so the tasks of a deleted person
    // turn up here as well.
    return entry.getEntryType() == 'T' && !entry.isComplete()
        && !plan.getResource(resourceOf(entry));
}

Counts countLateWork(const Diary& plan, int userId)
{
    Counts counts;
    forEachEntry(plan, [&](const DiaryEntry& entry) {
        // Entries with children are skipped, so a group and the work inside it are not counted
        // twice.
        if (resourceOf(entry) != userId || !isWorkType(entry) || entry.getChildCount() > 0)
            return;
        const double priority = priorityOf(entry);
        // Each band excludes its lower bound: 401 is overdue, 400 is urgent, and 100 is counted
        // nowhere.
        if (priority > 400)
            ++counts.overdue;
        else if (priority > 300)
            ++counts.urgent;
        else if (priority > 200)
            ++counts.behind;
        else if (priority > 100)
            ++counts.delayed;
    });
    return counts;
}

// Sorts with the plan's date order and appends the ids to set.
int addSorted(const Diary& plan, const std::vector<int>& ids, int order, EntrySet& set)
{
    // The false makes the array non-owning: the entries belong to the plan and must survive the
    // array's destruction.
    OVPtrArray<DiaryEntry> entries(false);
    for (int id : ids)
        entries.add(plan.getEntry(id));
    OV_CHECK(entries.sort(DiaryEntry::getCompareFunc(order)));
    for (const DiaryEntry* entry : entries)
        set.addEntry(entry->getId());
    return OVErrC_ok;
}

// The appointment items of each of the coming seven days.
int addComingDays(const OVCalendar& calendar, EntrySet& out)
{
    for (int d = 1; d <= 7; ++d) {
        // The offset is part of the date text. For d = 1 the two texts are "12:00AM +1 days" and
        // "+1 Day 12:00AM +1 days", the start and end of tomorrow; today is left out because d
        // starts at 1.
        const std::string offset = formatString(" +%d days", d);
        const OVDate start = OVDate::fromText("12:00AM" + offset);
        const OVDate end = OVDate::fromText("+1 Day 12:00AM" + offset);
        if (!start.isValid() || !end.isValid())
            return addErrorTrace(OV_HERE, nullptr);
        const OVDateSlot day(start, end);
        EntrySet set;
        set.setTitle(start.format("%a %b %d"));
        for (int i = 0; i < calendar.getEntryCount(); ++i) {
            const OVCalendarEntry& item = *calendar.getEntry(i);
            // The test is overlap, not start date, so an appointment running over several days is
            // listed under each of them.
            if (item.getDataType() == 'A' && item.getTime().overlaps(day))
                set.addEntry(item.getId());
        }
        if (set.getEntryCount() > 0)
            out.addSubSet(set);
    }
    return OVErrC_ok;
}

// Score and message by the late work, first match.
void scoreAndMessage(
    const Counts& counts, double x, bool todayEmpty, double& score, std::string& message)
{
    // x runs from 0 (too much work for today) to 1 (none), and each case has its own stretch of
    // the scale: overdue 0 to 10, urgent 10 to 20, behind 20 to 30, delayed or unassigned 30 to
    // 50, otherwise 50 to 100. A single overdue task therefore keeps the score at 10 or less,
    // however free the day is.
    if (counts.overdue > 0) {
        score = 10 * x;
        message = counts.overdue == 1 ? std::string("You have an overdue task.")
                                      : formatString("You have %d overdue tasks.", counts.overdue);
    } else if (counts.urgent > 0) {
        score = 10 * x + 10;
        message = counts.urgent == 1 ? std::string("You have an urgent task.")
                                     : formatString("You have %d urgent tasks.", counts.urgent);
    } else if (counts.behind > 0) {
        score = 10 * x + 20;
        message = formatString("You are %d tasks behind your plan.", counts.behind);
    } else if (counts.delayed > 0) {
        score = 20 * x + 30;
        message = "Some delayed tasks...";
    } else if (counts.unassigned > 0) {
        // Work that nobody will do is as late as delayed work.
        score = 20 * x + 30;
        message = counts.unassigned == 1
            ? std::string("An open task has no person.")
            : formatString("%d open tasks have no person.", counts.unassigned);
    } else {
        score = 50 * x + 50;
        if (todayEmpty)
            message = "Well done... Everything under control for today!";
        else if (x >= 0.5)
            message = "On track! ";
    }
}

} // namespace

// Collects the open tasks and appointments without children and returns their ids in priority
// order. A negative userId takes everybody's; includeAll also admits entries with a priority below
// zero. getSummary and the task navigation below both depend on this order.
int DiaryDisplay::getTaskOrder(std::vector<int>& out, int userId, bool includeAll) const
{
    out.clear();
    OVPtrArray<DiaryEntry> entries(false);
    forEachEntry(*impl->m_diary, [&](DiaryEntry& entry) {
        if (isWorkType(entry) && (includeAll || priorityOf(entry) >= 0) && !entry.isComplete()
            && entry.getChildCount() == 0 && (userId < 0 || resourceOf(entry) == userId))
            entries.add(&entry);
    });
    OV_CHECK(entries.sort(DiaryEntry::getCompareFunc(DiaryEntry::SortByPriority)));
    for (const DiaryEntry* entry : entries)
        out.push_back(entry->getId());
    return OVErrC_ok;
}

// Spreads the open work over the lists by classify, adding up today's work on the way, then fills
// out from the lists and finally derives score and message from the late-work counts and the time
// left today.
int DiaryDisplay::getSummary(int userId, const OVCalendar& calendar, EntrySet& out, double& score,
    std::string& message, bool compact) const
{
    const Diary& plan = *impl->m_diary;
    const SummaryTimes t = summaryTimes();
    std::vector<int> candidates;
    // Asks for everybody's tasks, not just the user's, because tasks without a person carry other
    // resource ids and would otherwise be missed.
    OV_CHECK(getTaskOrder(candidates, -1, true));
    Counts counts = countLateWork(plan, userId);

    // An id without a resource takes the diary's titles.
    const Resource* resource = Diary::isProject() ? plan.getResource(userId) : nullptr;
    const std::string name = resource ? resource->getName() : std::string();
    EntrySet today, tomorrow, week, future, unassigned;
    unassigned.setTitle("Tasks without a person...");
    today.setTitle(resource ? "Today for " + name : "Complete these today...");
    future.setTitle(resource ? name + " Future Work" : "Once you are under control...");
    tomorrow.setTitle(resource ? name + " Tomorrow" : "Tasks for tomorrow...");
    week.setTitle(resource ? name + t.weekSuffix : "Tasks " + t.weekSuffix);

    std::vector<int> lists[ListCount];
    OVDuration work;
    for (int id : candidates) {
        const DiaryEntry* entry = plan.getEntry(id);
        // The user's own tasks stand in the user's lists, whatever id the user has.
        if (entry && resourceOf(*entry) != userId && isUnassignedTask(plan, *entry))
            unassigned.addEntry(id);
        // Has to follow the unassigned check above, as it drops every entry that is not the
        // user's.
        if (!entry || entry->isComplete() || resourceOf(*entry) != userId)
            continue;
        const int list = classify(*entry, t);
        if (list < 0)
            continue;
        // ListCount is no index into lists, so future work must leave the loop here; it also adds
        // nothing to today's work.
        if (list == ListCount) {
            future.addEntry(id);
            continue;
        }
        lists[list].push_back(id);
        work += workToday(*entry, list, t);
    }
    // Within the lists: priority order for A, B, D and E, earliest first for
    // the others.
    for (int list = ListA; list <= ListG; ++list) {
        // The ids were pushed in the priority order of getTaskOrder, so the lists not sorted here
        // are copied as they stand.
        if (list == ListC || list == ListF || list == ListG)
            OV_CHECK(addSorted(plan, lists[list], DiaryEntry::SortByDate, today));
        else
            for (int id : lists[list])
                today.addEntry(id);
    }
    OV_CHECK(addSorted(plan, lists[ListH], DiaryEntry::SortByDueDate, tomorrow));
    OV_CHECK(addSorted(plan, lists[ListI], DiaryEntry::SortByDueDate, week));

    // The compact form fills up today's entries with future work to five. With 3 for today and 10
    // in future, 2 are added; with 7 for today, the max turns -2 into 0 and none are. Tomorrow,
    // the week, unassigned tasks and the calendar are left out.
    if (compact) {
        out = today;
        const int wanted = std::min(std::max(5 - today.getEntryCount(), 0), future.getEntryCount());
        for (int i = 0; i < wanted; ++i)
            out.addEntry(future.getEntry(i));
    } else {
        // The order of these calls is the order of the sections on the page; empty sets are
        // dropped so that no bare title appears.
        if (today.getEntryCount() > 0)
            out.addSubSet(today);
        if (unassigned.getEntryCount() > 0)
            out.addSubSet(unassigned);
        OV_CHECK(addComingDays(calendar, out));
        for (const EntrySet* set : { &tomorrow, &week, &future })
            if (set->getEntryCount() > 0)
                out.addSubSet(*set);
    }

    const OVDuration available = plan.getAvailableTime(OVDateSlot(t.now, t.endOfToday), userId);
    const OVDuration left = t.endOfToday - t.now;
    // The scale has two halves: work that fits the user's available time gives 1 down to 0.5, work
    // that fits only the hours left on the clock gives less than 0.5, and anything more gives 0.
    // With 4 hours available and 8 left, 2 hours of work give 0.75 and 6 hours give 0.125.
    double x = 0;
    if (work <= available)
        x = 1 - 0.5 * (work / available);
    else if (work < left)
        x = 0.5 - 0.5 * (work / left);
    counts.unassigned = unassigned.getEntryCount();
    scoreAndMessage(counts, x, today.getEntryCount() == 0, score, message);
    if (work > 0)
        message += "  " + work.toText(false) + " to get completely under control.";
    // Replaces the text built above; the score keeps its value in both forms.
    if (compact)
        message = work.toText(false) + " to complete today.";
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Task navigation

namespace {

// The due date of the answer, when it has a valid one.
int answerTask(const Diary& plan, int id, OVDate& date)
{
    // When the id finds no entry or the due date is not valid, date keeps the value the caller
    // passed in.
    if (const DiaryEntry* entry = plan.getEntry(id)) {
        const OVDate due = entry->getTime()->getDue();
        if (due.isValid())
            date = due;
    }
    return id;
}

} // namespace

// Answers with the head of the priority order, or -1 when the user has no open task.
int DiaryDisplay::findFirstTask(int userId, OVDate& date) const
{
    std::vector<int> order;
    getTaskOrder(order, userId, false);
    return answerTask(*impl->m_diary, order.empty() ? -1 : order.front(), date);
}

int DiaryDisplay::findNextTask(int currentId, int userId, OVDate& date) const
{
    std::vector<int> order;
    getTaskOrder(order, userId, false);
    if (order.empty())
        return -1;
    // The default also makes the search wrap. With the order 7, 3, 9, a current 3 gives 9, while
    // 9, or an id not found, gives 7; the loop stops before the last element because nothing
    // follows it.
    int answer = order.front();
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        if (order[i] == currentId) {
            answer = order[i + 1];
            break;
        }
        // Entries with children are not in the order, so a current group can't be matched by its
        // id. This test matches by relationship instead and answers with the matched task itself,
        // not with the one after it.
        if (impl->m_diary->isAncestor(order[i], currentId)) {
            answer = order[i];
            break;
        }
    }
    return answerTask(*impl->m_diary, answer, date);
}

// Steps back by one in the priority order. It does not wrap: with 7, 3, 9, a current 9 gives 3,
// but 7 stays at 7, and an unknown id gives 7 as well.
int DiaryDisplay::findLastTask(int currentId, int userId, OVDate& date) const
{
    std::vector<int> order;
    getTaskOrder(order, userId, false);
    if (order.empty())
        return -1;
    int answer = order.front();
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i] == currentId) {
            answer = order[i - 1];
            break;
        }
    return answerTask(*impl->m_diary, answer, date);
}

// ---------------------------------------------------------------------------
// Plan navigation

namespace {

// A planned-time item whose entry exists and is active.
bool isActivePlan(const Diary& plan, const OVCalendarEntry& item)
{
    if (item.getDataType() != 'p')
        return false;
    const DiaryEntry* entry = plan.getEntry(item.getId());
    return entry && entry->isActive();
}

// One entry can have several planned slots, so the id alone does not identify an item; callers
// must hand back both id and sequence to go on from here.
void answerPlan(const OVCalendarEntry& item, int& id, int& sequence, OVDate& date)
{
    id = item.getId();
    sequence = item.getSequence();
    date = item.getTime().getStart();
}

// Walks from the item after the current one in direction step (+1 or -1).
void findPlan(const Diary& plan, const OVCalendar& calendar, int currentId, int currentSequence,
    int step, int& id, int& sequence, OVDate& date)
{
    // A sequence of -1 tells the caller that nothing was found; id and date are then left as they
    // were. The current id and sequence come in by value, so this assignment can't disturb them
    // even if the caller passes the same variables for both.
    sequence = -1;
    const int n = calendar.getEntryCount();
    bool passed = false;
    for (int k = 0; k < n; ++k) {
        // Walking backwards mirrors the index: with n = 4, k = 0 reads item 3.
        const OVCalendarEntry& item = *calendar.getEntry(step > 0 ? k : n - 1 - k);
        if (item.getDataType() != 'p')
            continue;
        // Tested before the current item is recognised below, so an item never answers itself.
        if (passed && isActivePlan(plan, item)) {
            answerPlan(item, id, sequence, date);
            return;
        }
        // Activity is not asked for here: the walk can still start from an item whose entry has
        // become inactive. If the current item is not in the calendar, passed stays false and
        // there is no answer.
        if (item.getId() == currentId && item.getSequence() == currentSequence)
            passed = true;
    }
}

} // namespace

// Takes the first active planned item in calendar order. Unlike findPlan it also resets id, so
// both id and sequence are -1 when there is none.
void DiaryDisplay::findFirstPlan(
    const OVCalendar& calendar, int& id, int& sequence, OVDate& date) const
{
    id = -1;
    sequence = -1;
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const OVCalendarEntry& item = *calendar.getEntry(i);
        if (isActivePlan(*impl->m_diary, item)) {
            answerPlan(item, id, sequence, date);
            return;
        }
    }
}

void DiaryDisplay::findNextPlan(const OVCalendar& calendar, int currentId, int currentSequence,
    int& id, int& sequence, OVDate& date) const
{
    findPlan(*impl->m_diary, calendar, currentId, currentSequence, 1, id, sequence, date);
}

// The same walk as findNextPlan from the other end; at the first active item it finds nothing
// rather than wrapping round.
void DiaryDisplay::findLastPlan(const OVCalendar& calendar, int currentId, int currentSequence,
    int& id, int& sequence, OVDate& date) const
{
    findPlan(*impl->m_diary, calendar, currentId, currentSequence, -1, id, sequence, date);
}

int DiaryDisplay::collectNotifications(OVNotifyList& list) const
{
    // Entries of all types take part, groups and completed ones included, as forEachEntry leaves
    // out only deleted ones.
    forEachEntry(
        *impl->m_diary, [&](const DiaryEntry& entry) { entry.getProps()->getNotifyItems(list); });
    return OVErrC_ok;
}

} // namespace Omvari
