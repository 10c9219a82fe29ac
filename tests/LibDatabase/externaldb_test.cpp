// The external database record: stored form, store set-up, the newer-data test and report texts.
#include "dbtestsupport.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/storage/ovexternaldb.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "tests/common/locationsandbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OvDbTest {
namespace {

// 2024-03-01 12:00:00 UTC.
constexpr std::int64_t fixedNow = 1709294400LL * 1000000;

// Freezes the clock for each test, so a time stored by the record equals a later OVDate::now()
// exactly. TearDown must release it, or the frozen time would carry over into whatever runs next
// in this process.
class ExternalDBTest : public ::testing::Test
{
protected:
    void SetUp() override { OVClock::setFixed(fixedNow); }
    void TearDown() override { OVClock::clearFixed(); }
};

TEST_F(ExternalDBTest, TheStoredFormRoundTripsAndSetsTheStoreUp)
{
    OVExternalDB local('l', "/data/copy.ovp");
    local.setManual(true);
    local.setPushedNow();
    local.setPullTime(OVDate::now());
    const std::string text = textOf(local);
    // The type is stored as its character code: 'l' is 108, and 'i' in the record further down is
    // 105.
    EXPECT_NE(text.find("!dbType!108\n"), std::string::npos);
    EXPECT_NE(text.find("!manual!1\n"), std::string::npos);
    EXPECT_NE(text.find("!fileName!/data/copy.ovp\n"), std::string::npos);
    EXPECT_NE(text.find("!lastSyncTime!"), std::string::npos);
    EXPECT_NE(text.find("!mergeTime!"), std::string::npos);
    EXPECT_EQ(text.find("!repTime!"), std::string::npos);

    std::unique_ptr<OVExternalDB> read = readAs<OVExternalDB>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getType(), 'l');
    EXPECT_TRUE(read->isManual());
    EXPECT_EQ(read->getFileName(), "/data/copy.ovp");
    EXPECT_EQ(read->getLastPushTime(), OVDate::now());
    // Writing the record that was read gives the same text, so nothing stored is lost or added on
    // the way.
    EXPECT_EQ(textOf(*read), text);
    // Reading also sets up the file store, which supplies the "File:" line with the folder cut
    // off.
    EXPECT_EQ(read->getSummary(), "File: copy.ovp\n\nNo new data to merge.");

    std::unique_ptr<OVExternalDB> cloud
        = readAs<OVExternalDB>("{OVExternalDB\n!dbType!105\n!fileName!shared\n}\n");
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->getType(), 'i');
    EXPECT_FALSE(cloud->canWrite());
    EXPECT_EQ(cloud->getSummary(), "???\n\nNo new data to merge.");
}

TEST_F(ExternalDBTest, ACopyHasNoStoreUntilRead)
{
    OVExternalDB local('l', "/data/copy.ovp");
    local.setDetails("Merged.");
    // An empty text does not erase the details: the summary below still ends with "Merged."
    local.setDetails("");
    const OVExternalDB copy(local);
    EXPECT_EQ(copy.getType(), 'l');
    EXPECT_EQ(copy.getFileName(), "/data/copy.ovp");
    EXPECT_EQ(copy.getSummary(), "???\n\nMerged.");

    OVObject* created = nullptr;
    // Without a source object, create makes a blank record, with type 0 and no file name.
    ASSERT_EQ(OVExternalDB::create(&created, nullptr), OVErrC_ok);
    std::unique_ptr<OVObject> owner(created);
    auto* empty = dynamic_cast<OVExternalDB*>(created);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getType(), 0);
    EXPECT_EQ(empty->getFileName(), "");

    OVDBObject other;
    // The source must itself be an OVExternalDB; a plain OVDBObject is refused instead of being
    // copied in part.
    const Raised raised = catchRaised([&] { OVExternalDB::create(&created, &other); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to OVExternalDB failed.");
}

TEST_F(ExternalDBTest, NewerDataIsDataWrittenAfterTheLastPull)
{
    const OVDate earlier = OVDate::now() - OVDuration(0, 3600, 0);
    const OVDate now = OVDate::now();
    OVExternalDB neverPulled('l', "copy");
    OVExternalDB pulled('l', "copy");
    pulled.setPullTime(earlier);
    struct Case
    {
        const char* name;
        const OVExternalDB& record;
        OVDate theirs;
        OVDate ours;
        bool newer;
    };
    // Without a pull, theirs counts as newer even when it is older than ours, unless both write
    // times are equal. After a pull, theirs must be strictly later than the pull: a write at that
    // very moment was already fetched. Null and infinite times never count as newer.
    const Case cases[] = {
        { "never pulled", neverPulled, earlier, now, true },
        { "same write time", neverPulled, now, now, false },
        { "theirs null", pulled, OVDate::nullDate(), now, false },
        { "theirs infinite", neverPulled, OVDate::infinite(), now, false },
        { "after the pull", pulled, now, earlier - OVDuration(0, 60, 0), true },
        { "at the pull", pulled, earlier, now, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record.isNewer(c.theirs, c.ours), c.newer);
    }
}

TEST_F(ExternalDBTest, TheSyncTextShowsBothTimesAndTheStoreStatus)
{
    OVExternalDB none('n', "");
    EXPECT_EQ(none.getSyncText(), "Last merge from ???: .\nLast write to ???: .\n???\n");

    OVExternalDB cloud('i', "old");
    // The cloud name replaces the file name of an 'i' record; the 'l' record below ignores it, as
    // its name is a path.
    cloud.setCloudFileName("new");
    EXPECT_EQ(cloud.getFileName(), "new");
    OVExternalDB local('l', "old");
    local.setCloudFileName("new");
    EXPECT_EQ(local.getFileName(), "old");
}

TEST_F(ExternalDBTest, ALocalStoreReadsAndWritesItsFile)
{
    LocationSandbox sandbox;
    const std::string path = joinPath(sandbox.root(), "copy.ovp");
    OVExternalDB external('l', path);
    // The file does not exist yet, which counts as no new data rather than an error.
    EXPECT_FALSE(external.hasNewData());
    EXPECT_EQ(external.write("OVDatabase:7685\n"), OVErrC_ok);
    EXPECT_TRUE(fileExists(path));

    // The temporary stream closes at the end of this statement, so the text is on disk before
    // hasNewData looks.
    std::ofstream(path) << "OVDatabase:7685\nchanged\n";
    ASSERT_TRUE(external.hasNewData());
    // Taking the data also marks it as seen, so the next check finds nothing new.
    EXPECT_EQ(external.takeData(), "OVDatabase:7685\nchanged\n");
    EXPECT_FALSE(external.hasNewData());

    EXPECT_FALSE(OVExternalDB('l', "").hasNewData());
}

} // namespace
} // namespace OvDbTest
