// A deterministic plan of open tasks over a number of resources, for the scheduling tests,
// the benchmarks and the comparison tool, built into a plan document or written out.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ScheduleWorkload {

using namespace Omvari;

constexpr int resourceCount = 10; // unless a workload asks for more

// Days are days of 2026 counted from 0 (1 January); now is 1 March 08:00 UTC.
inline OVDate day(int dayOfYear, int hour)
{
    return OVDate(2026, 0, dayOfYear, hour, 0, 0, 0, 0);
}

// The scheduling window: now, and nine months on (1 December 08:00).
constexpr int nowDay = 59;
constexpr int windowEndDay = 334;

// 0 Sunday .. 6 Saturday; 1 January 2026 is a Thursday.
inline int weekdayOf(int dayOfYear)
{
    return (4 + dayOfYear) % 7;
}

struct Task
{
    int group = 0; // ten tasks per group parent
    int resource = 0; // 0 .. the workload's resources - 1
    int hours = 1; // work
    double priority = 1; // distinct
    int due = -1; // day, 17:00; -1 none
    int startAfter = -1; // day, 09:00; -1 none
    std::vector<int> depends; // indexes of earlier tasks
    bool weekly = false; // repeats every week from its start-after
    int manualDay = -1; // a manual plan 09:00-11:00 on this day; -1 none
    int meetingDay = -1; // an appointment 10:00-12:00 after the task; -1 none
    bool meetingBlocks = false; // "<Blocking>", else "<Free>"
    int spentHours = 0; // time recorded on the Friday before now, 09:00 on
};

struct Workload
{
    int resources = resourceCount;
    std::vector<int> holidays; // days off for everyone
    std::vector<std::vector<std::pair<int, int>>> leave; // per resource: first day, days
    std::vector<Task> tasks;
};

// Whether resource r works on a day: a weekday that is no holiday and not on leave.
inline bool worksOn(const Workload& w, int r, int dayOfYear)
{
    const int weekday = weekdayOf(dayOfYear);
    if (weekday == 0 || weekday == 6)
        return false;
    for (int h : w.holidays) {
        if (h == dayOfYear)
            return false;
    }
    for (const auto& off : w.leave[static_cast<size_t>(r)]) {
        if (dayOfYear >= off.first && dayOfYear < off.first + off.second)
            return false;
    }
    return true;
}

// Working hours of resource r inside the window, its blocking meetings taken out.
inline int windowHours(const Workload& w, int r)
{
    int hours = 0;
    for (int d = nowDay + 1; d < windowEndDay; ++d)
        hours += worksOn(w, r, d) ? 8 : 0;
    for (const Task& t : w.tasks) {
        if (t.resource == r && t.meetingBlocks && t.meetingDay > nowDay
            && t.meetingDay < windowEndDay && worksOn(w, r, t.meetingDay))
            hours -= 2;
    }
    return hours;
}

