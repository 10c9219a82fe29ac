// Benchmarks of the plan file: load, full save and one partial commit, for plans of 10,000,
// 100,000 and 1,000,000 objects, each against a plain getline loop over the same file.
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>

// The highest point of the heap during a load lies above what the loaded
// plan keeps (the file's text is held in one buffer while the objects are
// made): operator new counts the bytes it hands out while a measurement
// asks, and keeps the highest count.
namespace {
std::atomic<bool> g_counting { false };
std::atomic<long long> g_counted { 0 }; // bytes handed out less bytes given back
std::atomic<long long> g_highest { 0 };
} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        const long long now = g_counted += static_cast<long long>(malloc_usable_size(block));
        long long highest = g_highest.load(std::memory_order_relaxed);
        while (now > highest && !g_highest.compare_exchange_weak(highest, now)) { }
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block && g_counting.load(std::memory_order_relaxed))
        g_counted -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
#endif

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

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The text of a plan of small users as the writer stores them; built as
// text, because a million additions through the edit steps would take
// longer than every measurement together.
std::string planText(int users)
{
    BenchDatabase db;
    std::ostringstream header;
    db.writeDatabaseStream(header, 0, false, std::string());
    std::string text = header.str();
    for (int i = 0; i < users; ++i) {
        const std::string id = std::to_string(i + 1);
        text += "@O:\n{OVDBUser\n!Name!Resource " + std::to_string(i) + "\n!D+I!" + id
            + "\n!D+CT!000012000202024000000\n}\n";
    }
    return text;
}

// A plan file of that many users, written by the full save; made once per size.
const std::string& planFile(int users)
{
    static std::map<int, std::string> files;
    std::string& file = files[users];
    if (!file.empty())
        return file;
    file = joinPath(benchDir().path().toStdString(), "plan" + std::to_string(users) + ".ovp");
    BenchDatabase db;
    std::istringstream in(planText(users));
    db.readDatabaseStream(in, false, false);
    db.setFileName(file);
    db.setBackupCount(0);
    db.saveDatabase(false, false);
    return file;
}

// The reference: reads the file line by line and splits each line at its
// first "!"; the best of five runs, in seconds.
double getlineSeconds(const std::string& file)
{
    static std::map<std::string, double> cache;
    if (cache.count(file))
        return cache[file];
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream in(file, std::ios::binary);
        std::string line;
        size_t parts = 0;
        while (std::getline(in, line)) {
            const size_t mark = line.find('!', 1);
            std::string tag = line.substr(0, mark);
            std::string value = mark == std::string::npos ? std::string() : line.substr(mark + 1);
            parts += tag.size() + value.size();
        }
        benchmark::DoNotOptimize(parts);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    cache[file] = best;
    return best;
}

// The best time of an iteration against the reference: the shared machine
// only ever makes a run slower.
void reportAgainstReference(benchmark::State& state, const std::string& file, double seconds)
{
    const auto bytes = static_cast<double>(readAll(file).size());
    const double reference = getlineSeconds(file);
    state.counters["MB/s"] = bytes / seconds / 1e6;
    state.counters["getline_MB/s"] = bytes / reference / 1e6;
    state.counters["x_getline"] = seconds / reference;
}

double secondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void getlineReference(benchmark::State& state)
{
    const std::string& file = planFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        size_t parts = 0;
        while (std::getline(in, line)) {
            const size_t mark = line.find('!', 1);
            parts += line.substr(0, mark).size();
            parts += mark == std::string::npos ? 0 : line.substr(mark + 1).size();
        }
        benchmark::DoNotOptimize(parts);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(readAll(file).size()));
}

void load(benchmark::State& state)
{
    const std::string& file = planFile(static_cast<int>(state.range(0)));
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            OVDatabase db("OmvariProject");
            std::ifstream in(file, std::ios::binary);
            if (isError(db.readDatabaseStream(in, false, false)))
                state.SkipWithError("load failed");
            best = std::min(best, secondsOf(start));
            state.PauseTiming(); // the objects are deleted outside the measurement
        }
        state.ResumeTiming();
    }
    reportAgainstReference(state, file, best);
}

