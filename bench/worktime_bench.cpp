// Benchmark of availability building: eighteen months for ten resources with 200 exceptions each,
// and the walk over the days on a machine whose clocks change.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

constexpr int resourceCount = 10;

// A plan with the time type "Work", a default calendar of a new project plan
// with twelve public holidays, and ten resources each on leave on 200 days
// (single days and short periods, spread over the eighteen months).
struct Plan
{
    Plan(int exceptionsPerResource)
    {
        auto* work = new TimeType();
        work->setName("Work");
        plan.addObject(work, &plan, "T", "", -1, "");
        ResourceCalendar& fallback = *plan.editCalendar();
        fallback.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, work);
        const int holiday = fallback.findDayTypeByName("Public Holiday")->getId();
        for (int h = 0; h < 12; ++h)
            addException(fallback, 17 + 45 * h, 1, holiday);
        for (int r = 0; r < resourceCount; ++r) {
            auto* resource = new Resource();
            ResourceCalendar& own = resource->editCalendar();
            own.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Resource, true, work);
            const int leave = own.findDayTypeByName("On Leave")->getId();
            for (int e = 0; e < exceptionsPerResource; ++e)
                addException(own, (e * 37 + r * 11) % 540, 1 + e % 3, leave);
            resources.emplace_back(resource);
        }
    }

    static void addException(ResourceCalendar& calendar, int day, int days, int dayType)
    {
        auto* entry = new ResourceCalEntry();
        const OVDate start(2026, 0, day, 0, 0, 0, 0, 0);
        entry->setDate(OVDateSlot(start, start + OVDuration(days, 0, 0)));
        entry->setDayType(dayType);
        calendar.addEntry(entry);
    }

    // What one recalculation does: every resource's availability, twice.
    void recalculate()
    {
        const OVDate from(2026, 0, 0, 0, 0, 0, 0, 0);
        const OVDate to(2027, 5, 29, 23, 0, 0, 0, 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& resource : resources)
                resource->calculateAvailability(from, to, plan.getCalendar(), &plan);
        }
    }

    Diary plan;
    std::vector<std::unique_ptr<Resource>> resources;
};

double secondsOf(Plan& plan)
{
    const auto start = std::chrono::steady_clock::now();
    plan.recalculate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The counter "vs_no_exceptions" compares with the same plan whose resources
// have no exceptions, measured in the same process.
void BM_EighteenMonthsTenResources(benchmark::State& state)
{
    Plan plan(200);
    Plan reference(0);
    const double referenceSeconds = secondsOf(reference);
    double total = 0;
    for (auto _ : state)
        total += secondsOf(plan);
    state.counters["vs_no_exceptions"] = total / state.iterations() / referenceSeconds;
    state.counters["ref_ms"] = referenceSeconds * 1000;
}
BENCHMARK(BM_EighteenMonthsTenResources)->Unit(benchmark::kMillisecond);

// Puts the process in a zone for a benchmark's life, the locale's defaults read again, and the
// zone preference at a code.
class MachineZone
{
public:
    MachineZone(const char* tz, int preference)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        m_hadOld = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        OVLocale::instance().setDefaults();
        OVLocale::instance().setTimeZone(preference);
    }
    ~MachineZone()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        OVLocale::instance().setDefaults();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

// The scheduler's availability walk in Berlin, on the machine's clock (argument 0) or on a fixed
// preference of GMT+01 (1): ten resources over eighteen months across three changes of the
// clocks, without exceptions, so that the walk's days and their zone lookups are what it costs.
// "vs_ref" compares with the library reference (benchparams.h) over sixteen instants a day walked.
void BM_AvailabilityWalkBerlin(benchmark::State& state)
{
    MachineZone berlin("CET-1CEST,M3.5.0,M10.5.0/3", state.range(0) == 0 ? OVZoneLocal : 7200);
    Plan plan(0);
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        plan.recalculate();
        seconds += threadSeconds() - start;
    }
    const double each = seconds / static_cast<double>(state.iterations());
    // Two passes over ten resources' 545 days.
    constexpr int daysWalked = 2 * resourceCount * 545;
    state.counters["cpu_ms"] = each * 1000;
    state.counters["vs_ref"] = each / libraryReferenceSeconds(daysWalked * 16);
}
BENCHMARK(BM_AvailabilityWalkBerlin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
