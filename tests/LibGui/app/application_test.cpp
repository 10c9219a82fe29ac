// The application frame: deferred start, exit statuses, the error box and
// its report, file-open requests and the last net around the event loop.
#include "tests/LibGui/qt/recorders.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovparamoption.h"
#include "LibGui/qt/app/ovapplicationqt.h"
#include "LibGui/qt/app/ovqtapp.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include <QApplication>
#include <QFile>
#include <QFileOpenEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Omvari;

namespace {

// Runs body in a child process; its exit code and its standard output.
std::pair<int, std::string> inChild(const std::function<int()>& body)
{
    int ends[2];
    if (pipe(ends) != 0)
        return { -1, "" };
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        const int code = body();
        std::cout.flush();
        std::fflush(stdout);
        _exit(code);
    }
    close(ends[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    return { WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, output };
}

// Keeps the standard folders of the children inside a folder of the test's own.
class Sandbox
{
public:
    Sandbox()
    {
        const QByteArray root = m_dir.path().toUtf8();
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            qputenv(name, root + "/" + name);
    }

private:
    QTemporaryDir m_dir;
};

// The product stand-in: its start and its file opening are the test's.
class Planner : public OVApplicationQt
{
public:
    Planner(int argc, char** argv, OVQtApp* qtApp)
        : OVApplicationQt(argc, argv, qtApp, "planner", "Planner", "dia", "2.0",
            "planner-2-0-00-98", "01-Jan-2026", "Plans things", "Vendor", "example.org", "(c)",
            "Ann Author", "", "help@example.org", "https://example.org")
    {
    }
    int addOptions(OVParam*, OVParamCmdLine* commandLine, OVParamFile* file) override
    {
        OVParamValueGroup form("", "Specify the plan to load", "");
        form.addValue(OVParamValue("plan", "Name of the plan file.", &plan, false));
        commandLine->addValueGroup(form);
        file->addValueGroup(form);
        return OVErrC_ok;
    }
    int start() override { return started ? started() : OVErrC_ok; }
    int openFile(const std::string& path) override
    {
        opened.push_back(path);
        return opening ? opening() : OVErrC_ok;
    }
    void quitWithoutQuestions() override
    {
        if (quitting)
            quitting();
        OVApplicationQt::quitWithoutQuestions();
    }
    std::function<int()> started;
    std::function<int()> opening;
    std::function<void()> quitting; // the product's Quit without questions
    std::vector<std::string> opened;
    std::string plan; // named on the command line
};

// What one run of the program showed, written by the child for the parent.
struct Scenario
{
    std::vector<std::string> args { "planner" };
    std::function<int()> started;
    std::function<int()> opening;
    std::function<void()> quitting;
    std::string press; // the caption of the button the user presses
};

// Runs the program in a child.  The child prints the status run() answered,
// each box as "box:<title>|<text>|<specs>", each address given to the
// desktop as "url:<address>", and whatever the test adds through report.
std::pair<int, std::string> runProgram(
    const Scenario& run, const std::function<void(Planner&)>& report = {})
{
    return inChild([&] {
        std::vector<std::string> texts = run.args;
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(texts.size());
        OVQtApp qtApp(argc, argv.data());
        Planner app(argc, argv.data(), &qtApp);
        OvTest::BoxRecorder boxes;
        boxes.pressCaption = run.press;
        OvTest::DesktopRecorder desktop;
        app.started = run.started;
        app.opening = run.opening;
        app.quitting = run.quitting;
        const int status = app.run();
        std::cout << "status:" << status << "\n";
        for (const OvTest::AskedBox& box : boxes.boxes) {
            std::cout << "box:" << box.title << "|" << box.text << "|";
            for (const std::string& spec : box.specs)
                std::cout << "[" << spec << "]";
            std::cout << "\n";
        }
        for (const QUrl& url : desktop.urls)
            std::cout << "url:" << url.toString(QUrl::FullyEncoded).toStdString() << "\n";
        if (report)
            report(app);
        std::cout.flush();
        return exitCodeFromStatus(status);
    });
}

std::string line(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        if (text.rfind(prefix, 0) == 0)
            return text.substr(prefix.size());
    }
    return "<none>";
}

int count(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    int found = 0;
    for (std::string text; std::getline(in, text);)
        found += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return found;
}

TEST(Application, StandardFormsEndTheLoopWithSuccessAndNothingStarts)
{
    Sandbox sandbox;
    for (const char* form : { "-h", "--man", "--version" }) {
        Scenario run;
        run.args.push_back(form);
        run.started = [] {
            std::cout << "started\n";
            return OVErrC_ok;
        };
        const auto [code, out] = runProgram(run);
        EXPECT_EQ(code, 0) << form;
        EXPECT_EQ(line(out, "status:"), "0") << form;
        EXPECT_NE(out.find("planner"), std::string::npos) << form << out;
        EXPECT_EQ(out.find("started"), std::string::npos) << form;
        EXPECT_EQ(count(out, "box:"), 0) << form;
    }
}

TEST(Application, RefusedParametersShowTheBoxAtOnceAndRunAnswersTheStatus)
{
    Sandbox sandbox;
    Scenario run;
    run.args.push_back("--bogus");
    const auto [code, out] = runProgram(run);
    EXPECT_EQ(code, 1) << out;
    EXPECT_EQ(line(out, "status:"), std::to_string(OVSeverityFactor + OVErrC_ParamInvalid));
    EXPECT_EQ(count(out, "box:"), 1) << out;
    EXPECT_EQ(line(out, "box:").rfind("Warning|", 0), 0u) << out;
}

TEST(Application, InternalErrorAtStartIsShownReportedAndEndsTheLoop)
{
    Sandbox sandbox;
    Scenario run;
    run.press = "Report";
    run.started = [] {
        return raiseInternalError(OVErrC_InvalidState, OV_HERE, "%s", "plan table broken");
    };
    const auto [code, out] = runProgram(run);
    EXPECT_EQ(code, 3) << out;
    EXPECT_EQ(line(out, "status:"), std::to_string(3 * OVSeverityFactor + OVErrC_InvalidState));
    EXPECT_EQ(line(out, "box:"),
        "Error|Internal program error.|[Ok#Default][Details][Report#Tooltip:Send the details of "
        "the error back to Vendor.]");
    ASSERT_EQ(count(out, "url:"), 1) << out;
    const QUrl url(QString::fromStdString(line(out, "url:")));
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "help@example.org");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), "planner-2.0 Error Report");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_EQ(body.section('\n', 0, 0), "Tag planner-2-0-00-98 B-- Reported Details");
    EXPECT_TRUE(body.contains("-- System Details\nplan table broken")) << body.toStdString();
}

