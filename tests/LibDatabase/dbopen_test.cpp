// Opening plans: the open flags, recovery of unsaved changes, read-only opens, replacement and
// import.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "tests/common/filefaults.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/database/ovdbmanager.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibGui/base/ovscriptprompter.h"
#include "LibObject/object/ovobjectindex.h"

#include <QDir>
#include <QDirIterator>

#include <iostream>
#include <set>
#include <sstream>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace OvDbTest {
namespace {

using DBOpen = PlanTest;

// Every file under the folders with its content, to see that nothing changed.
std::map<std::string, std::string> snapshotOf(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders) {
        QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string file = it.next().toStdString();
            files[file] = readFile(file);
        }
    }
    return files;
}

TEST_F(DBOpen, OpenFlagsDecideWhetherAMissingPlanIsCreated)
{
    const std::string plan = makePlan("template.ovp", { "Ann" });
    struct Case
    {
        const char* name;
        bool readOnly;
        bool create;
        std::string templatePath;
        bool opens;
        size_t users;
        bool folder = false; // the path names a folder
    };
    const Case cases[] = {
        { "no-create.ovp", false, false, "", false, 0 },
        { "new.ovp", false, true, "", true, 0 },
        { "from-template.ovp", false, true, plan, true, 1 },
        { "read-only.ovp", true, true, "", false, 0 },
        { "folder.ovp", false, true, "", false, 0, true },
        { "read-only folder.ovp", true, false, "", false, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVDatabase db("OmvariProject");
        const std::string file = path(c.name);
        if (c.folder) {
            ASSERT_EQ(makeDirectory(file, false), OVErrC_ok);
        }
        Raised raised = catchRaised([&] {
            db.openDatabase(file, c.readOnly, c.create, c.templatePath, false, false, false, true,
                "", true, false);
        });
        EXPECT_EQ(db.isLoaded(), c.opens);
        EXPECT_EQ(fileExists(file), c.opens);
        if (!c.opens) {
            EXPECT_EQ(raised.details,
                c.folder ? file + " is a folder, not a plan file."
                         : "The file " + file + " does not exist.");
        }
        EXPECT_EQ(directoryExists(file), c.folder);
        EXPECT_EQ(namesOf(db).size(), c.users);
        if (db.isLoaded())
            db.close();
    }
}

TEST_F(DBOpen, AnEmptyPathLoadsAPlanWithoutFiles)
{
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    EXPECT_TRUE(db.isLoaded());
    EXPECT_EQ(db.getCompleteFile(), "");
    Raised again
        = catchRaised([&] { db.openWritable("", false, "", false, false, false, "", true); });
    EXPECT_EQ(again.code, OVErrC_DatabaseAlreadyLoaded);
}

TEST_F(DBOpen, APlanOfTheOtherKindIsRefusedNamingBothKinds)
{
    const std::string plan = makePlan("diary.ovp", { "Ann" }, "OmvariDiary");
    OVDatabase db("OmvariProject");
    Raised raised = catchRaised([&] { openPlan(db, plan); });
    EXPECT_EQ(raised.code, OVErrC_WrongAppType);
    EXPECT_EQ(raised.details,
        plan + " is not a OmvariProject data file (it is a OmvariDiary data file).");
    EXPECT_TRUE(db.isLoaded());
    db.close();
}

// Stops a save that writes the plan at the rename of its new version over it.
class KillBeforeReplace : public OVFileIO::DurabilityHook
{
public:
    explicit KillBeforeReplace(std::string plan)
        : m_plan(std::move(plan))
    {
    }
    void beforeRename(const std::string&, const std::string& to) override
    {
        if (to == m_plan)
            ::kill(::getpid(), SIGKILL);
    }

private:
    std::string m_plan;
};

// What a killed save left beside the plan stops a writable open that does
// not remove it, naming it; a file of the user's under that name is no
// leftover: the plan opens, and the file stays.
TEST_F(DBOpen, ALeftoverCompanionFileStopsAWritableOpen)
{
    const std::string plan = makePlan("plan.ovp", { "Ann" });
    writeFile(plan + ".new", "the user's own\n");
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
        EXPECT_EQ(readFile(plan + ".new"), "the user's own\n");
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
    KillBeforeReplace kill(plan);
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(saveInAProcess(plan, kill, status));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    OVDatabase db("OmvariProject");
    Raised raised = catchRaised([&] { openPlan(db, plan); });
    EXPECT_EQ(raised.details, "File " + plan + ".new1 exists with main database.");
    EXPECT_FALSE(db.isLoaded());
    EXPECT_EQ(readFile(plan + ".new"), "the user's own\n");
}

// A session that ended without closing left its committed changes in the
// partial-change file; the next open brings them back as unsaved changes.
TEST_F(DBOpen, ChangesOfASessionThatNeverClosedAreRecovered)
{
    const std::string plan = makePlan("plan.ovp", { "Ann" });
    const std::string shared = path("shared.ovp");
    {
        OVDatabase crashed("OmvariProject");
        ASSERT_EQ(openPlan(crashed, plan), OVErrC_ok);
        ASSERT_EQ(crashed.addExternal('l', shared, 0, nullptr), OVErrC_ok);
        // A new store holds its writes back for half a minute.
        advance(60);
        ASSERT_EQ(crashed.saveDatabase(true, true), OVErrC_ok);
        ASSERT_TRUE(fileExists(shared));
        addUser(crashed, "Bea", "Add Bea");
        // No close: the process ends here.
    }
    // Meanwhile someone else saves a newer copy into the shared store.
    advance(60);
    {
        OVDatabase other("OmvariProject");
        ASSERT_EQ(openPlan(other, shared), OVErrC_ok);
        // A confirmation holds for one plan: the other side confirms its own.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        other.confirmExternal(other.findExternalByFile(shared));
        addUser(other, "Zed", "Add Zed");
        ASSERT_EQ(other.saveDatabase(true, true), OVErrC_ok);
        other.close();
    }

    OVDatabase db("OmvariProject");
    ASSERT_TRUE(db.hasPartialFile(plan));
    ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
    std::set<std::string> names;
    for (const auto& entry : namesOf(db))
        names.insert(entry.second);
    // Merged, not replaced: the recovered user is still there, and so is the
    // newer copy's (Bea moved to a new id, since Zed came with hers).
    EXPECT_EQ(names, (std::set<std::string> { "Ann", "Bea", "Zed" }));
    EXPECT_TRUE(db.isModified());
    EXPECT_EQ(db.getMergeState(), 3);
    ASSERT_EQ(db.close(), OVErrC_ok);
}

TEST_F(DBOpen, AReadOnlyOpenLeavesEveryFileAsItWas)
{
    const std::string plan = makePlan("plan.ovp", { "Ann" });
    {
        OVDatabase crashed("OmvariProject");
        ASSERT_EQ(openPlan(crashed, plan), OVErrC_ok);
        addUser(crashed, "Bea", "Add Bea");
    }
    writeFile(plan + ".old", "leftover");
    const std::string partial = OVDatabase::makePartialPath(plan);
    const std::vector<std::string> folders { m_dir.path().toStdString(), directoryPart(partial) };
    const auto before = snapshotOf(folders);

    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openReadOnly(plan, false, true, "", true), OVErrC_ok);
    EXPECT_EQ(namesOf(db).size(), 2u);
    Raised save = catchRaised([&] { db.saveDatabase(true, true); });
    EXPECT_EQ(save.code, OVErrC_DatabaseReadOnly);
    EXPECT_EQ(db.close(), OVErrC_ok);
    EXPECT_EQ(snapshotOf(folders), before);

    // An empty partial-change file is no reason to delete anything either.
    writeFile(partial, "");
    OVDatabase again("OmvariProject");
    ASSERT_EQ(again.openReadOnly(plan, false, true, "", true), OVErrC_ok);
    EXPECT_TRUE(fileExists(partial));
    again.close();
}

