// The main-window base and the widget manager on the desktop.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovmainwindowqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::TempParams;

namespace {

// A window with one page and one button is driven through showing, hiding, screen changes and
// mouse presses, and counters in the overridden methods tell how often the base classes called
// them. The page starts as a plain child in the manager's layout and becomes a managed page at the
// first show, so tests that need the manager show the window first. A screen change then reaches
// both the page's load and the window's requestUpdate. Settings go to a TempParams declared before
// the window, so it outlives the window.
class CountingPage : public OVWidgetQt
{
public:
    using OVWidgetQt::OVWidgetQt;
    int load() override
    {
        ++loads;
        return OVErrC_ok;
    }
    int loads = 0;
};

// A main window as the planner builds it: a manager as the central widget,
// the content page in its box layout.
class TestMainWindow : public OVMainWindowQt
{
public:
    TestMainWindow()
    {
        // The object name is the prefix of the stored keys: with the width of 600 set below,
        // hiding stores "mainWindow.width" as "600".
        setObjectName("mainWindow");
        resize(600, 400);
        manager = new OVWidgetMgrQt(this);
        auto* layout = new QHBoxLayout(manager);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        content = new CountingPage(manager);
        button = new QPushButton("Press", content);
        layout->addWidget(content);
        // The window owns the manager from here, and the manager its page and button, so nothing
        // is deleted by hand.
        setCentralWidget(manager);
    }
    int updateWindow() override
    {
        // Counted before the result is chosen, so a failed update counts too.
        ++updates;
        return failUpdate ? raiseWarning(OVErrC_InvalidState, OV_HERE, "%s", "no plan") : 0;
    }
    int requestUpdate() override
    {
        ++requests;
        return OVErrC_ok;
    }

    OVWidgetMgrQt* manager = nullptr;
    CountingPage* content = nullptr;
    QPushButton* button = nullptr;
    int updates = 0;
    int requests = 0;
    bool failUpdate = false;
};

TEST(MainWindow, ShowFailsHiddenAndGeometryIsSavedOnHideOnly)
{
    TempParams params;
    TestMainWindow window;
    window.failUpdate = true;
    EXPECT_EQ(severityOf(window.showWindow()), 2);
    EXPECT_FALSE(window.isVisible());
    // The warning raised by updateWindow stays pending after showWindow returns; it is taken off
    // here so that it does not reach the later steps.
    OVError::instance()->popPendingError();

    window.failUpdate = false;
    ASSERT_EQ(window.showWindow(), OVErrC_ok);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.requestUpdate(), OVErrC_ok);
    window.hide();
    EXPECT_EQ(params.value("mainWindow.width"), "600");

    // Closing a hidden window writes nothing more.
    ASSERT_TRUE(QFile::remove(params.path()));
    // A new size makes sure that a save on close would have something to write and would bring the
    // removed file back.
    window.resize(500, 300);
    window.close();
    EXPECT_FALSE(QFile::exists(params.path()));

    window.do_update();
    EXPECT_EQ(window.refreshWindow(), OVErrC_ok);
    // The failed show, the good show, do_update and refreshWindow make four; requestUpdate is
    // overridden to count in requests alone.
    EXPECT_EQ(window.updates, 4);
}

TEST(WidgetManager, AdoptsTheContentPageOnFirstShow)
{
    TempParams params;
    TestMainWindow window;
    EXPECT_EQ(window.widgetMgr(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    EXPECT_EQ(window.widgetMgr(), window.manager);
    ASSERT_EQ(window.manager->pageCount(), 1);
    EXPECT_EQ(window.manager->page(0), window.content);
    EXPECT_EQ(window.content->state(), OVAnimatedQt::Open);
    EXPECT_GE(window.manager->maxPages(), 1);
    EXPECT_LE(window.manager->maxPages(), 3);
    // The button lies in a page with no dialog above it, so the lookup gives null.
    EXPECT_EQ(OVWidgetMgrQt::topDialog(window.button), nullptr);

    // A second show adopts nothing again.
    window.hide();
    window.show();
    EXPECT_EQ(window.manager->pageCount(), 1);
}

TEST(WidgetManager, ScreenAreaChangeReloadsOnceHalfASecondLater)
{
    TempParams params;
    TestMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    // The reload waits: it comes no sooner than half a second after the
    // change (a timer never fires early), and once it came, only once.
    QElapsedTimer sinceChange;
    // Started before the signal, so the measured time cannot come out shorter than the delay
    // itself.
    sinceChange.start();
    emit screen->availableGeometryChanged(QRect(0, 0, 800, 560));
    QCoreApplication::processEvents();
    // The two minutes are only a limit for a slow machine; the wait ends as soon as the first load
    // is counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.content->loads > 0; }, 120000))
        << "the reload never came";
    EXPECT_GE(sinceChange.elapsed(), 500);
    EXPECT_EQ(window.content->loads, 1);
    EXPECT_EQ(window.requests, 1);

    // Two changes within the delay (no event between them): two updates.
    emit screen->availableGeometryChanged(QRect(0, 0, 800, 560));
    emit screen->availableGeometryChanged(QRect(0, 0, 800, 600));
    // The counters run on from 1, so two more updates give 3. Waiting for at least 3 lets the
    // exact checks below catch one too many.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.content->loads >= 3; }, 120000))
        << "the second update never came";
    EXPECT_EQ(window.content->loads, 3);
    EXPECT_EQ(window.requests, 3);
}

TEST(WidgetManager, MousePressDuringAPageMoveIsSwallowed)
{
    TempParams params;
    TestMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    QSignalSpy pressed(window.button, &QPushButton::pressed);

    // Moving the page to where it already is starts the animation yet leaves the button in place,
    // so the click is aimed at the same spot both times.
    window.content->moveTo(window.content->geometry());
    ASSERT_TRUE(window.content->isAnimating());
    QTest::mousePress(window.button, Qt::LeftButton);
    QTest::mouseRelease(window.button, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 0);

    // Ends the move at once. The same click now gets through, which shows that the running
    // animation held back the first one.
    window.content->animation()->stop();
    QTest::mousePress(window.button, Qt::LeftButton);
    QTest::mouseRelease(window.button, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

TEST(WidgetManager, DumpListsThePages)
{
    TempParams params;
    TestMainWindow window;
    window.show();
    std::ostringstream out;
    window.manager->dump(out, 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("OVWidgetMgrQt"), std::string::npos);
    EXPECT_NE(text.find("widget[0]"), std::string::npos);
    // CountingPage has no Q_OBJECT of its own, so Qt's class name for it is that of its base,
    // OVWidgetQt.
    EXPECT_NE(text.find("OVWidgetQt"), std::string::npos);
}

} // namespace
