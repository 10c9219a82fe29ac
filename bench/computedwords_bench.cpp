// Benchmark of a held-back task's details and of the commands question on a plan of 10,000 tasks,
// 1,000 of them with a command line, whose words are computed by "$=(" parts or written plainly,
// printed as the ratio of the computed plan's time to the plain one's.
#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/base/ovprompter.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>

using namespace Omvari;

namespace {

constexpr int taskCount = 10000;
constexpr int commandTasks = 1000; // every tenth task holds a command line

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Refuses the plan's commands, counting the questions.
class RefusingPrompter : public OVPrompter
{
public:
    int promptList(const std::string&, const OVQuestionText&, int, int, int) override
    {
        ++m_asked;
        return No;
    }
    int m_asked = 0;
};

// Starts no program.
class QuietMgr : public DiaryActionMgr
{
public:
    using DiaryActionMgr::DiaryActionMgr;
    int runProgram(const std::string&, const std::vector<std::string>&) override
    {
        return OVErrC_ok;
    }
};

// A plan of taskCount tasks, every tenth with a command line, its commands
// refused once, as the user did, so that the first task's line is held back.
struct Plan
{
    Diary plan;
    int held = -1; // the task whose line is held back
    int other = -1; // a task without commands, whose title a change touches
    int lineTask = -1; // another task with a command line, whose title a change touches
    ~Plan() { plan.close(); }
};

std::unique_ptr<Plan> makePlan(bool computed)
{
    auto made = std::make_unique<Plan>();
    Diary& plan = made->plan;
    const std::string file
        = joinPath(folder().path().toStdString(), computed ? "computed.ovp" : "plain.ovp");
    if (isError(plan.openWritable(file, true, "", false, false, false, "", true)))
        return nullptr;
    plan.setBackupCount(0);
    for (int i = 0; i < taskCount; ++i) {
        DiaryEntry* entry = nullptr;
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)))
            return nullptr;
        entry->getProps()->setTitle("Task " + std::to_string(i));
        if (i % (taskCount / commandTasks) == 0) {
            const std::string n = std::to_string(i);
            entry->getCommand()->setCommandsText(computed
                    ? "report --task=$=(String(" + n + "*2)) --id t" + n
                    : "report --task=" + std::to_string(2 * i) + " --id t" + n);
            if (made->held < 0)
                made->held = entry->getId();
            else if (made->lineTask < 0)
                made->lineTask = entry->getId();
        } else if (made->other < 0) {
            made->other = entry->getId();
        }
    }
    if (isError(plan.commitTransaction("Tasks")))
        return nullptr;
    RefusingPrompter prompter;
    QuietMgr mgr(&plan);
    if (isError(mgr.doNamedAction(&prompter, "", made->held, "CommandRunAll", "", "", "", ""))
        || prompter.m_asked != 1)
        return nullptr;
    return made;
}

// Closed before the settings they were made with go.
std::map<bool, std::unique_ptr<Plan>>& plans()
{
    static std::map<bool, std::unique_ptr<Plan>> made;
    return made;
}

Plan* planOf(bool computed)
{
    auto& plans = ::plans();
    auto found = plans.find(computed);
    if (found == plans.end())
        found = plans.emplace(computed, makePlan(computed)).first;
    return found->second.get();
}

// The best time of the iterations, by what was measured and whether the words are computed.
std::map<std::pair<std::string, bool>, double>& best()
{
    static std::map<std::pair<std::string, bool>, double> figures;
    return figures;
}

void note(const std::string& what, bool computed, double seconds)
{
    double& figure = best().emplace(std::make_pair(what, computed), 1e9).first->second;
    figure = std::min(figure, seconds);
}

// The held-back task's details, shown again with nothing changed.
void BM_Details(benchmark::State& state)
{
    const bool computed = state.range(0) != 0;
    Plan* made = planOf(computed);
    if (!made)
        return state.SkipWithError("plan");
    heldBackCommands(made->plan, *made->plan.getEntry(made->held));
    const long long evaluations = OVDBScriptCache::evaluationCount();
    for (auto _ : state) {
        const double start = threadSeconds();
        const HeldBackCommands held
            = heldBackCommands(made->plan, *made->plan.getEntry(made->held));
        note("details", computed, threadSeconds() - start);
        if (held.commands.size() != 1)
            return state.SkipWithError("not held back");
    }
    state.counters["evaluations"]
        = static_cast<double>(OVDBScriptCache::evaluationCount() - evaluations);
}

