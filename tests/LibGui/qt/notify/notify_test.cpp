// Notifications: the list with its tree and tray icon, the alert dialog, the
// notification bar and the settings page.
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/notifyfakes.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/notify/ovnotifydialogqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/notify/ovnotifysettingsqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

const OVDate now = OVDate::infinite(); // a notification that holds at once

// A fresh settings file, a desktop whose tray may show messages, a fake
// tray, and no window of the application active.
struct NotifyFixture : ::testing::Test
{
    NotifyFixture() { QApplication::setActiveWindow(nullptr); }

    // The members outlive the locals of a test body, so a list made there is destroyed while the
    // fake tray and the desktop recorder are still installed.
    OvTest::TempParams params;
    OvTest::DesktopRecorder desktop;
    OvTest::FakeTray tray;
};

// Collects the first column from the top row down, so comparing the result checks the order of the
// rows as well as their texts.
std::vector<std::string> treeTexts(const QTreeWidget& tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.push_back(tree.topLevelItem(i)->text(0).toStdString());
    return texts;
}

using NotifyList = NotifyFixture;

// Kind 400 pops up in the tray, kind 900 alerts in the dialog, and kind 100 has no scheme. One
// pass is clearAll, the add calls and then update; three passes follow each other on the same
// list, to show what is carried from one to the next.
TEST_F(NotifyList, ListsTheHighestKindFirstAndUnknownKindsOnlyInTheTree)
{
    desktop.trayMessages = true;
    OVNotifyListQt list;
    list.addScheme(
        new OVNotifyScheme(400, "Late", OVNotifyScheme::PopUp, "", true, OVColour(100, 50, 0)));
    list.addScheme(
        new OVNotifyScheme(900, "Overdue", OVNotifyScheme::Alert, "", true, OVColour(0, 0, 100)));
    QTreeWidget tree;
    QWidget window;
    // The tree is attached before the first pass, so that update has rows to fill.
    ASSERT_EQ(list.attachTree(&tree, &window, ""), OVErrC_ok);
    list.clearAll();
    list.add(OVNotifyItem("first late", 1, 400, now));
    list.add(OVNotifyItem("overdue", 2, 900, now));
    list.add(OVNotifyItem("second late", 3, 400, now));
    list.add(OVNotifyItem("strange", 4, 100, now));
    ASSERT_EQ(list.update(), OVErrC_ok);

    // The higher kind comes first. Within kind 400 the one added later stands above the earlier
    // one, and kind 100 ends up last.
    EXPECT_EQ(treeTexts(tree),
        (std::vector<std::string> { "overdue", "second late", "first late", "strange" }));
    // The id of a notification is kept in the row under UserRole; "overdue" was added with id 2.
    EXPECT_EQ(tree.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 2);
    // The colour parts are percentages: 100 becomes 255, 50 becomes 127 (127.5 cut down) and 0
    // stays 0.
    EXPECT_EQ(tree.topLevelItem(1)->background(0).color(), QColor(255, 127, 0));
    // Without a scheme there is no colour to paint, so the row must have no brush at all, not a
    // black one.
    EXPECT_EQ(tree.topLevelItem(3)->background(0).style(), Qt::NoBrush);
    // The alert went to the dialog, the two pop-ups to the tray; the
    // unknown kind to neither.
    EXPECT_EQ(list.dialog()->pendingCount(), 1);
    // An assertion, because the element read below must exist.
    ASSERT_EQ(tray.icon->messages.size(), 2u);
    const std::string app = OVApplication::instance()->application();
    // The fields are title, text, icon kind and milliseconds: 2 is Qt's warning icon and 5000 is
    // five seconds. Tray messages come in the order added, so "first late" leads here although it
    // is the lower of the two in the tree.
    EXPECT_EQ(tray.icon->messages[0], app + "|first late|2|5000");

    // A later pass with the same notifications alerts nothing again.
    list.clearAll();
    list.add(OVNotifyItem("first late", 1, 400, now));
    list.add(OVNotifyItem("overdue", 2, 900, now));
    list.add(OVNotifyItem("second late", 3, 400, now));
    list.add(OVNotifyItem("strange", 4, 100, now));
    list.update();
    // The fake icon keeps its messages across passes, so a repeated alert would bring the count to
    // four.
    EXPECT_EQ(tray.icon->messages.size(), 2u);
    EXPECT_EQ(list.dialog()->pendingCount(), 1);

    // A withdrawn alert leaves the dialog; an empty list hides the tree.
    list.clearAll();
    // Nothing was added since clearAll, so this pass withdraws all four notifications.
    list.update();
    EXPECT_EQ(list.dialog()->pendingCount(), 0);
    EXPECT_FALSE(list.dialog()->isVisible());
    EXPECT_TRUE(tree.isHidden());
}

