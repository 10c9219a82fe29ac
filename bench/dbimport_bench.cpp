// Import of another plan of 4,000 and 40,000 objects: the objects-per-second rate stays level when
// the renumbering is linear.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Omvari;

namespace {

// The text of a plan without a file holding count users.
std::string planText(int count)
{
    OVDatabase db("OmvariProject");
    db.openWritable(std::string(), false, std::string(), false, false, false, std::string(), true);
    for (int i = 0; i < count; ++i) {
        auto* user = new OVDBUser;
        // The index makes each name distinct, from "Resource 0" up to "Resource 3999" when count
        // is 4000.
        user->setName("Resource " + std::to_string(i));
        db.addObject(user, nullptr, std::string(), std::string(), -1, std::string());
    }
    std::string text;
    db.exportDatabase(std::string(), &text, false);
    db.close();
    return text;
}

// The text is exported once, ahead of the loop, and every iteration imports it into a newly opened
// database, so no import meets objects left by an earlier one.
void importPlan(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = planText(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<OVDatabase>("OmvariProject");
        db->openWritable(
            std::string(), false, std::string(), false, false, false, std::string(), true);
        state.ResumeTiming();
        if (isError(db->importDatabase(std::string(), &text)))
            state.SkipWithError("import failed");
        // Destroying the filled database grows with count, so it is done by hand while the clock
        // is stopped; left to the end of the scope, it would run after ResumeTiming and be
        // counted.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    // The library multiplies count by the iterations and divides by the measured time: 10 imports
    // of 4000 objects in 2 seconds give 20000 per second.
    state.counters["objects"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(importPlan)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
