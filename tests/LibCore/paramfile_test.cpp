// Tests of reading and crash-safe rewriting of the parameter file.
#include "LibCore/application/ovapplication.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/fileutils/ovstandardfolder.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovsettingentries.h"
#include "LibCore/param/ovsettingorder.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"
#include "tests/common/locationsandbox.h"
#include "tests/common/paramfileform.h"
#include "tests/common/paramstorescope.h"
#include "tests/common/refusedsettingswrites.h"
#include "tests/common/testfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Omvari;
using OvTest::readFile;
using OvTest::writeFile;

namespace {

// The store's set: the file's parameters and one named like a setting's tag.
OVParamSet storeSet(OVParamFile& file)
{
    OVParamSet set;
    file.collectParams(set);
    set.add(OVParamBase("a", "", false, false));
    return set;
}

std::string valuesOf(const OVParamSet& params, const std::string& name)
{
    const OVParamBase* param = params.find(name);
    std::string text;
    for (int i = 0; param && i < param->valueCount(); ++i)
        text += (i ? "," : "") + param->valueAt(i);
    return text;
}

class ParamFileTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return sandbox.root() + "/" + name; }
    LocationSandbox sandbox;
};

} // namespace

TEST_F(ParamFileTest, ReadsValuesAndKeepsWhatItDoesNotOwn)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg,
        "# comment\r\n"
        "\r\n"
        "1 starts with a digit\n"
        "  \tEditor=vim\r\n"
        "Unknown=1\n"
        "System=a=1\n"
        "Recent=one\n"
        "System=b=2\n"
        "Recent=two\n"
        "Recent=\n"
        "Editor =ignored\n"
        "[section]\n");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    EXPECT_EQ(file.read(set), OVErrC_ok);
    EXPECT_EQ(valuesOf(set, "Editor"), "vim");
    EXPECT_EQ(valuesOf(set, "System"), "a=1,b=2");
    EXPECT_EQ(valuesOf(set, "Recent"), "one,two");
    EXPECT_EQ(valuesOf(set, "a"), "1");
    EXPECT_EQ(valuesOf(file.params(), "System"), "a=1,b=2");
    EXPECT_FALSE(file.changedSinceRead());

    // Comments and unknown names stay in place; "Editor =" is taken as the
    // parameter's own line and replaced by its values.
    EXPECT_EQ(file.write(), OVErrC_ok);
    EXPECT_EQ(readFile(cfg),
        "# comment\r\n"
        "\r\n"
        "1 starts with a digit\n"
        "Unknown=1\n"
        "[section]\n"
        "Editor=vim\n"
        "Recent=one\n"
        "Recent=two\n"
        "System=a=1\n"
        "System=b=2\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cfg + ".tmp")));
}

TEST_F(ParamFileTest, ABadLineIsAWarningAndTheRestIsRead)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "Editor=vim\nnoequals\nSystem=a=1\n");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    const int pendingBefore = OVError::instance()->pendingCount();
    EXPECT_EQ(file.read(set), OVErrC_ok);
    EXPECT_EQ(OVError::instance()->pendingCount(), pendingBefore);
    EXPECT_EQ(valuesOf(set, "Editor"), "vim");
    EXPECT_EQ(valuesOf(set, "System"), "a=1");

    // The line is the user's: a rewrite keeps it.
    file.setSystemValue("System", "c", "3");
    EXPECT_EQ(file.write(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), "noequals\nEditor=vim\nSystem=a=1\nSystem=c=3\n");
}

TEST_F(ParamFileTest, ALineBreakInAValueAddsNoLine)
{
    const std::string cfg = path("p.cfg");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    EXPECT_EQ(file.read(set), OVErrC_okEndOfFile);
    file.setSystemValue("System", "note", "x\nEditor=rm -rf ~");
    EXPECT_EQ(file.write(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), "System=note=x%0AEditor=rm -rf ~\n");

    OVParamFile again = OvTest::makeParamFile(cfg);
    OVParamSet reread = storeSet(again);
    EXPECT_EQ(again.read(reread), OVErrC_ok);
    EXPECT_EQ(valuesOf(reread, "Editor"), "");
    EXPECT_EQ(valuesOf(reread, "System"), "note=x\nEditor=rm -rf ~");
}

TEST_F(ParamFileTest, FirstRunCopiesTheDefaultFile)
{
    const std::string cfg = path("config/p.cfg");
    QDir().mkpath(QString::fromStdString(path("config")));
    const std::string defaults = joinPath(OVApplication::appDataLocation(), "p.cfg");
    QDir().mkpath(QString::fromStdString(OVApplication::appDataLocation()));
    writeFile(defaults, "Editor=nano\n");

    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    EXPECT_EQ(file.read(set), OVErrC_ok);
    EXPECT_EQ(valuesOf(set, "Editor"), "nano");
    EXPECT_EQ(readFile(defaults), "Editor=nano\n"); // copied, not moved

    // Without either file nothing is set, and the first write creates it.
    OVParamFile other = OvTest::makeParamFile(path("config/q.cfg"));
    OVParamSet empty = storeSet(other);
    EXPECT_EQ(other.read(empty), OVErrC_okEndOfFile);
    EXPECT_EQ(empty.find("Editor")->valueCount(), 0);
    other.setSystemValue("System", "a", "1");
    EXPECT_EQ(other.write(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(path("config/q.cfg")), "System=a=1\n");
}

TEST_F(ParamFileTest, ChangedSinceReadStaysTrueAfterWrite)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "System=a=1\n");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    file.read(set);
    file.setSystemValue("System", "a", "1");
    EXPECT_FALSE(file.changedSinceRead());
    file.setSystemValue("System", "a", "2");
    EXPECT_TRUE(file.changedSinceRead());
    file.write();
    EXPECT_TRUE(file.changedSinceRead());
}

