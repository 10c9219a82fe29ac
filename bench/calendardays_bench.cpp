// Benchmarks of the calendars' days: a month view's 43 days, a week of the Timesheet, and a day
// added to a date's fields, on a machine in Berlin in the month its clocks change.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Omvari;

namespace {

void inBerlin()
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    OVLocale::instance().setDefaults();
}

// A time of March 2026 on the machine's clock (day from 1).
OVDate march(int day, int hour)
{
    return OVDate(2026, 2, day - 1, hour, 0, 0, 0, OVZoneLocal);
}

// The month grid of March 2026: 43 days from Monday 23 February, less a second.
OVDateSlot marchGrid()
{
    return OVDateSlot(march(-5, 0), march(38, 0) - OVDuration(1));
}

// The 43 days of the month view made, as a move to another month makes them.
void BM_MonthDays(benchmark::State& state)
{
    inBerlin();
    OVCalendar calendar;
    for (auto _ : state) {
        OVCalendarQuery query(&calendar);
        query.setRange(marchGrid(), true);
        benchmark::DoNotOptimize(query.getSubQueryCount());
    }
}
BENCHMARK(BM_MonthDays);

// The same days filled from a calendar of 2,000 one-hour entries over the month, as the view
// refreshes after the move.
void BM_MonthView(benchmark::State& state)
{
    inBerlin();
    OVCalendar calendar;
    for (int i = 0; i < 2000; ++i) {
        const OVDate start = march(1 + i % 31, 8 + i % 10);
        calendar.addEntry(new OVCalendarEntry(i, -1, -1, -1, "", "entry", "",
            OVDateSlot(start, start + OVDuration(3600)), "", 3, 0, false));
    }
    for (auto _ : state) {
        OVCalendarQuery query(&calendar);
        query.setRange(marchGrid(), true);
        query.refresh();
        benchmark::DoNotOptimize(query.getResultCount());
    }
}
BENCHMARK(BM_MonthView)->Unit(benchmark::kMicrosecond);

// A week of the Timesheet across the change (Monday 23 to Sunday 29 March) for a user with 200
// tasks, each with an hour spent on every day of the week: the days made and the rows loaded.
void BM_TimesheetWeek(benchmark::State& state)
{
    inBerlin();
    Diary plan;
    auto* work = new TimeType();
    work->setName("Work");
    plan.addObject(work, &plan, "T", "", -1, "");
    plan.editCalendar()->createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, work);
    auto* user = new Resource();
    user->setName("Ann");
    plan.addObject(user, &plan, "R", "", -1, "");
    for (int t = 0; t < 200; ++t) {
        DiaryEntry* task = nullptr;
        plan.createEntry(nullptr, "", -1, &task);
        task->setEntryType('T');
        task->getProps()->setTitle("Task " + std::to_string(t));
        task->getProps()->setResource(user->getId());
        for (int day = 23; day <= 29; ++day)
            task->getSpent()->addSpent(march(day, 9 + t % 8), OVDuration(3600), user->getId());
    }
    Timesheet sheet;
    sheet.setUser(user->getId());
    for (auto _ : state) {
        sheet.setPeriod(march(23, 12), 7);
        sheet.load(plan);
        benchmark::DoNotOptimize(sheet.getRowCount());
    }
}
BENCHMARK(BM_TimesheetWeek)->Unit(benchmark::kMicrosecond);

// Every hour of the week of the change, on the machine's clock.
std::vector<OVDate> hoursOfTheWeek()
{
    std::vector<OVDate> dates;
    for (int hour = 0; hour < 7 * 24; ++hour)
        dates.push_back(march(23 + hour / 24, hour % 24));
    return dates;
}

// A date's fields read, as every view and dialog reads them.
void BM_FieldsOfDate(benchmark::State& state)
{
    inBerlin();
    const std::vector<OVDate> dates = hoursOfTheWeek();
    std::size_t i = 0;
    for (auto _ : state) {
        const OVDateDetails fields(dates[i], OVZoneKeep);
        benchmark::DoNotOptimize(fields.m_hour);
        i = (i + 1) % dates.size();
    }
}
BENCHMARK(BM_FieldsOfDate);

// A day added to a date's fields and placed again, as Postpone Day and a repeat do.
void BM_DayAddedToFields(benchmark::State& state)
{
    inBerlin();
    const std::vector<OVDate> dates = hoursOfTheWeek();
    std::size_t i = 0;
    for (auto _ : state) {
        OVDateDetails fields(dates[i], OVZoneKeep);
        ++fields.m_dayMonth;
        benchmark::DoNotOptimize(fields.toDate(OVZoneKeep));
        i = (i + 1) % dates.size();
    }
}
BENCHMARK(BM_DayAddedToFields);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
