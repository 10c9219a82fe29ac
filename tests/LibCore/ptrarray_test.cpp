// Tests of the owning and non-owning pointer arrays and the keyed index.
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// An element that counts the live instances, so deletions can be checked.
struct Item
{
    // Both constructors raise the live count and the destructor lowers it, so the count is right
    // only while every way of creating an Item goes through one of them.
    explicit Item(int key, std::string name = "")
        : m_key(key)
        , m_name(std::move(name))
    {
        ++s_live;
    }
    // Written out because an implicit copy constructor would not count. An owning array's copies
    // would then lower the count on deletion without ever having raised it.
    Item(const Item& other)
        : m_key(other.m_key)
        , m_name(other.m_name)
    {
        ++s_live;
    }
    ~Item() { --s_live; }

    int m_key;
    std::string m_name;
    static int s_live;
};
int Item::s_live = 0;

// The sort's comparison is a yes or no answer, not a three-way result: nonzero means that a
// belongs after b. This one gives ascending keys and answers no for equal ones.
int keyAfter(const Item* a, const Item* b)
{
    return a->m_key > b->m_key;
}

// Differs from keyAfter only for equal keys, where it answers yes. That alone decides whether ties
// keep or reverse their order in the sort tests.
int keyAfterOrEqual(const Item* a, const Item* b)
{
    return a->m_key >= b->m_key;
}

// A null entry shows up as "null" instead of crashing the test that prints it.
std::vector<std::string> namesOf(const OVPtrArray<Item>& array)
{
    std::vector<std::string> names;
    for (const Item* item : array)
        names.push_back(item ? item->m_name : "null");
    return names;
}

// Array failures are internal errors: thrown, and left pending with their
// code and details.  Each test takes the error it caused off the stack.
class PtrArrayTest : public OvTest::ErrorRegistryTest
{
protected:
    // The count is static and shared by all tests, so each test compares against the value it
    // started with, not against zero.
    void SetUp() override
    {
        ErrorRegistryTest::SetUp();
        m_liveBefore = Item::s_live;
    }
    // Runs after the test body's locals are destroyed, so arrays and stack items are already gone.
    // A higher count means a leak, a lower one an extra deletion.
    void TearDown() override
    {
        ErrorRegistryTest::TearDown();
        EXPECT_EQ(Item::s_live, m_liveBefore) << "leaked or double-deleted elements";
    }

    // Runs the operation once and checks both the exception and the error it left in the registry,
    // whose first aspect holds the details text. The error is popped at the end so that the next
    // call in the same test reads its own error and not this one.
    template <class F> void expectInternalError(F operation, int code, const std::string& details)
    {
        EXPECT_THROW(operation(), OVErrDetails);
        EXPECT_EQ(m_registry->pendingSeverity(), 3);
        EXPECT_EQ(m_registry->pendingCode(), code);
        EXPECT_EQ(m_registry->pendingAspect(0), details);
        m_registry->popPendingError();
    }

    int m_liveBefore = 0;
};

} // namespace

TEST_F(PtrArrayTest, OwningArrayDeletesWhatLeavesItButNotWhatIsTaken)
{
    {
        OVPtrArray<Item> array(true);
        Item* kept = new Item(1);
        array.add(kept).add(new Item(2)).add(new Item(3));
        EXPECT_EQ(Item::s_live - m_liveBefore, 3);
        // take() hands the element over alive, so the test must delete it. The remove() that
        // follows deletes Item 2, now first, which leaves kept and Item 3: two live.
        EXPECT_EQ(array.take(0), kept);
        EXPECT_EQ(array.remove(0), OVErrC_ok);
        EXPECT_EQ(Item::s_live - m_liveBefore, 2);
        delete kept;
    }
    EXPECT_EQ(Item::s_live, m_liveBefore);

    // These live on the stack, so a non-owning array that deleted them in remove() or clear()
    // would corrupt the test. The count must still be 2 afterwards.
    Item a(1), b(2);
    OVPtrArray<Item> shared(false);
    shared.push(&a);
    shared.push(&b);
    shared.remove(0);
    shared.clear();
    EXPECT_EQ(Item::s_live - m_liveBefore, 2);
}

