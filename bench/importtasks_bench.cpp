// Task import from CSV files of 2,000 and 20,000 rows into a plan holding as many tasks: the
// rows-per-second rate stays level when finding each row's task does not walk the plan; and
// 10,000 rows of dates, of entry fields and of typed variables, each value read and checked once;
// the typed variables' import as a ratio to the same rows into untyped variables.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/jobplan.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace Omvari;

namespace {

// Rows of the typed case: a variable of each type that reads its text; untyped, the same
// variables keep any text as it is.
void addTypedVariables(OVObjectSpec& spec, bool typed)
{
    const struct
    {
        const char* tag;
        int type;
        const char* param;
    } variables[] = {
        { "Hours", OVVarSpec::TypeFloat, "" },
        { "Count", OVVarSpec::TypeInt, "" },
        { "Review", OVVarSpec::TypeDate, "" },
        { "Effort", OVVarSpec::TypeDuration, "" },
        { "Stage", OVVarSpec::TypeChoice, "plan,build,test" },
    };
    for (const auto& t : variables)
        spec.addVarSpec(new OVVarSpec(t.tag, std::string(), false, false, false, false, false,
            typed ? t.type : OVVarSpec::TypeNone, typed ? t.param : ""));
}

// The variables of the typed case: none, typed, or the same untyped.
enum class Variables { None, Typed, Untyped };

// A plan with a "Job" spec keyed by "Code" under one "Project" entry that
// holds count jobs; the definition imports under the project.
bool buildPlan(Diary& plan, ImportTasks& definition, int count, Variables variables)
{
    int jobSpec = -1;
    DiaryEntry* folder = OvTest::openJobPlan(plan, jobSpec);
    if (!folder)
        return false;
    if (variables != Variables::None)
        addTypedVariables(*plan.getObjectSpec(jobSpec), variables == Variables::Typed);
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

// Imports the file of rows into a plan of tasks jobs, once per round.
void importFile(
    benchmark::State& state, const std::string& csv, int rows, int tasks, bool typed = false)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = std::make_unique<Diary>();
        ImportTasks definition;
        if (!buildPlan(*plan, definition, tasks, typed ? Variables::Typed : Variables::None))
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
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// A file of the header and count rows, the last task's first; row gives the
// values after the key of task i.
std::string writeFile(const QTemporaryDir& dir, const char* header, int count,
    const std::function<void(std::ostream&, int)>& row)
{
    const std::string csv = dir.filePath("tasks.csv").toStdString();
    std::ofstream out(csv, std::ios::binary);
    out << header << '\n';
    for (int i = count - 1; i >= 0; --i) {
        out << 'T' << i;
        row(out, i);
        out << '\n';
    }
    return csv;
}

// Each row updates one of the plan's tasks, the last one first.
void importRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv
        = writeFile(dir, "Code,Owner", count, [](std::ostream& out, int) { out << ",Kim"; });
    importFile(state, csv, count, count);
}

// The same with a date for each task: every value is read and checked once
// before the plan changes, and written without being read again.
void importDatedRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv = writeFile(dir, "Code,Owner,Due_Date", count,
        [](std::ostream& out, int i) { out << ",Kim," << 1 + i % 28 << "-Mar-2027"; });
    importFile(state, csv, count, count);
}

// Rows that write entry fields of every kind the form reads (text, length,
// dates, number, percentage): into as many tasks (argument 1) or into new
// ones the rows make (argument 0).
void importFieldRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv
        = writeFile(dir, "Code,Title,Duration,Start_After,Due_Date,Priority,Complete", count,
            [](std::ostream& out, int i) {
                out << ",Task " << i << ',' << 1 + i % 40 << "h," << 1 + i % 28 << "-Feb-2027,"
                    << 1 + i % 28 << "-Mar-2027," << i % 1000 << ',' << i % 101;
            });
    importFile(state, csv, count, state.range(1) ? count : 0);
}

// The file of the typed rows: a float, an int, a date, a duration and a choice each.
std::string writeTypedFile(const QTemporaryDir& dir, int count)
{
    return writeFile(
        dir, "Code,Hours,Count,Review,Effort,Stage", count, [](std::ostream& out, int i) {
            static const char* const stages[] = { "plan", "build", "test" };
            out << ',' << i % 50 << ".5," << i << ',' << 1 + i % 28 << "-Apr-2027," << 1 + i % 9
                << "d," << stages[i % 3];
        });
}

// Rows that write typed variables (float, int, date, duration, choice), into
// tasks or new ones as importFieldRows.
void importTypedRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string csv = writeTypedFile(dir, count);
    importFile(state, csv, count, state.range(1) ? count : 0, true);
}

// The process's processor time in seconds: on the shared machine, wall time
// measures the other jobs as much as this one.
// Processor seconds of one import of csv into a fresh plan of tasks jobs with the variables
// given; a failure stops the benchmark.
double timedImport(benchmark::State& state, const std::string& csv, int tasks, Variables variables)
{
    auto plan = std::make_unique<Diary>();
    ImportTasks definition;
    if (!buildPlan(*plan, definition, tasks, variables))
        state.SkipWithError("no plan");
    definition.setFile(csv);
    const double start = processorSeconds();
    if (isError(definition.run(*plan)))
        state.SkipWithError("import failed");
    return processorSeconds() - start;
}

// The typed rows into typed variables against the same rows into the same variables untyped
// (kept as written, read by nothing), in turn in one process: the counter "typed/plain" is
// what reading and keeping each typed value adds.
void typedAgainstPlain(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int tasks = state.range(1) ? count : 0;
    QTemporaryDir dir;
    const std::string csv = writeTypedFile(dir, count);
    double typed = 0;
    double plain = 0;
    for (auto _ : state) {
        typed += timedImport(state, csv, tasks, Variables::Typed);
        plain += timedImport(state, csv, tasks, Variables::Untyped);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["typed_ms"] = typed / rounds * 1000.0;
    state.counters["plain_ms"] = plain / rounds * 1000.0;
    state.counters["typed/plain"] = plain > 0 ? typed / plain : 0.0;
}

} // namespace

BENCHMARK(importRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(importDatedRows)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(importFieldRows)
    ->ArgNames({ "rows", "update" })
    ->Args({ 10000, 0 })
    ->Args({ 10000, 1 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(importTypedRows)
    ->ArgNames({ "rows", "update" })
    ->Args({ 10000, 0 })
    ->Args({ 10000, 1 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(typedAgainstPlain)
    ->ArgNames({ "rows", "update" })
    ->Args({ 10000, 0 })
    ->Args({ 10000, 1 })
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the figures are printed.
    OVError::instance()->setStream(nullptr, 5);
    return runBenchmarks(argc, argv);
}
