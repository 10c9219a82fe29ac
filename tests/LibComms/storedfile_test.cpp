// Tests of the whole-file stores: change detection, reading, writing and the store choice.
#include "LibComms/cloud/ovcloudfile.h"
#include "LibComms/cloud/ovcloudinstance.h"
#include "LibComms/cloud/ovlocalfile.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "tests/common/errorscope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace Omvari;

namespace {

// Pending errors sit in the shared OVError instance and outlast the test that raised them, so the
// fixture drops them before and after each test, and the loop over refused files drops them
// between its cases.
void clearPendingErrors()
{
    OvTest::dropPendingErrors();
}

// Each test gets an empty folder, no pending errors and the real clock. The two static helpers go
// through QFile, not through a store, so the store under test is not told of what they do.
class StoredFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        clearPendingErrors();
    }
    void TearDown() override
    {
        // A time fixed by one test would otherwise stay in force for later tests of the same
        // process.
        OVClock::clearFixed();
        clearPendingErrors();
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // A change made by someone other than the store.
    static void writeOutside(const std::string& path, const std::string& bytes)
    {
        QFile file(QString::fromStdString(path));
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes.data(), bytes.size()), qint64(bytes.size()));
    }
    static std::string readBack(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // The marker tells a file that cannot be opened from an empty one, which gives "".
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    // The folder is deleted with this object, and the test library builds a new fixture for each
    // test, so no file carries over.
    QTemporaryDir dir;
};

// A store that may write, to show the base's write hold.
class WritableStore : public OVCloudFile
{
public:
    // Without this the store would answer like a plain OVCloudFile, whose canWrite() stays false
    // even after the hold has run out.
    WritableStore() { setCanWrite(true); }
    using OVCloudFile::setHoldTime;
};

} // namespace

// A last line without a line feed gets one: "a\nb" becomes "a\nb\n". An empty file stays empty
// instead of becoming a blank line, and a carriage return is kept as part of its line.
TEST_F(StoredFileTest, ReadGivesEveryLineWithOneLineFeed)
{
    const struct
    {
        const char* file;
        const char* content;
    } cases[] = {
        { "a\nb", "a\nb\n" },
        { "", "" },
        { "a\n\nb\n", "a\n\nb\n" },
        { "x\r\ny\n", "x\r\ny\n" },
    };
    for (const auto& c : cases) {
        const std::string file = path("data.txt");
        writeOutside(file, c.file);
        OVLocalFile store(file);
        EXPECT_EQ(store.read(), OVErrC_ok);
        // This holds for the empty file too, so new data is a state of its own and must not be
        // judged by whether the text is empty.
        EXPECT_TRUE(store.hasNewData(false)) << c.file;
        EXPECT_EQ(store.takeData(), c.content);
        EXPECT_FALSE(store.hasNewData(false));
    }
}

TEST_F(StoredFileTest, ReadsOnlyWhenTheFileChanged)
{
    const std::string file = path("db.txt");
    writeOutside(file, "one\n");
    OVLocalFile store(file);
    // No read() came before: with true, the store looks at the file itself and fetches the content
    // that takeData() then hands out.
    EXPECT_TRUE(store.hasNewData(true));
    EXPECT_EQ(store.takeData(), "one\n");
    EXPECT_FALSE(store.hasNewData(true));

    // Two outside changes before the content is taken: the later one wins.
    writeOutside(file, "two\n");
    EXPECT_TRUE(store.hasNewData(true));
    writeOutside(file, "three\n");
    EXPECT_TRUE(store.hasNewData(true));
    EXPECT_EQ(store.takeData(), "three\n");
    // Taking the content empties the store, so a second take gives nothing instead of the same
    // text again.
    EXPECT_EQ(store.takeData(), "");
    EXPECT_FALSE(store.hasNewData(false));
}

TEST_F(StoredFileTest, OwnWriteIsNotReadBackButAnOutsideChangeInTheSameSecondIs)
{
    const std::string file = path("db.txt");
    writeOutside(file, "old\n");
    OVLocalFile store(file);
    store.read();
    EXPECT_EQ(store.write("mine\n"), OVErrC_ok);
    EXPECT_FALSE(store.hasNewData(false)); // the untaken "old" content was dropped
    EXPECT_EQ(readBack(file), "mine\n");
    // The store must know the file as its own work; otherwise a program would load its own save as
    // if somebody else had made it.
    EXPECT_FALSE(store.hasNewData(true));

    // "mine\n" and "your\n" are both five bytes long and follow each other at once, so neither the
    // size nor a time in whole seconds is enough to notice the change.
    writeOutside(file, "your\n"); // same size, at once
    EXPECT_TRUE(store.hasNewData(true));
    EXPECT_EQ(store.takeData(), "your\n");

    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "db.txt" });
}

