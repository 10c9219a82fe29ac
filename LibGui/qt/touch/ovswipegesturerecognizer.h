// OVSwipeGestureRecognizer: turns a one-finger touch movement into a swipe.
#pragma once

#include <QGestureRecognizer>

#include <iosfwd>

namespace Omvari {

// A touch of exactly one finger that moves more than 50 pixels starts a
// swipe; every further 50 pixels update it; a reversal of more than 6
// pixels on an axis, a second finger or an update without a begin cancel
// it.  On lifting, the axis of the larger total movement (vertical on a
// tie) keeps its direction and the other is cleared.
class OVSwipeGestureRecognizer : public QGestureRecognizer
{
public:
    OVSwipeGestureRecognizer();
    ~OVSwipeGestureRecognizer() override;

    // A fresh OVSwipeGesture; a widget target starts accepting touch events.
    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;
    void reset(QGesture* gesture) override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
};

// Registers one recognizer with Qt, which owns it, and makes the type Qt
// answers the process-wide swipe gesture type.  The Qt application object
// calls it at start-up on every platform; later calls register nothing and
// answer the same type.
Qt::GestureType registerSwipeRecognizer();

} // namespace Omvari
