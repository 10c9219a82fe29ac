// Benchmark of background recalculation: what the GUI thread spends on a background run of a
// generated plan (writing the snapshot for the worker, taking over its result), as ratios to a
// recalculation of the same plan at once on the same thread; ten resources per 10,000 tasks.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovserialisation.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/entrystates.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Omvari;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class F> double timed(F&& work)
{
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

// The deferral timer's slot emits once per wall-clock second: each hand-over
// gets a second of its own.
void nextSecond()
{
    static std::int64_t seconds = 0;
    OVClock::setFixed((OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() + ++seconds) * 1000000);
}

bool waitForResult(Diary& plan)
{
    const auto until = Clock::now() + std::chrono::minutes(10);
    while (Clock::now() < until) {
        if (plan.takeRecalcRequest())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

int fail(const char* what)
{
    std::fprintf(stderr, "%s failed\n", what);
    return 1;
}

// Prints how many entries differ between two lists of entry states, and which
// fields differ, by name, in how many entries.
void reportDifferences(
    const char* what, const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    const OvPlanTest::StateDifferences d = OvPlanTest::compareStates(got, expected, 0);
    std::printf("%s: %zu of %zu entries differ", what, d.entries, expected.size());
    for (const auto& [field, count] : d.fields)
        std::printf(" | %s in %d", field.c_str(), count);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    QCoreApplication app(argc, argv);
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 10000;
    // More rounds give a profiler more of each part to sample.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    nextSecond();
    Diary::setProject(true);
    // The generated plan is saved and opened as a user's would be.
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    if (isError(ScheduleWorkload::savePlan(
            ScheduleWorkload::makeWorkload(tasks, std::max(10, tasks / 1000)), file)))
        return fail("save");
    // A second copy of the file for the identity check at the end.
    const std::string referenceFile = joinPath(dir.path().toStdString(), "reference.ovp");
    if (!QFile::copy(QString::fromStdString(file), QString::fromStdString(referenceFile)))
        return fail("copy");
    Diary plan;
    if (isError(plan.openWritable(file, false, "", false, false, true, "", true)))
        return fail("open");
    RecalculateMgr& mgr = *plan.getRecalculateMgr();
    // One whole step first: settings, availability and the first results.
    plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    if (isError(plan.recalculateStep()))
        return fail("first step");
    std::printf(
        "checker findings of the plan: %s\n", ScheduleWorkload::checkerFindings(plan).c_str());
    if (isError(plan.startBackgroundThread(0)))
        return fail("worker start");

    constexpr double none = std::numeric_limits<double>::infinity();
    double atOnce = none;
    double snapshot = none;
    double worker = none;
    double takeOver = none;
    double takeOverProcessor = none;
    for (int round = 0; round < rounds; ++round) {
        // The reference: the same recalculation on this thread.
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        int status = 0;
        atOnce = std::min(atOnce, timed([&] { status = mgr.recalculate(plan); }));
        if (isError(status))
            return fail("recalculation at once");
        // The deferral ran out: the step writes the snapshot and wakes the worker.
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
        nextSecond();
        mgr.timer_expired();
        const auto handedOver = Clock::now();
        snapshot = std::min(snapshot, timed([&] { status = mgr.recalculate(plan); }));
        if (isError(status) || !waitForResult(plan))
            return fail("background run");
        worker = std::min(worker, secondsSince(handedOver));
        const int count = plan.getRecalcCount();
        const double processorBefore = threadSeconds();
        takeOver = std::min(takeOver, timed([&] { status = mgr.applyResults(plan); }));
        takeOverProcessor = std::min(takeOverProcessor, threadSeconds() - processorBefore);
        if (isError(status) || plan.getRecalcCount() != count + 1)
            return fail("taking over the result");
    }
    // The last result taken over by a step, as the window's update does, against
    // the same plan recalculated at once at the same instant; every difference is named.
    if (isError(plan.recalculateStep()))
        return fail("step after taking over");
    plan.stopBackgroundThread();
    {
        Diary reference;
        if (isError(reference.openWritable(referenceFile, false, "", false, false, true, "", true)))
            return fail("open of the reference");
        reference.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        if (isError(reference.recalculateStep()))
            return fail("the reference's recalculation");
        const std::vector<std::string> expected = OvPlanTest::entryStates(reference);
        reportDifferences("worker's results against a recalculation at once",
            OvPlanTest::entryStates(plan), expected);
        // Nothing changed in between: a second recalculation must leave every entry as it was.
        reference.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        if (isError(reference.recalculateStep()))
            return fail("the reference's second recalculation");
        reportDifferences("entries changed by a second recalculation",
            OvPlanTest::entryStates(reference), expected);
    }
    // A reference that follows the machine's speed: the snapshot's text read
    // line by line, each line split at its first "!".
    OVTextOutStream text;
    if (isError(plan.writeDatabaseStream(text, 0, false, std::string())))
        return fail("writing the text");
    const double megabytes = static_cast<double>(text.text().size()) / 1e6;
    double getline = none;
    for (int run = 0; run < rounds; ++run) {
        size_t parts = 0;
        getline = std::min(getline, timed([&] {
            std::istringstream in(text.text());
            std::string line;
            while (std::getline(in, line)) {
                const size_t mark = line.find('!', 1);
                parts += line.substr(0, mark).size();
                parts += mark == std::string::npos ? 0 : line.substr(mark + 1).size();
            }
        }));
        if (parts == 0)
            return fail("the reference");
    }
    std::printf("snapshot text %.1f MB: getline %.1f ms (%.0f MB/s) | snapshot %.0f MB/s = %.2fx "
                "getline, taking over %.2fx getline\n",
        megabytes, getline * 1e3, megabytes / getline, megabytes / snapshot, snapshot / getline,
        takeOver / getline);
    std::printf("%d tasks, best of %d | recalculation at once %.0f ms (the reference) | "
                "GUI thread for a background run: snapshot %.1f ms = %.3fx, taking over the "
                "result %.1f ms = %.3fx (processor time %.1f ms) | the worker's run %.0f ms = "
                "%.2fx\n",
        tasks, rounds, atOnce * 1e3, snapshot * 1e3, snapshot / atOnce, takeOver * 1e3,
        takeOver / atOnce, takeOverProcessor * 1e3, worker * 1e3, worker / atOnce);
    return 0;
}
