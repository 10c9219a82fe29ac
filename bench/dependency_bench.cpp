// Benchmarks of the dependency expansion and the date spread over chains of dependent tasks.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// A plan of n one-hour tasks, each waiting for the one before it; the ids
// ascend along the chain or descend.
std::unique_ptr<Diary> chainPlan(int n, bool ascending)
{
    auto plan = std::make_unique<Diary>();
    std::vector<DiaryEntry*> chain;
    for (int i = 0; i < n; ++i) {
        DiaryEntry* task = nullptr;
        plan->createEntry(nullptr, std::string(), -1, &task);
        task->setEntryType('T');
        task->getProps()->setTitle("t" + std::to_string(i));
        task->getTime()->setDuration(OVDuration(3600));
        chain.push_back(task);
    }
    // Tasks were created in chain order, so reversing the vector before linking makes the newest
    // task the head: with n = 3 the chain runs t2, t1, t0, and each task waits for one created
    // after it.
    if (!ascending)
        std::reverse(chain.begin(), chain.end());
    for (int i = 1; i < n; ++i)
        chain[i]->getDepend()->addDepend(chain[i - 1]->getId());
    // Only the head gets a start date here; the other tasks are tied to it through their
    // dependencies alone.
    chain.front()->getTime()->setStartAfter(OVDate(2026, 5, 0, 9, 0, 0, 0, 0));
    // A separate pass, so that the calculated values are set up after all links and the head's
    // start are in place.
    for (DiaryEntry* task : chain) {
        task->getTime()->calcProgress(true);
        task->getTime()->initCalculated(nullptr, *plan, std::string());
    }
    return plan;
}

// One plan serves all iterations, so building the chain is not timed, and each later pass expands
// a plan that has already been expanded.
void BM_ExpandChain(benchmark::State& state)
{
    auto plan = chainPlan(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(plan->expandDependencies());
}
BENCHMARK(BM_ExpandChain)
    ->Args({ 1000, 1 })
    ->Args({ 1000, 0 })
    ->Args({ 10000, 1 })
    ->Args({ 10000, 0 })
    ->Unit(benchmark::kMillisecond);

// The expansion runs once before the loop, which leaves only the date spread in the measured time;
// from the second iteration on, it works on a plan already spread.
void BM_SpreadChain(benchmark::State& state)
{
    auto plan = chainPlan(static_cast<int>(state.range(0)), state.range(1) != 0);
    plan->expandDependencies();
    for (auto _ : state)
        benchmark::DoNotOptimize(EntryTime::propagateDependencies(*plan));
}
BENCHMARK(BM_SpreadChain)
    ->Args({ 1000, 1 })
    ->Args({ 1000, 0 })
    ->Args({ 10000, 1 })
    ->Args({ 10000, 0 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
