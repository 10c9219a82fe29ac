// OVMonthViewQt: six weeks of day cells under the month's title and the weekday names.
#pragma once

#include "LibDateQt/ovmultidayviewqt.h"

#include <iosfwd>
#include <memory>
#include <vector>

class QLabel;

namespace Omvari {

class OVCalendar;
class OVCalendarQuery;
class OVDate;
class OVDayViewQt;

// Cell i shows the i-th per-day sub-query of the month query, whose first
// day is the locale's first weekday of the week holding the 1st.  Cells of
// other months are hidden, not cleared.
class OVMonthViewQt : public OVMultiDayViewQt
{
    Q_OBJECT

public:
    explicit OVMonthViewQt(QWidget* parent = nullptr);
    ~OVMonthViewQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int refresh(
        OVCalendarQuery* query, OVCalendar* calendar, bool groupResults, const OVDate& currentDate);

    OVDayViewQt* cell(int index) const;
    QLabel* monthLabel() const;
    QLabel* dayLabel(int column) const;

private:
    void setUp();

    std::vector<OVDayViewQt*> m_cells; // the 42 cells in grid order; Qt children
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
