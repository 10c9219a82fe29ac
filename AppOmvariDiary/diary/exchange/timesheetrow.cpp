// TimesheetRow: loaded and edited values of one entry per day.
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovduration.h"

#include <vector>

namespace Omvari {

// Keeps two parallel lists of durations, one as loaded and one as edited, and answers every
// question about changes by comparing them, so there is no separate changed flag to keep in step.
// Loading writes both lists, an edit writes only the second, and dropping edits copies the first
// over the second. The timesheet creates and fills the rows in its load, and its save asks each
// row for its changed days.
struct TimesheetRow::Impl
{
    int m_id = -1; // the row's entry
    std::string m_title; // the entry's title when the row was loaded
    std::vector<OVDuration> m_value; // time spent per day as loaded
    std::vector<OVDuration> m_updated; // time spent per day as edited
    bool m_readOnly = false; // an entry with children: shown, never saved

    // One check serves both lists, because the constructor gives them the same length and nothing
    // resizes them later.
    bool isDay(int day) const { return day >= 0 && day < static_cast<int>(m_value.size()); }
};

TimesheetRow::TimesheetRow(int entryId, int dayCount)
    : impl(std::make_unique<Impl>())
{
    impl->m_id = entryId;
    // A negative count means no days; cast directly to size_t it would ask for an enormous list.
    const size_t days = dayCount > 0 ? static_cast<size_t>(dayCount) : 0;
    impl->m_value.assign(days, OVDuration(0));
    impl->m_updated.assign(days, OVDuration(0));
}

TimesheetRow::~TimesheetRow() = default;

std::ostream& TimesheetRow::dump(std::ostream& os, int indent) const
{
    OVDump d("TimesheetRow", os, indent);
    OV_DUMP(d, impl->m_id);
    for (size_t i = 0; i < impl->m_value.size(); ++i)
        d.add("impl->m_value", impl->m_value[i].toText(true), static_cast<int>(i));
    for (size_t i = 0; i < impl->m_updated.size(); ++i)
        d.add("impl->m_updated", impl->m_updated[i].toText(true), static_cast<int>(i));
    return d.base<OVObject>(*this);
}

void TimesheetRow::initClassId() { }

int TimesheetRow::getId() const
{
    return impl->m_id;
}

const std::string& TimesheetRow::getTitle() const
{
    return impl->m_title;
}

void TimesheetRow::setTitle(const std::string& title)
{
    impl->m_title = title;
}

int TimesheetRow::getDayCount() const
{
    return static_cast<int>(impl->m_value.size());
}

OVDuration TimesheetRow::getValue(int day) const
{
    return impl->isDay(day) ? impl->m_value[static_cast<size_t>(day)] : OVDuration(0);
}

OVDuration TimesheetRow::getUpdated(int day) const
{
    return impl->isDay(day) ? impl->m_updated[static_cast<size_t>(day)] : OVDuration(0);
}

void TimesheetRow::setLoaded(int day, const OVDuration& value)
{
    if (!impl->isDay(day))
        return;
    // With both sides equal the cell is unchanged, which is how the timesheet settles submitted
    // hours. The read-only flag does not block this.
    impl->m_value[static_cast<size_t>(day)] = value;
    impl->m_updated[static_cast<size_t>(day)] = value;
}

void TimesheetRow::setUpdated(int day, const OVDuration& value)
{
    if (impl->isDay(day) && !impl->m_readOnly)
        impl->m_updated[static_cast<size_t>(day)] = value;
}

bool TimesheetRow::isChanged(int day) const
{
    // Typing the loaded value back undoes a change: 2 hours edited to 3 and back to 2 compares
    // equal.
    return impl->isDay(day)
        && !(impl->m_value[static_cast<size_t>(day)] == impl->m_updated[static_cast<size_t>(day)]);
}

bool TimesheetRow::isChanged() const
{
    for (int day = 0; day < getDayCount(); ++day) {
        if (isChanged(day))
            return true;
    }
    return false;
}

void TimesheetRow::clearChanges()
{
    impl->m_updated = impl->m_value;
}

bool TimesheetRow::isReadOnly() const
{
    return impl->m_readOnly;
}

void TimesheetRow::setReadOnly(bool readOnly)
{
    impl->m_readOnly = readOnly;
}

} // namespace Omvari
