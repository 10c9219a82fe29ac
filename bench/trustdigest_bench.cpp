// Benchmark of what an edit costs beside the plan's size: a committed rename and an in-place change
// at 100,000 tasks against 1,000, the first in-place step on a task against a later one, a parent's
// value that commands read against a digest from scratch, and deep plans of references (open, one
// new entry, save) against the same trees without references; each printed as a ratio to its
// reference.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/base/ovscriptprompter.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace Omvari;

namespace {

// A plan that commits its set-up as after opening a file.
class OpenedPlan : public Diary
{
public:
    OpenedPlan() { setLoaded(true); }
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Agrees to run a received plan's scripts, as the user who opened it did,
// and counts the questions.
class AgreeingPrompter : public OVScriptPrompter
{
public:
    AgreeingPrompter() { install(this); }
    ~AgreeingPrompter() override { install(nullptr); }
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ++m_asked;
        return OVPrompter::Yes;
    }
    int m_asked = 0;
};

AgreeingPrompter& prompter()
{
    static AgreeingPrompter agreeing;
    return agreeing;
}

struct Taken
{
    double m_wall = 0;
    double m_processor = 0;
};

// A step's times over the iterations: the best, and the sum for the mean.
struct Figure
{
    Taken m_best { 1e9, 1e9 };
    Taken m_sum;
    int m_count = 0;

