// Query runs over many objects: one tag over 10,000 objects, two tags over 1,000 x 1,000.
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovqueryresult.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Omvari;

namespace {

// Times how long a parsed query takes to fill a result from a database of generated objects. Each
// benchmark builds its database and hands it to runQuery, which parses the text once and repeats
// only the fill inside the timed loop. The share of objects a condition keeps follows from the
// values fill gives n.
class BenchDatabase : public OVDatabase
{
public:
    BenchDatabase(int countA, int countB)
    {
        addContainer(&m_a);
        addContainer(&m_b);
        fill("A", countA);
        fill("B", countB);
    }

private:
    void fill(const std::string& tag, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* object = new OVDBObject();
            // n cycles through 0 to 9, so a count of 1,000 gives each value to 100 objects.
            object->addVariable(new OVVariable("n", std::to_string(i % 10), true));
            addObject(object, this, tag, "", -1, "");
        }
    }

    OVDBContainer<OVDBObject> m_a { "A" };
    OVDBContainer<OVDBObject> m_b { "B" };
};

void runQuery(benchmark::State& state, BenchDatabase& db, const std::string& text)
{
    OVQuery query;
    query.setText(text);
    query.parse(false);
    OVQueryResult result;
    result.setUseRowHeaders(false);
    for (auto _ : state) {
        query.fillResult(&db, result);
        benchmark::DoNotOptimize(result.getRowCount());
    }
    // Read after the loop, so it reports the last fill and costs no measured time.
    state.counters["rows"] = result.getRowCount();
}

void OneTag10k(benchmark::State& state)
{
    // With a count of 0 the loop in fill never runs, and B stays empty.
    BenchDatabase db(10000, 0);
    runQuery(state, db, "Condition: From=A, Value=n, Equal=3;\nField: Title=N, From=A, Value=n;");
}

void TwoTags1kBy1k(benchmark::State& state)
{
    BenchDatabase db(1000, 1000);
    // Equal=3 holds for 100 objects of A and Equal=7 for 100 of B: 10,000 of the 1,000,000 pairs
    // meet both.
    runQuery(state, db,
        "Condition: From=A, Value=n, Equal=3;\nCondition: From=A+B, Value=n, GreaterThan=0;\n"
        "Condition: From=B, Value=n, Equal=7;\nField: Title=N, From=B, Value=ID;");
}

} // namespace

BENCHMARK(OneTag10k)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoTags1kBy1k)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
