// OVMultiDayViewQt: the base of the views made of day views, which report for them.
#pragma once

#include <QWidget>

namespace Omvari {

class OVDate;
class OVDayViewQt;

// The week and month views: what any of their day views reports, the view
// reports as its own, so an owner connects to the view alone.
class OVMultiDayViewQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVMultiDayViewQt(QWidget* parent = nullptr);
    ~OVMultiDayViewQt() override;

signals:
    void selectId(int id, int sequence);
    void contextId(int id, const QPoint& point, QWidget* widget);
    void dateSelected(const Omvari::OVDate& date);

public slots:
    void item_selected(int id, int sequence);
    void context_requested(int id, const QPoint& point, QWidget* widget);
    void date_selected(const Omvari::OVDate& date);

protected:
    // Passes day's selections, context requests and chosen dates on.
    void relayDay(OVDayViewQt* day);
};

} // namespace Omvari
