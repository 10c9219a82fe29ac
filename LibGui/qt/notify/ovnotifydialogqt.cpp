// The notification alert dialog and its queue.
#include "LibGui/qt/notify/ovnotifydialogqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

namespace Omvari {

namespace {

// Appends the new button to the row, so the order of the calls is the order on screen. The parent
// owns the button; a null tip leaves it without tool tip and status tip.
QPushButton* makeButton(
    QWidget* parent, const char* name, const char* text, const char* tip, QHBoxLayout* row)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    if (tip) {
        button->setToolTip(QString::fromUtf8(tip));
        button->setStatusTip(QString::fromUtf8(tip));
    }
    row->addWidget(button);
    return button;
}

} // namespace

void restoreMinimisedWindow(QWidget* window)
{
    // A window that is not minimised is left alone entirely: it is neither raised nor activated.
    if (!window || !window->isMinimized())
        return;
    // Only the minimised flag goes: a maximised or full-screen window stays
    // so, where showing it normal would shrink it.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

struct OVNotifyDialogQt::Impl
{
    QLabel* notificationMessage = nullptr; // the shown notification's text
    QLabel* logoLabel = nullptr; // the application's logo, 48 x 48
    QPushButton* closeButton = nullptr;
    QPushButton* closeAllButton = nullptr; // shown with two or more pending
    QPushButton* optionsButton = nullptr;
    QPushButton* goButton = nullptr;
    // Sorted again after each addition. Entry 0 is the one that the message, Close, Options and Go
    // refer to, so whatever changes the front must also renew the text or hide the alert.
    OVPtrArray<OVNotifyItem> m_notification { true }; // pending; the first is shown
    QWidget* m_mainWindow = nullptr; // not owned
};

OVNotifyDialogQt::OVNotifyDialogQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    // The form comes first because setUpWindow puts the logo into a label that buildForm creates.
    buildForm();
    setUpWindow(false);
}

OVNotifyDialogQt::~OVNotifyDialogQt()
{
    clearQueue();
}

void OVNotifyDialogQt::buildForm()
{
    setObjectName(QStringLiteral("OVNotifyDialogQt"));
    resize(411, 99);
    setWindowTitle(QStringLiteral("Notification..."));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(5, 5, 5, 5);

    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    impl->notificationMessage = new QLabel(QStringLiteral("The notification..."), this);
    impl->notificationMessage->setObjectName(QStringLiteral("notificationMessage"));
    impl->notificationMessage->setMinimumSize(0, 50);
    impl->notificationMessage->setWordWrap(true);
    top->addWidget(impl->notificationMessage, 1);
    impl->logoLabel = new QLabel(this);
    impl->logoLabel->setObjectName(QStringLiteral("logoLabel"));
    impl->logoLabel->setMinimumSize(48, 48);
    impl->logoLabel->setMaximumSize(48, 48);
    top->addWidget(impl->logoLabel);
    layout->addLayout(top);
    layout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    impl->closeButton
        = makeButton(this, "closeButton", "Close", "Closes this notification.", buttons);
    impl->closeAllButton = makeButton(this, "closeAllButton", "Close All", nullptr, buttons);
    impl->optionsButton = makeButton(
        this, "optionsButton", "Options", "Other options for this notification...", buttons);
    impl->optionsButton->setFlat(false);
    impl->goButton = makeButton(
        this, "goButton", "Go", "Views the entry that triggered the notification.", buttons);
    impl->goButton->setDefault(true);
    layout->addLayout(buttons);

    // The buttons act when pressed, not when released.
    connect(
        impl->closeButton, &QPushButton::pressed, this, &OVNotifyDialogQt::on_closeButton_pressed);
    connect(impl->closeAllButton, &QPushButton::pressed, this,
        &OVNotifyDialogQt::on_closeAllButton_pressed);
    connect(impl->optionsButton, &QPushButton::pressed, this,
        &OVNotifyDialogQt::on_optionsButton_pressed);
    connect(impl->goButton, &QPushButton::pressed, this, &OVNotifyDialogQt::on_goButton_pressed);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
        &OVNotifyDialogQt::focus_window_changed);
}

