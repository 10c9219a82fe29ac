// Tests of the help index: manual page paths and opening the viewer.
#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <vector>

using namespace Omvari;

namespace {

// Records each viewer window the help index opens.
class RecordingOpener : public OVHelpViewerOpener
{
public:
    int openViewer(QWidget*, const std::string& page, const std::string& homePage) override
    {
        m_opened.push_back({ page, homePage });
        return m_status;
    }

    std::vector<std::pair<std::string, std::string>> m_opened;
    int m_status = OVErrC_ok;
};

// A path written with '/' in the platform's separators.
std::string native(std::string path)
{
    for (char& c : path) {
        if (c == '/') {
            c = OVNativeSeparator;
        }
    }
    return path;
}

// Registers an application whose executable is the given path.  A
// registered application deletes the error registry when it is destroyed,
// so these applications live until the process ends; each is unregistered
// (not deleted) when it is no longer wanted.
class HelpTest : public ::testing::Test
{
protected:
    void useExecutable(const char* path)
    {
        unregister();
        static std::deque<std::string> arguments; // stable addresses for argv
        static std::vector<std::unique_ptr<char*[]>> argvs;
        static std::vector<std::unique_ptr<OVApplication>> applications;
        arguments.emplace_back(path);
        argvs.emplace_back(new char* [2] { arguments.back().data(), nullptr });
        applications.push_back(std::make_unique<OVApplication>(
            1, argvs.back().get(), "planner", "", "", "", "", "", "", "", "", "", "", "", "", ""));
        ASSERT_EQ(OVApplication::instance(), applications.back().get());
    }
    // Forgets an application registered by a test; one the registry owns is
    // left alone.
    static void unregister()
    {
        if (!OVSingleton<OVApplication>::isOwned()) {
            OVSingleton<OVApplication>::destroyInstance();
        }
    }
    void SetUp() override { m_previous = OVHelp::installViewerOpener(&m_opener); }
    void TearDown() override
    {
        OVHelp::installViewerOpener(m_previous);
        unregister();
    }

    RecordingOpener m_opener;
    OVHelpViewerOpener* m_previous = nullptr;
};

} // namespace

TEST_F(HelpTest, PagesLieInTheDocFolderBesideTheExecutable)
{
    struct Case
    {
        const char* executable;
        const char* topic;
        const char* page;
    };
    const Case cases[] = {
        { "C:\\Apps\\Planner\\planner.exe", "", "C:/Apps/Planner/Doc/planner.html" },
        { "C:\\Apps\\Planner\\planner.exe", "treeview.html", "C:/Apps/Planner/Doc/treeview.html" },
        { "C:\\Apps\\Planner\\planner.exe", "tour/intro.html",
            "C:/Apps/Planner/Doc/tour/intro.html" },
        { "/opt/planner/bin/planner", "", "/opt/planner/bin/Doc/planner.html" },
        { "/opt/planner/bin/planner.v2.bin", "", "/opt/planner/bin/Doc/planner.v2.html" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.executable) + " " + c.topic);
        useExecutable(c.executable);
        EXPECT_EQ(OVHelp::instance()->topicPage(c.topic), native(c.page));
        if (*c.topic == '\0') {
            EXPECT_EQ(OVHelp::instance()->homePage(), native(c.page));
        }
    }
}

TEST_F(HelpTest, EveryCallOpensAFurtherViewer)
{
    useExecutable("/opt/planner/planner");
    EXPECT_EQ(OVHelp::instance()->showHelp("treeview.html", nullptr), OVErrC_ok);
    EXPECT_EQ(OVHelp::instance()->showHelp("", nullptr), OVErrC_ok);
    ASSERT_EQ(m_opener.m_opened.size(), 2u);
    const std::string home = native("/opt/planner/Doc/planner.html");
    EXPECT_EQ(m_opener.m_opened[0].first, native("/opt/planner/Doc/treeview.html"));
    EXPECT_EQ(m_opener.m_opened[0].second, home);
    EXPECT_EQ(m_opener.m_opened[1].first, home);
}

TEST_F(HelpTest, ViewerFailuresArePassedOnWithTheirTrace)
{
    useExecutable("/opt/planner/planner");
    m_opener.m_status = raiseWarning(OVErrC_FileOpen, "viewer.cpp:1", "no page");
    const int status = OVHelp::instance()->showHelp("x.html", nullptr);
    EXPECT_EQ(status, m_opener.m_status);
    EXPECT_NE(OVError::instance()->pendingDetails()->location().find("viewer.cpp:1, ovhelp.cpp:"),
        std::string::npos);
    OVError::instance()->popPendingError();

    // Without a viewer there is nothing to open: a warning, not a crash.
    OVHelp::installViewerOpener(nullptr);
    EXPECT_EQ(severityOf(OVHelp::instance()->showHelp("", nullptr)), 2);
    EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_NullPointer);
    OVError::instance()->popPendingError();
}

TEST_F(HelpTest, DumpAndSharedTexts)
{
    std::ostringstream out;
    OVHelp::instance()->dump(out, 1);
    EXPECT_EQ(out.str(), "    OVHelp\n");
    EXPECT_STREQ(OVHelpGuidePrefix, "Guide.");
    EXPECT_STREQ(OVHelpGuideClosed, "Close");
    EXPECT_STREQ(OVHelpEditorParam, "Editor");
}
