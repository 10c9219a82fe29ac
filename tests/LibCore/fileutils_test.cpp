// Tests of the path helpers, the file operations and folder scans.
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovdirectory.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Omvari;
using OvTest::readFile;
using OvTest::writeFile;

namespace {

// Takes the newest pending error, which must be a warning of code, and
// returns its details text.
std::string takeWarning(int status, int code)
{
    OVError* registry = OVError::instance();
    EXPECT_EQ(status, 2 * OVSeverityFactor + code);
    EXPECT_EQ(registry->pendingStatus(), status);
    const std::string details = registry->pendingAspect(0);
    registry->popPendingError();
    return details;
}

class FileUtilsTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const
    {
        return dir.path().toStdString() + "/" + name;
    }
    QTemporaryDir dir;
};

} // namespace

TEST(PathParts, TakeBothSeparatorsApart)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        { "C:\\Data\\plan.db", "C:\\Data\\", "plan.db", ".db", "C:\\Data\\plan" },
        { "/home/u/plan.db", "/home/u/", "plan.db", ".db", "/home/u/plan" },
        { "plan.db", "./", "plan.db", ".db", "plan" },
        { "", "./", "", "", "" },
        { ".", "./", ".", ".", "" },
        { "..", "../", "..", ".", "." },
        { "a/b/", "a/b/", "", "", "a/b/" },
        { "a.b\\c", "a.b\\", "c", "", "a.b\\c" },
        { "c.tar.gz", "./", "c.tar.gz", ".gz", "c.tar" },
        { ".cfg", "./", ".cfg", ".cfg", "" },
        { "x/a.b/c", "x/a.b/", "c", "", "x/a.b/c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(directoryPart(c.path), c.directory);
        EXPECT_EQ(fileNamePart(c.path), c.fileName);
        EXPECT_EQ(extensionPart(c.path), c.extension);
        EXPECT_EQ(removeExtension(c.path), c.withoutExtension);
    }
}

TEST(PathParts, AbsolutePaths)
{
    const std::pair<const char*, bool> cases[] = {
        { "\\x", true },
        { "/x", true },
        { "C:", true },
        { "C:x", true },
        { "1:x", false },
        { "x", false },
        { "", false },
        { "x/y", false },
    };
    for (const auto& [path, absolute] : cases)
        EXPECT_EQ(isAbsolutePath(path), absolute) << path;
}

TEST(PathParts, CleanPath)
{
    struct Case
    {
        const char* path;
        bool native;
        const char* cleaned;
    };
    const Case cases[] = {
        { "a//b", false, "a/b" },
        { "a/./b", true, "a/b" },
        { "a\\.\\b", true, "a/b" },
        { "a\\b\\..\\c\\", false, "a/c" },
        { "a/../../y", false, "../y" },
        { "//server/share/./f", false, "//server/share/f" },
        { "\\\\server\\share", true, "//server/share" },
        { "../a/b/..", false, "../a" },
        { "", true, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanPath(c.path, c.native), c.cleaned) << c.path;
    EXPECT_EQ(joinPath("/cfg", "p.cfg"), "/cfg/p.cfg");
    EXPECT_EQ(joinPath("/cfg/", "p.cfg"), "/cfg/p.cfg");
}

TEST_F(FileUtilsTest, FileTestsAnswerTrueOnlyForRegularFiles)
{
    writeFile(path("f.txt"), "x");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(fileExists(path("f.txt")));
    EXPECT_FALSE(fileExists(path("missing")));
    EXPECT_FALSE(fileExists(dir.path().toStdString()));
    EXPECT_FALSE(fileExists(path("pipe"))); // must not block either
    EXPECT_TRUE(directoryExists(dir.path().toStdString()));
    EXPECT_FALSE(directoryExists(path("f.txt")));
}

TEST_F(FileUtilsTest, MakeDirectory)
{
    EXPECT_EQ(makeDirectory(path("a/b/c"), false), OVErrC_ok);
    EXPECT_TRUE(directoryExists(path("a/b/c")));
    EXPECT_EQ(makeDirectory(path("a/b"), true), OVErrC_ok);
    const int status = makeDirectory(path("a/b"), false); // a warning: returned, not thrown
    EXPECT_EQ(takeWarning(status, OVErrC_FileExists), path("a/b") + " already exists");

    writeFile(path("plain"), "x");
    const int blocked = makeDirectory(path("plain/sub"), true);
    EXPECT_EQ(takeWarning(blocked, OVErrC_FileCreate), "Could not create " + path("plain/sub"));
}

TEST_F(FileUtilsTest, DeleteFile)
{
    EXPECT_EQ(deleteFile(path("missing"), false), OVErrC_ok);
    const int status = deleteFile(path("missing"), true);
    EXPECT_EQ(takeWarning(status, OVErrC_FileNotExist),
        "The file " + path("missing") + " does not exist.");
    writeFile(path("f"), "x");
    EXPECT_EQ(deleteFile(path("f"), true), OVErrC_ok);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("f"))));
}

