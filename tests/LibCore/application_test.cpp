// Tests of the parameter store and the application frame's start-up.
#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "tests/common/locationsandbox.h"
#include "tests/common/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Omvari;
using OvTest::readFile;
using OvTest::writeFile;

namespace {

// An argument vector that outlives the store using it.
struct Arguments
{
    // The pointers lead into the strings of texts, so they are collected only once that vector is
    // complete. Adding a text later could move the strings and leave the pointers dangling.
    explicit Arguments(std::vector<std::string> args)
        : texts(std::move(args))
    {
        for (std::string& text : texts)
            pointers.push_back(text.data());
        // The closing null matches the argument vector of main() and is not counted by argc().
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

// A store set up as the frame does it, with an "Editor" option bound to
// editor and a parameter file at cfg.
struct Store
{
    Store(std::vector<std::string> args, const std::string& cfg)
        : arguments(std::move(args))
        , param(arguments.argc(), arguments.argv(), "planner", "1.2", "Plans things", "Vendor",
              "Ann Author", "01-Jan-2024", "planner-1.2", "T42")
    {
        // The flags belong to the class, not to one command line, so what an earlier store was
        // asked to show must be wiped before this one parses.
        OVParamCmdLine::clearShowFlags();
        OVParamCmdLine commandLine;
        commandLine.addHelpForms();
        commandLine.addVersionForms();
        OVParamValueGroup form("", "Specify the diary to load", "");
        OVParamOptionGroup db("DB", "Options for standard database mode.");
        OVParamOption editorOption("Editor", "Editor", &editor, false, "");
        editorOption.readEnvironment("OV_STORE_TEST_EDITOR");
        db.addOption(editorOption);
        form.addOptionGroup(db);
        commandLine.addValueGroup(form);
        OVParamFile file(cfg, true);
        // The same group serves the command line and the file, so both sources end in the one
        // variable editor.
        file.addValueGroup(form);
        param.setCommandLine(commandLine);
        param.addParameterFile(file);
    }
    int parse()
    {
        const int status = param.parse(&out);
        // The error is taken off the pending list so that an expected usage error does not reach
        // later tests; the caller still gets the status.
        if (isError(status))
            OVError::instance()->popPendingError();
        return status;
    }
    // Must stay declared before param: members are built in this order, and the constructor of
    // param is handed the count and pointers from here.
    Arguments arguments;
    std::string editor;
    OVParam param;
    std::ostringstream out;
};

// Runs body in a child process; its exit code and what it wrote on the
// standard output.  The process-wide registry and application stay
// untouched in the test process.
std::pair<int, std::string> inChild(const std::function<int()>& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return { -1, "" };
    // The child gets a copy of unwritten output. Without the flush that text could appear twice,
    // once of them inside the captured output.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        const int code = body();
        // _exit() flushes nothing, so the text still held by the C++ and the C stream has to be
        // pushed into the pipe by hand.
        std::cout.flush();
        std::fflush(stdout);
        // Ends the child at once, without static destructors or exit handlers. Returning instead
        // would let it run the remaining tests a second time.
        _exit(code);
    }
    // While the parent keeps its own write end open, read() never reports the end and the loop
    // below would not finish.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    // The pipe is emptied before waiting for the child: a child with more output than the pipe
    // holds would block in its write while the parent waited for it.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // A child ended by a signal has no exit code and gives -1, which no exit code can equal.
    return { WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, output };
}

// The smallest application the frame can run: one value of its own, and a start() whose printed
// word shows the tests whether the run got that far.
class Planner : public OVApplication
{
public:
    // The arguments come by reference because the base class receives pointers into them; they
    // must outlive the application.
    explicit Planner(Arguments& args)
        : OVApplication(args.argc(), args.argv(), "planner", "Planner", "dia", "1.2", "T42",
            "01-Jan-2024", "Plans things", "Vendor", "example.org", "(c)", "Ann Author",
            ":/logo.png", "help@example.org", "https://example.org")
    {
    }
    int addOptions(OVParam*, OVParamCmdLine* commandLine, OVParamFile* file) override
    {
        OVParamValueGroup form("", "Specify the diary to load", "");
        form.addValue(OVParamValue("diary", "Name of the diary file.", &diary, false));
        commandLine->addValueGroup(form);
        file->addValueGroup(form);
        return OVErrC_ok;
    }
    int start() override
    {
        std::cout << "started\n";
        return OVErrC_ok;
    }
    std::string diary; // the plan file named on the command line
};

} // namespace

TEST(ParamStore, ExecutablePathAndProgramName)
{
    // The path keeps its last separator, and a name without a folder gives "./". The program name
    // is cut at ".exe" even with more text behind it, but only in small letters, so "TOOL.EXE"
    // stays whole.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "C:\\Apps\\planner.exe", "C:\\Apps\\", "planner" },
        { "planner.exe", "./", "planner" },
        { "/usr/bin/tool.exe.bak", "/usr/bin/", "tool" },
        { "TOOL.EXE", "./", "TOOL.EXE" },
    };
    for (const auto& [arg0, path, name] : cases) {
        Arguments args({ arg0 });
        // The program name is passed empty, so the name checked below comes from the first
        // argument.
        const OVParam param(1, args.argv(), "", "", "", "", "", "", "", "");
        EXPECT_EQ(param.exePath(), path);
        EXPECT_EQ(param.programName(), name);
    }
}