// What a row shows, one line per row.
std::vector<std::string> treeRows(const QTreeWidget& tree)
{
    std::vector<std::string> rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        // A row becomes its text, id, colour, brush style and selection mark. The style is needed
        // beside the colour: an empty brush also reports black, and only its style 0 tells it from
        // a row painted black.
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        rows.push_back(item->text(0).toStdString() + " "
            + std::to_string(item->data(0, Qt::UserRole).toInt()) + " "
            + item->background(0).color().name().toStdString() + "/"
            + std::to_string(item->background(0).style())
            + (item->isSelected() ? " selected" : ""));
    }
    return rows;
}

// One list lives through all the steps while a new list is built for each step and given that
// step's notifications alone. Any text, colour, row or selection left over from an earlier step
// then shows as a difference between the two trees.
TEST_F(NotifyList, AnUpdateOfTheRowsInPlaceShowsWhatAFreshListShows)
{
    using Notes = std::vector<OVNotifyItem>;
    // The row counts go 3, 4, 1, 0, so rows are added, taken away and finally all removed.
    const Notes steps[] = {
        { OVNotifyItem("late", 1, 400, now), OVNotifyItem("strange", 4, 100, now),
            OVNotifyItem("other late", 3, 400, now) },
        // A text changed, a kind lost its colour, another gained one, one row more.
        { OVNotifyItem("later", 1, 400, now), OVNotifyItem("strange", 4, 400, now),
            OVNotifyItem("other late", 3, 100, now), OVNotifyItem("new", 5, 400, now) },
        // Fewer rows, the selected one among them.
        { OVNotifyItem("new", 5, 400, now) },
        {},
    };
    OVIdList selection;
    // Id 5 occurs in the second and third steps only. In the other two the selection names a row
    // that is not there, and selectIds must still return OVErrC_ok.
    selection.add(5, -1);
    // Makes one full pass and then selects, in that order, because the rows to be selected exist
    // only after update. A failed assertion leaves this lambda, not the test.
    auto fill = [&](OVNotifyListQt& target, const Notes& notes) {
        target.clearAll();
        for (const OVNotifyItem& note : notes)
            target.add(note);
        ASSERT_EQ(target.update(), OVErrC_ok);
        ASSERT_EQ(target.selectIds(selection), OVErrC_ok);
    };
    // Makes a new scheme on each call, so the two lists compared never share one object.
    auto lateKind = [] {
        return new OVNotifyScheme(
            400, "Late", OVNotifyScheme::ListOnly, "", true, OVColour(100, 50, 0));
    };
    OVNotifyListQt list;
    list.addScheme(lateKind());
    QTreeWidget tree;
    ASSERT_EQ(list.attachTree(&tree, nullptr, ""), OVErrC_ok);
    for (const Notes& notes : steps) {
        fill(list, notes);
        // The fresh list has seen no earlier step, so its tree is the reference for this one.
        OVNotifyListQt freshList;
        freshList.addScheme(lateKind());
        QTreeWidget fresh;
        ASSERT_EQ(freshList.attachTree(&fresh, nullptr, ""), OVErrC_ok);
        fill(freshList, notes);
        // The number of notifications differs in each step, so printing it tells which step
        // failed.
        EXPECT_EQ(treeRows(tree), treeRows(fresh)) << notes.size();
        // The comparison above would also hold if both trees were wrong in the same way, such as
        // both empty; this ties the result to the input.
        EXPECT_EQ(static_cast<int>(notes.size()), tree.topLevelItemCount());
    }
}