TEST_F(FileUtilsTest, CopyFile)
{
    writeFile(path("src"), "new");
    EXPECT_EQ(copyFile(path("src"), path("made/dst"), false), OVErrC_ok);
    EXPECT_EQ(readFile(path("made/dst")), "new");

    writeFile(path("old"), "old");
    const int refused = copyFile(path("src"), path("old"), false);
    EXPECT_EQ(
        takeWarning(refused, OVErrC_FileExists), "The file " + path("old") + " already exists.");
    EXPECT_EQ(readFile(path("old")), "old");
    EXPECT_EQ(copyFile(path("src"), path("old"), true), OVErrC_ok);
    EXPECT_EQ(readFile(path("old")), "new");
    EXPECT_EQ(readFile(path("src")), "new");

    const int missing = copyFile(path("nothing"), path("x"), true);
    EXPECT_EQ(takeWarning(missing, OVErrC_FileNotExist),
        "The file " + path("nothing") + " does not exist.");
}

TEST_F(FileUtilsTest, RenameFile)
{
    writeFile(path("src"), "new");
    writeFile(path("dst"), "old");
    const int refused = renameFile(path("src"), path("dst"), false);
    EXPECT_EQ(
        takeWarning(refused, OVErrC_FileExists), "The file " + path("dst") + " already exists.");
    EXPECT_EQ(readFile(path("dst")), "old");

    EXPECT_EQ(renameFile(path("src"), path("dst"), true), OVErrC_ok);
    EXPECT_EQ(readFile(path("dst")), "new");
    EXPECT_FALSE(fileExists(path("src")));

    // Unlike a copy, a rename creates no folder.
    const int noFolder = renameFile(path("dst"), path("none/dst"), false);
    EXPECT_EQ(takeWarning(noFolder, OVErrC_FileDelete),
        "Could not rename " + path("dst") + " to " + path("none/dst"));
    EXPECT_EQ(readFile(path("dst")), "new");
}

TEST_F(FileUtilsTest, ScanMatchesPatternsWithoutRegardToCase)
{
    for (const char* name : { "b.db", "X.DB", "a.cfg", "notes.txt" })
        writeFile(path(name), "x");
    QDir(dir.path()).mkpath("sub.db");

    OVDirectory folder(dir.path().toStdString());
    EXPECT_EQ(folder.scan("*.db, *.cfg", false), OVErrC_ok);
    std::vector<std::string> names;
    for (int i = 0; i < folder.count(); ++i)
        names.push_back(fileNamePart(folder.entry(i)->pathName()));
    // Name order is case-sensitive: upper case first.
    EXPECT_EQ(names, (std::vector<std::string> { "X.DB", "a.cfg", "b.db", "sub.db" }));
    EXPECT_TRUE(folder.entry(3)->isDirectory());
    EXPECT_FALSE(folder.entry(0)->isDirectory());
    EXPECT_EQ(folder.entry(-1), nullptr);
    EXPECT_EQ(folder.entry(folder.count()), nullptr);

    folder.scan("", false);
    EXPECT_EQ(folder.count(), 5);
}