TEST(ParamStore, CommandLineOverridesFileAndFileOverridesEnvironment)
{
    LocationSandbox sandbox;
    const std::string cfg = sandbox.root() + "/p.cfg";
    setenv("OV_STORE_TEST_EDITOR", "env", 1);
    {
        Store onlyEnvironment({ "planner" }, cfg);
        EXPECT_EQ(onlyEnvironment.parse(), OVErrC_ok);
        EXPECT_EQ(onlyEnvironment.editor, "env");
    }
    writeFile(cfg, "Editor=file\n");
    {
        // The environment variable is still set here, so "file" shows which of the two sources
        // wins.
        Store withFile({ "planner" }, cfg);
        EXPECT_EQ(withFile.parse(), OVErrC_ok);
        EXPECT_EQ(withFile.editor, "file");
    }
    {
        // All three sources now hold a value. The option stands between two "-extra-args" marks
        // and is still taken.
        Store withArgument({ "planner", "-extra-args", "--Editor", "cli", "-extra-args" }, cfg);
        EXPECT_EQ(withArgument.parse(), OVErrC_ok);
        EXPECT_EQ(withArgument.editor, "cli");
        EXPECT_EQ(withArgument.param.value("Editor"), "cli");
        // Asking for a second value where there is one gives an empty text, not an error.
        EXPECT_EQ(withArgument.param.value("Editor", 1), "");
        EXPECT_EQ(withArgument.param.valueCount("nothing"), 0);
    }
    // The environment belongs to the whole process. The checks above are EXPECTs, which do not
    // leave the test, so this line is reached even when one fails.
    unsetenv("OV_STORE_TEST_EDITOR");
}

TEST(ParamStore, StandardOutputsEndTheProgramQuietly)
{
    LocationSandbox sandbox;
    const std::string cfg = sandbox.root() + "/p.cfg";
    Store version({ "planner", "-v" }, cfg);
    // This status is not an error, yet it tells the caller to end without starting; the exit code
    // for it is 0.
    EXPECT_EQ(version.parse(), OVErrC_okShutdown);
    EXPECT_EQ(version.out.str(),
        "planner 1.2\n\n  Build Tag:  T42\n  Build Date: 01-Jan-2024\n\n"
        "Copyright 2024 Vendor\n\nWritten by Ann Author\n");

    Store tag({ "planner", "--tag" }, cfg);
    EXPECT_EQ(tag.parse(), OVErrC_okShutdown);
    EXPECT_EQ(tag.out.str(), "T42\n");

    Store man({ "planner", "--man" }, cfg);
    EXPECT_EQ(man.parse(), OVErrC_okShutdown);
    std::ostringstream usage;
    Store help({ "planner", "--help" }, cfg);
    EXPECT_EQ(help.parse(), OVErrC_okShutdown);
    // The synopsis of the manual page is the help text, so the expected page is put together from
    // the output of the help store.
    EXPECT_EQ(man.out.str(),
        "NAME\n        planner - Plans things\n\nSYNOPSIS\n" + help.out.str()
            + "\nDESCRIPTION\n\n\nFILES\n\n    " + cfg
            + "\n\nAUTHORS\n        Ann Author\n\nCOPYRIGHT\n"
              "        Copyright 2024 Vendor\n\n"
              "planner  1.2 (T42) 01-Jan-2024\n");

    // Only the usage error, with the help page, is written.
    Store both({ "planner", "--man", "--version" }, cfg);
    // Once one standard output is asked for, a second is refused as an invalid option with an
    // error of severity 1.
    EXPECT_EQ(both.parse(), OVSeverityFactor + OVErrC_ParamInvalid);
    EXPECT_EQ(both.out.str(), "Error: Invalid option --version\n\n" + help.out.str());
    // Flags left set would reach later tests, and the forked children too, as they start with a
    // copy of this process.
    OVParamCmdLine::clearShowFlags();
}

