// Property test of availability building: random calendars, weeks, exceptions and resource
// dates against a plain day-by-day model of the rules in whole seconds.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "tests/AppOmvariDiary/worktimefixture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>

using namespace WorkTimeTest;

namespace {

using Seconds = std::int64_t;
// Days begin at whole multiples of this on the time_t scale, so the model knows no clock changes.
constexpr Seconds day = 86400;

// Time from the first second up to but not including the last, both as time_t values. Two spans
// that only touch share no time, though the model still joins them into one.
struct Span
{
    Seconds from;
    Seconds to;
};

// What the rules give: slots by time-type name, and listed days by key with their ids.
struct Expected
{
    // Keyed by name rather than id, so two time types of one name would share an entry.
    std::map<std::string, std::vector<Span>> spans;
    // A key with an empty id list is a day that has a day type but no usable slot. That differs
    // from a key that is absent, which means no calendar named a day type.
    std::map<int, std::vector<int>> days;
};

// Integer division rounds toward zero, so times before 1970 are shifted first: -1 becomes -86400 /
// 86400 * 86400 = -86400, the start of the day before the epoch.
Seconds floorDay(Seconds at)
{
    return (at >= 0 ? at : at - day + 1) / day * day;
}

// The day type of the applicable exception with the latest start overlapping the window.
const DayType* exceptionDay(const ResourceCalendar& calendar, Seconds from, Seconds to, int weekday)
{
    const ResourceCalEntry* chosen = nullptr;
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const ResourceCalEntry* entry = calendar.getEntry(i);
        const OVDateSlot& date = entry->getDate();
        if (!date.getStart().isValid() || !date.getEnd().isValid())
            continue;
        const Seconds start = date.getStart().toTimeT();
        const Seconds end = date.getEnd().toTimeT();
        // Both bounds are strict, so an exception ending at midnight misses the day that starts
        // there. One that touches any part of the window governs the whole day.
        if (!(start < to && end > from) || !entry->appliesToDay(weekday))
            continue;
        // Only a strictly later start replaces the choice, so of two exceptions with the same
        // start the one earlier in the list stays.
        if (!chosen || chosen->getDate().getStart().toTimeT() < start)
            chosen = entry;
    }
    // If the chosen exception names a day type the calendar lacks, the result is null and the
    // caller moves on to its next source. The calendar's other exceptions are not tried.
    return chosen ? calendar.findDayType(chosen->getDayType()) : nullptr;
}

// Cuts [from, to) out of each span, which may leave two pieces: 9-17 without 12-13 becomes 9-12
// and 13-17. When to is not after from, spans that do not contain both bounds stay whole.
void subtract(std::vector<Span>& spans, Seconds from, Seconds to)
{
    std::vector<Span> kept;
    for (const Span& span : spans) {
        if (!(span.from < to && span.to > from)) {
            kept.push_back(span);
            continue;
        }
        if (span.from < from)
            kept.push_back({ span.from, from });
        if (to < span.to)
            kept.push_back({ to, span.to });
    }
    spans = kept;
}