TEST_F(FileUtilsTest, RecursiveScanListsSubfoldersAfterAndSurvivesLinkLoops)
{
    QDir(dir.path()).mkpath("sub/deeper");
    writeFile(path("top.db"), "x");
    writeFile(path("sub/inner.db"), "x");
    writeFile(path("sub/deeper/deep.db"), "x");
    // Links back up the tree must not send the scan round for ever.
    ASSERT_EQ(symlink(dir.path().toUtf8().constData(), path("sub/deeper/loop").c_str()), 0);
    ASSERT_EQ(symlink(path("sub").c_str(), path("again").c_str()), 0);

    OVDirectory folder(dir.path().toStdString());
    EXPECT_EQ(folder.scan("*.db", true), OVErrC_ok);
    std::vector<std::string> names;
    for (int i = 0; i < folder.count(); ++i)
        names.push_back(folder.entry(i)->pathName().substr(dir.path().size() + 1));
    const std::vector<std::string> viaSub { "top.db", "sub/inner.db", "sub/deeper/deep.db" };
    const std::vector<std::string> viaLink { "top.db", "again/inner.db", "again/deeper/deep.db" };
    EXPECT_TRUE(names == viaSub || names == viaLink) << ::testing::PrintToString(names);
}

TEST_F(FileUtilsTest, DurableWriterReplacesItsFileWholeOrNotAtAll)
{
    const std::string file = path("plan.new");
    writeFile(file, std::string(500, 'o'));
    {
        OVFileIO::DurableWriter writer(file);
        ASSERT_EQ(writer.open(), OVErrC_ok);
        ASSERT_EQ(writer.write("first\n"), OVErrC_ok);
        ASSERT_EQ(writer.write(""), OVErrC_ok);
        ASSERT_EQ(writer.write("second\n"), OVErrC_ok);
        EXPECT_EQ(readFile(file), std::string(500, 'o')); // untouched until the finish
        ASSERT_EQ(writer.finish(), OVErrC_ok);
    }
    EXPECT_EQ(readFile(file), "first\nsecond\n");

    // Given up before its finish: the file keeps what it held and the
    // half-written temporary goes.
    {
        OVFileIO::DurableWriter writer(file);
        ASSERT_EQ(writer.open(), OVErrC_ok);
        ASSERT_EQ(writer.write("half"), OVErrC_ok);
    }
    EXPECT_EQ(readFile(file), "first\nsecond\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "plan.new" });

    // A missing folder: the open and every write fail and name the file.
    {
        OVFileIO::DurableWriter writer(path("missing/plan.new"));
        const OvTest::Raised raised = OvTest::catchRaised([&] { writer.open(); });
        EXPECT_EQ(raised.code, OVErrC_FileCreate);
        EXPECT_EQ(raised.details, "Could not create the file " + path("missing/plan.new"));
        const OvTest::Raised failed = OvTest::catchRaised([&] { writer.write("x"); });
        EXPECT_EQ(failed.code, OVErrC_FileWrite);
    }

    // A folder in the way: the finish fails, and what is in the way stays.
    const std::string blocked = path("blocked");
    QDir().mkpath(QString::fromStdString(blocked));
    {
        OVFileIO::DurableWriter writer(blocked);
        ASSERT_EQ(writer.open(), OVErrC_ok);
        ASSERT_EQ(writer.write("x"), OVErrC_ok);
        const OvTest::Raised raised = OvTest::catchRaised([&] { writer.finish(); });
        EXPECT_EQ(raised.code, OVErrC_FileCreate);
        EXPECT_EQ(raised.details, "Could not create the file " + blocked);
    }
    EXPECT_TRUE(directoryExists(blocked));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "plan.new" });
}

