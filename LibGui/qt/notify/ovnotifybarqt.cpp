// The notification bar: sizing and showing the notification tree.
#include "LibGui/qt/notify/ovnotifybarqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

namespace {
const char* const growIcon = ":/LibGui/images/32/Grow.png";
const char* const collapseIcon = ":/LibGui/images/32/Collapse.png";
} // namespace

// The widgets belong to the bar or its frame as Qt children and go with them; the pointers here
// own nothing.
struct OVNotifyBarQt::Impl
{
    QFrame* frame = nullptr;
    QLabel* warningIcon = nullptr;
    OVTreeWidgetQt* notifyList = nullptr; // filled by the notification list
    QPushButton* expandButton = nullptr; // shown with two or more notifications
    bool m_expanded = false; // all notifications shown
};

OVNotifyBarQt::OVNotifyBarQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    // The slot toggles in both directions in spite of its name, and does so as the button goes
    // down, not on release.
    connect(impl->expandButton, &QPushButton::pressed, this, &OVNotifyBarQt::collapsed);
}

OVNotifyBarQt::~OVNotifyBarQt() = default;

void OVNotifyBarQt::buildForm()
{
    setObjectName(QStringLiteral("OVNotifyBarQt"));
    resize(594, 58);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("QWidget\n{\n    background: white;\n}"));
    // The strip is as high as the rows it shows, never more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    impl->frame = new QFrame(this);
    impl->frame->setObjectName(QStringLiteral("frame"));
    impl->frame->setStyleSheet(QStringLiteral("QFrame\n{\nbackground-color: white;\n}"));
    impl->frame->setFrameShape(QFrame::StyledPanel);
    impl->frame->setFrameShadow(QFrame::Raised);
    layout->addWidget(impl->frame);

    auto* row = new QHBoxLayout(impl->frame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    row->setContentsMargins(10, 5, 10, 5);
    impl->warningIcon = new QLabel(impl->frame);
    impl->warningIcon->setObjectName(QStringLiteral("warningIcon"));
    impl->warningIcon->setMaximumSize(40, 30);
    impl->warningIcon->setPixmap(QPixmap(QStringLiteral(":/LibGui/images/32/Warning.png")));
    row->addWidget(impl->warningIcon);

    impl->notifyList = new OVTreeWidgetQt(impl->frame);
    impl->notifyList->setObjectName(QStringLiteral("notifyList"));
    impl->notifyList->setHeaderLabels({ QStringLiteral("1") });
    // The 30 pixel height cap holds until update_display first finds a row and replaces it with a
    // measured height.
    impl->notifyList->setMaximumSize(16777215, 30);
    impl->notifyList->setIndentation(0);
    impl->notifyList->setRootIsDecorated(false);
    impl->notifyList->header()->setVisible(false);
    row->addWidget(impl->notifyList);

    impl->expandButton = new QPushButton(impl->frame);
    impl->expandButton->setObjectName(QStringLiteral("expandButton"));
    impl->expandButton->setMaximumSize(30, 30);
    impl->expandButton->setIcon(QIcon(QString::fromUtf8(growIcon)));
    impl->expandButton->setIconSize(QSize(24, 24));
    impl->expandButton->setFlat(true);
    row->addWidget(impl->expandButton);
}

// The tree stays owned by the bar. Whoever changes its rows has to call update_display afterwards,
// since the bar connects to no signal of the tree.
OVTreeWidgetQt* OVNotifyBarQt::notifyTree() const
{
    return impl->notifyList;
}

bool OVNotifyBarQt::isExpanded() const
{
    return impl->m_expanded;
}

// Fits the strip to the rows the tree holds now. The expanded flag is read but not reset, so a bar
// that was expanded when its tree ran empty comes back expanded once two or more rows are there.
void OVNotifyBarQt::update_display()
{
    OVTreeWidgetQt* tree = impl->notifyList;
    const int items = tree->topLevelItemCount();
    // Leaving here also keeps the code below from measuring topLevelItem(0), which is null in an
    // empty tree.
    if (items == 0) {
        hide();
        return;
    }
    // The icon tells what the next press will do: collapse while expanded, grow while collapsed.
    impl->expandButton->setIcon(
        QIcon(QString::fromUtf8(impl->m_expanded ? collapseIcon : growIcon)));
    show();
    int height = tree->itemTreeHeight(tree->topLevelItem(0));
    bool scrolls = false;
    // A single row keeps its own height even when the expanded flag is set, as there is nothing to
    // grow to.
    if (items < 2) {
        impl->expandButton->hide();
    } else {
        impl->expandButton->show();
        if (impl->m_expanded) {
            // In a window 800 high, contents of 600 are cut to 400 and scroll, while contents of
            // 250 get their full 250 and need no scroll bar.
            height = std::min(tree->contentsHeight(), window()->height() / 2);
            scrolls = true;
        }
    }
    // One row has no room for a scroll bar; the button shows the rest.
    tree->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Equal minimum and maximum pin the height, so the layout can neither stretch nor squeeze the
    // tree.
    tree->setMinimumHeight(height);
    tree->setMaximumHeight(height);
}

void OVNotifyBarQt::collapsed()
{
    // The flag has to flip first, because update_display picks both icon and height from it.
    impl->m_expanded = !impl->m_expanded;
    update_display();
}

std::ostream& OVNotifyBarQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyBarQt", os, indent);
    d.add("m_expanded", impl->m_expanded);
    return os;
}

} // namespace Omvari
