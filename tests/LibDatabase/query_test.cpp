// Stored queries: prompt expansion (hostile values included), definition text, stored form, copies.
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "tests/LibDatabase/dbtestsupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;
using OvDbTest::catchRaised;
using OvDbTest::readAs;
using OvDbTest::textOf;

namespace {

// A query whose one prompt P has the value, over the text.
std::unique_ptr<OVQuery> prompted(const std::string& text, const std::string& value)
{
    auto query = std::make_unique<OVQuery>();
    query->setName("Q");
    query->setText("Prompt: Title=P;\n" + text);
    EXPECT_EQ(query->parse(false), OVErrC_ok);
    query->findPrompt("P")->setValue(value);
    return query;
}

TEST(QueryPrompts, ValuesAreFilledInQuotedAndParsedWithPromptsKept)
{
    // The placeholder is used once bare and once inside a quoted text. Expansion has to add quotes
    // around the first but must not add a second pair inside the other.
    auto query = prompted("Condition: From=E, Value=Year, Equal=$<P>;\n"
                          "Condition: From=E, Value=Name, Text=\"Y$<P>!\";",
        "2024");
    ASSERT_EQ(query->expandPrompts(), OVErrC_ok);
    // The Prompt section comes through expansion unchanged: the value set on the object is not
    // written into it as a Value tag.
    EXPECT_EQ(query->getExpandedText(),
        "Prompt: Title=P;\nCondition: From=E, Value=Year, Equal=\"2024\";\n"
        "Condition: From=E, Value=Name, Text=\"Y2024!\";");
    EXPECT_EQ(query->getPromptCount(), 1);
    EXPECT_EQ(query->findPrompt("P")->getValue(), "2024");
    ASSERT_EQ(query->getConditionCount(), 2);
    // The conditions now hold the filled-in values, so expansion has parsed the new text as well.
    // Equal="2024" still gives the number 2024, so quoting a number does no harm.
    EXPECT_DOUBLE_EQ(dynamic_cast<OVQueryCondNum*>(query->getCondition(0))->getMinimum(), 2024);
    EXPECT_EQ(dynamic_cast<OVQueryCondText*>(query->getCondition(1))->getText(), "Y2024!");
    // Prompt names are looked up with regard to case.
    EXPECT_EQ(query->findPrompt("p"), nullptr);
}

TEST(QueryPrompts, NoValueCanChangeTheQuery)
{
    // Each value holds something the query language reads specially: section ends, quotes,
    // backslashes, line breaks, comment signs, or the placeholder itself, which must not be
    // expanded a second time. A lone blank must also survive, although unquoted leading blanks are
    // dropped.
    const std::vector<std::string> hostile = {
        "x; Condition: From=E, ID=1;",
        "\"; Field: Title=T, From=E, Value=v; #",
        "a\\\"b",
        "line\nField: Title=T, From=E, Value=v;",
        "$<P>",
        "\\n",
        ">\"raw\"<",
        " ",
    };
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        // The texts place the value bare, inside quotes, and inside quotes after a comment that
        // also names the prompt. In the last one, a value with a line break would end the comment
        // and open a Field section if it were filled in there as it is.
        for (const char* text : { "Condition: From=E, Value=v, Text=$<P>;",
                 "Condition: From=E, Value=v, Text=\"<$<P>>\";",
                 "# comment $<P>\nCondition: From=E, Value=v, Text=\"<$<P>>\";" }) {
            SCOPED_TRACE(text);
            auto query = prompted(text, value);
            ASSERT_EQ(query->expandPrompts(), OVErrC_ok);
            // No field and exactly one condition means the value stayed data and added no section.
            EXPECT_EQ(query->getFieldCount(), 0);
            ASSERT_EQ(query->getConditionCount(), 1);
            const auto* condition = dynamic_cast<OVQueryCondText*>(query->getCondition(0));
            ASSERT_NE(condition, nullptr);
            // Only the two quoted texts contain a quote followed by <. For the value "$<P>" they
            // must give "<$<P>>", while the bare text must give "$<P>" itself.
            const bool wrapped = std::string(text).find("\"<") != std::string::npos;
            EXPECT_EQ(condition->getText(), wrapped ? "<" + value + ">" : value);
        }
    }
}

TEST(QueryPrompts, ValueThatCannotBeQuotedIsRefused)
{
    for (const char* text :
        { "Condition: From=E, Value=v, Text=$<P>;", "Condition: From=E, Value=v, Text=\"a$<P>\";",
            "Condition: From=E, Value=v, Text=>\"a$<P>\"<;" }) {
        SCOPED_TRACE(text);
        // The final backslash would land right before the closing quote and turn it into an
        // escaped quote, so the text would run on past its end. All three ways of writing the
        // value have to refuse it.
        auto query = prompted(text, "ends with \\");
        int status = 0;
        // The status is taken out through the capture because catchRaised hands back the raised
        // error, and both are checked.
        const auto raised = catchRaised([&] { status = query->expandPrompts(); });
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
        EXPECT_NE(raised.details.find("Q:2: error  The value of prompt \"P\""), std::string::npos);
    }
    // Inside a text, a backslash before more of that text is harmless.
    auto query = prompted("Condition: From=E, Value=v, Text=\"$<P>x\";", "a\\");
    ASSERT_EQ(query->expandPrompts(), OVErrC_ok);
    EXPECT_EQ(dynamic_cast<OVQueryCondText*>(query->getCondition(0))->getText(), "a\\x");
}

