// The external program runner: command building, argument splitting, the output protocol, the end
// of a run.
#include "tests/common/paramstorescope.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovduration.h"
#include "LibObject/object/ovsignal.h"
#include "LibProcess/process/ovprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// A parameter store over a file of the test's own with the given "Terminal".
struct TerminalScope
{
    // Must stay before store: members are built in declaration order and the store's path comes
    // from this folder. On the way out the store goes first, while its folder still exists.
    QTemporaryDir dir;
    std::unique_ptr<ParamStoreScope> store;
    explicit TerminalScope(const std::string& pattern)
        : store(std::make_unique<ParamStoreScope>(dir.filePath("test.cfg").toStdString()))
    {
        // An empty pattern sets nothing, so those cases see the behaviour without a configured
        // terminal.
        if (!pattern.empty())
            OVParam::instance()->setSystemValue("Terminal", pattern);
    }
};

// The folder expected by the tests: the application's own record of it, or Qt's when that record
// is empty.
std::string appFolder()
{
    std::string folder = OVApplication::instance()->executableDirectory();
    return folder.empty() ? QCoreApplication::applicationDirPath().toStdString() : folder;
}

// Each case builds the command "notepad a.txt" for the folder /work. The expected values show that
// $cmd and $dir are replaced even inside a word, and that the command with its arguments is still
// appended, so "cmd /c $cmd" yields notepad twice. Quotes group a path with spaces, an escaped
// quote stays as written, and a tab does not split: "run\tx" becomes the program "run x".
TEST(ProcessCommand, TerminalTemplates)
{
    const std::vector<std::string> args = { "a.txt" };
    const struct
    {
        std::string pattern;
        bool terminal;
        std::string program;
        std::vector<std::string> arguments;
    } cases[] = {
        { "", false, "notepad", { "a.txt" } },
        { "", true, joinPath(appFolder(), "ovterm.bat"), { "notepad", "a.txt" } },
        { "cmd /c $cmd", true, "cmd", { "/c", "notepad", "notepad", "a.txt" } },
        { "\"/opt/my term/run\" -e $cmd", true, "/opt/my term/run",
            { "-e", "notepad", "notepad", "a.txt" } },
        { "run a\\\"b", true, "run", { "a\\\"b", "notepad", "a.txt" } },
        { "run\tx -d $dir", true, "run x", { "-d", "/work", "notepad", "a.txt" } },
        { "run --in=$dir/$cmd", true, "run", { "--in=/work/notepad", "notepad", "a.txt" } },
    };
    for (const auto& c : cases) {
        // A new scope for each case keeps one pattern from reaching the next.
        TerminalScope scope(c.pattern);
        std::string program;
        std::vector<std::string> arguments;
        OVProcess::buildCommand("notepad", args, "/work", c.terminal, &program, &arguments);
        EXPECT_EQ(program, c.program) << c.pattern;
        EXPECT_EQ(arguments, c.arguments) << c.pattern;
    }
}

// Quotes of either kind group blanks and may start in the middle of a word: a'b c'd is the single
// word "ab cd". One kind of quote is literal inside the other, and runs of blanks and tabs count
// as one separator.
TEST(ProcessCommand, TakeFirstArgument)
{
    const struct
    {
        std::string source;
        std::string first;
        std::vector<std::string> rest;
    } cases[] = {
        { "notepad \"my file.txt\"", "notepad", { "my file.txt" } },
        { "a'b c'd", "ab cd", {} },
        { "  vi   -n\t+3  ", "vi", { "-n", "+3" } },
        { "\"it's\" 'say \"hi\"'", "it's", { "say \"hi\"" } },
        { "   ", "unchanged", {} },
    };
    for (const auto& c : cases) {
        // A marker value, since a source of blanks alone must leave the first argument untouched.
        std::string first = "unchanged";
        std::vector<std::string> rest;
        takeFirstArgument(c.source, first, rest);
        EXPECT_EQ(first, c.first) << c.source;
        EXPECT_EQ(rest, c.rest) << c.source;
    }
    // The editors split the editor's text into itself.
    std::string editor = "emacs -nw";
    std::vector<std::string> rest;
    // Source and first output are the same string here, so the function must not overwrite the
    // output while it still needs the source.
    takeFirstArgument(editor, editor, rest);
    EXPECT_EQ(editor, "emacs");
    EXPECT_EQ(rest, std::vector<std::string> { "-nw" });
}

