// Benchmarks of the texts of a date field: read back with the built-in and the system's names,
// and made in the shown and the stored form.
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

#include <QLocale>

#include <cstdlib>
#include <ctime>

#include <benchmark/benchmark.h>

using namespace Omvari;

namespace {

// The locale whose names are in force, by the benchmark's argument: the built-in names, French or
// Spanish (whose "mar" is Tuesday and March).
const char* const locales[] = { nullptr, "fr_FR", "es_ES" };

// One typed read of the text the Due field shows for 5 March 2040 14:00 under "mmm dd, yyyy".
void BM_ReadShownDate(benchmark::State& state)
{
    OVClock::setFixed(std::int64_t(1710321300) * 1000000);
    const char* name = locales[state.range(0)];
    QLocale::setDefault(name ? QLocale(QString::fromLatin1(name)) : QLocale::c());
    OVLocale& locale = OVLocale::instance();
    locale.setNames();
    locale.setDefaultLocale(!name);
    locale.setDateFormat(6);
    const OVDate date(2040, 2, 4, 14, 0, 0, 0, OVZoneLocal);
    const std::string text = date.format("");
    const bool readBack = OVDate::readTyped(text, nullptr, nullptr, nullptr) == date;
    state.SetLabel(text + (readBack ? "" : " (read as another date or refused)"));
    for (auto _ : state)
        benchmark::DoNotOptimize(OVDate::readTyped(text, nullptr, nullptr, nullptr));
}
BENCHMARK(BM_ReadShownDate)->DenseRange(0, 2);

// The forms a date field's text is made in: the locale's full form, as every view shows a date,
// and the stored form an edit is kept in.  A date of the machine's zone, on a machine in Berlin.
const char* const forms[] = { "", "%Y-%m-%d %H:%M:%S %z" };

void BM_FormatDate(benchmark::State& state)
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    OVLocale& locale = OVLocale::instance();
    locale.setDefaults();
    locale.setDefaultLocale(true);
    locale.setDateFormat(6);
    OVClock::setFixed(std::int64_t(1710321300) * 1000000);
    const OVDate date(2040, 2, 4, 14, 0, 0, 0, OVZoneLocal);
    const std::string format = forms[state.range(0)];
    state.SetLabel(date.format(format));
    for (auto _ : state)
        benchmark::DoNotOptimize(date.format(format));
}
BENCHMARK(BM_FormatDate)->DenseRange(0, 1);

} // namespace

BENCHMARK_MAIN();
