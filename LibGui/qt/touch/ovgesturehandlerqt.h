// OVGestureHandlerQt: the gesture part of the toolkit's widgets.
#pragma once

#include <QPoint>

#include <functional>

#include <iosfwd>
#include <memory>

class QEvent;
class QWidget;

namespace Omvari {

class OVPlatformMenuQt;
class OVSwipeGesture;

// Turns gesture events into a swipe (handleGesture), a tap-and-hold or a
// repeated tap; the last two open the copy-and-paste pop-up.  Gestures are
// grabbed only in touch mode, so on the desktop nothing here reacts.
//
// The pop-up's Qt parent only places it on the screen; it belongs to this
// part and is deleted exactly once, by this part or, when that parent goes
// first, by Qt.
class OVGestureHandlerQt
{
public:
    OVGestureHandlerQt(bool editable, QWidget* popupParent);
    virtual ~OVGestureHandlerQt();
    OVGestureHandlerQt(const OVGestureHandlerQt&) = delete;
    OVGestureHandlerQt& operator=(const OVGestureHandlerQt&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // A finished swipe; true when handled.  The base handles none.
    virtual bool handleGesture(OVSwipeGesture* gesture);
    // Both open the pop-up when it is on, and answer true in every case.
    virtual bool tapAndHold(const QPoint& pos, bool hasSelection);
    virtual bool doubleTap(const QPoint& pos, bool hasSelection);

    // True when the event was a gesture this part handled (it is accepted).
    // pos stands in for a gesture without a position.
    bool gestureEvent(QEvent* event, const QPoint& pos, bool allowRepeatTap, bool hasSelection);
    // The first ancestor of from with a gesture part handles the gesture.
    bool passGestureUp(QWidget* from, OVSwipeGesture* gesture);
    // Emits the owner's swipe_left() ... swipe_down() for the swipe's
    // direction when receiverCount (the owner's receivers()) finds a
    // receiver, answering emitted; else passes the swipe up.  A swipe
    // without a direction answers undirected.
    bool relaySwipe(QWidget* owner, OVSwipeGesture* gesture,
        const std::function<int(const char*)>& receiverCount, bool emitted, bool undirected);

    // A tap-and-hold at point: records the time, then tapAndHold.
    bool onTapAndHold(const QPoint& point, bool hasSelection);
    // A finished tap at point: counts only while allowRepeatTap; opens the
    // pop-up when the tap before it lies more than 500 ms back.
    bool onFinishedTap(const QPoint& point, bool allowRepeatTap, bool hasSelection);

    void setPopupMenu(bool on);
    bool isPopupMenu() const;
    // The pop-up, or null once Qt deleted it with its parent.
    OVPlatformMenuQt* platformMenu() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
