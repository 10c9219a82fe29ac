// Embedded panels: a widget with the window, gesture and animation parts.
#include "LibGui/qt/kernel/ovwidgetqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"

namespace Omvari {

OVWidgetQt::OVWidgetQt(QWidget* parent)
    : QWidget(parent)
    , OVGestureHandlerQt(false, parent)
{
    // Outside touch mode the call does nothing, so a desktop panel is built without the swipe
    // grab.
    grabSwipeGesture();
}

OVWidgetQt::~OVWidgetQt() = default;

std::ostream& OVWidgetQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVWidgetQt", os, indent);
    return os;
}

void OVWidgetQt::grabSwipeGesture()
{
    if (isTouchMode())
        grabGesture(swipeGestureType());
}

bool OVWidgetQt::handleGesture(OVSwipeGesture* gesture)
{
    // QObject::receivers is protected, so the lambda lends relaySwipe this panel's own receiver
    // count for a signal.
    return relaySwipe(
        this, gesture, [this](const char* signal) { return receivers(signal); }, false, false);
}

QWidget* OVWidgetQt::animatedWidget()
{
    return this;
}

bool OVWidgetQt::event(QEvent* event)
{
    // The gesture part sees the event first; what it reports as handled does not reach
    // QWidget::event.
    if (gestureEvent(event, pos(), hasFocus(), false))
        return true;
    return QWidget::event(event);
}

} // namespace Omvari