TEST_F(DBOpen, ReplacingThePlanPutsItBackWhenTheNewTextFails)
{
    const std::string plan = makePlan("plan.ovp", { "Ann" });
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
    const std::string before = readFile(plan);

    Raised raised = catchRaised([&] { EXPECT_TRUE(isError(db.replaceWithFile("garbage\n"))); });
    EXPECT_EQ(raised.code, OVErrC_NotADatabase);
    EXPECT_EQ(readFile(plan), before);
    EXPECT_FALSE(fileExists(plan + ".replace"));
    EXPECT_TRUE(db.isLoaded());
    EXPECT_EQ(namesOf(db).begin()->second, "Ann");

    const std::string other = makePlan("other.ovp", { "Zed" });
    EXPECT_EQ(db.replaceWithFile(readFile(other)), OVErrC_ok);
    EXPECT_EQ(namesOf(db).begin()->second, "Zed");
    EXPECT_FALSE(fileExists(plan + ".replace"));
    db.close();
}

// An entry that counts the calls that renumbered it, by any entry.
class TreeNode : public TestEntry
{
public:
    TreeNode() { initClassId(); }
    TreeNode(const TreeNode& source)
        : TestEntry(source)
    {
        initClassId();
    }
    static int create(OVObject** out, const OVObject* source)
    {
        return createObjectOf<TreeNode>(out, source, "OpenTestTreeNode");
    }
    void initClassId() override { identifyClass("OpenTestTreeNode", &create); }
    int changeId(int oldId, int newId) override
    {
        ++renumberVisits;
        return OVDBObject::changeId(oldId, newId);
    }
    int changeIds(const OVIdChanges& changes) override
    {
        ++renumberVisits;
        return OVDBObject::changeIds(changes);
    }