// Runs a shell snippet as a blocking run; the runner stays for inspection.
struct ShellRun
{
    OVProcess process;
    // In the default blocking mode the run is over when the constructor returns, so tests can read
    // the results at once. The expected 0 only says that the start worked: a script ending with
    // exit 5 gives it too.
    explicit ShellRun(const std::string& script, int mode = OVProcess::Blocking)
    {
        EXPECT_EQ(process.start("/bin/sh", { "-c", script }, mode, false), 0);
    }
};

// A protocol line counts only when its keyword starts the line and the colon follows directly; "
// Progress: 40" and "Progress : 40" stay ordinary output. A malformed number is swallowed and
// leaves the progress at 0. Error lines are joined by a newline but do not fail the run: the same
// two errors give status 2 with exit code 0 and status 3 with exit code 5.
TEST(ProcessRun, OutputProtocolAndEnd)
{
    const struct
    {
        std::string script;
        double progress;
        std::string parsed;
        int status;
        int returnValue;
        std::string errorText;
    } cases[] = {
        { "printf 'Progress: 40\\nhello\\n'", 40, "hello\n", 2, 0, "" },
        { "printf ' Progress: 40\\nhello'", 0, " Progress: 40\nhello", 2, 0, "" },
        { "printf 'Progress : 40\\n'", 0, "Progress : 40\n", 2, 0, "" },
        { "printf 'Progress: abc\\n'", 0, "", 2, 0, "" },
        { "printf 'Error: x\\nError: y\\n'", 0, "", 2, 0, "x\ny" },
        { "printf 'Error: x\\nError: y\\n'; exit 5", 0, "", 3, 5, "x\ny" },
    };
    for (const auto& c : cases) {
        ShellRun run(c.script);
        EXPECT_EQ(run.process.progress(), c.progress) << c.script;
        EXPECT_EQ(run.process.parsedOutput(), c.parsed) << c.script;
        EXPECT_EQ(run.process.status(), c.status) << c.script;
        EXPECT_EQ(run.process.returnValue(), c.returnValue) << c.script;
        EXPECT_EQ(run.process.errorText(), c.errorText) << c.script;
    }
}

// Answers prompts with the last option it was offered, recording them.
class AnsweringProcess : public OVProcess
{
public:
    std::string promptAnswer() override
    {
        // Copied during the call, because the runner's prompt is empty again once the run is over.
        asked.push_back(prompt());
        offered = promptOptions();
        return offered.empty() ? "none" : offered.back();
    }
    // Overridden to do nothing, so that the run shows no progress.
    void showProgress(double, const OVDuration&, const std::string&) override { }
    std::vector<std::string> asked;
    std::vector<std::string> offered;
};

TEST(ProcessRun, PromptIsAnsweredOnTheProgramsInput)
{
    AnsweringProcess process;
    // The shell blocks in read after "DoPrompt:" until the answer arrives on its input. The last
    // option is "No", so it prints "got No", and the protocol lines themselves do not appear in
    // the parsed output.
    process.start("/bin/sh",
        { "-c",
            "echo 'Prompt: Go on?'; echo 'Option: Yes'; echo 'Option: No'; echo 'DoPrompt:';"
            "read answer; echo \"got $answer\"" },
        OVProcess::Blocking, false);
    EXPECT_EQ(process.status(), 2);
    EXPECT_EQ(process.asked, std::vector<std::string> { "Go on?" });
    EXPECT_EQ(process.offered, (std::vector<std::string> { "Yes", "No" }));
    EXPECT_EQ(process.parsedOutput(), "got No\n");
    EXPECT_TRUE(process.prompt().empty());

    // The base runner answers "Beep" without asking.
    ShellRun run("echo 'DoPrompt:'; read answer; echo \"got $answer\"");
    EXPECT_NE(run.process.parsedOutput().find("got Beep"), std::string::npos);
}

