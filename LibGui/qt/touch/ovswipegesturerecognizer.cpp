// The swipe recognizer: thresholds, reversals and the main axis of a swipe.
#include "LibGui/qt/touch/ovswipegesturerecognizer.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovswipegesture.h"

#include <QTouchEvent>
#include <QWidget>

#include <cstdlib>

namespace Omvari {

namespace {

// Drives a swipe from Qt's touch events. recognize() works as a state machine on the
// OVSwipeGesture it is given: a begin arms it, an update measures the movement since the last step
// and sets directions through stepAxis(), an end finishes or cancels. The state lives in the
// gesture, so reset() must bring it back to its start values before the next touch.
constexpr int swipeThreshold = 50; // pixels of movement that make a step
constexpr int reversalMargin = 6; // pixels back on an axis that still count as jitter

// The new direction on one axis; a change of a direction already set
// cancels the swipe.
void stepAxis(int& direction, int delta, int positive, int negative, bool& reversed)
{
    // With Right set, dx = -4 leaves Right alone, while dx = -7 turns it to Left and reports a
    // reversal. An unset axis takes a direction however small the delta.
    if (direction != OVSwipeGesture::None && std::abs(delta) <= reversalMargin)
        return;
    const int next = delta > 0 ? positive : negative;
    if (direction != OVSwipeGesture::None && direction != next)
        reversed = true;
    direction = next;
}

} // namespace

OVSwipeGestureRecognizer::OVSwipeGestureRecognizer() = default;

OVSwipeGestureRecognizer::~OVSwipeGestureRecognizer() = default;

QGesture* OVSwipeGestureRecognizer::create(QObject* target)
{
    // Without this attribute Qt sends the widget no touch events.
    if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setAttribute(Qt::WA_AcceptTouchEvents);
    return new OVSwipeGesture();
}

QGestureRecognizer::Result OVSwipeGestureRecognizer::recognize(
    QGesture* gesture, QObject*, QEvent* event)
{
    auto* swipe = qobject_cast<OVSwipeGesture*>(gesture);
    if (!swipe)
        return Ignore;
    // Qt keeps NoGesture until a TriggerGesture was answered, so a touch lifted before its first
    // step is cancelled, not finished.
    const bool started = gesture->state() != Qt::NoGesture;
    switch (event->type()) {
    case QEvent::TouchBegin:
        swipe->setTouchState(OVSwipeGesture::Begun);
        return MayBeGesture;
    case QEvent::TouchEnd:
        return started ? FinishGesture : CancelGesture;
    case QEvent::TouchUpdate:
        break;
    default:
        return Ignore;
    }

    const auto* touch = static_cast<QTouchEvent*>(event);
    if (swipe->touchState() == OVSwipeGesture::Idle || touch->touchPoints().size() != 1)
        return CancelGesture;
    const QTouchEvent::TouchPoint& point = touch->touchPoints().first();
    swipe->setTouchState(OVSwipeGesture::Moving);
    if (swipe->swipePoint().isNull())
        swipe->setSwipePoint(point.startScreenPos().toPoint());
    if (swipe->startPoint().isNull())
        swipe->setStartPoint(point.startScreenPos().toPoint());
    const QPointF screen = point.screenPos();
    // dx and dy count from the last step, sx and sy from the start of the touch. From (100, 100) a
    // move to (140, 110) gives dx = 40 and no step; (160, 110) gives dx = 60, Right, and the next
    // step counts from there. Going back to (105, 110) gives dx = -55 and cancels.
    const int dx = static_cast<int>(screen.x() - swipe->swipePoint().x());
    const int dy = static_cast<int>(screen.y() - swipe->swipePoint().y());
    const int sx = static_cast<int>(screen.x() - swipe->startPoint().x());
    const int sy = static_cast<int>(screen.y() - swipe->startPoint().y());
    if (std::abs(dx) <= swipeThreshold && std::abs(dy) <= swipeThreshold)
        return started ? TriggerGesture : MayBeGesture;

    swipe->setSwipePoint(screen.toPoint());
    bool reversed = false;
    int vertical = swipe->vertical();
    stepAxis(vertical, dy, OVSwipeGesture::Down, OVSwipeGesture::Up, reversed);
    swipe->setVertical(vertical);
    int horizontal = swipe->horizontal();
    stepAxis(horizontal, dx, OVSwipeGesture::Right, OVSwipeGesture::Left, reversed);
    swipe->setHorizontal(horizontal);
    // Done at each step, so the cleared axis begins again from None next time and cannot report a
    // reversal then.
    if (std::abs(sx) > std::abs(sy))
        swipe->setVertical(OVSwipeGesture::None);
    else
        swipe->setHorizontal(OVSwipeGesture::None);
    return reversed ? CancelGesture : TriggerGesture;
}

void OVSwipeGestureRecognizer::reset(QGesture* gesture)
{
    if (auto* swipe = qobject_cast<OVSwipeGesture*>(gesture)) {
        swipe->setHorizontal(OVSwipeGesture::None);
        swipe->setVertical(OVSwipeGesture::None);
        // A null point makes the next touch take its own start.
        swipe->setSwipePoint(QPoint());
        swipe->setStartPoint(QPoint());
        swipe->setTouchState(OVSwipeGesture::Idle);
    }
    QGestureRecognizer::reset(gesture);
}

std::ostream& OVSwipeGestureRecognizer::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSwipeGestureRecognizer", os, indent);
    return os;
}

Qt::GestureType registerSwipeRecognizer()
{
    // A function-local static runs this once, even when first calls come from several threads.
    static const Qt::GestureType type = [] {
        const Qt::GestureType registered
            = QGestureRecognizer::registerRecognizer(new OVSwipeGestureRecognizer);
        setSwipeGestureType(registered);
        return registered;
    }();
    return type;
}

} // namespace Omvari
