// Embedded panels: a widget with the window, gesture and animation parts.
#include "LibGui/qt/ovwidgetqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/ovswipegesture.h"
#include "LibGui/qt/ovtouchmode.h"

namespace Omvari {

OVWidgetQt::OVWidgetQt(QWidget* parent)
    : QWidget(parent)
    , OVGestureHandlerQt(false, parent)
{
    // Touch mode is looked at once, during construction; without it the widget never asks Qt for
    // swipes here.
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
    // Each direction goes to its signal when someone listens, else up.
    const auto relay = [this, gesture](const char* signal, void (OVWidgetQt::*emitter)()) {
        // With no listener the swipe goes to the nearest ancestor that handles gestures, and that
        // ancestor's answer is returned. After emitting, the answer is false, so gestureEvent does
        // not accept the event and event() hands it on to QWidget.
        if (receivers(signal) == 0)
            return passGestureUp(this, gesture);
        (this->*emitter)();
        return false;
    };
    if (gesture->isLeft())
        return relay(SIGNAL(swipe_left()), &OVWidgetQt::swipe_left);
    if (gesture->isRight())
        return relay(SIGNAL(swipe_right()), &OVWidgetQt::swipe_right);
    if (gesture->isUp())
        return relay(SIGNAL(swipe_up()), &OVWidgetQt::swipe_up);
    if (gesture->isDown())
        return relay(SIGNAL(swipe_down()), &OVWidgetQt::swipe_down);
    return false;
}

QWidget* OVWidgetQt::animatedWidget()
{
    return this;
}

bool OVWidgetQt::event(QEvent* event)
{
    // Repeated taps count only while the widget has the focus. pos(), in the parent's coordinates,
    // is merely the fallback for a gesture without its own position.
    if (gestureEvent(event, pos(), hasFocus(), false))
        return true;
    return QWidget::event(event);
}

} // namespace Omvari
