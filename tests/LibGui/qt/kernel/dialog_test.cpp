// The dialog life cycle: OK, Cancel, the window frame, heap and stack dialogs.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Omvari;
using OvTest::answerModal;
using OvTest::TempParams;

namespace {

// A dialog with the OK slot every dialog has, and a model that can fail.
class TestDialog : public OVDialogQt
{
public:
    explicit TestDialog(QWidget* parent = nullptr)
        : OVDialogQt(parent)
    {
        // The object name is the prefix of the geometry keys, so the tests look for
        // "testDialog.width" and its fellows. Renaming it breaks those lookups.
        setObjectName("testDialog");
        // With no stored geometry this is the size the hide writes back, which is why tests expect
        // "300" and "200".
        resize(300, 200);
        finishSetup();
    }

    int load() override
    {
        // Counted before the failure check, so a failed load counts as well.
        ++loads;
        if (failLoad)
            return raiseWarning(OVErrC_FileRead, OV_HERE, "%s", "no model");
        return OVErrC_ok;
    }
    int apply(bool final) override
    {
        // Counted first, so a test can tell a refused OK from one that never got as far as apply.
        ++applies;
        if (failApply)
            return raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "bad value");
        return OVErrC_ok;
    }
    int cancelDialog() override
    {
        // Counts attempts, not closings: a refused cancel is counted too.
        ++cancels;
        if (refuseCancel)
            return OVErrC_ok; // "Cancel Edit?" answered No
        // The base class does the actual closing. The refusal above returns before this call, so
        // the dialog stays up although the result is OVErrC_ok.
        return OVDialogQt::cancelDialog();
    }
    // The OK slot of the contract.
    void okPressed()
    {
        // A failing apply leaves the block before closeDialog, so neither the hide nor
        // finished_closing happens.
        OV_SLOT({
            OV_CHECK(apply(true));
            return closeDialog(OVErrC_ok, false);
        });
    }

    int loads = 0;
    int applies = 0;
    int cancels = 0;
    // The three switches are read at the moment of the call, so a test may flip them while the
    // dialog is open.
    bool failLoad = false;
    bool failApply = false;
    bool refuseCancel = false;
};

TEST(Dialog, OkWithFailingApplyStaysOpenWithTheErrorShown)
{
    TempParams params;
    // Two OK presses follow but one error is expected here, the one from the first press.
    OvTest::DelayedHandlerCount shown;
    TestDialog dialog;
    dialog.setDeleteOnClose(false);
    dialog.failApply = true;
    QSignalSpy finished(&dialog, &OVDialogQt::finished_closing);
    bool openAfterOk = false;
    // The answer is set up before execDialog, because that call returns only after the dialog has
    // closed. The lambda must therefore end with something that closes it, here an OK whose apply
    // succeeds.
    answerModal([&](QWidget*) {
        dialog.okPressed();
        openAfterOk = dialog.isVisible();
        dialog.failApply = false;
        dialog.okPressed();
    });
    EXPECT_EQ(execDialog(&dialog), OVErrC_ok);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.lastCode(), OVErrC_InvalidValue);
    EXPECT_EQ(dialog.applies, 2);
    // An ASSERT, since the next line reads the first signal and must not run on an empty spy.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), OVErrC_ok);
}

TEST(Dialog, CancelSignalsItsResultBeforeTheDialogHides)
{
    TempParams params;
    TestDialog dialog;
    dialog.setDeleteOnClose(false);
    std::vector<std::pair<int, bool>> seen; // result, visible at the time
    // The connection is direct, so the lambda runs inside the emit and isVisible() gives the state
    // at that very moment.
    QObject::connect(&dialog, &OVDialogQt::finished_closing,
        [&](int result) { seen.emplace_back(result, dialog.isVisible()); });
    // Calls closeDialog itself and so goes past cancelDialog and apply.
    answerModal([&](QWidget*) { dialog.closeDialog(OVErrC_okCancel, false); });
    EXPECT_EQ(execDialog(&dialog), OVErrC_okCancel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(OVErrC_okCancel, true));
    EXPECT_EQ(dialog.applies, 0);
    // The hide saved the geometry.
    EXPECT_EQ(params.value("testDialog.width"), "300");
    EXPECT_EQ(params.value("testDialog.height"), "200");
}

