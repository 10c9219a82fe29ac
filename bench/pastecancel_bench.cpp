// Benchmark of taking back a paste that its editor cancelled, on a plan of 100,000 tasks: the
// paste's own take-back beside a read of the plan's committed state again, in the same process.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdbclipboard.h"
#include "LibDate/date/ovdate.h"
#include "bench/benchparams.h"
#include "bench/benchplan.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>

using namespace Omvari;

namespace {

constexpr int taskCount = 100000;

// The plan opened as the user opens it; a copy of its first task pasted under its second and
// taken back, by the paste's own take-back or (reread) by reading the committed state again.
// Only the take-back is timed.
void BM_CancelledPaste(benchmark::State& state, bool reread)
{
    Diary plan;
    if (!openPlanOf(state, plan, taskCount))
        return;
    OVDBClipboard clipboard(&plan);
    auto* copied = dynamic_cast<OVDBObject*>(plan.getTopEntry(0)->clone());
    if (!copied)
        return state.SkipWithError("copy");
    clipboard.getObjects().add(copied);
    const int parentId = plan.getTopEntry(1)->getId();
    const std::vector<OVSpecPlace> targets = clipboard.getPasteTargets(plan.getObject(parentId));
    if (targets.empty())
        return state.SkipWithError("targets");
    for (auto _ : state) {
        OVDBObject* parent = plan.getObject(parentId);
        if (!reread)
            plan.beginAdditions(parent);
        OVPtrArray<OVDBObject> pasted(false);
        if (isError(clipboard.paste(parent, pasted, targets.front().second, "Paste objects")))
            return state.SkipWithError("paste");
        const double start = threadSeconds();
        if (isError(reread ? plan.dropUncommittedChanges() : plan.takeBackAdditions()))
            return state.SkipWithError("take back");
        note(reread ? "reread" : "takeback", threadSeconds() - start);
    }
    plan.close();
}

} // namespace

BENCHMARK_CAPTURE(BM_CancelledPaste, reread, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CancelledPaste, takeback, false)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setUpPlanRun();
    QCoreApplication application(argc, argv);
    if (const int status = runBenchmarks(argc, argv))
        return status;
    const auto takeback = best().find("takeback");
    const auto reread = best().find("reread");
    if (takeback == best().end() || reread == best().end())
        return 1;
    std::printf("\nA plan of %d tasks; best of the iterations, the processor time of the "
                "benchmark's thread:\ntake-back %9.1f ms / reading the committed state again "
                "%9.1f ms = %6.3fx\n",
        taskCount, takeback->second * 1e3, reread->second * 1e3, takeback->second / reread->second);
    return 0;
}
