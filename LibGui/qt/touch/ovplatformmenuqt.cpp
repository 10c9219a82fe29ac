// The copy-and-paste pop-up of touch mode.
#include "LibGui/qt/touch/ovplatformmenuqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

// Builds a row of four flat buttons and shows it as a pop-up window. popup() decides which buttons
// show, adds up their widths and moves the pop-up sideways into the window of its parent before it
// appears. Each button's pressed signal runs a slot that emits the matching signal for the owner;
// three of the slots then hide the pop-up, while selectAll_pressed() keeps it open and moves it,
// starting from the position popup() stored.
struct OVPlatformMenuQt::Impl
{
    QFrame* m_frame = nullptr; // "frame": the black rounded background
    QPushButton* m_cutButton = nullptr; // "cutButton"
    QPushButton* m_copyButton = nullptr; // "copyButton"
    QPushButton* m_selectAllButton = nullptr; // "selectAllButton"
    QPushButton* m_pasteButton = nullptr; // "pasteButton"
    bool m_editable = false; // the owner's text can change: Cut and Paste offered
    QPoint m_position; // where the last popup() placed it
};

namespace {

const char* const plainButtonStyle
    = "QPushButton\n{\nbackground-color: transparent;\ncolor: white\n}";

QPushButton* makeButton(QWidget* parent, const char* name, const char* text, const char* style)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setStyleSheet(QString::fromLatin1(style));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // popup() adds up minimumWidth(), not the real width, so this 80 is what each shown button
    // counts for.
    button->setMinimumSize(80, 0);
    button->setMaximumSize(16777215, 16777215);
    button->setFlat(true);
    return button;
}

// The room a shown button takes in the pop-up's width.
int shownWidth(QPushButton* button, bool shown)
{
    // Sets the visibility as well as answering the width: a shown button gives 80 + 5 = 85, a
    // hidden one 0.
    button->setVisible(shown);
    return shown ? button->minimumWidth() + 5 : 0;
}

} // namespace

OVPlatformMenuQt::OVPlatformMenuQt(bool editable, QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OVPlatformMenuQt"));
    resize(320, 34);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    impl->m_frame = new QFrame(this);
    impl->m_frame->setObjectName(QStringLiteral("frame"));
    impl->m_frame->setSizePolicy(sizePolicy());
    impl->m_frame->setStyleSheet(
        QStringLiteral("background-color: black;\nborder-radius: 10px;\n"));
    impl->m_frame->setFrameShape(QFrame::StyledPanel);
    impl->m_frame->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(impl->m_frame);
    auto* gridLayout = new QGridLayout(impl->m_frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    impl->m_cutButton = makeButton(impl->m_frame, "cutButton", "Cut",
        "QPushButton\n{\nbackground-color: transparent;\ncolor: white;\noutline-radius: 5;\n}");
    impl->m_copyButton = makeButton(impl->m_frame, "copyButton", "Copy", plainButtonStyle);
    impl->m_selectAllButton
        = makeButton(impl->m_frame, "selectAllButton", "Select All", plainButtonStyle);
    impl->m_pasteButton = makeButton(impl->m_frame, "pasteButton", "Paste", plainButtonStyle);
    gridLayout->addWidget(impl->m_cutButton, 0, 0);
    gridLayout->addWidget(impl->m_copyButton, 0, 1);
    gridLayout->addWidget(impl->m_selectAllButton, 0, 2);
    gridLayout->addWidget(impl->m_pasteButton, 0, 3);
    setWindowTitle(QStringLiteral("Form"));
    impl->m_editable = editable;

    // Connected to pressed, so an action runs when the finger or mouse goes down, not on release.
    connect(impl->m_copyButton, &QPushButton::pressed, this, &OVPlatformMenuQt::copy_pressed);
    connect(impl->m_cutButton, &QPushButton::pressed, this, &OVPlatformMenuQt::cut_pressed);
    connect(impl->m_pasteButton, &QPushButton::pressed, this, &OVPlatformMenuQt::paste_pressed);
    connect(
        impl->m_selectAllButton, &QPushButton::pressed, this, &OVPlatformMenuQt::selectAll_pressed);
    // An explicit hide() keeps Qt from showing this child together with its parent; it waits for
    // popup().
    hide();
}

OVPlatformMenuQt::~OVPlatformMenuQt() = default;

std::ostream& OVPlatformMenuQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVPlatformMenuQt", os, indent);
    return os;
}

QPoint OVPlatformMenuQt::clampToWindow(const QPoint& pos, int width) const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return pos;
    // Global coordinates, like pos. With a window from x 100 to 499 and a width of 355, x = 450
    // would end at 805, so x becomes 499 - 355 = 144. Only x changes; without a parent pos comes
    // back as it is.
    const QRect area = parent->window()->geometry();
    int x = pos.x();
    if (x + width > area.right())
        x = area.right() - width;
    else if (x < area.left())
        x = area.left();
    return QPoint(x, pos.y());
}

int OVPlatformMenuQt::popup(const QPoint& pos, bool hasSelection)
{
    // With an editable owner and a selection this makes 3 * 85 = 255, and total becomes 255 + 80 +
    // 20 = 355; with neither, only Select All shows and total is 100.
    int width = shownWidth(impl->m_copyButton, hasSelection);
    width += shownWidth(impl->m_cutButton, impl->m_editable && hasSelection);
    width += shownWidth(impl->m_pasteButton, impl->m_editable);
    // An earlier selectAll_pressed() may have hidden it.
    impl->m_selectAllButton->show();
    int total = width + impl->m_selectAllButton->minimumWidth() + 20;
    // Once it is a pop-up window it is its own window: the limit is the
    // owner's window.
    if (QWidget* parent = parentWidget())
        total = std::min(total, parent->window()->width());

    // Placed by the width it will have, so that it ends inside the window.
    impl->m_position = clampToWindow(pos, total);
    // Changing the flags hides the widget, so show() has to follow; move() comes after it because
    // a window is placed in global coordinates.
    setWindowFlags(Qt::Popup);
    move(impl->m_position);
    show();
    setGeometry(QRect(geometry().topLeft(), QSize(total, height())));
    return OVErrC_ok;
}

void OVPlatformMenuQt::copy_pressed()
{
    emit copy_selected();
    hide();
}

void OVPlatformMenuQt::cut_pressed()
{
    emit cut_selected();
    hide();
}

void OVPlatformMenuQt::paste_pressed()
{
    emit paste_selected();
    hide();
}

void OVPlatformMenuQt::selectAll_pressed()
{
    emit select_all_selected();
    // Everything is selected now, so Copy, and Cut for an editable owner, become useful; Paste
    // stays as popup() left it.
    impl->m_copyButton->show();
    impl->m_selectAllButton->hide();
    if (impl->m_editable)
        impl->m_cutButton->show();
    move(clampToWindow(impl->m_position, width()));
}

} // namespace Omvari