// What a save asks before it replaces a file it wrote: whether the name
// still holds that file.  The same file untouched, or the same bytes under a
// new number, are it; another file, no file, or a folder link that leads
// elsewhere now (even to the same bytes) are not.  Other bytes in its folder
// are a change by another program, also where that program put the file's
// size and time back (rewritten in place, then touch -r), or wrote within
// the second of the save on a disk of whole-second times; a first look
// without the bytes lets those pass, and the rename's own look refuses them:
// nothing is renamed, the other program's bytes stay.
TEST_F(FileUtilsTest, APlaceIsTheFileLeftThereByItsBytesNotItsNameSizeOrTime)
{
    enum class Then {
        Untouched,
        OtherBytes,
        SameBytesNewFile,
        Gone,
        LinkElsewhere,
        InPlaceTimePutBack,
        SameSecondOnWholeSecondDisk,
    };
    const struct
    {
        Then then;
        int change;
        int firstLook; // without reading the bytes
    } cases[] = {
        { Then::Untouched, 0, 0 },
        { Then::OtherBytes, OVFileIO::changedElsewhere, OVFileIO::changedElsewhere },
        { Then::SameBytesNewFile, 0, 0 },
        { Then::Gone, ENOENT, ENOENT },
        { Then::LinkElsewhere, ENOENT, ENOENT },
        { Then::InPlaceTimePutBack, OVFileIO::changedElsewhere, 0 },
        { Then::SameSecondOnWholeSecondDisk, OVFileIO::changedElsewhere, 0 },
    };
    const auto setTime = [](const std::string& file, const struct timespec& when) {
        const struct timespec times[2] = { when, when };
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.then));
        const std::string name = "case" + std::to_string(static_cast<int>(c.then));
        const std::string own = path(name + "/own");
        const std::string elsewhere = path(name + "/elsewhere");
        const std::string link = path(name + "/link");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(own)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
        ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
        const std::string file = link + "/plan";
        const std::string text = "the plan as written\n";
        OVFileIO::DurableWriter writer(file);
        ASSERT_EQ(writer.open(), OVErrC_ok);
        ASSERT_EQ(writer.write(text), OVErrC_ok);
        ASSERT_EQ(writer.finish(), OVErrC_ok);
        // A disk of whole-second times shows the save's time so.
        if (c.then == Then::SameSecondOnWholeSecondDisk)
            ASSERT_NO_FATAL_FAILURE(setTime(file, { 1700000000, 0 }));
        OVFileIO::FilePlace place = OVFileIO::filePlace(file);
        place.digest = writer.digest();
        EXPECT_EQ(place.digest, OVFileIO::fileDigest(file));
        const struct timespec savedAt
            = { place.modified / 1000000000, place.modified % 1000000000 };

        const std::string otherBytes = "THE PLAN AS WRITTEN\n";
        switch (c.then) {
        case Then::Untouched:
            break;
        case Then::OtherBytes:
            ASSERT_EQ(OVFileIO::replaceDurably(file, "another plan\n"), OVErrC_ok);
            break;
        case Then::SameBytesNewFile:
            ASSERT_EQ(OVFileIO::replaceDurably(file, text), OVErrC_ok);
            break;
        case Then::Gone:
            ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
            break;
        case Then::LinkElsewhere:
            writeFile(elsewhere + "/plan", text);
            ASSERT_EQ(::unlink(link.c_str()), 0);
            ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
            break;
        case Then::InPlaceTimePutBack:
        case Then::SameSecondOnWholeSecondDisk: {
            // Written through the same file, as cp --preserve and an editor
            // that keeps the file do; then the time as it was (touch -r), or
            // the same whole second.
            QFile same(QString::fromStdString(file));
            ASSERT_TRUE(same.open(QIODevice::ReadWrite));
            ASSERT_EQ(same.write(otherBytes.data(), qint64(otherBytes.size())),
                qint64(otherBytes.size()));
            same.close();
            ASSERT_NO_FATAL_FAILURE(setTime(file, savedAt));
            break;
        }
        }
        EXPECT_EQ(OVFileIO::placeChange(place, file), c.change);
        EXPECT_EQ(OVFileIO::placeChange(place, file, false), c.firstLook);

        // The rename takes the name only from the file left there.
        const std::string replacement = joinPath(own, "plan.new");
        writeFile(replacement, "the next version\n");
        const std::string before = fileExists(file) ? readFile(file) : std::string();
        int change = -1;
        EXPECT_EQ(OVFileIO::renameOverUnchanged(replacement, place, file, change), OVErrC_ok);
        EXPECT_EQ(change, c.change);
        if (c.change == 0) {
            EXPECT_EQ(readFile(file), "the next version\n");
            continue;
        }
        EXPECT_TRUE(fileExists(replacement));
        if (!before.empty())
            EXPECT_EQ(readFile(file), before) << "what the other program left stays";
    }
}

