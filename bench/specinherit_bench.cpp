// Resolving the specs of a plan where many specs inherit one wide spec, at a tenth and at the
// full size of a 517 KB plan: the bound on inherited definitions keeps the time from growing
// with the specs' count times the base's width.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Omvari;

namespace {

// width variables in one spec, heirs specs inheriting it: about 517 KB of
// text at 10,000 and 3,500.
std::unique_ptr<OVDatabase> widePlan(int width, int heirs)
{
    auto db = std::make_unique<OVDatabase>("OmvariProject");
    db->openWritable(std::string(), false, std::string(), false, false, false, std::string(), true);
    std::string text;
    for (int i = 0; i < width; ++i)
        text += "$<W" + std::to_string(i) + "> = init(\"x\");\n";
    auto* wide = new OVObjectSpec("Wide");
    wide->setText(text);
    db->addObjectSpec(wide);
    for (int i = 0; i < heirs; ++i) {
        auto* heir = new OVObjectSpec("H" + std::to_string(i));
        heir->setText("inherits Wide;\n");
        db->addObjectSpec(heir);
    }
    return db;
}

void resolveWidePlan(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int heirs = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<OVDatabase> db = widePlan(width, heirs);
        state.ResumeTiming();
        try {
            db->resolveAllSpecs(true);
        } catch (const OVErrDetails&) {
        }
        state.PauseTiming();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        db.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(resolveWidePlan)
    ->Args({ 1000, 350 })
    ->Args({ 10000, 3500 })
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The largest run is refused by the inheritance bound on purpose; its
    // message would stand between the figures.
    OVError::instance()->setStream(nullptr, 5);
    return runBenchmarks(argc, argv);
}
