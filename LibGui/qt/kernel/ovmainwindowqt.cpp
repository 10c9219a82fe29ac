// The main-window base: show, update, geometry memory.
#include "LibGui/qt/kernel/ovmainwindowqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <QCloseEvent>
#include <QHideEvent>

namespace Omvari {

// Restores a main window's geometry, fills its contents and saves the geometry again when the
// window goes. showWindow, refreshWindow and do_update all run the virtual updateWindow, so a
// derived window overrides that one step. The first two return its failure; do_update and the
// event handlers hand theirs to OV_SLOT.
OVMainWindowQt::OVMainWindowQt(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
}

OVMainWindowQt::~OVMainWindowQt() = default;

std::ostream& OVMainWindowQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMainWindowQt", os, indent);
    return os;
}

int OVMainWindowQt::refreshWindow()
{
    try {
        OV_CHECK(updateWindow());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVMainWindowQt::showWindow()
{
    try {
        // Before show(), so that the window first appears at its remembered place.
        OV_CHECK(restoreWindowGeometry(this));
        OV_CHECK(updateWindow());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    show();
    return OVErrC_ok;
}

int OVMainWindowQt::updateWindow()
{
    return OVErrC_ok;
}

int OVMainWindowQt::requestUpdate()
{
    return OVErrC_ok;
}

void OVMainWindowQt::do_update()
{
    OV_SLOT({ return updateWindow(); });
}

void OVMainWindowQt::closeEvent(QCloseEvent* event)
{
    // A hidden window saved its geometry when it was hidden.
    if (isVisible())
        OV_SLOT({ return saveWindowGeometry(this); });
    QMainWindow::closeEvent(event);
}

// Qt also sends this event when the window is minimized, so the geometry is saved then too.
void OVMainWindowQt::hideEvent(QHideEvent* event)
{
    OV_SLOT({ return saveWindowGeometry(this); });
    QMainWindow::hideEvent(event);
}

} // namespace Omvari
