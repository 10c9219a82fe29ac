// The compound date field and the widget container.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovdateselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "tests/common/windowwait.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

TEST(DateSelect, MovesOnOnceAFieldIsCompleteAndTypedDatesAreAtNoon)
{
    OVDateSelectQt field;
    field.setMonthFirst(false);
    // Starts at 8:00, so the noon checked at the end cannot be left over from this value.
    field.setDate(OVDate(2026, 2, 9, 8, 0, 0, 0, 90002));
    field.show();
    QApplication::setActiveWindow(&field);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, OvTest::windowHangGuardMs));
    struct Case
    {
        bool monthFirst;
        const char* typed;
        bool movesOn;
    };
    // An entry is complete when no second digit could follow: no two-digit day begins with 4, but
    // 3 may become 30 or 31. With the month first, 2 is complete while 1 may become 10 to 12.
    // dayField() is the first field of the row, so with monthFirst it takes the month.
    for (const Case& c : { Case { false, "4", true }, Case { false, "3", false },
             Case { true, "2", true }, Case { true, "1", false } }) {
        field.setMonthFirst(c.monthFirst);
        field.dayField()->setFocus();
        field.dayField()->clear();
        QTest::keyClicks(field.dayField(), c.typed);
        EXPECT_EQ(field.monthField()->hasFocus(), c.movesOn) << c.monthFirst << " " << c.typed;
    }
    field.setMonthFirst(false);
    field.dayField()->setText("14");
    field.monthField()->setText("7");
    QSignalSpy spy(&field, &OVDateSelectQt::changed);
    field.yearField()->setText("2031");
    EXPECT_EQ(spy.count(), 1);
    const OVDateDetails typed(field.getDate(), 90001);
    EXPECT_EQ(typed.m_year, 2031);
    // Months and days of the month count from 0: the typed 7 and 14 come back as 6 and 13.
    EXPECT_EQ(typed.m_month, 6);
    EXPECT_EQ(typed.m_dayMonth, 13);
    EXPECT_EQ(typed.m_hour, 12);
}

TEST(DateSelect, CancelledPickerKeepsTheValueAndStillReportsAChange)
{
    OvTest::TempParams params;
    OVDateSelectQt field;
    const OVDate value(2026, 2, 9, 12, 0, 0, 0, 90002);
    field.setDate(value);
    QSignalSpy spy(&field, &OVDateSelectQt::changed);
    answerModal([](QWidget* modal) { modal->close(); });
    QTest::mousePress(field.expandButton(), Qt::LeftButton);
    QTest::mouseRelease(field.expandButton(), Qt::LeftButton);
    EXPECT_EQ(field.getDate(), value);
    EXPECT_EQ(spy.count(), 1);
}

// A container whose apply can fail.
class Container : public OVWidgetContainerQt
{
public:
    int apply(bool) override
    {
        if (fatal)
            return raiseInternalErrorNoThrow();
        if (fail)
            return raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "not applied");
        return OVErrC_ok;
    }
    static int raiseInternalErrorNoThrow()
    {
        // raiseInternalError may throw instead of returning. The throw is caught here, because an
        // exception must not travel through Qt's event loop, and the pending status takes its
        // place.
        try {
            return raiseInternalError(OVErrC_Error, OV_HERE, "%s", "broken");
        } catch (const OVErrDetails&) {
            return OVError::instance()->pendingStatus();
        }
    }
    bool fail = false;
    bool fatal = false;
};

void pressOk(QWidget* dialog)
{
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Ok")
            QTest::mousePress(button, Qt::LeftButton);
}

TEST(WidgetContainer, FailingApplyKeepsItOpenFatalEndsTheLoopAndCloses)
{
    OvTest::TempParams params;
    Container container;
    // The container is on the stack and is shown a second time below, so closing must not delete
    // it.
    container.setDeleteOnClose(false);
    container.fail = true;
    OvTest::DelayedHandlerCount shown;
    answerModal([&](QWidget* modal) {
        pressOk(modal);
        EXPECT_TRUE(modal->isVisible());
        container.fail = false;
        pressOk(modal);
    });
    EXPECT_EQ(execDialog(&container), OVErrC_ok);
    EXPECT_EQ(shown.count(), 1);

    container.fatal = true;
    // Both timers have scope as their context object, so the long one is dropped with it and
    // cannot end the event loop of a later test.
    QObject scope;
    // exec() must already be running when the failure comes, since an exit asked for earlier has
    // no effect. A zero timer fires once the loop has started.
    QTimer::singleShot(0, &scope, [&]() {
        container.show();
        pressOk(&container);
    });
    QTimer::singleShot(
        120000, &scope, [] { QCoreApplication::exit(1); }); // only a hang runs into it
    EXPECT_TRUE(isFatalError(QApplication::exec()));
    EXPECT_FALSE(container.isVisible());
    // The errors stay pending in the shared OVError object and would turn up in later tests.
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

} // namespace
