// Recalculation of 10,000 derived values whose texts did not change: no script engine is created.
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "bench/benchparams.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>

using namespace Omvari;

namespace {

// Objects each with a fixed base value and a value derived from it by an expression.
class BenchDatabase : public OVDatabase
{
public:
    explicit BenchDatabase(int count)
    {
        addContainer(&m_objects);
        for (int i = 0; i < count; ++i) {
            auto* object = new OVDBObject();
            object->addVariable(new OVVariable("Base", std::to_string(i % 100), true));
            OVVariable* total = object->addVariable(new OVVariable("Total"));
            total->setSpec("Total: $=($<Base> * 2 + 1)");
            total->setDerived(true);
            addObject(object, this, "O", "", -1, "");
        }
    }

private:
    OVDBContainer<OVDBObject> m_objects { "O" };
};

void UnchangedDerivedValues10k(benchmark::State& state)
{
    BenchDatabase db(10000);
    // The first recalculation fills every variable's cache.
    db.recalculate();
    const long long before = OVDBScriptCache::evaluationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.recalculate());
    state.counters["enginesCreated"]
        = benchmark::Counter(static_cast<double>(OVDBScriptCache::evaluationCount() - before));
    state.counters["derivedValues"] = 10000;
}

} // namespace

BENCHMARK(UnchangedDerivedValues10k)->Unit(benchmark::kMillisecond);

// The engines' watchdog timers need an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
