// Benchmark of a whole recalculation: generated plans of 1,000, 5,000 and 10,000 open tasks over
// ten resources, then 10,000 and 50,000 with resources in proportion, each in its own process;
// prints each stage's time, the total, the peak resident memory and how the total grows.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "AppOmvariDiary/diary/schedule/timerequest.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <chrono>
#include <cmath>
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

// Times the recalculation of generated plans and how its cost grows with their size. Started
// without arguments, the program is a driver: for one size after another it spawns its own
// executable with the task count, the resource count and the path of a temporary file. Given
// arguments, it builds that one plan, times the stages, prints them and writes the total to the
// file, from which the driver reads it back once the child has ended. The printed lines go
// straight to the shared standard output, so only the total passes through the file.
extern char** environ;

using namespace Omvari;

namespace {

using namespace ScheduleWorkload;

double peakMegabytes()
{
    // On Linux ru_maxrss is a high-water mark in kilobytes, so 204800 gives 200.0 MB. It never
    // falls during the process, which is why one process can measure only one plan size.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <class F> double timed(F&& work)
{
    // The steady clock measures elapsed time, not processor time, so other load on the machine
    // shows in the figures.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The total goes to totalPath when one is given.
int runOne(int taskCount, int resources, const char* totalPath)
{
    Diary::setProject(true);
    Diary plan;
    // Building the plan and refreshing its settings stay outside the timed stages and so outside
    // the total.
    buildPlan(plan, makeWorkload(taskCount, resources));
    plan.getSettings().refresh();
    const double expand = timed([&] { plan.expandDependencies(); });
    const double passes = timed([&] { plan.runEntryPasses(); });
    const double allocate = timed([&] { plan.allocateTime(); });
    // The entry passes run a second time because the allocation between the two calls has changed
    // the plan; both runs count towards the total.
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
    // Requests must all have been added before they are linked, and the three passes that follow
    // work on the linked requests. The late-first pass gets the window from start, which depends
    // on the look-ahead setting, while the early pass begins at now.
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
    if (totalPath) {
        if (FILE* out = std::fopen(totalPath, "w")) {
            std::fprintf(out, "%.6f\n", total);
            std::fclose(out);
        }
    }
    // The peak is read here, after the second allocator run, so it covers building the plan and
    // both runs although the total covers only the first.
    std::printf("%6d tasks %3d resources %6d requests | expand %.3f s, passes %.3f s, "
                "allocate+clashes %.3f s, "
                "passes %.3f s | total %.3f s | peak %.1f MB\n",
        taskCount, resources, allocator.getRequests().count(), expand, passes, allocate, after,
        total, peakMegabytes());
    std::printf("             allocator: requests %.3f s, link %.3f s, late-first pass %.3f s, "
                "early pass %.3f s, exchanges %.3f s | booked %.0f h, late %d\n",
        build, link, latest, earliest, late, booked, lateCount);
    return 0;
}

// Runs one size in a process of its own, so that the peak memory is its own; its total, or a
// negative time when it failed.
double runChild(const char* self, int taskCount, int resources)
{
    const std::string tasks = std::to_string(taskCount);
    const std::string people = std::to_string(resources);
    // mkstemp writes the final name into this array, so it must be a writable array and not a
    // pointer to a literal.
    char totalPath[] = "/tmp/ov-schedule-bench-XXXXXX";
    const int fd = mkstemp(totalPath);
    if (fd < 0)
        return -1;
    // Only the name is needed: the child opens the file again by its path.
    close(fd);
    char* const args[] = { const_cast<char*>(self), const_cast<char*>(tasks.c_str()),
        const_cast<char*>(people.c_str()), totalPath, nullptr };
    pid_t child = 0;
    double total = -1;
    // The child runs the same binary wherever it was started from; argv[0] is only passed on as
    // its name. If the spawn fails, total stays -1.
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        FILE* in = std::fopen(totalPath, "r");
        // After a bad exit the file isn't parsed and total keeps its -1; an empty or unreadable
        // number sets it back to -1.
        if (in && WIFEXITED(status) && WEXITSTATUS(status) == 0
            && std::fscanf(in, "%lf", &total) != 1)
            total = -1;
        if (in)
            std::fclose(in);
    }
    unlink(totalPath);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    // The clock is set before the arguments are looked at, so driver and children share the same
    // fixed now. The factor turns seconds into microseconds.
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    if (argc > 1)
        return runOne(std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : resourceCount,
            argc > 3 ? argv[3] : nullptr);
    int status = 0;
    // A failed size sets the exit status but doesn't stop the sizes after it.
    for (int size : { 1000, 5000, 10000 })
        status |= runChild(argv[0], size, resourceCount) < 0 ? 1 : 0;
    // Growth with the resources in proportion: the exponent of n between the two sizes.
    const double small = runChild(argv[0], 10000, 10);
    // Both runs have 1,000 tasks per resource, so the ratio shows the effect of the plan's size
    // and not of a heavier load on each resource.
    const double large = runChild(argv[0], 50000, 50);
    if (small <= 0 || large <= 0)
        return 1;
    // Five times the tasks taking 5 times the time gives n^1.00, and 25 times the time gives
    // n^2.00. A total of zero is turned away above because it would break the division or the
    // logarithm.
    std::printf("10,000 -> 50,000 tasks (10 -> 50 resources): %.2f times the time, n^%.2f\n",
        large / small, std::log(large / small) / std::log(5.0));
    return status;
}
