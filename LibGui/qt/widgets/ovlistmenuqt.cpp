// The row actions of the toolkit's lists.
#include "LibGui/qt/widgets/ovlistmenuqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>

namespace Omvari {

// Offers row actions either as a strip of coloured buttons or as a context menu. The owner sets
// the flags, then calls popupAt or showContextMenu, which both return at once when no flag is set.
// The strip's buttons and the menu's Delete and Edit entries run the same slots, which emit the
// matching signal and then hide the strip. The frames and buttons held here are children of the
// strip, so Qt deletes them with it.
struct OVListMenuQt::Impl
{
    QFrame* ellipsisFrame = nullptr;
    QFrame* editFrame = nullptr;
    QFrame* deleteFrame = nullptr;
    QPushButton* ellipsisButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    bool m_relayout = true; // the frames are not yet fitted to the flags
};

namespace {

const char* const buttonStyle = "QPushButton\n{\nbackground-color: transparent;\ncolor: white\n}";

// Builds one coloured cell of the strip and appends it to row, so the order of the calls is the
// order from left to right. The frame comes back through the reference, the button inside it as
// the result.
QPushButton* addFrame(QWidget* form, QHBoxLayout* row, QFrame*& frame, const char* frameName,
    int maxWidth, const char* colour, const char* buttonName, const char* text)
{
    frame = new QFrame(form);
    frame->setObjectName(frameName);
    // Only the width is capped; 16777215 is Qt's own upper limit for a widget's size, so the
    // height stays free.
    frame->setMaximumSize(maxWidth, 16777215);
    frame->setStyleSheet(QString("QFrame\n{\nbackground-color: %1;\n}").arg(colour));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(text, frame);
    button->setObjectName(buttonName);
    button->setFlat(true);
    button->setStyleSheet(buttonStyle);
    layout->addWidget(button);
    row->addWidget(frame);
    return button;
}

} // namespace

OVListMenuQt::OVListMenuQt()
    : QWidget(nullptr)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVListMenuQt");
    setWindowTitle("Form");
    resize(214, 36);
    setStyleSheet("QWidget\n{\nbackground-color: transparent;\n}\n");
    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    impl->ellipsisButton = addFrame(
        this, row, impl->ellipsisFrame, "ellipsisFrame", 58, "blue", "ellipsisButton", "...");
    impl->editButton
        = addFrame(this, row, impl->editFrame, "editFrame", 68, "blue", "editButton", "Edit");
    impl->deleteButton = addFrame(
        this, row, impl->deleteFrame, "deleteFrame", 84, "red", "deleteButton", "Delete");
    // pressed fires as the mouse button goes down, so an action starts without waiting for the
    // release.
    connect(impl->deleteButton, &QPushButton::pressed, this, &OVListMenuQt::delete_pressed);
    connect(impl->editButton, &QPushButton::pressed, this, &OVListMenuQt::edit_pressed);
    connect(impl->ellipsisButton, &QPushButton::pressed, this, &OVListMenuQt::ellipsis_pressed);
}

OVListMenuQt::~OVListMenuQt() = default;

std::ostream& OVListMenuQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVListMenuQt", os, indent);
    return os;
}

bool OVListMenuQt::hasActions() const
{
    return m_delete || m_edit || m_ellipsis;
}

int OVListMenuQt::showContextMenu(QWidget* view, QPoint pos)
{
    if (!hasActions())
        return OVErrC_ok;
    // The menu lives only until this call returns, so a receiver of menu_item may add to it but
    // must not keep the reference.
    QMenu menu;
    if (m_delete)
        menu.addAction(
            QIcon(":/LibGui/images/32/Delete.png"), "Delete", this, &OVListMenuQt::delete_pressed);
    if (m_edit)
        menu.addAction(
            QIcon(":/LibGui/images/32/Edit.png"), "Edit", this, &OVListMenuQt::edit_pressed);
    emit menu_item(menu);
    // Without a view, pos is taken as screen coordinates. exec waits until the menu closes.
    menu.exec(view ? view->mapToGlobal(pos) : pos);
    return OVErrC_ok;
}

int OVListMenuQt::popupAt(int right, int top, int bottom)
{
    if (!hasActions())
        return OVErrC_ok;
    // After the first call this is the width that setGeometry left, so hidden frames are not
    // subtracted a second time.
    int w = width();
    if (impl->m_relayout) {
        w -= 5;
        // Takes each hidden frame's width off the strip: from 214, with one hidden frame 68 wide,
        // w becomes 214 - 5 - 68 = 141.
        const auto fit = [&w](QFrame* frame, bool on) {
            frame->setVisible(on);
            if (!on)
                w -= frame->width();
        };
        fit(impl->deleteFrame, m_delete);
        fit(impl->editFrame, m_edit);
        fit(impl->ellipsisFrame, m_ellipsis);
        impl->m_relayout = false;
    }
    // Changing the window flags hides a widget, so show() has to come after this.
    setWindowFlags(Qt::Popup);
    setGeometry(right - w, top, w, bottom - top);
    show();
    return OVErrC_ok;
}

void OVListMenuQt::delete_pressed()
{
    // The strip is used again after the signal, so a directly connected receiver must not delete
    // it.
    emit delete_selected();
    hide();
}

void OVListMenuQt::edit_pressed()
{
    emit edit_selected();
    hide();
}

void OVListMenuQt::ellipsis_pressed()
{
    emit ellipsis_selected();
    hide();
}

} // namespace Omvari