Expected model(const Resource& resource, const ResourceCalendar& fallback, const Diary& plan,
    const OVDate& askedFrom, const OVDate& askedTo)
{
    Expected expected;
    const OVDate& startDate = resource.getStartDate();
    const OVDate& endDate = resource.getEndDate();
    // Must come before the clamps below: a resource whose dates miss the asked range would
    // otherwise get a reversed range, and the loop would still give it one day.
    if ((startDate.isValid() && startDate > askedTo) || (endDate.isValid() && endDate < askedFrom))
        return expected;
    const Seconds from
        = (startDate.isValid() && startDate > askedFrom ? startDate : askedFrom).toTimeT();
    const Seconds to = (endDate.isValid() && endDate < askedTo ? endDate : askedTo).toTimeT();
    const ResourceCalendar& own = resource.getCalendar();
    // The end test sits inside the body and spares the first day, so a range whose end lies before
    // its start still yields the day that holds from.
    for (Seconds dayStart = floorDay(from);; dayStart += day) {
        if (dayStart > floorDay(from) && dayStart > to)
            break;
        // The window ends at 22:59:59, so an exception that starts at 23:00 does not count for
        // that day, only for the following ones it reaches.
        const Seconds windowEnd = dayStart + 23 * 3600 - 1;
        // 1 January 1970 was a Thursday, which is 4 when Sunday is 0, hence the offset.
        const int weekday = static_cast<int>((dayStart / day + 4) % 7);
        // The four sources in falling priority: own exception, fallback exception, own week,
        // fallback week. An exception in the fallback calendar therefore beats the resource's own
        // week.
        const DayType* dayType = exceptionDay(own, dayStart, windowEnd, weekday);
        if (!dayType)
            dayType = exceptionDay(fallback, dayStart, windowEnd, weekday);
        if (!dayType)
            dayType = own.getStandardDay(weekday);
        if (!dayType)
            dayType = fallback.getStandardDay(weekday);
        if (!dayType)
            continue;
        OVDate date;
        date.setTimeT(dayStart, 0);
        const int key = WorkDayList::dayKey(OVDateDetails(date, 0));
        // Creates the key before any slot is looked at, so a day whose day type has no slots is
        // still listed.
        std::vector<int>& ids = expected.days[key];
        for (int i = 0; i < dayType->getEntryCount(); ++i) {
            const DayTypeEntry* slot = dayType->getEntry(i);
            const TimeType* timeType = plan.getTimeType(slot->getTimeType());
            if (!timeType)
                continue;
            expected.spans[timeType->getName()].push_back(
                { dayStart + slot->getStart(), dayStart + slot->getEnd() });
            // Each id is listed once, in the order its first slot appears, and that order is part
            // of the comparison.
            if (std::find(ids.begin(), ids.end(), timeType->getId()) == ids.end())
                ids.push_back(timeType->getId());
        }
    }
    for (auto& [name, spans] : expected.spans) {
        std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.from < b.from; });
        std::vector<Span> merged;
        for (const Span& span : spans) {
            // Touching slots merge as well as overlapping ones: 8-9 and 9-10 become 8-10. The sort
            // above makes it enough to look at the last merged span.
            if (!merged.empty() && span.from <= merged.back().to)
                merged.back().to = std::max(merged.back().to, span.to);
            else
                merged.push_back(span);
        }
        // The slots were gathered for whole days, so the parts outside the range are cut off only
        // here, after merging.
        subtract(merged, floorDay(from), from);
        // The cut stops one second before midnight. With to at 20:00, a slot from 9:00 to 24:00
        // keeps 9:00-20:00 and also 23:59:59-24:00.
        subtract(merged, to, floorDay(to) + day - 1);
        spans = merged;
    }
    return expected;
}

std::string spansText(const std::vector<Span>& spans)
{
    std::string text;
    for (const Span& span : spans)
        text += " " + std::to_string(span.from) + "-" + std::to_string(span.to);
    return text;
}

// Names without spans are left out, so a set cut to nothing and a set that was not built give the
// same text.
std::string slotsOf(const Expected& expected)
{
    std::string text;
    for (const auto& [name, spans] : expected.spans) {
        if (!spans.empty())
            text += name + ":" + spansText(spans) + "\n";
    }
    return text;
}

// The names must come in sorted order, because the model's text follows the order of its map.
std::string slotsOf(const OVDateSetGroup& group, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        const OVDateSet* set = group.findSet(name);
        if (!set || set->size() == 0)
            continue;
        std::vector<Span> spans;
        for (int i = 0; i < set->size(); ++i) {
            const OVDateSlot& slot = set->getEntry(i)->getSlot();
            // A set cut down to nothing may keep one empty entry: no time either way.
            if (slot.getStart() != slot.getEnd())
                spans.push_back({ slot.getStart().toTimeT(), slot.getEnd().toTimeT() });
        }
        if (!spans.empty())
            text += name + ":" + spansText(spans) + "\n";
    }
    return text;
}

std::string daysOf(const Expected& expected)
{
    std::string text;
    for (const auto& [key, ids] : expected.days) {
        std::string list;
        for (int id : ids)
            list += (list.empty() ? "" : ",") + std::to_string(id);
        text += (text.empty() ? "" : " ") + std::to_string(key) + ":" + list;
    }
    return text;
}

class AvailabilityProperty : public WorkTimeFixture
{
protected:
    // The distribution includes both bounds, so the result is 0 to below - 1 and below must be at
    // least 1.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }

    // A day of March 2026 (days past the month carry on) at the hour and minute.
    OVDate at(int dayOfMonth, int hour, int minute) { return march(dayOfMonth, hour, minute); }

