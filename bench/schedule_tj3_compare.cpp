// Comparison tool: gives the same workload to this scheduler and to tj3 (installed by hand), runs
// each as a whole process and checks both plans with one checker.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/schedulecheck.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Measures this scheduler against tj3 on one generated workload. The main process writes the
// workload twice, as a plan file and as a tj3 project, then runs three child processes in turn:
// its own executable in the --recalculate mode, tj3 on a project with only a header, and tj3 on
// the full project. Both schedulers leave their bookings in files, which are parsed into the same
// Booking records and judged by the same check against the workload. Task and resource numbers are
// the link between the sides: they are written into the tj3 names as t<i> and p<r> and read back
// out of them.
extern char** environ;

using namespace ScheduleWorkload;

namespace {

// Days count from 0 for 1 January 2026. The day goes into January unchecked and timegm carries it
// over: day 31 becomes 32 January, so dateText(31, 8) gives "2026-02-01-08:00".
std::string dateText(int dayOfYear, int hour)
{
    std::tm fields {};
    fields.tm_year = 2026 - 1900;
    fields.tm_mday = 1 + dayOfYear;
    fields.tm_hour = hour;
    const std::time_t seconds = timegm(&fields);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H:%M", &utc);
    return text;
}

// Seconds since the epoch of "YYYY-MM-DD-HH:MM" in UTC; -1 when unreadable.
long long secondsOf(const std::string& text)
{
    // The fields first take the numbers as written; the year and month are shifted afterwards to
    // the offsets that tm uses, years since 1900 and months from 0.
    std::tm fields {};
    if (std::sscanf(text.c_str(), "%d-%d-%d-%d:%d", &fields.tm_year, &fields.tm_mon,
            &fields.tm_mday, &fields.tm_hour, &fields.tm_min)
        != 5)
        return -1;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return static_cast<long long>(timegm(&fields));
}

// ---------------------------------------------------------------------------
// The tj3 project: the same window, working hours, holidays, leave, blocking
// meetings, priorities, start-after dates and finish-to-start links; its
// bookings are exported for the checker.

std::string projectHeader()
{
    // The full and the empty project share this header, so the start-up run covers the same window
    // and working hours. All the dates written elsewhere are whole hours, which the resolution of
    // 60 minutes can hold.
    std::ostringstream tjp;
    tjp << "project ov \"Omvari workload\" " << dateText(nowDay, 8) << " - "
        << dateText(windowEndDay, 8) << " {\n  timezone \"UTC\"\n  now " << dateText(nowDay, 8)
        << "\n  timingresolution 60min\n  workinghours mon - fri 9:00 - 17:00\n"
        << "  workinghours sat, sun off\n  dailyworkinghours 8\n}\n";
    return tjp.str();
}

// The bookings go to folder/bookings.tjp.tji (an export ignores the output folder).
std::string writeProject(const Workload& w, const std::string& folder)
{
    std::ostringstream tjp;
    tjp << projectHeader();
    for (int h : w.holidays)
        tjp << "leaves holiday \"Holiday\" " << dateText(h, 0) << " +1d\n";
    // Meetings are gathered by resource first because tj3 gets them as leave inside the resource's
    // block, which is written before any task. Only blocking meetings count, each from 10:00 to
    // 12:00.
    std::vector<std::vector<std::string>> blocked(static_cast<size_t>(w.resources));
    for (const Task& t : w.tasks) {
        if (t.meetingDay >= 0 && t.meetingBlocks)
            blocked[static_cast<size_t>(t.resource)].push_back(
                dateText(t.meetingDay, 10) + " - " + dateText(t.meetingDay, 12));
    }
    for (int r = 0; r < w.resources; ++r) {
        tjp << "resource p" << r << " \"P" << r << "\" {\n";
        for (const auto& off : w.leave[static_cast<size_t>(r)])
            tjp << "  leaves annual " << dateText(off.first, 0) << " +" << off.second << "d\n";
        for (const std::string& meeting : blocked[static_cast<size_t>(r)])
            tjp << "  leaves special " << meeting << "\n";
        tjp << "}\n";
    }
    // The milestones are collected apart because a group's block is still open while its tasks are
    // written; they are added at the top level once the last group is closed.
    std::ostringstream startAfters;
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        const Task& t = w.tasks[i];
        // Every tenth task closes the open group, if there is one, and opens the next under its
        // own group number. The ten tasks of a block must therefore share that number, or the
        // g<group>.t<index> names used in the links below would not be found.
        if (i % 10 == 0)
            tjp << (i ? "}\n" : "") << "task g" << t.group << " \"Group " << t.group << "\" {\n";
        tjp << "  task t" << i << " \"Task " << i << "\" {\n    effort " << t.hours
            << "h\n    allocate p" << t.resource << "\n    priority "
            << static_cast<int>(t.priority) << "\n";
        // tj3 takes a start date as fixed and then fails on a later dependency; a
        // milestone at the start-after date to depend on makes it "no earlier than".
        std::vector<std::string> links;
        // The project window begins on nowDay, so an earlier start-after date is raised to it. The
        // hour 9 is the start of the working day in the header.
        if (t.startAfter >= 0) {
            links.push_back("sa" + std::to_string(i));
            startAfters << "task sa" << i << " \"Start after " << i << "\" {\n  milestone\n  start "
                        << dateText(std::max(t.startAfter, nowDay), 9) << "\n}\n";
        }
        // A dependency is an index into w.tasks and is written with its group, since the task may
        // lie in another block than this one.
        for (int d : uniqueDepends(t))
            links.push_back("g" + std::to_string(w.tasks[static_cast<size_t>(d)].group) + ".t"
                + std::to_string(d));
        // The first link brings the keyword and the others a comma: sa7 and g0.t3 become "depends
        // sa7, g0.t3". A task without links gets no depends line at all.
        for (size_t k = 0; k < links.size(); ++k)
            tjp << (k ? ", " : "    depends ") << links[k];
        if (!links.empty())
            tjp << "\n";
        tjp << "  }\n";
    }
    if (!w.tasks.empty())
        tjp << "}\n";
    tjp << startAfters.str();
    // The export leaves out definitions, keeps the booking attribute and hides no resource, so the
    // file holds the supplement blocks that readTj3Bookings looks for.
    tjp << "export \"" << folder << "/bookings.tjp\" {\n  definitions -\n  taskattributes booking\n"
        << "  hideresource 0\n}\n";
    return tjp.str();
}

