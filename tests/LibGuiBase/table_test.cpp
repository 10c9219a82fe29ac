// Tests of the GUI-independent table, its colours and its CSV export.
#include "LibCore/error/overror.h"
#include "LibGui/base/ovtable.h"
#include "tests/common/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>

using namespace Omvari;
using OvTest::readFile;
using OvTest::writeFile;

namespace {

// Takes the error a test provoked off the registry, checking its code.
void expectPendingError(int code)
{
    // The assertion leaves this helper when nothing is pending, so the code is not read from an
    // empty registry.
    ASSERT_TRUE(OVError::instance()->hasPendingError());
    EXPECT_EQ(OVError::instance()->pendingCode(), code);
    // Leaves the registry without this error, so the next test does not find it.
    OVError::instance()->popPendingError();
}

// Gives each test its own temporary folder, which QTemporaryDir deletes with the fixture object.
class TableCsvTest : public ::testing::Test
{
protected:
    std::string path(const char* name) const
    {
        return QDir(m_dir.path()).filePath(name).toStdString();
    }
    // Uses the same file name at each call. A test may call it again after changing the table, and
    // the second export replaces the first.
    std::string csvOf(const OVTable& table)
    {
        const std::string file = path("table.csv");
        EXPECT_EQ(table.writeCsv(file), OVErrC_ok);
        return readFile(file);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Components are percentages scaled to 255 with the fraction cut off: 50 gives 127.5, so 7F, and
// 10 gives 25.5, so 19. Below 0 becomes 00, above 100 becomes FF, and a value that is not a number
// becomes 00. Opacity has no place in the text, hence two equal results for 100 and 0.
TEST(Colour, HtmlTruncatesAndIgnoresOpacity)
{
    struct Case
    {
        OVColour colour;
        const char* html;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { OVColour(100, 50, 0, 100), "#FF7F00" },
        { OVColour(100, 50, 0, 0), "#FF7F00" },
        { OVColour(), "#000000" },
        { OVColour(100, 100, 100, 100), "#FFFFFF" },
        // Out of range values are stored as given but clamped for HTML.
        { OVColour(150, -20, 1e300, 100), "#FF00FF" },
        { OVColour(nan, 10, 0, 100), "#001900" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.colour.toHtml(), c.html);
    }
    // Clamping belongs to the HTML conversion; the getter returns the number as given.
    EXPECT_EQ(OVColour(150, -20, 0, 100).red(), 150);
}

TEST(Colour, ResetAndDump)
{
    OVColour colour(10, 20.5, 30, 40);
    std::ostringstream out;
    colour.dump(out, 1);
    EXPECT_EQ(out.str(),
        "    OVColour\n"
        "     red:     10\n"
        "     green:   20.5\n"
        "     blue:    30\n"
        "     opacity: 40\n");
    // Resets to opaque black, the same as a default colour.
    colour.reset();
    EXPECT_EQ(colour.toHtml(), "#000000");
    EXPECT_EQ(colour.opacity(), 100);
}

// The smallest table already has one cell, so reading (0, 0) needs no check beforehand. Its colour
// is white, unlike a default OVColour, which is black.
TEST(Table, NewTableIsOneEmptyWhiteCell)
{
    OVTable table;
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_TRUE(table.getUseRowHeaders());
    EXPECT_EQ(table.getCell(0, 0).getText(), "");
    EXPECT_EQ(table.getCell(0, 0).getId(), -1);
    EXPECT_EQ(table.getCell(0, 0).getColour().toHtml(), "#FFFFFF");
}

TEST(Table, SetCellGrowsAndIgnoresNegativeIndexes)
{
    OVTable table;
    // Column comes before row. Storing at (3, 5) grows the table to 4 columns and 6 rows, one more
    // than each index.
    table.setCell(OVTableEntry("x", 7, OVColour(0, 0, 100, 100)), 3, 5);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.getCell(3, 5).getText(), "x");
    EXPECT_EQ(table.getCell(3, 5).getId(), 7);
    EXPECT_EQ(table.getCell(3, 5).getColour().toHtml(), "#0000FF");
    // Visits the other 23 cells, since growing has to fill the gaps with the same empty white
    // entry a new table starts with.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 6; ++r) {
            if (c == 3 && r == 5) {
                continue;
            }
            EXPECT_EQ(table.getCell(c, r).getText(), "");
            EXPECT_EQ(table.getCell(c, r).getId(), -1);
            EXPECT_EQ(table.getCell(c, r).getColour().toHtml(), "#FFFFFF");
        }
    }
    // The headers grow together with the cells, although none was set.
    EXPECT_EQ(table.getColumnHeader(3).getColour().toHtml(), "#FFFFFF");
    EXPECT_EQ(table.getRowHeader(5).getId(), -1);

