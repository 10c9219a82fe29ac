// The recent plan files and the default plan path of a plan window.
#include "LibCore/application/ovapplication.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamoption.h"
#include "LibDatabase/db/database/ovdbmanager.h"
#include "tests/common/locationsandbox.h"
#include "tests/common/paramstorescope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Omvari;

namespace {

class DBManagerTest : public ::testing::Test
{
protected:
    std::string stored() const { return OVParam::instance()->systemValue("LastFile"); }
    void store(const std::string& text) { OVParam::instance()->setSystemValue("LastFile", text); }

    QTemporaryDir dir;
    ParamStoreScope params { (dir.path() + "/planner.cfg").toStdString() };
    OVDBManager manager { nullptr };
};

using Files = std::vector<std::string>;

} // namespace

TEST_F(DBManagerTest, RecentFilesMoveToTheFrontAndStoreFive)
{
    for (const char* path : { "g", "f", "e", "d", "c", "b", "a" })
        ASSERT_EQ(manager.addRecentFile(path), OVErrC_ok);
    EXPECT_EQ(stored(), "a;b;c;d;e;");
    EXPECT_EQ(manager.recentFiles().size(), 7u);

    // The first file again changes nothing; the third moves to the front once.
    EXPECT_EQ(manager.addRecentFile("a"), OVErrC_ok);
    EXPECT_EQ(stored(), "a;b;c;d;e;");
    EXPECT_EQ(manager.addRecentFile("c"), OVErrC_ok);
    EXPECT_EQ(stored(), "c;a;b;d;e;");
}

// The list in the settings file as another running copy or the user left it: a window stores
// only its own change to it (a file opened goes first; a file that could not be found goes, and
// the one opened in its place goes first), never the list it held since it started, so a list
// cleared by hand stays cleared.
TEST_F(DBManagerTest, OnlyTheWindowsOwnChangeReachesTheStoredList)
{
    for (const char* path : { "c", "b", "a" })
        ASSERT_EQ(manager.addRecentFile(path), OVErrC_ok);
    const struct
    {
        const char* name;
        const char* storedMeanwhile;
        std::function<int()> change;
        const char* expected;
    } cases[] = {
        { "cleared by hand, then a file opened", "", [&] { return manager.addRecentFile("d"); },
            "d;" },
        { "another copy's files, then a file opened", "x;y;",
            [&] { return manager.addRecentFile("e"); }, "e;x;y;" },
        { "a file that could not be found, the one before opened instead", "x;e;y;",
            [&] { return manager.previousRecentFile("e") == "d" ? OVErrC_ok : OVErrC_okCancel; },
            "d;x;y;" },
        { "the same, named by the window's own list", "d;a;x;",
            [&] {
                return manager.previousRecentFile(manager.recentFiles().front()) == "a"
                    ? OVErrC_ok
                    : OVErrC_okCancel;
            },
            "a;x;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.storedMeanwhile);
        ASSERT_EQ(c.change(), OVErrC_ok);
        EXPECT_EQ(stored(), c.expected);
    }
}

TEST_F(DBManagerTest, LoadingSplitsTheStoredList)
{
    struct Case
    {
        const char* text;
        Files files;
    } cases[] = {
        { "a;;b", { "a", "", "b" } },
        { "a;b;", { "a", "b" } },
        { "  /x/p q.dat;\n", { "/x/p q.dat" } },
        { "", {} },
    };
    for (const Case& c : cases) {
        store(c.text);
        EXPECT_EQ(manager.loadRecentFiles(), OVErrC_ok);
        EXPECT_EQ(manager.recentFiles(), c.files) << c.text;
    }

    store("p;p;p;");
    manager.loadRecentFiles();
    EXPECT_EQ(manager.recentFiles(), (Files { "p", "p", "p" }));
    manager.addRecentFile("q");
    EXPECT_EQ(stored(), "q;p;");
}

TEST_F(DBManagerTest, DefaultPlanPaths)
{
    LocationSandbox sandbox;
    // Registered for the rest of the process: the registered application
    // takes the error registry with it when it goes.
    static char program[] = "planner";
    static char* argv[] = { program, nullptr };
    static std::unique_ptr<OVApplication> application;
    if (!OVSingleton<OVApplication>::current())
        application = std::make_unique<OVApplication>(
            1, argv, "Planner", "", "ovp", "", "", "", "", "", "", "", "", "", "", "");
    ASSERT_EQ(OVApplication::instance()->extension(), "ovp");
    const std::string data = OVApplication::appDataLocation();
    EXPECT_EQ(OVDBManager::makeDatabasePath("plan"), data + "/plan.ovp");
    EXPECT_EQ(OVDBManager::makeDatabasePath("plan.dat"), data + "/plan.dat");
    EXPECT_EQ(OVDBManager::makeDatabasePath(""), data + "/Planner.ovp");
    EXPECT_EQ(OVDBManager::makeDatabasePath("/abs/plan.dat"), "/abs/plan.dat");
    EXPECT_EQ(OVDBManager::makeDatabasePath("/abs/plan"), "/abs/plan.ovp");
}

TEST_F(DBManagerTest, OptionsSwitchingTheRecentFilesOff)
{
    OVParamOptionGroup group("DB", "");
    OVDBManager::addOptions(group);
    ASSERT_EQ(group.optionCount(), 2);
    EXPECT_EQ(group.optionAt(0)->name(), "noLastDBRecord");
    EXPECT_EQ(group.optionAt(1)->name(), "noLastDBLoad");
}

// The plan file is judged by asking the system, with nothing made in its
// folder: a file made to find out would stay there after a kill, and pile
// up in a folder that lets files be added but not removed.  A disk mounted
// read-only (as root; skipped otherwise) is still found read-only.
TEST(DBManagerJudge, JudgingAPlanFileMakesNothingInItsFolder)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string plan = folder + "/plan.ovp";
    std::ofstream(plan) << "plan\n";
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    EXPECT_EQ(OVDBManager::judgePlanFile(plan).refusal, 0);
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "a file was made in the folder";
    EXPECT_EQ(errno, EAGAIN);
    ::close(watch);

    const std::string disk = folder + "/disk";
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0)
        GTEST_SKIP() << "no disk can be mounted read-only here";
    EXPECT_EQ(OVDBManager::judgePlanFile(disk + "/plan.ovp").refusal, EROFS);
    ::umount2(disk.c_str(), MNT_DETACH);
}
