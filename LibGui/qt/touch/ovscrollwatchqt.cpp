// The scroll watch of the toolkit's lists and tables.
#include "LibGui/qt/touch/ovscrollwatchqt.h"

#include "LibGui/qt/touch/ovtouchmode.h"

#include <QEvent>
#include <QScroller>
#include <QTimer>
#include <QWidget>

namespace Omvari {

// Counts a view as scrolling while its QScroller drags or scrolls, and for 100 ms after the last
// scroll event, which restarts the timer.
struct OVScrollWatchQt::Impl
{
    QTimer m_scrollTimer; // runs 100 ms after each scroll event
};

OVScrollWatchQt::OVScrollWatchQt()
    : impl(std::make_unique<Impl>())
{
    // A repeating timer would keep isActive() true for good after the first scroll.
    impl->m_scrollTimer.setSingleShot(true);
}

OVScrollWatchQt::~OVScrollWatchQt() = default;

void OVScrollWatchQt::watchEvent(QEvent* event)
{
    // QScroller scrolls only a target that accepts this event.
    if (event->type() == QEvent::ScrollPrepare)
        event->accept();
    else if (event->type() == QEvent::Scroll) {
        event->accept();
        impl->m_scrollTimer.start(100);
    }
}

bool OVScrollWatchQt::isScrolling(QWidget* viewport) const
{
    if (!isTouchMode())
        return false;
    const QScroller::State state = QScroller::scroller(viewport)->state();
    return state == QScroller::Dragging || state == QScroller::Scrolling
        || impl->m_scrollTimer.isActive();
}

} // namespace Omvari