    static inline long long renumberVisits = 0;
};
const OVObjectRegistrar treeNodeRegistrar("OpenTestTreeNode", &TreeNode::create);

TEST_F(DBOpen, AnImportRenumbersInTableOrderAndKeepsTheTree)
{
    // A chain of three nodes, each under the one before.
    const std::string source = path("source.ovp");
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(db.openWritable(source, true, "", false, false, false, "", true), OVErrC_ok);
        OVDBObject* parent = nullptr;
        for (int i = 0; i < 3; ++i) {
            auto* node = new TestEntry;
            ASSERT_EQ(db.addObject(node, parent, parent ? "E" : "", "", -1, ""), OVErrC_ok);
            parent = node;
        }
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        db.close();
    }
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    for (int i = 0; i < 9; ++i)
        addUser(db, "filler", "");
    const int next = addUser(db, "last", "") + 1;
    const int first = db.getObjectCount();
    ASSERT_EQ(db.importDatabase(source, nullptr), OVErrC_ok);

    // Table order gives the ids, from the next id on.
    std::vector<OVDBObject*> nodes;
    for (int i = first; i < db.getObjectCount(); ++i) {
        OVDBObject* object = db.getObjectAt(i);
        EXPECT_EQ(object->getId(), next + i - first);
        if (dynamic_cast<TestEntry*>(object))
            nodes.push_back(object);
    }
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->getParentId(), -1);
    for (size_t i = 1; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->getParentId(), nodes[i - 1]->getId());
        EXPECT_EQ(nodes[i]->getParent(), nodes[i - 1]);
    }
    const int expectedId = next + db.getObjectCount() - first;
    EXPECT_EQ(addUser(db, "after", ""), expectedId);
}