TEST_F(FileUtilsTest, DurableReplaceKeepsTheOldFileOrWritesTheNewOneWhole)
{
    const std::string file = path("user.txt");
    writeFile(file, std::string(500, 'o'));
    ASSERT_EQ(OVFileIO::replaceDurably(file, "new\n"), OVErrC_ok);
    EXPECT_EQ(readFile(file), "new\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "user.txt" });

    // A temporary that cannot be made (a name of 254 bytes leaves no room
    // for its longer name): nothing is replaced, nothing is left behind, and
    // the error names the file at the severity asked for.
    const std::string full = path(std::string(250, 'u') + ".txt");
    writeFile(full, "old\n");
    for (int severity = 1; severity <= 3; ++severity) {
        SCOPED_TRACE(severity);
        const bool nameTemporary = severity == 2;
        const OvTest::Raised raised = OvTest::catchRaised(
            [&] { OVFileIO::replaceDurably(full, "lost\n", severity, nameTemporary); });
        EXPECT_EQ(raised.code, OVErrC_FileCreate);
        const std::string prefix = "Could not create the file " + full;
        EXPECT_EQ(raised.details.rfind(prefix, 0), 0u) << raised.details;
        // The temporary's name: the file's, a dot, a tag and ".tmp".
        EXPECT_EQ(raised.details.size() > prefix.size(), nameTemporary) << raised.details;
        EXPECT_EQ(readFile(full), "old\n");
    }
    QFile::remove(QString::fromStdString(full));

    // The quiet form raises nothing and says whether it replaced the file.
    EXPECT_TRUE(OVFileIO::replaceQuietly(file, "quiet\n"));
    EXPECT_EQ(readFile(file), "quiet\n");
    EXPECT_FALSE(OVFileIO::replaceQuietly(path("missing/user.txt"), "x"));
    EXPECT_FALSE(OVError::instance()->hasPendingError());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "user.txt" });
}

// Sees the names the durable writes use for their temporaries.
class TemporaryNames : public OVFileIO::DurabilityHook
{
public:
    void beforeWrite(const std::string& path) override { written.push_back(path); }
    void beforeRename(const std::string& from, const std::string& to) override
    {
        renamed.emplace_back(from, to);
    }
    std::vector<std::string> written;
    std::vector<std::pair<std::string, std::string>> renamed;
};

// In a folder others can write, a link planted where a temporary used to be
// named (the file's name and ".tmp", or the full save's ".new") must not
// carry a write to the file it points at; every write goes to a file of a
// fresh name that the write itself created, and the hooks still see it.
TEST_F(FileUtilsTest, DurableWritesFollowNoLinkPlantedInTheFolder)
{
    const std::string outside = path("outside.txt");
    writeFile(outside, "theirs\n");
    QDir().mkpath(QString::fromStdString(path("shared")));
    const std::string file = path("shared/export.csv");
    const std::string plan = path("shared/plan.new");
    ASSERT_EQ(symlink(outside.c_str(), (file + ".tmp").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), plan.c_str()), 0);

    TemporaryNames names;
    OVFileIO::setDurabilityHook(&names);
    EXPECT_EQ(OVFileIO::replaceDurably(file, "one\n"), OVErrC_ok);
    EXPECT_TRUE(OVFileIO::replaceQuietly(file, "two\n"));
    {
        OVFileIO::DurableWriter writer(plan);
        ASSERT_EQ(writer.open(), OVErrC_ok);
        ASSERT_EQ(writer.write("three\n"), OVErrC_ok);
        ASSERT_EQ(writer.finish(), OVErrC_ok);
    }
    OVFileIO::setDurabilityHook(nullptr);

    EXPECT_EQ(readFile(outside), "theirs\n");
    EXPECT_EQ(readFile(file), "two\n");
    EXPECT_EQ(readFile(plan), "three\n");
    EXPECT_FALSE(QFileInfo(QString::fromStdString(plan)).isSymLink()); // replaced, not followed
    EXPECT_TRUE(QFileInfo(QString::fromStdString(file + ".tmp")).isSymLink()); // left alone

    ASSERT_EQ(names.written.size(), 3u);
    ASSERT_EQ(names.renamed.size(), 3u);
    for (size_t i = 0; i < names.written.size(); ++i) {
        const std::string& temporary = names.written[i];
        const std::string& target = names.renamed[i].second;
        SCOPED_TRACE(temporary);
        EXPECT_EQ(names.renamed[i].first, temporary);
        EXPECT_EQ(temporary.rfind(target + ".", 0), 0u);
        EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp");
        EXPECT_NE(temporary, file + ".tmp");
    }
    EXPECT_NE(names.written[0], names.written[1]); // no name is used twice
    EXPECT_EQ(QDir(QString::fromStdString(path("shared"))).entryList(QDir::Files | QDir::System),
        (QStringList { "export.csv", "export.csv.tmp", "plan.new" }));
}

