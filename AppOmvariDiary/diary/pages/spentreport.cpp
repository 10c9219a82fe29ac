// SpentReport: the table of time spent within a period, shown under the calendar views.
#include "AppOmvariDiary/diary/pages/spentreport.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovduration.h"
#include "LibMarkup/markup/ovmarkuptable.h"

#include <memory>

namespace Omvari {

// Builds a table of the time recorded within a date slot by walking the diary's entry tree depth
// first. createReport sets the headings and hands each top entry to addRows, which appends one row
// and then calls itself for the children, so table order is tree order. The table is the state
// they share: its row count gives the next free row and, at the end, tells whether anything was
// found.
SpentReport::SpentReport(const Diary* plan, const std::string& title, const std::string& image)
    : OVCalendarReporter(title, image)
    , m_diary(plan)
{
}

SpentReport::~SpentReport() = default;

std::ostream& SpentReport::dump(std::ostream& os, int indent) const
{
    OVDump d("SpentReport", os, indent);
    d.base<OVCalendarReporter>(*this);
    return os;
}

OVMarkupElement* SpentReport::createReport(const OVDateSlot& range, bool wanted)
{
    if (!wanted || !m_diary)
        return nullptr;
    // The unique_ptr frees the table on the early return below; release() then passes ownership to
    // the caller.
    auto table = std::make_unique<OVMarkupTable>();
    const char* headings[] = { "Entry", "Time Spent", "Total Spent", "Remaining" };
    for (int column = 0; column < 4; ++column)
        table->setHeading(headings[column], column);
    for (int i = 0; i < m_diary->getTopEntryCount(); ++i)
        if (const DiaryEntry* entry = m_diary->getTopEntry(i))
            addRows(*entry, 0, range, *table);
    if (table->getRowCount() == 0)
        return nullptr;
    return table.release();
}

void SpentReport::addRows(
    const DiaryEntry& entry, int depth, const OVDateSlot& period, OVMarkupTable& table) const
{
    const OVDuration spent = entry.sumTimeSpent(period, -1);
    if (spent < 1)
        return;
    // Read once, before the first cell is set, so all four cells land in the same row.
    const int row = table.getRowCount();
    // One dash per level: depth 0 gives " Title", depth 2 gives "-- Title".
    table.setCell(std::string(depth, '-') + " " + entry.getProps()->getTitle(), 0, row);
    table.setCell(spent.toText(true), 1, row);
    // Unlike the column before, this total and the remaining time are not limited to the period.
    table.setCell(entry.getSpent()->getTimeSpent().toText(true), 2, row);
    table.setCell(entry.getTime()->getRemaining().toText(true), 3, row);
    for (int i = 0; i < entry.getChildCount(); ++i)
        if (const DiaryEntry* child = entry.getChild(i))
            addRows(*child, depth + 1, period, table);
}

} // namespace Omvari
