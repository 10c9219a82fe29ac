// Comparison tool: writes the benchmark workload as a TaskJuggler 3 project, recalculates it
// here and schedules it with tj3 (installed by hand), then prints both run times, peak memory,
// booked hours, late tasks and how each task's start and finish differ.
#include "AppOmvariDiary/diary/plan/diarysettings.h"
#include "LibCore/application/ovclock.h"
#include "bench/benchparams.h"
#include "bench/scheduleworkload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ScheduleWorkload;

namespace {

// Now, and the end of tj3's project (the nine months here are the settings' look-ahead).
constexpr int nowDay = 59; // 1 March 2026
constexpr int tj3LastDay = nowDay + 5 * 365;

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
    std::tm fields {};
    if (std::sscanf(text.c_str(), "%d-%d-%d-%d:%d", &fields.tm_year, &fields.tm_mon,
            &fields.tm_mday, &fields.tm_hour, &fields.tm_min)
        != 5)
        return -1;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return static_cast<long long>(timegm(&fields));
}

long long secondsOf(const OVDate& date)
{
    return date.isValid() ? static_cast<long long>(date.toTimeT()) : -1;
}

struct Span
{
    long long start = -1;
    long long end = -1;
};

// Tasks that could not follow a rule of the comparison, by rule.
std::map<std::string, std::vector<int>> exceptions;

// The effort written for each task, in hours.
std::map<int, double> tj3Effort;

// The project: finish-to-start links without gap, one resource per task at
// full time, effort in hours, the same working hours, holidays, now and zone.
std::string writeProject(const Workload& w)
{
    std::ostringstream tjp;
    // tj3 gives up on a project whose work does not fit before its end, so its project runs on
    // past the nine months; work booked here stops at their end (named below).
    tjp << "project ov \"Omvari workload\" " << dateText(nowDay, 8) << " - "
        << dateText(tj3LastDay, 8) << " {\n  timezone \"UTC\"\n  now " << dateText(nowDay, 8)
        << "\n  timingresolution 60min\n  workinghours mon - fri 9:00 - 17:00\n"
        << "  workinghours sat, sun off\n  dailyworkinghours 8\n}\n";
    for (int h : w.holidays)
        tjp << "leaves holiday \"Holiday\" " << dateText(h, 0) << " +1d\n";
    std::vector<std::vector<std::string>> blocked(resourceCount);
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        const Task& t = w.tasks[i];
        if (t.meetingDay >= 0 && t.meetingBlocks)
            blocked[static_cast<size_t>(t.resource)].push_back(
                dateText(t.meetingDay, 10) + " - " + dateText(t.meetingDay, 12));
    }
    for (int r = 0; r < resourceCount; ++r) {
        tjp << "resource p" << r << " \"P" << r << "\" {\n";
        for (const auto& off : w.leave[static_cast<size_t>(r)])
            tjp << "  leaves annual " << dateText(off.first, 0) << " +" << off.second << "d\n";
        for (const std::string& meeting : blocked[static_cast<size_t>(r)])
            tjp << "  leaves special " << meeting << "\n";
        tjp << "}\n";
    }
    // tj3 priorities run from 1 to 1000.
    const double count = static_cast<double>(w.tasks.size());
    std::map<int, int> priorityUse;
    std::ostringstream startAfters;
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        const Task& t = w.tasks[i];
        if (i % 10 == 0)
            tjp << (i ? "}\n" : "") << "task g" << t.group << " \"Group " << t.group << "\" {\n";
        const int priority
            = 1 + static_cast<int>(std::lround(999.0 * static_cast<double>(i) / count));
        if (++priorityUse[priority] > 1)
            exceptions["priority shared with another task (tj3 has 1000 priorities)"].push_back(
                static_cast<int>(i));
        int hours = t.hours;
        if (t.manualDay >= 0) {
            // The manual plan's two hours count as done; tj3 is not given the booking.
            hours = std::max(0, hours - 2);
            exceptions["manual plan left out, its hours taken off the effort"].push_back(
                static_cast<int>(i));
        }
        if (t.weekly)
            exceptions["repeating: only the first occurrence is written"].push_back(
                static_cast<int>(i));
        tjp << "  task t" << i << " \"Task " << i << "\" {\n";
        tj3Effort[static_cast<int>(i)] = hours;
        if (hours > 0)
            tjp << "    effort " << hours << "h\n    allocate p" << t.resource << "\n";
        else
            tjp << "    milestone\n";
        tjp << "    priority " << priority << "\n";
        // tj3 takes a start date as fixed and then fails on a later dependency; a
        // milestone at the start-after date to depend on makes it "no earlier than".
        std::vector<std::string> links;
        if (t.startAfter >= 0) {
            links.push_back("sa" + std::to_string(i));
            startAfters << "task sa" << i << " \"Start after " << i << "\" {\n  milestone\n  start "
                        << dateText(std::max(t.startAfter, nowDay), 9) << "\n}\n";
        }
        // tj3 refuses a dependency named twice.
        std::vector<int> depends = t.depends;
        std::sort(depends.begin(), depends.end());
        depends.erase(std::unique(depends.begin(), depends.end()), depends.end());
        for (int d : depends)
            links.push_back("g" + std::to_string(w.tasks[static_cast<size_t>(d)].group) + ".t"
                + std::to_string(d));
        for (size_t k = 0; k < links.size(); ++k)
            tjp << (k ? ", " : "    depends ") << links[k];
        if (!links.empty())
            tjp << "\n";
        tjp << "  }\n";
    }
    if (!w.tasks.empty())
        tjp << "}\n";
    tjp << startAfters.str();
    tjp << "taskreport \"tasks\" {\n  formats csv\n  columns id, start, end\n"
        << "  timeformat \"%Y-%m-%d-%H:%M\"\n}\n";
    return tjp.str();
}