// The details after a change of another task's title: the kept lines are gathered again.
void BM_DetailsAfterAChange(benchmark::State& state)
{
    const bool computed = state.range(0) != 0;
    Plan* made = planOf(computed);
    if (!made)
        return state.SkipWithError("plan");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        made->plan.getEntry(made->other)
            ->getProps()
            ->setTitle("Renamed " + std::to_string(++round));
        if (isError(made->plan.commitTransaction("Title")))
            return state.SkipWithError("commit");
        state.ResumeTiming();
        const double start = threadSeconds();
        heldBackCommands(made->plan, *made->plan.getEntry(made->held));
        note("details after a change", computed, threadSeconds() - start);
    }
}

// What changes the plan elsewhere before the details are shown again: the
// title of another task that holds a line, whose words do not read it; the
// undo of that change; or a recalculation.
enum class Elsewhere { lineTask, undo, recalculation };

bool changeElsewhere(Plan& made, Elsewhere kind, int round)
{
    Diary& plan = made.plan;
    if (kind == Elsewhere::recalculation)
        return !isError(plan.recalculateAll()) && !isError(plan.recalculateStep());
    made.plan.getEntry(made.lineTask)->getProps()->setTitle("Renamed " + std::to_string(round));
    if (isError(plan.commitTransaction("Title")))
        return false;
    return kind != Elsewhere::undo || !isError(plan.undo());
}

const char* elsewhereName(Elsewhere kind)
{
    switch (kind) {
    case Elsewhere::lineTask:
        return "details after a change elsewhere";
    case Elsewhere::undo:
        return "details after an undo";
    case Elsewhere::recalculation:
        return "details after a recalculation";
    }
    return "";
}

// The details after a change elsewhere in the plan: only the values are filled in again.
void BM_DetailsAfterAChangeElsewhere(benchmark::State& state)
{
    const bool computed = state.range(0) != 0;
    const auto kind = static_cast<Elsewhere>(state.range(1));
    Plan* made = planOf(computed);
    if (!made)
        return state.SkipWithError("plan");
    heldBackCommands(made->plan, *made->plan.getEntry(made->held));
    const long long evaluations = OVDBScriptCache::evaluationCount();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!changeElsewhere(*made, kind, ++round))
            return state.SkipWithError("change");
        state.ResumeTiming();
        const double start = threadSeconds();
        heldBackCommands(made->plan, *made->plan.getEntry(made->held));
        note(elsewhereName(kind), computed, threadSeconds() - start);
    }
    state.counters["evaluations"]
        = static_cast<double>(OVDBScriptCache::evaluationCount() - evaluations);
}

// The commands question of the held-back task's Run All Commands, answered No.
void BM_Question(benchmark::State& state)
{
    const bool computed = state.range(0) != 0;
    Plan* made = planOf(computed);
    if (!made)
        return state.SkipWithError("plan");
    RefusingPrompter prompter;
    QuietMgr mgr(&made->plan);
    for (auto _ : state) {
        const double start = threadSeconds();
        const int status
            = mgr.doNamedAction(&prompter, "", made->held, "CommandRunAll", "", "", "", "");
        note("question", computed, threadSeconds() - start);
        if (isError(status))
            return state.SkipWithError("question");
    }
    state.counters["questions"] = prompter.m_asked;
}

void printRatio(const std::string& what)
{
    const auto computed = best().find({ what, true });
    const auto plain = best().find({ what, false });
    if (computed == best().end() || plain == best().end())
        return;
    const double ratio = computed->second / plain->second;
    std::printf("%-34s computed / plain words: %9.3f ms / %9.3f ms = %7.2fx\n", what.c_str(),
        computed->second * 1e3, plain->second * 1e3, ratio);
}

} // namespace

BENCHMARK(BM_Details)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Question)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsAfterAChange)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsAfterAChangeElsewhere)
    ->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    Diary::setProject(true);
    // The "$=(" parts run on script engines, which need the application object.
    QCoreApplication application(argc, argv);
    {
        BenchParams params;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        plans().clear();
    }
    std::printf("\nA plan of %d tasks, %d with a command line; best of the iterations, the "
                "processor time of the benchmark's thread, as ratios of the plan whose words are "
                "computed to the one whose words are written, in the same run:\n",
        taskCount, commandTasks);
    printRatio("details");
    printRatio("question");
    printRatio("details after a change");
    for (Elsewhere kind : { Elsewhere::lineTask, Elsewhere::undo, Elsewhere::recalculation })
        printRatio(elsewhereName(kind));
    return 0;
}