    Taken mean() const
    {
        return m_count == 0 ? m_best
                            : Taken { m_sum.m_wall / m_count, m_sum.m_processor / m_count };
    }
};

// A step's figure by the benchmark's name.
std::map<std::string, Figure>& figures()
{
    static std::map<std::string, Figure> taken;
    return taken;
}

void record(const std::string& name, const Taken& taken)
{
    Figure& figure = figures()[name];
    figure.m_best.m_wall = std::min(figure.m_best.m_wall, taken.m_wall);
    figure.m_best.m_processor = std::min(figure.m_best.m_processor, taken.m_processor);
    figure.m_sum.m_wall += taken.m_wall;
    figure.m_sum.m_processor += taken.m_processor;
    ++figure.m_count;
}

void note(benchmark::State& state, const std::string& name, const Taken& taken)
{
    record(name, taken);
    state.SetIterationTime(taken.m_wall);
}

template <class F> Taken timed(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double processor = threadSeconds();
    work();
    return Taken { std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        threadSeconds() - processor };
}

bool failed(benchmark::State& state, int status, const char* what)
{
    if (!isError(status))
        return false;
    state.SkipWithError(what);
    return true;
}

// --- A committed rename and an in-place change, by the plan's size ---------

// The scheduling workload of that many tasks, dressed (when given) before it
// is saved once as name, and opened as the application does.
std::unique_ptr<Diary> openedWorkload(int tasks, const std::string& name = std::string(),
    const std::function<void(Diary&)>& dress = nullptr)
{
    const std::string file = joinPath(folder().path().toStdString(),
        name.empty() ? "tasks" + std::to_string(tasks) + ".ovp" : name);
    if (!fileExists(file)) {
        OpenedPlan plan;
        ScheduleWorkload::buildPlan(plan, ScheduleWorkload::makeWorkload(tasks, 10));
        if (dress)
            dress(plan);
        plan.setFileName(file);
        plan.setBackupCount(0);
        if (isError(plan.saveDatabase(false, false)))
            return nullptr;
    }
    auto plan = std::make_unique<Diary>();
    if (isError(plan->openWritable(file, false, "", false, false, true, "", true)))
        return nullptr;
    plan->setBackupCount(0);
    return plan;
}

// A task's title changed and recorded as commit records it, again and again.
void measureTitleChanges(
    benchmark::State& state, const std::string& name, const std::function<int(Diary&)>& commit)
{
    const int tasks = static_cast<int>(state.range(0));
    std::unique_ptr<Diary> plan = openedWorkload(tasks);
    if (!plan || plan->getTopEntryCount() == 0)
        return state.SkipWithError("open");
    DiaryEntry* task = plan->getTopEntry(plan->getTopEntryCount() / 2)->getChild(0);
    int round = 0;
    for (auto _ : state) {
        int status = OVErrC_ok;
        const Taken seconds = timed([&] {
            task->getProps()->setTitle("Changed " + std::to_string(++round));
            task->markModified();
            status = commit(*plan);
        });
        if (failed(state, status, "commit"))
            return;
        note(state, name + " " + std::to_string(tasks), seconds);
    }
}

void BM_CommittedRename(benchmark::State& state)
{
    measureTitleChanges(
        state, "rename", [](Diary& plan) { return plan.commitTransaction("Rename"); });
}

void BM_InPlaceChange(benchmark::State& state)
{
    measureTitleChanges(state, "in place", [](Diary& plan) { return plan.commitInPlace(); });
}

// --- The first in-place step on a task, against a later one ---------------

// The title of a task changed and recorded in place.
int retitleInPlace(Diary& plan, DiaryEntry& task, const std::string& title)
{
    task.getProps()->setTitle(title);
    task.markModified();
    return plan.commitInPlace();
}

// Each round takes a task that no step of this run touched: its first step
// in place, then a second one on the same task.
void BM_FirstInPlaceStep(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    std::unique_ptr<Diary> plan = openedWorkload(tasks);
    if (!plan || plan->getTopEntryCount() < 2)
        return state.SkipWithError("open");
    const std::string size = std::to_string(tasks);
    int round = 0;
    for (auto _ : state) {
        ++round;
        DiaryEntry* task = plan->getTopEntry(round % plan->getTopEntryCount())->getChild(0);
        int first = OVErrC_ok;
        int later = OVErrC_ok;
        const Taken firstTaken = timed(
            [&] { first = retitleInPlace(*plan, *task, "First " + std::to_string(round)); });
        const Taken laterTaken = timed(
            [&] { later = retitleInPlace(*plan, *task, "Later " + std::to_string(round)); });
        if (failed(state, first, "first step") || failed(state, later, "later step"))
            return;
        record("first in place " + size, firstTaken);
        record("later in place " + size, laterTaken);
        state.SetIterationTime(firstTaken.m_wall + laterTaken.m_wall);
    }
}

// --- A parent's value that commands read, against a digest from scratch ----

// The scheduling workload of 100,000 tasks, whose 10,000 group parents each
// hold an Owner that the command of their first task reads.
std::unique_ptr<Diary> openedReaders()
{
    return openedWorkload(100000, "readers.ovp", [](Diary& plan) {
        for (int i = 0; i < plan.getTopEntryCount(); ++i) {
            DiaryEntry* group = plan.getTopEntry(i);
            if (group->getChildCount() == 0)
                continue;
            group->setVariable("Owner", "Owner " + std::to_string(i));
            group->getChild(0)->getCommand()->setCommandsText("echo $<Owner>");
        }
    });
}

// One group parent's Owner changed and committed, again and again; the
// digest made again after each, as a save makes it.
void BM_ReadValueChange(benchmark::State& state)
{
    std::unique_ptr<Diary> plan = openedReaders();
    if (!plan || plan->getTopEntryCount() == 0)
        return state.SkipWithError("open");
    DiaryEntry* group = plan->getTopEntry(plan->getTopEntryCount() / 2);
    int round = 0;
    for (auto _ : state) {
        int status = OVErrC_ok;
        std::string digest;
        const Taken seconds = timed([&] {
            group->setVariable("Owner", "Changed " + std::to_string(++round));
            status = plan->commitTransaction("Owner");
            digest = plan->scriptBearingDigest();
        });
        if (failed(state, status, "commit") || digest.empty())
            return;
        note(state, "read value change", seconds);
    }
}

void BM_DigestFromScratch(benchmark::State& state)
{
    std::unique_ptr<Diary> plan = openedReaders();
    if (!plan)
        return state.SkipWithError("open");
    for (auto _ : state) {
        std::string digest;
        const Taken seconds = timed([&] { digest = plan->scriptBearingDigest(true); });
        if (digest.empty())
            return state.SkipWithError("digest");
        note(state, "digest from scratch", seconds);
    }
}

// --- A deep plan of references against the same tree without --------------

constexpr int chainDepth = 999;
constexpr int leafCount = 3000;

// The command of the deep plans: ten variables that no entry holds (with
// references), or the same words without the reference marks.
std::string tenNamesCommand(bool references)
{
    std::string command = "echo";
    for (int i = 0; i < 10; ++i)
        command += references ? " $<R" + std::to_string(i) + ">" : " R" + std::to_string(i);
    return command;
}

// A chain of entries 999 deep, each with chainCommand, and under its deepest
// entry leaves entries with leafCommand, saved as file; empty when the save
// failed.  A file already there is taken as it is.
std::string chainPlanFile(const std::string& file, const std::string& chainCommand, int leaves,
    const std::string& leafCommand)
{
    if (fileExists(file))
        return file;
    OpenedPlan plan;
    DiaryEntry* parent = nullptr;
    for (int level = 0; level < chainDepth; ++level) {
        DiaryEntry* entry = nullptr;
        plan.createEntry(parent, std::string(), -1, &entry);
        entry->getProps()->setTitle("Level " + std::to_string(level));
        if (!chainCommand.empty())
            entry->getCommand()->setCommandsText(chainCommand);
        parent = entry;
    }
    for (int leaf = 0; leaf < leaves; ++leaf) {
        DiaryEntry* entry = nullptr;
        plan.createEntry(parent, std::string(), -1, &entry);
        entry->getProps()->setTitle("Leaf " + std::to_string(leaf));
        entry->getCommand()->setCommandsText(leafCommand);
    }
    plan.setFileName(file);
    plan.setBackupCount(0);
    if (isError(plan.saveDatabase(false, false)))
        return std::string();
    return file;
}

// A chain of entries 999 deep, and under its deepest entry 3,000 leaves whose
// command names ten variables (tenNamesCommand).
std::string deepPlanFile(bool references)
{
    return chainPlanFile(
        joinPath(folder().path().toStdString(), references ? "references.ovp" : "plain.ovp"),
        std::string(), leafCount, tenNamesCommand(references));
}

const char* kindName(bool references)
{
    return references ? "references" : "plain";
}

DiaryEntry* deepest(Diary& plan)
{
    DiaryEntry* entry = plan.getTopEntryCount() > 0 ? plan.getTopEntry(0) : nullptr;
    while (entry && entry->getChildCount() > 0 && entry->getChild(0)->getChildCount() > 0)
        entry = entry->getChild(0);
    return entry;
}

void BM_DeepOpen(benchmark::State& state)
{
    const bool references = state.range(0) != 0;
    const std::string file = deepPlanFile(references);
    for (auto _ : state) {
        Diary plan;
        int status = OVErrC_ok;
        const int asked = prompter().m_asked;
        const Taken seconds = timed(
            [&] { status = plan.openWritable(file, false, "", false, false, true, "", true); });
        if (failed(state, status, "open"))
            return;
        state.counters["questions"] = prompter().m_asked - asked;
        note(state, std::string("open ") + kindName(references), seconds);
        plan.close();
    }
}

bool openedDeep(benchmark::State& state, Diary& plan, bool references)
{
    const std::string file = deepPlanFile(references);
    if (failed(state, plan.openWritable(file, false, "", false, false, true, "", true), "open"))
        return false;
    plan.setBackupCount(0);
    return true;
}

// One new entry under parent, committed.
int addNewEntry(Diary& plan, DiaryEntry* parent)
{
    DiaryEntry* entry = nullptr;
    OV_CHECK(plan.createEntry(parent, std::string(), -1, &entry));
    entry->getProps()->setTitle("New entry");
    return plan.commitTransaction("New entry");
}

void BM_DeepNewEntry(benchmark::State& state)
{
    const bool references = state.range(0) != 0;
    Diary plan;
    if (!openedDeep(state, plan, references))
        return;
    DiaryEntry* parent = deepest(plan);
    for (auto _ : state) {
        int status = OVErrC_ok;
        const Taken seconds = timed([&] { status = addNewEntry(plan, parent); });
        if (failed(state, status, "new entry"))
            return;
        note(state, std::string("new entry ") + kindName(references), seconds);
    }
    plan.close();
}

// A chain of entries 999 deep whose every entry's command names ten
// variables (tenNamesCommand).
std::string readingChainFile(bool references)
{
    return chainPlanFile(joinPath(folder().path().toStdString(),
                             references ? "chain-references.ovp" : "chain-plain.ovp"),
        tenNamesCommand(references), 0, std::string());
}

// One new entry under the chain's deepest entry, committed, and the digest
// made again as a save makes it.
void BM_ChainNewEntry(benchmark::State& state)
{
    const bool references = state.range(0) != 0;
    Diary plan;
    const std::string file = readingChainFile(references);
    if (failed(state, plan.openWritable(file, false, "", false, false, true, "", true), "open"))
        return;
    plan.setBackupCount(0);
    DiaryEntry* parent = plan.getTopEntryCount() > 0 ? plan.getTopEntry(0) : nullptr;
    while (parent && parent->getChildCount() > 0)
        parent = parent->getChild(0);
    for (auto _ : state) {
        int status = OVErrC_ok;
        std::string digest;
        const Taken seconds = timed([&] {
            status = addNewEntry(plan, parent);
            digest = plan.scriptBearingDigest();
        });
        if (failed(state, status, "new entry") || digest.empty())
            return;
        note(state, std::string("chain new entry ") + kindName(references), seconds);
    }
    plan.close();
}

void BM_DeepSave(benchmark::State& state)
{
    const bool references = state.range(0) != 0;
    Diary plan;
    if (!openedDeep(state, plan, references))
        return;
    for (auto _ : state) {
        plan.getTopEntry(0)->markModified();
        int status = OVErrC_ok;
        const Taken seconds = timed([&] { status = plan.saveDatabase(false, false); });
        if (failed(state, status, "save"))
            return;
        note(state, std::string("save ") + kindName(references), seconds);
    }
    plan.close();
}

// The best times of measured and reference, or (means) their means.
void printRatio(const char* what, const std::string& measured, const std::string& reference,
    double within, bool means = false)
{
    const auto& taken = figures();
    const auto found = taken.find(measured);
    const auto base = taken.find(reference);
    if (found == taken.end() || base == taken.end())
        return;
    const Taken a = means ? found->second.mean() : found->second.m_best;
    const Taken b = means ? base->second.mean() : base->second.m_best;
    const double ratio = a.m_processor / b.m_processor;
    std::printf("%-40s processor %9.3f ms / %8.3f ms = %7.3fx (aim: within %gx)%s | clock "
                "%9.3f ms / %8.3f ms = %7.3fx\n",
        what, a.m_processor * 1e3, b.m_processor * 1e3, ratio, within,
        ratio <= within ? "" : " MISSED", a.m_wall * 1e3, b.m_wall * 1e3, a.m_wall / b.m_wall);
}

} // namespace

