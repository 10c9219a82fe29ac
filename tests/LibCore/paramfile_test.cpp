// Tests of reading and crash-safe rewriting of the parameter file.
#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "locationsandbox.h"
#include "tests/common/paramfileform.h"
#include "tests/common/testfiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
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
    EXPECT_EQ(readFile(cfg), "noequals\nEditor=vim\nSystem=a=1\nSystem=c=3\n");
}

TEST_F(ParamFileTest, ALineBreakInAValueAddsNoLine)
{
    const std::string cfg = path("p.cfg");
    OVParamFile file = OvTest::makeParamFile(cfg);
    OVParamSet set = storeSet(file);
    EXPECT_EQ(file.read(set), OVErrC_okEndOfFile);
    file.setSystemValue("System", "note", "x\nEditor=rm -rf ~");
    EXPECT_EQ(file.write(), OVErrC_ok);
    EXPECT_EQ(readFile(cfg), "System=note=x%0AEditor=rm -rf ~\n");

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
    EXPECT_EQ(readFile(path("config/q.cfg")), "System=a=1\n");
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
    EXPECT_EQ(readFile(cfg), newContent);
}