TEST_F(PtrArrayTest, InsertRemoveAndFindBounds)
{
    Item a(1, "a"), b(2, "b"), c(3, "c");
    OVPtrArray<Item> array(false);
    EXPECT_EQ(array.find(&a, 5), -1); // empty: no error
    EXPECT_FALSE(m_registry->hasPendingError());

    array.add(&a).add(&b);
    EXPECT_EQ(array.insert(2, &c), OVErrC_ok); // at count: appends
    EXPECT_EQ(namesOf(array), std::vector<std::string>({ "a", "b", "c" }));
    // Insertion accepts indexes up to the count, while remove, at, take and the start of find must
    // lie below it. So 3 is valid for insert and an error for the others.
    const std::string outOfBounds = "Element 4 out of bounds (3 items)";
    expectInternalError([&] { array.insert(4, &c); }, OVErrC_ArrayBounds, outOfBounds);
    expectInternalError(
        [&] { array.remove(3); }, OVErrC_ArrayBounds, "Element 3 out of bounds (3 items)");
    expectInternalError(
        [&] { array.at(-1); }, OVErrC_ArrayBounds, "Element -1 out of bounds (3 items)");
    expectInternalError(
        [&] { array.take(3); }, OVErrC_ArrayBounds, "Element 3 out of bounds (3 items)");
    expectInternalError(
        [&] { array.find(&a, 3); }, OVErrC_ArrayBounds, "Element 3 out of bounds (3 items)");
    expectInternalError(
        [&] { array.insert(0, nullptr); }, OVErrC_Assert, "Assertion Failed: nentry != nullptr");
    expectInternalError(
        [&] { array.add(nullptr); }, OVErrC_Assert, "Assertion Failed: nentry != nullptr");
    // None of the failed calls may have changed the array.
    EXPECT_EQ(namesOf(array), std::vector<std::string>({ "a", "b", "c" }));
    // The search runs forward from the given position: "c" is found at 2, while "a", at 0, is
    // missed when starting from 1. A miss is -1, not an error.
    EXPECT_EQ(array.find(&c, 1), 2);
    EXPECT_EQ(array.find(&a, 1), -1);
    EXPECT_EQ(array.at(1), &b);
}

TEST_F(PtrArrayTest, InsertFailureIsTracedAtTheArray)
{
    OVPtrArray<Item> array(false);
    try {
        // Both arguments are bad here: position 1 is past the end of an empty array, and the entry
        // is null. The index is checked first.
        array.insert(1, nullptr);
        FAIL() << "no exception";
    } catch (const OVErrDetails& error) {
        // Raised by checkIndex, then passed on by insert: two locations.
        EXPECT_EQ(std::count(error.location().begin(), error.location().end(), ','), 1);
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(error.location().rfind("ovptrarray.h:", 0), 0u);
    }
}

TEST_F(PtrArrayTest, RemovePointerTakesOnlyTheFirstPosition)
{
    Item a(1, "a"), b(2, "b");
    OVPtrArray<Item> array(false);
    array.add(&a).add(&b).add(&a);
    EXPECT_EQ(array.removePointer(&a), OVErrC_ok);
    EXPECT_EQ(namesOf(array), std::vector<std::string>({ "b", "a" }));
    // Never added, so removing it must fail; unlike a miss in find, this is an error.
    Item stranger(9);
    expectInternalError([&] { array.removePointer(&stranger); }, OVErrC_ArrayBounds,
        "Could not locate pointer in array to remove.");
}

TEST_F(PtrArrayTest, OwningFlagChangesOnlyWhenEmpty)
{
    // While empty, the array can switch from owning to non-owning.
    OVPtrArray<Item> array(true);
    EXPECT_EQ(array.setOwning(false), OVErrC_ok);
    Item a(1);
    array.add(&a);
    expectInternalError(
        [&] { array.setOwning(true); }, OVErrC_ArrayFull, "The array already contains values.");
    // The refused change must leave the flag as it was, since an owning array would delete the
    // stack item on destruction.
    EXPECT_FALSE(array.isOwning());
}

// The target's own flag decides between copying and sharing, and the copy leaves that flag alone.
// The previous content is replaced, and the live count shows that "old" was deleted.
TEST_F(PtrArrayTest, CopyFromCopiesIntoOwningAndSharesIntoNonOwning)
{
    Item a(1, "a"), b(2, "b");
    OVPtrArray<Item> source(false);
    source.add(&a).add(&b);

    OVPtrArray<Item> owning(true);
    owning.add(new Item(7, "old"));
    owning.copyFrom(source);
    EXPECT_EQ(namesOf(owning), std::vector<std::string>({ "a", "b" }));
    EXPECT_NE(owning[0], &a);
    EXPECT_TRUE(owning.isOwning());

    // Declared after owning and so destroyed before it; its pointers stay valid for its whole
    // life.
    OVPtrArray<Item> shared(false);
    shared.copyFrom(owning);
    EXPECT_EQ(shared[1], owning[1]);
    EXPECT_FALSE(shared.isOwning());
}

