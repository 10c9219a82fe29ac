// Benchmarks of repeating appointments on a machine in Berlin: a week of the occurrences of 10,000
// of them as the calendar shows it, begun in that week or years before, and Complete over 1,000
// selected repeats, appointments or tasks.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

constexpr int appointmentCount = 10000;
constexpr int completedCount = 1000;

// A day of 2026 at a time of day on the machine's clock; month and day counted from 1.
OVDate local(int month, int day, int hour, int minute = 0)
{
    return OVDate(2026, month - 1, day - 1, hour, minute, 0, 0, OVZoneLocal);
}

// The appointments of the plan, cycling through the kinds a user keeps: a one-hour meeting at
// 01:30 and at 10:00, a night shift from 22:00 to 06:00 and an appointment a month long, each
// repeated daily, weekly or monthly, all begun in the week before the spring change.
struct Kind
{
    OVDateSlot first;
    int unit;
};

std::vector<Kind> kinds()
{
    const int units[] = { RepeatRule::Day, RepeatRule::Week, RepeatRule::Month };
    const OVDateSlot firsts[] = { OVDateSlot(local(3, 23, 1, 30), local(3, 23, 2, 30)),
        OVDateSlot(local(3, 23, 10), local(3, 23, 11)),
        OVDateSlot(local(3, 23, 22), local(3, 24, 6)),
        OVDateSlot(local(3, 1, 9), local(3, 31, 17)) };
    std::vector<Kind> all;
    for (const OVDateSlot& slot : firsts) {
        for (const int unit : units)
            all.push_back({ slot, unit });
    }
    return all;
}

// date's day and time on its clock, years before: the same day of the year, or for a weekly
// repeat, which names its day, as many times 52 weeks.
OVDate yearsBefore(const OVDate& date, int years, int unit)
{
    if (unit == RepeatRule::Week)
        return OVWallClock::of(date).plusDays(-364 * years).placedLike(date);
    const OVDateDetails d(date, OVZoneKeep);
    return OVDate(d.m_year - years, d.m_month, d.m_dayMonth, d.m_hour, d.m_minute, d.m_second, 0,
        OVZoneLocal);
}

// A plan of count appointments (or tasks, their start-after and due the appointment's ends),
// every repeat'th of them repeating and the rest once, each begun years before the week of its
// kind; with holiday, each repeat excludes the day its next occurrence is due on (ends), which
// Complete steps a task's due over and passes an appointment's occurrence over.
struct Plan
{
    Plan(int count, int repeat, int years = 0, char type = 'A', bool holiday = false)
    {
        const std::vector<Kind> all = kinds();
        for (int i = 0; i < count; ++i) {
            DiaryEntry* entry = nullptr;
            if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
                std::abort();
            entry->setEntryType(type);
            const Kind& kind = all[static_cast<std::size_t>(i) % all.size()];
            const OVDateSlot first(yearsBefore(kind.first.getStart(), years, kind.unit),
                yearsBefore(kind.first.getEnd(), years, kind.unit));
            if (type == 'T') {
                entry->getTime()->setStartAfter(first.getStart());
                entry->getTime()->setDue(first.getEnd());
            } else {
                entry->getSpent()->setDate(first);
            }
            if (repeat > 0 && i % repeat == 0) {
                RepeatRule::Choice choice;
                choice.unit = kind.unit;
                RepeatRule::compose(*entry, choice).applyTo(*entry);
                if (holiday)
                    excludeNextDue(*entry);
            }
            entries.push_back(entry);
        }
    }

    static void excludeNextDue(DiaryEntry& entry)
    {
        OVDate start;
        OVDate due;
        bool more = false;
        EntryRepeat& repeat = *entry.getRepeat();
        if (isError(repeat.nextOccurrence(OVDate::now(), start, due, more)) || !due.isValid())
            std::abort();
        repeat.setExcludeRepeat(due.format("%Y-%m-%d"));
        repeat.buildExclusions();
    }

