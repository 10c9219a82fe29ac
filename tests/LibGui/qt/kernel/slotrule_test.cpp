// The slot-ending rule: errors shown once, fatal ones end the event loop,
// nothing thrown crosses it.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Omvari;

namespace {

// An exit that an earlier test left queued ends every loop at once when it
// is taken; take such events now, then run the application's loop once, so
// that new loops run again.
void takeLeftoverExits()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST(SlotRule, WarningIsShownOnceAndTheLoopGoesOn)
{
    takeLeftoverExits();
    OvTest::DelayedHandlerCount shown;
    QEventLoop loop;
    int ended = -1;
    QTimer::singleShot(0, [&] {
        runSlot(OV_HERE, [] { return raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "odd"); });
        // The loop is still running: a later event ends it normally.
        QTimer::singleShot(0, &loop, [&] { loop.exit(5); });
    });
    ended = loop.exec();
    EXPECT_EQ(ended, 5);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.lastCode(), OVErrC_InvalidValue);
    // Shown, it does not linger to be reported by the next failure.
    EXPECT_FALSE(OVError::instance()->hasPendingError());

    runSlot(OV_HERE, [] { return raiseWarning(OVErrC_FileRead, OV_HERE, "%s", "next"); });
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.lastCode(), OVErrC_FileRead);
}

// QCoreApplication::exit ends every running loop and keeps new ones from
// running until the application loop starts again, so the cases that end
// the loop run inside QApplication::exec, as the program does.
int runApplicationLoop(const std::function<void()>& first)
{
    QObject scope; // drops the timers when the run is over
    QTimer::singleShot(0, &scope, first);
    QTimer::singleShot(
        120000, &scope, [] { QCoreApplication::exit(1); }); // only a hang runs into it
    return QApplication::exec();
}

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

TEST(SlotRule, FatalAndThrownErrorsEndTheLoopWithTheirStatus)
{
    struct Case
    {
        const char* name;
        std::function<int()> work;
        int severity;
    };
    const Case cases[] = {
        { "internal error thrown",
            [] { return raiseInternalError(OVErrC_InvalidState, OV_HERE, "%s", "broken"); }, 3 },
        { "fatal status returned",
            [] { return raiseError(OVErrC_FileWrite, 4, OV_HERE, "disk gone"); }, 4 },
        { "foreign exception", []() -> int { throw std::runtime_error("bad"); }, 3 },
        { "anything thrown", []() -> int { throw 42; }, 3 },
    };
    for (const Case& c : cases) {
        OvTest::DelayedHandlerCount shown;
        // Were anything thrown to reach the application loop, the test
        // program would end here.
        const int ended = runApplicationLoop([&] { runSlot(OV_HERE, c.work); });
        EXPECT_EQ(severityOf(ended), c.severity) << c.name;
        EXPECT_EQ(ended, OVError::instance()->pendingStatus()) << c.name;
        // A fatal error is not shown here: the program ends with it.
        EXPECT_EQ(shown.count(), 0) << c.name;
        dropPendingErrors();
    }
}

TEST(SlotRule, ExitOnFatalUsesTheNewestPendingStatus)
{
    int answered = 0;
    const int ended = runApplicationLoop([&] {
        raiseWarning(OVErrC_FileRead, OV_HERE, "%s", "pending");
        answered = exitOnFatal(-1);
    });
    EXPECT_EQ(ended, answered);
    EXPECT_EQ(severityOf(ended), 2);
    dropPendingErrors();
    EXPECT_EQ(runApplicationLoop([] { exitOnFatal(9); }), 9);
}

} // namespace