    // A negative index is ignored whole: nothing is stored in the first cell and the size stays 4
    // by 6.
    table.setCell(OVTableEntry("y"), -1, 0);
    table.setCell(OVTableEntry("y"), 0, -1);
    table.setColumnHeader(OVTableEntry("y"), -1);
    table.setRowHeader(OVTableEntry("y"), -2);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.getCell(0, 0).getText(), "");
}

// One index out of range is enough to return cell (0, 0). getCell(0, 2) does not fall back within
// column 0, so a caller cannot recognise a bad index from the result.
TEST(Table, GettersFallBackToTheFirstElement)
{
    OVTable table;
    table.setCell(OVTableEntry("first"), 0, 0);
    table.setCell(OVTableEntry("last"), 1, 1);
    table.setColumnHeader(OVTableEntry("C0"), 0);
    table.setRowHeader(OVTableEntry("R0"), 0);
    EXPECT_EQ(table.getCell(-1, 0).getText(), "first");
    EXPECT_EQ(table.getCell(0, 2).getText(), "first");
    EXPECT_EQ(table.getCell(2, 1).getText(), "first");
    EXPECT_EQ(table.getColumnHeader(5).getText(), "C0");
    EXPECT_EQ(table.getRowHeader(-1).getText(), "R0");
}

TEST(Table, ResizeKeepsContentsAndAtLeastOneCell)
{
    OVTable table;
    table.setCell(OVTableEntry("a"), 0, 0);
    table.setCell(OVTableEntry("b"), 2, 2);
    // Zero is raised to one in both directions, so the first cell survives with its text.
    table.resize(0, 0);
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.getCell(0, 0).getText(), "a");
    // Growing again adds empty cells; what the smaller size cut off is gone.
    table.resize(3, 2);
    EXPECT_EQ(table.getCell(0, 0).getText(), "a");
    EXPECT_EQ(table.getCell(2, 1).getText(), "");
}

// clear drops the contents and returns to one cell but keeps the row header setting, whereas reset
// restores that setting too.
TEST(Table, ClearKeepsFlagsAndResetRestoresThem)
{
    OVTable table;
    table.setCell(OVTableEntry("a"), 1, 1);
    table.setUseRowHeaders(false);
    table.clear();
    EXPECT_FALSE(table.getUseRowHeaders());
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.getCell(0, 0).getText(), "");
    table.reset();
    EXPECT_TRUE(table.getUseRowHeaders());
}

TEST(Table, RemoveColumnShiftsLaterColumns)
{
    OVTable table;
    for (int c = 0; c < 3; ++c) {
        table.setColumnHeader(OVTableEntry("H" + std::to_string(c)), c);
        table.setCell(OVTableEntry("c" + std::to_string(c)), c, 0);
    }
    // 3 is one past the last column. Like -1 it is ignored rather than taken as the nearest
    // column.
    table.removeColumn(3);
    table.removeColumn(-1);
    EXPECT_EQ(table.columnCount(), 3);
    table.removeColumn(1);
    EXPECT_EQ(table.columnCount(), 2);
    // The header and the cells must move together, or column 2's data would end up under another
    // title.
    EXPECT_EQ(table.getColumnHeader(1).getText(), "H2");
    EXPECT_EQ(table.getCell(1, 0).getText(), "c2");

    // With no column left the getters give an empty entry, and storing a
    // cell brings the table back.
    table.removeColumn(0);
    table.removeColumn(0);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.getCell(0, 0).getText(), "");
    EXPECT_EQ(table.getColumnHeader(0).getId(), -1);
    table.setCell(OVTableEntry("back"), 0, 0);
    EXPECT_EQ(table.columnCount(), 1);
    EXPECT_EQ(table.getCell(0, 0).getText(), "back");
}

// Source and copy are changed after the assignment, one by overwriting a cell and the other by
// growing, so storage shared between them would show.
TEST(Table, AssignmentCopiesEverythingIndependently)
{
    OVTable source;
    source.setColumnHeader(OVTableEntry("H", 3), 1);
    source.setRowHeader(OVTableEntry("R"), 2);
    source.setCell(OVTableEntry("x", 9, OVColour(100, 0, 0, 100)), 1, 2);
    source.setUseRowHeaders(false);

    OVTable copy;
    copy = source;
    // Made after the copy; the copy must still hold "x" in this cell.
    source.setCell(OVTableEntry("changed"), 1, 2);
    EXPECT_EQ(copy.columnCount(), 2);
    EXPECT_EQ(copy.rowCount(), 3);
    EXPECT_FALSE(copy.getUseRowHeaders());
    EXPECT_EQ(copy.getColumnHeader(1).getId(), 3);
    EXPECT_EQ(copy.getRowHeader(2).getText(), "R");
    EXPECT_EQ(copy.getCell(1, 2).getText(), "x");
    EXPECT_EQ(copy.getCell(1, 2).getColour().toHtml(), "#FF0000");
    // The copy's handlers are its own: growing it works on its own.
    copy.setCell(OVTableEntry("y"), 4, 4);
    EXPECT_EQ(copy.columnCount(), 5);
}

