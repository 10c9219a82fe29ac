// OVSwipeGesture: one swipe of a single finger, and the swipe gesture type.
#pragma once

#include <QGesture>
#include <QPoint>

#include <iosfwd>
#include <memory>

namespace Omvari {

// The state the swipe recognizer keeps for one touch, and the direction it
// found.  Created by the recognizer; Qt owns it.
class OVSwipeGesture : public QGesture
{
    Q_OBJECT

public:
    enum Direction { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
    enum TouchState { Idle = 0, Begun = 1, Moving = 2 };

    explicit OVSwipeGesture(QObject* parent = nullptr);
    ~OVSwipeGesture() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Qt::CustomGesture.
    virtual int gestureKind() const;

    bool isLeft() const;
    bool isRight() const;
    bool isUp() const;
    bool isDown() const;

    // None, Left or Right.
    int horizontal() const;
    void setHorizontal(int direction);
    // None, Up or Down.
    int vertical() const;
    void setVertical(int direction);
    // Screen point where the swipe last passed its distance threshold; the
    // touch's start point until then.
    QPoint swipePoint() const;
    void setSwipePoint(const QPoint& point);
    // Screen point where the touch began.
    QPoint startPoint() const;
    void setStartPoint(const QPoint& point);
    int touchState() const;
    void setTouchState(int state);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The gesture type Qt answered when the Qt application object registered the
// swipe recognizer at start-up; Qt::CustomGesture until then.  Widgets grab
// it only in touch mode.
Qt::GestureType swipeGestureType();
void setSwipeGestureType(Qt::GestureType type);

} // namespace Omvari