// The listener is a plain function without captures, so its count lives outside the test, which
// resets it before the first start.
int s_ended = 0;
int countEnded(OVObject*, void*)
{
    ++s_ended;
    return 0;
}

// One runner goes through several runs, so each start must replace the results of the one before.
// The status values seen here are 1 while running, 2 for a good end, 3 for a failure and 4 after a
// cancel.
TEST(ProcessRun, FailuresCancelsAndDetachedStarts)
{
    OVProcess process;
    OVObject listener;
    process.connectSignal(OVProcess::signalEnded(), &listener, countEnded);
    s_ended = 0;
    process.start("/nonexistent/editor", { "x" }, OVProcess::Blocking, false);
    EXPECT_EQ(process.status(), 3);
    EXPECT_EQ(process.returnValue(), -1);
    EXPECT_EQ(process.errorText(), "Could not execute /nonexistent/editor");
    EXPECT_EQ(s_ended, 1);
    // Cancelling a run that has already ended must not turn its failure into a cancel.
    process.cancel();
    EXPECT_EQ(process.status(), 3);

    process.start("/bin/true", {}, OVProcess::Detached, false);
    EXPECT_EQ(process.status(), 2);
    EXPECT_EQ(process.returnValue(), 0);
    process.start("/nonexistent/editor", {}, OVProcess::Detached, false);
    EXPECT_EQ(process.status(), 3);
    EXPECT_EQ(process.errorText(), "Could not execute /nonexistent/editor");

    // A watched run returns at once; a cancel ends it for good.
    process.start("/bin/sleep", { "30" }, OVProcess::NonBlocking, false);
    EXPECT_EQ(process.status(), 1);
    process.cancel();
    EXPECT_EQ(process.status(), 4);
    // Lets any pending notice of the killed program's end arrive, which must not replace the
    // cancelled status.
    QCoreApplication::processEvents();
    EXPECT_EQ(process.status(), 4);
    // The first attached start's command stays.
    EXPECT_EQ(process.fullCommand(), "/nonexistent/editor");
}

TEST(ProcessRun, ApplicationFolderIsLastOnThePath)
{
    ShellRun run("printf '%s' \"$PATH\"");
    const std::string path = run.process.parsedOutput();
    const std::string tail = std::string(1, QDir::listSeparator().toLatin1()) + appFolder();
    // Stops the test if the path is too short; otherwise the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}

} // namespace

namespace {

TEST(ProcessRun, BlockingWaitKeepsTimersGoing)
{
    // The command goes on only once the timer ticked three times (or after
    // two minutes, and then the ticks fall short).
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        // Compared with exactly 3 so that the file is made once, however many ticks follow.
        if (++ticks == 3)
            QFile(go).open(QIODevice::WriteOnly);
    });
    // Must start before ShellRun, whose constructor does not return until the command has ended.
    timer.start(20);
    ShellRun run("i=0; while [ ! -e '" + go.toStdString()
        + "' ] && [ $i -lt 12000 ]; do sleep 0.01; i=$((i+1)); done");
    EXPECT_EQ(run.process.status(), 2);
    // The status alone proves little, since the shell loop also ends with 0 when its count runs
    // out; the ticks tell the two apart.
    EXPECT_GE(ticks, 3) << "the timer stopped during the wait";
}

} // namespace

