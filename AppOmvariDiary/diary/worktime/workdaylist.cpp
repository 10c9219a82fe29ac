// WorkDayList: per-day lists of time-type ids under the day's key.
#include "AppOmvariDiary/diary/worktime/workdaylist.h"

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdatedetails.h"

#include <algorithm>

namespace Omvari {

namespace {
// Keeps a list of ids for each day under an integer key made from the day's date. addDay fills the
// lists, while isWorkDay and getDayCount read them and take a negative id to mean any id at all. A
// day listed without ids counts as free, but a day never listed is judged by its weekday.
bool holds(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

WorkDayList::WorkDayList() = default;

WorkDayList::~WorkDayList() = default;

int WorkDayList::dayKey(const OVDateDetails& day)
{
    // Day 45 of 2024 gives 2024 * 1000 + 45 = 2024045; the day of the year stays below 1000 and so
    // never reaches the year's digits.
    return day.m_year * 1000 + day.m_dayYear;
}

void WorkDayList::clear()
{
    m_entry.clear();
}

void WorkDayList::addDay(const OVDateDetails& day, int id)
{
    const int key = dayKey(day);
    std::vector<int>* ids = m_entry.lookup(key);
    if (!ids) {
        ids = new std::vector<int>();
        // Entered before the id is looked at, so a negative id still lists the day, as one without
        // work.
        m_entry.add(ids, key);
    }
    if (id >= 0 && !holds(*ids, id))
        ids->push_back(id);
}

bool WorkDayList::isWorkDay(const OVDateDetails& day, int id) const
{
    const std::vector<int>* ids = m_entry.lookup(dayKey(day));
    if (!ids)
        return day.isWeekday();
    return id < 0 ? !ids->empty() : holds(*ids, id);
}

int WorkDayList::getDayCount(int id) const
{
    int days = 0;
    for (const std::vector<int>* ids : m_entry) {
        // Counts the days that lack the work: for the lists {1}, {} and {1, 2}, id 2 gives 2 and
        // id -1 gives 1.
        if (id < 0 ? ids->empty() : !holds(*ids, id))
            ++days;
    }
    return days;
}

std::ostream& WorkDayList::dump(std::ostream& os, int indent) const
{
    OVDump d("WorkDayList", os, indent);
    for (const auto& [key, ids] : m_entry.index()) {
        const int position = m_entry.find(ids, 0);
        std::string text = std::to_string(key) + ":";
        for (int id : *ids)
            text += " " + std::to_string(id);
        d.add("m_entry", text, position);
    }
    return os;
}

} // namespace Omvari
