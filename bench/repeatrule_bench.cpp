// Benchmark of applying a stored repeat rule to the previous occurrence, as each occurrence is
// built, and of the occurrences of many kept rules.
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Omvari;

namespace {

// The names in force, by the benchmark's first argument: the built-in names, or Finnish.
const char* const locales[] = { nullptr, "fi_FI" };
// The rules, by its second argument: as Make Repeat composes them, one written with Finnish
// names before rules were kept with the built-in ones, and rules in working days.
const char* const rules[]
    = { "+1 Year 30-Mar 10:00AM", "+1 Week Sat 10:00AM", "+1 Year 30-maalisk. 10:00AM",
          "+1 Workday", "+1 Day 09:00AM Workday", "+1 Week Mon 10:00AM FixedFor Night" };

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
BENCHMARK(BM_ApplyRule)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3, 4, 5 } });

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
BENCHMARK(BM_ApplyRuleWithUserNames)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3, 4, 5 } });

// The locales of the kept rules' benchmark, by its first argument.
const char* const keptLocales[] = { "en_US", "cs_CZ", "fi_FI" };
// The kept rules, by its second argument, each a task's start and due rule: a step of a working
// day, or the rules of the dialog on working days, plain and for a time type.
const std::vector<std::vector<const char*>> keptRules = { { "+1 Workday" },
    { "+1 Day 09:00AM Workday", "+2 Days 05:00PM Fixed", "+1 Week Mon 10:00AM WorkdayFor Work",
        "+1 Week Fri 04:00PM FixedFor Night" } };
constexpr int keptCount = 10000;

// The occurrences of 10,000 repeating tasks over a week, each by its kept rule, as a refresh
// builds them.
void BM_KeptRuleOccurrences(benchmark::State& state)
{
    useNames(keptLocales[state.range(0)]);
    const std::vector<const char*>& forms = keptRules[state.range(1)];
    const OVDate start(2026, 2, 2, 9, 0, 0, 0, OVZoneLocal);
    std::vector<RepeatRun> runs(keptCount);
    for (int i = 0; i < keptCount; ++i) {
        runs[i].startRule = runs[i].dueRule = forms[i % forms.size()];
        runs[i].range = OVDateSlot(start, OVDate::infinite());
    }
    const OVDateSlot first(start, start + OVDuration(8 * 3600));
    const OVDate horizon(2026, 2, 9, 0, 0, 0, 0, OVZoneLocal);
    std::size_t occurrences = 0;
    for (auto _ : state) {
        occurrences = 0;
        std::vector<OVDateSlot> out;
        for (const RepeatRun& run : runs) {
            out.clear();
            run.generate(first, horizon, out);
            occurrences += out.size();
        }
    }
    state.SetLabel(std::string(forms[0]) + ": " + std::to_string(occurrences) + " occurrences");
}
BENCHMARK(BM_KeptRuleOccurrences)
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