// Each case combines the platform's ability, the stored setting and the icon of the kind, and
// states how many messages appear and whether the icon stays visible afterwards.
TEST_F(NotifyList, PopUpsAndTheTrayIcon)
{
    struct Case
    {
        const char* name;
        bool trayMessages; // the platform's tray shows messages
        const char* useTray; // the stored setting
        const char* schemeIcon;
        int messages; // tray messages shown
        bool iconShown;
    };
    const Case cases[] = {
        { "no tray messages: only listed", false, "", ":/kind.png", 0, true },
        { "tray off: the message, then hidden", true, "0", ":/kind.png", 1, false },
        { "tray on, kind without icon", true, "1", "", 1, false },
        { "tray on, kind's icon", true, "1", ":/kind.png", 1, true },
    };
    for (const Case& c : cases) {
        // The recorder and the setting are both changed before the list is made, so the list
        // starts out under the conditions of its case.
        desktop.trayMessages = c.trayMessages;
        params.set("UseSystemTray", c.useTray);
        // Each list asks the fake for an icon of its own, and tray.icon points to the one made
        // last, so the message count starts at zero in every case.
        OVNotifyListQt list;
        list.addScheme(
            new OVNotifyScheme(500, "Due", OVNotifyScheme::PopUp, c.schemeIcon, true, OVColour()));
        QTreeWidget tree;
        list.attachTree(&tree, nullptr, "");
        list.clearAll();
        list.add(OVNotifyItem("Call the bank", 8, 500, now));
        list.update();
        // The notification is listed in every case, whatever the tray does with it.
        EXPECT_EQ(tree.topLevelItemCount(), 1) << c.name;
        EXPECT_EQ(static_cast<int>(tray.icon->messages.size()), c.messages) << c.name;
        // Visibility is checked apart from the count: in the second and third cases one message
        // was shown and the icon is hidden again.
        EXPECT_EQ(tray.icon->visible, c.iconShown) << c.name;
        // The path is compared only where the icon is on view.
        if (c.iconShown) {
            EXPECT_EQ(tray.icon->icon, ":/kind.png") << c.name;
        }
    }
}

TEST_F(NotifyList, TrayMessageClicks)
{
    desktop.trayMessages = true;
    OVNotifyListQt list;
    list.addScheme(new OVNotifyScheme(500, "Due", OVNotifyScheme::PopUp, "", true, OVColour()));
    QWidget window;
    // Minimised, so that the first click has something to bring back.
    window.showMinimized();
    // No tree is attached here; the tray side of the list works without one.
    list.attachTree(nullptr, &window, "");
    std::vector<int> reported;
    // Records the first id of each reported selection, so the vector shows both what was reported
    // and how often.
    QObject::connect(&list, &OVNotifyListQt::select_list,
        [&](const OVIdList& ids) { reported.push_back(ids.getFirstId()); });

    // Before any message: the window comes back, nothing is selected.
    tray.icon->click();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(reported.empty());

    list.clearAll();
    list.add(OVNotifyItem("Call the bank", 8, 500, now));
    list.update();
    tray.icon->click();
    // The click after the message reports the id of that notification, 8, exactly once; the
    // earlier click has left nothing behind.
    EXPECT_EQ(reported, std::vector<int> { 8 });
    EXPECT_EQ(tray.icon->toolTip,
        OVApplication::instance()->application() + " " + OVApplication::instance()->release());
}