// A rename that cannot cross file systems moves the file by a durable copy
// beside the target and a removal of the source, with and without
// overwrite; a target disk that is full keeps both files as they were.
TEST_F(FileUtilsTest, RenameAcrossFileSystemsCopiesThenRemoves)
{
    writeFile(path("plan.old"), "previous\n");
    writeFile(path("backup"), "older\n");
    {
        OvTest::FileFaults faults;
        faults.failRenames();
        EXPECT_EQ(renameFile(path("plan.old"), path("backup"), true), OVErrC_ok);
        EXPECT_EQ(readFile(path("backup")), "previous\n");
        EXPECT_FALSE(fileExists(path("plan.old")));

        writeFile(path("companion"), "index\n");
        const int refused = renameFile(path("companion"), path("backup"), false);
        EXPECT_EQ(takeWarning(refused, OVErrC_FileExists),
            "The file " + path("backup") + " already exists.");
        EXPECT_EQ(renameFile(path("companion"), path("moved"), false), OVErrC_ok);
        EXPECT_EQ(readFile(path("moved")), "index\n");
        EXPECT_FALSE(fileExists(path("companion")));

        writeFile(path("plan.old"), "newer\n");
        faults.failWrites("backup", ENOSPC);
        const int full = renameFile(path("plan.old"), path("backup"), true);
        EXPECT_EQ(takeWarning(full, OVErrC_FileWrite), "Failed write of " + path("backup"));
        EXPECT_EQ(OVFileIO::lastFailure(), ENOSPC);
        EXPECT_GT(faults.failedRenames, 0);
    }
    EXPECT_EQ(readFile(path("plan.old")), "newer\n");
    EXPECT_EQ(readFile(path("backup")), "previous\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
        (QStringList { "backup", "moved", "plan.old" })); // no temporary left
}

// Where the machine has a second file system (memory-backed /dev/shm on
// Linux), the rename crosses it for real.
TEST_F(FileUtilsTest, RenameAcrossARealSecondFileSystem)
{
    struct stat here = {};
    struct stat shm = {};
    if (stat(dir.path().toStdString().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0
        || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system";
    QTemporaryDir other("/dev/shm/ov-rename-XXXXXX");
    ASSERT_TRUE(other.isValid());
    const std::string source = other.path().toStdString() + "/plan.old";
    writeFile(source, std::string(3 << 20, 'x') + "end\n"); // more than one piece of the copy
    writeFile(path("plan.bk0"), "older\n");
    EXPECT_EQ(renameFile(source, path("plan.bk0"), true), OVErrC_ok);
    EXPECT_EQ(readFile(path("plan.bk0")).size(), (3u << 20) + 4);
    EXPECT_FALSE(fileExists(source));
    EXPECT_EQ(renameFile(path("plan.bk0"), source, false), OVErrC_ok);
    EXPECT_TRUE(fileExists(source));
}

// A full disk fails the data and keeps the old file; a read-only folder
// refuses the file before anything is created or truncated.  Each says
// why, and the same write succeeds once the cause is gone.
TEST_F(FileUtilsTest, PlayedWriteFailuresSayWhyAndKeepTheOldFile)
{
    const std::string file = path("plan.ovp");
    writeFile(file, "kept\n");
    struct Case
    {
        int error;
        int code;
        std::string text;
    };
    const Case cases[] = {
        { ENOSPC, OVErrC_FileWrite, "Failed write of " + file },
        { EROFS, OVErrC_FileCreate, "Could not create the file " + file },
        { EACCES, OVErrC_FileCreate, "Could not create the file " + file },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        OvTest::FileFaults faults;
        faults.failWrites("plan.ovp", c.error);
        OVFileIO::resetLastFailure();
        const int replaced = OVFileIO::replaceDurably(file, "new\n", OVSeverityWarning);
        EXPECT_EQ(takeWarning(replaced, c.code), c.text);
        EXPECT_EQ(OVFileIO::lastFailure(), c.error);
        EXPECT_EQ(OVFileIO::lastFailedFile(), file);
        // The error log, on the same disk, fails as the failure is raised:
        // the reason kept is still the plan's.
        faults.failWrites("error.log", ENOSPC);
        EXPECT_FALSE(OVFileIO::replaceQuietly(path("error.log"), "logged\n"));
        EXPECT_EQ(OVFileIO::lastFailure(), c.error);
        EXPECT_EQ(OVFileIO::lastFailedFile(), file);
        EXPECT_EQ(OVFileIO::isWriteRefusal(c.error), c.code == OVErrC_FileCreate);
        const int appended = OVFileIO::appendDurably(file, "more\n", true, OVSeverityWarning);
        EXPECT_EQ(takeWarning(appended, c.code), c.text);
        EXPECT_EQ(readFile(file), "kept\n");
        faults.clear();
        EXPECT_EQ(OVFileIO::appendDurably(file, "more\n", true), OVErrC_ok);
        EXPECT_EQ(readFile(file), "kept\nmore\n");
        writeFile(file, "kept\n");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "plan.ovp" });
}

// A file's lock is held by one handle at a time, in any process; a process killed while it holds
// it leaves it free at once, and a lock that cannot be made is told apart from one held elsewhere.
TEST_F(FileUtilsTest, AFileLockIsOneHoldersAtATimeAndFreeOnceItsHolderIsKilled)
{
    const std::string lockPath = OVFileLock::lockPathFor(path("shared.cfg"));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t holder = fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        close(report[0]);
        OVFileLock lock(lockPath);
        OvTest::sendReport(report[1], lock.lock(0));
        pause(); // until killed
        _exit(0);
    }
    close(report[1]);
    OVFileLock::Taken taken = OVFileLock::Unavailable;
    ASSERT_EQ(OvTest::readReport(report[0], taken), OvTest::ReportRead::Read);
    close(report[0]);
    ASSERT_EQ(taken, OVFileLock::Locked);
    OVFileLock mine(lockPath);
    EXPECT_EQ(mine.lock(0), OVFileLock::HeldElsewhere);
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(mine.lock(0), OVFileLock::Locked);

    OVFileLock second(lockPath);
    EXPECT_EQ(second.lock(0), OVFileLock::HeldElsewhere);
    mine.unlock();
    EXPECT_EQ(second.lock(0), OVFileLock::Locked);
    EXPECT_EQ(OVFileLock(path("no/such/folder/shared.cfg.lock")).lock(0), OVFileLock::Unavailable);
}

