// OVCalendarMgrQt: the current date, the day, week and month queries and the views that show them.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QObject>
#include <QPoint>

#include <memory>

class QWidget;

namespace Omvari {

class OVCalendar;
class OVCalendarQuery;
class OVDate;
class OVDateSlot;

// Owns the calendar the owner fills and three queries over it: the current
// day, its week (eight days from the locale's first weekday) and its month
// (43 days from the first weekday on or before the 1st).  Every move sets
// the ranges, keeps the current date at 12:00:00 and renders the registered
// day, week and month views again; the views' clicks come out as this
// object's signals.  Views are never deleted here and leave the list when
// Qt destroys them.
class OVCalendarMgrQt : public QObject, public OVWindowQt
{
    Q_OBJECT

public:
    OVCalendarMgrQt();
    ~OVCalendarMgrQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    int addView(QWidget* view);
    OVCalendar* calendar();
    OVDateSlot currentDay() const;
    OVDate currentDate() const;
    OVCalendarQuery* dayQuery() const;
    OVCalendarQuery* weekQuery() const;
    OVCalendarQuery* monthQuery() const;
    int viewCount() const;

    int nextDay();
    int prevDay();
    int nextWeek();
    int prevWeek();
    int nextMonth();
    int prevMonth();
    int nextYear();
    int prevYear();
    int goToday();
    // Opens the date picker over parent; the choice arrives in date_chosen.
    int goToDate(QWidget* parent);
    void setCurrentDate(const OVDate& date);
    void resetToday();
    int refreshViews();

signals:
    void selectId(int id, int sequence);
    void contextId(int id, const QPoint& point, QWidget* widget);
    void updateDisplay();
    void dateSelected(const Omvari::OVDate& date);
    void dateChanged();

public slots:
    void widget_deleted(QObject* widget);
    void item_selected(int id, int sequence);
    void context_requested(int id, const QPoint& point, QWidget* widget);
    void date_selected(const Omvari::OVDate& date);
    void date_chosen(const QString& date);

private:
    // The current date moved by months and years, the day of month kept or
    // clamped to the new month's last day.
    int moveMonths(int months, int years);
    int moveTo(const OVDate& date);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