// Groups of ten under parents, due and start-after dates, distinct
// priorities, chains, fans, chains whose due dates run against their order,
// weekly repeating tasks, blocking and free appointments, manual plans,
// holidays, leave and time already spent.
//
// Comparable: the same problem as another scheduler can be given; no due
// dates, no repeating tasks and no manual plans, a quarter of the leave, resources taken in turn,
// whole priorities from 1 to 1000 (ties where tasks outnumber them), and no
// more work than 3/4 of each resource's working hours inside the window.
inline Workload makeWorkload(
    int taskCount, int resources = resourceCount, bool comparable = false, unsigned seed = 20260302)
{
    std::mt19937 random(seed);
    Workload w;
    w.resources = resources;
    for (int h = 0; h < 10; ++h)
        w.holidays.push_back(70 + 30 * h);
    w.leave.resize(static_cast<size_t>(resources));
    for (int r = 0; r < resources; ++r)
        for (int e = 0; e < 8; ++e)
            w.leave[static_cast<size_t>(r)].push_back({ 80 + (e * 29 + r * 7) % 240, 1 + e % 3 });
    for (int i = 0; i < taskCount; ++i) {
        Task t;
        t.group = i / 10;
        t.resource = static_cast<int>(random() % static_cast<unsigned>(resources));
        t.hours = 1 + static_cast<int>(random() % 8);
        t.priority = 1.0 + i * 1e-4;
        const int due = 61 + static_cast<int>(random() % 250);
        if (random() % 10 < 4)
            t.due = due;
        if (random() % 10 < 2)
            t.startAfter = 61 + static_cast<int>(random() % 120);
        if (i % 5 != 0 && random() % 3 == 0)
            t.depends.push_back(i - 1); // chains
        if (i % 50 > 0 && i % 50 < 10 && i >= i % 50)
            t.depends.push_back(i - i % 50); // fans
        if (i % 97 == 0 && i > 0) {
            // A chain against its dates: the dependant is due before its predecessor.
            w.tasks.back().due = due + 30;
            t.due = due;
            t.depends.push_back(i - 1);
        }
        if (i % 100 == 7) {
            t.startAfter = 61;
            t.due = 61;
            t.weekly = true;
        }
        if (i % 100 == 13)
            t.manualDay = 64;
        if (i % 50 == 21) {
            t.meetingDay = due - 5;
            t.meetingBlocks = i % 100 == 21;
        }
        if (i % 100 == 31)
            t.spentHours = 1 + i % 3;
        w.tasks.push_back(t);
    }
    if (!comparable)
        return w;
    // A quarter of the leave, so that an hour a task still fits at 1,000 tasks a resource.
    for (auto& off : w.leave)
        off.resize(off.size() / 4);
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        Task& t = w.tasks[i];
        t.resource = static_cast<int>(i) % resources;
        t.priority = 1.0 + std::floor(999.0 * static_cast<double>(i) / taskCount);
        t.due = -1;
        t.weekly = false;
        t.manualDay = -1;
        t.spentHours = 0;
    }
    // Work drawn from 1 to the most hours whose mean still fits 3/4 of the
    // resource with the fewest working hours.
    int fewest = windowHours(w, 0);
    for (int r = 1; r < resources; ++r)
        fewest = std::min(fewest, windowHours(w, r));
    const double perResource = std::ceil(static_cast<double>(taskCount) / resources);
    const double mean = 0.75 * fewest / std::max(1.0, perResource);
    const int most = std::max(1, std::min(8, static_cast<int>(std::floor(2 * mean - 1))));
    for (Task& t : w.tasks)
        t.hours = 1 + (t.hours - 1) % most;
    return w;
}

inline void addException(ResourceCalendar& calendar, int dayOfYear, int days, int dayType)
{
    auto* entry = new ResourceCalEntry();
    entry->setDate(OVDateSlot(day(dayOfYear, 0), day(dayOfYear + days, 0)));
    entry->setDayType(dayType);
    calendar.addEntry(entry);
}