namespace {

// Waits for done, checked every millisecond; the limit only stops a hang.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer limit(OvTest::reportLimitMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Holds the lock of the file at path, as a copy that opened it does.
int holdLock(const std::string& path)
{
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(handle, 0) << path;
    EXPECT_EQ(::flock(handle, LOCK_EX | LOCK_NB), 0) << path;
    return handle;
}

// Whether another handle holds the lock of the file path names now.
bool lockedElsewhere(const std::string& path)
{
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (handle < 0)
        return false;
    const bool held = ::flock(handle, LOCK_EX | LOCK_NB) != 0;
    ::close(handle);
    return held;
}

// Whether this process has the file open at path (by its number) open
// through a handle other than except.
bool openHere(const std::string& path, int except)
{
    struct stat named;
    if (::stat(path.c_str(), &named) != 0)
        return false;
    DIR* handles = ::opendir("/proc/self/fd");
    bool found = false;
    while (const dirent* entry = handles ? ::readdir(handles) : nullptr) {
        struct stat open;
        const std::string handle = entry->d_name;
        found = found
            || (handle != "." && handle != ".." && std::stoi(handle) != except
                && ::stat(("/proc/self/fd/" + handle).c_str(), &open) == 0
                && open.st_dev == named.st_dev && open.st_ino == named.st_ino);
    }
    if (handles)
        ::closedir(handles);
    return found;
}

} // namespace

