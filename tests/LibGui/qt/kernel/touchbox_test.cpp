// The touch message box's form, and the swipe recognizer on a real widget.
#include "tests/LibGui/qt/guitest.h"

#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovswipegesturerecognizer.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QFrame>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Checks the touch message box and the swipe gesture from form to delivery. The box tests build
// boxes inside a touch mode scope and inspect named child widgets for visibility, toggling and
// border style. The fixture tests send synthetic touches to a shown widget, whose event handler
// records each swipe that Qt delivers, so they cover recognizer and gesture delivery together.
// Another test calls the recognizer directly, where the returned result can be seen for each
// event. The last one sends the same kind of drag to an ordinary dialog and expects no gesture to
// arrive.
TEST(TouchMessageBox, EmptySpecHidesOnlyItsButtonAndDetailsToggleFreely)
{
    OvTest::TouchModeScope touch;
    OvTest::TempParams params;
    OVMessageBoxMQt box(
        "T", "Message", "Details text", msgBoxOk, "", msgBoxDetails, "Other", QIcon(), nullptr);
    // The box lives on the stack, so closing it must not delete it.
    box.setDeleteOnClose(false);
    ASSERT_EQ(box.showWindow(), 0);
    const auto button = [&](const char* name) { return box.findChild<QPushButton*>(name); };
    EXPECT_TRUE(button("button1")->isVisible());
    EXPECT_FALSE(button("button2")->isVisible());
    EXPECT_TRUE(button("button3")->isVisible());
    EXPECT_TRUE(button("button4")->isVisible());
    // Button1 stands to the right of button3, so the visual order is not the numeric order.
    EXPECT_GT(button("button1")->x(), button("button3")->x());
    // The load step gives button1 the focus.
    EXPECT_EQ(box.focusWidget(), button("button1"));

    auto* details = box.findChild<QTextBrowser*>("detailsField");
    // Taken before the first click, so the check after opening proves that showing the details
    // leaves the height limit alone.
    const int maxHeight = details->maximumHeight();
    QTest::mouseClick(button("button3"), Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->maximumHeight(), maxHeight);
    EXPECT_TRUE(box.isVisible());
    // The details button is recorded as the answer although the box stays open, so an answer alone
    // does not mean that the box was closed.
    EXPECT_EQ(box.answer(), msgBoxDetails);
    QTest::mouseClick(button("button3"), Qt::LeftButton);
    EXPECT_FALSE(details->isVisible());
}

// The border style must already be in place after construction, since neither box is shown. A
// parent without a manager gives an empty style sheet; a parent with one gives a border image
// built from the manager's theme path. The path need not name a real file, because only the style
// text is compared.
TEST(TouchMessageBox, BorderTakesTheThemeOfTheParentsManager)
{
    OvTest::TouchModeScope touch;
    OVDialogQt plain;
    OVMessageBoxMQt unthemed("T", "M", "", msgBoxOk, "", "", "", QIcon(), &plain);
    EXPECT_TRUE(unthemed.findChild<QFrame*>("borderFrame")->styleSheet().isEmpty());

    OVDialogQt owner;
    OVWidgetMgrQt manager;
    manager.theme() = "/no/such/theme.png";
    // The manager has to be set on the owner before the box is built, because the box gets its
    // theme through its parent.
    owner.setWidgetMgr(&manager);
    OVMessageBoxMQt themed("T", "M", "", msgBoxOk, "", "", "", QIcon(), &owner);
    EXPECT_TRUE(themed.findChild<QFrame*>("borderFrame")
                    ->styleSheet()
                    .contains("border-image: url(\"/no/such/theme.png\")"));
}

// Records the swipe gestures a widget receives.
class SwipeTarget : public QWidget
{
public:
    struct Seen
    {
        Qt::GestureState state;
        int horizontal;
        int vertical;
        QPoint swipePoint;
    };

    // Copies the swipe's values at delivery, because Qt goes on updating the same gesture object
    // as the touch proceeds. A gesture event without a swipe adds no record but is still accepted;
    // other events go to the base class.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Gesture) {
            auto* gestures = static_cast<QGestureEvent*>(event);
            if (auto* swipe = qobject_cast<OVSwipeGesture*>(gestures->gesture(swipeGestureType())))
                seen.push_back({ swipe->state(), swipe->horizontal(), swipe->vertical(),
                    swipe->swipePoint() });
            gestures->accept();
            return true;
        }
        return QWidget::event(event);
    }

    // Counts deliveries in the given state, each comparison adding 0 or 1.
    int count(Qt::GestureState state) const
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.state == state;
        return n;
    }

    // Kept in order of arrival, so the last element shows how the gesture ended.
    std::vector<Seen> seen;
};