// The entries of task i are titled "Task i"; a weekly task's occurrences
// all belong to it.  Every entry is filed under the member tag by which the
// built-in specs that an opened plan gives them hold their children, as the
// program files new entries: the checker finds nothing wrong with the plan.
inline void buildPlan(Diary& plan, const Workload& w)
{
    const std::string member = OVDBConst::ObjectMember;
    auto* work = new TimeType();
    work->setName("Work");
    plan.addObject(work, &plan, "T", "", -1, "");
    ResourceCalendar& fallback = *plan.editCalendar();
    fallback.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, work);
    const int holiday = fallback.findDayTypeByName("Public Holiday")->getId();
    for (int h : w.holidays)
        addException(fallback, h, 1, holiday);
    std::vector<Resource*> people;
    for (int r = 0; r < w.resources; ++r) {
        auto* resource = new Resource();
        resource->setName("P" + std::to_string(r));
        ResourceCalendar& own = resource->editCalendar();
        own.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Resource, true, work);
        const int leave = own.findDayTypeByName("On Leave")->getId();
        for (const auto& off : w.leave[static_cast<size_t>(r)])
            addException(own, off.first, off.second, leave);
        plan.addObject(resource, &plan, "R", "", -1, "");
        people.push_back(resource);
    }
    std::vector<DiaryEntry*> entries;
    DiaryEntry* parent = nullptr;
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        const Task& t = w.tasks[i];
        if (i % 10 == 0) {
            plan.createEntry(nullptr, member, -1, &parent);
            parent->getProps()->setTitle("Group " + std::to_string(t.group));
            parent->setEntryType('T');
        }
        DiaryEntry* task = nullptr;
        plan.createEntry(parent, member, -1, &task);
        task->getProps()->setTitle("Task " + std::to_string(i));
        task->setEntryType('T');
        const int who = people[static_cast<size_t>(t.resource)]->getId();
        task->getProps()->setResource(who);
        task->getProps()->setTimeType(work->getId());
        task->getTime()->setDuration(OVDuration(3600 * t.hours));
        task->getPriority()->setPriority(t.priority);
        if (t.due >= 0)
            task->getTime()->setDue(day(t.due, t.weekly ? 10 : 17));
        if (t.startAfter >= 0)
            task->getTime()->setStartAfter(day(t.startAfter, 9));
        for (int d : t.depends)
            task->getDepend()->addDepend(entries[static_cast<size_t>(d)]->getId());
        if (t.weekly) {
            task->getRepeat()->setRepeating(true);
            task->getRepeat()->setStartRepeat("+1 Week");
        }
        if (t.manualDay >= 0)
            task->getPlan()->editPlanned().addSlot(
                OVDateSlot(day(t.manualDay, 9), day(t.manualDay, 11)), who);
        if (t.spentHours > 0)
            task->getSpent()->addSpent(day(nowDay - 2, 9), OVDuration(3600 * t.spentHours), who);
        if (t.meetingDay >= 0) {
            DiaryEntry* meeting = nullptr;
            plan.createEntry(parent, member, -1, &meeting);
            meeting->getProps()->setTitle("Meeting " + std::to_string(i));
            meeting->setEntryType('A');
            meeting->getProps()->setResource(who);
            meeting->getProps()->setTimeType(t.meetingBlocks ? -4 : -5);
            meeting->getSpent()->setDate(OVDateSlot(day(t.meetingDay, 10), day(t.meetingDay, 12)));
        }
        entries.push_back(task);
    }
}

// The generated plan written to the file as a user's saved plan, to be
// opened: set up right after being built, its entries (made without their
// specs) would take the specs' empty values and leave nothing to schedule.
inline int savePlan(const Workload& w, const std::string& file)
{
    // Commits its set-up as after opening a file.
    struct Opened : Diary
    {
        Opened() { setLoaded(true); }
    };
    Opened plan;
    buildPlan(plan, w);
    plan.setFileName(file);
    plan.setBackupCount(0);
    return plan.saveDatabase(false, false);
}

// The findings of a full check of an opened plan, as the user's own check
// makes it: their number, then the number of each kind, named by its short
// message up to a colon ("0" for a plan as a user keeps it; work of the
// eleventh and later person is "Not scheduled").
inline std::string checkerFindings(Diary& plan)
{
    OVDBChecker& checker = plan.getChecker();
    checker.reset();
    if (isError(checker.runCheck(0, true)))
        return "the check failed";
    std::map<std::string, int> kinds;
    for (int i = 0; i < checker.getItemCount(); ++i) {
        const std::string& text = checker.getItem(i)->getShortMessage();
        ++kinds[text.substr(0, text.find(':'))];
    }
    std::string list;
    for (const auto& [kind, count] : kinds)
        list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return std::to_string(checker.getItemCount()) + (list.empty() ? "" : " (" + list + ")");
}

} // namespace ScheduleWorkload