TEST_F(NotifyList, SelectionsAndOneActivationPerDoubleClick)
{
    OVNotifyListQt list;
    list.addScheme(new OVNotifyScheme(500, "Due", OVNotifyScheme::ListOnly, "", true, OVColour()));
    QTreeWidget tree;
    // The tree stands in no layout, so it is given room for both rows by hand.
    tree.resize(300, 200);
    // The tree is attached twice on purpose. If the second call connected its signals again, one
    // double click would report id 11 twice and the comparison with a single 11 would fail.
    list.attachTree(&tree, nullptr, "");
    list.attachTree(&tree, nullptr, ""); // attached again: still one of each signal
    list.clearAll();
    list.add(OVNotifyItem("one", 11, 500, now));
    list.add(OVNotifyItem("two", 12, 500, now));
    list.update();
    tree.show();
    // The mouse events below are aimed at a row's rectangle, so the tree must be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree, OvTest::windowHangGuardMs));

    std::vector<int> activated;
    std::vector<int> selected;
    QObject::connect(
        &list, &OVNotifyListQt::activate_item, [&](int id) { activated.push_back(id); });
    QObject::connect(&list, &OVNotifyListQt::select_list,
        [&](const OVIdList& ids) { selected.push_back(ids.getFirstId()); });
    // Row 1 is "one" with id 11, since "two" was added later and stands above it.
    const QRect row = tree.visualItemRect(tree.topLevelItem(1));
    // Counts the tree's own signal, to prove that the simulated events make one double click;
    // otherwise a single activation would say little about the list.
    int doubleClicks = 0;
    QObject::connect(&tree, &QTreeWidget::itemDoubleClicked, [&] { ++doubleClicks; });
    // The events of one double click as the window system sends them.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(activated, std::vector<int> { 11 });
    // back() must not be called on an empty vector. Only the last report is compared, so the
    // number of selection signals is left open.
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), 11);

    // The user's own pick stays highlighted when the window passes another.
    OVIdList windowSelection;
    windowSelection.add(12, -1);
    // The window passes id 12, which is row 0, while the user picked id 11, which is row 1; both
    // must be selected afterwards.
    EXPECT_EQ(list.selectIds(windowSelection), OVErrC_ok);
    EXPECT_TRUE(tree.topLevelItem(0)->isSelected());
    EXPECT_TRUE(tree.topLevelItem(1)->isSelected());

    // Without a tree a dialog's Options request reaches nobody.
    OVNotifyListQt bare;
    int contexts = 0;
    QObject::connect(&bare, &OVNotifyListQt::context_required, [&] { ++contexts; });
    // The list was never given a tree, so the request for id 5 must be dropped without a signal.
    bare.item_context(5, QPoint(10, 10));
    EXPECT_EQ(contexts, 0);
    // Selecting without a tree has no rows to work on and still counts as success.
    EXPECT_EQ(bare.selectIds(windowSelection), OVErrC_ok);
}

using NotifyDialog = NotifyFixture;

