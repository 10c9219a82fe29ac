// Benchmarks of the plan-wide priority derivation over chains of dependent tasks.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// A plan of n tasks, each depending on the next, the first with priority 3;
// the ids ascend along the chain or descend.  The dependencies are expanded.
std::unique_ptr<Diary> chainPlan(int n, bool ascending, std::vector<DiaryEntry*>& chain)
{
    auto plan = std::make_unique<Diary>();
    for (int i = 0; i < n; ++i) {
        DiaryEntry* task = nullptr;
        plan->createEntry(nullptr, std::string(), -1, &task);
        task->setEntryType('T');
        chain.push_back(task);
    }
    if (!ascending)
        std::reverse(chain.begin(), chain.end());
    for (int i = 0; i + 1 < n; ++i)
        chain[static_cast<size_t>(i)]->getDepend()->addDepend(
            chain[static_cast<size_t>(i + 1)]->getId());
    chain.front()->getPriority()->setPriority(3);
    plan->expandDependencies();
    return plan;
}

void BM_DerivePriorities(benchmark::State& state)
{
    std::vector<DiaryEntry*> chain;
    auto plan = chainPlan(static_cast<int>(state.range(0)), state.range(1) != 0, chain);
    for (auto _ : state) {
        for (DiaryEntry* task : chain)
            task->getPriority()->resetCalculated();
        benchmark::DoNotOptimize(EntryPriority::derivePlan(*plan));
    }
}
BENCHMARK(BM_DerivePriorities)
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