TEST(ParamStore, SettingsAreStoredInTheUserFile)
{
    LocationSandbox sandbox;
    // This store has no parameter file, so a setting has nowhere to go and a warning, severity 2,
    // comes back.
    OVParam bare;
    const int noFile = bare.setSystemValue("a", "1");
    EXPECT_EQ(noFile, 2 * OVSeverityFactor + OVErrC_FileNotExist);
    EXPECT_EQ(OVError::instance()->pendingAspect(0), "No user config file set.");
    OVError::instance()->popPendingError();

    const std::string cfg = sandbox.root() + "/p.cfg";
    writeFile(cfg, "# mine\nSystem=LastFile=a.dia\nSystem=Dup=1\nSystem=Dup=2\n");
    Store store({ "planner" }, cfg);
    ASSERT_EQ(store.parse(), OVErrC_ok);
    EXPECT_EQ(store.param.systemValue("Dup"), "1"); // the first one wins
    EXPECT_EQ(store.param.systemValue("Never"), "");

    // A setting the file holds already is not written again: a write replaces the file.
    const std::string stamp = OVFileIO::fileStamp(cfg);
    EXPECT_EQ(store.param.setSystemValue("LastFile", "a.dia"), OVErrC_ok);
    EXPECT_EQ(OVFileIO::fileStamp(cfg), stamp);

    EXPECT_EQ(store.param.setSystemValue("Editor", "nano"), OVErrC_ok);
    EXPECT_EQ(store.param.systemValue("Editor"), "nano");
    EXPECT_EQ(store.param.value("Editor"), "nano"); // a setting named like an option
    // The new setting is added at the end. The comment line and the second Dup, which reading
    // ignores, both survive the rewrite.
    EXPECT_EQ(OvTest::settingsLines(cfg),
        "# mine\nSystem=LastFile=a.dia\nSystem=Dup=1\nSystem=Dup=2\nSystem=Editor=nano\n");

    // A file removed meanwhile (by hand, or by another running copy) takes this run's change
    // alone, whatever this run read at its start.
    QFile::remove(QString::fromStdString(cfg));
    // The value equals the one in memory, but the file is gone. Whether to write must be decided
    // by what the file holds, or nothing would be stored here.
    EXPECT_EQ(store.param.setSystemValue("Editor", "nano"), OVErrC_ok);
    EXPECT_EQ(OvTest::settingsLines(cfg), "System=Editor=nano\n");
    // The values read at the start stay in memory although the new file no longer has them.
    EXPECT_EQ(store.param.systemValue("Dup"), "1");

    // A file that cannot be replaced is reported, and the setting holds.  A
    // name of 254 bytes leaves no room for the temporary's longer name.
    const std::string longCfg = sandbox.root() + "/" + std::string(250, 'p') + ".cfg";
    writeFile(longCfg, "System=Editor=nano\n");
    Store blocked({ "planner" }, longCfg);
    ASSERT_EQ(blocked.parse(), OVErrC_ok);
    const int pendingBefore = OVError::instance()->pendingCount();
    // The caller gets neither an error status nor a pending error: the new value counts for this
    // run while the file keeps the old one.
    EXPECT_EQ(blocked.param.setSystemValue("Editor", "vi"), OVErrC_ok);
    EXPECT_EQ(OVError::instance()->pendingCount(), pendingBefore);
    EXPECT_EQ(blocked.param.systemValue("Editor"), "vi");
    EXPECT_EQ(readFile(longCfg), "System=Editor=nano\n");
}