    // Four draws in five take one of the two real time types. The rest choose among all four ids,
    // so about one slot in ten names a type the model has to skip.
    int randomTimeType()
    {
        const int ids[] = { m_work->getId(), m_travel->getId(), 4242, -1 };
        return ids[pick(chance(80) ? 2 : 4)];
    }

    void fill(ResourceCalendar& calendar, int dayTypes)
    {
        for (int d = 0; d < dayTypes; ++d) {
            auto* dayType = new DayType();
            dayType->setName("T" + std::to_string(pick(5)));
            const int slotCount = pick(4);
            for (int s = 0; s < slotCount; ++s) {
                const int start = pick(24);
                // The end lies 1 to 24 - start hours after the start, so it stays within the day:
                // a start of 23 can only give 24. Slots may overlap or repeat, which exercises the
                // merging.
                const int end = start + 1 + pick(24 - start);
                dayType->addEntry(new DayTypeEntry(start * 3600, end * 3600, randomTimeType(), ""));
            }
            calendar.addDayType(dayType);
        }
        // Ids that need not belong to a day type are drawn along with the real ones, so weeks and
        // exceptions also take the fall-through path.
        std::vector<int> ids { -1, 77 };
        for (int i = 0; i < calendar.getDayTypeCount(); ++i)
            ids.push_back(calendar.getDayType(i)->getId());
        for (int weekday = 0; weekday < 7; ++weekday) {
            if (chance(60))
                calendar.setStandardDay(weekday, ids[static_cast<size_t>(pick(int(ids.size())))]);
        }
        const int exceptions = pick(5);
        for (int e = 0; e < exceptions; ++e) {
            auto* entry = new ResourceCalEntry();
            // 23 puts the start just past the day window. With a length of 5 hours such an
            // exception skips its first day and still governs the whole next one.
            const int hours[] = { 0, 12, 23 };
            const int day = pick(30) - 2;
            const OVDate start = at(day, hours[pick(3)], 0);
            const int length[] = { 24, 48, 5, 30, 24 * (1 + pick(12)) };
            entry->setDate(OVDateSlot(start, start + OVDuration(length[pick(5)] * 3600)));
            entry->setDayType(ids[static_cast<size_t>(pick(int(ids.size())))]);
            if (chance(30)) {
                for (int weekday = 0; weekday < 7; ++weekday)
                    entry->setAppliesToDay(weekday, chance(50));
            }
            calendar.addEntry(entry);
        }
    }

    // One draw a statement: the order of a call's arguments is the compiler's.
    OVDate randomDate()
    {
        const int day = pick(28) - 2;
        const int hour = pick(24);
        return at(day, hour, chance(50) ? 15 : 45);
    }

    // The fixed seed repeats the same draws on each run, so the round number in the trace is
    // enough to find a failing case again. Adding or moving a draw changes all later rounds.
    std::mt19937 m_random { 20260312 };
};

TEST_F(AvailabilityProperty, BuildMatchesTheDayByDayRules)
{
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ResourceCalendar fallback;
        if (chance(80))
            fallback.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, m_work);
        fill(fallback, pick(3));
        Resource resource;
        fill(resource.editCalendar(), pick(3));
        resource.setStartDate(chance(60) ? OVDate::infinite() : randomDate());
        resource.setEndDate(chance(60) ? OVDate::infinite() : randomDate());
        const int day = 1 + pick(10);
        const OVDate from = at(day, pick(24), 30);
        const int days = pick(20);
        // One range in ten is reversed by half an hour, 1.5 or 2.5 hours. It may stay within the
        // day or reach back into the one before: 01:30 less 2.5 hours is 23:00.
        const OVDate to = chance(10) ? from - OVDuration(pick(3) * 3600 + 1800)
                                     : from + OVDuration(days, pick(24) * 3600, 0);

        ASSERT_EQ(resource.calculateAvailability(from, to, &fallback, m_plan.get()), OVErrC_ok);
        const Expected expected = model(resource, fallback, *m_plan, from, to);
        // Travel comes before Work to match the sorted map behind the expected text.
        ASSERT_EQ(slotsOf(resource.getAvailability(), { "Travel", "Work" }), slotsOf(expected));
        ASSERT_EQ(listedDays(resource.getWorkDays()), daysOf(expected));
    }
}

} // namespace