// The lock's file removed, or turned into a folder, a link or a pipe, while a copy holds the
// lock: the next copy finds a new file there, or none, and is still kept out by the shared file,
// which every copy locks too (the first makes it, empty, when there is none yet); once the holder
// is done, the next takes its turn.
TEST_F(FileUtilsTest, ALockFileChangedWhileItIsHeldKeepsTheNextCopyOut)
{
    const std::string shared = path("shared.cfg");
    const std::string lockPath = OVFileLock::lockPathFor(shared);
    const struct
    {
        const char* name;
        std::function<int()> change;
    } changes[] = {
        { "removed", [&] { return ::unlink(lockPath.c_str()); } },
        { "made again",
            [&] {
                const int removed = ::unlink(lockPath.c_str());
                writeFile(lockPath, "");
                return removed;
            } },
        { "a folder",
            [&] { return ::unlink(lockPath.c_str()) || ::mkdir(lockPath.c_str(), 0700); } },
        { "a link",
            [&] {
                return ::unlink(lockPath.c_str()) || ::symlink(shared.c_str(), lockPath.c_str());
            } },
        { "a pipe",
            [&] { return ::unlink(lockPath.c_str()) || ::mkfifo(lockPath.c_str(), 0600); } },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        OVFileLock holder(lockPath, shared);
        ASSERT_EQ(holder.lock(0), OVFileLock::Locked);
        EXPECT_TRUE(holder.holdsLockFile());
        EXPECT_TRUE(QFileInfo(QString::fromStdString(shared)).isFile());
        ASSERT_EQ(c.change(), 0);
        OVFileLock next(lockPath, shared);
        EXPECT_EQ(next.lock(0), OVFileLock::HeldElsewhere);
        holder.unlock();
        EXPECT_EQ(next.lock(0), OVFileLock::Locked);
        EXPECT_TRUE(lockedElsewhere(shared));
        next.unlock();
        QDir(QString::fromStdString(lockPath)).removeRecursively();
        QFile::remove(QString::fromStdString(lockPath));
    }
}

// A copy waiting for the lock gets it on a file that lost its name meanwhile: it takes the lock
// again on what the name holds then, as often as it changes, and never holds a file that keeps
// nobody out.  A name left empty is made again; one that became a folder leaves the turn to the
// shared file.
TEST_F(FileUtilsTest, ALockTakenOnAFileReplacedMeanwhileIsTakenAgainOnTheNewOne)
{
    const std::string shared = path("shared.cfg");
    const std::string lockPath = OVFileLock::lockPathFor(shared);
    const std::string made = path("made");
    writeFile(shared, "kept\n");
    enum class Then { HeldByAnother, Removed, Folder };
    const struct
    {
        const char* name;
        std::vector<Then> steps;
        bool onLockFile;
    } cases[] = {
        { "replaced by a file another holds", { Then::HeldByAnother }, true },
        { "replaced again while it waits", { Then::HeldByAnother, Then::HeldByAnother }, true },
        { "removed", { Then::Removed }, true },
        { "replaced, then turned into a folder", { Then::HeldByAnother, Then::Folder }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int held = holdLock(lockPath);
        OVFileLock waiting(lockPath, shared);
        std::atomic<bool> done { false };
        OVFileLock::Taken taken = OVFileLock::Unavailable;
        std::thread taker([&] {
            taken = waiting.lock(OvTest::reportLimitMs);
            done = true;
        });
        // Whatever fails below, the holder lets go and the waiting copy ends.
        const struct Release
        {
            int& held;
            std::thread& taker;
            ~Release()
            {
                if (held >= 0)
                    ::close(std::exchange(held, -1));
                taker.join();
            }
        } release { held, taker };
        ASSERT_TRUE(waitUntil([&] { return openHere(lockPath, held); }));
        for (const Then step : c.steps) {
            int next = -1;
            if (step == Then::HeldByAnother) {
                next = holdLock(made);
                ASSERT_EQ(::rename(made.c_str(), lockPath.c_str()), 0);
            } else {
                ASSERT_EQ(::unlink(lockPath.c_str()), 0);
                if (step == Then::Folder)
                    ASSERT_EQ(::mkdir(lockPath.c_str(), 0700), 0);
            }
            ::close(std::exchange(held, next));
            if (held < 0)
                break;
            // It waits for the new holder, never taking the file it waited for.
            ASSERT_TRUE(waitUntil([&] { return done || openHere(lockPath, held); }));
            ASSERT_FALSE(done) << "a lock taken while another holds the file the name leads to";
        }
        if (held >= 0)
            ::close(std::exchange(held, -1));
        ASSERT_TRUE(waitUntil([&] { return bool(done); }));
        ASSERT_EQ(taken, OVFileLock::Locked);
        EXPECT_EQ(waiting.holdsLockFile(), c.onLockFile);
        EXPECT_TRUE(lockedElsewhere(c.onLockFile ? lockPath : shared));
        waiting.unlock();
        QDir(QString::fromStdString(lockPath)).removeRecursively();
        QFile::remove(QString::fromStdString(lockPath));
    }
}