// "booking p3 2026-03-02-09:00-+0000 + 8.0h," with further stretches on the lines that follow,
// under "supplement task g0.t12 {".
std::vector<Booking> readTj3Bookings(const std::string& path)
{
    std::vector<Booking> bookings;
    std::ifstream in(path);
    // The captured digits are the task's index in the workload, taken from the last part of its
    // full name, so the group in front of it doesn't matter.
    const std::regex taskLine(R"(supplement task \S*\.t(\d+) \{)");
    const std::regex bookingLine(R"(^\s*booking p(\d+) )");
    // The zone offset is matched but not added; the project is written with the time zone UTC, so
    // the times are read as UTC.
    const std::regex stretch(R"((\d{4}-\d\d-\d\d-\d\d:\d\d)-[+-]\d{4} \+ ([0-9.]+)h)");
    std::string line;
    int task = -1;
    int resource = -1;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind("supplement", 0) == 0) {
            // A supplement line for something other than a task gives -1, so the bookings below it
            // are skipped. Forgetting the resource keeps one block's resource from being carried
            // into the next.
            task = std::regex_search(line, m, taskLine) ? std::atoi(m[1].str().c_str()) : -1;
            resource = -1;
            continue;
        }
        // There is no continue here, because the booking line also holds its first stretch. The
        // resource stays set for the lines after it, which hold further stretches only.
        if (std::regex_search(line, m, bookingLine))
            resource = std::atoi(m[1].str().c_str());
        if (task < 0 || resource < 0)
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), stretch);
             it != std::sregex_iterator(); ++it) {
            const long long start = secondsOf((*it)[1].str());
            const double hours = std::atof((*it)[2].str().c_str());
            // The end is the start plus the length in whole seconds: 09:00 with 8.0h adds 28800
            // and ends at 17:00. Rounding keeps a decimal fraction from falling one second short.
            bookings.push_back({ task, resource, start,
                start + static_cast<long long>(std::lround(hours * 3600)) });
        }
    }
    return bookings;
}

// ---------------------------------------------------------------------------
// This side as a process of its own: read the plan file, recalculate, write
// each task's booked stretches as "task resource start end" lines.