// Renumbering visits each imported object once, not once per object renamed:
// a plan of thousands of objects imports in linear time.
TEST_F(DBOpen, AnImportVisitsEachObjectOnceAndKeepsItsReferences)
{
    const int count = 4000;
    std::string text;
    {
        OVDatabase source("OmvariProject");
        ASSERT_EQ(source.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        OVDBObject* root = nullptr;
        for (int i = 0; i < count; ++i) {
            auto* node = new TreeNode;
            ASSERT_EQ(source.addObject(node, root, root ? "E" : "", "", -1, ""), OVErrC_ok);
            if (!root)
                root = node;
        }
        ASSERT_EQ(source.exportDatabase("", &text, false), OVErrC_ok);
        source.close();
    }
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
    for (int i = 0; i < 5; ++i)
        addUser(db, "filler", "");
    const int first = db.getObjectCount();
    TreeNode::renumberVisits = 0;
    ASSERT_EQ(db.importDatabase("", &text), OVErrC_ok);
    EXPECT_EQ(TreeNode::renumberVisits, count);

    std::vector<const OVDBObject*> nodes;
    for (int i = first; i < db.getObjectCount(); ++i) {
        if (const auto* node = dynamic_cast<const TreeNode*>(db.getObjectAt(i)))
            nodes.push_back(node);
    }
    ASSERT_EQ(nodes.size(), static_cast<size_t>(count));
    for (size_t i = 1; i < nodes.size(); ++i) {
        ASSERT_EQ(nodes[i]->getParentId(), nodes[0]->getId());
        ASSERT_EQ(nodes[i]->getParent(), nodes[0]);
    }
    db.close();
}

// Keeps what an open tells; window: whether a window is shown to tell it
// over (else it goes to standard error).
class KeptChangesPrompter : public OVScriptPrompter
{
public:
    explicit KeptChangesPrompter(bool window)
        : m_window(window)
    {
        install(this);
    }
    ~KeptChangesPrompter() override { install(nullptr); }
    bool showsWindow() const override { return m_window; }
    void inform(const std::string& title, const OVQuestionText& text) override
    {
        told.push_back(title + ": " + text.joined());
    }

    std::vector<std::string> told;

private:
    bool m_window;
};

std::set<std::string> userNames(const OVDatabase& db)
{
    std::set<std::string> names;
    for (const auto& entry : namesOf(db))
        names.insert(entry.second);
    return names;
}

// Opens the plan as the window does: the changes kept for it, wherever they
// wait, are offered to the open.
int openAsTheWindowDoes(OVDatabase& db, const std::string& file)
{
    return db.openWritable(
        file, false, "", true, !OVDBStorage::keptChangesOf(file).empty(), false, "", true);
}

class KeptChanges : public PlanTest
{
protected:
    // plan.ovp holding Ann, opened, Bea added, and the process ended without
    // a save: the change is kept for the plan.  savedOnce: Cid was added and
    // saved first, which left the plan as it was opened in the base copy.
    std::string endWithBeaKept(bool savedOnce = false)
    {
        const std::string plan = makePlan("plan.ovp", { "Ann" });
        OVDatabase crashed("OmvariProject");
        EXPECT_EQ(openPlan(crashed, plan), OVErrC_ok);
        if (savedOnce) {
            addUser(crashed, "Cid", "Add Cid");
            EXPECT_EQ(crashed.saveDatabase(false, false), OVErrC_ok);
        }
        addUser(crashed, "Bea", "Add Bea");
        return plan;
    }
    // The bytes of the plan at file edited elsewhere (a copy on another
    // computer): Eve added and saved.
    std::string editedElsewhere(const std::string& file)
    {
        const std::string copy = path("elsewhere/plan.ovp");
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(directoryPart(copy))));
        EXPECT_EQ(OVFileIO::writeDurably(copy, readFile(file)), OVErrC_ok);
        OVDatabase other("OmvariProject");
        EXPECT_EQ(openPlan(other, copy), OVErrC_ok);
        addUser(other, "Eve", "Add Eve");
        EXPECT_EQ(other.saveDatabase(false, false), OVErrC_ok);
        EXPECT_EQ(other.close(), OVErrC_ok);
        return readFile(copy);
    }
    // Where the copy of the plan with the kept changes goes.
    static std::string keptCopy()
    {
        return OVDBManager::makeDatabasePath("plan (kept changes).ovp");
    }
};