void OVNotifyDialogQt::setUpWindow(bool finish)
{
    // Qt hides a visible window when its flags change, so this belongs before the alert is shown.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    // The alert appears without taking the keyboard focus from the program the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (finish)
        finishSetup();
    const std::string& logo = OVApplication::instance()->logo();
    if (logo.empty())
        return;
    const QPixmap picture(toQString(logo));
    // The picture is forced into the square: one of 96 x 48 is squeezed to half its width.
    impl->logoLabel->setPixmap(
        picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The pointer is kept without ownership, so the window must outlive the alert or be replaced here
// by null; with null, closing and Go simply leave out the main window.
void OVNotifyDialogQt::setMainWindow(QWidget* window)
{
    impl->m_mainWindow = window;
}

// Queues a copy of the item. Sorting precedes the refresh because the refresh shows entry 0: a new
// item that sorts to the front takes over the text, and the earlier one waits behind it.
int OVNotifyDialogQt::addNotification(const OVNotifyItem& item)
{
    impl->m_notification.add(new OVNotifyItem(item));
    impl->m_notification.sort(compareNotifyScheme);
    try {
        OV_CHECK(refreshDisplay());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVNotifyDialogQt::removeNotification(const OVNotifyItem& item)
{
    OVPtrArray<OVNotifyItem>& queue = impl->m_notification;
    for (int i = 0; i < queue.count(); ++i) {
        if (*queue[i] == item) {
            // Only the first equal entry goes; a duplicate further back stays pending. Without a
            // match the display is still refreshed.
            queue.remove(i);
            break;
        }
    }
    try {
        OV_CHECK(refreshDisplay());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Shows the alert only when something is pending and no window of the application is active. In
// the other cases, an empty queue or an active window, it ends in giveWay, which drops what is
// pending and hides the alert.
int OVNotifyDialogQt::refreshDisplay()
{
    OVPtrArray<OVNotifyItem>& queue = impl->m_notification;
    const bool shown = !queue.isEmpty();
    if (shown)
        setWrappedText(impl->notificationMessage, toQString(queue[0]->getMessage()));
    impl->closeAllButton->setVisible(queue.count() > 1);
    if (!QApplication::activeWindow() && shown) {
        // An alert already on screen just gets the new text set above.
        if (!isVisible())
            showWindow();
        return OVErrC_ok;
    }
    giveWay();
    return OVErrC_ok;
}

// The pending notifications are discarded, not kept for the next time the alert shows.
void OVNotifyDialogQt::giveWay()
{
    // While the user works in the application its own list shows them.
    clearQueue();
    if (isVisible())
        hideWindow();
}

// Qt passes null when the focus leaves the application's windows, as when the user turns to
// another program; the alert then stays up with its queue.
void OVNotifyDialogQt::focus_window_changed(QWindow* window)
{
    // A window of the application that the user turns to, such as the editor that Options
    // opened, would lie under the alert, which stays on top of every window: the alert gives
    // way as it does when a notification comes while the application is active.  The alert
    // itself (clicked) and the menus and tips it brings up are not such a window.
    if (!window || !isVisible() || window == windowHandle())
        return;
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    giveWay();
}

int OVNotifyDialogQt::pendingCount() const
{
    return impl->m_notification.count();
}

QLabel* OVNotifyDialogQt::messageLabel() const
{
    return impl->notificationMessage;
}

void OVNotifyDialogQt::clearQueue()
{
    impl->m_notification.clear();
}

void OVNotifyDialogQt::hideAndLowerMainWindow()
{
    hideWindow();
    if (impl->m_mainWindow)
        impl->m_mainWindow->lower();
}

void OVNotifyDialogQt::on_closeButton_pressed()
{
    close_single();
}

// Drops the shown notification and moves on to the next. With three pending, the first call leaves
// two and Close All visible, the second leaves one and hides Close All, the third hides the alert.
// It does not go through refreshDisplay, which would discard the rest whenever the alert itself is
// the active window.
void OVNotifyDialogQt::close_single()
{
    OVPtrArray<OVNotifyItem>& queue = impl->m_notification;
    // An empty queue is accepted, and the call then just hides the alert.
    if (!queue.isEmpty())
        queue.remove(0);
    if (!queue.isEmpty()) {
        setWrappedText(impl->notificationMessage, toQString(queue[0]->getMessage()));
        impl->closeAllButton->setVisible(queue.count() > 1);
        return;
    }
    hideAndLowerMainWindow();
}

void OVNotifyDialogQt::on_closeAllButton_pressed()
{
    clearQueue();
    hideAndLowerMainWindow();
}

void OVNotifyDialogQt::on_goButton_pressed()
{
    // Unlike the closing buttons, which lower the main window, Go brings it back if it was
    // minimised, and does so before the signal's receivers run.
    restoreMinimisedWindow(impl->m_mainWindow);
    if (!impl->m_notification.isEmpty())
        emit selected(impl->m_notification[0]->getObjectId());
    // Only the first notification was announced by the signal; others still pending are dropped
    // with it, so the queue must not be cleared before the emit.
    clearQueue();
    hideWindow();
}

void OVNotifyDialogQt::on_optionsButton_pressed()
{
    if (impl->m_notification.isEmpty())
        return;
    // The button's position is relative to this dialog, its parent, so the dialog maps it to the
    // screen; the result is the button's top left corner.
    const QPoint corner = mapToGlobal(impl->optionsButton->pos());
    emit context_menu(impl->m_notification[0]->getObjectId(), corner);
}

void OVNotifyDialogQt::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as pressing Close: it takes away one notification, and the alert
    // stays open while others wait.
    close_single();
    // Ignoring the event keeps Qt from closing the window itself; hiding is left to close_single,
    // once the queue is empty.
    event->ignore();
}

std::ostream& OVNotifyDialogQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyDialogQt", os, indent);
    d.addObjects("m_notification", impl->m_notification);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
