// Gesture events of the toolkit's widgets: swipes, tap-and-hold, repeated taps.
#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovplatformmenuqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"

#include <QGestureEvent>
#include <QPointer>
#include <QTapAndHoldGesture>
#include <QTapGesture>
#include <QTime>
#include <QWidget>

namespace Omvari {

struct OVGestureHandlerQt::Impl
{
    QPointer<OVPlatformMenuQt> m_platformMenu; // the pop-up; null once its Qt parent deleted it
    QTime m_lastTap; // time of day of the last tap-and-hold or counted tap
    bool m_popupMenu = true; // tap-and-hold and repeated taps open the pop-up
};

namespace {

QTime timeOfDayNow()
{
    constexpr std::int64_t msPerDay = 24 * 3600 * 1000;
    // Microseconds become milliseconds, and the remainder keeps the value below 86,400,000, so it
    // fits an int and a QTime. For example, 90,000,000,000 microseconds are 90,000,000 ms, which
    // leaves 3,600,000 ms, or 01:00.
    return QTime::fromMSecsSinceStartOfDay(
        static_cast<int>((OVClock::nowMicroseconds() / 1000) % msPerDay));
}

} // namespace

OVGestureHandlerQt::OVGestureHandlerQt(bool editable, QWidget* popupParent)
    : impl(std::make_unique<Impl>())
{
    impl->m_platformMenu = new OVPlatformMenuQt(editable, popupParent);
}

OVGestureHandlerQt::~OVGestureHandlerQt()
{
    // The menu may have gone already with its Qt parent; the QPointer is then null and the delete
    // does nothing.
    delete impl->m_platformMenu.data();
}

std::ostream& OVGestureHandlerQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVGestureHandlerQt", os, indent);
    return os;
}

bool OVGestureHandlerQt::handleGesture(OVSwipeGesture*)
{
    return false;
}

bool OVGestureHandlerQt::tapAndHold(const QPoint& pos, bool hasSelection)
{
    if (impl->m_popupMenu && impl->m_platformMenu)
        impl->m_platformMenu->popup(pos, hasSelection);
    // True even when no menu opens, so a tap-and-hold counts as handled with the pop-up switched
    // off.
    return true;
}

bool OVGestureHandlerQt::doubleTap(const QPoint& pos, bool hasSelection)
{
    return tapAndHold(pos, hasSelection);
}

bool OVGestureHandlerQt::onTapAndHold(const QPoint& point, bool hasSelection)
{
    impl->m_lastTap = timeOfDayNow();
    return tapAndHold(point, hasSelection);
}

bool OVGestureHandlerQt::onFinishedTap(const QPoint& point, bool allowRepeatTap, bool hasSelection)
{
    if (!allowRepeatTap)
        return false;
    // Copied before the member is overwritten, since the comparison needs both times. The first
    // tap finds an invalid QTime and is only recorded. A tap refused above leaves the stored time
    // untouched.
    const QTime previous = impl->m_lastTap;
    impl->m_lastTap = timeOfDayNow();
    return previous.isValid() && previous.addMSecs(500) < impl->m_lastTap
        && doubleTap(point, hasSelection);
}

bool OVGestureHandlerQt::gestureEvent(
    QEvent* event, const QPoint& pos, bool allowRepeatTap, bool hasSelection)
{
    if (event->type() != QEvent::Gesture)
        return false;
    auto* gestures = static_cast<QGestureEvent*>(event);
    // Tap-and-hold comes before tap, and only one of the two is tried. A swipe in the same event
    // gets its turn below only if neither was handled.
    if (QGesture* hold = gestures->gesture(Qt::TapAndHoldGesture)) {
        auto* typed = qobject_cast<QTapAndHoldGesture*>(hold);
        const QPoint point = typed ? typed->position().toPoint() : pos;
        if (onTapAndHold(point, hasSelection)) {
            gestures->accept();
            return true;
        }
    } else if (QGesture* tap = gestures->gesture(Qt::TapGesture)) {
        if (allowRepeatTap && tap->state() == Qt::GestureFinished) {
            auto* typed = qobject_cast<QTapGesture*>(tap);
            const QPoint point = typed ? typed->position().toPoint() : pos;
            if (onFinishedTap(point, allowRepeatTap, hasSelection)) {
                gestures->accept();
                return true;
            }
        }
    }
    QGesture* swipe = gestures->gesture(swipeGestureType());
    // The cast gives null for a missing gesture as well as for one of another type, so the test
    // below covers both. Swipes still in progress are ignored, so one movement is handled once, at
    // its end.
    auto* typed = qobject_cast<OVSwipeGesture*>(swipe);
    if (typed && typed->state() == Qt::GestureFinished && handleGesture(typed)) {
        gestures->accept();
        return true;
    }
    return false;
}

bool OVGestureHandlerQt::passGestureUp(QWidget* from, OVSwipeGesture* gesture)
{
    // The search starts at the parent, so from cannot be handed its own gesture again. It ends at
    // the first ancestor that is also a gesture handler; whether the swipe climbs further is up to
    // that one's handleGesture.
    for (QWidget* up = from ? from->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* part = dynamic_cast<OVGestureHandlerQt*>(up))
            return part->handleGesture(gesture);
    }
    return false;
}

bool OVGestureHandlerQt::relaySwipe(QWidget* owner, OVSwipeGesture* gesture,
    const std::function<int(const char*)>& receiverCount, bool emitted, bool undirected)
{
    // The two arrays run in parallel and direction indexes both, so their order must match.
    // Counting receivers needs the coded form that SIGNAL() makes, while invokeMethod needs the
    // bare name.
    static const char* const signatures[4]
        = { SIGNAL(swipe_left()), SIGNAL(swipe_right()), SIGNAL(swipe_up()), SIGNAL(swipe_down()) };
    static const char* const names[4] = { "swipe_left", "swipe_right", "swipe_up", "swipe_down" };
    // Horizontal before vertical.
    int direction = -1;
    if (gesture->isLeft())
        direction = 0;
    else if (gesture->isRight())
        direction = 1;
    else if (gesture->isUp())
        direction = 2;
    else if (gesture->isDown())
        direction = 3;
    // A swipe without a direction reaches neither a signal nor an ancestor; the caller chose the
    // answer for it.
    if (direction < 0)
        return undirected;
    // The count comes through a callback because QObject::receivers is protected and this class is
    // no QObject of its own.
    if (receiverCount(signatures[direction]) == 0)
        return passGestureUp(owner, gesture);
    // Called by name, so owner must have a signal of that name. The direct connection emits it
    // before this method returns, and the caller's emitted value then says whether the gesture
    // counts as handled.
    QMetaObject::invokeMethod(owner, names[direction], Qt::DirectConnection);
    return emitted;
}

void OVGestureHandlerQt::setPopupMenu(bool on)
{
    // Read at each tap, so a change takes effect from the next one; the menu object itself stays.
    impl->m_popupMenu = on;
}

bool OVGestureHandlerQt::isPopupMenu() const
{
    return impl->m_popupMenu;
}

OVPlatformMenuQt* OVGestureHandlerQt::platformMenu() const
{
    // May be null once the menu's Qt parent has deleted it, so callers must check.
    return impl->m_platformMenu.data();
}

} // namespace Omvari
