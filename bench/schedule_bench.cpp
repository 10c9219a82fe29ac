// Benchmark of a whole recalculation: generated plans of 1,000, 5,000 and 10,000 open tasks over
// ten resources, each size in its own process; prints each stage's time, the total and the
// peak resident memory.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diarysettings.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "AppOmvariDiary/diary/schedule/timerequest.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/application/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Omvari;

namespace {

constexpr int resourceCount = 10;

OVDate day(int dayOfYear, int hour)
{
    return OVDate(2026, 0, dayOfYear, hour, 0, 0, 0, 0);
}

void addException(ResourceCalendar& calendar, int dayOfYear, int days, int dayType)
{
    auto* entry = new ResourceCalEntry();
    entry->setDate(OVDateSlot(day(dayOfYear, 0), day(dayOfYear + days, 0)));
    entry->setDayType(dayType);
    calendar.addEntry(entry);
}

// A deterministic plan of about taskCount open tasks: groups of ten under
// parents, due and start-after dates, distinct priorities, chains, fans,
// chains whose due dates run against their order, weekly repeating tasks,
// blocking and free appointments, manual plans, holidays and leave.
void generate(Diary& plan, int taskCount)
{
    std::mt19937 random(20260302);
    auto* work = new TimeType();
    work->setName("Work");
    plan.addObject(work, &plan, "T", "", -1, "");
    ResourceCalendar& fallback = *plan.editCalendar();
    fallback.createDefaultDayTypes(true, true, work);
    const int holiday = fallback.findDayTypeByName("Public Holiday")->getId();
    for (int h = 0; h < 10; ++h)
        addException(fallback, 70 + 30 * h, 1, holiday);
    std::vector<Resource*> people;
    for (int r = 0; r < resourceCount; ++r) {
        auto* resource = new Resource();
        resource->setName("P" + std::to_string(r));
        ResourceCalendar& own = resource->editCalendar();
        own.createDefaultDayTypes(false, true, work);
        const int leave = own.findDayTypeByName("On Leave")->getId();
        for (int e = 0; e < 8; ++e)
            addException(own, 80 + (e * 29 + r * 7) % 240, 1 + e % 3, leave);
        plan.addObject(resource, &plan, "R", "", -1, "");
        people.push_back(resource);
    }
    std::vector<DiaryEntry*> tasks;
    DiaryEntry* parent = nullptr;
    for (int i = 0; i < taskCount; ++i) {
        if (i % 10 == 0) {
            plan.createEntry(nullptr, std::string(), -1, &parent);
            parent->getProps()->setTitle("Group " + std::to_string(i / 10));
            parent->setEntryType('T');
        }
        DiaryEntry* task = nullptr;
        plan.createEntry(parent, std::string(), -1, &task);
        task->getProps()->setTitle("Task " + std::to_string(i));
        task->setEntryType('T');
        const Resource* who = people[static_cast<size_t>(random() % resourceCount)];
        task->getProps()->setResource(who->getId());
        task->getProps()->setTimeType(work->getId());
        task->getTime()->setDuration(OVDuration(3600 * (1 + static_cast<int>(random() % 8))));
        task->getPriority()->setPriority(1.0 + i * 1e-4);
        const int due = 61 + static_cast<int>(random() % 250);
        if (random() % 10 < 4)
            task->getTime()->setDue(day(due, 17));
        if (random() % 10 < 2)
            task->getTime()->setStartAfter(day(61 + static_cast<int>(random() % 120), 9));
        if (i % 5 != 0 && random() % 3 == 0)
            task->getDepend()->addDepend(tasks.back()->getId()); // chains
        if (i % 50 > 0 && i % 50 < 10 && tasks.size() > static_cast<size_t>(i % 50))
            task->getDepend()->addDepend(
                tasks[tasks.size() - static_cast<size_t>(i % 50)]->getId()); // fans
        if (i % 97 == 0 && !tasks.empty()) {
            // A chain against its dates: the dependant is due before its predecessor.
            tasks.back()->getTime()->setDue(day(due + 30, 17));
            task->getTime()->setDue(day(due, 17));
            task->getDepend()->addDepend(tasks.back()->getId());
        }
        if (i % 100 == 7) {
            task->getTime()->setStartAfter(day(62, 9));
            task->getTime()->setDue(day(62, 10));
            task->getRepeat()->setRepeating(true);
            task->getRepeat()->setStartRepeat("+1 Week");
        }
        if (i % 100 == 13)
            task->getPlan()->editPlanned().addSlot(
                OVDateSlot(day(65, 9), day(65, 11)), who->getId());
        if (i % 50 == 21) {
            DiaryEntry* meeting = nullptr;
            plan.createEntry(parent, std::string(), -1, &meeting);
            meeting->getProps()->setTitle("Meeting " + std::to_string(i));
            meeting->setEntryType('A');
            meeting->getProps()->setResource(who->getId());
            meeting->getProps()->setTimeType(i % 100 == 21 ? -4 : -5);
            meeting->getSpent()->setDate(OVDateSlot(day(due - 5, 10), day(due - 5, 12)));
        }
        tasks.push_back(task);
    }
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <class F> double timed(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runOne(int taskCount)
{
    Diary::setProject(true);
    Diary plan;
    generate(plan, taskCount);
    plan.getSettings().refresh();
    const double expand = timed([&] { plan.expandDependencies(); });
    const double passes = timed([&] { plan.runEntryPasses(); });
    const double allocate = timed([&] { plan.allocateTime(); });
    const double after = timed([&] { plan.runEntryPasses(); });
    const double total = expand + passes + allocate + after;
    // The allocator's own stages, on a second run over the same plan.
    TimeAllocator allocator(plan);
    OVDate now = OVDate::now();
    OVDate start;
    OVDate end;
    start.setText("now +-" + plan.getSettings().getLookahead());
    end.setText("now +9 months ");
    const double build = timed([&] {
        for (int i = 0; i < plan.getTopEntryCount(); ++i)
            allocator.addRequests(plan.getTopEntry(i), end);
    });
    const double link = timed([&] { allocator.linkRequests(); });
    const double latest = timed([&] { allocator.allocateLatest(start, end); });
    const double earliest = timed([&] { allocator.allocateEarliest(now, end); });
    const double late = timed([&] { allocator.resolveLateRequests(); });
    double booked = 0;
    int lateCount = 0;
    for (const TimeRequest* r : allocator.getRequests()) {
        booked += r->allocated().getTotalDuration().getTotalSeconds() / 3600.0;
        lateCount += r->isLate() ? 1 : 0;
    }
    std::printf("%6d tasks %6d requests | expand %.3f s, passes %.3f s, allocate+clashes %.3f s, "
                "passes %.3f s | total %.3f s | peak %.1f MB\n",
        taskCount, allocator.getRequests().count(), expand, passes, allocate, after, total,
        peakMegabytes());
    std::printf("             allocator: requests %.3f s, link %.3f s, late-first pass %.3f s, "
                "early pass %.3f s, exchanges %.3f s | booked %.0f h, late %d\n",
        build, link, latest, earliest, late, booked, lateCount);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    if (argc > 1)
        return runOne(std::atoi(argv[1]));
    // Each size in a process of its own, so that the peak memory is its own.
    int status = 0;
    for (const char* size : { "1000", "5000", "10000" }) {
        char* const args[] = { argv[0], const_cast<char*>(size), nullptr };
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}
