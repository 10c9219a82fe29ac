// Task import from CSV files of 2,000 and 20,000 rows into a plan holding as many tasks: the
// rows-per-second rate stays level when finding each row's task does not walk the plan; and
// 10,000 rows that each carry a date, which is read once.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/jobplan.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Omvari;

namespace {

// A plan with a "Job" spec keyed by "Code" under one "Project" entry that
// holds count jobs; the definition imports under the project.
bool buildPlan(Diary& plan, ImportTasks& definition, int count)
{
    int jobSpec = -1;
    DiaryEntry* folder = OvTest::openJobPlan(plan, jobSpec);
    if (!folder)
        return false;
    for (int i = 0; i < count; ++i) {
        DiaryEntry* task = nullptr;
        if (isError(plan.createEntry(folder, "E", jobSpec, &task)) || !task)
            return false;
        task->setVariable("Code", "T" + std::to_string(i), false);
    }
    definition.setEntry(folder->getId());
    definition.setSpec(jobSpec);
    definition.setPreClose(false);
    return !isError(plan.commitTransaction("Setup"));
}

// Imports the file of count rows into a plan of as many tasks, once per round.
void importFile(benchmark::State& state, const std::string& csv, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = std::make_unique<Diary>();
        ImportTasks definition;
        if (!buildPlan(*plan, definition, count))
            state.SkipWithError("no plan");
        definition.setFile(csv);
        state.ResumeTiming();
        if (isError(definition.run(*plan)))
            state.SkipWithError("import failed");
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// Each row updates one of the plan's tasks, the last one first.
void importRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv = dir.filePath("tasks.csv").toStdString();
    {
        std::ofstream out(csv, std::ios::binary);
        out << "Code,Owner\n";
        for (int i = count - 1; i >= 0; --i)
            out << 'T' << i << ",Kim\n";
    }
    importFile(state, csv, count);
}

// The same with a date for each task: every value is read and checked once
// before the plan changes, and written without being read again.
void importDatedRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv = dir.filePath("tasks.csv").toStdString();
    {
        std::ofstream out(csv, std::ios::binary);
        out << "Code,Owner,Due_Date\n";
        for (int i = count - 1; i >= 0; --i)
            out << 'T' << i << ",Kim," << 1 + i % 28 << "-Mar-2027\n";
    }
    importFile(state, csv, count);
}

} // namespace

BENCHMARK(importRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(importDatedRows)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the figures are printed.
    OVError::instance()->setStream(nullptr, 5);
    return runBenchmarks(argc, argv);
}