class Recognizer : public ::testing::Test
{
protected:
    // Registration comes first because it supplies the type that the widget then grabs. The wait
    // keeps touches from being sent before the window is exposed.
    void SetUp() override
    {
        registerSwipeRecognizer();
        target.resize(400, 400);
        target.grabGesture(swipeGestureType());
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, OvTest::windowHangGuardMs));
    }

    // One finger from start through each step, then lifted.
    void swipe(QPoint start, QPoint step, int steps, QPoint back = QPoint(), int backSteps = 0)
    {
        // The temporary sequence sends its event when it is destroyed at the end of the statement,
        // so press, each move and release arrive as separate events.
        QTest::touchEvent(&target, device).press(0, start, &target);
        // Follows the finger, so the release happens exactly where the last move ended.
        QPoint at = start;
        for (int i = 0; i < steps; ++i)
            QTest::touchEvent(&target, device).move(0, at += step, &target);
        for (int i = 0; i < backSteps; ++i)
            QTest::touchEvent(&target, device).move(0, at += back, &target);
        QTest::touchEvent(&target, device).release(0, at, &target);
    }

    QTouchDevice* device = QTest::createTouchDevice();
    SwipeTarget target;
};

// Four steps of 10 make 40 pixels, short of the 50 needed to trigger, so the lift has no swipe to
// finish.
TEST_F(Recognizer, ShortMoveDeliversNoSwipe)
{
    swipe(QPoint(100, 100), QPoint(10, 0), 4);
    EXPECT_EQ(target.count(Qt::GestureStarted), 0);
    EXPECT_EQ(target.count(Qt::GestureFinished), 0);
}

TEST_F(Recognizer, RightSwipeTriggersEveryFiftyPixelsAndFinishesRight)
{
    swipe(QPoint(50, 100), QPoint(10, 0), 12);
    ASSERT_EQ(target.count(Qt::GestureStarted), 1);
    ASSERT_EQ(target.count(Qt::GestureFinished), 1);
    // The swipe point moves where a step passes 50 pixels: at 60, then at 120.
    std::vector<QPoint> steps;
    // Several deliveries can carry the same swipe point, so only changes are kept.
    for (const SwipeTarget::Seen& s : target.seen) {
        if (s.state != Qt::GestureCanceled && (steps.empty() || steps.back() != s.swipePoint))
            steps.push_back(s.swipePoint);
    }
    // Touches are given in widget coordinates, but swipe points are global.
    const QPoint start = target.mapToGlobal(QPoint(50, 100));
    // An offset of exactly 50 does not trigger, 60 does. Counting restarts there: 110 is again
    // exactly 50 further, so the second trigger comes at 120.
    EXPECT_EQ(steps, (std::vector<QPoint> { start + QPoint(60, 0), start + QPoint(120, 0) }));
    const SwipeTarget::Seen& last = target.seen.back();
    EXPECT_EQ(last.state, Qt::GestureFinished);
    EXPECT_EQ(last.horizontal, OVSwipeGesture::Right);
    EXPECT_EQ(last.vertical, OVSwipeGesture::None);
}

// Six steps right reach 60 pixels and start the swipe; six steps left return to the start. Turning
// back must cancel, and the later lift must not finish it.
TEST_F(Recognizer, ReversalCancels)
{
    swipe(QPoint(150, 100), QPoint(10, 0), 6, QPoint(-10, 0), 6);
    EXPECT_EQ(target.count(Qt::GestureStarted), 1);
    EXPECT_EQ(target.count(Qt::GestureCanceled), 1);
    EXPECT_EQ(target.count(Qt::GestureFinished), 0);
}

// One step of 60 right and 60 down passes the threshold equally on both axes. The vertical
// direction is reported and the horizontal one stays None.
TEST_F(Recognizer, DiagonalTieCountsAsVertical)
{
    swipe(QPoint(100, 100), QPoint(60, 60), 1);
    ASSERT_EQ(target.count(Qt::GestureFinished), 1);
    EXPECT_EQ(target.seen.back().vertical, OVSwipeGesture::Down);
    EXPECT_EQ(target.seen.back().horizontal, OVSwipeGesture::None);
}

TEST_F(Recognizer, SecondFingerCancelsAtTheNextUpdate)
{
    QTest::touchEvent(&target, device).press(0, QPoint(50, 100), &target);
    QTest::touchEvent(&target, device).move(0, QPoint(110, 100), &target);
    ASSERT_EQ(target.count(Qt::GestureStarted), 1);
    // The first finger is listed as stationary so that the event carries both points. The cancel
    // is expected once both have moved.
    QTest::touchEvent(&target, device).stationary(0).press(1, QPoint(200, 200), &target);
    QTest::touchEvent(&target, device)
        .move(0, QPoint(170, 100), &target)
        .move(1, QPoint(210, 200), &target);
    QTest::touchEvent(&target, device)
        .release(0, QPoint(170, 100), &target)
        .release(1, QPoint(210, 200), &target);
    EXPECT_EQ(target.count(Qt::GestureCanceled), 1);
    EXPECT_EQ(target.count(Qt::GestureFinished), 0);
}

