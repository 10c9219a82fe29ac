// Layout check of the shell's windows: about box, feedback, the help viewer
// with its search bar, and the application menu.
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/identityscope.h"

#include "LibCore/help/ovhelp.h"
#include "LibGui/qt/app/ovapppageqt.h"
#include "LibGui/qt/dialogs/ovaboutboxqt.h"
#include "LibGui/qt/dialogs/ovfeedbackqt.h"
#include "LibGui/qt/help/ovhelpviewerqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "tests/common/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <QTest>
#include <functional>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// The order matters: the window must be exposed and its layout settled before measuring or taking
// the picture. The ASSERT leaves just this helper, so the calling test goes on after a window that
// never appeared.
void checkShown(QWidget* window, const char* name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs)) << name;
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(window).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(window, name).isEmpty()) << name;
}

TEST(Layout, AboutBox)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OvTest::IdentityScope identity("info@omvari.com");
    OVAboutBoxQt box;
    // The content is loaded before the box is shown, so that the check measures the filled box.
    box.load();
    box.show();
    checkShown(&box, "about_box");
}

TEST(Layout, Feedback)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OVFeedbackQt dialog;
    dialog.load();
    dialog.show();
    checkShown(&dialog, "feedback");
}

TEST(Layout, HelpViewerWithSearchBar)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    // The page has to be on disk before showPage asks for the home page.
    QFile index(identity.docPath("omvari.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html><head><title>Contents</title></head><body><h1>Omvari Project</h1>"
                "<p>Plan your work: <a href=\"tasks.html\">Tasks</a>, "
                "<a href=\"calendar.html\">Calendar</a>.</p></body></html>\n");
    // Closing flushes the buffered text, so the viewer reads the whole page.
    index.close();
    OVHelpViewerQt viewer;
    // The viewer lives on the stack, so deleting itself on close would free memory it doesn't own
    // and then destroy it twice.
    viewer.setDeleteOnClose(false);
    viewer.showPage(OVHelp::instance()->homePage(), OVHelp::instance()->homePage());
    // The search bar is opened first and then filled with a word that occurs in the page, so the
    // picture shows the bar in use.
    viewer.search_pressed();
    viewer.searchField()->setText(QStringLiteral("Plan"));
    checkShown(&viewer, "help_viewer_search");
}

TEST(Layout, ApplicationMenu)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    QWidget window;
    window.resize(300, 200);
    window.show();
    // The leading "1" in the slot names is the mark that SLOT() would add.
    OVAppPageQt page("1close()",
        { { "Search", "1lower()", nullptr }, { "", "", nullptr },
            { "Print", "1raise()", nullptr } },
        &window, "", &window);
    // popup() wants screen coordinates, hence the mapping from the window's own point. It returns
    // while the menu stays open, which lets the check run before hide() takes the menu down.
    page.popup(window.mapToGlobal(QPoint(20, 20)));
    checkShown(&page, "application_menu");
    page.hide();
}

} // namespace

namespace {

// On a real screen the menu runs at the cursor; its chosen entry's window
// opens before showMenu returns.
TEST(Layout, ApplicationMenuRunsAtTheCursor)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    std::vector<std::string> entries;
    std::string opened;
    // Polls until the menu is up; the test keeps the poll alive meanwhile.
    std::function<void(int)> poll;
    // The lambda captures poll by reference to call itself again, so poll is declared first and
    // must live until the last timer has fired.
    poll = [&](int left) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            // Each retry waits 10 ms and uses up one of the remaining tries: 12000 tries make 120
            // seconds. At 0 the test records a failure and stops polling.
            if (left > 0)
                QTimer::singleShot(10, [&poll, left]() { poll(left - 1); });
            else
                ADD_FAILURE() << "the menu never came up";
            return;
        }
        // The captions are collected for the check at the end, with "-" for a separator, and
        // "About" is made the active entry so that the Return key picks it.
        for (QAction* action : menu->actions()) {
            entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
            if (action->text() == "About")
                menu->setActiveAction(action);
        }
        // The answer is arranged before the key press, because the window opens while the menu
        // call is still running and nothing else would close it.
        OvTest::answerModal([&](QWidget* modal) {
            opened = modal->metaObject()->className();
            modal->close();
        });
        QTest::keyClick(menu, Qt::Key_Return);
    };
    // The timer is set before showMenu, which doesn't return until the menu is done; the poll runs
    // from the menu's own event loop.
    QTimer::singleShot(50, [&poll]() { poll(12000); }); // up to 2 minutes
    EXPECT_EQ(OVAppPageQt::showMenu("", {}, &window, "", &window), 0);
    // No caption and no extra entries were passed, so what remains is the standard set: three
    // entries between two separators.
    EXPECT_EQ(entries, (std::vector<std::string> { "-", "About", "Feedback", "User Manual", "-" }));
    // Qt's className() includes the namespace, so the expected name has to carry it as well.
    EXPECT_EQ(opened, "Omvari::OVAboutBoxQt");
}

} // namespace
