// A deterministic plan of open tasks over ten resources, for the scheduling tests and benchmarks.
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
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ScheduleWorkload {

using namespace Omvari;

constexpr int resourceCount = 10;

// Days are days of 2026 counted from 0 (1 January); now is 1 March 08:00 UTC.
inline OVDate day(int dayOfYear, int hour)
{
    return OVDate(2026, 0, dayOfYear, hour, 0, 0, 0, 0);
}

struct Task
{
    int group = 0; // ten tasks per group parent
    int resource = 0; // 0 .. resourceCount - 1
    int hours = 1; // work
    double priority = 1; // distinct
    int due = -1; // day, 17:00; -1 none
    int startAfter = -1; // day, 09:00; -1 none
    std::vector<int> depends; // indexes of earlier tasks
    bool weekly = false; // repeats every week from its start-after
    int manualDay = -1; // a manual plan 09:00-11:00 on this day; -1 none
    int meetingDay = -1; // an appointment 10:00-12:00 after the task; -1 none
    bool meetingBlocks = false; // "<Blocking>", else "<Free>"
};

struct Workload
{
    std::vector<int> holidays; // days off for everyone
    std::vector<std::vector<std::pair<int, int>>> leave; // per resource: first day, days
    std::vector<Task> tasks;
};

// Groups of ten under parents, due and start-after dates, distinct
// priorities, chains, fans, chains whose due dates run against their order,
// weekly repeating tasks, blocking and free appointments, manual plans,
// holidays and leave.
inline Workload makeWorkload(int taskCount)
{
    std::mt19937 random(20260302);
    Workload w;
    for (int h = 0; h < 10; ++h)
        w.holidays.push_back(70 + 30 * h);
    w.leave.resize(resourceCount);
    for (int r = 0; r < resourceCount; ++r)
        for (int e = 0; e < 8; ++e)
            w.leave[static_cast<size_t>(r)].push_back({ 80 + (e * 29 + r * 7) % 240, 1 + e % 3 });
    for (int i = 0; i < taskCount; ++i) {
        Task t;
        t.group = i / 10;
        t.resource = static_cast<int>(random() % resourceCount);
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
        w.tasks.push_back(t);
    }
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
// all belong to it.
inline void buildPlan(Diary& plan, const Workload& w)
{
    auto* work = new TimeType();
    work->setName("Work");
    plan.addObject(work, &plan, "T", "", -1, "");
    ResourceCalendar& fallback = *plan.editCalendar();
    fallback.createDefaultDayTypes(true, true, work);
    const int holiday = fallback.findDayTypeByName("Public Holiday")->getId();
    for (int h : w.holidays)
        addException(fallback, h, 1, holiday);
    std::vector<Resource*> people;
    for (int r = 0; r < resourceCount; ++r) {
        auto* resource = new Resource();
        resource->setName("P" + std::to_string(r));
        ResourceCalendar& own = resource->editCalendar();
        own.createDefaultDayTypes(false, true, work);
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
            plan.createEntry(nullptr, std::string(), -1, &parent);
            parent->getProps()->setTitle("Group " + std::to_string(t.group));
            parent->setEntryType('T');
        }
        DiaryEntry* task = nullptr;
        plan.createEntry(parent, std::string(), -1, &task);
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
        if (t.meetingDay >= 0) {
            DiaryEntry* meeting = nullptr;
            plan.createEntry(parent, std::string(), -1, &meeting);
            meeting->getProps()->setTitle("Meeting " + std::to_string(i));
            meeting->setEntryType('A');
            meeting->getProps()->setResource(who);
            meeting->getProps()->setTimeType(t.meetingBlocks ? -4 : -5);
            meeting->getSpent()->setDate(OVDateSlot(day(t.meetingDay, 10), day(t.meetingDay, 12)));
        }
        entries.push_back(task);
    }
}

} // namespace ScheduleWorkload