TEST(RecognizerDirect, UpdateWithoutBeginCancelsAndResetRestoresDefaults)
{
    OVSwipeGestureRecognizer recognizer;
    QWidget widget;
    // The recognizer hands over ownership of the created gesture, so the test must delete it.
    std::unique_ptr<QGesture> created(recognizer.create(&widget));
    auto* swipe = qobject_cast<OVSwipeGesture*>(created.get());
    ASSERT_NE(swipe, nullptr);
    // Creating the gesture also makes the widget accept touch events, without which it would
    // receive none.
    EXPECT_TRUE(widget.testAttribute(Qt::WA_AcceptTouchEvents));

    QTouchEvent::TouchPoint point(0);
    point.setStartScreenPos(QPointF(10, 10));
    // From x 10 to x 80 is 70 pixels right, enough to trigger in a single update.
    point.setScreenPos(QPointF(80, 10));
    QTouchEvent update(
        QEvent::TouchUpdate, nullptr, Qt::NoModifier, Qt::TouchPointMoved, { point });
    // The distance alone is not enough: without a preceding begin the update cancels. The same
    // update triggers below, once a begin has been seen.
    EXPECT_EQ(recognizer.recognize(swipe, &widget, &update), QGestureRecognizer::CancelGesture);

    QTouchEvent begin(
        QEvent::TouchBegin, nullptr, Qt::NoModifier, Qt::TouchPointPressed, { point });
    EXPECT_EQ(recognizer.recognize(swipe, &widget, &begin), QGestureRecognizer::MayBeGesture);
    EXPECT_EQ(recognizer.recognize(swipe, &widget, &update), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(swipe->horizontal(), OVSwipeGesture::Right);
    EXPECT_EQ(swipe->swipePoint(), QPoint(80, 10));
    // Not started by Qt, so a lift cancels.
    QTouchEvent end(QEvent::TouchEnd, nullptr, Qt::NoModifier, Qt::TouchPointReleased, { point });
    EXPECT_EQ(recognizer.recognize(swipe, &widget, &end), QGestureRecognizer::CancelGesture);
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(recognizer.recognize(swipe, &widget, &press), QGestureRecognizer::Ignore);

    // After the reset nothing of the right swipe may remain, or it would leak into the next touch.
    recognizer.reset(swipe);
    EXPECT_EQ(swipe->horizontal(), OVSwipeGesture::None);
    EXPECT_EQ(swipe->vertical(), OVSwipeGesture::None);
    EXPECT_TRUE(swipe->swipePoint().isNull());
    EXPECT_TRUE(swipe->startPoint().isNull());
    EXPECT_EQ(swipe->touchState(), OVSwipeGesture::Idle);
}

// A dialog that counts the gestures reaching it.
class CountingDialog : public OVDialogQt
{
public:
    // Counts gesture events of any type, then passes them on so that the dialog behaves as usual.
    bool event(QEvent* event) override
    {
        gestures += event->type() == QEvent::Gesture;
        return OVDialogQt::event(event);
    }
    int gestures = 0;
};

TEST(DesktopGestures, RegisteredOnceAndNeverDisturbAnOrdinaryDialog)
{
    const Qt::GestureType type = registerSwipeRecognizer();
    // Registering again must return the same type, since widgets grab gestures by that value.
    EXPECT_EQ(registerSwipeRecognizer(), type);
    EXPECT_EQ(swipeGestureType(), type);
    EXPECT_NE(type, Qt::CustomGesture - 1);

    OvTest::TempParams params;
    CountingDialog dialog;
    dialog.resize(300, 300);
    QSignalSpy anySwipe(&dialog, &OVDialogQt::swipe_right);
    QSignalSpy finished(&dialog, &OVDialogQt::finished_closing);
    ASSERT_EQ(dialog.showWindow(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    QTouchDevice* device = QTest::createTouchDevice();
    QTest::touchEvent(&dialog, device).press(0, QPoint(20, 100), static_cast<QWidget*>(&dialog));
    // The finger travels 180 pixels right, far beyond the 50 that trigger a swipe on a widget that
    // grabbed the gesture.
    for (int x = 30; x <= 200; x += 10)
        QTest::touchEvent(&dialog, device).move(0, QPoint(x, 100), static_cast<QWidget*>(&dialog));
    QTest::touchEvent(&dialog, device).release(0, QPoint(200, 100), static_cast<QWidget*>(&dialog));
    // The same path again with the mouse, which must not count as a swipe either.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
    QTest::mouseMove(&dialog, QPoint(200, 100));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_EQ(dialog.gestures, 0);
    EXPECT_EQ(anySwipe.count(), 0);
    // Neither drag may close the dialog or begin to close it.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isClosing());
}

} // namespace
