// The dialog frame's maker and the picker list.
#include "LibGui/qt/widgets/ovdialogframeqt.h"

#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Omvari {

// Builds the column layout that a dialog fills from top to bottom, and a one-column list for
// pickers. newDialogFrame installs the column with the touch bar in it; addMainFrame and
// addBottomBar append to that column, so the order of the calls is the order on screen.
QFrame* OVDialogFrameQt::addMainFrame(int stretch)
{
    mainFrame = newMainFrame(dialog);
    column->addWidget(mainFrame, stretch);
    return mainFrame;
}

// Must run before addOkCancel, which uses bottomBar without a null check.
OVButtonBoxQt* OVDialogFrameQt::addBottomBar()
{
    bottomBar = newFramedBar(dialog, "buttonBox");
    column->addWidget(bottomBar);
    return bottomBar;
}

OVDialogFrameQt newDialogFrame(QWidget* dialog, const char* layoutName, int spacing)
{
    OVDialogFrameQt frame;
    frame.dialog = dialog;
    frame.column = new QVBoxLayout(dialog);
    frame.column->setObjectName(QString::fromUtf8(layoutName));
    if (spacing >= 0)
        frame.column->setSpacing(spacing);
    frame.column->setContentsMargins(0, 0, 0, 0);
    frame.touchBar = newFramedBar(dialog, "mButtonBox");
    frame.column->addWidget(frame.touchBar);
    return frame;
}

OVTreeWidgetQt* newPickerList(QWidget* parent, const char* name, const char* header)
{
    auto* list = new OVTreeWidgetQt(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->headerItem()->setText(0, header);
    list->setHeaderHidden(true);
    return list;
}

} // namespace Omvari
