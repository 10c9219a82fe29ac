// The toolkit's selectable label.
#include "LibGui/qt/widgets/ovlabelqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/touch/ovplatformmenuqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Omvari {

// Shows text that the user can select and copy. Events go to the gesture handler first, and only
// those it does not take reach QLabel. A swipe handled in handleGesture clears the selection
// before it is relayed. Where a platform menu exists, its copy and select-all signals drive the
// slots that work on the label's selection.
OVLabelQt::OVLabelQt(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
    , OVGestureHandlerQt(false, this)
{
    if (isTouchMode()) {
        grabGesture(swipeGestureType());
        grabGesture(Qt::TapAndHoldGesture);
    }
    if (OVPlatformMenuQt* menu = platformMenu()) {
        connect(menu, &OVPlatformMenuQt::copy_selected, this, &OVLabelQt::copy_pressed);
        connect(menu, &OVPlatformMenuQt::select_all_selected, this, &OVLabelQt::select_all_pressed);
    }
    // This replaces the whole set of flags: the mouse selects text, but links do not react and the
    // keyboard selects nothing.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

OVLabelQt::~OVLabelQt() = default;

std::ostream& OVLabelQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLabelQt", os, indent);
    d.base<OVGestureHandlerQt>(*this);
    return os;
}

bool OVLabelQt::handleGesture(OVSwipeGesture* gesture)
{
    setSelection(0, 0);
    // receivers() is protected in QObject, so the label lends it to relaySwipe through this
    // lambda.
    return relaySwipe(
        this, gesture, [this](const char* signal) { return receivers(signal); }, true, true);
}

void OVLabelQt::copy_pressed()
{
    QGuiApplication::clipboard()->setText(selectedText());
}

void OVLabelQt::select_all_pressed()
{
    setSelection(0, text().length());
}

bool OVLabelQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), true))
        return true;
    return QLabel::event(event);
}

} // namespace Omvari
