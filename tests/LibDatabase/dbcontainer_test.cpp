// Typed containers of stored objects, alone and through their owner.
#include "dbtestsupport.h"

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibDate/date/ovdate.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace OvDbTest {
namespace {

// An owner with two containers, registered in this order.
class Owner : public OVDBObject
{
public:
    // The containers are members, so they are already built when this body registers them. The
    // owner holds only their addresses. The order of the two calls decides which container a
    // search by member tag asks first.
    Owner()
    {
        addContainer(&m_users);
        addContainer(&m_others);
    }
    // The type argument limits what add() accepts: this container refuses a plain OVDBObject,
    // while m_others takes one. "R" is the tag that getContainer() matches.
    OVDBContainer<OVDBUser> m_users { "R" };
    OVDBContainer<OVDBObject> m_others { "E" };
};

// Builds a user that no container holds yet. The member tag is handed over through setParent(), so
// a throwaway parent is needed just for that call.
std::unique_ptr<OVDBUser> makeUser(int id, const std::string& memberTag)
{
    auto user = std::make_unique<OVDBUser>();
    user->setId(id, OVDate::infinite());
    Owner parent;
    user->setParent(&parent, "R", memberTag, nullptr);
    // The parent above dies when this function returns, so attach() is called with null while it
    // is still alive. The member tag outlives this call; the tests below find users by it.
    user->attach(nullptr, nullptr);
    return user;
}

class DBContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ids 1 and 2 share the tag "Lead" and id 3 has an empty one, so a tag search has both a
        // duplicate and an empty case to handle.
        for (int id = 1; id <= 3; ++id)
            users.push_back(makeUser(id, id == 3 ? "" : "Lead"));
        for (auto& user : users)
            ASSERT_EQ(owner.m_users.add(user.get()), OVErrC_ok);
    }
    std::vector<std::unique_ptr<OVDBUser>> users;
    // Declared after users and therefore destroyed first: its container never outlives the objects
    // it points to.
    Owner owner;
};

TEST_F(DBContainerTest, FindsAndCountsByMemberTag)
{
    // Users 1 and 2 both match; the one added first is returned.
    EXPECT_EQ(owner.m_users.findByMemberTag("Lead"), users[0].get());
    EXPECT_EQ(owner.m_users.countByMemberTag("Lead"), 2);
    EXPECT_EQ(owner.m_users.countByMemberTag(""), 1);
    // Tags are compared with regard to case.
    EXPECT_EQ(owner.m_users.findByMemberTag("lead"), nullptr);
    EXPECT_EQ(owner.m_users.findById(2), users[1].get());
    // at() takes a position counted from 0, not an id: position 2 is the user with id 3, while
    // findById(2) above gives the user at position 1.
    EXPECT_EQ(owner.m_users.at(2), users[2].get());

    // Through the owner, containers answer in registration order.
    OVDBObject other;
    other.setParent(&owner, "E", "Lead", nullptr);
    ASSERT_EQ(owner.m_others.add(&other), OVErrC_ok);
    EXPECT_EQ(owner.findChildByMemberTag("Lead"), users[0].get());
    EXPECT_EQ(owner.countChildren("Lead"), 3);
    EXPECT_EQ(owner.getContainer("E"), &owner.m_others);
    EXPECT_EQ(owner.getContainer("X"), nullptr);

    // The array starts out owning, and getChildren() must turn that off. Otherwise its destructor
    // would delete users the fixture owns and an object on the stack.
    OVPtrArray<OVDBObject> children(true);
    ASSERT_EQ(owner.getChildren("Lead", children), OVErrC_ok);
    ASSERT_EQ(children.count(), 3);
    EXPECT_FALSE(children.isOwning());
    // Positions 0 and 1 are the two users from the first container, so the match from the second
    // follows at 2.
    EXPECT_EQ(children[2], &other);
    // A list that already holds children is refused.
    EXPECT_EQ(catchRaised([&] { owner.getChildren("Lead", children); }).code, OVErrC_ArrayFull);
}

TEST_F(DBContainerTest, RefusesObjectsOfAnotherClass)
{
    OVDBObject plain;
    // Null is refused with the same error as an object of the wrong class. The cast gives both
    // list entries one type.
    for (OVDBObject* object : { &plain, static_cast<OVDBObject*>(nullptr) }) {
        const Raised raised = catchRaised([&] { owner.m_users.add(object); });
        EXPECT_EQ(raised.code, OVErrC_DynamicCast);
        EXPECT_EQ(raised.details, "Could not cast to OVDBObject.");
    }
    EXPECT_EQ(owner.m_users.count(), 3);
}

TEST_F(DBContainerTest, RemovesOnlyWhatItHolds)
{
    // Removal takes out the entry and its id but leaves the object alive, since users still owns
    // it.
    ASSERT_EQ(owner.m_users.remove(users[1].get(), false), OVErrC_ok);
    EXPECT_EQ(owner.m_users.count(), 2);
    EXPECT_EQ(owner.m_users.findById(2), nullptr);

    auto stranger = makeUser(9, "");
    // The flag decides what a missing object means: with true it is accepted quietly, with false
    // it raises an error naming the id.
    EXPECT_EQ(owner.m_users.remove(stranger.get(), true), OVErrC_ok);
    const Raised raised = catchRaised([&] { owner.m_users.remove(stranger.get(), false); });
    EXPECT_EQ(raised.code, OVErrC_NullPointer);
    EXPECT_EQ(raised.details, "Could not locate object id 9 to delete.");
    EXPECT_EQ(owner.m_users.count(), 2);
}