int runHere(const char* planPath, const char* resultPath)
{
    Diary::setProject(true);
    Diary plan;
    {
        std::ifstream in(planPath, std::ios::binary);
        if (!in || isError(plan.readDatabaseStream(in, false, false))) {
            std::fprintf(stderr, "cannot read %s\n", planPath);
            return 1;
        }
    }
    plan.getSettings().refresh();
    // As the recalculation step does: the entry passes run once before the recalculation.
    plan.runEntryPasses();
    if (isError(plan.recalculate())) {
        std::fprintf(stderr, "recalculation failed\n");
        return 1;
    }
    std::ofstream out(resultPath);
    for (const Booking& b : bookingsOf(plan))
        out << b.task << ' ' << b.resource << ' ' << b.start << ' ' << b.end << '\n';
    // Flushing before the test brings a late write error into the stream's state, and so into the
    // exit code by which the parent judges the run.
    out.flush();
    return out ? 0 : 1;
}

std::vector<Booking> readHereBookings(const std::string& path)
{
    std::vector<Booking> bookings;
    std::ifstream in(path);
    Booking b;
    // Reading ends at the first line that doesn't hold four numbers; a file that can't be opened
    // gives an empty list.
    while (in >> b.task >> b.resource >> b.start >> b.end)
        bookings.push_back(b);
    return bookings;
}

// ---------------------------------------------------------------------------
// Whole processes, timed and measured alike.

struct Run
{
    // True only for a process that started, ended by itself within the limit and returned 0. The
    // defaults describe a program that could not be started.
    bool ok = false;
    // Tells a run killed at the time limit from one that failed by itself; ok is false in both
    // cases.
    bool stopped = false;
    double seconds = 0;
    double cpuSeconds = 0;
    double megabytes = 0;
};