TEST(Application, ExitCodes)
{
    // The exit code is the severity, the status divided by OVSeverityFactor without the rest: even
    // code 99999 with severity 4 gives 4. The shutdown status gives 0 like plain success.
    const std::pair<int, int> cases[] = {
        { 0, 0 },
        { OVErrC_okShutdown, 0 },
        { OVSeverityFactor + OVErrC_ParamInvalid, 1 },
        { 2 * OVSeverityFactor + 1, 2 },
        { 3 * OVSeverityFactor + 256, 3 },
        { 4 * OVSeverityFactor + 99999, 4 },
    };
    for (const auto& [status, code] : cases)
        EXPECT_EQ(exitCodeFromStatus(status), code) << status;
}

TEST(Application, VersionEndsTheProgramWithoutStarting)
{
    LocationSandbox sandbox;
    const auto [code, out] = inChild([] {
        Arguments args({ "/opt/planner/planner", "--version" });
        Planner app(args);
        return exitCodeFromStatus(app.run());
    });
    EXPECT_EQ(code, 0);
    // The whole output is compared, so a "started" from start() would fail the test.
    EXPECT_EQ(out,
        "planner 1.2\n\n  Build Tag:  T42\n  Build Date: 01-Jan-2024\n\n"
        "Copyright 2024 Vendor\n\nWritten by Ann Author\n");
}

TEST(Application, RunStartsAfterSetUpAndFailuresGiveAnExitCode)
{
    // Set up before the fork, so that the child runs with the same folders and the parent can look
    // at them afterwards.
    LocationSandbox sandbox;
    const auto [code, out] = inChild([] {
        Arguments args({ "planner" });
        Planner app(args);
        return exitCodeFromStatus(app.run());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "started\n");
    EXPECT_TRUE(directoryExists(sandbox.root() + "/config"));

    const auto [failed, message] = inChild([] {
        Arguments args({ "planner", "--bogus" });
        Planner app(args);
        return exitCodeFromStatus(app.run());
    });
    EXPECT_EQ(failed, 1);
    // rfind() with position 0 only tests the beginning, so the rest of the help page may change
    // without breaking this test.
    EXPECT_EQ(message.rfind("Error: Invalid option --bogus\n\nplanner -h|--help", 0), 0u)
        << message;
    EXPECT_EQ(message.find("started"), std::string::npos);
}

TEST(Application, IdentityAndFolders)
{
    LocationSandbox sandbox;
    const auto [code, out] = inChild([] {
        Arguments args({ "C:\\Apps\\Planner\\planner.exe" });
        Planner app(args);
        // The child can answer only through its output and exit code, as a failed check inside it
        // would not reach the parent. The values therefore travel in one line, parted by bars.
        std::cout << app.executableDirectory() << '|' << app.docDirectory() << '|'
                  << app.nameAndRelease() << '|' << OVApplication::configLocation() << '|'
                  << OVApplication::cacheLocation() << '|' << OVApplication::appDataLocation();
        // A second application must not take the place of the first: instance() still gives app.
        // With no arguments the executable of the second is empty, which leaves nothing after the
        // last bar.
        OVApplication second(
            0, nullptr, "other", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
        std::cout << '|' << (OVApplication::instance() == &app) << '|' << second.executable();
        return 0;
    });
    EXPECT_EQ(code, 0);
    const std::string root = sandbox.root();
    // Backslashes come back as slashes, and only the document folder ends in one. The cache and
    // data folders carry vendor and program name, the configuration folder does not.
    EXPECT_EQ(out,
        "C:/Apps/Planner|C:/Apps/Planner/Doc/|planner-1.2|" + root + "/config|" + root
            + "/cache/Vendor/planner|" + root + "/data/Vendor/planner|1|");
}
