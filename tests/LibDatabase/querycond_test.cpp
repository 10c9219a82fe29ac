// Query conditions: matching tables, object and qualifier texts, copies and stored form.
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "tests/LibDatabase/dbtestsupport.h"
#include "tests/LibDatabase/queryfixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Omvari;
using OvDbTest::readAs;
using OvDbTest::textOf;

namespace {

// One row of the matching table. The condition is shared because several rows test different
// values against the same object.
struct Match
{
    std::shared_ptr<OVQueryCond> condition;
    const char* value;
    bool passes;
};

TEST(QueryCondition, KindsMatchByTheirRules)
{
    // The id is read from the leading digits of the value, so "07" and "7abc" both match 7. An id
    // of -1 accepts any value, even one that is no number.
    auto id7 = std::make_shared<OVQueryCondId>("E", 7, "");
    auto anyId = std::make_shared<OVQueryCondId>("E", -1, "");
    // The fourth argument picks the comparison: 1 at least the minimum, 2 at most the maximum, 3
    // between both, 4 equal to the minimum, 5 not equal to it. A bound that the type does not use
    // is passed as 0.
    auto atLeast5 = std::make_shared<OVQueryCondNum>("E", "v", "", 1, 5.0, 0.0);
    auto atMost5 = std::make_shared<OVQueryCondNum>("E", "v", "", 2, 0.0, 5.0);
    auto between = std::make_shared<OVQueryCondNum>("E", "v", "", 3, 1.0, 2.0);
    auto equal2 = std::make_shared<OVQueryCondNum>("E", "v", "", 4, 2.0, 0.0);
    auto notEqual3 = std::make_shared<OVQueryCondNum>("E", "v", "", 5, 3.0, 0.0);
    // Type 0 sets no limit, so the bounds of 9 are ignored and even text that is no number passes.
    auto anyNum = std::make_shared<OVQueryCondNum>("E", "v", "", 0, 9.0, 9.0);
    auto regex = std::make_shared<OVQueryCondRegex>("E", "v", "ab", "");
    // An unclosed group is no valid expression. Such a condition can be built, and it matches
    // nothing instead of failing the query.
    auto badRegex = std::make_shared<OVQueryCondRegex>("E", "v", "(", "");
    auto text = std::make_shared<OVQueryCondText>("E", "v", "Ab", "");
    auto base = std::make_shared<OVQueryCond>("E", "v", "");
    // Numbers are compared with a tolerance of 1e-10: 4.99999999999 is 1e-11 short of 5 and
    // passes, while 4.9 does not. An empty value counts as 0, so it is at most 5 and differs from
    // 3. The regular expression ignores case and does not find "ab" later in "cab", while the
    // plain text must be equal to the letter and blank.
    const std::vector<Match> cases = {
        { id7, "7", true },
        { id7, "07", true },
        { id7, "7abc", true },
        { id7, "x", false },
        { anyId, "x", true },
        { atLeast5, "5", true },
        { atLeast5, "4.99999999999", true },
        { atLeast5, "4.9", false },
        { atMost5, "5.00000000001", true },
        { atMost5, "5.1", false },
        { atMost5, "", true },
        { between, "1", true },
        { between, "2", true },
        { between, "2.1", false },
        { between, "0.9", false },
        { equal2, "2.00000000001", true },
        { equal2, "2.001", false },
        { notEqual3, "3", false },
        { notEqual3, "3.1", true },
        { notEqual3, "", true },
        { anyNum, "anything", true },
        { regex, "ab", true },
        { regex, "AB", true },
        { regex, "cab", false },
        { badRegex, "(", false },
        { text, "Ab", true },
        { text, "ab", false },
        { text, "Ab ", false },
        { base, "", false },
    };
    for (const Match& c : cases) {
        SCOPED_TRACE(textOf(*c.condition) + " value '" + c.value + "'");
        // None of these kinds needs the lookup, so it may be null here. The spec kind does use it
        // and has its own test.
        EXPECT_EQ(c.condition->matches(c.value, nullptr), c.passes);
    }
}

TEST(QueryCondition, SpecRuleFollowsOneLevelOfInheritanceUnlessExact)
{
    OvQueryTest::TestDatabase db;
    // The specs form a chain: SubTask derives from Task, which derives from Base.
    db.addSpec("Base");
    db.addSpec("Task", {}, { "Base" });
    db.addSpec("SubTask", {}, { "Task" });
    // Task passes because it names Base itself. SubTask reaches Base only through Task, which is
    // one step too many. The Exact=1 qualifier below removes even the single step.
    const OVQueryCondSpec inherit("E", "Base", "");
    const OVQueryCondSpec exact("E", "Base", "Exact=1");
    const OVDBLookup* lookup = db.getScriptHost();
    EXPECT_TRUE(inherit.matches("Base", lookup));
    EXPECT_TRUE(inherit.matches("Task", lookup));
    EXPECT_FALSE(inherit.matches("SubTask", lookup));
    EXPECT_FALSE(inherit.matches("Unknown", lookup));
    EXPECT_TRUE(exact.matches("Base", lookup));
    EXPECT_FALSE(exact.matches("Task", lookup));
    // Equal names are not enough: the spec must exist in the database, so a condition on an
    // unknown name does not even match that name.
    EXPECT_FALSE(OVQueryCondSpec("E", "Nowhere", "").matches("Nowhere", lookup));
}

TEST(QueryCondition, ObjectAndQualifierTextsSplitByTheirRules)
{
    struct Split
    {
        const char* objects;
        std::vector<std::string> names;
    };
    // An empty name between two plus signs is kept and counted, but a trailing plus adds none.
    // "A++B" therefore has three names and "A+" has one.
    for (const Split& c : std::vector<Split> { { "A+B", { "A", "B" } },
             { "A++B", { "A", "", "B" } }, { "A+", { "A" } }, { "", {} } }) {
        const OVQueryCond condition(c.objects, "v", "");
        ASSERT_EQ(condition.getObjectCount(), static_cast<int>(c.names.size())) << c.objects;
        for (int i = 0; i < condition.getObjectCount(); ++i)
            EXPECT_EQ(condition.getObject(i), c.names[static_cast<size_t>(i)]);
        // One past the last index gives an empty text. That looks the same as the empty name in
        // "A++B", so callers have to go by the count.
        EXPECT_EQ(condition.getObject(condition.getObjectCount()), "");
    }

    // A qualifier without an equal sign is dropped, so "Start" leaves no trace.
    const OVQueryCond cut("E", "v", "Format=%d,Start");
    EXPECT_EQ(cut.getQualifierText(), "Format=%d");
    // The comma always separates qualifiers, so a format cannot contain one: "%d, %b" is cut to
    // "%d", and the rest is dropped for lack of an equal sign.
    const OVQueryCond comma("E", "v", "Format=%d, %b");
    EXPECT_EQ(comma.getMapValue("Format"), "%d");
    EXPECT_EQ(comma.getMapValue("Start"), "");
}

TEST(QueryCondition, LaterQualifierWinsAndSurvivesTheStoredForm)
{
    // The second Format replaces the first and takes the later place, so Start now comes before
    // Format. The stored form and the text read back keep that order.
    const OVQueryCond condition("A+B", "v", "Format=%d,Start=now,Format=%b");
    EXPECT_EQ(condition.getMapValue("Format"), "%b");
    const std::string text = textOf(condition);
    EXPECT_EQ(text,
        "{OVQueryCond\n!object!A\n!object!B\n!field!v\n!qualifier!Start=now\n"
        "!qualifier!Format=%b\n}\n");
    auto back = readAs<OVQueryCond>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getQualifierText(), "Start=now,Format=%b");
    EXPECT_EQ(back->getObjectText(), "A+B");
}