// The order of ties depends on the comparison. With keys 2, 1, 2 the strict one puts the later 2
// first, giving 1@1, 2@2, 2@0, while greater-or-equal gives 1@1, 2@0, 2@2. A caller who needs a
// stable sort must pass the latter.
TEST_F(PtrArrayTest, SortPlacesEqualElementsInTheSpecifiedOrder)
{
    const struct
    {
        std::vector<int> keys;
        OVPtrArray<Item>::CompareFunc compare;
        std::vector<std::string> expected;
    } cases[] = {
        // Names are key and original position.
        { { 2, 1, 2 }, keyAfter, { "1@1", "2@2", "2@0" } },
        { { 2, 1, 2 }, keyAfterOrEqual, { "1@1", "2@0", "2@2" } },
        { { 5, 5, 5 }, keyAfter, { "5@2", "5@1", "5@0" } },
        { { 5, 5, 5 }, keyAfterOrEqual, { "5@0", "5@1", "5@2" } },
        { { 3, 1, 2 }, keyAfter, { "1@1", "2@2", "3@0" } },
        { { 1, 1, 0, 1, 0 }, keyAfter, { "0@4", "0@2", "1@3", "1@1", "1@0" } },
    };
    for (const auto& c : cases) {
        OVPtrArray<Item> array(true);
        for (size_t i = 0; i < c.keys.size(); ++i)
            array.add(new Item(c.keys[i], std::to_string(c.keys[i]) + "@" + std::to_string(i)));
        EXPECT_EQ(array.sort(c.compare), OVErrC_ok);
        EXPECT_EQ(namesOf(array), c.expected);
    }
}

TEST_F(PtrArrayTest, SortMatchesItsOrderRuleOnRandomArrays)
{
    // Strict comparison: equal elements end reversed, which is a stable sort
    // of the reversed input; greater-or-equal keeps them in order.
    std::mt19937 random(7);
    // The fixed seed makes every run use the same arrays. Ten of the 200 rounds may reach 1999
    // elements, the rest at most 39, and only five key values occur, so ties are plentiful.
    for (int round = 0; round < 200; ++round) {
        // Mostly small, some large enough for deep merges.
        const int size = static_cast<int>(random() % (round % 20 == 0 ? 2000 : 40));
        std::vector<int> keys(static_cast<size_t>(size));
        for (int& key : keys)
            key = static_cast<int>(random() % 5);
        // An empty array has no valid start, and a remainder by zero is undefined, so the start is
        // then 0.
        const int first = size ? static_cast<int>(random() % static_cast<unsigned>(size)) : 0;
        for (bool strict : { true, false }) {
            OVPtrArray<Item> array(true);
            for (int i = 0; i < size; ++i)
                array.add(new Item(keys[static_cast<size_t>(i)], std::to_string(i)));
            // Names are original positions, which lets the comparison below look up the keys. Only
            // the part from first on is reordered; what lies before it must stay put. For keys 2,
            // 1, 2 and a strict comparison, the names 0, 1, 2 are reversed to 2, 1, 0 and sorted
            // to 1, 2, 0.
            std::vector<std::string> expected = namesOf(array);
            auto head = expected.begin() + first;
            if (strict)
                std::reverse(head, expected.end());
            std::stable_sort(head, expected.end(), [&](const std::string& x, const std::string& y) {
                return keys[std::stoul(x)] < keys[std::stoul(y)];
            });
            ASSERT_EQ(array.sort(strict ? keyAfter : keyAfterOrEqual, first), OVErrC_ok);
            ASSERT_EQ(namesOf(array), expected) << "round " << round << " first " << first;
        }
    }
}

TEST_F(PtrArrayTest, SortArgumentChecks)
{
    OVPtrArray<Item> array(true);
    // With fewer than two elements there is nothing to order, so neither the null comparison nor
    // the bad start is reported. Both are errors once a second element is in.
    EXPECT_EQ(array.sort(nullptr, 9), OVErrC_ok); // empty: nothing examined
    array.add(new Item(1));
    EXPECT_EQ(array.sort(nullptr, -3), OVErrC_ok);
    array.add(new Item(0));
    expectInternalError(
        [&] { array.sort(keyAfter, 2); }, OVErrC_ArrayBounds, "Element 2 out of bounds (2 items)");
    expectInternalError([&] { array.sort(nullptr); }, OVErrC_NullPointer, "Null function pointer");
}

