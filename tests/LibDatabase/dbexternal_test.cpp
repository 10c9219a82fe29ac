// External copies of a plan: merge and replace through local files, pushes and the write guard.
#include "dbplanfixture.h"

#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovexternaldb.h"

#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace OvDbTest {
namespace {

using DBExternal = PlanTest;

std::set<std::string> nameSet(const OVDatabase& db)
{
    std::set<std::string> names;
    for (const auto& entry : namesOf(db))
        names.insert(entry.second);
    return names;
}

// A plan made elsewhere, at file, that lists the given local copies in its header.
void writeReceivedPlan(const std::string& file, const std::vector<std::string>& copies)
{
    OVDatabase sender("OmvariProject");
    ASSERT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    addUser(sender, "Own", "");
    std::string text;
    ASSERT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
    std::string listed;
    for (const std::string& copy : copies)
        listed += "@External\n" + textOf(OVExternalDB('l', copy));
    const std::string header = "@O:\n{OVDatabase\n";
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + header.size(), listed);
    sender.close();
    writeFile(file, text);
}

TEST_F(DBExternal, TwoPlansShareTheirChangesThroughALocalCopy)
{
    const std::string shared = path("shared.ovp");
    OVDatabase first("OmvariProject");
    ASSERT_EQ(openPlan(first, makePlan("first.ovp", { "Ann" })), OVErrC_ok);
    ASSERT_EQ(first.addExternal('l', shared, 0, nullptr), OVErrC_ok);
    advance(60);
    ASSERT_EQ(first.saveDatabase(true, true), OVErrC_ok);

    // The second plan takes the shared data in place of its own.
    advance(60);
    OVDatabase second("OmvariProject");
    ASSERT_EQ(openPlan(second, makePlan("second.ovp", { "Old" })), OVErrC_ok);
    OVExternalDB* external = nullptr;
    ASSERT_EQ(second.addExternal('l', shared, 1, &external), OVErrC_ok);
    EXPECT_EQ(second.getMergeState(), 2);
    EXPECT_EQ(nameSet(second), (std::set<std::string> { "Ann" }));
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external, second.findExternalByFile(shared));

    // Both change; the second saves first, the first merges that in.
    const int ann = namesOf(second).begin()->first;
    advance(60);
    ASSERT_EQ(renameUser(second, ann, "Anne", "Rename"), OVErrC_ok);
    ASSERT_EQ(second.saveDatabase(true, true), OVErrC_ok);
    advance(60);
    addUser(first, "Bob", "Add Bob");
    ASSERT_EQ(first.pullExternals(false), OVErrC_ok);
    EXPECT_EQ(first.getMergeState(), 3);
    EXPECT_EQ(nameSet(first), (std::set<std::string> { "Anne", "Bob" }));
    EXPECT_NE(
        first.getExternalDetails().find("Merged my data with data written at "), std::string::npos);
    first.close();
    second.close();
}

// A received plan names a file of the user's as its external copy: saving
// must not overwrite it until the user confirms, and never when it is not a plan.
TEST_F(DBExternal, PushesWriteOnlyConfirmedTargetsHoldingAPlanOrNothing)
{
    const std::string victim = path("notes.txt");
    writeFile(victim, "my notes\n");
    const std::string target = path("copy.ovp");
    const std::string file = path("received.ovp");
    {
        // Made elsewhere: the records are read from the file, not added here.
        OVDatabase sender("OmvariProject");
        ASSERT_EQ(sender.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        std::string text;
        ASSERT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
        OVExternalDB notes('l', victim);
        OVExternalDB copy('l', target);
        const std::string header = "@O:\n{OVDatabase\n";
        const size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos);
        text.insert(
            at + header.size(), "@External\n" + textOf(notes) + "@External\n" + textOf(copy));
        sender.close();
        writeFile(file, text);
    }
    OVDatabase db("OmvariProject");
    // Pulling would only read the listed files; the open leaves it out.
    ASSERT_EQ(db.openDatabase(file, false, false, "", false, false, false, false, "", true, false),
        OVErrC_ok);
    ASSERT_EQ(db.getExternalCount(), 2);
    advance(60);

    Raised refused = catchRaised([&] { db.pushExternals(true); });
    EXPECT_EQ(refused.code, OVErrC_FileWrite);
    EXPECT_NE(refused.details.find("was not set up on this computer"), std::string::npos);
    EXPECT_EQ(readFile(victim), "my notes\n");

    // Confirmed, the missing target is written; the text file still is not.
    db.confirmExternal(db.getExternalAt(0));
    db.confirmExternal(db.getExternalAt(1));
    EXPECT_EQ(db.pushExternal(db.getExternalAt(1)), OVErrC_ok);
    EXPECT_EQ(readFile(target).rfind("OVDatabase:7685\n", 0), 0u);
    Raised notPlan = catchRaised([&] { db.pushExternal(db.getExternalAt(0)); });
    EXPECT_NE(notPlan.details.find("is not a plan file"), std::string::npos);
    EXPECT_EQ(readFile(victim), "my notes\n");
    db.close();
}

TEST_F(DBExternal, ManualCopiesArePushedOnlyWhenAskedFor)
{
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, makePlan("plan.ovp", { "Ann" })), OVErrC_ok);
    OVExternalDB* manual = nullptr;
    const std::string target = path("manual.ovp");
    ASSERT_EQ(db.addExternal('l', target, 0, &manual), OVErrC_ok);
    manual->setManual(true);
    ASSERT_EQ(deleteFile(target, true), OVErrC_ok);
    ASSERT_EQ(db.pushExternals(false), OVErrC_ok);
    EXPECT_FALSE(fileExists(target));
    ASSERT_EQ(db.pushExternals(true), OVErrC_ok);
    EXPECT_TRUE(fileExists(target));
    db.close();
}