TEST_F(StoredFileTest, FailedWriteIsReportedAndChangesNothing)
{
    const std::string file = path("missing/db.txt");
    OVLocalFile store(file);
    // Content set by hand stands in for a change not yet taken. A successful write would drop it,
    // a failed one must keep it.
    store.setData("pending\n");
    const std::string before = store.statusText();
    const int status = store.write("new\n");
    // A status is the severity times 100000 plus the error code, so this is OVErrC_FileCreate with
    // severity 1.
    EXPECT_EQ(status, 100000 + OVErrC_FileCreate);
    EXPECT_EQ(OVError::instance()->pendingAspect(1), "Could not create the file " + file);
    EXPECT_EQ(store.statusText(), before);
    EXPECT_EQ(store.takeData(), "pending\n");
}

TEST_F(StoredFileTest, NoFileIsNoFailure)
{
    OVLocalFile unnamed("");
    OVLocalFile missing(path("nothing.txt"));
    for (OVLocalFile* store : { &unnamed, &missing }) {
        EXPECT_EQ(store->read(), OVErrC_ok);
        EXPECT_FALSE(store->hasNewData(true));
    }
    // The returned status alone would not show an error that was raised and left pending.
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// A pipe or a device may never end and a larger file would take memory
// without bound: none is read.  A pipe or a device counts as no file; a file
// too large is refused.
TEST_F(StoredFileTest, OnlyARegularFileOfBoundedSizeIsRead)
{
    const std::string pipe = path("pipe");
    // A plain open of a pipe for reading waits for a writer, and none comes here, so a store that
    // opened it without care would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = path("huge.txt");
    writeOutside(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), OVLocalFile::MaxReadSize + 1), 0); // sparse
    const struct
    {
        std::string file;
        int status;
    } cases[] = {
        { pipe, OVErrC_ok },
        { "/dev/zero", OVErrC_ok },
        { huge, 100000 + OVErrC_FileRead },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OVLocalFile store(c.file);
        EXPECT_EQ(store.read(), c.status);
        EXPECT_EQ(store.takeData(), "");
        clearPendingErrors();
    }
}

TEST_F(StoredFileTest, ANewNameForgetsTheOldFile)
{
    const std::string a = path("a.txt"), b = path("b.txt");
    writeOutside(a, "same\n");
    writeOutside(b, "same\n");
    OVLocalFile store(a);
    store.read();
    store.takeData();
    // Setting the same name again is no change: the store still knows a.txt and does not offer its
    // content twice.
    store.setFileName(a);
    EXPECT_FALSE(store.hasNewData(true));
    // Both files hold the same bytes, so the new data here comes from the change of name, not from
    // a difference in content.
    store.setFileName(b);
    EXPECT_TRUE(store.hasNewData(true));
    EXPECT_EQ(store.takeData(), "same\n");
}

TEST_F(StoredFileTest, DescriptionAndStatusText)
{
    // A backslash separates folders here as well, whatever the platform's own separator is.
    OVLocalFile windows("C:\\Data\\plan.db");
    EXPECT_EQ(windows.description(), "File: plan.db");
    const std::string file = path("plan.db");
    OVLocalFile store(file);
    // A store that has neither read nor written knows no change time, which leaves the gap before
    // the full stop.
    EXPECT_EQ(store.statusText(), "Reading from " + file + ", which was last changed at .");
    // After a write the change time is shown in the date library's "%C" form.
    OVClock::setFixed(std::int64_t(1900000000) * 1000000);
    ASSERT_EQ(store.write("x\n"), OVErrC_ok);
    const std::string changed = OVDate::now().format("%C");
    // An empty text would make the next check equal to the one for a store that never wrote.
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(store.statusText(),
        "Reading from " + file + ", which was last changed at " + changed + ".");
    OVCloudFile bare;
    EXPECT_EQ(bare.description(), "???");
    EXPECT_EQ(bare.statusText(), "???");
}

TEST_F(StoredFileTest, WriteHoldLastsThirtySecondsFromTheHoldTime)
{
    const std::int64_t start = std::int64_t(1700000000) * 1000000;
    OVClock::setFixed(start);
    OVCloudFile bare;
    WritableStore store;
    OVLocalFile local("");
    EXPECT_FALSE(bare.canWrite());
    EXPECT_FALSE(store.canWrite());
    EXPECT_TRUE(local.canWrite());
    // The hold runs from the construction at start: at 29 seconds it still applies, at exactly 30
    // it is over. The local store is free of it from the beginning.
    OVClock::setFixed(start + 29 * 1000000);
    EXPECT_FALSE(store.canWrite());
    OVClock::setFixed(start + 30 * 1000000);
    EXPECT_TRUE(store.canWrite());
    EXPECT_FALSE(bare.canWrite()); // the base never writes

    // A hold time in the future holds until 30 seconds after it.
    OVClock::setFixed(start + 100 * 1000000);
    // The hold time becomes start + 100 s. With the clock put back to start writing is refused,
    // and it is allowed again at start + 130 s.
    store.setHoldTime(OVDate::now());
    OVClock::setFixed(start);
    EXPECT_FALSE(store.canWrite());
    OVClock::setFixed(start + 130 * 1000000);
    EXPECT_TRUE(store.canWrite());
}

