// What the benchmark programs share: a parameter store of their own, their clocks, best times.
#pragma once

#include "tests/common/paramstorescope.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Settings over a file in a fresh temporary folder, as the application frame
// and the tests set them up; without a store, every settings lookup of the
// libraries prints an error dump between the figures.
class BenchParams
{
public:
    BenchParams()
        : m_scope(m_dir.filePath("bench.ini").toStdString())
    {
    }

private:
    QTemporaryDir m_dir;
    ParamStoreScope m_scope;
};

// The processor time of this thread: on a shared, busy machine it moves far
// less with the load than the time on the clock, and leaves out the waits
// for the disk that every write makes alike.
inline double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processor time of the whole process, the threads Qt starts included.
inline double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The best time of each run, in seconds, by its name, for the ratios a program prints at its end.
inline std::map<std::string, double>& bestSeconds()
{
    static std::map<std::string, double> taken;
    return taken;
}

// The reference of the date benchmarks: the universal-time fields of count instants through the
// C library, which nothing of the planner's changes; its processor time in seconds.
inline double libraryReferenceSeconds(int count)
{
    const double start = threadSeconds();
    long sum = 0;
    for (int i = 0; i < count; ++i) {
        const std::time_t instant = 1774220400 + static_cast<std::time_t>(i) * 613;
        std::tm fields {};
        gmtime_r(&instant, &fields);
        sum += fields.tm_hour;
    }
    benchmark::DoNotOptimize(sum);
    return threadSeconds() - start;
}

// A benchmark of widgets draws off screen unless its caller names a platform; call it before
// the application object is made.
inline void drawOffScreenUnlessAsked()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The benchmark program's main: its settings set up, then every benchmark run.
inline int runBenchmarks(int argc, char** argv)
{
    BenchParams params;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// This benchmark program run again in a process of its own for one size, so that its heap and
// its resident memory are its own: 0 when that run ended well.
inline int runSizeInChild(const char* self, int tasks)
{
    const std::string size = std::to_string(tasks);
    char* const args[] = { const_cast<char*>(self), const_cast<char*>(size.c_str()), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
        return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