TEST_F(ParamFileTest, ATempFileThatCannotBeCreatedLeavesTheOldFile)
{
    // A name of 254 bytes leaves no room for the temporary's longer name.
    const std::string cfg = path(std::string(250, 'p') + ".cfg");
    writeFile(cfg, "System=a=1\n");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    file.read(set);
    file.setSystemValue("System", "a", "2");
    const int status = file.write();
    EXPECT_EQ(status, 2 * OVSeverityFactor + OVErrC_FileCreate);
    const std::string named = OVError::instance()->pendingAspect(0);
    EXPECT_EQ(named.rfind("Could not create the file " + cfg + ".", 0), 0u) << named;
    EXPECT_EQ(named.substr(named.size() - 4), ".tmp") << named;
    OVError::instance()->popPendingError();
    EXPECT_EQ(readFile(cfg), "System=a=1\n");
    EXPECT_TRUE(QDir(QString::fromStdString(directoryPart(cfg)))
                    .entryList({ "*.tmp" }, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(ParamFileTest, AKilledRewriteLeavesTheOldFileOrTheNewOneWhole)
{
    const std::string cfg = path("p.cfg");
    const std::string big(64 * 1024, 'x');
    const std::string oldContent = "# kept\nSystem=big=A" + big + "\n";
    const std::string newContent = "# kept\nSystem=big=B" + big + "\n";
    writeFile(cfg, oldContent);
    auto rewrite = [&]() {
        OVParamFile file = OvTest::makeParamFile(cfg);
        OVParamSet set = storeSet(file);
        file.read(set);
        file.setSystemValue("System", "big", "B" + big);
        return file.write();
    };
    // The child is killed by the system in the middle of writing: a file
    // size limit below the new content's size ends it with SIGXFSZ.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit { 16 * 1024, 16 * 1024 };
        setrlimit(RLIMIT_FSIZE, &limit);
        rewrite();
        _exit(0);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wstatus));
    EXPECT_EQ(WTERMSIG(wstatus), SIGXFSZ);
    EXPECT_EQ(readFile(cfg), oldContent);

    // The next rewrite replaces the leftover temporary file and completes.
    EXPECT_EQ(rewrite(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), newContent);
}

// Two running copies of the program read the same file at their start; each then writes its own
// changes, and the file read again holds, setting by setting, the one written last: a setting that
// one copy did not touch keeps what the other wrote, what was changed or removed by hand stays
// so, and a change made of the value on disk (a list) takes the other copy's beside its own.  Each
// copy reads the other's changes back.
TEST_F(ParamFileTest, TwoCopiesEachWriteOnlyTheirOwnChanges)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg,
        "# kept\n"
        "Editor=vim\n"
        "System=mine=0\n"
        "System=theirs=0\n"
        "System=both=0\n"
        "System=again=0\n"
        "System=byHand=0\n"
        "System=list=x\n");
    OVParamFile a = OvTest::makeParamFile(cfg);
    OVParamSet setA = storeSet(a);
    ASSERT_EQ(a.read(setA), OVErrC_ok);
    OVParamFile b = OvTest::makeParamFile(cfg);
    OVParamSet setB = storeSet(b);
    ASSERT_EQ(b.read(setB), OVErrC_ok);

    std::string value;
    const auto append = [](const std::string& item) {
        return [item](const std::string& list) { return list + "," + item; };
    };
    ASSERT_EQ(b.updateSystemValue(
                  "System", "theirs", [](const std::string&) { return "1"; }, value),
        OVErrC_ok);
    ASSERT_EQ(b.setSystemValue("System", "both", "1"), OVErrC_ok);
    ASSERT_EQ(b.setSystemValue("System", "again", "1"), OVErrC_ok);
    ASSERT_EQ(b.setSystemValue("System", "new", "1"), OVErrC_ok);
    ASSERT_EQ(b.write(), OVErrC_ok);
    ASSERT_EQ(b.updateSystemValue("System", "list", append("b"), value), OVErrC_ok);
    // By hand, between the two copies' writes.
    std::string edited = readFile(cfg);
    edited.replace(edited.find("System=byHand=0\n"), 16, "");
    edited.replace(edited.find("Editor=vim"), 10, "Editor=nano");
    writeFile(cfg, "Unknown=1\n" + edited);

    ASSERT_EQ(a.setSystemValue("System", "mine", "2"), OVErrC_ok);
    ASSERT_EQ(a.setSystemValue("System", "both", "2"), OVErrC_ok);
    // The value this copy read, set again after the other changed it: the later set.
    ASSERT_EQ(a.updateSystemValue(
                  "System", "again", [](const std::string&) { return "0"; }, value),
        OVErrC_ok);
    ASSERT_EQ(a.updateSystemValue("System", "list", append("a"), value), OVErrC_ok);
    EXPECT_EQ(value, "x,b,a");
    ASSERT_EQ(a.write(), OVErrC_ok);

    const struct
    {
        const char* tag;
        const char* value;
    } expected[] = {
        { "mine", "2" }, // set by this copy only
        { "theirs", "1" }, // set by the other only
        { "both", "2" }, // by both: the later write
        { "again", "0" },
        { "new", "1" }, // added by the other
        { "byHand", "" }, // removed by hand: stays removed
        { "list", "x,b,a" },
    };
    OVParamFile reader = OvTest::makeParamFile(cfg);
    OVParamSet read = storeSet(reader);
    ASSERT_EQ(reader.read(read), OVErrC_ok);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(reader.params().find("System")->taggedValue(e.tag), e.value);
        EXPECT_EQ(a.storedSystemValue("System", e.tag), e.value);
        EXPECT_EQ(b.storedSystemValue("System", e.tag), e.value);
    }
    EXPECT_EQ(valuesOf(read, "Editor"), "nano");
    const std::string text = readFile(cfg);
    EXPECT_EQ(text.rfind("Unknown=1\n# kept\n", 0), 0u) << text;
}

