// Benchmarks of the plan file: full save, load, and one partial commit, for plans of 10,000 and
// 100,000 objects.
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/ovdatabase.h"
#include "LibDatabase/db/ovdbuser.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

// A plan with a file and no open step: loaded for saving.
class BenchDatabase : public OVDatabase
{
public:
    BenchDatabase()
        : OVDatabase("OmvariProject")
    {
        setLoaded(true);
    }
};

std::unique_ptr<BenchDatabase> makePlan(const std::string& file, int users)
{
    auto db = std::make_unique<BenchDatabase>();
    db->setFileName(file);
    for (int i = 0; i < users; ++i) {
        auto* user = new OVDBUser;
        user->setName("Resource " + std::to_string(i));
        db->addObject(user, nullptr, std::string(), std::string(), -1, std::string());
    }
    return db;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void fullSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    auto db = makePlan(file, static_cast<int>(state.range(0)));
    db->setBackupCount(0);
    for (auto _ : state) {
        if (isError(db->saveDatabase(false, false)))
            state.SkipWithError("save failed");
    }
    const auto bytes = static_cast<int64_t>(readAll(file).size());
    state.SetBytesProcessed(state.iterations() * bytes);
    db->setBackupCount(5);
}

void load(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    makePlan(file, static_cast<int>(state.range(0)))->saveDatabase(false, false);
    const std::string text = readAll(file);
    for (auto _ : state) {
        OVDatabase db("OmvariProject");
        std::istringstream in(readAll(file));
        if (isError(db.readDatabaseStream(in, false, false)))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// One commit of one changed object: the text appended and the transaction
// recorded, without (first) and with (second) the flush to disk.
void commitText(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = makePlan(
        joinPath(dir.path().toStdString(), "plan.ovp"), static_cast<int>(state.range(0)));
    int since = OVUpdateCounter::getGlobalCount(true);
    for (auto _ : state) {
        db->getObjectAt(1 + static_cast<int>(state.iterations() % 1000))->markModified();
        std::ostringstream out;
        if (isError(db->writeDatabaseStream(out, since, false, "Edit Entry")))
            state.SkipWithError("commit failed");
        since = OVUpdateCounter::getGlobalCount(true);
    }
}

void commitToDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = makePlan(
        joinPath(dir.path().toStdString(), "plan.ovp"), static_cast<int>(state.range(0)));
    db->saveDatabase(false, false);
    for (auto _ : state) {
        db->getObjectAt(1 + static_cast<int>(state.iterations() % 1000))->markModified();
        if (isError(db->savePartial("Edit Entry")))
            state.SkipWithError("commit failed");
    }
}

} // namespace

BENCHMARK(fullSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(commitText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(commitToDisk)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
