// Benchmarks of date-set booking over a year of working days and of merging sets.
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

using namespace Omvari;

namespace {

// 09:00-17:00 universal time on every Monday to Friday of 2024 (1 January was
// a Monday), loaded the way resource calendars load availability.
OVDateSet workingYear()
{
    OVDateSet set;
    for (int day = 0; day < 366; ++day) {
        if (day % 7 >= 5)
            continue;
        set.addBulkSlot(
            OVDateSlot(OVDate(2024, 0, day, 9, 0, 0, 0, 0), OVDate(2024, 0, day, 17, 0, 0, 0, 0)),
            1);
    }
    set.commitBulk();
    return set;
}

// 1,000 requests of two hours, each booked forward from the start of the
// year into its own target, as the scheduler books task after task.
void BM_BookThousandRequests(benchmark::State& state)
{
    const OVDateSet year = workingYear();
    const OVDate from(2024, 0, 0, 0, 0, 0, 0, 0);
    const OVDuration request(2 * 3600);
    for (auto _ : state) {
        state.PauseTiming();
        OVDateSet free(year);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            OVDateSet target;
            benchmark::DoNotOptimize(free.allocate(target, request, from, OVDate(), false));
        }
    }
    state.counters["slots"] = year.size();
}
BENCHMARK(BM_BookThousandRequests)->Unit(benchmark::kMillisecond);

// Merging two interleaved sets of n slots each: linear in the number of slots.
void BM_Merge(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    OVDateSet odd;
    OVDateSet even;
    for (int i = 0; i < n; ++i) {
        const OVDate start(2024, 0, 0, 2 * i, 0, 0, 0, 0);
        even.addBulkSlot(OVDateSlot(start, start + OVDuration(3600)), 1);
        odd.addBulkSlot(OVDateSlot(start + OVDuration(3600), start + OVDuration(5400)), 2);
    }
    even.commitBulk();
    odd.commitBulk();
    for (auto _ : state) {
        state.PauseTiming();
        OVDateSet target(even);
        state.ResumeTiming();
        target.merge(odd);
        benchmark::DoNotOptimize(target.size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Merge)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