// Changes kept by a session that ended without a save go back only into the
// plan they were made on, known by its bytes: the same bytes brought back as
// another file take them as before.  The plan edited elsewhere, or another
// plan of the same name, keeps both: it opens as it is, the changes are kept
// apart with a copy of the plan with them written for the user, and this is
// told (on standard error without a window), or left to the caller that
// asks.  The plan they were made on takes them when it is opened again,
// without a word, after a session of the other file that saved its own
// change.
TEST_F(KeptChanges, GoBackOnlyIntoThePlanTheyWereMadeOn)
{
    enum class Now { SameBytesBack, EditedElsewhere, AnotherPlan, AnotherAfterASave };
    enum class Told { Window, StandardError, CallerAsks };
    const std::pair<Now, Told> cases[] = {
        { Now::SameBytesBack, Told::Window },
        { Now::EditedElsewhere, Told::Window },
        { Now::EditedElsewhere, Told::StandardError },
        { Now::EditedElsewhere, Told::CallerAsks },
        { Now::AnotherPlan, Told::Window },
        { Now::AnotherAfterASave, Told::Window },
    };
    for (const auto& [now, told] : cases) {
        SCOPED_TRACE(
            std::to_string(static_cast<int>(now)) + " " + std::to_string(static_cast<int>(told)));
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        QDir(QString::fromStdString(directoryPart(OVDatabase::makePartialPath(path("plan.ovp")))))
            .removeRecursively();
        const bool savedOnce = now == Now::AnotherAfterASave;
        const std::string plan = endWithBeaKept(savedOnce);
        const std::string madeOn = readFile(plan);
        const std::string kept = OVDatabase::makePartialPath(plan);
        ASSERT_NE(
            readFile(kept).find("!Plan!" + OVFileIO::fileDigest(plan) + "\n"), std::string::npos);
        std::set<std::string> made { "Ann", "Bea" };
        if (savedOnce)
            made.insert("Cid");
        std::set<std::string> asItIs { "Ann" };
        std::string theirs = madeOn;
        if (now == Now::EditedElsewhere) {
            theirs = editedElsewhere(plan);
            asItIs.insert("Eve");
        } else if (now != Now::SameBytesBack) {
            theirs = readFile(makePlan("other/plan.ovp", { "Zed", "Kim" }));
            asItIs = { "Zed", "Kim" };
        }
        // Put there as a new file: the stick back, the copy from elsewhere.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(plan)));
        ASSERT_EQ(OVFileIO::writeDurably(plan, theirs), OVErrC_ok);

        KeptChangesPrompter prompter(told == Told::Window);
        std::ostringstream said;
        std::streambuf* const cerrWas = std::cerr.rdbuf(said.rdbuf());
        OVDatabase db("OmvariProject");
        OVDBOpenOptions options;
        options.keepPartial = true;
        options.loadPartial = !OVDBStorage::keptChangesOf(plan).empty();
        options.pullExternals = true;
        options.continuePastUserErrors = true;
        options.callerAsksAboutKeptApart = told == Told::CallerAsks;
        const int opened = db.open(plan, options);
        std::cerr.rdbuf(cerrWas);
        ASSERT_EQ(opened, OVErrC_ok);
        if (now == Now::SameBytesBack) {
            EXPECT_TRUE(prompter.told.empty());
            EXPECT_TRUE(db.keptApart().empty());
            EXPECT_EQ(userNames(db), (std::set<std::string> { "Ann", "Bea" }));
            EXPECT_TRUE(db.isModified());
            ASSERT_EQ(db.close(), OVErrC_ok);
            continue;
        }
        const std::string text = "Unsaved changes to " + plan
            + " were kept by an earlier session, but the file now at " + plan
            + " is not the plan they were made on: it was changed since (on another computer, or "
              "by another program), or it is another plan of that name.  They were not put into "
              "it: it opens as it is, and they are put back into the plan they were made on when "
              "that plan is opened here again.  "
            + std::string(savedOnce ? "A copy of the plan they were made on, with them, was "
                                      "written to "
                                    : "A copy of the file now there with them put into it was "
                                      "written to ")
            + keptCopy() + ", to open and save elsewhere.";
        EXPECT_EQ(db.keptApart().text, text);
        EXPECT_EQ(db.keptApart().copy, keptCopy());
        EXPECT_EQ(db.keptApart().aside, OVDBStorage::keptChangesOf(plan));
        EXPECT_NE(db.keptApart().aside, kept);
        if (told == Told::Window)
            EXPECT_EQ(prompter.told, (std::vector<std::string> { "Unsaved changes: " + text }));
        else
            EXPECT_TRUE(prompter.told.empty());
        EXPECT_EQ(said.str().find(text) != std::string::npos, told == Told::StandardError)
            << said.str();
        // Both kept: the plan as it is, and a copy with the changes.
        EXPECT_EQ(userNames(db), asItIs);
        EXPECT_FALSE(db.isModified());
        EXPECT_EQ(readFile(plan), theirs);
        OVDatabase copy("OmvariProject");
        ASSERT_EQ(copy.openReadOnly(keptCopy(), false, false, "", true), OVErrC_ok);
        // From the base copy, the plan they were made on; else over what is there.
        if (savedOnce)
            EXPECT_EQ(userNames(copy), made);
        else
            EXPECT_TRUE(userNames(copy).count("Bea"));
        copy.close();
        ASSERT_TRUE(QFile::remove(QString::fromStdString(keptCopy())));
        // A change of this plan is its own, and goes with its close.
        addUser(db, "Pat", "Add Pat");
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(db.close(), OVErrC_ok);
        EXPECT_NE(readFile(plan).find("Pat"), std::string::npos);
        EXPECT_EQ(readFile(plan).find("Bea"), std::string::npos);

        // The plan they were made on comes back: they go into it, unasked.
        ASSERT_EQ(OVFileIO::replaceDurably(plan, madeOn), OVErrC_ok);
        KeptChangesPrompter again(true);
        OVDatabase back("OmvariProject");
        ASSERT_EQ(openAsTheWindowDoes(back, plan), OVErrC_ok);
        EXPECT_TRUE(again.told.empty()) << again.told.front();
        EXPECT_TRUE(back.keptApart().empty());
        EXPECT_EQ(userNames(back), made);
        EXPECT_TRUE(back.isModified());
        ASSERT_EQ(back.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(back.close(), OVErrC_ok);
        EXPECT_NE(readFile(plan).find("Bea"), std::string::npos);
        EXPECT_EQ(OVDBStorage::keptChangesOf(plan), "");
    }
}

// A partial-change file of the version before names no plan: it is
// replayed over whatever file has the plan's name, as it was.  The lines
// this version adds are passed over by the reader both share.
TEST_F(KeptChanges, AFileOfTheVersionBeforeReplaysAsBefore)
{
    const std::string plan = endWithBeaKept();
    const std::string kept = OVDatabase::makePartialPath(plan);
    std::string text = readFile(kept);
    std::string before;
    size_t from = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        const std::string line = text.substr(from, end + 1 - from);
        if (line.rfind("!Plan!", 0) != 0)
            before += line;
        from = end + 1;
    }
    ASSERT_NE(before, text);
    // What the reader makes of the file is the same with the lines or without.
    for (const std::string* each : { &text, &before }) {
        OVDatabase db("OmvariProject");
        std::istringstream in(readFile(plan));
        ASSERT_EQ(db.readDatabaseStream(in, false, false), OVErrC_ok);
        std::istringstream partial(*each);
        ASSERT_EQ(db.readDatabaseStream(partial, true, false), OVErrC_ok);
        EXPECT_EQ(userNames(db), (std::set<std::string> { "Ann", "Bea" }));
    }
    writeFile(kept, before);
    ASSERT_EQ(OVFileIO::replaceDurably(plan, editedElsewhere(plan)), OVErrC_ok);
    KeptChangesPrompter prompter(true);
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openAsTheWindowDoes(db, plan), OVErrC_ok);
    EXPECT_TRUE(prompter.told.empty()) << prompter.told.front();
    EXPECT_TRUE(db.keptApart().empty());
    EXPECT_EQ(userNames(db).count("Bea"), 1u);
    EXPECT_TRUE(db.isModified());
    ASSERT_EQ(db.close(), OVErrC_ok);
}

