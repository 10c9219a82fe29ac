// An independent check of a schedule of the generated workload: where the booked time lies, on
// whom, against the working time, the start-after dates and the finish-to-start links.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ScheduleWorkload {

// One booked stretch of a task on a resource, in seconds since the epoch.
struct Booking
{
    int task = 0;
    int resource = 0;
    long long start = 0;
    long long end = 0;
    bool manual = false; // a manual plan: the user's, only kept clear of other bookings
};

inline long long secondsOf(int dayOfYear, int hour)
{
    return static_cast<long long>(day(dayOfYear, hour).toTimeT());
}

inline std::vector<int> uniqueDepends(const Task& t)
{
    std::vector<int> depends = t.depends;
    std::sort(depends.begin(), depends.end());
    depends.erase(std::unique(depends.begin(), depends.end()), depends.end());
    return depends;
}

struct Check
{
    double bookedHours = 0;
    double missingHours = 0; // work not booked
    int shortTasks = 0;
    double outsideHours = 0; // outside the resource's working time
    double foreignHours = 0; // on a resource other than the task's
    double overlapHours = 0; // on time another booking of the resource holds
    int links = 0; // finish-to-start links whose both ends are booked (or planned by hand)
    int brokenLinks = 0;
    int beforeStartAfter = 0;
};

// Whether resource r works at second s: its working day, 09:00-17:00, no blocking meeting.
class WorkingTime
{
public:
    explicit WorkingTime(const Workload& w)
        : m_work(w)
        , m_yearStart(secondsOf(0, 0))
    {
        for (const Task& t : w.tasks) {
            if (t.meetingDay >= 0 && t.meetingBlocks)
                m_meetings[{ t.resource, t.meetingDay }] = true;
        }
    }
    bool works(int r, long long s) const
    {
        const int d = static_cast<int>((s - m_yearStart) / 86400);
        const int minute = static_cast<int>((s - m_yearStart) % 86400) / 60;
        if (minute < 9 * 60 || minute >= 17 * 60 || !worksOn(m_work, r, d))
            return false;
        const bool meeting = m_meetings.count({ r, d }) > 0;
        return !(meeting && minute >= 10 * 60 && minute < 12 * 60);
    }

private:
    const Workload& m_work;
    long long m_yearStart;
    std::map<std::pair<int, int>, bool> m_meetings;
};

// The links of a weekly task join single occurrences, which the bookings of
// the whole task do not tell apart: they are left out.
inline Check check(const Workload& w, const std::vector<Booking>& bookings)
{
    Check c;
    const WorkingTime working(w);
    const size_t n = w.tasks.size();
    std::vector<double> booked(n, 0);
    std::vector<long long> first(n, -1);
    // The end of the booked and hand-planned work: what dependants wait for.
    std::vector<long long> last(n, -1);
    std::vector<std::vector<Booking>> byResource(static_cast<size_t>(w.resources));
    for (const Booking& b : bookings) {
        if (b.task < 0 || static_cast<size_t>(b.task) >= n || b.end <= b.start)
            continue;
        const size_t t = static_cast<size_t>(b.task);
        const double hours = static_cast<double>(b.end - b.start) / 3600.0;
        booked[t] += hours;
        if (b.resource != w.tasks[t].resource || b.resource < 0 || b.resource >= w.resources) {
            c.foreignHours += hours;
            continue;
        }
        byResource[static_cast<size_t>(b.resource)].push_back(b);
        last[t] = std::max(last[t], b.end);
        if (b.manual)
            continue;
        first[t] = first[t] < 0 ? b.start : std::min(first[t], b.start);
        for (long long s = b.start; s < b.end; s += 60) {
            if (!working.works(b.resource, s))
                c.outsideHours += 1.0 / 60;
        }
    }
    for (std::vector<Booking>& list : byResource) {
        std::sort(list.begin(), list.end(),
            [](const Booking& a, const Booking& b) { return a.start < b.start; });
        // Manual plans may overlap one another: that is the user's choice.
        long long reached = -1;
        long long reachedBooked = -1;
        for (const Booking& b : list) {
            const long long until = b.manual ? reachedBooked : reached;
            if (b.start < until)
                c.overlapHours += static_cast<double>(std::min(until, b.end) - b.start) / 3600.0;
            reached = std::max(reached, b.end);
            if (!b.manual)
                reachedBooked = std::max(reachedBooked, b.end);
        }
    }
    for (size_t t = 0; t < n; ++t) {
        const Task& task = w.tasks[t];
        c.bookedHours += booked[t];
        if (booked[t] + 1e-6 < task.hours) {
            c.missingHours += task.hours - booked[t];
            ++c.shortTasks;
        }
        if (first[t] < 0)
            continue;
        if (task.startAfter >= 0 && first[t] < secondsOf(std::max(task.startAfter, nowDay), 9))
            ++c.beforeStartAfter;
        if (task.weekly)
            continue;
        for (int d : uniqueDepends(task)) {
            if (last[static_cast<size_t>(d)] < 0 || w.tasks[static_cast<size_t>(d)].weekly)
                continue;
            ++c.links;
            if (first[t] < last[static_cast<size_t>(d)])
                ++c.brokenLinks;
        }
    }
    return c;
}

// The predicted and manually planned time of every task of a plan built by
// buildPlan ("Task i" on "Pr").
inline std::vector<Booking> bookingsOf(const Diary& plan)
{
    std::map<int, int> resourceIndex;
    for (int r = 0; r < plan.getResourceCount(); ++r) {
        const Resource* resource = plan.getResourceAt(r);
        resourceIndex[resource->getId()] = std::atoi(resource->getName().c_str() + 1);
    }
    std::vector<Booking> bookings;
    auto add = [&](int task, const OVDateSet& set, bool manual) {
        for (int s = 0; s < set.size(); ++s) {
            const OVDateSetEntry* slot = set.getEntry(s);
            const auto who = resourceIndex.find(slot->getId());
            bookings.push_back({ task, who == resourceIndex.end() ? -1 : who->second,
                static_cast<long long>(slot->getSlot().getStart().toTimeT()),
                static_cast<long long>(slot->getSlot().getEnd().toTimeT()), manual });
        }
    };
    std::function<void(const DiaryEntry&)> walk = [&](const DiaryEntry& entry) {
        const std::string& title = entry.getProps()->getTitle();
        if (entry.getChildCount() == 0 && entry.getEntryType() == 'T'
            && title.rfind("Task ", 0) == 0) {
            const int task = std::atoi(title.c_str() + 5);
            add(task, entry.getPlan()->getPredicted(), false);
            add(task, entry.getPlan()->getPlanned(), true);
        }
        for (int i = 0; i < entry.getChildCount(); ++i)
            walk(*entry.getChild(i));
    };
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        walk(*plan.getTopEntry(i));
    return bookings;
}

} // namespace ScheduleWorkload
