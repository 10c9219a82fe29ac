// Benchmark of reading back the date a date field shows, with the built-in and the system's names.
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

#include <QLocale>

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

} // namespace

BENCHMARK_MAIN();