TEST_F(PtrArrayTest, SortOrdersOnlyTheGivenRange)
{
    // Keys 6..0 descending, so every moved element shows.
    const struct
    {
        int first;
        int last;
        std::vector<std::string> expected;
    } cases[] = {
        { 4, 1, { "6", "5", "4", "3", "2", "1", "0" } }, // last below first: nothing moves
        { 6, 0, { "6", "5", "4", "3", "2", "1", "0" } },
        { 3, 3, { "6", "5", "4", "3", "2", "1", "0" } }, // last = first
        { 0, 1, { "5", "6", "4", "3", "2", "1", "0" } },
        { 2, 4, { "6", "5", "2", "3", "4", "1", "0" } },
        { 1, 6, { "6", "0", "1", "2", "3", "4", "5" } },
        { 0, -1, { "0", "1", "2", "3", "4", "5", "6" } },
        { 5, 7, { "6", "5", "4", "3", "2", "0", "1" } }, // just past the end: the last entry
        { 4, 99, { "6", "5", "4", "3", "0", "1", "2" } },
        { 6, 99, { "6", "5", "4", "3", "2", "1", "0" } },
    };
    for (const auto& c : cases) {
        OVPtrArray<Item> array(true);
        for (int key = 6; key >= 0; --key)
            array.add(new Item(key, std::to_string(key)));
        EXPECT_EQ(array.sort(keyAfter, c.first, c.last), OVErrC_ok) << c.first << ".." << c.last;
        EXPECT_EQ(namesOf(array), c.expected) << c.first << ".." << c.last;
    }
}

TEST_F(PtrArrayTest, IndexAddLookupAndTake)
{
    OVPtrArrayIndex<Item, int> index(true);
    Item* first = new Item(1, "first");
    Item* second = new Item(1, "second");
    index.add(first, 1);
    index.add(second, 1);
    index.add(new Item(2, "two"), 2);
    // A second element under the same key takes over the lookup, but the first stays in the array,
    // so the count is 3.
    EXPECT_EQ(index.lookup(1), second);
    EXPECT_EQ(index.count(), 3);
    // A plain lookup of an unknown key gives null without an error; taking or removing by such a
    // key is an error.
    EXPECT_EQ(index.lookup(5), nullptr);

    expectInternalError([&] { index.takeByKey(5); }, OVErrC_ArrayBounds, "Value not found.");
    expectInternalError([&] { index.removeByKey(5); }, OVErrC_ArrayBounds, "Value not found.");
    EXPECT_EQ(index.count(), 3);

    Item* taken = index.takeByKey(1);
    EXPECT_EQ(taken, second);
    // The key goes with its element and does not fall back to the first one, which stays in the
    // array without a key.
    EXPECT_EQ(index.lookup(1), nullptr);
    EXPECT_EQ(namesOf(index), std::vector<std::string>({ "first", "two" }));
    delete taken;

    expectInternalError([&] { index.takeAt(2); }, OVErrC_ArrayBounds, "Index 2 out of bounds.");
    // Taking by position also drops the key that led to the element, so no lookup can return a
    // pointer the test is about to delete.
    Item* two = index.takeAt(1);
    EXPECT_EQ(two->m_name, "two");
    EXPECT_EQ(index.lookup(2), nullptr);
    delete two;
}

TEST_F(PtrArrayTest, IndexRemoveByKeyDeletesAnElementHeldTwiceOnce)
{
    OVPtrArrayIndex<Item, std::string> index(true);
    Item* twice = new Item(1, "twice");
    index.add(twice, "k");
    index.add(new Item(2, "other"), "o");
    // The base class add takes no key, so the same pointer now stands at positions 0 and 2 with
    // one key between them. removeByKey must clear both positions yet delete the element once.
    index.OVPtrArray<Item>::add(twice);
    index.removeByKey("k");
    EXPECT_EQ(namesOf(index), std::vector<std::string>({ "other" }));
    // The fixture's live count shows the element was deleted exactly once.
}

TEST_F(PtrArrayTest, IndexCopyMapsKeysToTheCopies)
{
    OVPtrArrayIndex<Item, int> source(false);
    Item a(1, "a"), b(2, "b");
    source.add(&a, 10);
    source.add(&b, 20);

    OVPtrArrayIndex<Item, int> copy(true);
    // The keys must lead to the new elements: 10 gives copy[0], not the source's a. Otherwise the
    // owning copy would hand out pointers it does not own.
    copy.copyFrom(source);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.lookup(10), copy[0]);
    EXPECT_EQ(copy.lookup(20), copy[1]);
    EXPECT_NE(copy.lookup(10), &a);

    // A key whose element left the array stops the copy with a corrupt map.
    source.OVPtrArray<Item>::take(0);
    // The base class take removed a from the source but left key 10 pointing at it. The copy
    // brings over the remaining element before it fails on that key, so the target is left with
    // one entry and no mapping for 10.
    OVPtrArrayIndex<Item, int> target(false);
    expectInternalError([&] { target.copyFrom(source); }, OVErrC_MapCorrupt, "Corrupt map.");
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(target.lookup(10), nullptr);
}
