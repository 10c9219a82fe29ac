// Error handlers: the error log, the user-text stream, scoped installation and the dumps.
#include "LibCore/application/overrloghandler.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overrhandlerguard.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrstreamhandler.h"
#include "tests/common/errorscope.h"
#include "tests/common/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace Omvari;
using OvTest::readFile;

namespace {

// 2021-03-04 15:05:06 UTC.
constexpr std::int64_t raiseSeconds = 1614870306;

// Uses the process registry with the given handler installed, prints nothing
// on the registry's own streams, and leaves no pending error behind.
class ErrorHandlers : public OvTest::ErrorRegistryTest
{
protected:
    void SetUp() override
    {
        ErrorRegistryTest::SetUp();
        // The clock takes microseconds, so the seconds are multiplied by 1000000. With it fixed,
        // the expected entries can spell out 15:05:06 UTC as "03:05:06 PM".
        OVClock::setFixed(raiseSeconds * 1000000);
    }
    void TearDown() override
    {
        ErrorRegistryTest::TearDown();
        // The fixed time is set through a static call and outlives the fixture, so without this
        // later tests in the same process would still see it.
        OVClock::clearFixed();
    }
    std::string logPath() const { return dir.filePath("app_error.log").toStdString(); }

    // GoogleTest builds a new fixture for each test, so each one starts with an empty folder,
    // which is removed again with the fixture.
    QTemporaryDir dir;
};

// Tells the test when it is destroyed.
class WatchedHandler : public OVErrHandler
{
public:
    // Both triggers are on; only manageDeletion varies, as it decides whether a guard deletes the
    // handler or merely removes it.
    WatchedHandler(bool manageDeletion, bool* destroyed)
        : OVErrHandler(true, true, manageDeletion)
        , m_destroyed(destroyed)
    {
    }
    ~WatchedHandler() override { *m_destroyed = true; }

private:
    // Not owned. The flag has to outlive the handler, because the destructor writes through it.
    bool* m_destroyed;
};

} // namespace

TEST_F(ErrorHandlers, LogHoldsOnlyTheLatestWarning)
{
    // The three flags are immediate trigger, delayed trigger and manageDeletion. The last one lets
    // the guard delete this heap object at the end of the test.
    OVErrHandlerGuard guard(new OVErrHandlerLogfile(logPath(), true, true, true));
    raiseWarning(OVErrC_FileOpen, "first.cpp:1", "first %d", 1);
    raiseWarning(OVErrC_FileRead, "second.cpp:2", "second %d", 2);
    // The trace arrives after the immediate run has already written the second warning, so
    // caller.cpp:30 can reach the file only through the delayed run below.
    addErrorTrace("caller.cpp:30", nullptr);
    // The delayed run rewrites the log with the whole trace.
    m_registry->notifyDelayedHandlers(false);

    const OVErrCode& code = m_registry->errorCode(OVErrC_FileRead);
    // Comparing the whole file also proves that nothing of "first 1" is left: each entry replaces
    // the one before instead of being appended.
    EXPECT_EQ(readFile(logPath()),
        " OVError Code (" + code.name()
            + ") at 04-Mar-2021 03:05:06 PM\n"
              "  \""
            + code.description()
            + "\"\n"
              "  Aspect 0: second 2\n"
              "  Aspect 1: Internal program error.\n"
              "  Location: second.cpp:2, caller.cpp:30\n");
    // Only the log itself is left in the folder: the temporary file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "app_error.log" });
}

TEST_F(ErrorHandlers, LogSkipsUserErrorsAndShowsInternalDefaults)
{
    OVErrHandlerGuard guard(new OVErrHandlerLogfile(logPath(), true, true, true));
    // A status is severity times 100000 plus the code, so a user error, severity 1, comes back as
    // 100000 + OVErrC_InvalidValue.
    EXPECT_EQ(raiseUserError(OVErrC_InvalidValue, "user.cpp:1", "Bad value"),
        100000 + OVErrC_InvalidValue);
    // The raise has already gone through the immediate trigger; running the delayed one too shows
    // that neither path writes a user error.
    m_registry->notifyDelayedHandlers(false);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logPath())));

    // An internal error is thrown as OVErrDetails rather than returned as a status. The entry is
    // already in the log when the exception gets here.
    EXPECT_THROW(raiseInternalError(OVErrC_Assert, "internal.cpp:9", nullptr), OVErrDetails);
    const std::string entry = readFile(logPath());
    // The null message leaves no Aspect 0 line at all, not an empty one, while the default text
    // keeps its number 1.
    EXPECT_EQ(entry.find("  Aspect 0:"), std::string::npos);
    EXPECT_NE(entry.find("\n  Aspect 1: Internal program error.\n"), std::string::npos);
}

TEST_F(ErrorHandlers, UnwritableLogDoesNotDisturbRaising)
{
    const std::string missing = dir.filePath("no-such-folder/app_error.log").toStdString();
    // This handler lives on the stack and is called directly, without the registry, so
    // manageDeletion is false.
    OVErrHandlerLogfile log(missing, true, true, false);
    OVErrDetails details;
    details.setCode(OVErrC_FileWrite);
    details.setSeverity(2);
    // A failed write does not show in the result: the handler still returns the status of the
    // details it was given.
    EXPECT_EQ(log.handle(details), details.status());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));

    // The same failure once more, now inside a real raise: the warning must still return 200000
    // plus its code and stay pending.
    OVErrHandlerGuard guard(new OVErrHandlerLogfile(missing, true, true, true));
    EXPECT_EQ(raiseWarning(OVErrC_FileWrite, "w.cpp:1", "disk"), 200000 + OVErrC_FileWrite);
    EXPECT_EQ(m_registry->pendingCode(), OVErrC_FileWrite);
}

