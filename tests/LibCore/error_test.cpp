// Tests of status arithmetic, formatting, raising, tracing, handlers and the code catalogue.
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace Omvari;

namespace {

// 2021-03-04 15:05:06 UTC.
constexpr std::int64_t fixedSeconds = 1614870306;

// Every test shares the process registry: it captures all its streams, and
// drops the errors the test left pending and restores the streams afterwards.
class RegistryTest : public OvTest::ErrorRegistryTest
{
protected:
    // The base set-up comes first, then the clock is frozen so that printed times can be compared
    // as text. setFixed takes microseconds, hence the factor.
    void SetUp() override
    {
        ErrorRegistryTest::SetUp();
        OVClock::setFixed(fixedSeconds * 1000000);
    }
    // The clock is global too, so it is released here; otherwise later tests in the same process
    // would keep seeing the fixed time.
    void TearDown() override
    {
        ErrorRegistryTest::TearDown();
        OVClock::clearFixed();
    }
    // Gives the base fixture the stream to capture into, which lets the tests check both what was
    // printed and that nothing was.
    std::ostream* testStream() override { return &m_printed; }

    std::ostringstream m_printed;
};

// Records which handlers ran, in order, and answers a chosen result.
class RecordingHandler : public OVErrHandler
{
public:
    // An answer of -1 means that the base class decides. The log, and the flag behind deleted if
    // there is one, belong to the test and must outlive the handler.
    RecordingHandler(std::string name, std::vector<std::string>* log, bool immediate, bool delayed,
        int answer = -1, bool* deleted = nullptr, bool manage = false)
        : OVErrHandler(immediate, delayed, manage)
        , m_name(std::move(name))
        , m_log(log)
        , m_answer(answer)
        , m_deleted(deleted)
    {
    }
    // Reports the deletion through the test's flag, since the handler itself can no longer be
    // asked afterwards.
    ~RecordingHandler() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    // The name is logged before the answer is worked out, so a handler that stops the notification
    // still shows up in the log.
    int handle(const OVErrDetails& details) override
    {
        m_log->push_back(m_name);
        return m_answer == -1 ? OVErrHandler::handle(details) : m_answer;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    int m_answer;
    bool* m_deleted;
};

// Removes a handler from the process registry at the end of a scope.
struct InstalledHandler
{
    // Registers the handler without owning it: the handler has to be declared before this guard so
    // that it is still alive when the guard removes it.
    explicit InstalledHandler(OVErrHandler* handler)
        : m_handler(handler)
    {
        OVError::instance()->addHandler(handler);
    }
    ~InstalledHandler() { OVError::instance()->removeHandler(m_handler); }
    OVErrHandler* m_handler;
};

// A chain of callers that pass a warning on, for the location trace.
int g_raiseLine = 0;
int g_middleLine = 0;
int g_outerLine = 0;

// Start of the chain. Each function stores the line of its own call just before making it, so the
// three globals are valid only after the chain has run.
int raiseAtBottom()
{
    // The raise must stay on the very next line; a line inserted between the two would make the
    // stored number differ from the one OV_HERE records.
    g_raiseLine = __LINE__ + 1;
    return raiseWarning(OVErrC_FileOpen, OV_HERE, "Cannot open %s", "plan.txt");
}

int passOnInMiddle()
{
    g_middleLine = __LINE__ + 1;
    // On an error status OV_CHECK adds this place to the pending location and returns the status,
    // so the return below is reached only on success.
    OV_CHECK(raiseAtBottom());
    return OVErrC_ok;
}

int passOnAtTop()
{
    g_outerLine = __LINE__ + 1;
    OV_CHECK(passOnInMiddle());
    return OVErrC_ok;
}

// The assertion text is built from the source of the condition, so renaming the parameter changes
// the message that a test below compares.
int failAssertion(int value)
{
    OV_ASSERT(value > 0);
    return OVErrC_ok;
}

} // namespace

// The severity is the status divided by 100000, as long as the result is 0 to 4: 299999 gives 2
// and 499999 gives 4. From 500000 on, and for negative statuses, it is 0.
TEST(ErrorStatus, SeverityOfFollowsTheStatusArithmetic)
{
    const struct
    {
        int status;
        int severity;
    } cases[] = { { 0, 0 }, { 2 * 100000 + 99999, 2 }, { 3 * 100000 + 5, 3 }, { 499999, 4 },
        { 5 * 100000, 0 }, { -1, 0 }, { 99999, 0 }, { 100000, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(severityOf(c.status), c.severity) << c.status;
}

// Texts of 600 and of more than 100,000 characters must come back whole. The second is followed by
// "|42>", so a cut at the end would show.
TEST(ErrorStatus, FormatStringNeverTruncates)
{
    const std::string six(600, 'x');
    EXPECT_EQ(formatString("%s", six.c_str()), six);
    const std::string big(100 * 1024, 'y');
    const std::string result = formatString("<%s|%d>", big.c_str(), 42);
    EXPECT_EQ(result, "<" + big + "|42>");
    // The text ends at the first zero byte.
    EXPECT_EQ(formatString("ab%ccd", 0), "ab");
    EXPECT_EQ(formatString("%.2f", 2.5), "2.50");
}

// Both slash kinds count as separators and the last of either wins, so "C:\x/y\z.cpp" gives
// "z.cpp:42". A path that ends in a separator leaves an empty name, ":42".
TEST(ErrorStatus, ErrorLocationKeepsTheNameAfterTheLastSeparator)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = { { "/a/b\\c/file.cpp", "file.cpp:42" }, { "C:\\x/y\\z.cpp", "z.cpp:42" },
        { "plain.cpp", "plain.cpp:42" }, { "dir/", ":42" } };
    for (const auto& c : cases) {
        // Starts with other text to show that the result replaces it. The same text is also
        // returned.
        std::string out = "old";
        EXPECT_EQ(errorLocation(out, c.path, 42), c.expected);
        EXPECT_EQ(out, c.expected);
    }
}

// A status of -1 stands for the pending error. It is no error while nothing is pending and becomes
// one after the warning, which at severity 2 is still not fatal.
TEST_F(RegistryTest, OutcomeCodesAndNegativeStatuses)
{
    EXPECT_FALSE(isError(OVErrC_okCancel));
    EXPECT_FALSE(isError(-1));
    EXPECT_EQ(currentStatus(), 0);
    raiseWarning(OVErrC_Error, OV_HERE, "%s", "warn");
    EXPECT_TRUE(isError(-1));
    EXPECT_FALSE(isFatalError(-1));
    EXPECT_EQ(currentStatus(), 200000 + OVErrC_Error);
}

// Without a stream for severity 1 the errors are raised and kept pending but print nothing.
TEST_F(RegistryTest, UserErrorReturnsItsStatusAndIsSilentWithoutAStream)
{
    m_registry->setStream(nullptr, 1); // as the application frame does
    const int status = raiseError(OVErrC_FileOpen, 1, OV_HERE, "details");
    EXPECT_EQ(status, 100000 + OVErrC_FileOpen);
    EXPECT_EQ(m_printed.str(), "");

    const int user = raiseUserError(OVErrC_FileOpen, OV_HERE, "No file %s", "a.txt");
    EXPECT_EQ(user, 100000 + OVErrC_FileOpen);
    // The formatted text of a user error serves both as aspect 0 and as the message for the user.
    EXPECT_EQ(m_registry->pendingAspect(0), "No file a.txt");
    EXPECT_EQ(pendingErrorMessage(), "No file a.txt");
    EXPECT_EQ(m_printed.str(), "");
}

// A null format leaves the detail in aspect 0 empty, while aspect 1 gets a general text for the
// user.
TEST_F(RegistryTest, InternalErrorIsThrownWithTheDefaultUserText)
{
    try {
        raiseInternalError(OVErrC_FileOpen, OV_HERE, nullptr);
        FAIL() << "no exception";
    } catch (const OVErrDetails& error) {
        EXPECT_EQ(error.status(), 300000 + OVErrC_FileOpen);
        EXPECT_EQ(error.aspect(0), "");
        EXPECT_EQ(error.aspect(1), "Internal program error.");
    }
    // Catching the exception leaves the entry pending. The fixture drops it after the test.
    EXPECT_EQ(currentStatus(), 300000 + OVErrC_FileOpen);
    EXPECT_EQ(m_registry->pendingAspect(1), "Internal program error.");
}

// The error passes through three functions and one explicit trace. Each adds its place to the end
// of the location, so the list runs from the raise outwards, and the trace text goes on a new line
// of aspect 0.
TEST_F(RegistryTest, PrintedEntryShowsTheWholeTrace)
{
    const int status = passOnAtTop();
    EXPECT_EQ(status, 200000 + OVErrC_FileOpen);
    EXPECT_EQ(addErrorTrace("caller.cpp:7", "%s", "while loading"), status);

    // The fixed time 15:05:06 UTC is printed on the 12-hour clock as 03:05:06 PM.
    const std::string expected = " OVError Code (OVErrC_FileOpen) at 04-Mar-2021 03:05:06 PM\n"
                                 "  \"Could not open the requested file.\"\n"
                                 "  Aspect 0: Cannot open plan.txt\nwhile loading\n"
                                 "  Aspect 1: Internal program error.\n"
                                 "  Location: error_test.cpp:"
        + std::to_string(g_raiseLine) + ", error_test.cpp:" + std::to_string(g_middleLine)
        + ", error_test.cpp:" + std::to_string(g_outerLine) + ", caller.cpp:7\n";
    std::ostringstream out;
    m_registry->print(out);
    EXPECT_EQ(out.str(), expected);
    // The stream of severity 2 saw the entry at every step, the last in full.
    const std::string printed = m_printed.str();
    // Without this guard the subtraction below would wrap round when too little was printed, and
    // substr would throw.
    ASSERT_GE(printed.size(), expected.size());
    EXPECT_EQ(printed.substr(printed.size() - expected.size()), expected);
}

// Uses a registry of its own with a chosen identity, so the process registry is not touched. The
// time given is seven minutes past midnight UTC, which shows that hour 0 prints as 12 AM. The
// empty aspect 0 gets no line.
TEST(ErrorPrint, HeaderLineAndMorningTime)
{
    std::ostringstream out;
    OVError registry("Omvari", "", "Vendor Ltd");
    // An index of 5 addresses the streams of all five severities at once, so raising prints
    // nothing and the text comes from print alone.
    registry.setStream(nullptr, 5);
    OVErrDetails details;
    registry.fillDetails(details, OVErrC_FileNotExist, 2, "", 0, 1614816429, "x.cpp:1");
    registry.raise(details);
    registry.print(out);
    EXPECT_EQ(out.str(),
        "Omvari - Vendor Ltd\n"
        " OVError Code (OVErrC_FileNotExist) at 04-Mar-2021 12:07:09 AM\n"
        "  \"The requested files does not exist.\"\n"
        "  Aspect 1: Internal program error.\n"
        "  Location: x.cpp:1\n");

    // With a revision but no vendor the header puts the revision in brackets. Once the entry is
    // popped, the header is all that print writes.
    registry.setIdentity("Omvari", "r12", "");
    registry.popPendingError();
    std::ostringstream header;
    registry.print(header);
    EXPECT_EQ(header.str(), "Omvari (r12)\n");
}

// Codes just outside both ends of the table, -1 and codeCount(), give a placeholder instead of
// reading past it. Printing details that carry an unregistered code shows the same placeholder.
TEST(ErrorPrint, UnregisteredCodePrintsAsMissing)
{
    OVError registry;
    EXPECT_EQ(registry.errorCode(-1).name(), "MissingCode");
    EXPECT_EQ(registry.errorCode(registry.codeCount()).description(), "Missing error code.");
    OVErrDetails details;
    details.setCode(99999);
    details.setTime(0);
    details.setLocation("here");
    std::ostringstream out;
    details.print(out);
    EXPECT_EQ(out.str(),
        " OVError Code (MissingCode) at 01-Jan-1970 12:00:00 AM\n"
        "  \"Missing error code.\"\n"
        "  Location: here\n");
}

// A null format means that there is no text to add: aspect 0 stays "detail" and only the location
// grows.
TEST_F(RegistryTest, TraceWithoutTextAddsOnlyTheLocation)
{
    EXPECT_EQ(addErrorTrace("a.cpp:1", nullptr), 0); // nothing pending: nothing changes
    raiseWarning(OVErrC_Error, "r.cpp:1", "%s", "detail");
    EXPECT_EQ(addErrorTrace("a.cpp:2", nullptr), 200000 + OVErrC_Error);
    EXPECT_EQ(m_registry->pendingAspect(0), "detail");
    EXPECT_EQ(m_registry->pendingDetails()->location(), "r.cpp:1, a.cpp:2");
    // Replaces the text for the user and returns the status of the pending error, so a caller can
    // pass it straight on.
    EXPECT_EQ(setPendingErrorMessage("Try %d", 2), 200000 + OVErrC_Error);
    EXPECT_EQ(pendingErrorMessage(), "Try 2");
}

// OV_RETHROW adds its own place to the location before it throws on, so the outer handler sees
// both the raise and the rethrow.
TEST_F(RegistryTest, RethrowCarriesTheTrace)
{
    int catchLine = 0;
    try {
        try {
            raiseInternalError(OVErrC_Error, "r.cpp:5", "%s", "broken");
        } catch (const OVErrDetails&) {
            // As in the functions above, the rethrow has to stay on the next line for the stored
            // number to match.
            catchLine = __LINE__ + 1;
            OV_RETHROW();
        }
    } catch (const OVErrDetails& error) {
        EXPECT_EQ(error.location(), "r.cpp:5, error_test.cpp:" + std::to_string(catchLine));
    }
    // A failed assertion is thrown and also left pending, with its own code and the text of the
    // condition.
    EXPECT_THROW(failAssertion(0), OVErrDetails);
    EXPECT_EQ(m_registry->pendingCode(), OVErrC_Assert);
    EXPECT_EQ(m_registry->pendingAspect(0), "Assertion Failed: value > 0");
    EXPECT_EQ(failAssertion(1), OVErrC_ok);
}

// Three handlers differ in when they run: at the raise, at the delayed notification, or at both.
TEST_F(RegistryTest, HandlersRunNewestFirstAndMayStopTheNotification)
{
    std::vector<std::string> log;
    RecordingHandler older("older", &log, true, false);
    RecordingHandler delayedOnly("delayed", &log, false, true);
    RecordingHandler stopper("stopper", &log, true, true, OVErrC_okHandled);
    {
        // The last one installed is asked first. It answers that the error is handled, so the
        // older one is not reached.
        InstalledHandler a(&older), b(&delayedOnly), c(&stopper);
        // Handled at raise time: no print and no throw; the error stays pending.
        const int status = raiseInternalError(OVErrC_Error, OV_HERE, "%s", "x");
        EXPECT_EQ(status, 300000 + OVErrC_Error);
        EXPECT_EQ(m_printed.str(), "");
        EXPECT_EQ(log, std::vector<std::string>({ "stopper" }));
        // The stopper also takes part in the delayed notification and ends it in the same way
        // before the delayed-only handler is reached.
        EXPECT_EQ(m_registry->notifyDelayedHandlers(false), OVErrC_okHandled);
    }
    log.clear();
    {
        // Without the stopper the older handler leaves the decision to the base class, which does
        // not stop the notification, so the error is printed and thrown.
        InstalledHandler a(&older), b(&delayedOnly);
        EXPECT_THROW(raiseInternalError(OVErrC_Error, OV_HERE, "%s", "y"), OVErrDetails);
        // The delayed-only handler is installed but must not have run at the time of the raise.
        EXPECT_EQ(log, std::vector<std::string>({ "older" }));
        EXPECT_NE(m_printed.str(), "");
        // The error of the first block is still pending as well, so the count is compared with
        // this value rather than with a fixed number.
        const int before = m_registry->pendingCount();
        // A success status is no error: nothing is handled and nothing popped. With -1 the pending
        // error is meant, so the delayed handler runs and one entry is removed.
        EXPECT_FALSE(m_registry->handlePendingError(OVErrC_ok));
        EXPECT_TRUE(m_registry->handlePendingError(-1));
        EXPECT_EQ(log, std::vector<std::string>({ "older", "delayed" }));
        EXPECT_EQ(m_registry->pendingCount(), before - 1);
    }
}

// Covers stream selection, the answers of an empty stack, and which handlers a registry deletes.
TEST(ErrorRegistry, StreamsHandlersAndPendingStack)
{
    std::ostringstream one;
    OVError registry;
    registry.setStream(&one, 5);
    for (int severity = 0; severity < 5; ++severity)
        EXPECT_EQ(registry.stream(severity), &one);
    // Indices outside 0 to 5 are ignored, so the streams set above stay in place.
    registry.setStream(nullptr, 6);
    registry.setStream(nullptr, -1);
    EXPECT_EQ(registry.stream(2), &one);

    // With nothing pending, the queries give success, null or a fixed text, so callers need no
    // check of their own first.
    EXPECT_EQ(registry.popPendingError(), OVErrC_ok);
    EXPECT_EQ(registry.pendingStatus(), 0);
    EXPECT_EQ(registry.pendingCode(), OVErrC_ok);
    EXPECT_EQ(registry.pendingDetails(), nullptr);
    EXPECT_EQ(registry.pendingAspect(0), "Error: No details supplied.");

    bool managedDeleted = false;
    bool keptDeleted = false;
    std::vector<std::string> log;
    auto* kept = new RecordingHandler("kept", &log, true, false, -1, &keptDeleted, false);
    {
        // The scope ends the registry's life. Its destructor deletes the handler created with
        // manage set to true and leaves the other one to the test.
        OVError owner;
        owner.addHandler(
            new RecordingHandler("managed", &log, true, false, -1, &managedDeleted, true));
        owner.addHandler(kept);
        RecordingHandler stranger("stranger", &log, true, false);
        // Removing a handler that was never added is harmless and reports success.
        EXPECT_EQ(owner.removeHandler(&stranger), OVErrC_ok);
    }
    EXPECT_TRUE(managedDeleted);
    EXPECT_FALSE(keptDeleted);
    // Must come after the check above, because this deletion sets the same flag.
    delete kept;
}

// The assertion is raised in the process registry, not in the local one whose method failed, so
// the text is looked up there.
TEST_F(RegistryTest, AddingANullHandlerIsAnAssertion)
{
    OVError registry;
    EXPECT_THROW(registry.addHandler(nullptr), OVErrDetails);
    EXPECT_EQ(m_registry->pendingAspect(0), "Assertion Failed: nentry != nullptr");
}

// Fills a registry with codes, a stream and a pending error, then checks that initialise drops
// them. Code 0 is taken by OVErrC_ok from the start, so the first registered code gets 1.
TEST(ErrorRegistry, InitialiseResetsCodesAndDefaults)
{
    OVError registry("p", "r", "v");
    std::ostringstream out;
    registry.setStream(&out, 5);
    EXPECT_EQ(registry.registerErrorCode("OVErrC_A", "a"), 1);
    EXPECT_EQ(registry.registerErrorCode("OVErrC_B", "b"), 2);
    OVErrDetails details;
    registry.raise(registry.fillDetails(details, 1, 2, "t", 0, 0, "l"));
    registry.initialise();
    EXPECT_EQ(registry.codeCount(), 1);
    EXPECT_EQ(registry.errorCode(0).name(), "OVErrC_ok");
    EXPECT_EQ(registry.errorCode(0).description(), "Success.");
    EXPECT_FALSE(registry.hasPendingError());
    EXPECT_EQ(registry.program(), "");
    const int expectedActions[5] = { 2, 2, 2, 1, 0 };
    for (int severity = 0; severity < 5; ++severity) {
        EXPECT_EQ(registry.action(severity), expectedActions[severity]);
        // Severity 0 must end up without a stream although one was set for all severities above,
        // and the other four must have one.
        EXPECT_EQ(registry.stream(severity) == nullptr, severity == 0);
    }
}

// A memory stream stands in for a file, because this dump writes to a C FILE rather than to an
// ostream.
TEST(ErrorRegistry, ErrorCodeDumpWritesFourIndentedLines)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    OVErrCode(7, "OVErrC_X", "Bad x.").dump(stream, 1);
    // The text and its size are only up to date after a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, who frees it at the end.
    std::fclose(stream);
    EXPECT_EQ(std::string(text, size),
        "    OVErrCode Object:\n"
        "     code = 7\n"
        "     name = OVErrC_X\n"
        "     description = Bad x.\n");
    std::free(text);
}

// Four threads raise, trace and pop 500 times each. The 2000 raises and 2000 pops must cancel out
// and leave the count where it began.
TEST(ErrorRegistry, ConcurrentRaisesKeepTheStackWhole)
{
    OVError* registry = OVError::instance();
    // The process registry is shared with other tests, so its streams are remembered one by one
    // before they are switched off, and put back at the end.
    std::ostream* saved[5];
    for (int severity = 0; severity < 5; ++severity)
        saved[severity] = registry->stream(severity);
    registry->setStream(nullptr, 5);
    const int baseline = registry->pendingCount();
    // Shared by the four workers, hence atomic. It counts raises that did not return an error
    // status.
    std::atomic<int> failures { 0 };
    auto work = [&failures] {
        for (int i = 0; i < 500; ++i) {
            const int status = raiseWarning(OVErrC_Error, OV_HERE, "step %d", i);
            addErrorTrace(OV_HERE, "%s", "traced");
            if (!isError(status))
                ++failures;
            OVError::instance()->popPendingError();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    // All workers must have finished before the counts are compared.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(registry->pendingCount(), baseline);
    for (int severity = 0; severity < 5; ++severity)
        registry->setStream(saved[severity], severity);
}

TEST(ErrorCatalogue, GeneralTableIsRegisteredInOrder)
{
    // The row order is part of the check: row n must have the code of the first row plus n. Names
    // and descriptions are compared word for word, so a changed text or a code inserted between
    // these needs the same change here.
    const std::vector<std::pair<std::string, std::string>> table = {
        { "OVErrC_okEndOfFile", "Reached the end of the file." },
        { "OVErrC_okEndOfRecord", "Reached the end of the current record." },
        { "OVErrC_okFileChanged", "The file was changed." },
        { "OVErrC_okFileNotChanged", "The file was not changed." },
        { "OVErrC_okOK", "The user pressed the OK button." },
        { "OVErrC_okCancel", "The used pressed the Cancel button." },
        { "OVErrC_okEdit", "The used pressed the Edit button." },
        { "OVErrC_okShutdown", "The user pressed the Shutdown button." },
        { "OVErrC_okNext", "The user pressed the Next button." },
        { "OVErrC_okPrevious", "The user pressed the Previous button." },
        { "OVErrC_okDelete", "The user pressed the Delete button." },
        { "OVErrC_okFinished", "The operation is complete." },
        { "OVErrC_okNotFinished", "The operation is not complete." },
        { "OVErrC_okSucceeded", "The operation succeeded." },
        { "OVErrC_okFailed", "The operation failed." },
        { "OVErrC_okHandled", "The error was handled by one of the error handlers." },
        { "OVErrC_Error", "Error." },
        { "OVErrC_Assert", "Assertion failure." },
        { "OVErrC_StringNull", "The supplied string pointer was null." },
        { "OVErrC_StringBounds", "The position is outside the length of the string." },
        { "OVErrC_StringFormat", "The string contains unknown characters." },
        { "OVErrC_ArrayBounds", "The supplied array index is out of bounds." },
        { "OVErrC_ArrayFull", "The array is already full." },
        { "OVErrC_ArrayEmpty", "The array contains no records." },
        { "OVErrC_ArrayWrongLength", "The array is the wrong length for the current operation." },
        { "OVErrC_MapCorrupt", "The map refers to a record that does not exist." },
        { "OVErrC_NullPointer", "Null pointer supplied." },
        { "OVErrC_NullSingleton", "The requested singleton has not been set up." },
        { "OVErrC_DynamicCast", "Dynamic cast failed." },
        { "OVErrC_CaseMissing", "One of the case options is not handled." },
        { "OVErrC_UnknownReturnCode", "Not a recognised return code from the function." },
        { "OVErrC_VirtualOverride", "This function should be overridden the derived class." },
        { "OVErrC_InvalidState", "This object is currently in an invalid state." },
        { "OVErrC_InvalidValue", "This object has an invalid value." },
        { "OVErrC_RecordEdited", "There is already a record being edited." },
        { "OVErrC_RecordNotEdited", "There are no records being edited." },
        { "OVErrC_FileName", "The supplied file name is invalid." },
        { "OVErrC_FileOpen", "Could not open the requested file." },
        { "OVErrC_FileCreate", "Could not create the requested file." },
        { "OVErrC_FileRename", "Could not rename the requested file." },
        { "OVErrC_FileDelete", "Could not delete the requested file." },
        { "OVErrC_FileExists", "The file to write already exists." },
        { "OVErrC_FileNotExist", "The requested files does not exist." },
        { "OVErrC_FileAlreadyOpen", "The file to read is already open." },
        { "OVErrC_FileNotOpen", "The requested file has not been opened yet." },
        { "OVErrC_FileRead", "Could not read from the file." },
        { "OVErrC_FileWrite", "Could not write to the file." },
        { "OVErrC_FileClose", "Could not close the file." },
        { "OVErrC_FileLineInvalid", "The current line from the file is invalid." },
        { "OVErrC_FileLineTooShort", "Expected more data on the supplied file line." },
        { "OVErrC_FileTooShort", "Expected more records in the file." },
        { "OVErrC_FileInvalid", "The file contained unrecognised information." },
        { "OVErrC_FileMissingRecord", "The requested record is missing from the file." },
        { "OVErrC_OutOfMemory", "The system has run out of memory." },
        { "OVErrC_ProcessStart", "Could not start a new thread or process." },
        { "OVErrC_EnvVar", "An environment variable has not been set." },
    };
    const OVError* registry = OVError::instance();
    EXPECT_EQ(OVErrC_ok, 0);
    EXPECT_EQ(registry->errorCode(0).name(), "OVErrC_ok");

    // Found by name in the registry: registration happened by static
    // initialisation of a whole-linked archive, not through this test.
    int first = -1;
    // The position of the block is searched for, because other codes may be registered ahead of
    // it. The search starts at 1, past OVErrC_ok, and stops at the first match.
    for (int code = 1; code < registry->codeCount() && first < 0; ++code) {
        if (registry->errorCode(code).name() == table[0].first)
            first = code;
    }
    // Both checks must hold before the loop below, so that each row is looked up within the
    // registered codes.
    ASSERT_GT(first, 0);
    ASSERT_LE(first + static_cast<int>(table.size()), registry->codeCount());
    std::set<std::string> names;
    for (size_t row = 0; row < table.size(); ++row) {
        const OVErrCode& code = registry->errorCode(first + static_cast<int>(row));
        EXPECT_EQ(code.code(), first + static_cast<int>(row));
        EXPECT_EQ(code.name(), table[row].first);
        EXPECT_EQ(code.description(), table[row].second);
        names.insert(code.name());
    }
    // A name that occurred twice would make the set smaller than the table.
    EXPECT_EQ(names.size(), table.size());

    // The variables hold those numbers; outcome codes are no errors.
    EXPECT_EQ(OVErrC_okEndOfFile, first);
    // The table has 56 rows, so its last code is 55 above the first. In the same way
    // OVErrC_FileOpen is row 37 and OVErrC_Error row 16, which gives 21.
    EXPECT_EQ(OVErrC_EnvVar, first + 55);
    EXPECT_EQ(OVErrC_FileOpen - OVErrC_Error, 21);
    const int outcomes[]
        = { OVErrC_okEndOfFile, OVErrC_okCancel, OVErrC_okShutdown, OVErrC_okHandled };
    for (int outcome : outcomes)
        EXPECT_FALSE(isError(outcome));
}
