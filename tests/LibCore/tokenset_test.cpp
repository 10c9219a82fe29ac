// Token set: the tokenisers, consumption from both ends, and hostile positions.
#include "LibCore/textstr/ovtokenset.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace Omvari;

namespace {

OVTokenSet tokens(const std::vector<std::string>& list)
{
    OVTokenSet set;
    int line = 1;
    for (const auto& token : list)
        set.add(token, line++);
    return set;
}

} // namespace

TEST(OVTokenSet, RunTokenisers)
{
    struct Case
    {
        const char* what;
        int (*run)(OVTokenSet&, const std::string&, int);
        std::string text;
        int position;
        std::string token;
        int end;
    };
    // The 4 passed by each wrapper is the line number the new token must carry, which the loop
    // reads back through lineNo().
    auto word = [](OVTokenSet& s, const std::string& t, int p) {
        return tokeniseWord(s, t, p, false, 4);
    };
    auto upperWord
        = [](OVTokenSet& s, const std::string& t, int p) { return tokeniseWord(s, t, p, true, 4); };
    auto ident = [](OVTokenSet& s, const std::string& t, int p) {
        return tokeniseIdentifier(s, t, p, false, 4);
    };
    auto number
        = [](OVTokenSet& s, const std::string& t, int p) { return tokeniseNumber(s, t, p, 4); };
    // The result is the position just past the run. From 0 in "ab_1 2" a word stops before the
    // digit and gives 3, while an identifier takes the digit too and gives 4. A start that is
    // negative or past the text comes back unchanged.
    const std::vector<Case> cases = {
        { "word", word, "ab_1 2", 0, "ab_", 3 },
        { "identifier", ident, "ab_1 2", 0, "ab_1", 4 },
        { "number at a letter", number, "ab_1 2", 0, "", 0 },
        { "number", number, "ab_1 2", 5, "2", 6 },
        { "upper", upperWord, "mon,", 0, "MON", 3 },
        { "past the end", word, "ab", 2, "", 2 },
        { "far past the end", ident, "ab", 99, "", 99 },
        { "negative position", number, "12", -3, "", -3 },
        { "high bytes are no letters", word, "a\xc3\xa9", 0, "a", 1 },
    };
    for (const auto& c : cases) {
        OVTokenSet set;
        EXPECT_EQ(c.run(set, c.text, c.position), c.end) << c.what;
        // A run that matches nothing still appends one empty token, so the count is 1 in every
        // row.
        ASSERT_EQ(set.count(), 1) << c.what;
        EXPECT_EQ(set.front(), c.token) << c.what;
        EXPECT_EQ(set.lineNo(), 4) << c.what;
    }
}

TEST(OVTokenSet, SpaceRunsCountLineFeeds)
{
    OVTokenSet set;
    int counter = 1;
    // The space, line feed and tab at 0 to 2 collapse into one " " token, and the single line feed
    // moves the counter from 1 to 2.
    EXPECT_EQ(tokeniseSpace(set, " \n\tx", 0, counter), 3);
    EXPECT_EQ(counter, 2);
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.front(), " ");

    // A carriage return is not white space; nothing skipped appends nothing.
    EXPECT_EQ(tokeniseSpace(set, "\r\n", 0, counter), 0);
    EXPECT_EQ(tokeniseSpace(set, "ab", 5, counter), 5);
    EXPECT_EQ(set.count(), 1);

    OVTokenSet own;
    EXPECT_EQ(tokeniseSpace(own, "\n\n x", 0), 3);
    own.add("x", 9);
    EXPECT_EQ(own.skipSpaces(), " ");
    EXPECT_EQ(own.count(), 1);
}

TEST(OVTokenSet, ConsumingFromTheFront)
{
    // take() drops spaces before the token it returns, so "y" directly follows "x". An empty set
    // yields "" rather than an error.
    OVTokenSet set = tokens({ "x", " ", "y" });
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.take(), "x");
    EXPECT_EQ(set.take(), "y");
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.take(), "");

    OVTokenSet paren = tokens({ " ", "(" });
    EXPECT_TRUE(paren.takeChar('('));
    EXPECT_EQ(paren.count(), 0);

    OVTokenSet other = tokens({ " ", "x" });
    // A refused takeChar() still drops the leading space but keeps the token that did not match.
    EXPECT_FALSE(other.takeChar('('));
    EXPECT_EQ(other.front(), "x");

    OVTokenSet lines = tokens({ " ", " ", "x" });
    EXPECT_EQ(lines.lineNo(), 3);
    EXPECT_EQ(lines.count(), 1);
    EXPECT_EQ(OVTokenSet().lineNo(), 0);
}

TEST(OVTokenSet, TakeTextJoinsLeadingTokens)
{
    struct Case
    {
        std::vector<std::string> tokens;
        std::string text;
        bool taken;
        int left;
    };
    // Whole tokens are joined until they equal the text: "$" and "{" make "${", but "Scripts"
    // cannot be split to match "Script". Leading spaces go even on refusal, whereas a space inside
    // breaks the match.
    const std::vector<Case> cases = {
        { { "$", "{", "x" }, "${", true, 1 },
        { { "$", " ", "{" }, "${", false, 3 },
        { { " ", "@", "Script", "x" }, "@Script", true, 1 },
        { { "@", "Scripts" }, "@Script", false, 2 },
        { { "ab" }, "abc", false, 1 },
        { { "", "x" }, "", true, 1 },
        { { "x" }, "", false, 1 },
        { { " ", " " }, "x", false, 0 },
        { { "[", "+", "]" }, "[+]", true, 0 },
    };
    for (const auto& c : cases) {
        OVTokenSet set = tokens(c.tokens);
        EXPECT_EQ(set.takeText(c.text), c.taken) << c.text;
        EXPECT_EQ(set.count(), c.left) << c.text;
    }
}

TEST(OVTokenSet, BackAndClassTests)
{
    OVTokenSet set = tokens({ "a", "b", " ", " " });
    EXPECT_EQ(set.back(), "b");
    EXPECT_EQ(set.takeBack(), "b");
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.front(), "a");

    OVTokenSet blanks = tokens({ " ", " " });
    EXPECT_EQ(blanks.back(), "");
    // back() only looked past the spaces; takeBack() is what removes them.
    EXPECT_EQ(blanks.front(), " ");
    EXPECT_EQ(blanks.takeBack(), "");
    EXPECT_EQ(blanks.count(), 0);

    struct Case
    {
        std::vector<std::string> tokens;
        bool alpha, number;
    };
    // Only the first token is tested, and a leading space is not skipped. An empty token passes
    // both tests, but an empty set passes neither.
    const std::vector<Case> cases = {
        { { "12", "x" }, false, true },
        { { " ", "12" }, false, false },
        { { "abC" }, true, false },
        { { "" }, true, true },
        { {}, false, false },
        { { "a1" }, false, false },
    };
    for (const auto& c : cases) {
        const OVTokenSet s = tokens(c.tokens);
        EXPECT_EQ(s.isAlpha(), c.alpha) << s.front();
        EXPECT_EQ(s.isNumber(), c.number) << s.front();
    }
}

TEST(OVTokenSet, DumpListsTokensThenLines)
{
    OVTokenSet set;
    set.add("ab", 1);
    set.addChar('(', 12);
    std::ostringstream os;
    set.dump(os, 0);
    EXPECT_EQ(os.str(),
        "OVTokenSet\n"
        " token[0]:  ab\n"
        " token[1]:  (\n"
        " lineNo[0]: 1\n"
        " lineNo[1]: 12\n");
}
