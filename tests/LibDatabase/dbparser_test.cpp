// Token reader of definition bodies: token kinds, texts, escapes, line numbers, identifiers.
#include "dbtestsupport.h"

#include "LibDatabase/db/spec/ovdbparser.h"

#include <gtest/gtest.h>

namespace OvDbTest {
namespace {

// The tokens as "text@line" joined by "|"; a blank token shows as "_".
class TokenReader : public OVDBParser
{
public:
    std::string listTokens(const std::string& body)
    {
        tokenise(body);
        std::string out;
        while (count() > 0) {
            if (!out.empty())
                out += "|";
            if (front() == " ") {
                out += "_";
                takeContent();
                continue;
            }
            const int line = lineNo();
            out += take() + "@" + std::to_string(line);
        }
        return out;
    }
};

TEST(DBParserTokens, KindsOfToken)
{
    const struct
    {
        const char* body;
        const char* tokens;
    } cases[] = {
        { "inherits Item;", "inherits@1|_|Item@1|;@1" },
        { "$<Cost:Total>", "$@1|<@1|Cost@1|:@1|Total@1|>@1" },
        { "a_1 9b", "a_1@1|_|9b@1" },
        { "\xc3\xa9x", "\xc3@1|\xa9@1|x@1" },
        { "# note \nx", "#@1| note @1|x@2" },
        { "#\n#", "#@1|@1|#@2|@2" },
        { "  \n\t \n", "" },
        { "\n\nx ", "x@3|_" },
        { "\"\"", "\"@1|@1|\"@1" },
        { "\"abc", "\"@1|abc@1" },
        { ">\"abc", "\"@1|abc@1|\"@1" },
        { "a >", "a@1|_|>@1" },
        { ">x", ">@1|x@1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TokenReader reader;
        EXPECT_EQ(reader.listTokens(c.body), c.tokens);
    }
}

TEST(DBParserTokens, QuotedAndRawTexts)
{
    const struct
    {
        const char* body;
        const char* tokens;
    } cases[] = {
        // Texts separated only by blanks and line breaks join into one.
        { "a \"x\" \"y\" b", "a@1|_|\"@1|xy@1|\"@1|_|b@1" },
        { "\"x\"\n\n\"y\"", "\"@1|xy@3|\"@3" },
        { "\" \" \"z\"", "\"@1| z@1|\"@1" },
        { "\"x\" # c\n\"y\"", "\"@1|x@1|\"@1|_|#@1| c@1|\"@2|y@2|\"@2" },
        // Escapes: \n is a line feed, a backslash takes the next byte as it is.
        { "\"\\nab\"", "\"@1|\nab@1|\"@1" },
        { "\"a\\\"b\"", "\"@1|a\"b@1|\"@1" },
        { "\"a\\\\b\"", "\"@1|a\\b@1|\"@1" },
        // An escaped backslash before a quote: the quote still counts as escaped.
        { "\"a\\\\\" b\"", "\"@1|a\\\" b@1|\"@1" },
        // Raw texts keep everything; a line feed right after the opener goes.
        { ">\"\nx\\n \"q\"<;", "\"@1|x\\n \"q@2|\"@2|;@2" },
        { ">\"a\\\"<b\"<", "\"@1|a\\\"<b@1|\"@1" },
        { ">\"\"<", "\"@1|@1|\"@1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TokenReader reader;
        EXPECT_EQ(reader.listTokens(c.body), c.tokens);
    }
}

TEST(DBParserTokens, LinesFollowTheRealLineFeeds)
{
    TokenReader reader;
    // A line feed inside a text moves the line on; an escaped \n does not.
    EXPECT_EQ(reader.listTokens("a \"x\ny\" b\n\"p\\nq\" c\n>\"\nr\ns\"< d"),
        "a@1|_|\"@1|x\ny@2|\"@2|_|b@2|_|\"@3|p\nq@3|\"@3|_|c@3|_|\"@4|r\ns@6|\"@6|_|d@6");
}

TEST(DBParserIdentifiers, IdentifierTests)
{
    const struct
    {
        const char* text;
        bool identifierText;
    } cases[] = {
        { "", true },
        { "Task_2", true },
        { "9", true },
        { "a-b", false },
        { "a b", false },
        { "\xc3\xa9", false },
        { "a:b", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OVDBParser::isIdentifierText(c.text), c.identifierText);
    }

    OVDBParser parser;
    parser.tokenise("  Name ;");
    EXPECT_TRUE(parser.isIdentifier());
    EXPECT_EQ(parser.take(), "Name");
    EXPECT_FALSE(parser.isIdentifier()); // ";"
    parser.tokenise("\"\"");
    parser.take();
    EXPECT_FALSE(parser.isIdentifier()); // the empty content
    parser.tokenise("");
    EXPECT_FALSE(parser.isIdentifier());
}

TEST(DBParserLocation, FileLinePlusBodyLineOrNameAndBodyLine)
{
    OVDBParser parser;
    parser.tokenise("\n\n  x");
    EXPECT_EQ(parser.statementLocation("types.def", 20, "Task"), "types.def:23: error ");
    EXPECT_EQ(parser.statementLocation("", 20, "Task"), "Task:3: error ");
}

} // namespace
} // namespace OvDbTest