TEST(Application, OutcomesOfTheStart)
{
    Sandbox sandbox;
    struct Case
    {
        const char* name;
        std::function<int()> started;
        int code; // exit code
        const char* box; // the one box shown, or "<none>"
    };
    const Case cases[] = {
        { "user error", [] { return raiseUserError(OVErrC_FileRead, OV_HERE, "%s", "No plan."); },
            1, "Warning|No plan.|[Ok#Default]" },
        { "shut down", [] { return OVErrC_okShutdown; }, 0, "<none>" },
        { "declined", [] { return OVErrC_okCancel; }, 0, "<none>" },
    };
    for (const Case& c : cases) {
        Scenario run;
        run.started = c.started;
        const auto [code, out] = runProgram(run);
        EXPECT_EQ(code, c.code) << c.name << out;
        EXPECT_EQ(line(out, "box:"), c.box) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(line(out, "status:"), "0") << c.name;
        }
    }
}

TEST(Application, FailedErrorSetUpDoesNotStopTheStart)
{
    // A configuration folder that cannot be made: a file stands in its way.
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", root + "/blocked/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    QFile blocker(dir.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Scenario run;
    run.started = [] {
        std::cout << "started\n";
        return OVErrC_okShutdown;
    };
    const auto [code, out] = runProgram(run);
    // The start went on to the parameter set-up, which needs the same
    // folder and shows why the program cannot go on.
    EXPECT_NE(out.find("box:"), std::string::npos) << out;
    EXPECT_NE(code, 0);
}

TEST(Application, FileOpenRequests)
{
    Sandbox sandbox;
    // Before an application object is set, a request is taken and dropped.
    const auto [early, earlyOut] = inChild([] {
        int argc = 1;
        char name[] = "planner";
        char* argv[] = { name, nullptr };
        OVQtApp qtApp(argc, argv);
        QFileOpenEvent request(QStringLiteral("/tmp/early.dia"));
        std::cout << "accepted:" << QCoreApplication::sendEvent(&qtApp, &request) << "\n";
        return 0;
    });
    EXPECT_EQ(early, 0);
    EXPECT_EQ(line(earlyOut, "accepted:"), "1");

    // A failed open that survives the error box ends the run with a failure.
    Scenario run;
    run.started = [] {
        QTimer::singleShot(0, [] {
            QFileOpenEvent request(QStringLiteral("/tmp/plan.dia"));
            QCoreApplication::sendEvent(qApp, &request);
        });
        return OVErrC_ok;
    };
    run.opening = [] { return raiseUserError(OVErrC_FileRead, OV_HERE, "%s", "Cannot read it."); };
    const auto [code, out] = runProgram(run, [](Planner& app) {
        for (const std::string& path : app.opened)
            std::cout << "opened:" << path << "\n";
    });
    EXPECT_EQ(line(out, "opened:"), "/tmp/plan.dia");
    EXPECT_EQ(line(out, "box:"), "Warning|Cannot read it.|[Ok#Default]");
    EXPECT_EQ(line(out, "status:"), std::to_string(OVSeverityFactor + OVErrC_FileRead));
    EXPECT_EQ(code, 1);
}

TEST(Application, AnErrorThrownOutOfAHandlerEndsTheLoopWithItsStatus)
{
    Sandbox sandbox;
    Scenario run;
    run.started = [] {
        // A slot that forgot the slot rule: its internal error is thrown.
        QTimer::singleShot(0, [] {
            raiseInternalError(OVErrC_InvalidState, OV_HERE, "%s", "escaped");
            std::cout << "not thrown\n";
        });
        return OVErrC_ok;
    };
    const auto [code, out] = runProgram(run, [](Planner&) {
        OVErrDetails* pending = OVError::instance()->pendingDetails();
        std::cout << "trace:" << (pending ? pending->location() : std::string()) << "\n";
    });
    EXPECT_EQ(code, 3) << out;
    EXPECT_EQ(line(out, "status:"), std::to_string(3 * OVSeverityFactor + OVErrC_InvalidState));
    EXPECT_EQ(out.find("not thrown"), std::string::npos);
    EXPECT_NE(line(out, "trace:").find("ovqtapp.cpp"), std::string::npos) << out;
}

TEST(Application, InstanceNeedsTheGuiApplication)
{
    const auto [code, out] = inChild([] {
        std::cout << "has:" << OVApplicationQt::hasInstance() << "\n";
        try {
            OVApplicationQt* app = OVApplicationQt::instance();
            std::cout << "instance:" << (app != nullptr) << "\n";
        } catch (const OVErrDetails& error) {
            std::cout << "raised:" << error.code() << "|" << error.aspect(0) << "\n";
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(line(out, "has:"), "0");
    EXPECT_EQ(
        line(out, "raised:"), std::to_string(OVErrC_NullSingleton) + "|Missing OVApplicationQt");
}

} // namespace

// A request to end the program (SIGTERM) while a setting waits, its file's lock held by another
// copy: the program ends as Quit ends it, keeps the setting for the next start, and the next
// start, once the holder has ended, writes it and holds it.
TEST(Application, ASettingThatWaitsAtATerminationIsKeptForTheNextStart)
{
    Sandbox sandbox;
    std::string settings;
    Scenario first;
    first.started = [] {
        const std::string path = OVParam::instance()->userConfigFile()->fileName();
        int taken[2];
        int end[2];
        if (pipe(taken) != 0 || pipe(end) != 0)
            return OVErrC_okShutdown;
        if (fork() == 0) {
            // Holds the lock until the program that made it ends.
            close(end[1]);
            OVFileLock lock(OVFileLock::lockPathFor(path));
            const char held = lock.lock(0) == OVFileLock::Locked ? 1 : 0;
            char none = 0;
            if (::write(taken[1], &held, 1) != 1 || ::read(end[0], &none, 1) < 0)
                _exit(3);
            _exit(0);
        }
        close(end[0]);
        char held = 0;
        if (::read(taken[0], &held, 1) != 1 || !held)
            return OVErrC_okShutdown;
        OVParam::instance()->setSystemValue("answer", "no");
        std::cout << "waits:"
                  << (OVParam::instance()->userConfigFile()->unwritten()
                         != OVParamFile::Unwritten::None)
                  << "\n";
        raise(SIGTERM);
        return OVErrC_ok;
    };
    const auto [code, out] = runProgram(first, [](Planner&) {
        std::cout << "file:" << OVParam::instance()->userConfigFile()->fileName() << "\n";
    });
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(line(out, "waits:"), "1") << out;
    settings = line(out, "file:");
    std::string text;
    {
        QFile file(QString::fromStdString(settings));
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll().toStdString();
    }
    EXPECT_EQ(text.find("answer=no"), std::string::npos) << "not written by the first run";

    Scenario next;
    next.started = [] {
        std::cout << "answer:" << OVParam::instance()->systemValue("answer") << "\n";
        return OVErrC_okShutdown;
    };
    const auto [nextCode, nextOut] = runProgram(next);
    EXPECT_EQ(nextCode, 0) << nextOut;
    EXPECT_EQ(line(nextOut, "answer:"), "no") << nextOut;
    QFile file(QString::fromStdString(settings));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll().toStdString().find("System=answer=no"), std::string::npos);
}

// A request to end (SIGTERM, or SIGHUP at a logout) while a question waits for its answer (the
// Auto-Save question at the start): the question closes with no answer, for its asker to store
// none, and the program then runs the product's Quit without questions on its own loop, once
// the question's has ended.  A question asked after that answers at once, with none.  Each
// signal, in a run of its own.
TEST(Application, ARequestToEndClosesTheOpenQuestionWithNoAnswerAndRunsQuit)
{
    for (const int signal : { SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        Sandbox sandbox;
        Scenario run;
        run.started = [signal] {
            OVQuestionsQt real;
            QTimer::singleShot(0, [signal] {
                std::cout << "asked:" << (QApplication::activeModalWidget() != nullptr) << "\n";
                raise(signal);
            });
            const std::string answer = real.messageBox("Auto-Save", "Would you like auto-save?", "",
                "Yes", "No#Default#Escape", "", "", QIcon(), nullptr);
            std::cout << "answer:[" << answer << "]\n";
            return OVErrC_ok;
        };
        run.quitting = [] {
            OVQuestionsQt real;
            std::cout << "quit at loop level:" << QThread::currentThread()->loopLevel() << "\n";
            std::cout << "later:["
                      << real.messageBox(
                             "Save", "Save?", "", "Yes", "No#Escape", "", "", QIcon(), nullptr)
                      << "]"
                      << real.choose(nullptr, QMessageBox::Question, "Save", "Save?",
                             { { "&Save", QMessageBox::AcceptRole },
                                 { "&Cancel", QMessageBox::RejectRole } },
                             0, 1)
                      << "\n";
        };
        const auto [code, out] = runProgram(run);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(line(out, "asked:"), "1") << out;
        EXPECT_EQ(line(out, "answer:"), "[]") << out;
        EXPECT_EQ(line(out, "quit at loop level:"), "1") << out;
        EXPECT_EQ(line(out, "later:"), "[]-1") << out;
    }
}