void fullSave(benchmark::State& state)
{
    const std::string& file = planFile(static_cast<int>(state.range(0)));
    BenchDatabase db;
    {
        std::ifstream in(file, std::ios::binary);
        db.readDatabaseStream(in, false, false);
    }
    const std::string saved = file + ".saved.ovp";
    db.setFileName(saved);
    db.setBackupCount(0);
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (isError(db.saveDatabase(false, false)))
            state.SkipWithError("save failed");
        best = std::min(best, secondsOf(start));
    }
    reportAgainstReference(state, saved, best);
}

#if defined(__GLIBC__)
// The heap in use: the blocks of the arena and those mapped on their own
// (large blocks, as a big table's, are mapped or not depending on the
// thresholds and what the process freed before).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

// Heap in use by a loaded plan, per object.
void loadedMemory(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    const std::string& file = planFile(users);
    for (auto _ : state) {
#if defined(__GLIBC__)
        malloc_trim(0);
        const size_t before = heapInUse();
        g_counted = 0;
        g_highest = 0;
        g_counting = true;
        OVDatabase db("OmvariProject");
        std::ifstream in(file, std::ios::binary);
        db.readDatabaseStream(in, false, false);
        g_counting = false;
        const size_t after = heapInUse();
        // The part of the highest point that the loaded plan no longer holds.
        const long long passing = g_highest - g_counted;
        state.counters["bytes/object"] = static_cast<double>(after - before) / users;
        state.counters["peak_bytes/object"]
            = static_cast<double>(after - before + static_cast<size_t>(passing)) / users;
        state.counters["file_bytes/object"] = static_cast<double>(readAll(file).size()) / users;
#else
        state.SkipWithError("heap statistics need glibc");
#endif
    }
}

// One commit of one changed object: the text of the changes and the
// transaction recorded in the index, before the flush to disk.
void commitText(benchmark::State& state)
{
    const std::string& file = planFile(static_cast<int>(state.range(0)));
    BenchDatabase db;
    {
        std::ifstream in(file, std::ios::binary);
        db.readDatabaseStream(in, false, false);
    }
    db.setFileName(file + ".commit.ovp");
    int since = OVUpdateCounter::getGlobalCount(true);
    for (auto _ : state) {
        db.getObjectAt(1 + static_cast<int>(state.iterations() % 1000))->markModified();
        std::ostringstream out;
        if (isError(db.writeDatabaseStream(out, since, false, "Edit Entry")))
            state.SkipWithError("commit failed");
        since = OVUpdateCounter::getGlobalCount(true);
    }
}

// The same with the append to the partial-change file flushed to disk.
void commitToDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = std::make_unique<BenchDatabase>();
    db->setFileName(joinPath(dir.path().toStdString(), "plan.ovp"));
    for (int i = 0; i < state.range(0); ++i) {
        auto* user = new OVDBUser;
        user->setName("Resource " + std::to_string(i));
        db->addObject(user, nullptr, std::string(), std::string(), -1, std::string());
    }
    db->saveDatabase(false, false);
    for (auto _ : state) {
        db->getObjectAt(1 + static_cast<int>(state.iterations() % 1000))->markModified();
        if (isError(db->savePartial("Edit Entry")))
            state.SkipWithError("commit failed");
    }
}

} // namespace

BENCHMARK(getlineReference)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(load)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(fullSave)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(
    benchmark::kMillisecond);
BENCHMARK(loadedMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(commitText)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(commitToDisk)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // The heap keeps the pages it has: left to glibc's adaptive thresholds,
    // a run finds its memory mapped or not depending on what the run before
    // it freed last, and load times differ by a third from run to run.  So
    // every run measures the reading, not the system's first touch of fresh
    // pages (which a first load in a new process also pays).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // glibc's highest
#endif
    return runBenchmarks(argc, argv);
}