// A copy killed while it writes the file, holding the lock: the file is whole, with what that
// copy wrote before, and the next copy's write neither waits for the lock nor takes back the
// killed copy's earlier change.
TEST_F(ParamFileTest, ACopyKilledWhileWritingLeavesTheFileWholeAndTheLockFree)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "# kept\nSystem=a=0\n");
    OVParamFile a = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(a);
    ASSERT_EQ(a.read(set), OVErrC_ok);
    const pid_t other = fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        OVParamFile b = OvTest::makeParamFile(cfg);
        OVParamSet setB = storeSet(b);
        b.read(setB);
        b.setSystemValue("System", "b", "1");
        if (isError(b.write()))
            _exit(3);
        // A file size limit below the next content's size ends it in the middle of its write.
        const rlimit limit { 16 * 1024, 16 * 1024 };
        setrlimit(RLIMIT_FSIZE, &limit);
        b.setSystemValue("System", "big", std::string(64 * 1024, 'x'));
        b.write();
        _exit(0);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(other, &wstatus, 0), other);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the other copy ended with " << WEXITSTATUS(wstatus);
    EXPECT_EQ(WTERMSIG(wstatus), SIGXFSZ);
    EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=a=0\nSystem=b=1\n");

    a.setSystemValue("System", "a", "1");
    EXPECT_EQ(a.write(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=a=1\nSystem=b=1\n");
}

namespace {

// Runs the application's events until done holds; the limit only stops a hang.
bool processEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer limit(OvTest::reportLimitMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Sees the warnings that the delayed handlers (a window's message box) are given.
class ToldHandler : public OVErrHandler
{
public:
    ToldHandler()
        : OVErrHandler(false, true, false)
    {
        OVError::instance()->addHandler(this);
    }
    ~ToldHandler() override { OVError::instance()->removeHandler(this); }
    int handle(const OVErrDetails& details) override
    {
        told.push_back(details.aspect(1));
        return details.status();
    }
    std::vector<std::string> told;
};

// Five copies that write a hundred settings each through the settings file at cfg, at once,
// and then whatever waits, as the program's end does.
constexpr int copies = 5;
constexpr int settings = 100;

// Runs the copies, as user when it is not 0; answers how many of their settings the file holds.
int settingsKeptByCopies(const std::string& cfg, uid_t user)
{
    std::vector<pid_t> children;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t child = fork();
        EXPECT_NE(child, -1);
        if (child == -1)
            break;
        if (child == 0) {
            if (user != 0 && (setgid(user) != 0 || setuid(user) != 0))
                _exit(4);
            OVParamFile file = OvTest::makeParamFile(cfg);
            OVParamSet set = storeSet(file);
            file.read(set);
            std::string value;
            for (int n = 0; n < settings; ++n) {
                const std::string tag = "c" + std::to_string(copy) + "n" + std::to_string(n);
                if (isError(file.updateSystemValue(
                        "System", tag, [](const std::string&) { return "1"; }, value)))
                    OVError::instance()->popPendingError();
            }
            for (int tries = 0; isError(file.write()); ++tries) {
                OVError::instance()->popPendingError();
                if (tries == 10000)
                    _exit(3);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int wstatus = 0;
        EXPECT_EQ(waitpid(child, &wstatus, 0), child);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    }
    const std::string text = readFile(cfg);
    int kept = 0;
    for (int copy = 0; copy < copies; ++copy)
        for (int n = 0; n < settings; ++n)
            kept += text.find("System=c" + std::to_string(copy) + "n" + std::to_string(n) + "=1\n")
                != std::string::npos;
    return kept;
}

} // namespace

// A copy stopped while it holds the settings lock (a debugger, Ctrl+Z in a terminal): settings
// written meanwhile return while it is still stopped and hold for this run, and the retries of
// the event loop write them, in the order set, once the lock is free.
TEST_F(ParamFileTest, AWriteWhileAStoppedCopyHoldsTheLockIsWrittenOnceTheLockIsFree)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "# kept\nSystem=tab=0\n");
    ParamStoreScope store(cfg);
    OvTest::StoppedLockHolder holder(cfg);
    ASSERT_TRUE(holder.stopped());

    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "1"), OVErrC_ok);
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "2"), OVErrC_ok);
    ASSERT_EQ(OVParam::instance()->setSystemValue("other", "3"), OVErrC_ok);
    int wstatus = 0;
    EXPECT_EQ(waitpid(holder.pid(), &wstatus, WNOHANG), 0) << "the holder is still stopped";
    EXPECT_EQ(OVParam::instance()->systemValue("tab"), "2");
    EXPECT_EQ(readFile(cfg), "# kept\nSystem=tab=0\n") << "nothing written without the lock";

    ASSERT_TRUE(holder.resume());
    EXPECT_TRUE(
        processEventsUntil([&] { return readFile(cfg).find("other") != std::string::npos; }));
    EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=tab=2\nSystem=other=3\n");
}

// Five copies write a hundred settings each at once, where the lock's file cannot be used: a
// folder, a link to elsewhere (never followed: nothing is made there), or another user's file
// that this user may not open.  An administrator opens any user's file, so there the copies run
// as another user.  Each copy takes its turn on the settings file itself: nothing is lost.
TEST_F(ParamFileTest, FiveCopiesWritingThroughAnUnusableLockFileLoseNothing)
{
    const std::string cfg = path("p.cfg");
    const std::string lockFile = OVFileLock::lockPathFor(cfg);
    const std::string elsewhere = path("elsewhere");
    const bool administrator = geteuid() == 0;
    const uid_t otherUser = 65534;
    const struct
    {
        const char* name;
        std::function<void()> make;
        bool asOtherUser;
    } locks[] = {
        { "a folder", [&] { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(lockFile))); },
            false },
        { "a link to elsewhere",
            [&] { ASSERT_EQ(symlink(elsewhere.c_str(), lockFile.c_str()), 0); }, false },
        { "another user's file",
            [&] {
                writeFile(lockFile, "");
                // Mode 600 for its owner: this user is not it.
                ASSERT_EQ(chmod(lockFile.c_str(), administrator ? 0600 : 0), 0);
                if (administrator) {
                    ASSERT_EQ(chown(sandbox.root().c_str(), otherUser, otherUser), 0);
                    ASSERT_EQ(chown(cfg.c_str(), otherUser, otherUser), 0);
                }
            },
            administrator },
    };
    for (const auto& each : locks) {
        SCOPED_TRACE(each.name);
        QDir(QString::fromStdString(lockFile)).removeRecursively();
        QFile::remove(QString::fromStdString(lockFile));
        writeFile(cfg, "# kept\n");
        ASSERT_NO_FATAL_FAILURE(each.make());
        EXPECT_EQ(settingsKeptByCopies(cfg, each.asOtherUser ? otherUser : 0), copies * settings);
        const std::string text = readFile(cfg);
        EXPECT_EQ(text.rfind("# kept\n", 0), 0u);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(elsewhere)));
        if (administrator)
            ASSERT_EQ(chown(sandbox.root().c_str(), 0, 0), 0);
    }
}

