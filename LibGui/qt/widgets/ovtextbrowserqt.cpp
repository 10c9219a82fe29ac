// The toolkit's text browser.
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovplatformmenuqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"

#include <QContextMenuEvent>

namespace Omvari {

OVTextBrowserQt::OVTextBrowserQt(QWidget* parent)
    : QTextBrowser(parent)
    , OVGestureHandlerQt(false, this)
{
    if (isTouchMode()) {
        setUpTouchScrolling(this);
        grabGesture(Qt::TapAndHoldGesture);
    }
    if (OVPlatformMenuQt* menu = platformMenu()) {
        connect(menu, &OVPlatformMenuQt::copy_selected, this, &QTextEdit::copy);
        connect(menu, &OVPlatformMenuQt::select_all_selected, this, &QTextEdit::selectAll);
    }
    connect(this, &QTextEdit::copyAvailable, this, &OVTextBrowserQt::copy_available);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
        | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

OVTextBrowserQt::~OVTextBrowserQt() = default;

std::ostream& OVTextBrowserQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTextBrowserQt", os, indent);
    d.base<OVGestureHandlerQt>(*this);
    return os;
}

bool OVTextBrowserQt::handleGesture(OVSwipeGesture* gesture)
{
    return relaySwipe(
        this, gesture, [this](const char* signal) { return receivers(signal); }, true, true);
}

void OVTextBrowserQt::copy_pressed()
{
    copy();
}

void OVTextBrowserQt::select_all_pressed()
{
    selectAll();
}

void OVTextBrowserQt::copy_available(bool)
{
    // The keyboard is not grabbed for a selection: a grab would send every
    // key of the application here and no other field could be typed in.
    // Ctrl+C copies from the browser while it has the focus.
}

bool OVTextBrowserQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), true))
        return true;
    if (event->type() == QEvent::ScrollPrepare || event->type() == QEvent::Scroll)
        event->accept();
    return QTextBrowser::event(event);
}

void OVTextBrowserQt::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextRequested(anchorAt(event->pos()), event->pos());
    event->accept();
}

} // namespace Omvari