// A full save names the plan it wrote in the partial-change file, so that
// the steps after it, and an undo of a saved step, continue that plan: a
// session ended after them reopens without a question.  Where the disk
// refuses that line, the save is done all the same and the next step names
// the plan; a session ended before that step asks nothing either, having no
// step to put over the plan.
TEST_F(KeptChanges, TheStepsAfterASaveContinueThePlanItWrote)
{
    for (const bool refused : { false, true }) {
        SCOPED_TRACE(refused ? "the line refused" : "the line written");
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        const std::string plan = makePlan("plan.ovp", { "Ann" });
        const std::string kept = OVDatabase::makePartialPath(plan);
        {
            OVDatabase crashed("OmvariProject");
            ASSERT_EQ(openPlan(crashed, plan), OVErrC_ok);
            addUser(crashed, "Bea", "Add Bea");
            {
                OvTest::FileFaults faults;
                if (refused)
                    faults.failWrites(kept, ENOSPC);
                ASSERT_EQ(crashed.saveDatabase(false, false), OVErrC_ok);
                EXPECT_EQ(faults.failedWrites, refused ? 2 : 0);
            }
            const std::string saved = "!Plan!" + OVFileIO::fileDigest(plan) + "\n";
            EXPECT_EQ(readFile(kept).find(saved) != std::string::npos, !refused);
            {
                KeptChangesPrompter prompter(true);
                OVDatabase copy("OmvariProject");
                // The copy of the files as a kill now leaves them.
                const std::string at = path("killed/plan.ovp");
                ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directoryPart(at))));
                writeFile(at, readFile(plan));
                const OVDBStorage::FileNames left = OVDBStorage::companionNames(at);
                ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directoryPart(left.partial))));
                writeFile(left.partial, readFile(kept));
                writeFile(left.index, readFile(OVDBStorage::companionNames(plan).index));
                writeFile(left.base, readFile(OVDBStorage::companionNames(plan).base));
                ASSERT_EQ(openAsTheWindowDoes(copy, at), OVErrC_ok);
                EXPECT_TRUE(copy.keptApart().empty());
                EXPECT_TRUE(prompter.told.empty()) << prompter.told.front();
                EXPECT_EQ(userNames(copy), (std::set<std::string> { "Ann", "Bea" }));
                copy.close();
            }
            addUser(crashed, "Cid", "Add Cid");
            EXPECT_NE(readFile(kept).find(saved), std::string::npos);
            ASSERT_EQ(crashed.undo(), OVErrC_ok);
            ASSERT_EQ(crashed.undo(), OVErrC_ok);
            // Ended here: Bea's step, saved, is undone since.
        }
        KeptChangesPrompter prompter(true);
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openAsTheWindowDoes(db, plan), OVErrC_ok);
        EXPECT_TRUE(db.keptApart().empty());
        EXPECT_TRUE(prompter.told.empty()) << prompter.told.front();
        EXPECT_EQ(userNames(db), (std::set<std::string> { "Ann" }));
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
}

