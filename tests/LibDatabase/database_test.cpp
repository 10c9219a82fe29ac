// The object table of OVDatabase: ids, add, remove, duplicate, renumber, merge, relink, reset.
#include "dbtestentry.h"
#include "dbtestsupport.h"

#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovobjectindex.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace OvDbTest {
namespace {

// A loaded database with a top-level container "E", as an application has.
class TestDatabase : public OVDatabase
{
public:
    // The loaded flag matters because removing, deleting and duplicating raise
    // OVErrC_DatabaseNotLoaded without it.
    TestDatabase()
    {
        addContainer(&m_entries);
        setLoaded(true);
    }
    using OVDatabase::setLoaded;
    // Counts its calls so that a test can tell how often a recalculation ran.
    int recalculateStep() override
    {
        ++steps;
        return OVErrC_ok;
    }
    OVDBContainer<OVDBObject>& entries() { return m_entries; }
    int steps = 0;

private:
    // The child container of TestEntry answers to the same tag, so "E" works under the database
    // and under a node alike.
    OVDBContainer<OVDBObject> m_entries { "E" };
};

class DatabaseTest : public ::testing::Test
{
protected:
    // Adds a new node under parent (the database when null) and returns it.
    TestEntry* add(OVDBObject* parent = nullptr)
    {
        // The raw pointer stays usable after the add because the table then holds the object. The
        // check is an EXPECT since ASSERT cannot be used in a function that returns a value.
        auto* node = new TestEntry;
        OVDBObject* under = parent ? parent : static_cast<OVDBObject*>(&db);
        EXPECT_EQ(db.addObject(node, under, parent ? "E" : "E", "", -1, ""), OVErrC_ok);
        return node;
    }
    std::vector<int> liveIds() const
    {
        std::vector<int> ids;
        // Index 0 is the database itself. The walk follows table order, not id order, and skips
        // tombstones, whose state is 'D'.
        for (int i = 1; i < db.getObjectCount(); ++i) {
            if (db.getObjectAt(i)->getState() != 'D')
                ids.push_back(db.getObjectAt(i)->getId());
        }
        return ids;
    }
    // The ids of the copies that copy carries, which stay carried.
    static std::vector<int> carriedIds(OVDBObject& copy)
    {
        std::vector<OVDBObject*> taken;
        // Taking a copy detaches it from its carrier, so the ids can only be read by emptying the
        // carrier and filling it again.
        while (OVDBObject* child = copy.takeChildCopy())
            taken.push_back(child);
        std::vector<int> ids;
        for (const OVDBObject* child : taken)
            ids.push_back(child->getId());
        // Going back last first restores the original order. The paste test depends on this, as it
        // reads the carried ids before adding the tree.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            copy.insertChildCopy(*it);
        return ids;
    }