TEST(Dialog, ClosingThroughTheFrameOrEscapeCancels)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        { "window frame", [](QWidget* w) { w->close(); } },
        { "Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); } },
    };
    // Parameters, dialog and spy are new in each round, so the counts start at zero and the saved
    // width comes from this round.
    for (const Case& c : cases) {
        TempParams params;
        TestDialog dialog;
        dialog.setDeleteOnClose(false);
        QSignalSpy finished(&dialog, &OVDialogQt::finished_closing);
        answerModal(c.close);
        EXPECT_EQ(execDialog(&dialog), OVErrC_okCancel) << c.name;
        EXPECT_EQ(dialog.cancels, 1) << c.name;
        EXPECT_EQ(dialog.applies, 0) << c.name;
        ASSERT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(finished[0][0].toInt(), OVErrC_okCancel) << c.name;
        EXPECT_EQ(params.value("testDialog.width"), "300") << c.name;
    }
}

// Esc with a drop-down list open closes the list and leaves the dialog's Esc button alone.
TEST(Dialog, EscapeInAnOpenListClosesOnlyTheList)
{
    TempParams params;
    TestDialog dialog;
    dialog.setDeleteOnClose(false);
    auto* combo = new QComboBox(&dialog);
    combo->addItems({ "One", "Two" });
    auto* cancel = new QPushButton("Cancel", &dialog);
    // The button owns Escape as a shortcut, so a key that slipped past the open list would show up
    // as a cancel.
    cancel->setShortcut(Qt::Key_Escape);
    QObject::connect(cancel, &QPushButton::pressed, [&dialog]() { dialog.cancelDialog(); });
    // Starts at -1 so that a lambda which never got to the measurement cannot pass for the
    // expected 0.
    int cancelsWithTheListOpen = -1;
    answerModal([&](QWidget* modal) {
        combo->setFocus();
        combo->showPopup();
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        // The key goes to the widget inside the popup that has the focus, as real typing would, or
        // to the popup itself if there is none.
        QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Read between the two Escapes: 0 here and 1 at the end show that the second one did the
        // cancelling.
        cancelsWithTheListOpen = dialog.cancels;
        // With the list gone this Escape reaches the dialog and ends it, which execDialog is
        // waiting for.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(execDialog(&dialog), OVErrC_okCancel);
    EXPECT_EQ(cancelsWithTheListOpen, 0);
    EXPECT_EQ(dialog.cancels, 1);
}

// A modal dialog or a question box that closes gives the activation back to the window it was
// opened from.
TEST(Dialog, TheOwnerIsActiveAgainAfterAModalDialogOrAQuestion)
{
    TempParams params;
    TestDialog owner;
    owner.show();
    // Both runs block until their modal window has ended, and both name the owner as its parent.
    const std::function<void()> runs[] = {
        [&owner]() {
            TestDialog child(&owner);
            child.setDeleteOnClose(false);
            EXPECT_EQ(execDialog(&child), OVErrC_okCancel);
        },
        [&owner]() { askQuestion("Question", "Go on?", msgBoxYes, msgBoxNo, &owner); },
    };
    for (const auto& run : runs) {
        // Set again for each round, so the second run does not depend on what the first one left
        // active.
        QApplication::setActiveWindow(&owner);
        answerModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        run();
        // Lets pending activation changes arrive before the active window is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &owner);
    }
    owner.hide();
}

TEST(Dialog, RefusedCancelKeepsTheDialogOpen)
{
    TempParams params;
    TestDialog dialog;
    dialog.setDeleteOnClose(false);
    dialog.refuseCancel = true;
    bool openAfterClose = false;
    answerModal([&](QWidget* modal) {
        // The first close meets refuseCancel and changes nothing. The second comes after the
        // switch is cleared and goes through, which makes two cancels in all.
        modal->close();
        openAfterClose = dialog.isVisible();
        dialog.refuseCancel = false;
        modal->close();
    });
    EXPECT_EQ(execDialog(&dialog), OVErrC_okCancel);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(dialog.cancels, 2);
}

TEST(Dialog, HeapDialogIsGoneAfterShowDialogAndStackDialogSurvives)
{
    TempParams params;
    // QPointer turns null when its object is destroyed, which is how the test sees the deletion
    // without touching freed memory.
    QPointer<TestDialog> heap = new TestDialog;
    answerModal([&](QWidget*) { heap->okPressed(); });
    EXPECT_EQ(showDialog(heap), OVErrC_ok);
    // A deleteLater is carried out only when its event is delivered, so the event is pushed
    // through here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(heap.isNull());

    TestDialog stack;
    stack.setDeleteOnClose(false);
    answerModal([&](QWidget*) { stack.okPressed(); });
    EXPECT_EQ(showDialog(&stack), OVErrC_ok);
    // The same flush for the stack dialog: a deletion posted by mistake would strike here and not
    // at some later point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stack.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(stack.applies, 1);

    // execDialog leaves the attribute as the caller set it.
    TestDialog kept;
    // Sets the Qt attribute directly instead of through setDeleteOnClose, and execDialog must not
    // switch it on again.
    kept.setAttribute(Qt::WA_DeleteOnClose, false);
    answerModal([&](QWidget*) { kept.okPressed(); });
    EXPECT_EQ(execDialog(&kept), OVErrC_ok);
    EXPECT_FALSE(kept.testAttribute(Qt::WA_DeleteOnClose));
}

TEST(Dialog, FailedLoadShowsNothingAndAnswersTheFailure)
{
    TempParams params;
    TestDialog stack;
    stack.setDeleteOnClose(false);
    stack.failLoad = true;
    EXPECT_EQ(severityOf(execDialog(&stack)), 2);
    EXPECT_FALSE(stack.isVisible());
    // The failure was returned and not shown, so its error is taken off here before the next part
    // raises its own.
    OVError::instance()->popPendingError();

    // A heap dialog that never showed is not left behind.
    QPointer<TestDialog> heap = new TestDialog;
    heap->failLoad = true;
    EXPECT_EQ(severityOf(showDialog(heap)), 2);
    // Null as soon as showDialog returns, with no flush of deferred deletes as in the test above.
    EXPECT_TRUE(heap.isNull());
    OVError::instance()->popPendingError();
}

TEST(Dialog, AcceptDialogAnswersAFailingApplyAndStaysOpen)
{
    TempParams params;
    TestDialog dialog;
    ASSERT_EQ(dialog.showWindow(), OVErrC_ok);
    dialog.failApply = true;
    // Unlike okPressed, acceptDialog hands the failure to its caller, who then has to clear the
    // pending error.
    EXPECT_EQ(severityOf(dialog.acceptDialog()), 2);
    EXPECT_TRUE(dialog.isVisible());
    OVError::instance()->popPendingError();
    dialog.failApply = false;
    EXPECT_EQ(dialog.acceptDialog(), OVErrC_ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), OVErrC_ok);
}

TEST(Dialog, NonModalShowAndHideRememberTheGeometry)
{
    TempParams params;
    // Stored before the dialog is shown, because showing it applies them: the size becomes 250 by
    // 150 instead of the constructor's 300 by 200.
    params.set("testDialog.x", "30");
    params.set("testDialog.y", "40");
    params.set("testDialog.width", "250");
    params.set("testDialog.height", "150");
    TestDialog dialog;
    ASSERT_EQ(dialog.showWindow(), OVErrC_ok);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_EQ(dialog.size(), QSize(250, 150));
    // A width that differs from the stored 250, so that the 260 found afterwards can only have
    // been written by the hide.
    dialog.resize(260, 150);
    ASSERT_EQ(dialog.hideWindow(), OVErrC_ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(params.value("testDialog.width"), "260");

    // do_update and the window refresh run the load step again.
    dialog.do_update();
    EXPECT_EQ(dialog.refreshWindow(), OVErrC_ok);
    // One load from showWindow, one from do_update and one from refreshWindow; the hide adds none.
    EXPECT_EQ(dialog.loads, 3);
}

TEST(Dialog, DumpShowsItsPartsAndTheClosingMark)
{
    TestDialog dialog;
    dialog.setDeleteOnClose(false);
    dialog.showWindow();
    dialog.closeDialog(OVErrC_okCancel, true);
    std::ostringstream out;
    dialog.dump(out, 0);
    const std::string text = out.str();
    // Looks for the names as substrings, so the order and indentation of the dump are free to
    // change.
    for (const char* part :
        { "OVDialogQt", "Base Class", "OVWindowQt", "OVGestureHandlerQt", "OVAnimatedQt" })
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_NE(text.find("closing"), std::string::npos);
    EXPECT_TRUE(dialog.isClosing());
}

} // namespace
