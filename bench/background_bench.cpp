// Benchmark of background recalculation: what the GUI thread spends on a background run of a
// generated plan (writing the snapshot for the worker, taking over its result), as ratios to a
// recalculation of the same plan at once on the same thread.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "LibCore/application/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <thread>

using namespace Omvari;

namespace {

constexpr int rounds = 3;

// A plan that commits its set-up as after opening a file.
class OpenedPlan : public Diary
{
public:
    OpenedPlan() { setLoaded(true); }
};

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

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    QCoreApplication app(argc, argv);
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 10000;
    nextSecond();
    Diary::setProject(true);
    OpenedPlan plan;
    ScheduleWorkload::buildPlan(plan, ScheduleWorkload::makeWorkload(tasks));
    if (isError(plan.initialise(false)))
        return fail("initialise");
    RecalculateMgr& mgr = *plan.getRecalculateMgr();
    // One whole step first: settings, availability and the first results.
    plan.requestRecalculate(true, true, true);
    if (isError(plan.recalculateStep()))
        return fail("first step");
    if (isError(plan.startBackgroundThread(0)))
        return fail("worker start");

    constexpr double none = std::numeric_limits<double>::infinity();
    double atOnce = none;
    double snapshot = none;
    double worker = none;
    double takeOver = none;
    for (int round = 0; round < rounds; ++round) {
        // The reference: the same recalculation on this thread.
        plan.requestRecalculate(true, true, true);
        int status = 0;
        atOnce = std::min(atOnce, timed([&] { status = mgr.recalculate(plan); }));
        if (isError(status))
            return fail("recalculation at once");
        // The deferral ran out: the step writes the snapshot and wakes the worker.
        plan.requestRecalculate(true, true, false);
        nextSecond();
        mgr.timer_expired();
        const auto handedOver = Clock::now();
        snapshot = std::min(snapshot, timed([&] { status = mgr.recalculate(plan); }));
        if (isError(status) || !waitForResult(plan))
            return fail("background run");
        worker = std::min(worker, secondsSince(handedOver));
        const int count = plan.getRecalcCount();
        takeOver = std::min(takeOver, timed([&] { status = mgr.applyResults(plan); }));
        if (isError(status) || plan.getRecalcCount() != count + 1)
            return fail("taking over the result");
    }
    plan.stopBackgroundThread();
    std::printf("%d tasks, best of %d | recalculation at once %.0f ms (the reference) | "
                "GUI thread for a background run: snapshot %.1f ms = %.3fx, taking over the "
                "result %.1f ms = %.3fx | the worker's run %.0f ms = %.2fx\n",
        tasks, rounds, atOnce * 1e3, snapshot * 1e3, snapshot / atOnce, takeOver * 1e3,
        takeOver / atOnce, worker * 1e3, worker / atOnce);
    return 0;
}
