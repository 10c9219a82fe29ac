// Tests of id lists: adding whole objects and parts, removing, looking up and dumping.
#include "LibObject/object/ovidlist.h"
#include "LibObject/object/ovidlookup.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {
// Copies the entries in list order, so that a comparison covers order as well as content.
std::vector<OVIdSeq> pairsOf(const OVIdList& list)
{
    return std::vector<OVIdSeq>(list.begin(), list.end());
}
} // namespace

TEST(IdList, AddKeepsAWholeObjectUniqueAndNarrowsItToAPart)
{
    OVIdList list;
    // The steps build on one another in a single list; a seq of -1 means the whole object. A part
    // replaces the whole entry of its id, a repeated part changes nothing, and adding the whole
    // object drops its parts and goes to the end, behind { 6, 1 }.
    const struct
    {
        int id, seq;
        std::vector<OVIdSeq> after;
    } steps[] = {
        { 5, -1, { { 5, -1 } } },
        { 5, 2, { { 5, 2 } } },
        { 5, 3, { { 5, 2 }, { 5, 3 } } },
        { 5, 2, { { 5, 2 }, { 5, 3 } } },
        { 6, 1, { { 5, 2 }, { 5, 3 }, { 6, 1 } } },
        { 5, -1, { { 6, 1 }, { 5, -1 } } },
    };
    for (const auto& step : steps) {
        list.add(step.id, step.seq);
        EXPECT_EQ(pairsOf(list), step.after) << "after add(" << step.id << ", " << step.seq << ")";
    }
}

// A list made at once from pairs, and its lookup, answer as the list that adds them in turn.
TEST(IdList, FromPairsAndTheLookupAnswerAsAddingInTurn)
{
    // The second input repeats the steps of the previous test and so ends as { 6, 1 }, { 5, -1 }.
    // The last one narrows 4 twice and ends as { 4, 7 }, { 9, 0 }.
    const std::vector<std::vector<OVIdSeq>> inputs = {
        {},
        { { 5, -1 }, { 5, 2 }, { 5, 3 }, { 5, 2 }, { 6, 1 }, { 5, -1 } },
        { { 1, -1 }, { 2, -1 }, { 3, -1 }, { 2, -1 } },
        { { 4, 1 }, { 4, -1 }, { 4, 7 }, { 9, 0 }, { 9, 0 } },
    };
    for (const std::vector<OVIdSeq>& pairs : inputs) {
        OVIdList added;
        for (const OVIdSeq& pair : pairs)
            added.add(pair.m_id, pair.m_seq);
        const OVIdList made = OVIdList::fromPairs(pairs);
        EXPECT_EQ(pairsOf(made), pairsOf(added)) << pairs.size() << " pairs";
        const OVIdLookup lookup(made);
        // The ranges reach past the largest id, 9, and the largest seq, 7, so that misses are
        // compared too.
        for (int id = 0; id < 11; ++id) {
            for (int seq = -1; seq < 9; ++seq)
                EXPECT_EQ(lookup.contains(id, seq), added.contains(id, seq)) << id << ", " << seq;
        }
    }
}

TEST(IdList, ContainsRemoveAndAccessors)
{
    OVIdList whole;
    whole.add(5, -1);
    OVIdList part;
    part.add(5, 2);
    // A whole object contains any of its parts, while a part contains only itself. Asking with -1
    // is true as soon as the list has any entry for the id.
    EXPECT_TRUE(whole.contains(5, 7));
    EXPECT_FALSE(part.contains(5, 7));
    EXPECT_TRUE(whole.contains(5, -1));
    EXPECT_TRUE(part.contains(5, -1));
    EXPECT_FALSE(part.contains(6, -1));

    OVIdList list;
    list.add(5, 2);
    list.add(6, 2);
    list.add(5, 3);
    list.remove(5, 2);
    EXPECT_EQ(pairsOf(list), (std::vector<OVIdSeq> { { 6, 2 }, { 5, 3 } }));
    // Removing with -1 takes out every entry of the id.
    list.remove(5, -1);
    EXPECT_EQ(pairsOf(list), (std::vector<OVIdSeq> { { 6, 2 } }));

    OVIdList ids;
    ids.add(4, 1);
    ids.add(4, 2);
    ids.add(9, -1);
    // There is one id per entry, so an object with two parts appears twice.
    EXPECT_EQ(ids.getIds(), (std::vector<int> { 4, 4, 9 }));
    EXPECT_EQ(ids.getSeq(2), -1);
    // The first entry is removed as well as returned, so { 4, 2 } moves to the front.
    EXPECT_EQ(ids.takeFirst(), OVIdSeq(4, 1));
    EXPECT_EQ(ids.getFirstId(), 4);
    EXPECT_EQ(ids.getFirstSeq(), 2);

    const OVIdList empty;
    // Reading past either end, or from an empty list, gives -1 instead of failing.
    for (int value :
        { empty.getId(-1), empty.getId(empty.count()), ids.getId(ids.count()), empty.getFirstId(),
            empty.getFirstSeq(), OVIdList().takeFirst().m_id, OVIdList().takeFirst().m_seq })
        EXPECT_EQ(value, -1);
}

TEST(IdList, EqualityFollowsOrderAndCopiesAreIndependent)
{
    OVIdList a;
    a.add(1, 1);
    a.add(2, 1);
    OVIdList b;
    b.add(2, 1);
    b.add(1, 1);
    EXPECT_FALSE(a == b);
    OVIdList copy(a);
    EXPECT_TRUE(copy == a);
    copy.clear();
    EXPECT_EQ(a.count(), 2);
}

TEST(IdList, Dump)
{
    OVIdList list;
    list.add(7, -1);
    std::ostringstream out;
    list.dump(out, 0);
    EXPECT_EQ(out.str(),
        "OVIdList\n"
        " id[0]: OVIdSeq\n"
        "         id:  7\n"
        "         seq: -1\n");
}
