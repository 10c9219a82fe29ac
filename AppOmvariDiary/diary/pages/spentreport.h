// SpentReport: the table of time spent within a period, shown under the calendar views.
#pragma once

#include "LibDate/calendar/ovcalendarreporter.h"

namespace Omvari {

class Diary;
class DiaryEntry;
class OVMarkupTable;

// One row per entry with time spent inside the period, children below
// their parent; an entry without such time hides its children too.
class SpentReport : public OVCalendarReporter
{
public:
    // plan is not owned and must outlive the report.
    SpentReport(const Diary* plan, const std::string& title, const std::string& image);
    ~SpentReport() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Null when not wanted or when nothing was spent in the period.
    OVMarkupElement* createReport(const OVDateSlot& range, bool wanted) override;
    // The rows of entry and, below it, its children.
    void addRows(
        const DiaryEntry& entry, int depth, const OVDateSlot& period, OVMarkupTable& table) const;

private:
    const Diary* m_diary; // the plan reported on; not owned
};

} // namespace Omvari