TEST(QueryCondition, EveryKindRoundTripsUnderItsOwnClass)
{
    std::vector<std::unique_ptr<OVQueryCond>> kinds;
    kinds.push_back(std::make_unique<OVQueryCondId>("E", 12, "X=1"));
    kinds.push_back(std::make_unique<OVQueryCondNum>("E", "v", "", 3, 1.5, 2.5));
    kinds.push_back(std::make_unique<OVQueryCondRegex>("E", "v", "a.*", ""));
    kinds.push_back(std::make_unique<OVQueryCondSpec>("E", "Task", "Exact=1"));
    kinds.push_back(std::make_unique<OVQueryCondText>("E", "v", "", ""));
    for (const auto& kind : kinds) {
        const std::string text = textOf(*kind);
        SCOPED_TRACE(text);
        // Reading goes through the base class. The stored text names the derived class, and an
        // equal text on writing again shows that this class was built.
        auto back = readAs<OVQueryCond>(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(textOf(*back), text);
        // clone hands over a new object that the caller must delete, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<OVObject> copy(kind->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(textOf(*copy), text);
    }
    // The derived class writes its own members first, and the inherited ones follow under the name
    // of the base class. An empty qualifier list writes nothing.
    EXPECT_EQ(textOf(*kinds[1]),
        "{OVQueryCondNum\n!conditionType!3\n!minimum!1.5\n!maximum!2.5\n!epsilon!1e-10\n"
        "!OVQueryCond+object!E\n!OVQueryCond+field!v\n}\n");
}

} // namespace
