// Benchmark of an Undo and a Redo of a step that a full save holds, on a plan of 100,000 tasks,
// beside a plain read of the same plan file in the same process as the reference.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"
#include "bench/benchplan.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace Omvari;

namespace {

constexpr int taskCount = 100000;

// The reference: the plan file read into a new plan.
void BM_ReadPlanFile(benchmark::State& state)
{
    const std::string& file = planFile(taskCount);
    if (file.empty())
        return state.SkipWithError("plan");
    for (auto _ : state) {
        Diary plan;
        std::ifstream in(file, std::ios::binary);
        const double start = threadSeconds();
        if (isError(plan.readDatabaseStream(in, false, false)))
            return state.SkipWithError("read");
        note("read", threadSeconds() - start);
    }
}

// The plan opened as the user opens it, with a step that a full save then
// wrote into the plan file: each Undo takes it back, each Redo brings it again.
void BM_UndoRedo(benchmark::State& state)
{
    Diary plan;
    if (!openPlanOf(state, plan, taskCount))
        return;
    plan.getTopEntry(0)->getProps()->setTitle("Renamed");
    if (isError(plan.commitTransaction("Edit Entry")) || isError(plan.saveDatabase(false, false)))
        return state.SkipWithError("step");
    for (auto _ : state) {
        double start = threadSeconds();
        if (isError(plan.undo()))
            return state.SkipWithError("undo");
        note("undo", threadSeconds() - start);
        start = threadSeconds();
        if (isError(plan.redo()))
            return state.SkipWithError("redo");
        note("redo", threadSeconds() - start);
    }
    plan.close();
}

void printRatio(const std::string& what)
{
    const auto found = best().find(what);
    const auto read = best().find("read");
    if (found == best().end() || read == best().end())
        return;
    std::printf("%-5s %9.1f ms / read of the plan file %9.1f ms = %6.2fx\n", what.c_str(),
        found->second * 1e3, read->second * 1e3, found->second / read->second);
}

} // namespace

BENCHMARK(BM_ReadPlanFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setUpPlanRun();
    QCoreApplication application(argc, argv);
    if (const int status = runBenchmarks(argc, argv))
        return status;
    std::printf("\nA plan of %d tasks; best of the iterations, the processor time of the "
                "benchmark's thread, as ratios to a plain read of the plan file in the same run:\n",
        taskCount);
    printRatio("undo");
    printRatio("redo");
    return 0;
}