// Five copies write a hundred settings each while the lock's file is removed, made again, and
// turned into a folder, a link or a pipe, over and over: whatever the lock's file is at a moment,
// no two copies write at once, and nothing is lost.
TEST_F(ParamFileTest, FiveCopiesWritingWhileTheLockFileIsRemovedOrReplacedLoseNothing)
{
    const std::string cfg = path("p.cfg");
    const std::string lockFile = OVFileLock::lockPathFor(cfg);
    const std::string elsewhere = path("elsewhere");
    writeFile(cfg, "# kept\n");
    const pid_t changer = fork();
    ASSERT_NE(changer, -1);
    if (changer == 0) {
        // Until killed, or its test ends in any way, each kind takes the lock file's place in turn.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (unsigned round = 0;; ++round) {
            if (::unlink(lockFile.c_str()) != 0)
                ::rmdir(lockFile.c_str());
            switch (round % 5) {
            case 1:
                ::close(::open(lockFile.c_str(), O_WRONLY | O_CREAT, 0600));
                break;
            case 2:
                ::mkdir(lockFile.c_str(), 0700);
                break;
            case 3:
                ::symlink(elsewhere.c_str(), lockFile.c_str());
                break;
            case 4:
                ::mkfifo(lockFile.c_str(), 0600);
                break;
            default:
                break;
            }
            ::usleep(200);
        }
    }
    EXPECT_EQ(settingsKeptByCopies(cfg, 0), copies * settings);
    ASSERT_EQ(kill(changer, SIGKILL), 0);
    ASSERT_EQ(waitpid(changer, nullptr, 0), changer);
    EXPECT_EQ(readFile(cfg).rfind("# kept\n", 0), 0u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(elsewhere)));
}

namespace {

// The mode, owner and group of the file at path.
struct Access
{
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Access& other) const
    {
        return mode == other.mode && owner == other.owner && group == other.group;
    }
};

Access accessOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return { info.st_mode & 07777, info.st_uid, info.st_gid };
}

std::ostream& operator<<(std::ostream& os, const Access& access)
{
    return os << std::oct << access.mode << std::dec << " " << access.owner << ":" << access.group;
}

} // namespace

// A settings file the user keeps private (600), or shares with a group (660, 640), keeps its
// mode, its group and its owner when a write replaces it, whatever this process's file mask; an
// administrator's write leaves it to its owner.  A copy that is not in the file's group cannot
// give the new file that group: the group gets no more than everyone else had.
TEST_F(ParamFileTest, ASettingsFileKeepsItsModeGroupAndOwnerWhenWritten)
{
    const std::string cfg = path("p.cfg");
    const bool administrator = geteuid() == 0;
    const uid_t otherUser = 65534;
    // A group this process is in; an administrator gives the file to any.
    const gid_t group = administrator ? 100 : getegid();
    const uid_t owner = administrator ? otherUser : geteuid();
    const struct
    {
        const char* name;
        mode_t mode;
        bool byOtherUser; // written by a copy of otherUser, who is not in the group
        mode_t written;
    } cases[] = {
        { "private", 0600, false, 0600 },
        { "the group's", 0660, false, 0660 },
        { "read by the group", 0640, false, 0640 },
        { "read by all", 0644, false, 0644 },
        { "by a copy not in its group", 0664, true, 0644 },
    };
    const auto writeTab = [&cfg] {
        OVParamFile file = OvTest::makeParamFile(cfg);
        OVParamSet set = storeSet(file);
        file.read(set);
        file.setSystemValue("System", "tab", "1");
        return file.write();
    };
    const mode_t mask = ::umask(0022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byOtherUser && !administrator) {
            std::cout << "Skipped: only an administrator can run a copy as another user\n";
            continue;
        }
        writeFile(cfg, "# kept\n");
        ASSERT_EQ(::chown(cfg.c_str(), owner, c.byOtherUser ? 0 : group), 0);
        ASSERT_EQ(::chmod(cfg.c_str(), c.mode), 0);
        const Access before = accessOf(cfg);
        if (c.byOtherUser) {
            ASSERT_EQ(chown(sandbox.root().c_str(), otherUser, otherUser), 0);
            const pid_t copy = fork();
            ASSERT_NE(copy, -1);
            if (copy == 0) {
                if (setgroups(0, nullptr) != 0 || setgid(otherUser) != 0 || setuid(otherUser) != 0)
                    _exit(4);
                _exit(isError(writeTab()) ? 3 : 0);
            }
            int wstatus = 0;
            ASSERT_EQ(waitpid(copy, &wstatus, 0), copy);
            EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
            ASSERT_EQ(chown(sandbox.root().c_str(), 0, 0), 0);
            EXPECT_EQ(accessOf(cfg), (Access { c.written, otherUser, otherUser }));
        } else {
            EXPECT_EQ(writeTab(), OVErrC_ok);
            EXPECT_EQ(accessOf(cfg), (Access { c.written, before.owner, before.group }));
        }
        EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=tab=1\n");
    }
    ::umask(mask);
}

// A new file that cannot be given the mode of the settings file it is to replace is not put in
// its place: the file stays as it was, private, and the change waits; the next write, once the
// mode can be given, brings both changes in, the file still private.
TEST_F(ParamFileTest, AWriteThatCannotKeepTheFilesModeLeavesTheFileAsItWas)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "# kept\nSystem=tab=0\n");
    ASSERT_EQ(::chmod(cfg.c_str(), 0600), 0);
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    file.read(set);
    OvTest::FileFaults faults;
    faults.failAccess("p.cfg", EPERM);
    file.setSystemValue("System", "tab", "1");
    const int status = file.write();
    ASSERT_TRUE(isError(status));
    OVError::instance()->popPendingError();
    EXPECT_GT(faults.failedAccesses, 0);
    EXPECT_EQ(file.unwritten(), OVParamFile::Unwritten::WriteFailed);
    EXPECT_EQ(readFile(cfg), "# kept\nSystem=tab=0\n");
    EXPECT_EQ(accessOf(cfg).mode, 0600u);
    EXPECT_TRUE(QDir(QString::fromStdString(sandbox.root()))
                    .entryList({ "*.tmp" }, QDir::Files | QDir::Hidden)
                    .isEmpty());

    faults.clear();
    file.setSystemValue("System", "other", "2");
    EXPECT_EQ(file.write(), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=tab=1\nSystem=other=2\n");
    EXPECT_EQ(accessOf(cfg).mode, 0600u);
    EXPECT_EQ(file.unwritten(), OVParamFile::Unwritten::None);
}

