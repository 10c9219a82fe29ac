// The program as the user starts it, in a home folder of its own on an X server: its window, its
// default plan and its welcome, its close and its failed start.
#include "tests/AppOmvariProject/xscreen.h"

#include <X11/keysym.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using OvTest::XScreen;
using OvTest::XWindow;

const std::string mainTitle = "OmvariProject";
const std::string welcomeTitle = "Welcome";
const QString planFile = ".local/share/Omvari/OmvariProject/OmvariProject.ovp";
const QString settingsFile = ".config/OmvariProject.cfg";
// The settings' line of the main window's current page, up to its name.
const QByteArray selectedTab = "DiaryMainQt.mainTab.selectedTab=";
// How long a wait goes on before the program counts as hung: a start, a window or an end takes
// seconds, and under a minute on a loaded machine; no wait ends earlier than its event.
constexpr int hangGuardMs = 15 * 60 * 1000;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size()
        && file.flush();
}

std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

class ProgramOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb" || !m_screen.usable())
            GTEST_SKIP() << "runs under xvfb-run";
        ASSERT_TRUE(m_screen.shownWindows().empty()) << "the X server is not the test's own";
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        if (HasFailure())
            std::cerr << m_program.readAll().toStdString();
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_XCB_GL_INTEGRATION", "none");
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(OV_PROJECT_BINARY, arguments);
        ASSERT_TRUE(m_program.waitForStarted(hangGuardMs)) << "the program did not start";
    }
    bool running() const { return m_program.state() != QProcess::NotRunning; }
    // Lets the program run for up to ms, reading its output; false when it ended.
    bool runFor(int ms) { return !m_program.waitForFinished(ms) && running(); }
    // The exit code once the program has ended; -1 when it crashed or hung.
    int finish()
    {
        if (!m_program.waitForFinished(hangGuardMs) && running()) {
            ADD_FAILURE() << "the program has not ended after " << hangGuardMs / 60000
                          << " minutes: it hangs";
            return -1;
        }
        return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
    }
    // The shown window of that title; 0 when there is none.
    xcb_window_t shownWindow(const std::string& title) const
    {
        for (const XWindow& window : m_screen.shownWindows()) {
            if (window.title == title)
                return window.id;
        }
        return 0;
    }
    // The first shown window whose title passes the test, once it comes; 0 when the program
    // ended without it, or hung (what never came is named in the failure).
    template <typename Match> xcb_window_t waitForMatch(const std::string& what, Match match)
    {
        const QDeadlineTimer guard(hangGuardMs);
        for (;;) {
            for (const XWindow& window : m_screen.shownWindows()) {
                if (match(window.title))
                    return window.id;
            }
            if (!runFor(50))
                return 0;
            if (guard.hasExpired()) {
                ADD_FAILURE() << "no window " << what << " in " << hangGuardMs / 60000
                              << " minutes: the program hangs";
                return 0;
            }
        }
    }
    xcb_window_t waitForWindow(const std::string& title)
    {
        return waitForMatch(
            "\"" + title + "\"", [&](const std::string& shown) { return shown == title; });
    }
    // The first shown window whose title begins so.
    xcb_window_t waitForTitleStart(const std::string& start)
    {
        return waitForMatch("titled \"" + start + "...\"",
            [&](const std::string& shown) { return shown.rfind(start, 0) == 0; });
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const XWindow& window : m_screen.shownWindows())
            out.push_back(window.title);
        return out;
    }
    QString home(const QString& relative) const { return m_home.filePath(relative); }
    // The whole screen as <OV_SCREENSHOT_DIR>/<name>.png, when that folder is set.
    static void screenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("OV_SCREENSHOT_DIR");
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return;
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(name + ".png")));
    }

    XScreen m_screen;
    QTemporaryDir m_home;
    QProcess m_program;
};

