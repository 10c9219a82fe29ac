// Benchmarks of reading schema texts and definition files: the time must grow
// linearly with the size of the body (checked up to 1 MB).
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovdbparser.h"
#include "LibDatabase/db/spec/ovdefinitionfile.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

// A body of every statement kind, with a new variable, child and script in
// each round, so that lookups grow with the body.
std::string statementBody(std::size_t size)
{
    std::string body;
    // The size is tested only before a round, so the last round is always finished and the body
    // ends on a whole statement, up to one round longer than asked; a size of 0 gives an empty
    // body.
    for (int i = 0; body.size() < size; ++i) {
        const std::string n = std::to_string(i);
        body += "# round " + n + "\n";
        body += "$<V" + n + "> = init(\"value " + n + "\");\n";
        // Here and in the constrain and private lines below, the variables named are those this
        // round has already declared, so the order of the lines matters.
        body += "$<V" + n + ":Sum> = eval(\"$<V" + n + "> + 1\");\n";
        body += "$<P" + n + "> = prompt();\n";
        body += "constrain $<P" + n + "> choice \"a,b,c\";\n";
        body += "private $<V" + n + ">, $<P" + n + ">;\n";
        body += "$[Kids" + n + "] = ${Kid=Other}[+];\n";
        body += "@Script run" + n + " @Shortcut F5 >\"\nx = " + n + ";\n\"<;\n";
    }
    return body;
}

// One variable whose value is a long run of adjacent texts that join into one.
std::string joinedTextBody(std::size_t size)
{
    std::string body = "$<Long> = init(";
    // Each piece adds 10 characters to the 15 of the opening: for 16384 the loop stops after 1637
    // pieces at 16385, and the closing makes 16388. The backslash is doubled so that the schema
    // text holds an escape and not a real line break.
    while (body.size() < size)
        body += "\"piece\\n\" ";
    return body + ");\n";
}

void compileBody(benchmark::State& state, const std::string& body)
{
    for (auto _ : state) {
        // A new spec in each iteration, so that no compile starts from an earlier one's result;
        // its construction and setText() are timed too.
        OVObjectSpec spec("Bench");
        spec.setText(body);
        // A body that fails to compile would give the time of an error path, so the whole run
        // stops.
        if (isError(spec.compile(nullptr)))
            std::abort();
        benchmark::DoNotOptimize(spec.getVarSpecCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    // The fit uses the body's real length, as the builders overshoot the size in range(0).
    state.SetComplexityN(static_cast<int64_t>(body.size()));
}

void BM_CompileStatements(benchmark::State& state)
{
    compileBody(state, statementBody(static_cast<std::size_t>(state.range(0))));
}
// Four sizes, each four times the last: 16384, 65536, 262144 and 1048576 bytes.
BENCHMARK(BM_CompileStatements)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CompileJoinedTexts(benchmark::State& state)
{
    compileBody(state, joinedTextBody(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_CompileJoinedTexts)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Takes each block by adding up its text's length only, so that the figure is for reading the file
// and not for applying its definitions.
class CountingReceiver : public OVDefinitionReceiver
{
public:
    int applySpecBlock(
        const std::string&, const std::string& text, const std::string&, int) override
    {
        m_bytes += text.size();
        return OVErrC_ok;
    }
    int applyQueryBlock(
        const std::string&, const std::string& text, const std::string&, int) override
    {
        m_bytes += text.size();
        return OVErrC_ok;
    }
    std::size_t m_bytes = 0;
};

void BM_ReadDefinitionFile(benchmark::State& state)
{
    // A quarter for each of the four blocks below, 4096 bytes each at 16384; the blocks' own
    // framing comes on top, so content.size() is what gets reported.
    const std::string body = statementBody(static_cast<std::size_t>(state.range(0)) / 4);
    std::ostringstream file;
    for (int i = 0; i < 4; ++i)
        OVDefinitionFile::writeBlock(
            file, OVDefinitionFile::SpecBlock, "S" + std::to_string(i), body);
    const std::string content = file.str();
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration needs a new one; the copy of the content
        // into it is timed.
        std::istringstream in(content);
        CountingReceiver receiver;
        if (isError(OVDefinitionFile::read(in, "bench.def", receiver)))
            std::abort();
        benchmark::DoNotOptimize(receiver.m_bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
    state.SetComplexityN(static_cast<int64_t>(content.size()));
}
BENCHMARK(BM_ReadDefinitionFile)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