TEST_F(NotifyDialog, AlertsOnlyWhileTheApplicationIsInactive)
{
    OVNotifyDialogQt dialog;
    // closeButton is to hide this local object, not delete it; the test goes on reading it
    // afterwards.
    dialog.setDeleteOnClose(false);
    QWidget active;
    active.show();
    QApplication::setActiveWindow(&active);
    // An alert that is dropped because the application is active is no error: the call returns
    // OVErrC_ok and nothing stays pending.
    ASSERT_EQ(dialog.addNotification(OVNotifyItem("meanwhile", 1, 900, now)), OVErrC_ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.pendingCount(), 0);
    // Both steps are needed to leave the application inactive for the alerts that follow.
    active.hide();
    QApplication::setActiveWindow(nullptr);

    // The main window is one of two siblings, so lowering it shows in their order.
    QWidget desk;
    auto* other = new QWidget(&desk);
    auto* main = new QWidget(&desk);
    // raise() moves a widget to the end of its parent's children, so the order becomes other at 0
    // and main at 1.
    main->raise();
    dialog.setMainWindow(main);
    auto* closeAll = dialog.findChild<QPushButton*>("closeAllButton");
    dialog.addNotification(OVNotifyItem("overdue", 1, 900, now));
    // With a single alert pending there is nothing for a button that closes all of them.
    EXPECT_TRUE(closeAll->isHidden());
    // The dialog shown by the first alert may now be active, which would make the second one count
    // as unneeded.
    QApplication::setActiveWindow(nullptr);
    dialog.addNotification(OVNotifyItem("late", 2, 700, now));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(closeAll->isHidden());
    // Kinds 900 and 700 are pending, and the 700 is the one shown, although it was added second.
    EXPECT_EQ(dialog.messageLabel()->text(), "late");

    QTest::mousePress(dialog.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.messageLabel()->text(), "overdue");
    EXPECT_TRUE(dialog.isVisible());
    // One alert is still pending, so the main window has not been lowered yet.
    EXPECT_EQ(desk.children().indexOf(main), 1);
    QTest::mousePress(dialog.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Closing the last alert lowers the main window: it moves from index 1 to 0 and its sibling
    // takes its place.
    EXPECT_EQ(desk.children().indexOf(main), 0);
    EXPECT_EQ(desk.children().indexOf(other), 1);
}

// All three alerts are of kind 500 and come up in the order added. Closing the frame drops "a",
// removal drops "b", and Go takes "c", so each way out of an alert is tried on a different one.
TEST_F(NotifyDialog, FrameCloseGoAndOptions)
{
    OVNotifyDialogQt dialog;
    dialog.setDeleteOnClose(false);
    std::vector<int> chosen;
    std::vector<int> options;
    QObject::connect(&dialog, &OVNotifyDialogQt::selected, [&](int id) { chosen.push_back(id); });
    QObject::connect(&dialog, &OVNotifyDialogQt::context_menu,
        [&](int id, const QPoint&) { options.push_back(id); });
    dialog.addNotification(OVNotifyItem("a", 1, 500, now));
    QApplication::setActiveWindow(nullptr);
    dialog.addNotification(OVNotifyItem("b", 2, 500, now));
    QApplication::setActiveWindow(nullptr);
    dialog.addNotification(OVNotifyItem("c", 3, 500, now));

    EXPECT_FALSE(dialog.close()); // the frame's close only steps on
    EXPECT_TRUE(dialog.isVisible());
    // Closing was refused, yet the first alert is gone and the second has become current.
    EXPECT_EQ(dialog.messageLabel()->text(), "b");

    QTest::mousePress(dialog.findChild<QPushButton*>("optionsButton"), Qt::LeftButton);
    EXPECT_EQ(options, std::vector<int> { 2 });
    // Options reports the id but does not settle the alert: "b" and "c" are both still pending.
    EXPECT_EQ(dialog.pendingCount(), 2);

    // Removing the shown one makes the next current.
    QApplication::setActiveWindow(nullptr);
    // A newly built item with the same text, id, kind and date is enough to name the alert to
    // remove.
    dialog.removeNotification(OVNotifyItem("b", 2, 500, now));
    EXPECT_EQ(dialog.messageLabel()->text(), "c");

    QWidget main;
    dialog.setMainWindow(&main);
    QTest::mousePress(dialog.findChild<QPushButton*>("goButton"), Qt::LeftButton);
    // Go reports the id of the alert on show, here 3, and as it was the last one the dialog closes
    // too.
    EXPECT_EQ(chosen, std::vector<int> { 3 });
    EXPECT_FALSE(main.isVisible()); // not minimised: left alone
    EXPECT_EQ(dialog.pendingCount(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

// The alert stays above every window, so a window of the application that the user turns to,
// such as the editor that Options opened, would lie under it: the alert gives way to that
// window, keeping nothing, as the main window's list shows the same.  The menu that Options
// brings up first leaves it as it is.
TEST_F(NotifyDialog, GivesWayToTheEditorItsOptionsOpened)
{
    OVNotifyDialogQt dialog;
    dialog.setDeleteOnClose(false);
    dialog.addNotification(OVNotifyItem("Reminder: Call", 7, 700, now));
    ASSERT_TRUE(dialog.isVisible());
    // Both flags start opposite to what is expected, so the test also fails if the handler never
    // runs.
    bool alertWithMenu = false;
    bool alertWithEditor = true;
    // The handler runs within the button press further down, so both flags are settled when that
    // press returns.
    QObject::connect(&dialog, &OVNotifyDialogQt::context_menu, [&](int, const QPoint& corner) {
        QMenu menu;
        menu.addAction(QStringLiteral("Edit..."));
        // popup() returns at once, unlike exec(), so the handler can look at the alert while the
        // menu is open.
        menu.popup(corner);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        // Read before the menu closes, since the point is that the two are visible together.
        alertWithMenu = dialog.isVisible();
        menu.close();
        // As the window opens the entry's editor, modally, over itself.
        QDialog editor;
        // Must be set up before exec(), which blocks until the editor is closed; the callback
        // looks at the alert and then closes the editor itself.
        OvTest::answerModal([&](QWidget* modal) {
            // Waits for the editor to become active, not merely visible, because the alert gives
            // way to the window the user turns to.
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal, OvTest::windowHangGuardMs));
            OvTest::settleLayouts();
            alertWithEditor = dialog.isVisible();
            modal->close();
        });
        editor.exec();
    });
    QTest::mousePress(dialog.findChild<QPushButton*>("optionsButton"), Qt::LeftButton);
    EXPECT_TRUE(alertWithMenu);
    EXPECT_FALSE(alertWithEditor);
    EXPECT_FALSE(dialog.isVisible());
    // Hiding alone is not enough: the notification must be given up as well.
    EXPECT_EQ(dialog.pendingCount(), 0);
}

// Go brings a minimised main window back in the state the user left it in, not as a normal one.
TEST_F(NotifyDialog, GoBringsAMinimisedWindowBackAsTheUserLeftIt)
{
    // The states left by the user are maximised, full screen and normal, each tried with a new
    // dialog and a new window.
    for (const Qt::WindowStates left : { Qt::WindowStates(Qt::WindowMaximized),
             Qt::WindowStates(Qt::WindowFullScreen), Qt::WindowStates(Qt::WindowNoState) }) {
        // Names the round in a failure by its flag value: 2 for maximised, 4 for full screen, 0
        // for normal.
        SCOPED_TRACE(static_cast<int>(left));
        OVNotifyDialogQt dialog;
        dialog.setDeleteOnClose(false);
        QWidget main;
        // The flags combine, so a maximised window that was then minimised has 2 | 1 = 3, and Go
        // should take away only the 1.
        main.setWindowState(left | Qt::WindowMinimized);
        main.show();
        ASSERT_TRUE(main.isMinimized());
        dialog.setMainWindow(&main);
        // Showing the main window may have activated it, and the alert would then be dropped.
        QApplication::setActiveWindow(nullptr);
        dialog.addNotification(OVNotifyItem("due", 4, 500, now));
        QTest::mousePress(dialog.findChild<QPushButton*>("goButton"), Qt::LeftButton);
        EXPECT_FALSE(main.isMinimized());
        EXPECT_TRUE(main.isVisible());
        // The active flag is masked out, as the restored window may or may not have the focus: 2 |
        // 8 gives 10, and without the 8 it is 2 again.
        EXPECT_EQ(main.windowState() & ~Qt::WindowActive, left);
    }
}

using NotifyBar = NotifyFixture;

// A bar in a window of the given height, its tree filled by a list.
struct BarWindow
{
    // Puts the bar above a stretch, attaches the list to the tree inside the bar, and connects the
    // list's signal before any fill, so that the bar can follow each update.
    explicit BarWindow(int height)
    {
        window.resize(400, height);
        auto* layout = new QVBoxLayout(&window);
        bar = new OVNotifyBarQt(&window);
        layout->addWidget(bar);
        layout->addStretch();
        list.addScheme(
            new OVNotifyScheme(500, "Due", OVNotifyScheme::ListOnly, "", true, OVColour()));
        list.attachTree(bar->notifyTree(), &window, "");
        QObject::connect(&list, &OVNotifyListQt::updated, bar, &OVNotifyBarQt::update_display);
        window.show();
    }
    // Replaces the whole content in one pass with ids from 0 to count - 1; a count of 0 empties
    // the list.
    void fill(int count)
    {
        list.clearAll();
        for (int i = 0; i < count; ++i)
            list.add(OVNotifyItem("Notification " + std::to_string(i), i, 500, now));
        list.update();
    }
    QPushButton* button() const { return bar->findChild<QPushButton*>("expandButton"); }
    // Needs at least one row, because the height is measured on the first one; do not call it
    // after fill(0).
    int rowHeight() const
    {
        OVTreeWidgetQt* tree = bar->notifyTree();
        return tree->itemTreeHeight(tree->topLevelItem(0));
    }

    // Declared first and so destroyed last: the list goes while the tree it is attached to still
    // exists.
    QWidget window;
    // Owned by the window, its Qt parent.
    OVNotifyBarQt* bar;
    OVNotifyListQt list;
};

// Icons have no comparison of their own, so both are drawn at 24 pixels and compared as images.
bool showsIcon(const QPushButton* button, const char* path)
{
    return button->icon().pixmap(24).toImage() == QIcon(path).pixmap(24).toImage();
}

// Goes through one row, five rows collapsed, expanded and collapsed again, and none. The height of
// the tree is checked through its maximum height, which is what the bar sets.
TEST_F(NotifyBar, SizesItselfToItsNotifications)
{
    BarWindow shown(300);
    shown.fill(1);
    EXPECT_TRUE(shown.bar->isVisible());
    // A single row is shown in full already, so no button is offered.
    EXPECT_TRUE(shown.button()->isHidden());
    EXPECT_EQ(shown.bar->notifyTree()->maximumHeight(), shown.rowHeight());

    shown.fill(5);
    EXPECT_FALSE(shown.button()->isHidden());
    // Five rows bring the button, but until it is pressed the bar keeps to the height of one row.
    EXPECT_EQ(shown.bar->notifyTree()->maximumHeight(), shown.rowHeight());
    QTest::mousePress(shown.button(), Qt::LeftButton);
    EXPECT_TRUE(shown.bar->isExpanded());
    EXPECT_TRUE(showsIcon(shown.button(), ":/LibGui/images/32/Collapse.png"));
    EXPECT_GT(shown.bar->notifyTree()->maximumHeight(), shown.rowHeight());
    // The window is 300 high, so the expanded tree may take at most half of it.
    EXPECT_LE(shown.bar->notifyTree()->maximumHeight(), 150);
    QTest::mousePress(shown.button(), Qt::LeftButton);
    EXPECT_FALSE(shown.bar->isExpanded());
    EXPECT_EQ(shown.bar->notifyTree()->maximumHeight(), shown.rowHeight());
    EXPECT_TRUE(showsIcon(shown.button(), ":/LibGui/images/32/Grow.png"));

    shown.fill(0);
    // Without notifications the bar disappears altogether instead of leaving an empty strip.
    EXPECT_FALSE(shown.bar->isVisible());
}

using NotifySettings = NotifyFixture;

// Reads the ids offered by the combo box in the second column of a row. If there is no combo box
// the result is empty, so a comparison fails without a null pointer being used.
std::vector<int> comboIds(const OVNotifySettingsQt& page, int row)
{
    QTreeWidget* tree = page.schemeList();
    auto* combo = qobject_cast<QComboBox*>(tree->itemWidget(tree->topLevelItem(row), 1));
    std::vector<int> ids;
    for (int i = 0; combo && i < combo->count(); ++i)
        ids.push_back(combo->itemData(i, Qt::UserRole).toInt());
    return ids;
}

// Follows a choice from the page to the list's scheme and into the settings file, on a platform
// whose tray shows no messages.
TEST_F(NotifySettings, OffersWhatTheKindAndPlatformCanGiveAndStoresTheChoice)
{
    desktop.trayMessages = false;
    OVNotifyListQt list;
    list.addScheme(
        new OVNotifyScheme(300, "Reminders", OVNotifyScheme::Alert, "", false, OVColour()));
    list.addScheme(new OVNotifyScheme(600, "Problems", OVNotifyScheme::PopUp,
        ":/LibGui/images/32/Warning.png", true, OVColour()));
    OVNotifySettingsQt page;
    page.setNotifyList(&list);
    ASSERT_EQ(page.load(), OVErrC_ok);
    // The rows follow the order in which the schemes were added, so row 0 is "Reminders"; it is
    // not offered 40, which "Problems" is.
    EXPECT_EQ(comboIds(page, 0), (std::vector<int> { 100, 20 }));
    EXPECT_EQ(comboIds(page, 1), (std::vector<int> { 100, 40, 20 }));
    // A stored pop-up the tray cannot show is offered as the list.
    QTreeWidget* tree = page.schemeList();
    auto* problems = qobject_cast<QComboBox*>(tree->itemWidget(tree->topLevelItem(1), 1));
    EXPECT_EQ(currentComboId(problems), 40);
    EXPECT_FALSE(page.systemTrayCheck()->isHidden());

    auto* reminders = qobject_cast<QComboBox*>(tree->itemWidget(tree->topLevelItem(0), 1));
    // Index 1 of the choices 100 and 20 is 20, the number expected in the scheme and in the file
    // below.
    reminders->setCurrentIndex(1);
    page.systemTrayCheck()->setChecked(false);
    // Nothing is looked up in the list or the file before this call, which carries the page's
    // choices to both.
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(list.findScheme(300)->getResponse(), 20);
    // Reads the file itself, so the check covers what was really written and not a value held in
    // memory.
    QFile file(params.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains("System=NotifyScheme300=20\n")) << written.toStdString();
    // This row was not touched, yet 40 is written: the response offered in place of the pop-up
    // becomes the stored one.
    EXPECT_TRUE(written.contains("System=NotifyScheme600=40\n")) << written.toStdString();
    // Only the key is looked for here; that the tray was switched off is checked on the list
    // below.
    EXPECT_TRUE(written.contains("System=UseSystemTray=")) << written.toStdString();
    EXPECT_FALSE(list.getUseTray());
}

TEST_F(NotifySettings, WithoutATrayTheCheckIsHiddenAndTheFlagKept)
{
    // Set before the list and the page are made, so both find no tray from the start.
    tray.present = false;
    OVNotifyListQt list;
    list.addScheme(new OVNotifyScheme(600, "Problems", OVNotifyScheme::Alert,
        ":/LibGui/images/32/Warning.png", true, OVColour()));
    OVNotifySettingsQt page;
    page.setNotifyList(&list);
    page.load();
    EXPECT_TRUE(page.systemTrayCheck()->isHidden());
    // Clears the hidden box to show that applySettings takes no notice of it: the flag of the list
    // stays true.
    page.systemTrayCheck()->setChecked(false);
    page.applySettings();
    EXPECT_TRUE(list.getUseTray());

    // A page without a list has nothing to show or store, and both load and applySettings must
    // accept that.
    OVNotifySettingsQt empty;
    EXPECT_EQ(empty.load(), OVErrC_ok);
    EXPECT_EQ(empty.schemeList()->topLevelItemCount(), 0);
    EXPECT_EQ(empty.applySettings(), OVErrC_ok);
}

TEST_F(NotifySettings, ThePreferencesDialogGetsThePage)
{
    OVNotifySettingsQt::Maker maker;
    // The dialog knows only the installed maker, so this must precede addNotifyPage.
    OVNotifyPageMakerQt::install(&maker);
    OVNotifyListQt list;
    OVSettingsQt settings;
    settings.setDeleteOnClose(false);
    EXPECT_EQ(settings.addNotifyPage(&list), OVErrC_ok);
    // Searching by type proves that the page was made and placed inside the dialog.
    EXPECT_NE(settings.findChild<OVNotifySettingsQt*>(), nullptr);
    // Withdrawn while the local maker still exists, so no later test meets a dangling pointer.
    OVNotifyPageMakerQt::install(nullptr);
}

} // namespace