// Processor time, which a busy machine does not stretch as it does the wall time.
double cpuOf(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs tj3 on the project, stopped after the time limit; its wall time and peak memory, or
// false when it did not run, failed or was stopped.
bool runTj3(const std::string& folder, int limitSeconds, double& seconds, double& cpuSeconds,
    double& megabytes, bool& stopped)
{
    const std::string project = folder + "/bench.tjp";
    std::vector<std::string> argv { "tj3", "--no-color", "--output-dir", folder, project };
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    // Its progress bars and messages go to files beside the project.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(
        &files, STDOUT_FILENO, (folder + "/tj3.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(
        &files, STDERR_FILENO, (folder + "/tj3.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawnp(&child, "tj3", &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage {};
    stopped = false;
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            stopped = true;
            break;
        }
        usleep(20000);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    megabytes = usage.ru_maxrss / 1024.0;
    cpuSeconds = cpuOf(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "g0.t12" -> 12 with its start and end, from the report.
std::map<int, Span> readReport(const std::string& path)
{
    std::map<int, Span> spans;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        std::replace(line.begin(), line.end(), ',', ';');
        std::istringstream fields(line);
        std::string id;
        std::string start;
        std::string end;
        if (!std::getline(fields, id, ';') || !std::getline(fields, start, ';')
            || !std::getline(fields, end, ';'))
            continue;
        const size_t dot = id.find(".t");
        if (dot == std::string::npos)
            continue;
        spans[std::atoi(id.c_str() + dot + 2)] = { secondsOf(start), secondsOf(end) };
    }
    return spans;
}

struct Summary
{
    double bookedHours = 0;
    int late = 0;
};

Summary summarise(
    const Workload& w, const std::map<int, Span>& spans, const std::map<int, double>& booked)
{
    Summary s;
    for (const auto& entry : spans) {
        const Task& t = w.tasks[static_cast<size_t>(entry.first)];
        if (t.weekly)
            continue; // only its first occurrence went to tj3
        const auto hours = booked.find(entry.first);
        s.bookedHours += hours == booked.end() ? t.hours : hours->second;
        if (t.due >= 0 && entry.second.end > secondsOf(day(t.due, 17)))
            ++s.late;
    }
    return s;
}

void printDifferences(const char* what, std::vector<double> hours)
{
    if (hours.empty())
        return;
    std::sort(hours.begin(), hours.end());
    double sum = 0;
    for (double h : hours)
        sum += h;
    std::printf("  %s differs: mean %.1f h, median %.1f h, 90th percentile %.1f h, max %.1f h"
                " (%zu tasks)\n",
        what, sum / static_cast<double>(hours.size()), hours[hours.size() / 2],
        hours[hours.size() * 9 / 10], hours.back(), hours.size());
}

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(day(nowDay, 8).toTimeT() * 1000000);
    const int taskCount = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int limitSeconds = argc > 2 ? std::atoi(argv[2]) : 600;
    const Workload w = makeWorkload(taskCount);

    // Here: the foreground path of a full recalculation.
    Diary::setProject(true);
    auto plan = std::make_unique<Diary>();
    buildPlan(*plan, w);
    plan->getSettings().refresh();
    // As the recalculation step does: the entry passes run once before the recalculation,
    // so that the first spreading of dates along dependencies knows each task's remaining work.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    plan->runEntryPasses();
    if (isError(plan->recalculate())) {
        std::fprintf(stderr, "recalculation failed\n");
        return 1;
    }
    const double hereSeconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double hereCpu = cpuOf(usage) - cpuOf(before);
    const double hereMegabytes = usage.ru_maxrss / 1024.0;
    std::map<int, Span> here;
    std::map<int, double> hereBooked;
    for (int i = 0; i < plan->getObjectCount(); ++i) {
        const auto* entry = dynamic_cast<const DiaryEntry*>(plan->getObjectAt(i));
        if (!entry || entry->getChildCount() > 0 || entry->getEntryType() != 'T')
            continue;
        const std::string title = entry->getProps()->getTitle();
        if (title.rfind("Task ", 0) != 0)
            continue;
        const OVDateSet& predicted = entry->getPlan()->getPredicted();
        const int index = std::atoi(title.c_str() + 5);
        hereBooked[index] = predicted.getTotalDuration().getTotalSeconds() / 3600.0;
        if (predicted.size() > 0)
            here[index] = { secondsOf(predicted.getStart()), secondsOf(predicted.getEnd()) };
    }
    const Summary ours = summarise(w, here, hereBooked);
    for (size_t i = 0; i < w.tasks.size(); ++i) {
        const Task& t = w.tasks[i];
        const auto booked = hereBooked.find(static_cast<int>(i));
        const int work = t.manualDay >= 0 ? std::max(0, t.hours - 2) : t.hours;
        if (!t.weekly && booked != hereBooked.end() && booked->second + 1e-6 < work)
            exceptions["not booked in full inside the nine months here, tj3 runs on"].push_back(
                static_cast<int>(i));
    }
    std::printf("%d tasks (booked hours and late tasks without the repeating ones)\n"
                "  here: %.3f s (processor %.3f s), peak %.1f MB, booked %.0f h, late %d\n",
        taskCount, hereSeconds, hereCpu, hereMegabytes, ours.bookedHours, ours.late);

    char folderTemplate[] = "/tmp/ov-tj3-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        std::perror("mkdtemp");
        return 1;
    }
    std::ofstream(std::string(folder) + "/bench.tjp") << writeProject(w);
    for (const auto& rule : exceptions) {
        std::printf("  not following the rules (%s): %zu tasks, first", rule.first.c_str(),
            rule.second.size());
        for (size_t k = 0; k < rule.second.size() && k < 5; ++k)
            std::printf(" \"Task %d\"", rule.second[k]);
        std::printf("\n");
    }
    double tjSeconds = 0;
    double tjMegabytes = 0;
    double tjCpu = 0;
    bool stopped = false;
    if (!runTj3(folder, limitSeconds, tjSeconds, tjCpu, tjMegabytes, stopped)) {
        if (stopped)
            std::printf("  tj3: stopped after %d s (processor %.1f s), peak %.1f MB so far"
                        " (project in %s)\n",
                limitSeconds, tjCpu, tjMegabytes, folder);
        else
            std::printf("  tj3: did not run or failed (project and messages in %s)\n", folder);
        return 0;
    }
    const std::map<int, Span> theirs = readReport(std::string(folder) + "/tasks.csv");
    const Summary tj = summarise(w, theirs, tj3Effort);
    std::printf("  tj3:  %.3f s (processor %.3f s), peak %.1f MB, booked %.0f h, late %d\n",
        tjSeconds, tjCpu, tjMegabytes, tj.bookedHours, tj.late);
    std::printf("  ratios: %.0f times the speed (%.0f in processor time), %.2f of the memory\n",
        tjSeconds / hereSeconds, tjCpu / hereCpu, hereMegabytes / tjMegabytes);
    std::vector<double> startDiff;
    std::vector<double> endDiff;
    for (const auto& entry : here) {
        const auto other = theirs.find(entry.first);
        if (other == theirs.end() || w.tasks[static_cast<size_t>(entry.first)].weekly)
            continue;
        startDiff.push_back(std::fabs(entry.second.start - other->second.start) / 3600.0);
        endDiff.push_back(std::fabs(entry.second.end - other->second.end) / 3600.0);
    }
    printDifferences("start", startDiff);
    printDifferences("finish", endDiff);
    return 0;
}
