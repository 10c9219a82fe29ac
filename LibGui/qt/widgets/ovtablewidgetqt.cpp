// The toolkit's table widget.
#include "LibGui/qt/widgets/ovtablewidgetqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovscrollwatchqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QKeyEvent>

namespace Omvari {

// A table with touch scrolling, swipe gestures and a signal for Return. Events pass through
// event(), where gestures are tried first and what they leave feeds the scroll watch that
// isScrolling() asks. Return and Enter are taken out of the view's key handling and reported with
// the current cell, while the other keys go on to the view.
struct OVTableWidgetQt::Impl
{
    OVScrollWatchQt m_scrollWatch; // whether a touch scroll is under way
};

OVTableWidgetQt::OVTableWidgetQt(QWidget* parent)
    : QTableWidget(parent)
    , OVGestureHandlerQt(false, parent)
    , m_colSpec(0, -1)
    , impl(std::make_unique<Impl>())
{
    m_colSpec.setLimits(
        OVColumnSpec::SizeFree, minimumWidth(), maximumWidth(), minimumHeight(), maximumHeight());
    if (isTouchMode()) {
        setScrollStyle(this);
        grabGesture(swipeGestureType());
    }
}

OVTableWidgetQt::~OVTableWidgetQt() = default;

std::ostream& OVTableWidgetQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTableWidgetQt", os, indent);
    d.addObject("m_colSpec", m_colSpec);
    return os;
}

bool OVTableWidgetQt::isScrolling() const
{
    return impl->m_scrollWatch.isScrolling(viewport());
}

bool OVTableWidgetQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), false))
        return true;
    impl->m_scrollWatch.watchEvent(event);
    return QTableWidget::event(event);
}

void OVTableWidgetQt::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out; Shift+Return still
    // goes to the view.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Row and column are -1 when the table has no current cell, and the signal then carries
        // -1.
        const int row = currentRow();
        const int column = currentColumn();
        event->ignore();
        emit enterPressed(row, column);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

} // namespace Omvari
