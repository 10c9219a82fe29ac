// The base of the week and month views.
#include "LibDateQt/ovmultidayviewqt.h"

#include "LibDate/date/ovdate.h"
#include "LibDateQt/ovdayviewqt.h"

namespace Omvari {

// Gives the week and month views one set of signals for all their day views. relayDay connects a
// day's three signals to slots that emit this view's own with the same arguments, so a derived
// view has to call it once for each day view.
OVMultiDayViewQt::OVMultiDayViewQt(QWidget* parent)
    : QWidget(parent)
{
}

OVMultiDayViewQt::~OVMultiDayViewQt() = default;

void OVMultiDayViewQt::relayDay(OVDayViewQt* day)
{
    connect(day, &OVDayViewQt::selectId, this, &OVMultiDayViewQt::item_selected);
    connect(day, &OVDayViewQt::contextId, this, &OVMultiDayViewQt::context_requested);
    connect(day, &OVDayViewQt::dateSelected, this, &OVMultiDayViewQt::date_selected);
}

void OVMultiDayViewQt::item_selected(int id, int sequence)
{
    emit selectId(id, sequence);
}

void OVMultiDayViewQt::context_requested(int id, const QPoint& point, QWidget* widget)
{
    emit contextId(id, point, widget);
}

void OVMultiDayViewQt::date_selected(const OVDate& date)
{
    emit dateSelected(date);
}

} // namespace Omvari
