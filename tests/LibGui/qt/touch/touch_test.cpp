// The touch behaviour behind the test switch: taps, the pop-up, swipes, pages.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmainwindowqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/touch/ovplatformmenuqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::TempParams;
using OvTest::TouchModeScope;

namespace {

// Fixes the clock at a time of day, in milliseconds, for one scope.
class ClockScope
{
public:
    // Releasing the clock in the destructor also covers a test that leaves early on a failed
    // assertion.
    ~ClockScope() { OVClock::clearFixed(); }
    // Adds the offset to a fixed base in milliseconds and multiplies by 1000 for the clock's
    // microseconds: at(300) sets 1700000000300000. It may be called repeatedly, each call
    // replacing the time before.
    void at(std::int64_t ms) { OVClock::setFixed((1'700'000'000'000LL + ms) * 1000); }
};

// Finds a button of the pop-up by its object name; an unknown name gives null, which the callers
// do not check for.
QPushButton* menuButton(OVPlatformMenuQt* menu, const char* name)
{
    return menu->findChild<QPushButton*>(name);
}

TEST(TouchSwitch, IsOffUnlessATestTurnsItOn)
{
    EXPECT_FALSE(isTouchMode());
    EXPECT_TRUE(isOkBeforeCancel());
    {
        // The switch holds for this block only; the check after it shows that it is undone at the
        // end of the scope.
        TouchModeScope touch;
        EXPECT_TRUE(isTouchMode());
    }
    EXPECT_FALSE(isTouchMode());
}

// The clock is set by hand before each tap, so the gaps are exact and the test never waits. The
// return value tells whether the tap opened the pop-up.
TEST(TouchGestures, RepeatedTapOpensThePopupOnlyAfterHalfASecond)
{
    TouchModeScope touch;
    ClockScope clock;
    QWidget window;
    window.resize(800, 600);
    OVWidgetQt panel(&window);
    window.show();

    clock.at(0);
    EXPECT_FALSE(panel.onFinishedTap(QPoint(10, 10), true, false));
    clock.at(300);
    // Only 300 ms after the first tap, which is too soon to count as a repeat.
    EXPECT_FALSE(panel.onFinishedTap(QPoint(10, 10), true, false));
    EXPECT_FALSE(panel.platformMenu()->isVisible());
    clock.at(1100);
    // Now 800 ms have passed since the last tap, more than half a second, so the pop-up opens.
    EXPECT_TRUE(panel.onFinishedTap(QPoint(10, 10), true, false));
    EXPECT_TRUE(panel.platformMenu()->isVisible());
    panel.platformMenu()->hide();

    // Taps that may not count (dialogs) record nothing.
    OVWidgetQt other(&window);
    clock.at(5000);
    EXPECT_FALSE(other.onFinishedTap(QPoint(10, 10), false, false));
    clock.at(6000);
    // A full second after the tap before it, but that one was not recorded, so this counts as a
    // first tap.
    EXPECT_FALSE(other.onFinishedTap(QPoint(10, 10), true, false));
    // A tap-and-hold counts as the last tap, so a tap right after it does not repeat.
    clock.at(6100);
    EXPECT_TRUE(other.onTapAndHold(QPoint(10, 10), false));
    other.platformMenu()->hide();
    clock.at(6300);
    // The hold was 200 ms ago, so this tap is too early to be a repeat.
    EXPECT_FALSE(other.onFinishedTap(QPoint(10, 10), true, false));
}

TEST(TouchGestures, SwitchedOffPopupStillHandlesTheHold)
{
    TouchModeScope touch;
    QWidget window;
    OVWidgetQt panel(&window);
    panel.setPopupMenu(false);
    // The hold is reported as handled although nothing opens.
    EXPECT_TRUE(panel.tapAndHold(QPoint(5, 5), true));
    EXPECT_FALSE(panel.platformMenu()->isVisible());
}

TEST(TouchPopup, WidthFollowsTheShownButtonsAndStaysInsideTheWindow)
{
    TouchModeScope touch;
    QWidget window;
    window.setGeometry(0, 0, 800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
    struct Case
    {
        bool editable;
        bool selection;
        int width;
        std::vector<const char*> shown;
    };
    // One button makes the pop-up 100 wide and each further one adds 85: two give 185 and four
    // give 100 + 3 * 85 = 355.
    const Case cases[] = {
        { false, false, 100, { "selectAllButton" } },
        { false, true, 185, { "copyButton", "selectAllButton" } },
        { true, true, 355, { "cutButton", "copyButton", "selectAllButton", "pasteButton" } },
        { true, false, 185, { "selectAllButton", "pasteButton" } },
    };
    // The offscreen platform puts a window a fixed offset (its simulated
    // frame) from the point asked for.
    QPoint offset;
    for (const Case& c : cases) {
        OVPlatformMenuQt menu(c.editable, &window);
        ASSERT_EQ(menu.popup(QPoint(20, 30), c.selection), OVErrC_ok);
        EXPECT_EQ(menu.width(), c.width);
        // Starts below zero, so that a first button at x = 0 also passes the check for rising
        // positions.
        int lastX = -1;
        for (const char* name : c.shown) {
            QPushButton* button = menuButton(&menu, name);
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_GT(button->x(), lastX) << name; // left to right
            lastX = button->x();
        }
        // Measured on the first pop-up and then taken off the positions of the later ones, which
        // must all land on the point asked for.
        if (offset.isNull())
            offset = menu.pos() - QPoint(20, 30);
        EXPECT_EQ(menu.pos() - offset, QPoint(20, 30));
    }

    // Near the right edge it ends at the window's right edge.
    OVPlatformMenuQt menu(true, &window);
    // With all four buttons the width is 355, and 700 + 355 would pass the window's width of 800.
    menu.popup(QPoint(700, 30), true);
    // right() is the last column inside, one less than x + width: for a window at x = 0 it is 799,
    // so the pop-up has to start at 444.
    EXPECT_EQ(menu.x() - offset.x() + menu.width(), window.geometry().right());

    // Select All keeps it open with Copy in its place.
    OVPlatformMenuQt plain(false, &window);
    plain.popup(QPoint(20, 30), false);
    QSignalSpy selected(&plain, &OVPlatformMenuQt::select_all_selected);
    // Emits the button's signal directly, without a mouse event.
    menuButton(&plain, "selectAllButton")->pressed();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(plain.isVisible());
    EXPECT_TRUE(menuButton(&plain, "copyButton")->isVisible());
    EXPECT_FALSE(menuButton(&plain, "selectAllButton")->isVisible());
    // The text is not editable, so Cut stays away even now that there is a selection.
    EXPECT_FALSE(menuButton(&plain, "cutButton")->isVisible());
}

TEST(TouchPopup, IsDeletedOnceWhicheverOwnerGoesFirst)
{
    // The gesture part first: it deletes the pop-up, the parent then does not.
    {
        // The parent is declared before the part, so at the end of the block the part is destroyed
        // first.
        QWidget parent;
        auto* panel = new OVWidgetQt(nullptr);
        OVGestureHandlerQt part(false, &parent);
        // A QPointer becomes null when its object is deleted, which makes an early deletion
        // visible.
        QPointer<OVPlatformMenuQt> menu = part.platformMenu();
        delete panel;
        // Deleting an unrelated panel must not touch this part's pop-up.
        EXPECT_FALSE(menu.isNull());
    }
    // The Qt parent first: the part finds it gone and deletes nothing.
    auto* parent = new QWidget;
    OVGestureHandlerQt part(false, parent);
    delete parent;
    // The part itself is destroyed at the end of the test and must then find nothing left to
    // delete.
    EXPECT_EQ(part.platformMenu(), nullptr);
}

TEST(TouchSwipes, DialogEmitsItsSwipesAndPanelsPassUnheardOnesUp)
{
    TouchModeScope touch;
    OVDialogQt dialog;
    auto* panel = new OVWidgetQt(&dialog);
    QSignalSpy left(&dialog, &OVDialogQt::swipe_left);
    QSignalSpy down(&dialog, &OVDialogQt::swipe_down);
    // The spy is itself a listener, so it makes the panel's up swipe a heard one. No spy is put on
    // the panel's down swipe, which is why that one is passed to the dialog.
    QSignalSpy panelUp(panel, &OVWidgetQt::swipe_up);

    OVSwipeGesture swipe;
    swipe.setHorizontal(OVSwipeGesture::Left);
    EXPECT_TRUE(dialog.handleGesture(&swipe));
    EXPECT_EQ(left.count(), 1);

    // Nobody listens to the panel's down swipe: the dialog gets it.
    swipe.setHorizontal(OVSwipeGesture::None);
    // The same gesture object is used throughout, so the horizontal direction was cleared first;
    // otherwise it would still count as a left swipe.
    swipe.setVertical(OVSwipeGesture::Down);
    EXPECT_TRUE(panel->handleGesture(&swipe));
    EXPECT_EQ(down.count(), 1);
    // A heard one is emitted and reported as not handled.
    swipe.setVertical(OVSwipeGesture::Up);
    EXPECT_FALSE(panel->handleGesture(&swipe));
    EXPECT_EQ(panelUp.count(), 1);

    // A swipe still in progress is not handled.
    QGestureEvent event(QList<QGesture*> { &swipe });
    EXPECT_FALSE(dialog.gestureEvent(&event, QPoint(), false, false));
}

// A dialog whose apply can be made to fail on request, for testing whether a page may close.
class PageDialog : public OVDialogQt
{
public:
    explicit PageDialog(QWidget* parent)
        : OVDialogQt(parent)
    {
        setObjectName("pageDialog");
        finishSetup();
    }
    int load() override
    {
        ++loads;
        return OVErrC_ok;
    }
    int apply(bool) override
    {
        ++applies;
        // raiseWarning both reports the warning and supplies the error code that apply returns.
        return failApply ? raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "bad") : OVErrC_ok;
    }
    int loads = 0;
    int applies = 0;
    bool failApply = false;
};

// A main window with a page manager as its central widget. The manager starts with one page, the
// content, so a dialog opened as a page is the second.
class PagedWindow : public OVMainWindowQt
{
public:
    PagedWindow()
    {
        setObjectName("pagedWindow");
        resize(800, 500);
        manager = new OVWidgetMgrQt(this);
        auto* layout = new QHBoxLayout(manager);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new OVWidgetQt(manager);
        layout->addWidget(content);
        setCentralWidget(manager);
    }
    OVWidgetMgrQt* manager = nullptr;
    OVWidgetQt* content = nullptr;
};

TEST(TouchPages, DialogOpensAsAPageAndClosesOnARightSwipeAfterApply)
{
    TouchModeScope touch;
    TempParams params;
    PagedWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));

    // The page deletes itself after closing, so it is held by a QPointer that can be asked whether
    // it still exists.
    QPointer<PageDialog> page = new PageDialog(&window);
    QSignalSpy opened(page.data(), &OVDialogQt::finish_opening);
    QSignalSpy finished(page.data(), &OVDialogQt::finished_closing);
    EXPECT_EQ(showDialog(page), OVErrC_ok);
    EXPECT_EQ(window.manager->pageCount(), 2);
    // The dialog has become a child inside the main window and is no window of its own.
    EXPECT_FALSE(page->isWindow());
    // The page slides in with an animation, so its state is checked only after the signal that
    // ends it.
    ASSERT_TRUE(opened.wait(2000));
    EXPECT_EQ(page->state(), OVAnimatedQt::Open);
    EXPECT_TRUE(page->isEnabled());

    // A failing apply keeps the page.
    OvTest::DelayedHandlerCount shown;
    page->failApply = true;
    OVSwipeGesture swipe;
    swipe.setHorizontal(OVSwipeGesture::Right);
    page->handleGesture(&swipe);
    // The failed apply is reported exactly once, and the page stays open without a closing signal.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(window.manager->pageCount(), 2);
    EXPECT_EQ(finished.count(), 0);

    page->failApply = false;
    page->handleGesture(&swipe);
    // Closing is animated as well, so the page count is read only after this signal has come.
    ASSERT_TRUE(finished.wait(2000));
    // The first argument of the first emission is the result code of the dialog.
    EXPECT_EQ(finished[0][0].toInt(), OVErrC_ok);
    EXPECT_EQ(window.manager->pageCount(), 1);
    // A deferred deletion waits for the event loop, so it is carried out here by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

} // namespace
