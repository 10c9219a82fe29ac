// OVWindowQt: the part every window carries beside its Qt class.
#pragma once

#include "LibGui/base/ovwindow.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QRect>

#include <memory>
#include <string>

class QAction;
class QObject;
class QTabWidget;
class QWidget;

namespace Omvari {

class OVDialogQt;
class OVWidgetMgrQt;

// Adds to the help page and description the link to the widget manager that
// shows the window's pages, and the services every window shares: window
// geometry and selected tabs remembered in the settings, the touch themes.
//
// Settings keys are tags of the "System" parameter: the window's object name
// with ".x", ".y", ".width", ".height", ".max" (each written only when its
// value changed, so an unmoved window touches no file), and window name,
// tab widget name and ".selectedTab".
class OVWindowQt : public OVWindow
{
public:
    OVWindowQt();
    ~OVWindowQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Reloads the window's contents from the model; the base does nothing.
    virtual int refreshWindow();
    // Whether the button bound to the action shows in the current state.
    virtual bool isActionShown(QAction* action);

    OVWidgetMgrQt* widgetMgr() const;
    void setWidgetMgr(OVWidgetMgrQt* manager);

    // Applies the stored geometry: the stored size and position fitted to the
    // screen's available area, or when a size was never stored the designed
    // size cut to firstSize; then maximised when ".max" is 1, so that the
    // window restored from maximised comes back within the screen.  Always
    // OVErrC_ok.
    static int restoreWindowGeometry(QWidget* window);
    // Writes the keys whose values changed; a failed write is answered and
    // the keys after it are not written.  A maximised window writes its
    // normal geometry, the one it is restored to.
    static int saveWindowGeometry(QWidget* window);
    // The stored geometry (x, y, width, height) moved and cut to fit an area
    // of the given size: an edge past the area puts that coordinate at 0.
    static QRect fitToArea(const QRect& stored, const QSize& area);
    // The designed size of a window shown for the first time, cut to nine
    // tenths of the area on each side.
    static QSize firstSize(const QSize& designed, const QSize& area);
    // A window's frame moved into area, and cut to it where larger: what
    // lies past an edge comes back to that edge.
    static QRect withinArea(const QRect& frame, const QRect& area);
    // Keeps a window about to show within its screen's available area,
    // frame included: its size (and a least size its layout asks beyond
    // the screen) cut to the area, its position moved into it, so that no
    // window opens with its buttons past the screen's edge.
    static void keepWithinScreen(QWidget* window);
    // How much a frame is thicker at the sides than at the top and bottom
    // together; the stored top edge is less this, or it would creep down.
    static int frameCorrection(const QRect& frame, const QRect& client);

    // OVErrC_okCancel, without raising, when no page has the stored name.
    static int restoreSelectedTab(QTabWidget* tabs);
    static int saveSelectedTab(QTabWidget* tabs);

    // Touch themes: style sheets on one widget, or over a widget tree.
    static void setBackgroundColour(QWidget* widget, const std::string& colour);
    static void setBackgroundImage(QWidget* widget, const std::string& path);
    static void applyTheme(QObject* parent, const std::string& image, const std::string& colour);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The widget itself when it is a dialog, else its nearest dialog ancestor;
// null when there is none.
OVDialogQt* findParentDialog(QWidget* widget);

} // namespace Omvari