TEST(QueryPrompts, NoPromptsLeavesTheTextAlone)
{
    // With no Prompt section, a placeholder is ordinary text. The expanded text equals the
    // original, and the condition keeps the characters $<P>.
    OVQuery query;
    query.setText("Condition: From=E, Value=v, Text=$<P>;");
    ASSERT_EQ(query.parse(false), OVErrC_ok);
    EXPECT_EQ(query.expandPrompts(), OVErrC_ok);
    EXPECT_EQ(query.getExpandedText(), query.getText());
    EXPECT_EQ(dynamic_cast<OVQueryCondText*>(query.getCondition(0))->getText(), "$<P>");
}

TEST(QueryText, DefinitionBlockAddsOnlyAMissingLineBreak)
{
    // The block opens with a line of 72 number signs, built here so that its length is plain to
    // see.
    const std::string rule(72, '#');
    struct Case
    {
        const char* text;
        std::string block;
    };
    // A text without a final line break gets one before the closing >, a text that has one gets no
    // second, and an empty text adds no blank line.
    for (const Case& c : std::vector<Case> {
             { "Field: Title=T, From=E, Value=v;", "<Q\nField: Title=T, From=E, Value=v;\n>\n" },
             { "# x\n", "<Q\n# x\n>\n" }, { "", "<Q\n>\n" } }) {
        OVQuery query;
        query.setName("Q");
        query.setText(c.text);
        std::ostringstream out;
        EXPECT_EQ(query.writeText(out), OVErrC_ok);
        EXPECT_EQ(out.str(), rule + "\n" + c.block);
    }
}

TEST(QueryStoredForm, WritesTheParsedListsAndReadsThemBack)
{
    OVQuery query;
    query.setName("Open");
    query.setText("Prompt: Title=Min, Value=3;\nCondition: From=E, Value=n, GreaterThan=2;\n"
                  "Field: Title=N, From=E, Value=n;");
    // parse is not called first: writing the query parses its text, so the counts checked below
    // come from the stored form alone.
    const std::string text = textOf(query);
    auto back = readAs<OVQuery>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "Open");
    EXPECT_EQ(back->getExpandedText(), query.getText());
    EXPECT_EQ(back->getConditionCount(), 1);
    EXPECT_NE(dynamic_cast<OVQueryCondNum*>(back->getCondition(0)), nullptr);
    EXPECT_EQ(back->getFieldCount(), 1);
    EXPECT_EQ(back->getPromptCount(), 1);
    // Writing the query that was read back must give the same characters, which also covers
    // members the checks above don't look at.
    EXPECT_EQ(textOf(*back), text);

    // The copy has to keep the derived class of each condition, not just the base part, or its
    // stored form would differ.
    const OVQuery copy(*back);
    EXPECT_EQ(textOf(copy), text);
    EXPECT_NE(dynamic_cast<OVQueryCondNum*>(copy.getCondition(0)), nullptr);
}

TEST(QueryStoredForm, TextThatDoesNotParseIsKeptWithAWarning)
{
    OVQuery query;
    query.setName("Broken");
    query.setText("Field: Title=T, From=E, Value=v;\nCondition From=E;");
    std::string text;
    int status = -1;
    const auto raised = catchRaised([&] {
        std::ostringstream out;
        status = query.writeObject(out, 0);
        text = out.str();
    });
    // The parse error is raised but does not fail the write. Status starts at -1, so this value
    // can only have come from writeObject.
    EXPECT_EQ(status, OVErrC_ok);
    EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
    // rfind with position 0 succeeds only if the details begin with this text, so the tail of the
    // message is left open.
    EXPECT_EQ(raised.details.rfind("Broken:2: error  Missing ':'", 0), 0u);
    auto back = readAs<OVQuery>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getText(), query.getText());
    // The field parsed before the faulty line is stored too, next to the full text.
    EXPECT_EQ(back->getFieldCount(), 1);
}

TEST(QueryStoredForm, ResetEmptiesEverything)
{
    OVQuery query;
    query.setName("Q");
    query.setText("Field: Title=T, From=E, Value=v;");
    query.setSourceLocation("f", 3);
    ASSERT_EQ(query.parse(false), OVErrC_ok);
    query.reset(false);
    EXPECT_EQ(query.getName(), "");
    EXPECT_EQ(query.getText(), "");
    EXPECT_EQ(query.getFieldCount(), 0);
    // A null condition is stopped by an assertion, and its message quotes the failing expression
    // word for word.
    const auto raised = catchRaised([&] { query.addCondition(nullptr); });
    EXPECT_EQ(raised.details, "Assertion Failed: nentry != nullptr");
}

} // namespace