TEST_F(DBContainerTest, ClearingForgetsButDeletesNothing)
{
    ASSERT_EQ(owner.clearContainers(), OVErrC_ok);
    EXPECT_EQ(owner.m_users.count(), 0);
    EXPECT_EQ(owner.countChildren("Lead"), 0);
    // The objects are still whole (the sanitizer would report a deletion).
    EXPECT_EQ(users[0]->getId(), 1);
}

TEST(DBContainer, ASecondChildUnderOneIdTakesTheIndexEntry)
{
    auto first = makeUser(4, "");
    auto second = makeUser(4, "");
    OVDBContainer<OVDBUser> container("R");
    container.add(first.get());
    container.add(second.get());
    // Both stay in the order of addition; only the id lookup moves to the later one.
    EXPECT_EQ(container.count(), 2);
    EXPECT_EQ(container.findById(4), second.get());
}

// Children come by rising id when a plan is read, in any order when edited.
TEST(DBContainer, FindsEachChildByItsIdWhateverTheOrderTheyCameIn)
{
    const int ids[] = { 5, 2, 9, 2, 7, 1 }; // the second child under 2 takes the id
    std::vector<std::unique_ptr<OVDBUser>> children;
    OVDBContainer<OVDBUser> container("R");
    for (int id : ids) {
        children.push_back(makeUser(id, ""));
        ASSERT_EQ(container.add(children.back().get()), OVErrC_ok);
    }
    ASSERT_EQ(container.count(), 6);
    for (int i = 0; i < container.count(); ++i)
        EXPECT_EQ(container.at(i), children[static_cast<size_t>(i)].get()) << i;
    const struct
    {
        int id;
        // A position in children, not an id: id 2 maps to 3 because the fourth user added took
        // that id over from the second.
        int child; // -1: none
    } lookups[]
        = { { 5, 0 }, { 2, 3 }, { 9, 2 }, { 7, 4 }, { 1, 5 }, { 0, -1 }, { 3, -1 }, { 10, -1 } };
    for (const auto& lookup : lookups) {
        EXPECT_EQ(container.findById(lookup.id),
            lookup.child < 0 ? nullptr : children[static_cast<size_t>(lookup.child)].get())
            << lookup.id;
    }

    // Without the child that held its id, the earlier one under it stays in
    // the order but is found by no id, and cannot be removed by it.
    ASSERT_EQ(container.remove(children[3].get(), false), OVErrC_ok);
    EXPECT_EQ(container.count(), 5);
    EXPECT_EQ(container.findById(2), nullptr);
    // The order is now 5, 2, 9, 7, 1, with the earlier user under 2 still at position 1.
    EXPECT_EQ(container.at(1), children[1].get());
    EXPECT_EQ(
        catchRaised([&] { container.remove(children[1].get(), false); }).code, OVErrC_NullPointer);
    EXPECT_EQ(container.findById(9), children[2].get());

    ASSERT_EQ(container.clear(), OVErrC_ok);
    EXPECT_EQ(container.count(), 0);
    EXPECT_EQ(container.findById(5), nullptr);
    // A position past the end gives null here.
    EXPECT_EQ(container.valueAt(0), nullptr);
}

// An owner that registers a container again keeps it once; of two under one
// tag, the later one answers for it.
TEST(DBContainer, AnOwnerHoldsEachContainerOnceAndFindsTheLastUnderATag)
{
    struct Twice : OVDBObject
    {
        Twice()
        {
            addContainer(&m_first);
            addContainer(&m_other);
            addContainer(&m_first);
            // A null container is ignored.
            addContainer(nullptr);
            addContainer(&m_second);
        }
        OVDBContainer<OVDBObject> m_first { "E" };
        OVDBContainer<OVDBObject> m_other { "R" };
        OVDBContainer<OVDBObject> m_second { "E" };
    } owner;
    EXPECT_EQ(owner.getContainer("E"), &owner.m_second);
    EXPECT_EQ(owner.getContainer("R"), &owner.m_other);
    OVDBObject child;
    child.setParent(&owner, "E", "Lead", nullptr);
    ASSERT_EQ(owner.m_first.add(&child), OVErrC_ok);
    // The child sits in m_first, although "E" now answers with m_second, so the search goes
    // through the containers themselves. Had m_first been kept twice, the count would be 2.
    EXPECT_EQ(owner.countChildren("Lead"), 1);
    EXPECT_EQ(owner.findChildByMemberTag("Lead"), &child);
}

TEST(DBContainer, DumpListsChildrenByIdAfterTheBase)
{
    auto user = makeUser(6, "");
    user->setName("Kim");
    OVDBContainer<OVDBUser> container("R");
    container.add(user.get());
    std::ostringstream out;
    container.dump(out, 0);
    const std::string text = out.str();
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix of the dump.
    EXPECT_EQ(text.rfind("OVDBContainer\n Base Class\n    OVDBContainerBase\n     tag: R\n"
                         " object\n    6 =\n        OVDBUser\n",
                  0),
        0u)
        << text;
    EXPECT_NE(text.find("name: Kim"), std::string::npos);
}

} // namespace
} // namespace OvDbTest
