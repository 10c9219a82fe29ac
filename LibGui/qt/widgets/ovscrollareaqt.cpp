// The toolkit's scroll area.
#include "LibGui/qt/widgets/ovscrollareaqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace Omvari {

namespace {
constexpr int unlimited = 1000000;

// Vertical scrolling in the room w x h inside the frame.  Below the least height the contents
// keep it and scroll; from there on they take the area's height, unless their layout cannot do
// with so little.  Whenever they are taller than the area the bar shows, and they give it its
// width: nothing lies under the bar.
void fitVertically(QWidget* contents, int w, int h, int least, int barWidth)
{
    const bool scrolls = least < 1 || h < least;
    contents->setMinimumHeight(scrolls ? least : h);
    contents->setMaximumHeight(unlimited);
    if (least >= 1) {
        // Not the height they were designed for: that would scroll an area a few pixels
        // shorter, or leave blank space in a higher one.
        const int needed = std::max(scrolls ? least : h, contents->minimumSizeHint().height());
        contents->resize(contents->width(), needed);
    }
    const bool barShows = scrolls || contents->height() > h;
    const int width = barShows ? w - barWidth : w;
    contents->setMinimumWidth(width);
    contents->setMaximumWidth(width);
}
} // namespace

struct OVScrollAreaQt::Impl
{
    int m_scrollMode = 1; // 0 both, 1 vertical, 2 horizontal, 3 fitted
    int m_minWidth = 0; // least contents width in mode 2; below 1 none
    int m_minHeight = 0; // least contents height in mode 1; below 1 none
};

OVScrollAreaQt::OVScrollAreaQt(QWidget* parent)
    : QScrollArea(parent)
    , OVGestureHandlerQt(false, parent)
    , impl(std::make_unique<Impl>())
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (isTouchMode()) {
        setScrollStyle(this);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        grabGesture(swipeGestureType());
    }
}

OVScrollAreaQt::~OVScrollAreaQt() = default;

std::ostream& OVScrollAreaQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScrollAreaQt", os, indent);
    d.add("m_scrollMode", impl->m_scrollMode);
    d.add("m_minWidth", impl->m_minWidth);
    d.add("m_minHeight", impl->m_minHeight);
    return os;
}

bool OVScrollAreaQt::handleGesture(OVSwipeGesture* gesture)
{
    return relaySwipe(
        this, gesture, [this](const char* signal) { return receivers(signal); }, false, false);
}

void OVScrollAreaQt::setScrollMode(int mode, int minWidth, int minHeight)
{
    impl->m_scrollMode = mode;
    impl->m_minWidth = minWidth;
    impl->m_minHeight = minHeight;
    setHorizontalScrollBarPolicy(mode == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(mode == 2 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int OVScrollAreaQt::scrollMode() const
{
    return impl->m_scrollMode;
}

void OVScrollAreaQt::fitContents()
{
    QWidget* contents = widget();
    if (!contents)
        return;
    // The room inside the frame, without scroll bars: sized to the frame's
    // outer size the contents would overflow it by the frame's width and
    // bring up a scroll bar for a few pixels.
    const QSize room = maximumViewportSize();
    const int w = room.width();
    const int h = room.height();
    // The bars' size hints: a bar not yet shown has no real size.
    switch (impl->m_scrollMode) {
    case 3:
        contents->setMinimumSize(w, h);
        contents->setMaximumSize(w, h);
        break;
    case 1:
        fitVertically(contents, w, h, impl->m_minHeight, verticalScrollBar()->sizeHint().width());
        break;
    case 2:
        if (impl->m_minWidth < 1 || w < impl->m_minWidth) {
            const int inner = h - horizontalScrollBar()->sizeHint().height();
            contents->setMinimumHeight(inner);
            contents->setMaximumHeight(inner);
            contents->setMinimumWidth(impl->m_minWidth);
        } else {
            contents->setMinimumHeight(h);
            contents->setMaximumHeight(h);
            contents->setMinimumWidth(w);
        }
        contents->setMaximumWidth(unlimited);
        break;
    default:
        break;
    }
}

bool OVScrollAreaQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), false))
        return true;
    if (event->type() == QEvent::ScrollPrepare || event->type() == QEvent::Scroll)
        event->accept();
    return QScrollArea::event(event);
}

void OVScrollAreaQt::resizeEvent(QResizeEvent* event)
{
    fitContents();
    QScrollArea::resizeEvent(event);
}

} // namespace Omvari
