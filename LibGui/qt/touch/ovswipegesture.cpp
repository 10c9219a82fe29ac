// The swipe gesture's state and the process-wide swipe gesture type.
#include "LibGui/qt/touch/ovswipegesture.h"

#include "LibCore/debug/ovdump.h"

#include <atomic>

namespace Omvari {

namespace {
// Keeps what is known of one swipe, and the gesture type shared by the whole process.
// OVSwipeGesture only stores: the recognizer works out directions and points and writes them with
// the setters, and isLeft() to isDown() compare the stored values. The type is atomic, so one
// thread can read it while another sets it.
std::atomic<int> s_swipeGestureType { Qt::CustomGesture };
} // namespace

Qt::GestureType swipeGestureType()
{
    return static_cast<Qt::GestureType>(s_swipeGestureType.load());
}

void setSwipeGestureType(Qt::GestureType type)
{
    s_swipeGestureType = type;
}

// The defaults mean a touch not yet measured: the recognizer takes a null point as not set and
// fills it from the touch's start. After each step it leaves a direction on one axis only, the
// other being None.
struct OVSwipeGesture::Impl
{
    int m_horizontal = None; // None, Left or Right
    int m_vertical = None; // None, Up or Down
    QPoint m_swipePoint; // where the threshold was last passed, screen coordinates
    QPoint m_startPoint; // where the touch began, screen coordinates
    int m_touchState = Idle; // Idle, Begun or Moving
};

OVSwipeGesture::OVSwipeGesture(QObject* parent)
    : QGesture(parent)
    , impl(std::make_unique<Impl>())
{
}

OVSwipeGesture::~OVSwipeGesture() = default;

std::ostream& OVSwipeGesture::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSwipeGesture", os, indent);
    return os;
}

int OVSwipeGesture::gestureKind() const
{
    // The general kind, not the registered type that swipeGestureType() answers.
    return Qt::CustomGesture;
}

bool OVSwipeGesture::isLeft() const
{
    return impl->m_horizontal == Left;
}

bool OVSwipeGesture::isRight() const
{
    return impl->m_horizontal == Right;
}

bool OVSwipeGesture::isUp() const
{
    return impl->m_vertical == Up;
}

bool OVSwipeGesture::isDown() const
{
    return impl->m_vertical == Down;
}

int OVSwipeGesture::horizontal() const
{
    return impl->m_horizontal;
}

void OVSwipeGesture::setHorizontal(int direction)
{
    impl->m_horizontal = direction;
}

int OVSwipeGesture::vertical() const
{
    return impl->m_vertical;
}

void OVSwipeGesture::setVertical(int direction)
{
    impl->m_vertical = direction;
}

QPoint OVSwipeGesture::swipePoint() const
{
    return impl->m_swipePoint;
}

void OVSwipeGesture::setSwipePoint(const QPoint& point)
{
    impl->m_swipePoint = point;
}

QPoint OVSwipeGesture::startPoint() const
{
    return impl->m_startPoint;
}

void OVSwipeGesture::setStartPoint(const QPoint& point)
{
    impl->m_startPoint = point;
}

int OVSwipeGesture::touchState() const
{
    return impl->m_touchState;
}

void OVSwipeGesture::setTouchState(int state)
{
    impl->m_touchState = state;
}

} // namespace Omvari
