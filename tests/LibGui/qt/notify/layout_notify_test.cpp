// Layout check of the notification windows: the alert dialog with two
// pending, the bar collapsed and expanded, the settings page in Preferences.
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/notifyfakes.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/notify/ovnotifydialogqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/notify/ovnotifysettingsqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Every notification below carries this same date, so the rows and alerts differ in text, id and
// kind alone.
const OVDate now = OVDate::infinite();

// Waits for the window to appear, lets its layouts settle, then demands an empty problem list and
// a saved screenshot. The name goes into the failure messages and to the screenshot.
void checkShown(QWidget* window, const char* name)
{
    // A failed wait leaves this helper alone; the calling test goes on with its next step.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs)) << name;
    OvTest::settleLayouts();
    // Comparing the joined text, not a count, makes a failure print the problems themselves.
    EXPECT_EQ(OvTest::layoutProblems(window).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(window, name).isEmpty()) << name;
}

TEST(Layout, NotificationAlertDialog)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    // The alert dialog drops what arrives while a window of the application is active.
    QApplication::setActiveWindow(nullptr);
    OVNotifyDialogQt dialog;
    // The dialog is a local object, so closing it must not delete it.
    dialog.setDeleteOnClose(false);
    dialog.addNotification(OVNotifyItem(
        "The task \"Prepare the quarterly review\" is overdue since Friday.", 1, 900, now));
    // Showing the first alert may have made the dialog itself the active window, and the second
    // would then be dropped.
    QApplication::setActiveWindow(nullptr);
    dialog.addNotification(OVNotifyItem("Reminder: call the bank at 15:00.", 2, 700, now));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("closeAllButton")->isHidden());
    checkShown(&dialog, "notify_dialog_two_pending");
    dialog.on_closeAllButton_pressed();
}

TEST(Layout, NotificationBar)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    // Declared before the list, so the list and the icon it owns are gone before the fake is
    // uninstalled.
    OvTest::FakeTray tray;
    QWidget window;
    window.setObjectName("mainWindow");
    window.resize(600, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new OVNotifyBarQt(&window);
    layout->addWidget(bar);
    // The stretch takes the spare height, which keeps the bar at the top at the height it asks
    // for.
    layout->addStretch();
    OVNotifyListQt list;
    list.addScheme(new OVNotifyScheme(
        900, "Overdue", OVNotifyScheme::ListOnly, "", true, OVColour(100, 80, 80)));
    list.addScheme(new OVNotifyScheme(
        400, "Reminder", OVNotifyScheme::ListOnly, "", true, OVColour(90, 95, 100)));
    list.attachTree(bar->notifyTree(), &window, "");
    // Connected before the first pass, so the bar hears of it and can fit itself to the rows.
    QObject::connect(&list, &OVNotifyListQt::updated, bar, &OVNotifyBarQt::update_display);
    window.show();
    list.clearAll();
    list.add(OVNotifyItem("Prepare the quarterly review is overdue.", 1, 900, now));
    list.add(OVNotifyItem("Send the invoices is overdue.", 2, 900, now));
    // Adds ids 10 to 13 as "Reminder 1" to "Reminder 4"; with the two overdue rows that makes six,
    // so there is something to expand.
    for (int i = 0; i < 4; ++i)
        list.add(OVNotifyItem(
            "Reminder " + std::to_string(i + 1) + ": team meeting at 10:00.", 10 + i, 400, now));
    list.update();
    checkShown(&window, "notify_bar_collapsed");
    QTest::mousePress(bar->findChild<QPushButton*>("expandButton"), Qt::LeftButton);
    checkShown(&window, "notify_bar_expanded");
}

TEST(Layout, NotificationSettingsInPreferences)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OvTest::DesktopRecorder desktop;
    desktop.trayMessages = true;
    OvTest::FakeTray tray;
    OVNotifySettingsQt::Maker maker;
    // Must come before addNotifyPage, which gets its page through the installed maker.
    OVNotifyPageMakerQt::install(&maker);
    OVNotifyListQt list;
    list.addScheme(new OVNotifyScheme(900, "Overdue tasks", OVNotifyScheme::Alert,
        ":/LibGui/images/32/Warning.png", true, OVColour()));
    list.addScheme(
        new OVNotifyScheme(700, "Reminders", OVNotifyScheme::PopUp, "", false, OVColour()));
    list.addScheme(new OVNotifyScheme(
        400, "Problems found in the plan", OVNotifyScheme::ListOnly, "", true, OVColour()));
    OVSettingsQt settings;
    settings.setDeleteOnClose(false);
    settings.addSetting("UserName", "User_name", 1);
    ASSERT_EQ(settings.addNotifyPage(&list), OVErrC_ok);
    ASSERT_EQ(settings.showWindow(), 0);
    // The notification page was added last, so it is the last tab: with two tabs, index 1.
    settings.tabWidget()->setCurrentIndex(settings.tabWidget()->count() - 1);
    checkShown(&settings, "notify_settings_in_preferences");
    settings.hideWindow();
    // The maker is a local object, so the pointer to it is withdrawn before it goes out of scope.
    OVNotifyPageMakerQt::install(nullptr);
}

} // namespace
