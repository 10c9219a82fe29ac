// Benchmark of a planner's plan file: a generated plan of 10,000 and 100,000 tasks (ten resources
// per 10,000), its load beside a getline loop over the same file with the heap per entry, then the
// whole open, the first recalculation and the save, with the resident memory; one process a size.
// "planfile_bench N read" times only the load, for a profiler, and lists the heap blocks it keeps.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

// What a load keeps, block by block: operator new counts the blocks it
// hands out and takes back while a measurement asks, by their usable size.
namespace {
constexpr size_t sizeClasses = 64; // 16-byte steps; the last holds every larger block
std::atomic<bool> g_counting { false };
std::atomic<long long> g_calls { 0 }; // blocks handed out
std::array<std::atomic<long long>, sizeClasses> g_live {}; // handed out less given back

size_t sizeClassOf(void* block)
{
    return std::min(sizeClasses - 1, malloc_usable_size(block) / 16);
}
} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        ++g_calls;
        ++g_live[sizeClassOf(block)];
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block && g_counting.load(std::memory_order_relaxed))
        --g_live[sizeClassOf(block)];
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

using namespace Omvari;

namespace {

void startCounting()
{
    g_calls = 0;
    for (auto& live : g_live)
        live = 0;
    g_counting = true;
}

long long liveBlocks()
{
    long long blocks = 0;
    for (const auto& live : g_live)
        blocks += live;
    return blocks;
}

// The size classes of the blocks kept, the largest share first.
void printLiveBlocks(const char* step, int entries)
{
    std::vector<std::pair<long long, size_t>> shares;
    for (size_t i = 0; i < sizeClasses; ++i) {
        if (g_live[i] > 0)
            shares.emplace_back(g_live[i] * static_cast<long long>(i * 16), i);
    }
    std::sort(shares.rbegin(), shares.rend());
    std::printf("  blocks kept a entry by the %s, by usable size:", step);
    for (const auto& [bytes, index] : shares) {
        std::printf(" %s%zu: %.2f", index == sizeClasses - 1 ? ">=" : "", index * 16,
            static_cast<double>(g_live[index]) / entries);
    }
    std::printf("\n");
}

using Clock = std::chrono::steady_clock;

// The process's processor time in seconds: on a shared machine it moves less with the load
// than the time on the clock.
template <class F> double timed(F&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// "VmRSS" (now) or "VmHWM" (highest so far) of this process, in MB.
double residentMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    }
    return 0;
}

int countEntries(const DiaryEntry* entry)
{
    int count = 1;
    for (int i = 0; i < entry->getChildCount(); ++i)
        count += countEntries(entry->getChild(i));
    return count;
}

int countEntries(const Diary& plan)
{
    int count = 0;
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        count += countEntries(plan.getTopEntry(i));
    return count;
}

void countRecords(const DiaryEntry* entry, int* held)
{
    held[0] += entry->getTime()->hasRecord();
    held[1] += entry->getBaseline()->hasRecord();
    held[2] += entry->getRepeat()->hasRecord();
    held[3] += entry->getPriority()->hasRecord();
    held[4] += entry->getSpent()->hasRecord();
    held[5] += entry->getPlan()->hasRecord();
    held[6] += entry->getDepend()->hasRecord();
    held[7] += entry->getCommand()->hasRecord();
    for (int i = 0; i < entry->getChildCount(); ++i)
        countRecords(entry->getChild(i), held);
}

void printRecords(const char* when, const Diary& plan)
{
    int held[8] = {};
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        countRecords(plan.getTopEntry(i), held);
    std::printf("  records after the %s: time %d, baseline %d, repeat %d, priority %d, spent %d, "
                "plan %d, dependencies %d, command %d\n",
        when, held[0], held[1], held[2], held[3], held[4], held[5], held[6], held[7]);
}

// The reference: the file read line by line, each line split at its first "!"; best of three.
double getlineSeconds(const std::string& file)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        size_t parts = 0;
        best = std::min(best, timed([&] {
            std::ifstream in(file, std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                const size_t mark = line.find('!', 1);
                parts += line.substr(0, mark).size();
                parts += mark == std::string::npos ? 0 : line.substr(mark + 1).size();
            }
        }));
        if (parts == 0)
            return -1;
    }
    return best;
}

int fail(const char* what)
{
    std::fprintf(stderr, "%s failed\n", what);
    return 1;
}