TEST_F(StoredFileTest, InstanceWithoutStoreAnswersDefaults)
{
    for (int type : { 'i', 'n' }) {
        OVCloudInstance instance;
        EXPECT_EQ(instance.setFileType(type, path("db.txt")), OVErrC_ok);
        EXPECT_FALSE(instance.canWrite());
        EXPECT_EQ(instance.read(), OVErrC_ok);
        // Without a store a write answers ok and stores nothing, so a caller has to ask canWrite()
        // to learn whether writing has any effect.
        EXPECT_EQ(instance.write("x\n"), OVErrC_ok);
        EXPECT_FALSE(instance.hasNewData(true));
        EXPECT_EQ(instance.takeData(), "");
        EXPECT_EQ(instance.description(), "???");
        EXPECT_EQ(instance.statusText(), "???");
    }
    EXPECT_EQ(readBack(path("db.txt")), "<missing>");

    // Unknown letters and 0 fall back to 'n'. The type 'i' is valid and counts as cloud although
    // no store answers for it above.
    const struct
    {
        int type, valid;
        bool cloud;
    } letters[] = { { 'l', 'l', false }, { 'i', 'i', true }, { 'n', 'n', false },
        { 'x', 'n', false }, { 0, 'n', false } };
    for (const auto& l : letters) {
        EXPECT_EQ(OVCloudInstance::validFileType(l.type), l.valid);
        EXPECT_EQ(OVCloudInstance::isCloudType(l.type), l.cloud);
    }
}

TEST_F(StoredFileTest, InstanceOfALocalFileOwnsAStoreForIt)
{
    const std::string file = path("ext.db");
    writeOutside(file, "row\n");
    OVCloudInstance instance;
    EXPECT_EQ(instance.setFileType('l', file), OVErrC_ok);
    EXPECT_TRUE(instance.canWrite());
    EXPECT_EQ(instance.description(), "File: ext.db");
    EXPECT_TRUE(instance.hasNewData(true));
    EXPECT_EQ(instance.takeData(), "row\n");
    EXPECT_EQ(instance.write("rows\n"), OVErrC_ok);
    EXPECT_FALSE(instance.hasNewData(true));

    // Another type drops the store; coming back builds a fresh one that knows the name.
    instance.setFileType('n', file);
    EXPECT_FALSE(instance.canWrite());
    instance.setFileType('l', file);
    // What the old store knew of its own write went with it, so the fresh one offers "rows\n" as
    // new.
    EXPECT_TRUE(instance.hasNewData(true));
    EXPECT_EQ(instance.takeData(), "rows\n");

    // Choosing the type does not touch the file: a folder that does not exist shows up only when
    // writing.
    EXPECT_EQ(instance.setFileType('l', path("no/such/folder/x.db")), OVErrC_ok);
    EXPECT_EQ(instance.write("x\n"), 100000 + OVErrC_FileCreate);
    // The instance adds its own place to the trace of an error that passes through it.
    EXPECT_NE(OVError::instance()->pendingDetails()->location().find("ovcloudinstance.cpp:"),
        std::string::npos);
}

TEST_F(StoredFileTest, Dumps)
{
    OVCloudInstance instance;
    instance.setFileType('l', "/tmp/x.db");
    OVLocalFile store("/tmp/x.db");
    store.setData("a\n");
    std::ostringstream lastMod;
    // A store that has not yet touched its file dumps the infinite date; the expected text is
    // taken from the date's own output.
    lastMod << OVDate::infinite();
    std::ostringstream out;
    instance.dump(out, 0);
    store.dump(out, 0);
    EXPECT_EQ(out.str(),
        "OVCloudInstance\n"
        " fileType: l\n"
        " fileName: /tmp/x.db\n"
        "OVLocalFile\n"
        " lastMod: "
            + lastMod.str()
            + "\n"
              " Base Class\n"
              "    OVCloudFile\n"
              "     fileName: /tmp/x.db\n"
              "     attrFile: /tmp/x.db.attr\n"
              "     canWrite: 1\n"
              "     newData:  1\n"
              "     data:     a\n");
}