TEST_F(ProgramOnScreen, AFreshStartShowsTheWindowMakesThePlanAndClosesWithZero)
{
    const QString plan = home(planFile);
    start({});
    const QDeadlineTimer guard(hangGuardMs);
    const xcb_window_t window = waitForWindow(mainTitle);
    ASSERT_NE(window, 0u) << "no window";
    while (!QFile::exists(plan) && !guard.hasExpired() && runFor(50)) { }
    ASSERT_TRUE(QFile::exists(plan)) << "no default plan";
    // The new plan greets its user, and nothing else is asked.
    const xcb_window_t welcome = waitForWindow(welcomeTitle);
    ASSERT_NE(welcome, 0u) << "no welcome";
    runFor(1000);
    EXPECT_EQ(sorted(titles()), sorted({ mainTitle, welcomeTitle }));
    screenshot("program_welcome");
    // Closed by its frame, it names nobody, even with a name typed.
    m_screen.focus(welcome);
    runFor(500);
    for (const char letter : std::string("framed"))
        m_screen.press(welcome, static_cast<xcb_keysym_t>(letter), 0);
    runFor(500);
    m_screen.close(welcome);
    while (m_screen.shownWindows().size() > 1 && runFor(50)) { }
    runFor(1000);
    EXPECT_EQ(titles(), std::vector<std::string> { mainTitle });
    EXPECT_EQ(m_screen.size(window), std::make_pair(1359, 884));
    screenshot("program_window");

    m_screen.close(window);
    EXPECT_EQ(finish(), 0);
    const QByteArray stored = readFile(home(settingsFile));
    EXPECT_TRUE(stored.contains("System=AutoSave=1"));
    EXPECT_TRUE(stored.contains("System=SplitterPercentage=0.650000"));
    EXPECT_TRUE(stored.contains(selectedTab + "treeTab")) << stored.toStdString();
    EXPECT_FALSE(readFile(plan).contains("framed"));

    // The plan comes back without a welcome, and Ctrl+Q ends the program as
    // its close does.
    start({});
    const xcb_window_t again = waitForWindow(mainTitle);
    ASSERT_NE(again, 0u) << "no window";
    runFor(2000);
    EXPECT_EQ(titles(), std::vector<std::string> { mainTitle });
    m_screen.focus(again);
    runFor(500);
    m_screen.press(again, 'q', XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(finish(), 0);

    // Compiling the plan opens it without a question and without a window.
    start({ "--compile", plan });
    bool shown = false;
    while (runFor(20))
        shown = shown || !m_screen.shownWindows().empty();
    EXPECT_FALSE(shown);
    EXPECT_EQ(finish(), 0);
}

TEST_F(ProgramOnScreen, TheNameGivenAtTheWelcomeOwnsThePlanAndTheNextStartGreetsNoMore)
{
    start({});
    const xcb_window_t welcome = waitForWindow(welcomeTitle);
    ASSERT_NE(welcome, 0u) << "no welcome";
    const xcb_window_t window = shownWindow(mainTitle);
    ASSERT_NE(window, 0u) << "the welcome stands over the window";
    runFor(1000);
    // The name field has the focus; Tab leads on to "Start".
    m_screen.focus(welcome);
    runFor(500);
    for (const char letter : std::string("zoe owner"))
        m_screen.press(welcome, static_cast<xcb_keysym_t>(letter), 0);
    runFor(500);
    screenshot("program_welcome_named");
    m_screen.press(welcome, XK_Tab, 0);
    m_screen.press(welcome, ' ', 0);
    while (m_screen.shownWindows().size() > 1 && runFor(50)) { }
    EXPECT_EQ(titles(), std::vector<std::string> { mainTitle });
    m_screen.close(window);
    EXPECT_EQ(finish(), 0);
    // The plan file holds the owner by the new name.
    const QByteArray saved = readFile(home(planFile));
    EXPECT_TRUE(saved.contains("zoe owner")) << "the name is saved";

    // The user picks the week page (as the settings keep it); the next start
    // opens there and greets no more.
    QByteArray settings = readFile(home(settingsFile));
    ASSERT_TRUE(settings.contains(selectedTab + "treeTab"));
    settings.replace(selectedTab + "treeTab", selectedTab + "weekTab");
    ASSERT_TRUE(writeFile(home(settingsFile), settings));
    start({});
    const xcb_window_t again = waitForWindow(mainTitle);
    ASSERT_NE(again, 0u) << "no window";
    runFor(2000);
    EXPECT_EQ(titles(), std::vector<std::string> { mainTitle });
    screenshot("program_week_page");
    m_screen.close(again);
    EXPECT_EQ(finish(), 0);
    EXPECT_TRUE(readFile(home(settingsFile)).contains(selectedTab + "weekTab"));
    EXPECT_TRUE(readFile(home(planFile)).contains("zoe owner"));
}

// The plan template beside the program: a fresh start is greeted over the sample plan, and Add
// Task offers its "Tasks" folder and opens a task editor there.
TEST_F(ProgramOnScreen, AFreshStartShowsTheSamplePlanAndAddTaskOpensATaskEditor)
{
    ASSERT_TRUE(QFile::exists(QFileInfo(OV_PROJECT_BINARY).dir().filePath("Sample.OmvariProject")))
        << "no plan template beside the program";
    start({});
    const xcb_window_t welcome = waitForWindow(welcomeTitle);
    ASSERT_NE(welcome, 0u) << "no welcome";
    const xcb_window_t window = shownWindow(mainTitle);
    ASSERT_NE(window, 0u);
    runFor(2000);
    screenshot("program_welcome_sample");
    m_screen.close(welcome);
    while (m_screen.shownWindows().size() > 1 && runFor(50)) { }
    runFor(2000);
    screenshot("program_sample_plan");

    m_screen.focus(window);
    runFor(500);
    m_screen.press(window, 'a', 0);
    m_screen.press(window, 't', 0);
    const xcb_window_t places = waitForWindow("Create Entry");
    ASSERT_NE(places, 0u) << ::testing::PrintToString(titles());
    runFor(1000);
    screenshot("program_add_task_places");
    // The folder is the first place and is chosen already: Return takes it.
    m_screen.press(places, XK_Return, 0);
    const xcb_window_t editor = waitForTitleStart("Task:");
    ASSERT_NE(editor, 0u) << ::testing::PrintToString(titles());
    runFor(1500);
    screenshot("program_add_task_editor");
    // Left without a task: whatever the editor asks on the way is closed by its frame too.
    m_screen.press(editor, XK_Escape, 0);
    runFor(1000);
    for (int round = 0; round < 10 && titles().size() > 1; ++round) {
        for (const XWindow& shown : m_screen.shownWindows()) {
            if (shown.title != mainTitle)
                m_screen.close(shown.id);
        }
        runFor(1000);
    }
    EXPECT_EQ(titles(), std::vector<std::string> { mainTitle });
    m_screen.close(window);
    EXPECT_EQ(finish(), 0);
    EXPECT_TRUE(readFile(home(planFile)).contains("Website relaunch"));
}

TEST_F(ProgramOnScreen, AFailedStartShowsItsErrorAndOffersAnotherPlan)
{
    // The application-data folder cannot be made: a file holds its place.
    ASSERT_TRUE(QDir().mkpath(home(".local")));
    QFile blocker(home(".local/share"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    start({});
    std::vector<std::string> boxes;
    // The boxes are closed as they come, until the program ends.
    const QDeadlineTimer guard(hangGuardMs);
    while (runFor(50) && !guard.hasExpired()) {
        for (const XWindow& window : m_screen.shownWindows()) {
            if (window.title == mainTitle)
                continue;
            boxes.push_back(window.title);
            runFor(200);
            screenshot(QString("failed_start_%1").arg(boxes.size()));
            m_screen.close(window.id);
            runFor(300);
        }
    }
    // The open's own question first, then the error itself, then the choices of another plan or
    // a new one; closing that box is its Quit, which ends the program as a Quit does.
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "Corrupt File");
    EXPECT_EQ(boxes[1], "Warning");
    EXPECT_EQ(boxes[2], "Load File");
    EXPECT_EQ(finish(), 0);
}

} // namespace