// The copy with the kept changes cannot be written (its folder refuses it):
// that is said with where the changes are kept, the plan opens as it is, and
// the plan they were made on still takes them when it is back.
TEST_F(KeptChanges, ACopyThatCannotBeWrittenIsSaidAndTheChangesStayForTheirPlan)
{
    const std::string plan = endWithBeaKept();
    const std::string madeOn = readFile(plan);
    ASSERT_EQ(OVFileIO::replaceDurably(plan, editedElsewhere(plan)), OVErrC_ok);
    {
        OvTest::FileFaults faults;
        faults.failWrites(keptCopy(), EACCES);
        KeptChangesPrompter prompter(true);
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openAsTheWindowDoes(db, plan), OVErrC_ok);
        EXPECT_GT(faults.failedWrites, 0);
        ASSERT_EQ(prompter.told.size(), 1u);
        const std::string aside = OVDBStorage::keptChangesOf(plan);
        EXPECT_NE(prompter.told[0].find("  No copy of the plan with them could be written; they "
                                        "are kept in "
                      + aside + "."),
            std::string::npos)
            << prompter.told[0];
        EXPECT_TRUE(db.keptApart().copy.empty());
        EXPECT_FALSE(fileExists(keptCopy()));
        EXPECT_EQ(userNames(db), (std::set<std::string> { "Ann", "Eve" }));
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
    ASSERT_EQ(OVFileIO::replaceDurably(plan, madeOn), OVErrC_ok);
    KeptChangesPrompter prompter(true);
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openAsTheWindowDoes(db, plan), OVErrC_ok);
    EXPECT_TRUE(db.keptApart().empty());
    EXPECT_TRUE(prompter.told.empty()) << prompter.told.front();
    EXPECT_EQ(userNames(db), (std::set<std::string> { "Ann", "Bea" }));
    ASSERT_EQ(db.close(), OVErrC_ok);
}

} // namespace
} // namespace OvDbTest