namespace {

// Handles events until done holds, or a generous limit stops a hang.
template <class Done> bool waitFor(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 120000) {
        // Returns early when no events are waiting, so the short sleep after it keeps the loop
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    // Asked once more, so that a condition fulfilled just as the limit passed still counts.
    return done();
}

// A watched start returns before the program ends; the end says how it
// ended, with the head of its error output; a program that does not start
// is told at once; a program still running when its manager goes keeps
// running.
TEST(ProcessRun, AWatchedRunTellsHowItEndedWithoutWaitingForIt)
{
    QTemporaryDir dir;
    const std::string go = dir.filePath("go").toStdString();
    // Holds each program back until the test makes the file, so "has not ended yet" can be checked
    // without depending on timing.
    const std::string waitForGo = "while [ ! -e '" + go + "' ]; do sleep 0.01; done; ";
    const struct
    {
        const char* name;
        std::string script;
        OVProgramEnd::How how;
        int exitCode;
        std::string errorHead;
    } cases[] = {
        { "ends well", waitForGo + "exit 0", OVProgramEnd::Exited, 0, "" },
        { "exit code", waitForGo + "echo 'touch: oops' >&2; exit 3", OVProgramEnd::Exited, 3,
            "touch: oops\n" },
        { "killed", waitForGo + "kill -KILL $$", OVProgramEnd::Crashed, 0, "" },
        { "long error output", waitForGo + "head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1",
            OVProgramEnd::Exited, 1, std::string(OVProcessMgr::errorHeadBytes, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the file behind; with it in place the program would not wait and
        // might end too early.
        QFile::remove(QString::fromStdString(go));
        OVProcessMgr manager;
        std::string failure;
        int ends = 0;
        OVProgramEnd end;
        manager.startWatched("/bin/sh", { "-c", c.script }, failure, [&](const OVProgramEnd& e) {
            ++ends;
            end = e;
        });
        EXPECT_EQ(failure, "");
        // The program waits for the file, which only this side makes.
        QCoreApplication::processEvents();
        // Events have just been handled, so a callback sent too early would have been counted by
        // now.
        EXPECT_EQ(ends, 0);
        ASSERT_TRUE(QFile(QString::fromStdString(go)).open(QIODevice::WriteOnly));
        ASSERT_TRUE(waitFor([&] { return ends > 0; })) << "the program's end was never told";
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(end.how, c.how);
        if (c.how == OVProgramEnd::Exited) {
            EXPECT_EQ(end.exitCode, c.exitCode);
        }
        EXPECT_EQ(end.errorHead, c.errorHead);
        EXPECT_EQ(end.failed(), c.how != OVProgramEnd::Exited || c.exitCode != 0);
    }

    OVProcessMgr manager;
    std::string failure;
    bool ended = false;
    manager.startWatched(
        "/nonexistent/editor", {}, failure, [&](const OVProgramEnd&) { ended = true; });
    // Searching backwards from position 0 makes this a prefix test, so the message may go on after
    // the path.
    EXPECT_EQ(failure.rfind("Could not execute /nonexistent/editor", 0), 0u) << failure;
    // A failed start is told through the failure text alone, without a call to the end callback.
    EXPECT_FALSE(ended);

    const QString done = dir.filePath("done");
    QFile::remove(QString::fromStdString(go));
    {
        OVProcessMgr leaving;
        leaving.startWatched("/bin/sh", { "-c", waitForGo + "touch '" + done.toStdString() + "'" },
            failure, [&](const OVProgramEnd&) { ended = true; });
        // The text still held the message of the failed start above, so this also shows that a
        // good start clears it.
        ASSERT_EQ(failure, "");
    }
    // Made only after the manager is gone, so the second file can come only from a program that
    // outlived it.
    ASSERT_TRUE(QFile(QString::fromStdString(go)).open(QIODevice::WriteOnly));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(done); }))
        << "the program left running by its manager never made its file";
    // Gives a late callback the chance to arrive: the end must not be told once the manager is
    // gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

} // namespace