TEST_F(ErrorHandlers, StreamShowsOnlyTheUserText)
{
    std::ostringstream shown;
    // Immediate is off and delayed is on, so raising alone prints nothing; the text waits until
    // the pending error is handled.
    OVErrHandlerGuard guard(new OVErrHandlerStream(&shown, false, true, true));
    raiseUserError(OVErrC_InvalidValue, "user.cpp:1", "Value %s is not allowed", "x");
    EXPECT_EQ(shown.str(), ""); // delayed trigger only
    EXPECT_TRUE(m_registry->handlePendingError(m_registry->pendingStatus()));
    EXPECT_EQ(shown.str(), "Value x is not allowed\n");

    OVErrDetails internal;
    // Severity 3 with an empty message: there is no user text to show, so the stream falls back to
    // the default internal message.
    m_registry->fillDetails(internal, OVErrC_Assert, 3, "", 0, 0, "x.cpp:1");
    EXPECT_EQ(guard.handler()->handle(internal), OVErrC_ok);
    // The stream is never reset, so the expected text holds the first message followed by the new
    // one.
    EXPECT_EQ(shown.str(), "Value x is not allowed\nInternal program error.\n");
}

TEST_F(ErrorHandlers, GuardRemovesAndDeletesItsHandler)
{
    bool deleted = false;
    {
        OVErrHandlerGuard guard(new WatchedHandler(true, &deleted));
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);

    // The first guard left the flag true; without this reset the check after the exception would
    // pass whatever the guard did.
    deleted = false;
    try {
        OVErrHandlerGuard guard(new WatchedHandler(true, &deleted));
        // Unwinding destroys the guard before the catch block is entered, so the handler must
        // already be gone by then.
        throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(deleted);

    // A handler that does not manage its deletion outlives its removal.
    bool kept = false;
    // Declared after the flag and therefore destroyed before it, so its destructor still has a
    // valid target. With true here the guard would delete a stack object.
    WatchedHandler own(false, &kept);
    {
        OVErrHandlerGuard guard(&own);
    }
    EXPECT_FALSE(kept);
}

TEST_F(ErrorHandlers, HandlerAndDetailsDumps)
{
    std::ostringstream os;
    OVErrHandlerLogfile("/tmp/a_error.log", true, false, true).dump(os, 0);
    // The second argument of dump is the nesting level. Level 1 shifts this whole block four
    // columns to the right of the one above.
    OVErrHandlerStream(nullptr, false, true, false).dump(os, 1);
    EXPECT_EQ(os.str(),
        "OVErrHandlerLogfile\n"
        " logName: /tmp/a_error.log\n"
        " Base Class\n"
        "    OVErrHandler\n"
        "     enabled:          1\n"
        "     triggerImmediate: 1\n"
        "     triggerDelayed:   0\n"
        "     manageDeletion:   1\n"
        "    OVErrHandlerStream\n"
        "     Base Class\n"
        "        OVErrHandler\n"
        "         enabled:          1\n"
        "         triggerImmediate: 0\n"
        "         triggerDelayed:   1\n"
        "         manageDeletion:   0\n");

    OVErrDetails details;
    m_registry->fillDetails(details, OVErrC_FileOpen, 2, "line 1\nline 2", 0, 0, "a.cpp:3");
    std::ostringstream detailDump;
    details.dump(detailDump, 0);
    EXPECT_EQ(detailDump.str(),
        "OVErrDetails\n"
        " code:       "
            + std::to_string(OVErrC_FileOpen)
            + "\n"
              " severity:   2\n"
              " details[0]: line 1\n"
              "             line 2\n"
              " details[1]: Internal program error.\n"
              " location:   a.cpp:3\n");
}

TEST_F(ErrorHandlers, RegistryDump)
{
    m_registry->setIdentity("Planner", "1.2", "Vendor");
    raiseWarning(OVErrC_FileOpen, "r.cpp:4", "gone");
    std::ostringstream os;
    m_registry->dump(os, 0);
    // The registry is shared by the whole process, so the identity is cleared for later tests. The
    // dump is already captured in os and keeps the names.
    m_registry->setIdentity("", "", "");

    // The pending error shows as its multi-line entry, aligned with the other values.
    EXPECT_EQ(os.str(),
        "OVError\n"
        " error[0]:           OVError Code (OVErrC_FileOpen) at 04-Mar-2021 03:05:06 PM\n"
        "                      \"Could not open the requested file.\"\n"
        "                      Aspect 0: gone\n"
        "                      Aspect 1: Internal program error.\n"
        "                      Location: r.cpp:4\n"
        " program:           Planner\n"
        " release:           1.2\n"
        " vendor:            Vendor\n"
        " defTime:           0\n"
        " defaultMessage[0]: Error: No details supplied.\n"
        " defaultMessage[1]: Internal program error.\n"
        " action[0]:         2\n"
        " action[1]:         2\n"
        " action[2]:         2\n"
        " action[3]:         1\n"
        " action[4]:         0\n");
}