BENCHMARK(BM_CommittedRename)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceChange)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstInPlaceStep)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValueChange)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigestFromScratch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainNewEntry)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepOpen)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepNewEntry)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepSave)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    Diary::setProject(true);
    prompter();
    const int status = runBenchmarks(argc, argv);
    std::printf("\nBest of the iterations, as ratios to the reference in the same run (the "
                "processor time of the benchmark's thread, and the time on the clock):\n");
    printRatio("committed rename, 100,000 / 1,000 tasks", "rename 100000", "rename 1000", 3);
    printRatio("in-place change, 100,000 / 1,000 tasks", "in place 100000", "in place 1000", 3);
    std::printf("\nMeans of the iterations, as ratios in the same run:\n");
    printRatio("first / later in-place step, 10,000", "first in place 10000",
        "later in place 10000", 2, true);
    printRatio("first / later in-place step, 100,000", "first in place 100000",
        "later in place 100000", 2, true);
    printRatio(
        "in-place change, 100,000 / 1,000 tasks", "in place 100000", "in place 1000", 3, true);
    printRatio("committed rename, 100,000 / 1,000 tasks", "rename 100000", "rename 1000", 3, true);
    std::printf("\nBest of the iterations, continued:\n");
    printRatio("deep plan open, references / plain", "open references", "open plain", 2);
    printRatio("one new entry, references / plain", "new entry references", "new entry plain", 2);
    printRatio("save, references / plain", "save references", "save plain", 2);
    printRatio("a read value changed / digest from scratch", "read value change",
        "digest from scratch", 0.05);
    printRatio("chain of readers, one new entry, refs / plain", "chain new entry references",
        "chain new entry plain", 3);
    return status;
}
