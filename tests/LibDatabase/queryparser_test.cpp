// The query language: tokens of a section, kinds built from tags, and every refusal with its line.
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "tests/LibDatabase/dbtestsupport.h"

#include <gtest/gtest.h>

using namespace Omvari;
using OvDbTest::catchRaised;

namespace {

// The ending shared by the messages about a badly formed condition. It is compared character for
// character, so a change to the parser's wording has to be made here too.
const char CondUsage[] = "Condition should be defined as Condition: Tag=Value,Tag=\"Value\";";

// One faulty text with the full message it must raise. The line is counted from 1 within the text
// and is also returned through parse's second argument.
struct Refusal
{
    const char* text;
    std::string message;
    int line;
};

TEST(QueryLanguage, EveryRefusalNamesItsLocationAndLine)
{
    const std::string u = CondUsage;
    const std::string fu = "Field should be defined as Field: Tag=Value,Tag=\"Value\";";
    const std::vector<Refusal> cases = {
        { "Field: Title=T, From=E, Value=x;\nxyz", "Q:2: error  Unknown symbol \"xyz\"", 2 },
        { "\n\ncondition: From=E;", "Q:3: error  Unknown symbol \"condition\"", 3 },
        { "Condition From=E;", "Q:1: error  Missing ':' - " + u, 1 },
        { "# c\nCondition: ;", "Q:2: error  Unknown ';' - Should be a new tag - " + u, 2 },
        { "Condition: Tag1=x;", "Q:1: error  Unknown 'Tag1' - Should be a new tag - " + u, 1 },
        { "Condition: # c\n From=E;", "Q:1: error  Unknown '#' - Should be a new tag - " + u, 1 },
        { "Condition: From E;", "Q:1: error  Unknown 'E' - Should be '=' sign - " + u, 1 },
        { "Condition: From=\"E", "Q:1: error  Missing quote after 'E' - " + u, 1 },
        { "Condition: From=E", "Q:1: error  Unknown '' - Should be ';' or ',' - " + u, 1 },
        { "Condition: From=\"E\" x;", "Q:1: error  Unknown 'x' - Should be ';' or ',' - " + u, 1 },
        { "Condition: Value=x;", "Q:1: error  Missing From for Field", 1 },
        { "Condition: From=E, Value=\"\";", "Q:1: error  Missing Value for Field", 1 },
        { "Condition: From=E, Value=x;", "Q:1: error  Unknown condition type", 1 },
        { "Field: From=E, Value=x;", "Q:1: error  Missing Title for Field", 1 },
        { "Field: Title=T, Value=x;", "Q:1: error  Missing From for Field", 1 },
        { "Field: Title=T, From=E;", "Q:1: error  Missing Value for Field", 1 },
        { "Field\n:\nTitle", "Q:1: error  Unknown '' - Should be '=' sign - " + fu, 1 },
        { "Prompt: Value=1;", "Q:1: error  Missing Title for Prompt", 1 },
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        OVQuery query;
        query.setName("Q");
        query.setText(c.text);
        int line = 0;
        int status = 0;
        const auto raised = catchRaised([&] { status = query.parse(false, &line); });
        // The caller learns of the refusal three ways: by the severity of the status, by the
        // raised error and by the line number.
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
        EXPECT_EQ(raised.details, c.message);
        EXPECT_EQ(line, c.line);
    }
}

TEST(QueryLanguage, FileLocationAddsTheOpeningLine)
{
    OVQuery query;
    query.setName("Q");
    query.setText("# one\n# two\nCondition From=E;");
    query.setSourceLocation("defs.txt", 40);
    int line = 0;
    const auto raised = catchRaised([&] { query.parse(false, &line); });
    EXPECT_EQ(raised.details, "defs.txt:43: error  Missing ':' - " + std::string(CondUsage));
    EXPECT_EQ(line, 3);
}

TEST(QueryLanguage, SectionsBeforeAnErrorStay)
{
    OVQuery query;
    // The field comes before the unknown word, so it is already in the list when parsing stops.
    query.setText("Field: Title=T, From=E, Value=x;\nbad");
    catchRaised([&] { query.parse(false); });
    EXPECT_EQ(query.getFieldCount(), 1);

    // The same query is used again with the error first. A count of 0 shows both that nothing
    // after the error is read and that the field from the earlier text is gone.
    query.setText("bad\nField: Title=T, From=E, Value=x;");
    catchRaised([&] { query.parse(false); });
    EXPECT_EQ(query.getFieldCount(), 0);
}

TEST(QueryLanguage, CommentsAndBlanksOnlyMakeAnEmptyQuery)
{
    // The last text is a comment sign with nothing after it, not even a line break, which must
    // still end cleanly.
    for (const char* text : { "", "  \n\t", "# only a comment\n   # another\n", "#" }) {
        SCOPED_TRACE(text);
        OVQuery query;
        query.setText(text);
        int line = 0;
        EXPECT_EQ(query.parse(false, &line), OVErrC_ok);
        EXPECT_EQ(query.getConditionCount() + query.getFieldCount() + query.getPromptCount(), 0);
        // Without any comment, the line is set to -1 to say there is no error. For texts with a
        // comment, the value is left unchecked.
        if (std::string(text).find('#') == std::string::npos) {
            EXPECT_EQ(line, -1);
        }
    }
}

// The text holds only the tags after From, since the test adds the section name, the objects and
// the closing semicolon. The className is the exact class that must be built.
struct Built
{
    const char* text;
    const char* className;
    std::string field;
    std::string qualifiers;
};

TEST(QueryLanguage, ConditionKindFollowsTheFirstPresentTag)
{
    // The parser's own order decides, not the written one: Spec, then ID, Text, Regex and last the
    // numeric tags. So "Regex=r, Text=t" gives a text condition. An empty "Spec=" does not count
    // as present. Of two Spec tags the first is used and the second becomes a qualifier, as do
    // unknown tags such as Zed, while known tags that lose the choice are dropped.
    const std::vector<Built> cases = {
        { "Spec=S, Value=v, ID=3", "OVQueryCondSpec", "ObjectSpec", "" },
        { "ID=3, Text=t", "OVQueryCondId", "ID", "" },
        { "Value=v, Regex=r, Text=t", "OVQueryCondText", "v", "" },
        { "Value=v, Regex=r, Equal=1", "OVQueryCondRegex", "v", "" },
        { "Value=v, LessThan=4, GreaterThan=2", "OVQueryCondNum", "v", "" },
        { "Value=v, NotEqual=3, Format=%d, Spec=", "OVQueryCondNum", "v", "Format=%d" },
        { "Value=v, Spec=A, Spec=B, Zed=1", "OVQueryCondSpec", "ObjectSpec", "Spec=B,Zed=1" },
    };
    for (const Built& c : cases) {
        SCOPED_TRACE(c.text);
        OVQuery query;
        query.setText(std::string("Condition: From=E+F, ") + c.text + ";");
        ASSERT_EQ(query.parse(false), OVErrC_ok);
        ASSERT_EQ(query.getConditionCount(), 1);
        const OVQueryCond* condition = query.getCondition(0);
        OVObjectIndexEntry* entry = nullptr;
        // The index entry carries the name of the object's real class, so the row can check it
        // without one cast per kind.
        condition->getIndexEntry(std::string(), &entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name(), c.className);
        EXPECT_EQ(condition->getField(), c.field);
        EXPECT_EQ(condition->getObjectText(), "E+F");
        EXPECT_EQ(condition->getQualifierText(), c.qualifiers);
    }
}

TEST(QueryLanguage, NumericTagsMakeTheirTypeAndBounds)
{
    // The type is the number that the condition's constructor takes, and a bound that no tag sets
    // is expected to be 0.
    struct Num
    {
        const char* tags;
        int type;
        double minimum;
        double maximum;
    };
    // GreaterThan fills the minimum and LessThan the maximum, and together they make type 3 in
    // whichever order they are written. Equal and NotEqual keep their number in the minimum. Text
    // that is no number, as in "Equal=abc", is read as 0 and not refused.
    const std::vector<Num> cases = {
        { "GreaterThan=2.5", 1, 2.5, 0 },
        { "LessThan=7", 2, 0, 7 },
        { "LessThan=7, GreaterThan=1", 3, 1, 7 },
        { "Equal=4", 4, 4, 0 },
        { "NotEqual=3", 5, 3, 0 },
        { "Equal=abc", 4, 0, 0 },
    };
    for (const Num& c : cases) {
        SCOPED_TRACE(c.tags);
        OVQuery query;
        query.setText(std::string("Condition: From=E, Value=v, ") + c.tags + ";");
        ASSERT_EQ(query.parse(false), OVErrC_ok);
        const auto* num = dynamic_cast<const OVQueryCondNum*>(query.getCondition(0));
        ASSERT_NE(num, nullptr);
        EXPECT_EQ(num->getConditionType(), c.type);
        EXPECT_DOUBLE_EQ(num->getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(num->getMaximum(), c.maximum);
    }
}

TEST(QueryLanguage, ValuesKeepTheirTextRules)
{
    // The written part runs up to and includes the semicolon, because blanks just before it can
    // matter.
    struct Value
    {
        const char* written;
        std::string read;
    };
    // Outside quotes, leading blanks go and a run of blanks shrinks to one, even before the
    // semicolon, so "a   b ;" gives "a b ". Quoted text keeps its blanks, commas and semicolons,
    // and \" stands for a quote. Two quoted parts are joined and the blank between them is lost. A
    // # after the value has begun stays in the value together with the words behind it.
    const std::vector<Value> cases = {
        { "a   b ;", "a b " },
        { "   a;", "a" },
        { "\"x, y; z\";", "x, y; z" },
        { "\" \";", " " },
        { "\"a\" \"b\";", "ab" },
        { "\"q\\\"uote\";", "q\"uote" },
        // The comment takes its line break with it.
        { "a # rest\n;", "a # rest" },
    };
    for (const Value& c : cases) {
        SCOPED_TRACE(c.written);
        OVQuery query;
        query.setText(std::string("Condition: From=E, Value=v, Text=") + c.written);
        ASSERT_EQ(query.parse(false), OVErrC_ok);
        const auto* text = dynamic_cast<const OVQueryCondText*>(query.getCondition(0));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getText(), c.read);
    }
}

TEST(QueryLanguage, FieldRangeTagsNeedARangeType)
{
    OVQuery query;
    // Field A has no RangeType, so its division and start have no effect. B asks for Number and
    // still gets a date range. C names an unknown type, which counts as no range and raises no
    // error. D shows that a blank may stand before the colon.
    query.setText("Field: Title=A, From=E, Value=v, RangeDiv=1 week, RangeStart=now;\n"
                  "Field: Title=B, From=E, Value=v, RangeType=Number, RangeDiv=1 week;\n"
                  "Field: Title=C, From=E, Value=v, RangeType=Other, RangeDiv=1 week;\n"
                  "Field : Title=D, From=E, Value=v, Format=%H;");
    ASSERT_EQ(query.parse(false), OVErrC_ok);
    ASSERT_EQ(query.getFieldCount(), 4);
    EXPECT_FALSE(query.getField(0)->hasDivision());
    EXPECT_EQ(query.getField(1)->getRangeType(), OVQueryField::DateRange);
    EXPECT_TRUE(query.getField(1)->hasDivision());
    EXPECT_EQ(query.getField(2)->getRangeType(), OVQueryField::NoRange);
    EXPECT_EQ(query.getField(3)->getTitle(), "D");
    EXPECT_EQ(query.getField(3)->getMapValue("Format"), "%H");
}

} // namespace
