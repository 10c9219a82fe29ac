// Benchmark of applying a stored repeat rule to the previous occurrence, as each occurrence is
// built.
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

#include <QLocale>

#include <benchmark/benchmark.h>

using namespace Omvari;

namespace {

// The names in force, by the benchmark's first argument: the built-in names, or Finnish.
const char* const locales[] = { nullptr, "fi_FI" };
// The rules, by its second argument: as Make Repeat composes them, and one written with Finnish
// names before rules were kept with the built-in ones.
const char* const rules[]
    = { "+1 Year 30-Mar 10:00AM", "+1 Week Sat 10:00AM", "+1 Year 30-maalisk. 10:00AM" };

void useNames(const char* name)
{
    OVClock::setFixed(std::int64_t(1710321300) * 1000000);
    QLocale::setDefault(name ? QLocale(QString::fromLatin1(name)) : QLocale::c());
    OVLocale& locale = OVLocale::instance();
    locale.setNames();
    locale.setDefaultLocale(!name);
}

// The rule applied as occurrences are built now: read with the names it was written with.
void BM_ApplyRule(benchmark::State& state)
{
    useNames(locales[state.range(0)]);
    const std::string rule = rules[state.range(1)];
    const OVDate base(2026, 2, 29, 10, 0, 0, 0, OVZoneLocal);
    RepeatRun run;
    state.SetLabel(rule + " -> " + run.apply(rule, base).format("%Y-%m-%d"));
    for (auto _ : state)
        benchmark::DoNotOptimize(run.apply(rule, base));
}
BENCHMARK(BM_ApplyRule)->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } });

// The rule applied as occurrences were built before: read with the user's names.
void BM_ApplyRuleWithUserNames(benchmark::State& state)
{
    useNames(locales[state.range(0)]);
    const std::string rule = rules[state.range(1)];
    const OVDate base(2026, 2, 29, 10, 0, 0, 0, OVZoneLocal);
    state.SetLabel(rule + " -> " + parseDate(rule, nullptr, &base).format("%Y-%m-%d"));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDate(rule, nullptr, &base));
}
BENCHMARK(BM_ApplyRuleWithUserNames)->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } });

} // namespace

BENCHMARK_MAIN();