    // The fixture is built anew for each test, so ids start at 1 every time.
    TestDatabase db;
};

TEST_F(DatabaseTest, IdsStartAtOneAndTheOwnPartIsZero)
{
    // The database occupies the first slot of its own table, so a table without added objects
    // counts 1.
    EXPECT_EQ(db.getObjectCount(), 1);
    EXPECT_EQ(db.getObject(0), static_cast<OVDBObject*>(&db));
    EXPECT_EQ(db.getObjectAt(0), static_cast<OVDBObject*>(&db));
    EXPECT_EQ(db.getContainerTag(), "DB");
    EXPECT_TRUE(db.usesObjectSpec());
    EXPECT_NE(db.getContainer("OS"), nullptr);
    EXPECT_NE(db.getContainer("QU"), nullptr);

    TestEntry* first = add();
    TestEntry* second = add(first);
    EXPECT_EQ(first->getId(), 1);
    EXPECT_EQ(second->getId(), 2);
    EXPECT_EQ(db.getObjectCount(), 3);
    EXPECT_EQ(db.getObjectAt(2), second);
    EXPECT_EQ(second->getParent(), first);
    EXPECT_EQ(second->getDatabase(), &db);
    EXPECT_EQ(first->children().findById(2), second);
    EXPECT_EQ(db.entries().findById(1), first);
    EXPECT_EQ(db.getParentObject(2), first);
    EXPECT_EQ(db.getObjectContainer(2), &first->children());
    EXPECT_EQ(db.getLastStructureChange(), first->getLastUpdate());
    // The first argument is the descendant. Object 2 lies under 1, which lies under 0; an object
    // is not its own ancestor, and an unknown id has none.
    EXPECT_TRUE(db.isAncestor(2, 1));
    EXPECT_TRUE(db.isAncestor(2, 0));
    EXPECT_FALSE(db.isAncestor(2, 2));
    EXPECT_FALSE(db.isAncestor(1, 2));
    EXPECT_FALSE(db.isAncestor(99, 0));
}

TEST_F(DatabaseTest, AnAddedObjectKeepsOnlyTheIdOfATombstone)
{
    TestEntry* live = add();
    auto carriesLiveId = std::make_unique<TestEntry>();
    // Id 1 belongs to a live object, so the add replaces it with the next free one, 2.
    carriesLiveId->setId(live->getId(), OVDate::now());
    ASSERT_EQ(db.addObject(carriesLiveId.get(), &db, "E", "", -1, ""), OVErrC_ok);
    // Release comes only after the add has succeeded. Until then the smart pointer owns the
    // object, and keeping it longer would delete the object twice.
    EXPECT_EQ(carriesLiveId.release()->getId(), 2);

    TestEntry* doomed = add();
    ASSERT_EQ(doomed->getId(), 3);
    // Deleting leaves a tombstone: id 3 still resolves in the table, but the container no longer
    // lists it.
    ASSERT_EQ(db.deleteObject(3, ""), OVErrC_ok);
    EXPECT_EQ(db.getObject(3)->getState(), 'D');
    EXPECT_EQ(db.entries().findById(3), nullptr);

    auto replacement = std::make_unique<TestEntry>();
    // Only a tombstone holds id 3, so the new object keeps it and replaces the tombstone. The
    // count stays 4: the database and ids 1 to 3.
    replacement->setId(3, OVDate::now());
    ASSERT_EQ(db.addObject(replacement.get(), &db, "E", "", -1, ""), OVErrC_ok);
    TestEntry* replaced = replacement.release();
    EXPECT_EQ(replaced->getId(), 3);
    EXPECT_EQ(db.getObject(3), replaced);
    EXPECT_EQ(db.getObjectCount(), 4);
    // New objects still take fresh ids.
    EXPECT_EQ(add()->getId(), 4);
}

TEST_F(DatabaseTest, AnEmptyMemberTagIsTheFirstChildEntryOfTheParentsSpec)
{
    auto* spec = new OVObjectSpec("Folder");
    spec->addChild(new OVObjectSpecChild("", "", "Item", false, true, false, 1));
    spec->addChild(new OVObjectSpecChild("", "", "Other", false, true, false, 2));
    // The spec has to be in the table before the folder is read, because the folder's text embeds
    // the id that this add assigns.
    ASSERT_EQ(db.addObject(spec, &db, "OS", "", -1, ""), OVErrC_ok);
    std::unique_ptr<TestEntry> folder
        = readAs<TestEntry>("{TestEntry\n!D+O!" + std::to_string(spec->getId()) + "\n}\n");
    ASSERT_TRUE(folder);
    ASSERT_EQ(db.addObject(folder.get(), &db, "E", "", -1, ""), OVErrC_ok);
    TestEntry* parent = folder.release();

    EXPECT_EQ(add(parent)->getMemberTag(), "Item");
    auto* named = new TestEntry;
    ASSERT_EQ(db.addObject(named, parent, "E", "Other", -1, ""), OVErrC_ok);
    EXPECT_EQ(named->getMemberTag(), "Other");
    // An object directly under the database gets no default tag here.
    EXPECT_EQ(add()->getMemberTag(), "");
}

TEST_F(DatabaseTest, CutAndPasteOfATreeKeepsEveryId)
{
    TestEntry* top = add();
    TestEntry* left = add(top);
    TestEntry* right = add(top);
    TestEntry* leaf = add(left);
    TestEntry* other = add();
    ASSERT_EQ(liveIds(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    (void)right;
    (void)leaf;

    // Receives a copy of the removed tree, while the original objects stay behind as tombstones.
    std::unique_ptr<OVDBObject> cut;
    ASSERT_EQ(db.removeObject(top->getId(), cut, true), OVErrC_ok);
    ASSERT_TRUE(cut);
    EXPECT_EQ(liveIds(), (std::vector<int> { 5 }));
    EXPECT_EQ(cut->getParentId(), -1);
    // The copy carries its direct children only; the leaf, id 4, travels inside the copy of 2.
    EXPECT_EQ(carriedIds(*cut), (std::vector<int> { 2, 3 }));
    // One recalculation serves the whole tree, not one per removed object.
    EXPECT_EQ(db.steps, 1);
    // The table keeps top as a tombstone, so the pointer can still be read. No lock may remain on
    // it after the removal.
    EXPECT_FALSE(top->isLocked());
    EXPECT_EQ(db.entries().findById(1), nullptr);

    // Only tombstones hold ids 1 to 4 by now, so the pasted tree keeps them, and its objects line
    // up behind 5 in the table.
    ASSERT_EQ(db.addObject(cut.get(), other, "E", "", -1, ""), OVErrC_ok);
    OVDBObject* pasted = cut.release();
    // Depth first: each child's own copies follow it.
    EXPECT_EQ(liveIds(), (std::vector<int> { 5, 1, 2, 4, 3 }));
    EXPECT_EQ(db.getObject(1), pasted);
    EXPECT_EQ(db.getParentObject(1), other);
    // Looked up by id because left pointed to the original, while the pasted tree consists of
    // copies.
    auto* pastedLeft = dynamic_cast<TestEntry*>(db.getObject(2));
    ASSERT_NE(pastedLeft, nullptr);
    EXPECT_EQ(pastedLeft->getParent(), pasted);
    EXPECT_EQ(pastedLeft->children().findById(4), db.getObject(4));
    EXPECT_EQ(db.getObject(4)->getParentId(), 2);
    EXPECT_TRUE(db.isAncestor(4, other->getId()));
}

TEST_F(DatabaseTest, ADuplicateAddedBesideItsSourceGetsNewIdsParentsFirst)
{
    // Builds 1 with children 2 and 4, and 3 below 2.
    TestEntry* top = add();
    TestEntry* child = add(top);
    add(child);
    add(top);

    std::unique_ptr<OVDBObject> copy;
    ASSERT_EQ(db.duplicateObject(top->getId(), copy), OVErrC_ok);
    ASSERT_TRUE(copy);
    // A duplicate shows the ids of its source until it is added. New ones are given then because
    // the sources are still live.
    EXPECT_EQ(copy->getId(), 1);
    EXPECT_EQ(carriedIds(*copy), (std::vector<int> { 2, 4 }));

    ASSERT_EQ(db.addObject(copy.get(), &db, "E", "", -1, ""), OVErrC_ok);
    OVDBObject* added = copy.release();
    // Numbering goes depth first: 1, 2, 3 and 4 become 5, 6, 7 and 8. The parent ids are
    // translated as well, so 7 lies under 6 just as 3 lies under 2.
    EXPECT_EQ(added->getId(), 5);
    EXPECT_EQ(liveIds(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(db.getObject(6)->getParentId(), 5);
    EXPECT_EQ(db.getObject(7)->getParentId(), 6);
    EXPECT_EQ(db.getObject(8)->getParentId(), 5);

    std::unique_ptr<OVDBObject> none;
    // An unknown id is no error here: the call succeeds and leaves the copy null.
    EXPECT_EQ(db.duplicateObject(42, none), OVErrC_ok);
    EXPECT_FALSE(none);
}

TEST_F(DatabaseTest, RemovalFailuresLeaveTheObjectLive)
{
    TestEntry* node = add();
    // The open edit holds the lock that the removal needs, so the removal must raise before it
    // changes the state or fills the copy.
    ASSERT_EQ(node->beginEdit(7, false), OVErrC_ok);
    std::unique_ptr<OVDBObject> copy;
    Raised raised = catchRaised([&] { db.removeObject(node->getId(), copy, false); });
    EXPECT_EQ(raised.code, OVErrC_ObjectLocked);
    EXPECT_EQ(raised.details, "Could not lock for ID -1");
    EXPECT_EQ(node->getState(), 'N');
    EXPECT_FALSE(copy);
    ASSERT_EQ(node->endEdit(), OVErrC_ok);

    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // Id 0 resolves to the database itself, yet both calls treat it as not found, so the database
    // cannot be removed from its own table.
    const Case cases[] = {
        { "remove", [&] { db.removeObject(0, copy, false); } },
        { "delete", [&] { db.deleteObject(0, "Delete"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised = catchRaised(c.call);
        EXPECT_EQ(raised.code, OVErrC_ObjectIdNotFound);
        EXPECT_EQ(raised.details, "Could not delete - Object ID 0 not found.");
    }

    // Object 1 is still live, so what stops the three calls is the cleared flag and not the
    // lookup.
    db.setLoaded(false);
    for (const auto& call :
        std::vector<std::function<void()>> { [&] { db.removeObject(1, copy, false); },
            [&] { db.deleteObject(1, ""); }, [&] { db.duplicateObject(1, copy); } }) {
        raised = catchRaised(call);
        EXPECT_EQ(raised.code, OVErrC_DatabaseNotLoaded);
        EXPECT_EQ(raised.details, "Database file  not loaded.");
    }
    EXPECT_EQ(node->getState(), 'N');
}

TEST_F(DatabaseTest, AddFailuresLeaveTheObjectWithTheCaller)
{
    TestEntry* parent = add();
    auto unparented = std::make_unique<TestEntry>();
    // A negative id does not count as valid for a parent. The row using this object passes a
    // proper tag, so only the id can cause the refusal.
    unparented->setId(-5, OVDate::now());
    struct Case
    {
        OVDBObject* object;
        OVDBObject* parent;
        const char* tag;
        const char* message;
    };
    auto object = std::make_unique<TestEntry>();
    // Each row breaks one precondition. All four raise the same code, so only the message tells
    // them apart.
    const Case cases[] = {
        { nullptr, nullptr, "", "The supplied object was nullptr." },
        { object.get(), parent, "", "The container tag must be set if a parent is assigned." },
        { object.get(), unparented.get(), "E", "The parent object does not have a valid ID set." },
        { object.get(), parent, "X", "The parent container tag X could not be located." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Raised raised
            = catchRaised([&] { db.addObject(c.object, c.parent, c.tag, "", -1, ""); });
        EXPECT_EQ(raised.code, OVErrC_NullPointer);
        EXPECT_EQ(raised.details, c.message);
        // The database and parent make 2; a refused object must not have taken a slot.
        EXPECT_EQ(db.getObjectCount(), 2);
    }
    // The smart pointer still owns the object, so a table entry for it would be left dangling at
    // the end of the test.
    EXPECT_NE(db.getObject(object->getId()), object.get());
}

TEST_F(DatabaseTest, AnOwnedAddGivesTheObjectToTheTableOrDeletesIt)
{
    // The leak checker sees an object that neither the table nor anybody
    // else holds; a refused add and a thrown one must delete it.
    TestEntry* parent = add();
    // Kept beside the smart pointer because ownership moves into addOwned(), while the lambda and
    // the check below still need the address.
    auto* taken = new TestEntry;
    EXPECT_EQ(db.addOwned(std::unique_ptr<OVDBObject>(taken),
                  [&] { return db.addObject(taken, parent, "E", "", -1, ""); }),
        OVErrC_ok);
    EXPECT_EQ(db.getObject(taken->getId()), taken);

    // Must not be touched after the call, since addOwned() deletes the object when the lambda
    // throws.
    auto* refused = new TestEntry;
    const Raised raised = catchRaised([&] {
        db.addOwned(std::unique_ptr<OVDBObject>(refused),
            [&] { return db.addObject(refused, parent, "X", "", -1, ""); });
    });
    EXPECT_EQ(raised.details, "The parent container tag X could not be located.");
    EXPECT_EQ(db.getObjectCount(), 3);
}

TEST_F(DatabaseTest, ChangeOfIdUpdatesEveryReference)
{
    TestEntry* parent = add();
    TestEntry* child = add(parent);
    add();

    // The renumbered object moves to the end of the table, and its old id resolves to nothing, not
    // even a tombstone. The child's parent id and the container's lookup have to follow, or 40
    // would not be found through them.
    ASSERT_EQ(db.changeObjectId(parent, 40), OVErrC_ok);
    EXPECT_EQ(parent->getId(), 40);
    EXPECT_EQ(db.getObject(1), nullptr);
    EXPECT_EQ(db.getObject(40), parent);
    EXPECT_EQ(db.getObjectAt(db.getObjectCount() - 1), parent);
    EXPECT_EQ(child->getParentId(), 40);
    EXPECT_EQ(db.entries().findById(40), parent);
    EXPECT_EQ(db.getParentObject(child->getId()), parent);
    // New ids go on from the counter, not from the changed id.
    EXPECT_EQ(add()->getId(), 4);

    // Never added to a database, so the lookup in the table fails and the assertion is raised.
    TestEntry stranger;
    const Raised raised = catchRaised([&] { db.changeObjectId(&stranger, 50); });
    EXPECT_EQ(raised.code, OVErrC_Assert);
    EXPECT_EQ(raised.details, "Assertion Failed: extObj != nullptr");
}

TEST_F(DatabaseTest, ChangeCountsCoverTombstonesAndTheOwnPart)
{
    TestEntry* node = add();
    ASSERT_EQ(db.deleteObject(node->getId(), ""), OVErrC_ok);
    // Taken right after the deletion, so it equals the count of the latest change. A change at
    // exactly that count is not later than it, hence the false from hasChangedSince().
    const int count = OVUpdateCounter::getGlobalCount(false);
    EXPECT_EQ(db.getLastChangeCount(), count);
    EXPECT_FALSE(db.hasChangedSince(count));
    // The state is 'D' already, yet setting it again counts as a change. The node is a tombstone,
    // so this fails if the search for changes skips those.
    node->setState('D');
    EXPECT_TRUE(db.hasChangedSince(count));
    EXPECT_EQ(db.getLastChangeCount(), node->getLastUpdate());
    db.markModified();
    EXPECT_EQ(db.getLastChangeCount(), db.getLastUpdate());
}

TEST_F(DatabaseTest, MergeRenumbersTheLocalHolderAndOrphansBecomeTombstones)
{
    TestEntry* local = add();
    TestEntry* parent = add();

    OVDatabase other;
    TestEntry incoming;
    // Collides on purpose with local, which holds id 1 in the target database.
    incoming.setId(1, OVDate::now());
    incoming.setParent(&other, "E", "", &other);
    // The incoming object wins the id: local moves to the next free one, 3, because 2 is taken by
    // parent. A copy enters the table, so the object on the stack stays with the test.
    ASSERT_EQ(db.mergeObject(&incoming), OVErrC_ok);
    EXPECT_EQ(local->getId(), 3);
    EXPECT_EQ(db.getObject(3), local);
    OVDBObject* merged = db.getObject(1);
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged, &incoming);
    EXPECT_EQ(merged->getDatabase(), &db);
    EXPECT_EQ(db.entries().findById(1), merged);
    EXPECT_EQ(db.entries().findById(3), local);

    TestEntry orphan;
    orphan.setId(20, OVDate::now());
    TestEntry absentParent;
    absentParent.setId(77, OVDate::now());
    orphan.setParent(&absentParent, "E", "M", &other);
    // Parent 77 does not exist in the target, so the orphan is kept as a tombstone under id 20,
    // with parent id 0 and both tags cleared.
    ASSERT_EQ(db.mergeObject(&orphan), OVErrC_ok);
    OVDBObject* tombstone = db.getObject(20);
    ASSERT_NE(tombstone, nullptr);
    EXPECT_EQ(tombstone->getState(), 'D');
    EXPECT_EQ(tombstone->getParentId(), 0);
    EXPECT_EQ(tombstone->getContainerTag(), "");
    EXPECT_EQ(tombstone->getMemberTag(), "");
    // Merging id 20 moved the counter on, so the next id is 21. Changing an id by hand does not do
    // this.
    EXPECT_EQ(add(parent)->getId(), 21);
}

TEST_F(DatabaseTest, ParentLoopsAreRefused)
{
    add();
    TestEntry looped;
    looped.setId(10, OVDate::now());
    // The object is its own parent, the shortest possible loop. Following its parents would never
    // reach the database.
    looped.setParent(&looped, "E", "", nullptr);
    const Raised raised = catchRaised([&] { db.mergeObject(&looped); });
    EXPECT_EQ(raised.code, OVErrC_CorruptDatabase);
    EXPECT_EQ(db.getObject(10), nullptr);
    // The refused object must leave nothing behind that would make a later relink fail.
    EXPECT_EQ(db.relinkObjects(), OVErrC_ok);
}

TEST_F(DatabaseTest, ResetEmptiesTheTableAndReadsTheDefaults)
{
    TestEntry* top = add();
    add(top);
    db.setFileName("plan.ovp");
    // Only the database's own slot survives, so top must not be used from here on.
    db.resetState(true);
    EXPECT_EQ(db.getObjectCount(), 1);
    EXPECT_EQ(db.getId(), 0);
    EXPECT_EQ(db.entries().count(), 0);
    EXPECT_FALSE(db.isLoaded());
    EXPECT_EQ(db.getCompleteFile(), "");
    EXPECT_TRUE(db.getAutoSave());
    EXPECT_EQ(db.getBackupCount(), 5);
    EXPECT_EQ(db.getMergeState(), 0);
    EXPECT_EQ(db.getActionMgr(), nullptr);
    db.setLoaded(true);
    // The id counter starts over too, so the first new object is 1 again.
    EXPECT_EQ(add()->getId(), 1);

    // Cleared so that only the recalculation below is counted.
    db.steps = 0;
    db.resetState(false);
    EXPECT_EQ(db.recalculate(), OVErrC_ok);
    EXPECT_EQ(db.steps, 1);
}

TEST_F(DatabaseTest, CopiesTakeTheRecordButNotTheObjects)
{
    add();
    db.setFileName("dir/plan.ovp");
    // Copies the file name, but the new table holds just its own database part, which must point
    // to the copy and not to the source. The loaded flag is not taken over.
    const OVDatabase copy(db);
    EXPECT_EQ(copy.getCompleteFile(), "dir/plan.ovp");
    EXPECT_EQ(copy.getObjectCount(), 1);
    EXPECT_EQ(copy.getObject(0), static_cast<const OVDBObject*>(&copy));
    EXPECT_FALSE(copy.isLoaded());

    OVObject* created = nullptr;
    ASSERT_EQ(OVDatabase::create(&created, &copy), OVErrC_ok);
    // The caller owns what create() hands out, and likewise the result of createDatabase() below.
    std::unique_ptr<OVObject> owner(created);
    ASSERT_NE(dynamic_cast<OVDatabase*>(created), nullptr);
    EXPECT_EQ(OVObjectIndex::instance()->findById(created->classId())->name(), "OVDatabase");

    std::unique_ptr<OVDatabase> fresh(copy.createDatabase("Project"));
    EXPECT_EQ(fresh->getAppType(), "Project");

    TestEntry node;
    OVObject* untouched = nullptr;
    // The source has to be an OVDatabase. The cast fails before the output pointer is written, so
    // it stays null.
    const Raised raised = catchRaised([&] { OVDatabase::create(&untouched, &node); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to OVDatabase failed.");
    EXPECT_EQ(untouched, nullptr);

    std::ostringstream dump;
    db.dump(dump, 0);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(dump.str().rfind("OVDatabase\n", 0), 0u);
    EXPECT_NE(dump.str().find("actionMgr"), std::string::npos);
}

} // namespace
} // namespace OvDbTest