// The first line begins with the empty corner above the row headers, which is written without
// quotes. The empty header and cell texts are written as a pair of quotes.
TEST_F(TableCsvTest, NewTable)
{
    OVTable table;
    EXPECT_EQ(csvOf(table), ",\"\",\n\"\",\"\",\n");
}

TEST_F(TableCsvTest, HeadersAndCellsEachFollowedByAComma)
{
    OVTable table;
    table.setColumnHeader(OVTableEntry("A"), 0);
    table.setColumnHeader(OVTableEntry("B"), 1);
    table.setRowHeader(OVTableEntry("R"), 0);
    table.setCell(OVTableEntry("x"), 0, 0);
    table.setCell(OVTableEntry("y"), 1, 0);
    EXPECT_EQ(csvOf(table), ",\"A\",\"B\",\n\"R\",\"x\",\"y\",\n");

    // Without row headers the corner goes as well as the first field of each row; otherwise the
    // titles would stand one column off.
    table.setUseRowHeaders(false);
    EXPECT_EQ(csvOf(table), "\"A\",\"B\",\n\"x\",\"y\",\n");
}

// Doubling is needed because a single quote mark would end the field. The comma and the line break
// stay as they are, being inside the quotes.
TEST_F(TableCsvTest, QuotesAreDoubledAndOtherTextKept)
{
    OVTable table;
    table.setUseRowHeaders(false);
    table.setColumnHeader(OVTableEntry("say \"hi\""), 0);
    table.setCell(OVTableEntry("a,b\nc"), 0, 0);
    EXPECT_EQ(csvOf(table), "\"say \"\"hi\"\"\",\n\"a,b\nc\",\n");
}

// Text starting with = or @, and a lone "-", gets an apostrophe in front so that a spreadsheet
// shows it instead of calculating it. "-4.5" also starts with a minus but is a number and stays
// unchanged. Headers follow the same rule as cells.
TEST_F(TableCsvTest, ASpreadsheetFormulaIsWrittenAsTextAndANumberAsANumber)
{
    OVTable table;
    table.setUseRowHeaders(false);
    table.setColumnHeader(OVTableEntry("@total"), 0);
    table.setCell(OVTableEntry("=SUM(A1)"), 0, 0);
    table.setCell(OVTableEntry("-4.5"), 1, 0);
    table.setColumnHeader(OVTableEntry("-"), 1);
    EXPECT_EQ(csvOf(table), "\"'@total\",\"'-\",\n\"'=SUM(A1)\",\"-4.5\",\n");
}

TEST_F(TableCsvTest, ReplacesAnExistingFile)
{
    const std::string file = path("old.csv");
    // Much longer than the new export, so leftover characters would show if the file were
    // overwritten without being shortened.
    writeFile(file, std::string(1000, 'z'));
    OVTable table;
    ASSERT_EQ(table.writeCsv(file), OVErrC_ok);
    EXPECT_EQ(readFile(file), ",\"\",\n\"\",\"\",\n");
}

TEST_F(TableCsvTest, MissingFolderIsAUserErrorAndCreatesNothing)
{
    const std::string file = path("missing/table.csv");
    OVTable table;
    const int status = table.writeCsv(file);
    EXPECT_EQ(severityOf(status), 1);
    // The message has to be read before expectPendingError, which takes the error off the
    // registry.
    EXPECT_EQ(pendingErrorMessage(), "Could not create the file " + file);
    expectPendingError(OVErrC_FileCreate);
    EXPECT_FALSE(QDir(QString::fromStdString(path("missing"))).exists());
}

// The table's one cell holds 100000 characters against a limit of 4096 bytes, so the write cannot
// finish. The old file must survive complete.
TEST_F(TableCsvTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const std::string file = path("kept.csv");
    writeFile(file, "old contents\n");
    OVTable table;
    table.setCell(OVTableEntry(std::string(100000, 'x')), 0, 0);

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers the soft limit alone. The hard limit stays as it was, which allows the saved value to
    // be restored afterwards.
    small.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write returns an error that writeCsv can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int status = table.writeCsv(file);
    // Restored before the checks, so that neither their output nor the files of later tests run
    // into the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(severityOf(status), 1);
    expectPendingError(OVErrC_FileWrite);
    EXPECT_EQ(readFile(file), "old contents\n");
    // Just kept.csv is left, so a failed export leaves no partial file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

// The colour's own dump starts one level in under its label, so its members stand at five spaces
// while those of the entry stand at one.
TEST(Table, EntryDumpNestsItsColour)
{
    std::ostringstream out;
    OVTableEntry("cell", 4, OVColour(1, 2, 3, 4)).dump(out, 0);
    EXPECT_EQ(out.str(),
        "OVTableEntry\n"
        " text: cell\n"
        " id:   4\n"
        " colour\n"
        "    OVColour\n"
        "     red:     1\n"
        "     green:   2\n"
        "     blue:    3\n"
        "     opacity: 4\n");
}
