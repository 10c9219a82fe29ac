// OVWeekViewQt: seven day panes side by side that scroll sideways below 1,000 pixels.
#pragma once

#include "LibDateQt/ovmultidayviewqt.h"

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVCalendar;
class OVCalendarQuery;
class OVDate;
class OVDayViewQt;
class OVScrollAreaQt;

// Pane k shows the k-th per-day sub-query of the week query.  A refresh
// scrolls to the pane of the current date only when that date changed, so
// a periodic refresh leaves the reader where they are.
class OVWeekViewQt : public OVMultiDayViewQt
{
    Q_OBJECT

public:
    explicit OVWeekViewQt(QWidget* parent = nullptr);
    ~OVWeekViewQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int refresh(
        OVCalendarQuery* query, OVCalendar* calendar, bool groupResults, const OVDate& currentDate);

    OVDayViewQt* pane(int index) const;
    OVScrollAreaQt* scrollArea() const;

private:
    void setUp();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