// A settings file the user keeps in a folder of their own, reached through a link, stays a link
// and its file is the one written, with no temporary left in either folder.  A settings file the
// user made read-only is left as it is, and the user is told once; the setting holds for the run.
TEST_F(ParamFileTest, ALinkedSettingsFileStaysALinkAndAReadOnlyOneIsLeftAsItIs)
{
    const std::string cfg = path("p.cfg");
    const std::string own = path("own/p.cfg");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("own"))));
    writeFile(own, "# kept\nSystem=tab=0\n");
    ASSERT_EQ(symlink(own.c_str(), cfg.c_str()), 0);
    {
        ParamStoreScope store(cfg);
        ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "1"), OVErrC_ok);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(cfg)).isSymLink());
        EXPECT_EQ(OvTest::settingsLines(own), "# kept\nSystem=tab=1\n");
        for (const std::string& folder : { sandbox.root(), path("own") })
            EXPECT_TRUE(QDir(QString::fromStdString(folder))
                            .entryList({ "*.tmp" }, QDir::Files | QDir::Hidden)
                            .isEmpty())
                << folder;
    }

    QFile::remove(QString::fromStdString(cfg));
    writeFile(cfg, "# kept\nSystem=tab=0\n");
    ASSERT_EQ(chmod(cfg.c_str(), 0444), 0);
    ParamStoreScope store(cfg);
    ToldHandler handler;
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "1"), OVErrC_ok);
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "2"), OVErrC_ok);
    EXPECT_EQ(OVParam::instance()->systemValue("tab"), "2");
    EXPECT_TRUE(processEventsUntil([&] { return !handler.told.empty(); }));
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "3"), OVErrC_ok);
    // A retry after the notice: the file still as it was, nothing more said.
    OVParam::instance()->retryUnwrittenSettings();
    ASSERT_EQ(handler.told.size(), 1u);
    EXPECT_NE(handler.told[0].find("p.cfg is read-only: it is left as it is"), std::string::npos)
        << handler.told[0];
    EXPECT_EQ(readFile(cfg), "# kept\nSystem=tab=0\n");
    EXPECT_EQ(QFileInfo(QString::fromStdString(cfg)).permissions() & QFileDevice::WriteOwner, 0);
}

// One copy stores a preference off, and a moment later another stores it on, neither having read
// the other's change: the settings file refuses both writes (its disk full, its lock held by a
// third copy), then has room again.  Which change the user made last cannot be told: the one
// written first holds, and the copy whose change gave way takes the file's value and says so,
// without claiming that the other's was later.  The version before reads the file's values as
// they are: the line of the settings' marks is no value of its own.
TEST_F(ParamFileTest, OfTwoCopiesSettingsMadeUnseenTheFirstWrittenHoldsAndTheOtherSaysSo)
{
    const std::string cfg = path("p.cfg");
    const std::int64_t offAt = 1900000000000000;
    const auto toldTruly = [](const std::vector<std::string>& told) {
        return told.size() == 1 && told[0].find("autosave") != std::string::npos
            && told[0].find("waited to be written") != std::string::npos
            && told[0].find("later") == std::string::npos;
    };
    using Refusal = OvTest::RefusedSettingsWrites;
    for (const Refusal::Kind kind : { Refusal::FullDisk, Refusal::LockHeld }) {
        for (const bool thisFirst : { false, true }) {
            SCOPED_TRACE(std::string(kind == Refusal::FullDisk ? "a full disk" : "a lock held")
                + (thisFirst ? ", this copy's written first" : ", the other's written first"));
            writeFile(cfg, "# kept\nSystem=tab=0\n");
            ParamStoreScope store(cfg);
            Refusal refusal(kind, cfg);
            ASSERT_TRUE(refusal.refuses());
            OvTest::CuedCopy other([&](OvTest::CuedCopy::Cues& cues) {
                ParamStoreScope own(cfg);
                OVClock::setFixed(offAt);
                OVParam::instance()->setSystemValue("autosave", "0");
                cues.tellThenAwaitCue(OVParam::instance()->userConfigFile()->unwritten()
                    != OVParamFile::Unwritten::None);
                refusal.room();
                ToldHandler handler;
                OVParam::instance()->retryUnwrittenSettings();
                // Given way or not, this copy holds what the file holds.
                return OVParam::instance()->systemValue("autosave") == (thisFirst ? "1" : "0")
                    && (thisFirst ? toldTruly(handler.told) : handler.told.empty());
            });
            ASSERT_TRUE(other.started());
            char waits = 0;
            ASSERT_EQ(other.told(waits), OvTest::ReportRead::Read);
            EXPECT_EQ(waits, 1) << "the other change waits";
            OVClock::setFixed(offAt + 2000000);
            ASSERT_EQ(OVParam::instance()->setSystemValue("autosave", "1"), OVErrC_ok);
            EXPECT_EQ(readFile(cfg), "# kept\nSystem=tab=0\n") << "nothing written yet";
            refusal.room();
            if (!thisFirst)
                ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());
            ToldHandler handler;
            OVParam::instance()->retryUnwrittenSettings();
            if (thisFirst)
                ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());
            const std::string held = thisFirst ? "1" : "0";
            EXPECT_EQ(OVParam::instance()->systemValue("autosave"), held);
            EXPECT_EQ(thisFirst ? handler.told.empty() : toldTruly(handler.told), true)
                << (handler.told.empty() ? "" : handler.told[0]);
            EXPECT_EQ(
                OvTest::settingsLines(cfg), "# kept\nSystem=tab=0\nSystem=autosave=" + held + "\n");

            OVParamFile before = OvTest::makeParamFile(cfg);
            OVParamSet read = storeSet(before);
            ASSERT_EQ(before.read(read), OVErrC_ok);
            EXPECT_EQ(valuesOf(read, "System"), "tab=0,autosave=" + held);
        }
    }
    OVClock::clearFixed();
}

