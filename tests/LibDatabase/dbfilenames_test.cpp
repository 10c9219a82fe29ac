// Plan file names: the part folder in the cache location and the companion files of a plan.
#include "dbtestsupport.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "tests/common/locationsandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>

namespace OvDbTest {
namespace {

// The using-declaration makes setReadOnly callable from the tests, so the read-only refusal can be
// reached without opening a plan.
class FileDatabase : public OVDatabase
{
public:
    using OVDatabase::setReadOnly;
};

class DBFileNames : public ::testing::Test
{
protected:
    std::string inRoot(const std::string& relative) const
    {
        return joinPath(sandbox.root(), relative);
    }
    // The folder is made first because a file stream creates no missing folders. The stream is a
    // temporary, so it has closed the file before the existence check. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    static void touch(const std::string& path)
    {
        ASSERT_EQ(makeDirectory(directoryPart(path), true), OVErrC_ok);
        std::ofstream(path) << "x";
        ASSERT_TRUE(fileExists(path));
    }

    LocationSandbox sandbox;
};

TEST_F(DBFileNames, EveryPlanHasItsOwnPartFolderUnderTheCacheLocation)
{
    // Both plans have the same file name, so only their folders can tell the two part paths apart.
    const std::string planA = inRoot("a/x.ovp");
    const std::string planB = inRoot("b/x.ovp");
    const std::string partA = OVDatabase::makePartPath(planA, true);
    const std::string partB = OVDatabase::makePartPath(planB, true);

    EXPECT_NE(partA, partB);
    EXPECT_EQ(fileNamePart(partA), "x.ovp");
    EXPECT_EQ(fileNamePart(partB), "x.ovp");
    const std::string cache = OVApplication::cacheLocation();
    ASSERT_FALSE(cache.empty());
    // Searching backwards from position 0 can match only at the very start, so 0 means the part
    // path begins with the cache location.
    EXPECT_EQ(partA.rfind(cache, 0), 0u);

    // Other spellings of the same plan, relative ones included, share it.
    const QString previous = QDir::currentPath();
    // The relative spellings are resolved against the working folder, which the whole process
    // shares; it is set back after the loop for the tests that follow.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(sandbox.root())));
    ASSERT_EQ(makeDirectory(inRoot("a/sub"), true), OVErrC_ok);
    // The backslash must count as a folder separator too, and "a/sub" was made above so that the
    // spelling with ".." runs through a real folder.
    for (const std::string& spelling : { std::string("a/x.ovp"), std::string("./a/sub/../x.ovp"),
             std::string("a\\x.ovp"), inRoot("a//x.ovp") }) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(OVDatabase::makePartPath(spelling, true), partA);
    }
    QDir::setCurrent(previous);

    // Without the part flag the plan's own path comes back untouched, and an empty name stays
    // empty even with it.
    EXPECT_EQ(OVDatabase::makePartPath(planA, false), planA);
    EXPECT_EQ(OVDatabase::makePartPath("", true), "");
    EXPECT_EQ(OVDatabase::makePartialPath(planA), partA + ".bpu");
}

TEST_F(DBFileNames, ThePartFolderDoesNotDependOnTheRun)
{
    // A fixed name for a fixed plan: should it change between runs or
    // releases, plans would lose their companion files.
    const std::string part = OVDatabase::makePartPath("/plans/team/roadmap.ovp", true);
    // The folder name is written out, not computed, so a changed derivation fails here even if it
    // still gave each plan a folder of its own.
    EXPECT_EQ(part,
        joinPath(joinPath(OVApplication::cacheLocation(), "365817ab15feadfb"), "roadmap.ovp"));
}

TEST_F(DBFileNames, FileNamesFollowThePlan)
{
    FileDatabase db;
    const std::string plan = inRoot("plans/p.ovp");
    db.setFileName(plan);
    EXPECT_EQ(db.getCompleteFile(), plan);
    // An empty argument asks about the database's own plan: the answer turns true once that plan's
    // partial file exists.
    EXPECT_FALSE(db.hasPartialFile(""));
    touch(OVDatabase::makePartialPath(plan));
    EXPECT_TRUE(db.hasPartialFile(""));
    EXPECT_TRUE(db.hasPartialFile(plan));
    EXPECT_FALSE(db.hasPartialFile(inRoot("plans/q.ovp")));

    db.setFileName("");
    EXPECT_EQ(db.getCompleteFile(), "");
    EXPECT_FALSE(db.hasPartialFile(""));
    // With no plan named there is nothing to look for, and that counts as success.
    EXPECT_EQ(db.removeSessionFiles(false, false), OVErrC_ok);
}

TEST_F(DBFileNames, LeftoversOfAnEarlierSessionAreReportedOrRemoved)
{
    FileDatabase db;
    const std::string plan = inRoot("plans/p.ovp");
    const std::string part = OVDatabase::makePartPath(plan, true);
    db.setFileName(plan);
    EXPECT_EQ(db.removeSessionFiles(false, false), OVErrC_ok);

    // Files named as a save's new and previous versions that no save of
    // the program left are the user's: neither reported nor removed.
    struct Case
    {
        std::string file;
        bool leftover;
    };
    const Case cases[] = {
        { plan + ".new", false },
        { plan + ".old", false },
        { part + ".bpu", true },
        { part + ".ovdbindex", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        touch(c.file);
        // The second argument is false here, so leftovers are reported by raising an error and
        // stay on disk. With keepPartial set, neither leftover is reported, not even the index; a
        // code of -1 means nothing was raised.
        for (bool keepPartial : { false, true }) {
            const Raised raised = catchRaised([&] { db.removeSessionFiles(keepPartial, false); });
            if (c.leftover && !keepPartial) {
                EXPECT_EQ(raised.code, OVErrC_FileExists);
                EXPECT_EQ(raised.details, "File " + c.file + " exists with main database.");
            } else {
                EXPECT_EQ(raised.code, -1);
            }
        }
        ASSERT_EQ(db.removeSessionFiles(false, true), OVErrC_ok);
        EXPECT_EQ(fileExists(c.file), !c.leftover);
        // The ".new" and ".old" files outlive the removal above, so they are deleted here to let
        // the next case start with its own file alone.
        QFile::remove(QString::fromStdString(c.file));
    }

    touch(part + ".bpu");
    touch(part + ".ovdbindex");
    // Keeping the partial changes spares only the ".bpu" file; the index beside it still goes.
    ASSERT_EQ(db.removeSessionFiles(true, true), OVErrC_ok);
    EXPECT_TRUE(fileExists(part + ".bpu"));
    EXPECT_FALSE(fileExists(part + ".ovdbindex"));

    // A read-only database refuses the removal with an error, and the partial file left from the
    // step above must still be there.
    db.setReadOnly(true);
    const Raised raised = catchRaised([&] { db.removeSessionFiles(false, true); });
    EXPECT_EQ(raised.code, OVErrC_DatabaseReadOnly);
    EXPECT_EQ(raised.details, "This database was opened read-only.");
    EXPECT_TRUE(fileExists(part + ".bpu"));
}

} // namespace
} // namespace OvDbTest
