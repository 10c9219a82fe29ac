// Benchmark of the database checker in the window's update cycle, on a generated plan (100,000
// tasks unless told otherwise) with one finding and never a clean check: the cycle's forced check
// with nothing changed, after one entry changed, and with nothing changed once the finding is
// mended, as ratios to a full check of the same plan (the user's own check) in the same process.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

using namespace Omvari;

namespace {

using Clock = std::chrono::steady_clock;

// The best of the rounds, each timed after its preparation; infinity when a
// check fails.
double bestOf(int rounds, const std::function<void()>& prepare, const std::function<int()>& work)
{
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        const auto start = Clock::now();
        if (isError(work()))
            return std::numeric_limits<double>::infinity();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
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
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    const int tasks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    Diary::setProject(true);
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    const ScheduleWorkload::Workload w
        = ScheduleWorkload::makeWorkload(tasks, std::max(10, tasks / 1000));
    if (isError(ScheduleWorkload::savePlan(w, file)))
        return fail("save");
    Diary plan;
    if (isError(plan.openWritable(file, false, "", false, false, true, "", true)))
        return fail("open");
    // The one finding, before the first check: a variable that the entry's spec does not declare.
    DiaryEntry* entry = plan.getTopEntry(0)->getChild(0);
    entry->setVariable("undeclared", "1");
    std::printf("%d tasks, %d objects; checker findings of the plan: %s\n", tasks,
        plan.getObjectCount(), ScheduleWorkload::checkerFindings(plan).c_str());

    OVDBChecker& checker = plan.getChecker();
    // The window's update runs this at every cycle.
    const auto cycle = [&checker] { return checker.runCheck(1, true); };
    const double full = bestOf(
        rounds, [&checker] { checker.reset(); }, cycle);
    const double standing = bestOf(rounds, nullptr, cycle);
    const double changed = bestOf(
        rounds, [entry] { entry->markModified(); }, cycle);
    if (checker.getItemCount() != 1)
        return fail("the finding standing through the cycles");
    // Mended: the variable removed; the next cycle finds the plan clean.
    if (isError(entry->removeVariable(entry->findVariableIndex("undeclared"))) || isError(cycle())
        || checker.getItemCount() != 0)
        return fail("the mend");
    const double clean = bestOf(rounds, nullptr, cycle);

    std::printf("best of %d | full check %.1f ms (the reference) | the cycle's check: one finding "
                "standing, no clean check since the open, and nothing changed %.4f ms = %.5fx "
                "(under 1 ms: %s), the same after one entry changed %.1f ms = %.2fx, the finding "
                "mended and nothing changed %.4f ms = %.5fx\n",
        rounds, full * 1e3, standing * 1e3, standing / full, standing < 1e-3 ? "yes" : "no",
        changed * 1e3, changed / full, clean * 1e3, clean / full);
    return 0;
}