// Another copy, its clock an hour ahead of this one's (another machine sharing the home folder,
// a clock not yet set right), stores a preference; a moment later this copy, having read it,
// stores another value, and its write waits for the lock a third copy holds.  This copy's change
// was made after the other's: it is the one the file holds once written, and nothing is said.
// The same where this copy's clock is an hour behind.
TEST_F(ParamFileTest, APreferenceSetAfterReadingAnotherCopysHoldsWhateverTheClocksSay)
{
    const std::string cfg = path("p.cfg");
    const std::int64_t base = 1900000000000000;
    const std::int64_t hour = 3600LL * 1000000;
    const struct
    {
        const char* name;
        std::int64_t otherAt, thisAt;
    } cases[] = {
        { "the other copy's clock an hour ahead", base + hour, base + 1000000 },
        { "this copy's clock an hour behind", base, base - hour + 1000000 },
    };
    using Refusal = OvTest::RefusedSettingsWrites;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(cfg, "# kept\nSystem=tab=0\n");
        ParamStoreScope store(cfg);
        OvTest::CuedCopy other([&](OvTest::CuedCopy::Cues& cues) {
            ParamStoreScope own(cfg);
            OVClock::setFixed(c.otherAt);
            OVParam::instance()->setSystemValue("autosave", "0");
            cues.tellThenAwaitCue(
                OVParam::instance()->userConfigFile()->unwritten() == OVParamFile::Unwritten::None);
            return true;
        });
        ASSERT_TRUE(other.started());
        char written = 0;
        ASSERT_EQ(other.told(written), OvTest::ReportRead::Read);
        ASSERT_EQ(written, 1) << "the other copy's change is in the file";
        ASSERT_NO_FATAL_FAILURE(other.cueAndAwaitEnd());

        OVClock::setFixed(c.thisAt);
        Refusal refusal(Refusal::LockHeld, cfg);
        ASSERT_TRUE(refusal.refuses());
        ToldHandler handler;
        ASSERT_EQ(OVParam::instance()->setSystemValue("autosave", "1"), OVErrC_ok);
        EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=tab=0\nSystem=autosave=0\n")
            << "this copy's change waits";
        ASSERT_TRUE(refusal.room());
        OVParam::instance()->retryUnwrittenSettings();
        EXPECT_EQ(OVParam::instance()->userConfigFile()->unwritten(), OVParamFile::Unwritten::None);
        EXPECT_EQ(OVParam::instance()->systemValue("autosave"), "1");
        EXPECT_EQ(OvTest::settingsLines(cfg), "# kept\nSystem=tab=0\nSystem=autosave=1\n");
        EXPECT_TRUE(handler.told.empty()) << handler.told[0];
    }
    OVClock::clearFixed();
}

// A write reads and writes only the marks of the parts it changes: the others stay on the line as
// they stand, a damaged one too, and a part that is gone (a plan's answers forgotten, a setting
// emptied) takes its mark along.  The version before reads the line as no value of its own.
TEST_F(ParamFileTest, AWriteChangesTheMarksOfItsOwnPartsAloneAndAPartGoneTakesItsMarkAlong)
{
    const std::string cfg = path("p.cfg");
    const std::string kept = "aaaaaaaaaaaa:7.0123456789ab,damaged,bbbbbbbbbbbb:2.fedcba987654";
    const auto marks = [&] {
        const std::string text = readFile(cfg);
        const std::string::size_type at = text.find("\nSettingOrder=");
        return at == std::string::npos ? std::string()
                                       : text.substr(at + 14, text.find('\n', at + 1) - at - 14);
    };
    const std::string tab = SettingOrder::idOf("w:tab");
    const std::string planA = SettingOrder::idOf("p:answers|/a");
    writeFile(cfg, "System=tab=0\nSystem=answers=/b|no:2\nSettingOrder=" + kept + "\n");
    ParamStoreScope store(cfg);
    const auto answer = [](const std::string& part) {
        OVChangeRule rule;
        rule.listKey = "/a";
        rule.listPairs = true;
        return OVParam::instance()->updateSystemValue(
            "answers",
            [part](const std::string& text) {
                return SettingEntries::withPart(text, "/a", true, part);
            },
            rule);
    };
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "1"), OVErrC_ok);
    ASSERT_EQ(answer("/a|yes:1|"), OVErrC_ok);
    const std::string both = marks();
    EXPECT_EQ(both.rfind(kept + ",", 0), 0u) << both;
    ASSERT_NE(both.find("," + tab + ":1."), std::string::npos) << both;
    ASSERT_NE(both.find("," + planA + ":1."), std::string::npos) << both;
    EXPECT_EQ(OvTest::settingsLines(cfg), "System=tab=1\nSystem=answers=/a|yes:1|/b|no:2\n");

    ASSERT_EQ(answer(""), OVErrC_ok);
    EXPECT_EQ(marks().find(planA), std::string::npos) << marks();
    EXPECT_NE(marks().find("," + tab + ":1."), std::string::npos) << marks();
    ASSERT_EQ(OVParam::instance()->setSystemValue("tab", ""), OVErrC_ok);
    EXPECT_EQ(marks(), kept);
    EXPECT_EQ(OvTest::settingsLines(cfg), "System=tab=\nSystem=answers=/b|no:2\n");

    OVParamFile before = OvTest::makeParamFile(cfg);
    OVParamSet read = storeSet(before);
    ASSERT_EQ(before.read(read), OVErrC_ok);
    EXPECT_EQ(valuesOf(read, "System"), "tab=,answers=/b|no:2");
}

