// Opening plans: the open flags, recovery of unsaved changes, read-only opens, replacement and
// import.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibObject/object/ovobjectindex.h"

#include <QDir>
#include <QDirIterator>

#include <set>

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

} // namespace
} // namespace OvDbTest