    Diary plan;
    std::vector<DiaryEntry*> entries;
};

// The week the calendar shows, Monday 23 to Sunday 29 March, whose last night the clocks skip an
// hour.
OVDateSlot shownWeek()
{
    return OVDateSlot(local(3, 23, 0), local(3, 30, 0));
}

// The week's items of every entry, each repeat's occurrences made afresh as after an edit
// (fresh), or from the occurrences the calendar made before.
int showWeek(const Plan& plan, bool fresh)
{
    const OVDateSlot week = shownWeek();
    OVCalendar calendar;
    for (DiaryEntry* entry : plan.entries) {
        EntryRepeat* repeat = entry->getRepeat();
        if (fresh && repeat)
            repeat->clearSlotCache();
        entry->fillCalendar(week, calendar, entry->getProps()->getResource());
    }
    return calendar.getEntryCount();
}

// A week of 10,000 repeating appointments as the calendar shows it, their occurrences made afresh
// (argument 1) or kept from the show before (0).  "vs_ref" compares with the
// library reference (benchparams.h) over sixteen instants an item shown; "vs_once" with the same
// plan whose appointments do not repeat.
void BM_WeekOfRepeatingAppointments(benchmark::State& state)
{
    Plan repeating(appointmentCount, 1);
    Plan once(appointmentCount, 0);
    int items = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        items = showWeek(repeating, state.range(0) != 0);
        seconds += threadSeconds() - start;
    }
    const double each = seconds / static_cast<double>(state.iterations());
    const double onceStart = threadSeconds();
    showWeek(once, state.range(0) != 0);
    const double onceSeconds = threadSeconds() - onceStart;
    state.counters["items"] = items;
    state.counters["cpu_ms"] = each * 1000;
    state.counters["vs_ref"] = each / libraryReferenceSeconds(items * 16);
    state.counters["vs_once"] = each / onceSeconds;
}
BENCHMARK(BM_WeekOfRepeatingAppointments)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The processor time of one fresh show of plan's week, the least of three.
double freshWeekSeconds(const Plan& plan)
{
    double least = 0;
    for (int round = 0; round < 3; ++round) {
        const double start = threadSeconds();
        showWeek(plan, true);
        const double seconds = threadSeconds() - start;
        least = round == 0 ? seconds : std::min(least, seconds);
    }
    return least;
}