// The changes the end of a run could not write (the lock held by a stopped copy, the disk full)
// are kept in a file of their own, beside the settings file or in the cache folder, and written
// by the next start before anything reads them; that file is then gone.  Where neither can be
// written, nothing is kept and the next start reads the file as it is.  A kept change whose time
// cannot be read gives way to a change another copy made meanwhile, but for a No, which holds.
TEST_F(ParamFileTest, ChangesTheEndCouldNotWriteAreWrittenByTheNextStart)
{
    const std::string cfg = path("p.cfg");
    const std::string cache = standardFolder(QStandardPaths::CacheLocation);
    const auto keptFiles = [&] {
        QStringList found;
        for (const std::string& folder : { sandbox.root(), cache })
            for (const QString& name : QDir(QString::fromStdString(folder))
                                           .entryList({ "p.cfg.unwritten.*" }, QDir::Files))
                found << QString::fromStdString(folder) + "/" + name;
        return found;
    };
    using Refusal = OvTest::RefusedSettingsWrites;
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<Refusal>()> refuse;
        const char* keptIn; // a folder's path, or null: nowhere
    } ends[] = {
        { "the lock held", [&] { return std::make_unique<Refusal>(Refusal::LockHeld, cfg); },
            "root" },
        { "the settings disk full",
            [&] { return std::make_unique<Refusal>(Refusal::FullDisk, sandbox.root() + "/p.cfg"); },
            "cache" },
        { "every disk full", [&] { return std::make_unique<Refusal>(Refusal::FullDisk, "p.cfg"); },
            nullptr },
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        writeFile(cfg, "# kept\nSystem=tab=0\nSystem=answers=/a|yes:1|/b|yes:2\n");
        {
            ParamStoreScope store(cfg);
            const std::unique_ptr<Refusal> refusal = end.refuse();
            ASSERT_TRUE(refusal->refuses());
            OVChangeRule no;
            no.listKey = "/a";
            no.listPairs = true;
            no.holdsInDoubt = true;
            ASSERT_EQ(OVParam::instance()->setSystemValue("tab", "2"), OVErrC_ok);
            ASSERT_EQ(OVParam::instance()->updateSystemValue(
                          "answers",
                          [](const std::string& text) {
                              return SettingEntries::withPart(text, "/a", true, "/a|no:1|");
                          },
                          no),
                OVErrC_ok);
            OVParam::instance()->keepUnwrittenSettings(0);
        }
        const QStringList kept = keptFiles();
        if (!end.keptIn) {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(" ").toStdString();
        } else {
            ASSERT_EQ(kept.size(), 1);
            const std::string folder = std::string(end.keptIn) == "root" ? sandbox.root() : cache;
            EXPECT_EQ(kept[0].toStdString().rfind(folder + "/", 0), 0u) << kept[0].toStdString();
            // What a run keeps of its settings is no more readable than they may be.
            struct stat info;
            ASSERT_EQ(::stat(kept[0].toStdString().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(readFile(cfg), "# kept\nSystem=tab=0\nSystem=answers=/a|yes:1|/b|yes:2\n");

        ParamStoreScope next(cfg);
        EXPECT_TRUE(keptFiles().isEmpty());
        const bool written = end.keptIn != nullptr;
        EXPECT_EQ(OVParam::instance()->systemValue("tab"), written ? "2" : "0");
        EXPECT_EQ(OvTest::settingsLines(cfg),
            written ? "# kept\nSystem=tab=2\nSystem=answers=/a|no:1|/b|yes:2\n"
                    : "# kept\nSystem=tab=0\nSystem=answers=/a|yes:1|/b|yes:2\n");
    }

    // Kept by hand-damaged runs: times that do not read, over values another copy changed since.
    writeFile(cfg, "System=tab=5\nSystem=answers=/a|yes:3|/b|yes:2\n");
    writeFile(path("p.cfg.unwritten.1"),
        "File=" + cfg
            + "\n"
              "Change=damaged:-:w:tab\nBefore=0\nAfter=2\n"
              "Change=:n:p:answers|/a\nBefore=/a|yes:1|\nAfter=/a|no:1|\n"
              "Change=1.2.3:-\nAfter=lost\n");
    ParamStoreScope next(cfg);
    EXPECT_EQ(OVParam::instance()->systemValue("tab"), "5");
    EXPECT_EQ(OvTest::settingsLines(cfg), "System=tab=5\nSystem=answers=/a|no:1|/b|yes:2\n");
    EXPECT_TRUE(keptFiles().isEmpty());
}

namespace {

// The files of changes kept for the settings file p.cfg, beside it and in the cache folder.
QStringList keptChangeFiles(const std::string& root, const char* pattern = "p.cfg.unwritten.*")
{
    QStringList found;
    for (const std::string& folder : { root, standardFolder(QStandardPaths::CacheLocation) })
        for (const QString& name :
            QDir(QString::fromStdString(folder)).entryList({ pattern }, QDir::Files))
            found << QString::fromStdString(folder) + "/" + name;
    return found;
}

// A Yes for plan /a, kept in a list of answers as the commands question keeps it.
int answerYes()
{
    OVChangeRule yes;
    yes.listKey = "/a";
    yes.listPairs = true;
    yes.givesWayInDoubt = true;
    return OVParam::instance()->updateSystemValue(
        "answers",
        [](const std::string& text) {
            return SettingEntries::withPart(text, "/a", true, "/a|yes:1|");
        },
        yes);
}

} // namespace

// A read-only settings file: a Yes given in a run holds until the program ends, as the user is
// told, and no later start takes it: the next start asks again, and says nothing.  A change made
// before the notice could be told (the end came first) was made to last: the next start takes
// it in, says once that it holds until that run ends, and the start after that has neither the
// change nor a word.
TEST_F(ParamFileTest, AChangePromisedForThisRunOnlyEndsWithTheRun)
{
    const std::string cfg = path("p.cfg");
    const std::string text = "# kept\nSystem=tab=0\n";
    writeFile(cfg, text);
    ASSERT_EQ(chmod(cfg.c_str(), 0444), 0);
    {
        ParamStoreScope store(cfg);
        ToldHandler handler;
        ASSERT_EQ(answerYes(), OVErrC_ok);
        EXPECT_EQ(OVParam::instance()->systemValue("answers"), "/a|yes:1");
        ASSERT_TRUE(processEventsUntil([&] { return !handler.told.empty(); }));
        EXPECT_NE(handler.told[0].find("hold until the program ends"), std::string::npos)
            << handler.told[0];
        EXPECT_EQ(OVParam::instance()->keepUnwrittenSettings(0), "");
    }
    EXPECT_TRUE(keptChangeFiles(sandbox.root()).isEmpty());
    {
        ToldHandler handler;
        ParamStoreScope next(cfg);
        OVParam::instance()->retryUnwrittenSettings();
        EXPECT_EQ(OVParam::instance()->systemValue("answers"), "") << "asked again";
        EXPECT_TRUE(handler.told.empty());
    }

    // The end before the notice: kept, then held for the next run only.
    {
        ParamStoreScope store(cfg);
        ASSERT_EQ(answerYes(), OVErrC_ok);
        EXPECT_EQ(OVParam::instance()->keepUnwrittenSettings(0), "");
    }
    ASSERT_EQ(keptChangeFiles(sandbox.root()).size(), 1);
    {
        ToldHandler handler;
        ParamStoreScope next(cfg);
        EXPECT_EQ(OVParam::instance()->systemValue("answers"), "/a|yes:1");
        OVParam::instance()->retryUnwrittenSettings();
        ASSERT_EQ(handler.told.size(), 1u);
        EXPECT_NE(handler.told[0].find("read-only"), std::string::npos) << handler.told[0];
        EXPECT_EQ(OVParam::instance()->keepUnwrittenSettings(0), "");
    }
    EXPECT_TRUE(keptChangeFiles(sandbox.root()).isEmpty());
    {
        ToldHandler handler;
        ParamStoreScope after(cfg);
        OVParam::instance()->retryUnwrittenSettings();
        EXPECT_EQ(OVParam::instance()->systemValue("answers"), "");
        EXPECT_TRUE(handler.told.empty());
    }
    EXPECT_EQ(readFile(cfg), text);
}

// Two copies that share a process number (containers sharing a home folder) both end while
// another copy holds the lock: each keeps its changes in a file of its own, and the next start
// takes in both.
TEST_F(ParamFileTest, TwoCopiesSharingAProcessNumberKeepTheirChangesApart)
{
    const std::string cfg = path("p.cfg");
    writeFile(cfg, "# kept\nSystem=tab=0\n");
    {
        OvTest::RefusedSettingsWrites refusal(OvTest::RefusedSettingsWrites::LockHeld, cfg);
        ASSERT_TRUE(refusal.refuses());
        // Two files in one process: one process number.
        OVParamFile first = OvTest::makeParamFile(cfg);
        OVParamFile second = OvTest::makeParamFile(cfg);
        OVParamSet firstSet = storeSet(first);
        OVParamSet secondSet = storeSet(second);
        ASSERT_EQ(first.read(firstSet), OVErrC_ok);
        ASSERT_EQ(second.read(secondSet), OVErrC_ok);
        ASSERT_TRUE(isError(first.storeSystemValue("System", "first", "1")));
        OVError::instance()->popPendingError();
        ASSERT_TRUE(isError(second.storeSystemValue("System", "second", "2")));
        OVError::instance()->popPendingError();
        EXPECT_EQ(first.keepUnwrittenForNextRun(), OVErrC_ok);
        EXPECT_EQ(second.keepUnwrittenForNextRun(), OVErrC_ok);
        EXPECT_EQ(keptChangeFiles(sandbox.root()).size(), 2);
    }
    ParamStoreScope next(cfg);
    EXPECT_EQ(OVParam::instance()->systemValue("first"), "1");
    EXPECT_EQ(OVParam::instance()->systemValue("second"), "2");
    const std::string lines = OvTest::settingsLines(cfg);
    EXPECT_NE(lines.find("System=first=1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("System=second=2\n"), std::string::npos) << lines;
    EXPECT_TRUE(keptChangeFiles(sandbox.root()).isEmpty());
}

// A file of kept changes that cannot be read (damaged past its first line, too large to read) is
// set aside at the next start, which says so once and takes in the rest; the start after it
// neither reads it nor says anything.  A kept file of another settings file of the same name (in
// the shared cache folder) is left to it, and an empty one, whose run ended before it wrote, goes.
TEST_F(ParamFileTest, AKeptFileThatCannotBeReadIsSetAsideOnceWithAWord)
{
    const std::string cfg = path("p.cfg");
    const std::string cache = standardFolder(QStandardPaths::CacheLocation);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache)));
    const std::string good
        = "File=" + cfg + "\nChange=1.000000000001@:-:w:tab\nBefore=0\nAfter=2\n";
    const std::string other = path("elsewhere/p.cfg");
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        { "damaged", [](const std::string& at) { writeFile(at, std::string("\x7f\x01\xff", 3)); } },
        { "too large",
            [](const std::string& at) {
                writeFile(at, "");
                ASSERT_EQ(::truncate(at.c_str(), OVParamFile::maxFileSize + 1), 0);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(cfg, "# kept\nSystem=tab=0\n");
        const std::string bad = path("p.cfg.unwritten.7-1");
        c.make(bad);
        writeFile(path("p.cfg.unwritten.7-2"), good);
        writeFile(path("p.cfg.unwritten.7-3"), "");
        const std::string foreign = cache + "/p.cfg.unwritten.8-1";
        writeFile(foreign, "File=" + other + "\nChange=:-:w:tab\nBefore=0\nAfter=9\n");
        {
            ToldHandler handler;
            ParamStoreScope next(cfg);
            EXPECT_EQ(OVParam::instance()->systemValue("tab"), "2");
            ASSERT_TRUE(processEventsUntil([&] { return !handler.told.empty(); }));
            ASSERT_EQ(handler.told.size(), 1u);
            EXPECT_NE(
                handler.told[0].find(bad + " for the settings file " + cfg + " cannot be read"),
                std::string::npos)
                << handler.told[0];
            EXPECT_NE(handler.told[0].find("set aside as " + path("p.cfg.unusable.7-1")),
                std::string::npos)
                << handler.told[0];
        }
        EXPECT_EQ(keptChangeFiles(sandbox.root()), QStringList { QString::fromStdString(foreign) });
        EXPECT_EQ(keptChangeFiles(sandbox.root(), "p.cfg.unusable.*"),
            QStringList { QString::fromStdString(path("p.cfg.unusable.7-1")) });
        {
            ToldHandler handler;
            ParamStoreScope after(cfg);
            OVParam::instance()->retryUnwrittenSettings();
            EXPECT_TRUE(handler.told.empty());
            EXPECT_EQ(OVParam::instance()->systemValue("tab"), "2");
        }
        QFile::remove(QString::fromStdString(path("p.cfg.unusable.7-1")));
        QFile::remove(QString::fromStdString(foreign));
    }
}
