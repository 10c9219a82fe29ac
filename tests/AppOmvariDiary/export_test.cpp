// CSV export of entries: header and quoting, levels, guarded formula-like cells, a missing entry, a
// failed write.
#include "AppOmvariDiary/diary/exchange/export.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"

#include <QTemporaryDir>

#include <csignal>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;

// Runs exportEntries on a small tree of entries in a temporary folder and compares both the
// returned status and the bytes left on disk. The fixture builds the tree anew for each test,
// ids() turns entries into the list to export, and titles() parses a written file back into its
// first column. Raised errors are caught so that their text can be checked too.
const std::string header
    = "\"Title\",\"Start\",\"End\",\"Completion\",\"Duration\",\"Spent\",\"Remain\",\"Priority\","
      "\"Due\"\n";

class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The titles cover three cases: a comma with quotes, a formula, and a negative number that
        // begins like a formula. Grand sits at the third level, so a depth limit of 2 leaves it
        // out.
        parent = addEntry(plan, nullptr, 'O', "Parent, \"big\"");
        child = addEntry(plan, parent, 'O', "=SUM(A1)");
        addEntry(plan, child, 'O', "Grand");
        other = addEntry(plan, nullptr, 'O', "-12.5");
    }

    // A null entry becomes id 999, which stands for an entry the plan does not hold.
    OVIdList ids(std::initializer_list<const DiaryEntry*> entries) const
    {
        OVIdList list;
        for (const DiaryEntry* entry : entries)
            list.add(entry ? entry->getId() : 999, -1);
        return list;
    }

    // The titles of the file's lines after the header, each line checked to
    // hold nine quoted fields.  The reader drops an empty last field unless a
    // comma follows it, so each line is read with one more comma.
    std::vector<std::string> titles(const std::string& text) const
    {
        // Splitting at line breaks before parsing works only while no exported title holds a line
        // break.
        std::istringstream lines(text);
        std::vector<std::string> out;
        std::string line;
        for (bool first = true; std::getline(lines, line); first = false) {
            EXPECT_EQ(line.front(), '"');
            EXPECT_EQ(line.back(), '"');
            std::istringstream in(line + ",");
            const std::vector<std::string> fields = readCsvRecord(in);
            // Ten is the nine columns plus the field opened by the added comma.
            EXPECT_EQ(fields.size(), 10u) << line;
            if (!first && !fields.empty())
                out.push_back(fields.front());
        }
        return out;
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    Diary plan;
    DiaryEntry* parent = nullptr;
    DiaryEntry* child = nullptr;
    DiaryEntry* other = nullptr;
};

TEST_F(Export, LinesQuotingAndLevels)
{
    const std::string file = path("out.csv");
    ASSERT_EQ(exportEntries(plan, OVIdList(), file, 0), OVErrC_ok);
    EXPECT_EQ(OvTest::readFile(file), header);

    // 1 writes just the listed entries, 2 adds their children, and 0 or -1 goes down without
    // limit.
    const struct
    {
        int levels;
        std::vector<std::string> titles;
    } cases[] = {
        { 1, { "Parent, \"big\"", "-12.5" } },
        { 2, { "Parent, \"big\"", "'=SUM(A1)", "-12.5" } },
        { 0, { "Parent, \"big\"", "'=SUM(A1)", "Grand", "-12.5" } },
        { -1, { "Parent, \"big\"", "'=SUM(A1)", "Grand", "-12.5" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        // Each case writes to the same path, so matching titles also show that an export replaces
        // the file instead of appending to it.
        ASSERT_EQ(exportEntries(plan, ids({ parent, other }), file, c.levels), OVErrC_ok);
        const std::string text = OvTest::readFile(file);
        EXPECT_EQ(text.substr(0, header.size()), header);
        EXPECT_EQ(titles(text), c.titles);
    }
    const std::string text = OvTest::readFile(file);
    // Searches the raw text because titles() undoes the quoting: each inner quote is doubled, so
    // the field ends in three quotes.
    EXPECT_NE(text.find("\n\"Parent, \"\"big\"\"\",\""), std::string::npos);
    EXPECT_NE(text.find("\n\"'=SUM(A1)\",\""), std::string::npos);
    EXPECT_NE(text.find("\n\"-12.5\",\""), std::string::npos); // a number stays one
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(Export, AMissingEntryStopsWithTheLinesBeforeIt)
{
    const std::string file = path("out.csv");
    int status = OVErrC_ok;
    const OvTest::Raised raised = OvTest::catchRaised([&] {
        status = exportEntries(plan, ids({ other, nullptr, parent }), file, 1);
    });
    EXPECT_NE(status, OVErrC_ok);
    EXPECT_EQ(raised.code, OVErrC_Assert);
    EXPECT_EQ(raised.details, "Assertion Failed: entry != nullptr");
    // The entry listed before the missing one is written, and the one after it is not.
    EXPECT_EQ(titles(OvTest::readFile(file)), std::vector<std::string> { "-12.5" });
}

TEST_F(Export, AFailedWriteKeepsTheOldFileAndIsReported)
{
    const std::string file = path("out.csv");
    OvTest::writeFile(file, "old content\n");
    const OvTest::Raised unwritable = OvTest::catchRaised(
        [&] { exportEntries(plan, ids({ parent }), path("no/such/folder/out.csv"), 0); });
    EXPECT_EQ(unwritable.details.rfind("Could not create the file ", 0), 0u) << unwritable.details;

    // A file-size limit makes the write fail part-way, in a child process.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal kills the process; ignored, it lets the write return an error
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sixteen bytes is less than the header alone, so no export can fit.
        const rlimit limit { 16, 16 };
        setrlimit(RLIMIT_FSIZE, &limit);
        int status = OVErrC_ok;
        OvTest::catchRaised([&] { status = exportEntries(plan, ids({ parent, other }), file, 0); });
        // _exit skips destructors, so the child does not delete the temporary folder that the
        // parent still reads.
        _exit(isError(status) ? 3 : 0);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 3);
    EXPECT_EQ(OvTest::readFile(file), "old content\n");
}

} // namespace