TEST_F(DBExternal, TheListReportsEachCopyAndRemovesByType)
{
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    EXPECT_EQ(db.getExternalDetails(), "");
    EXPECT_EQ(db.pullExternals(true), OVErrC_ok);

    ASSERT_EQ(db.addExternal('n', "one", 0, nullptr), OVErrC_ok);
    ASSERT_EQ(db.addExternal('n', "two", 0, nullptr), OVErrC_ok);
    const std::string details = db.getExternalDetails();
    const size_t rule = details.find("--------------\n");
    ASSERT_NE(rule, std::string::npos);
    EXPECT_EQ(details.find("--------------\n", rule + 1), std::string::npos);
    EXPECT_NE(details.substr(details.size() - 15), "--------------\n");

    const int before = db.getLastChangeCount();
    EXPECT_EQ(db.removeExternal('l'), OVErrC_ok);
    EXPECT_EQ(db.getExternalCount(), 2);
    EXPECT_GT(db.getLastChangeCount(), before);
    EXPECT_EQ(db.removeExternal('n'), OVErrC_ok);
    EXPECT_EQ(db.getExternalCount(), 0);
}

// Opening a received plan pulls only the copies the user set up or confirmed
// for that plan, and only regular files of a plan's size: anything else is
// left unread, said once, and the plan opens as it is.
TEST_F(DBExternal, APullReadsOnlyConfirmedRegularCopiesOfAPlansSize)
{
    const std::string newer = makePlan("newer.ovp", { "Intruder" });
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = path("huge.ovp");
    writeFile(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), (1LL << 30) + 1), 0); // sparse: takes no room
    struct Case
    {
        const char* name;
        std::string copy;
        bool confirm;
        const char* reason;
    };
    const Case cases[] = {
        { "unconfirmed plan", newer, false, "it was not set up on this computer" },
        { "unconfirmed pseudo-file", "/proc/self/pagemap", false,
            "it was not set up on this computer" },
        { "confirmed pseudo-file", "/proc/self/pagemap", true, "it is not a regular file" },
        { "confirmed pipe", pipe, true, "it is not a regular file" },
        { "confirmed device", "/dev/zero", true, "it is not a regular file" },
        { "confirmed, too large", huge, true, "it is larger than 1 GiB" },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("received" + std::to_string(++round) + ".ovp");
        writeReceivedPlan(file, { c.copy });
        if (c.confirm) {
            OVDatabase db("OmvariProject");
            ASSERT_EQ(db.openDatabase(
                          file, false, false, "", false, false, false, false, "", true, false),
                OVErrC_ok);
            db.confirmExternal(db.getExternalAt(0));
            db.close();
        }
        advance(60);
        OVDatabase db("OmvariProject");
        Raised said = catchRaised([&] { EXPECT_EQ(openPlan(db, file), OVErrC_ok); });
        const std::string refusal
            = "The external copy " + c.copy + " was not read: " + c.reason + ".";
        EXPECT_EQ(said.details, refusal);
        EXPECT_EQ(db.getMergeState(), 1);
        EXPECT_EQ(nameSet(db), (std::set<std::string> { "Own" }));
        EXPECT_NE(db.getExternalDetails().find(refusal), std::string::npos);
        // Said once: a later pull leaves it out quietly.
        Raised again = catchRaised([&] { EXPECT_EQ(db.pullExternals(false), OVErrC_ok); });
        EXPECT_EQ(again.code, -1);
        EXPECT_EQ(nameSet(db), (std::set<std::string> { "Own" }));
        db.close();
    }

    // Confirmed for this plan, a regular plan file is read.
    const std::string file = path("confirmed.ovp");
    writeReceivedPlan(file, { newer });
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(
            db.openDatabase(file, false, false, "", false, false, false, false, "", true, false),
            OVErrC_ok);
        db.confirmExternal(db.getExternalAt(0));
        db.close();
    }
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, file), OVErrC_ok);
    EXPECT_NE(db.getMergeState(), 1);
    EXPECT_EQ(nameSet(db).count("Intruder"), 1u);
    db.close();
}

// A copy the user confirmed for one plan is not confirmed for another plan
// that lists it: that plan neither reads it nor writes over it.
TEST_F(DBExternal, AConfirmationHoldsForItsOwnPlanOnly)
{
    const std::string copy = path("copy.ovp");
    OVDatabase own("OmvariProject");
    ASSERT_EQ(openPlan(own, makePlan("own.ovp", { "Ann" })), OVErrC_ok);
    ASSERT_EQ(own.addExternal('l', copy, 0, nullptr), OVErrC_ok);
    EXPECT_TRUE(own.isExternalConfirmed(own.getExternalAt(0)));
    const std::string written = readFile(copy);

    const std::string received = path("received.ovp");
    writeReceivedPlan(received, { copy });
    advance(60);
    OVDatabase other("OmvariProject");
    Raised said = catchRaised([&] { EXPECT_EQ(openPlan(other, received), OVErrC_ok); });
    EXPECT_NE(said.details.find("was not set up on this computer"), std::string::npos);
    EXPECT_EQ(nameSet(other), (std::set<std::string> { "Own" }));
    EXPECT_FALSE(other.isExternalConfirmed(other.getExternalAt(0)));
    Raised refused = catchRaised([&] { other.pushExternals(true); });
    EXPECT_NE(refused.details.find("was not set up on this computer"), std::string::npos);
    EXPECT_EQ(readFile(copy), written);
    other.close();
    own.close();
}

} // namespace
} // namespace OvDbTest