// The same week of 10,000 repeating appointments of the same kinds, made afresh, each begun a
// year (argument 1) or two (2) before its kind's week: a repeat's walk passes a year or two of
// occurrences before the week.  "vs_begun" compares with the same repeats begun in the
// week (the least of three shows), "vs_once" with the plan's week of single appointments.
void BM_WeekOfRepeatsBegunBefore(benchmark::State& state)
{
    Plan begun(appointmentCount, 1, static_cast<int>(state.range(0)));
    int items = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        items = showWeek(begun, true);
        seconds += threadSeconds() - start;
    }
    const double each = seconds / static_cast<double>(state.iterations());
    const Plan inWeek(appointmentCount, 1);
    const Plan once(appointmentCount, 0);
    state.counters["items"] = items;
    state.counters["cpu_ms"] = each * 1000;
    state.counters["vs_ref"] = each / libraryReferenceSeconds(items * 16);
    state.counters["vs_begun"] = each / freshWeekSeconds(inWeek);
    state.counters["vs_once"] = each / freshWeekSeconds(once);
}
BENCHMARK(BM_WeekOfRepeatsBegunBefore)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Complete over 1,000 selected repeats, each moved to its next occurrence, as the action does for
// each entry of the selection; every round on a fresh plan, so that each completes the same
// occurrence.  Appointments (argument 0) or tasks (1), begun in the week, completed before it,
// or a year before it (second argument 1), completed a year late; with the third argument 1,
// the day each next occurrence is due on excluded; with 2, that Complete made once before, so
// that each task is completed again from a due stepped over the holiday.  "vs_ref" compares with
// the library
// reference over sixteen instants a repeat; "vs_once" with Complete of 1,000 entries of the same
// kind that do not repeat.
void BM_CompleteSelectedRepeats(benchmark::State& state)
{
    const OVDate now = OVDate::now();
    const char type = state.range(0) != 0 ? 'T' : 'A';
    const int years = static_cast<int>(state.range(1));
    const bool holiday = state.range(2) != 0;
    const bool again = state.range(2) == 2;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Plan plan(completedCount, 1, years, type, holiday);
        for (std::size_t i = 0; again && i < plan.entries.size(); ++i)
            plan.entries[i]->complete(now);
        state.ResumeTiming();
        const double start = threadSeconds();
        for (DiaryEntry* entry : plan.entries)
            entry->complete(now);
        seconds += threadSeconds() - start;
    }
    const double each = seconds / static_cast<double>(state.iterations());
    Plan once(completedCount, 0, years, type);
    const double onceStart = threadSeconds();
    for (DiaryEntry* entry : once.entries)
        entry->complete(now);
    const double onceSeconds = threadSeconds() - onceStart;
    state.counters["cpu_ms"] = each * 1000;
    state.counters["vs_ref"] = each / libraryReferenceSeconds(completedCount * 16);
    state.counters["vs_once"] = each / onceSeconds;
}
BENCHMARK(BM_CompleteSelectedRepeats)
    ->Args({ 0, 0, 0 })
    ->Args({ 1, 0, 0 })
    ->Args({ 0, 1, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 0, 0, 1 })
    ->Args({ 1, 0, 1 })
    ->Args({ 0, 1, 1 })
    ->Args({ 1, 1, 1 })
    ->Args({ 1, 0, 2 })
    ->Args({ 1, 1, 2 })
    ->Unit(benchmark::kMillisecond);

// The plan the real program is measured with: 5,000 repeating tasks and 5,000 repeating
// appointments of the kinds above, begun on the Monday of the machine's current week, saved to
// file.  The tasks are due at each kind's end.
int writeRealPlan(const std::string& file)
{
    struct Opened : Diary
    {
        Opened() { setLoaded(true); }
    };
    Diary::setProject(true); // a plan of the project planner, which the real program opens
    Opened plan;
    // Midnight of this week's Monday; 1 January 1970, day 0 of the wall clock, was a Thursday.
    const OVDate now = OVDate::now();
    const OVWallClock wall = OVWallClock::of(now);
    const OVDate week = now - OVDuration(static_cast<int>((wall.day + 3) % 7), wall.second, 0);
    const std::vector<Kind> all = kinds();
    for (int i = 0; i < appointmentCount; ++i) {
        DiaryEntry* entry = nullptr;
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)) || !entry)
            return 1;
        const bool task = i % 2 == 1;
        entry->setEntryType(task ? 'T' : 'A');
        const Kind& kind = all[static_cast<std::size_t>(i / 2) % all.size()];
        const OVDuration shift = week - local(3, 23, 0);
        const OVDateSlot first(kind.first.getStart() + shift, kind.first.getEnd() + shift);
        if (task)
            entry->getTime()->setDue(first.getEnd());
        else
            entry->getSpent()->setDate(first);
        RepeatRule::Choice choice;
        choice.unit = kind.unit;
        RepeatRule::compose(*entry, choice).applyTo(*entry);
    }
    plan.setFileName(file);
    plan.setBackupCount(0);
    return isError(plan.saveDatabase(false, false)) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // "--write-plan FILE": the plan for the real program, on the machine's own zone and clock.
    if (argc == 3 && std::strcmp(argv[1], "--write-plan") == 0)
        return writeRealPlan(argv[2]);
    // Berlin's rules as a POSIX text, so no zone database is needed; now is Friday 20 March 2026,
    // 10:00, before the week shown.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    OVClock::setFixed(std::int64_t(1773997200) * 1000000);
    return runBenchmarks(argc, argv);
}
