// Benchmarks of writing and reading stored objects in their text form, and of nested reading.
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// A small stored object of the usual shape: a few numbers and texts, and
// optionally children of its own class.
class Record : public OVObject
{
public:
    // A virtual call made in a constructor reaches the version of the class under construction, so
    // both constructors of Record call initClassId themselves.
    Record() { initClassId(); }
    // Written out by hand, so a new field must be added here too. m_child is left out of the list:
    // it first gets its own initialiser, then copyFrom fills it.
    Record(const Record& other)
        : OVObject(other)
        , m_id(other.m_id)
        , m_start(other.m_start)
        , m_rate(other.m_rate)
        , m_name(other.m_name)
        , m_comment(other.m_comment)
    {
        initClassId();
        m_child.copyFrom(other.m_child);
    }
    static int create(OVObject** out, const OVObject* source)
    {
        return createObjectOf<Record>(out, source, "Record");
    }
    void initClassId() override { identifyClass("Record", &create); }
    // One routine serves both directions, through in or out, so a field is named once for writing
    // and reading alike. Children recurse through m_child, and the base class comes last under its
    // own prefix.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override
    {
        OVSrlValue<int> id(&m_id);
        OV_CHECK(serialiseValue(in, out, prefix, "id", id));
        // The second argument repeats the initial value of m_start; change the two together.
        OVSrlValue<int> start(&m_start, -2);
        OV_CHECK(serialiseValue(in, out, prefix, "start", start));
        OVSrlValue<double> rate(&m_rate);
        OV_CHECK(serialiseValue(in, out, prefix, "rate", rate));
        OV_CHECK(serialiseString(in, out, prefix, "name", m_name, false));
        OV_CHECK(serialiseString(in, out, prefix, "comment", m_comment, true));
        OVSrlObjectArray<Record> child(&m_child, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "child", child));
        return OVObject::serialise(in, out, "OVObject", flags);
    }

    int m_id = 0;
    int m_start = -2;
    double m_rate = 0;
    std::string m_name;
    std::string m_comment;
    // Made with true so that the array owns its records: BM_ReadNested adds children made with new
    // and deletes none itself.
    OVPtrArray<Record> m_child { true };
};

// Built during static initialisation, so the class name is tied to its create function before a
// benchmark reads a Record back.
const OVObjectRegistrar recordRegistrar("Record", &Record::create);

constexpr int kObjects = 100000;

// The values depend on the index alone, so each run handles the same data. Record 1443 gets start
// 3, rate 180.375 and, as 1443 divides by 3, the comment of two lines; record 1441 gets start 1
// and an empty comment.
std::vector<std::unique_ptr<Record>> makeRecords(int count)
{
    std::vector<std::unique_ptr<Record>> records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        record->m_id = i;
        record->m_start = i % 1440;
        record->m_rate = i / 8.0;
        record->m_name = "Task " + std::to_string(i);
        record->m_comment = i % 3 ? "" : "line one\nline two";
        records.push_back(std::move(record));
    }
    return records;
}

void writeAll(const std::vector<std::unique_ptr<Record>>& records, std::ostream& out)
{
    for (const auto& record : records) {
        if (record->writeObject(out, 0) != OVErrC_ok)
            std::abort();
    }
}

// Reads to the end of the stream and returns the number of outermost objects; children are not
// counted. The end has a status of its own, apart from success, and any other status aborts the
// run.
int readAll(std::istream& in)
{
    int count = 0;
    for (;;) {
        OVObject* object = nullptr;
        const int status = createFromStream(in, &object, 0);
        // Takes the object before the status is looked at, so it is freed on every path. Freeing
        // it is part of the time measured.
        std::unique_ptr<OVObject> owner(object);
        if (status == OVErrC_okEndOfFile)
            return count;
        if (status != OVErrC_ok)
            std::abort();
        ++count;
    }
}

std::string benchFile()
{
    return (std::filesystem::temp_directory_path() / "objectio_bench.txt").string();
}

// Writing flushes every line, as the format requires: this is file-bound.
void BM_WriteFile(benchmark::State& state)
{
    const auto records = makeRecords(kObjects);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::ofstream out(benchFile(), std::ios::binary | std::ios::trunc);
        writeAll(records, out);
        // Closed before the size is asked for, as text still in the stream's buffer would be
        // missing from it.
        out.close();
        bytes += static_cast<int64_t>(std::filesystem::file_size(benchFile()));
    }
    state.SetBytesProcessed(bytes);
}

void BM_ReadFile(benchmark::State& state)
{
    {
        // The inner block ends the stream's life, so the file is complete before it is measured
        // and read.
        std::ofstream out(benchFile(), std::ios::binary | std::ios::trunc);
        writeAll(makeRecords(kObjects), out);
    }
    const auto size = static_cast<int64_t>(std::filesystem::file_size(benchFile()));
    for (auto _ : state) {
        std::ifstream in(benchFile(), std::ios::binary);
        // A reader that stopped early would otherwise pass for a fast one.
        if (readAll(in) != kObjects)
            std::abort();
    }
    state.SetBytesProcessed(size * state.iterations());
    std::remove(benchFile().c_str());
}

void BM_WriteMemory(benchmark::State& state)
{
    const auto records = makeRecords(kObjects);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        writeAll(records, out);
        // A new stream each pass keeps the count to one pass; str() copies the text within the
        // timed loop.
        bytes += static_cast<int64_t>(out.str().size());
    }
    state.SetBytesProcessed(bytes);
}

void BM_ReadMemory(benchmark::State& state)
{
    std::ostringstream out;
    writeAll(makeRecords(kObjects), out);
    const std::string text = out.str();
    for (auto _ : state) {
        std::istringstream in(text);
        if (readAll(in) != kObjects)
            std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// 10,000 objects in chains of the given depth: each block is read once per
// enclosing level, so the time grows linearly with the depth.
void BM_ReadNested(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    constexpr int kNestedObjects = 10000;
    std::ostringstream out;
    // The division drops a remainder: depth 128 gives 78 chains, 9,984 objects in all, while depth
    // 1 gives 10,000 records without children.
    for (int chain = 0; chain < kNestedObjects / depth; ++chain) {
        Record top;
        // Points at the deepest record so far, so each new child hangs below the one before.
        Record* level = &top;
        for (int i = 1; i < depth; ++i) {
            auto* child = new Record;
            child->m_id = i;
            level->m_child.add(child);
            level = child;
        }
        // Writing the top record writes its whole chain, which goes when top leaves scope.
        top.writeObject(out, 0);
    }
    const std::string text = out.str();
    for (auto _ : state) {
        std::istringstream in(text);
        // The count is not compared with kNestedObjects, as it is the number of chains.
        readAll(in);
    }
    state.SetComplexityN(depth);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

} // namespace

BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);
// Runs the depths 1, 2, 4 and so on to 128; the linear fit uses the depth given to SetComplexityN.
BENCHMARK(BM_ReadNested)
    ->RangeMultiplier(2)
    ->Range(1, 128)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
