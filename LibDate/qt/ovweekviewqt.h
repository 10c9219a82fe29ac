// OVWeekViewQt: seven day panes side by side that scroll sideways below 1,000 pixels.
#pragma once

#include <QWidget>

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
class OVWeekViewQt : public QWidget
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

signals:
    void selectId(int id, int sequence);
    void contextId(int id, const QPoint& point, QWidget* widget);
    void dateSelected(const Omvari::OVDate& date);

public slots:
    void item_selected(int id, int sequence);
    void context_requested(int id, const QPoint& point, QWidget* widget);
    void date_selected(const Omvari::OVDate& date);

private:
    void setUp();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