int runOne(int tasks, bool readOnly)
{
    const int resources = std::max(10, tasks / 1000);
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    Diary::setProject(true);
    if (isError(ScheduleWorkload::savePlan(ScheduleWorkload::makeWorkload(tasks, resources), file)))
        return fail("first save");
    malloc_trim(0);
    const double megabytes
        = static_cast<double>(std::ifstream(file, std::ios::binary | std::ios::ate).tellg()) / 1e6;
    const double reference = getlineSeconds(file);

    // The plain read of the file, and what the entries it made keep on the heap.
    double load = 1e9;
    double perEntry = 0;
    int entries = 0;
    long long calls = 0;
    long long kept = 0;
    for (int run = 0; run < (readOnly ? 10 : 3); ++run) {
        malloc_trim(0);
        const size_t before = heapInUse();
        Diary plan;
        std::ifstream in(file, std::ios::binary);
        int status = OVErrC_ok;
        startCounting();
        load = std::min(load, timed([&] { status = plan.readDatabaseStream(in, false, false); }));
        g_counting = false;
        if (isError(status))
            return fail("load");
        entries = countEntries(plan);
        if (run == 0)
            printRecords("read", plan);
        perEntry = static_cast<double>(heapInUse() - before) / entries;
        calls = g_calls;
        kept = liveBlocks();
        if (readOnly && run == 0)
            printLiveBlocks("read", entries);
    }
    std::printf("%d tasks, %d resources, %d entries, %.1f MB file | getline %.0f ms, %.0f MB/s "
                "(the reference) | load %.0f ms, %.0f MB/s = %.2fx | heap %.0f bytes per entry, "
                "%.1f blocks kept of %.1f made\n",
        tasks, resources, entries, megabytes, reference * 1e3, megabytes / reference, load * 1e3,
        megabytes / load, load / reference, perEntry, static_cast<double>(kept) / entries,
        static_cast<double>(calls) / entries);
    if (readOnly)
        return 0;

    // As the application: open (read, companion files, set-up), recalculate, save.
    malloc_trim(0);
    const double before = residentMegabytes("VmRSS");
    const size_t heapBefore = heapInUse();
    Diary plan;
    int status = OVErrC_ok;
    startCounting();
    const double openStarted = processorSeconds();
    const double open
        = timed([&] { status = plan.openWritable(file, false, "", false, false, true, "", true); });
    const double openProcessor = processorSeconds() - openStarted;
    g_counting = false;
    if (isError(status))
        return fail("open");
    printLiveBlocks("open", entries);
    plan.setBackupCount(0);
    const double opened = residentMegabytes("VmRSS");
    const double openedPerEntry = static_cast<double>(heapInUse() - heapBefore) / entries;
    printRecords("open", plan);
    plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    const double recalculationStarted = processorSeconds();
    const double recalculation = timed([&] { status = plan.recalculateStep(); });
    const double recalculationProcessor = processorSeconds() - recalculationStarted;
    if (isError(status))
        return fail("recalculation");
    const double recalculated = residentMegabytes("VmRSS");
    printRecords("recalculation", plan);
    std::printf(
        "  checker findings of the plan: %s\n", ScheduleWorkload::checkerFindings(plan).c_str());
    plan.getTopEntry(0)->markModified();
    const double saveStarted = processorSeconds();
    const double save = timed([&] { status = plan.saveDatabase(false, false); });
    const double saveProcessor = processorSeconds() - saveStarted;
    if (isError(status))
        return fail("save");
    // The next change saved as the automatic save saves it: the plan's file
    // is then the one the save before wrote.
    plan.getTopEntry(0)->markModified();
    const double autoSaveStarted = processorSeconds();
    const double autoSave = timed([&] { status = plan.saveDatabase(true, false); });
    const double autoSaveProcessor = processorSeconds() - autoSaveStarted;
    if (isError(status))
        return fail("automatic save");
    std::printf("  open %.2f s = %.1fx getline (processor %.2f s), heap %.0f bytes per entry "
                "opened | first recalculation %.2f s (processor %.2f s) | save %.2f s (processor "
                "%.2f s), the next as the automatic save %.2f s (processor %.2f s) | resident "
                "%.0f MB before, %.0f opened, %.0f recalculated, %.0f at the highest\n",
        open, open / reference, openProcessor, openedPerEntry, recalculation,
        recalculationProcessor, save, saveProcessor, autoSave, autoSaveProcessor, before, opened,
        recalculated, residentMegabytes("VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    if (argc > 1)
        return runOne(std::atoi(argv[1]), argc > 2 && std::strcmp(argv[2], "read") == 0);
    int status = 0;
    for (int size : { 10000, 100000 })
        status |= runSizeInChild(argv[0], size);
    return status;
}