double cpuOf(const rusage& usage)
{
    // User and system time are added, with the microseconds as a fraction: 2 s and 500000 us give
    // 2.5.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program with its output in files beside the project, stopped after the limit.
Run runProcess(std::vector<std::string> argv, const std::string& folder, const std::string& name,
    int limitSeconds)
{
    Run run;
    // The pointers lead into the strings of argv, which is taken by value and so stays alive and
    // writable until the spawn is done. The list must end with a null pointer.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The path is copied by the call, so the temporary string may go at the end of the statement.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (folder + "/" + name + ".out").c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (folder + "/" + name + ".err").c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    // This variant searches PATH, which finds tj3 by its bare name; a name with a slash, such as
    // /proc/self/exe, is used as it is.
    const int spawned = posix_spawnp(&child, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    // wait4 returns 0 while the child is still running. It is used instead of waitpid because it
    // also hands over the resource usage of this one child, where getrusage would mix the children
    // together.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
            kill(child, SIGKILL);
            // The killed child still has to be waited for: this reaps it and fills in the time and
            // memory it had used, which are printed for a stopped tj3.
            wait4(child, &status, 0, &usage);
            run.stopped = true;
            break;
        }
        // The pause keeps the polling cheap, at the price of an elapsed time that may be about 5
        // ms too long.
        usleep(5000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.megabytes = usage.ru_maxrss / 1024.0;
    run.cpuSeconds = cpuOf(usage);
    run.ok = !run.stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void printSide(const char* side, const Run& run, const Check& c)
{
    // Both sides are printed in the same columns so that they can be compared line by line. The
    // first figures come from the process, those after the bar from the checker.
    std::printf("  %-5s %8.3f s (processor %.3f s), peak %7.1f MB | booked %.0f h, not booked "
                "%.0f h (%d tasks), outside working time %.1f h, on another resource %.1f h, "
                "overlapping %.1f h | links broken %d of %d, starts before start-after %d\n",
        side, run.seconds, run.cpuSeconds, run.megabytes, c.bookedHours, c.missingHours,
        c.shortTasks, c.outsideHours, c.foreignHours, c.overlapHours, c.brokenLinks, c.links,
        c.beforeStartAfter);
}

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(day(nowDay, 8).toTimeT() * 1000000);
    // This is the mode in which the program starts itself below. It comes after the clock is set,
    // so that the child recalculates from the same now as the workload and the tj3 project.
    if (argc == 4 && std::string(argv[1]) == "--recalculate")
        return runHere(argv[2], argv[3]);
    const int taskCount = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int limitSeconds = argc > 2 ? std::atoi(argv[2]) : 600;
    const Workload w = makeWorkload(taskCount, resourceCount, true);

    char folderTemplate[] = "/tmp/ov-tj3-XXXXXX";
    // mkdtemp fills in the name inside the array. The folder is left in place at the end, with the
    // projects, the results and the messages of the runs.
    const char* made = mkdtemp(folderTemplate);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = made;
    {
        // The plan and its stream live in a block of their own, so the file is complete and closed
        // before the child reads it. Generating it is not part of the measured time.
        Diary::setProject(true);
        Diary plan;
        buildPlan(plan, w);
        std::ofstream out(folder + "/bench.ovp", std::ios::binary);
        if (isError(plan.writeDatabaseStream(out, 0, false, std::string())) || !out.flush()) {
            std::fprintf(stderr, "cannot write the plan file\n");
            return 1;
        }
    }
    // Each stream is a temporary that closes its file at the end of the statement, well before tj3
    // opens it.
    std::ofstream(folder + "/bench.tjp") << writeProject(w, folder);
    std::ofstream(folder + "/empty.tjp") << projectHeader();

    double load = 0;
    std::vector<double> perResource(static_cast<size_t>(w.resources), 0);
    for (const Task& t : w.tasks)
        perResource[static_cast<size_t>(t.resource)] += t.hours;
    for (int r = 0; r < w.resources; ++r) {
        const double share = perResource[static_cast<size_t>(r)] / windowHours(w, r);
        // The highest share is kept, not the average: with 300 h of work in 400 h for one resource
        // and 200 h in 400 h for another, 75.0% is printed. Above 100% the work can't all fit
        // inside the window.
        load = std::max(load, share);
    }
    std::printf("%d tasks, %d resources: work %.0f h, at most %.1f%% of a resource's working "
                "hours inside the window (window ends %s)\n",
        taskCount, w.resources, std::accumulate(perResource.begin(), perResource.end(), 0.0),
        100 * load, dateText(windowEndDay, 8).c_str());
    // The runs below may each last up to the limit, and a redirected output would hold this line
    // back until then.
    std::fflush(stdout);

    // The runs follow one another so that they don't compete for the processor. This side's time
    // includes reading the plan and writing the result, as tj3's includes reading its project and
    // exporting the bookings.
    const Run here = runProcess(
        { "/proc/self/exe", "--recalculate", folder + "/bench.ovp", folder + "/here.txt" }, folder,
        "here", limitSeconds);
    const Run startUp
        = runProcess({ "tj3", "--no-color", "--output-dir", folder, folder + "/empty.tjp" }, folder,
            "empty", limitSeconds);
    const Run tj3
        = runProcess({ "tj3", "--no-color", "--output-dir", folder, folder + "/bench.tjp" }, folder,
            "tj3", limitSeconds);
    if (!here.ok) {
        std::printf("  here: failed (messages in %s)\n", folder.c_str());
        return 1;
    }
    printSide("here", here, check(w, readHereBookings(folder + "/here.txt")));
    // A tj3 that fails or runs into the limit is a result to report, not an error of this tool, so
    // the exit code stays 0; a failure of this side returns 1.
    if (!tj3.ok) {
        std::printf("  tj3:  %s after %.0f s (processor %.1f s), peak %.1f MB (project and "
                    "messages in %s)\n",
            tj3.stopped ? "stopped" : "failed", tj3.seconds, tj3.cpuSeconds, tj3.megabytes,
            folder.c_str());
        return 0;
    }
    printSide("tj3", tj3, check(w, readTj3Bookings(folder + "/bookings.tjp.tji")));
    std::printf("  tj3 start-up on an empty project: %.3f s (processor %.3f s), peak %.1f MB\n",
        startUp.seconds, startUp.cpuSeconds, startUp.megabytes);
    // Speed is tj3's time over this side's, so 120 s against 2 s prints 60. Memory is divided the
    // other way round: 50 MB against 1000 MB prints 0.050.
    std::printf("  ratios: %.0f times the speed (%.0f in processor time), %.3f of the memory\n",
        tj3.seconds / here.seconds, tj3.cpuSeconds / here.cpuSeconds,
        here.megabytes / tj3.megabytes);
    return 0;
}
