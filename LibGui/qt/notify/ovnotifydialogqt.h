// OVNotifyDialogQt: the small window that alerts the user to notifications.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QLabel;
class QPushButton;
class QWindow;

namespace Omvari {

class OVNotifyItem;

// A minimised window comes back as the user left it and gets the focus;
// any other window is left as it is.
void restoreMinimisedWindow(QWidget* window);

// Shows the pending alerts one at a time, on top of other programs and
// without taking the focus, but only while no window of this application is
// active: while the user works here the notification list shows them, and
// the dialog keeps nothing.  A window of the application that becomes active
// while the dialog shows (an editor opened through Options) hides it so.  The queue is sorted by
// ascending kind id and, within a kind, in the order added.
class OVNotifyDialogQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVNotifyDialogQt(QWidget* parent = nullptr);
    ~OVNotifyDialogQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Stays on top, shows without activating, the logo; finish runs the
    // dialog's finishing step too.
    void setUpWindow(bool finish);
    // The window that Go restores and the last Close lowers; not owned.
    void setMainWindow(QWidget* window);
    // Queues a copy, then refreshDisplay.
    int addNotification(const OVNotifyItem& item);
    // Drops the first pending one equal to item, if any, then refreshDisplay.
    int removeNotification(const OVNotifyItem& item);
    // Shows the first pending notification, or empties and hides.  OVErrC_ok.
    int refreshDisplay();

    int pendingCount() const;
    QLabel* messageLabel() const;

signals:
    void selected(int id);
    void context_menu(int id, const QPoint& point);

public slots:
    void on_closeButton_pressed();
    void close_single();
    void on_closeAllButton_pressed();
    void on_goButton_pressed();
    void on_optionsButton_pressed();

protected:
    // Closing through the frame steps to the next notification.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void clearQueue();
    void hideAndLowerMainWindow();
    // Drops the queue and hides: the application's own list shows what is pending.
    void giveWay();
    void focus_window_changed(QWindow* window);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
