// OVDialogFrameQt: the frame every dialog stands on, and the list of a picker dialog.
#pragma once

#include "LibGui/qt/widgets/ovbuttonboxqt.h"

class QFrame;
class QVBoxLayout;
class QWidget;

namespace Omvari {

class OVTreeWidgetQt;

// The frame a dialog stands on: a column of the framed touch bar, the
// contents (most often the raised main frame) and the framed bottom bar.
// The parts are made in the order they stand, as the dialog builds its
// contents in between, so that the tab order runs from top to bottom.
struct OVDialogFrameQt
{
    QWidget* dialog = nullptr;
    QVBoxLayout* column = nullptr; // the dialog's layout, without margins
    OVButtonBoxQt* touchBar = nullptr; // "mButtonBox", above the contents
    QFrame* mainFrame = nullptr; // "mainFrame", once addMainFrame made it
    OVButtonBoxQt* bottomBar = nullptr; // "buttonBox", once addBottomBar made it

    // The raised "mainFrame" that holds the fields, next in the column.
    QFrame* addMainFrame(int stretch = 0);
    // The framed "buttonBox" below the contents, last in the column.
    OVButtonBoxQt* addBottomBar();
    // The bottom bar takes the touch bar as its touch box and offers OK and Cancel.
    template <class R, class F1, class F2> void addOkCancel(R* receiver, F1 ok, F2 cancel) const
    {
        bottomBar->setTouchBox(touchBar);
        bottomBar->addOkCancel(receiver, ok, receiver, cancel);
    }
};

// Lays dialog out as a column named layoutName without margins, its items
// spacing apart (-1: the style's spacing), the framed touch bar on top.
OVDialogFrameQt newDialogFrame(QWidget* dialog, const char* layoutName, int spacing = 0);

// A picker's list named name: one column under a hidden header titled header.
OVTreeWidgetQt* newPickerList(QWidget* parent, const char* name, const char* header);

} // namespace Omvari
