// Benchmark of File -> Open with a large plan open: a planner's plan of 10,000 or 100,000 tasks
// opened through the window while another of the same size is open, beside its open into a
// window with no plan and the close of the other, each in processor time as a ratio to a plain
// read of the file in the same process, and the heap's highest point; one process a size.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <string>

#include <malloc.h>

// The heap's highest point during a step: operator new counts the bytes it
// hands out and takes back while a measurement asks, by their usable size.
namespace {
std::atomic<bool> g_counting { false };
std::atomic<long long> g_live { 0 }; // bytes handed out less bytes given back
std::atomic<long long> g_highest { 0 };
} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    const long long now = g_live += static_cast<long long>(malloc_usable_size(block));
    if (g_counting.load(std::memory_order_relaxed)) {
        long long highest = g_highest.load(std::memory_order_relaxed);
        while (now > highest && !g_highest.compare_exchange_weak(highest, now)) { }
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block)
        g_live -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

using namespace Omvari;

namespace {

// Answers every question without a window: a close asked about takes
// Discard (the plan file stays as it was written), a box its first button.
class Answers : public OVQuestionsQt
{
public:
    Answers() { install(this); }
    ~Answers() override { install(nullptr); }
    std::string messageBox(const std::string& title, const OVQuestionText&, const std::string&,
        const std::string& spec1, const std::string&, const std::string&, const std::string&,
        const QIcon&, QWidget*) override
    {
        std::fprintf(stderr, "box: %s\n", title.c_str());
        return spec1;
    }
    int choose(QWidget*, QMessageBox::Icon, const QString&, const QString&, const Buttons&, int,
        int) override
    {
        return 1;
    }
};

double megabytes(long long bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

// A step's best processor time in seconds and the heap at its highest point
// in bytes, over the runs.
struct Step
{
    double seconds = 0;
    long long highest = 0;
};

template <class F> bool measure(Step& best, F&& work)
{
    malloc_trim(0);
    g_highest = g_live.load();
    g_counting = true;
    const double started = processorSeconds();
    const bool done = work();
    const double seconds = processorSeconds() - started;
    g_counting = false;
    if (best.seconds == 0 || seconds < best.seconds)
        best.seconds = seconds;
    best.highest = std::max(best.highest, g_highest.load());
    return done;
}

bool openThroughWindow(OVDBManagerQt& window, const std::string& file)
{
    OVDBLoadOptions options;
    options.closeCurrent = true;
    return window.loadFile(file, options) == OVErrC_ok;
}

int runOne(int tasks)
{
    const int resources = std::max(10, tasks / 1000);
    QTemporaryDir dir;
    const std::string first = joinPath(dir.path().toStdString(), "first.ovp");
    const std::string second = joinPath(dir.path().toStdString(), "second.ovp");
    Diary::setProject(true);
    const ScheduleWorkload::Workload workload = ScheduleWorkload::makeWorkload(tasks, resources);
    for (const std::string& file : { first, second }) {
        if (isError(ScheduleWorkload::savePlan(workload, file))) {
            std::fprintf(stderr, "the plan could not be made\n");
            return 1;
        }
    }
    const Answers answers;
    Diary plan;
    plan.setAutoSave(false);
    OVDBManagerQt window(&plan);
    Step read; // the reference: the plain read of the file into a plan of its own
    Step alone; // its open into a window with no plan
    Step closed; // the close of the first plan, as File -> Open closes it
    Step over; // File -> Open of it with the first plan open
    long long firstOpen = 0;
    for (int run = 0; run < 5; ++run) {
        const bool done = measure(read,
                              [&] {
                                  Diary fresh;
                                  std::ifstream in(second, std::ios::binary);
                                  return !isError(fresh.readDatabaseStream(in, false, false));
                              })
            && (!plan.isLoaded() || window.confirmClose() == OVErrC_ok)
            && measure(alone, [&] { return openThroughWindow(window, second); })
            && window.confirmClose() == OVErrC_ok && openThroughWindow(window, first)
            && measure(closed, [&] { return window.confirmClose() == OVErrC_ok; })
            && openThroughWindow(window, first);
        if (!done)
            return 1;
        firstOpen = g_live.load();
        if (!measure(over, [&] { return openThroughWindow(window, second); }))
            return 1;
    }
    // An open that closed the plan first would reach the higher of the two.
    const long long closedFirst = std::max(firstOpen, alone.highest);
    std::printf("%d tasks, the plain read %.2f s (the reference) | open into a window with no plan "
                "%.2fx | close of a plan of %d tasks %.2fx | File -> Open with that plan open "
                "%.2fx, %.2fx more than its close and the open alone | heap at the highest %.0f "
                "MB = %.2fx the higher of the plan open (%.0f MB) and the open alone (%.0f MB)\n",
        tasks, read.seconds, alone.seconds / read.seconds, tasks, closed.seconds / read.seconds,
        over.seconds / read.seconds, (over.seconds - closed.seconds - alone.seconds) / read.seconds,
        megabytes(over.highest), static_cast<double>(over.highest) / closedFirst,
        megabytes(firstOpen), megabytes(alone.highest));
    return window.confirmClose() == OVErrC_ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    BenchParams params;
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    if (argc > 1)
        return runOne(std::atoi(argv[1]));
    int status = 0;
    for (int size : { 10000, 100000 })
        status |= runSizeInChild(argv[0], size);
    return status;
}
