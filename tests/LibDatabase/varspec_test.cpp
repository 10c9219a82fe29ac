// Variable specifications and variables: shared definitions, flags, type words, stored forms.
#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"

#include <gtest/gtest.h>

#include <memory>

namespace OvDbTest {
namespace {

// Checks variable definitions and the variables built on them, from type words and tags through
// flags and number formats to the stored text and the dump. A definition lives in a counted
// record: attachSpec puts a variable on another's record, so a change through one sharer shows in
// the others, while copying makes a separate record. The setters let derived and prompt exclude
// each other, but reading stored text takes both flags as written. Several tests depend on the
// order of their steps, because each reference count builds on the one before.
TEST(VarSpecWords, TypeWordsInAnyCaseGiveTheirCodes)
{
    // The codes are the characters that the constraint checks use, written as numbers: 105 is 'i',
    // 102 is 'f'. Date has 100 ('d') and duration 117 ('u'). The stored form writes the same
    // numbers, so changing one would alter how existing text is read.
    const struct
    {
        const char* word;
        int code;
    } cases[] = {
        { "none", 110 },
        { "bool", 98 },
        { "Int", 105 },
        { "FLOAT", 102 },
        { "DATE", 100 },
        { "Duration", 117 },
        { "path", 112 },
        { "choice", 99 },
        { "reference", 114 },
        { "", -1 },
        { "dates", -1 },
        { "in", -1 },
        { "text", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The whole word must match: "dates" and "in" give -1 although they resemble date and int.
        EXPECT_EQ(OVVarSpec::varTypeFromName(c.word), c.code);
    }
}

TEST(VarSpecWords, SplitTagAtTheFirstColon)
{
    const struct
    {
        const char* full;
        bool split;
        const char* tag;
        const char* assoc;
    } cases[] = {
        { "Cost:Total", true, "Cost", "Total" },
        { "a:b:c", true, "a", "b:c" },
        { ":x", true, "", "x" },
        { "Plain", false, "keep", "keep" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        // Both outputs start with a marker, so the row without a colon can show that a false
        // return leaves them untouched. In "a:b:c" everything after the first colon goes to the
        // second part.
        std::string tag = "keep";
        std::string assoc = "keep";
        EXPECT_EQ(OVVarSpec::splitTag(c.full, tag, assoc), c.split);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(assoc, c.assoc);
    }
}

TEST(VarSpecFlags, DerivedAndPromptExcludeEachOther)
{
    // When a caller asks for both flags, prompt wins and derived is dropped.
    OVVarSpec both("X", "", true, true);
    EXPECT_TRUE(both.isPrompt());
    EXPECT_FALSE(both.isDerived());
    // Clearing one flag does not touch the other; it is setting a flag that clears its
    // counterpart.
    both.setDerived(false);
    EXPECT_TRUE(both.isPrompt());
    both.setDerived(true);
    EXPECT_FALSE(both.isPrompt());
    both.setPrompt(true);
    EXPECT_FALSE(both.isDerived());
}

TEST(VarSpecFlags, OnlyABareSystemValueHasNoDefinition)
{
    // The bare case has an empty text and neither flag. Each of the next three lines adds a single
    // thing, text, derived or prompt, and any of them makes a definition. A variable that is no
    // system value counts as defined even when empty.
    EXPECT_FALSE(OVVarSpec("Title", "", false, false, true).hasDefinition());
    EXPECT_TRUE(OVVarSpec("Title", "x", false, false, true).hasDefinition());
    EXPECT_TRUE(OVVarSpec("Title", "", true, false, true).hasDefinition());
    EXPECT_TRUE(OVVarSpec("Title", "", false, true, true).hasDefinition());
    EXPECT_TRUE(OVVarSpec("Plain").hasDefinition());
}

TEST(VarSpecFlags, NumberFormatsFromTheSchemaAreCheckedBeforeUse)
{
    // A format is used when it has one conversion that suits the type. In printf terms, %n would
    // write through a pointer, while %*d and %d%d would read arguments that were never passed.
    // Such formats fall back to the default text, 42 or 1.500000.
    const struct
    {
        int type;
        const char* format;
        // A double for both types; type 'i' still prints it without decimals. 1.25 is exact in
        // binary, so one decimal is a tie, which goes to the even digit: 1.2.
        double value;
        const char* text;
    } cases[] = {
        { 'i', "", 42, "42" },
        { 'i', "%05d", 42, "00042" },
        { 'i', "#%ld", 42, "#42" },
        { 'i', "%n", 42, "42" },
        { 'i', "%*d", 42, "42" },
        { 'i', "%d%d", 42, "42" },
        { 'i', "%s", 42, "42" },
        { 'i', "%f", 42, "42" },
        { 'f', "", 1.5, "1.500000" },
        { 'f', "%.1f", 1.25, "1.2" },
        { 'f', "%d", 1.5, "1.500000" },
        { 'f', "%.*f", 1.5, "1.500000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The format travels as the constraint parameter, right after the type code.
        OVVarSpec spec("N", "", false, false, false, false, false, c.type, c.format);
        EXPECT_EQ(spec.formatNumber(c.value), c.text);
    }
}

TEST(VarSpecSharing, AttachedVariablesShareOneRecord)
{
    auto spec = std::make_unique<OVVarSpec>("Cost", "0", true);
    OVVariable first("Cost", "1", false);
    OVVariable second("Cost", "2", false);
    first.attachSpec(*spec);
    second.attachSpec(*spec);
    // The spec itself and the two variables each count once.
    EXPECT_EQ(spec->getReferenceCount(), 3);

    // A definition change through any sharer reaches all of them.
    spec->copyFrom(OVVarSpec("Other", "9", false, true));
    EXPECT_EQ(first.getTag(), "Other");
    EXPECT_EQ(second.getSpec(), "9");
    EXPECT_TRUE(second.isPrompt());
    // copyFrom changes the contents of the shared record, not who shares it.
    EXPECT_EQ(spec->getReferenceCount(), 3);

    // Attached again to the record it is on, a variable keeps it.
    first.attachSpec(second);
    EXPECT_EQ(spec->getReferenceCount(), 3);

    spec.reset();
    // The record outlives the spec that created it, because both variables still hold it: 3
    // becomes 2.
    EXPECT_EQ(first.getReferenceCount(), 2);
    EXPECT_EQ(first.getSpec(), "9");

    // A copy gets a record of its own.
    OVVariable copy(first);
    EXPECT_EQ(copy.getReferenceCount(), 1);
    copy.setSpec("copy");
    EXPECT_EQ(first.getSpec(), "9");

    // A variable made for a spec is on its record from the start.
    OVVariable made(copy, "3", true);
    EXPECT_EQ(copy.getReferenceCount(), 2);
    EXPECT_EQ(made.getTag(), "Other");
    EXPECT_EQ(made.getSpec(), "copy");
    EXPECT_EQ(made.getValue(), "3");
    EXPECT_TRUE(made.isCached());
    EXPECT_TRUE(made.isInitialised());
    {
        // This copy begins with a record of its own and joins the shared one through attachSpec,
        // raising the count to 3. The inner scope ends it before the last check, and its
        // destructor brings the count back to 2.
        OVVariable second(made);
        EXPECT_FALSE(second.isCached());
        EXPECT_TRUE(second.isInitialised());
        second.attachSpec(made);
        EXPECT_EQ(copy.getReferenceCount(), 3);
    }
    EXPECT_EQ(copy.getReferenceCount(), 2);
}

TEST(VariableStates, CopyResetAndMarkFollowTheFlags)
{
    OVVariable fixed("V", "value", true);
    fixed.setSpec("def");
    OVVariable copy(fixed);
    // A copy keeps the value and the initialised state but is not cached.
    EXPECT_FALSE(copy.isCached());
    EXPECT_TRUE(copy.isInitialised());
    EXPECT_EQ(copy.getValue(), "value");

    fixed.resetValue(); // fixed plain: untouched
    EXPECT_EQ(fixed.getValue(), "value");
    EXPECT_TRUE(fixed.isInitialised());

    fixed.setDerived(true); // fixed derived: back to the definition
    // Now that the variable is derived, the reset takes the text "def" as its value and clears the
    // initialised flag, while cached stays set.
    fixed.resetValue();
    EXPECT_EQ(fixed.getValue(), "def");
    EXPECT_FALSE(fixed.isInitialised());
    EXPECT_TRUE(fixed.isCached());

    EXPECT_FALSE(fixed.markInitialised()); // derived
    OVVariable plain("P", "p", false);
    // A plain variable refuses the mark, as the derived one did; the prompt variable below accepts
    // it.
    EXPECT_FALSE(plain.markInitialised());
    EXPECT_FALSE(plain.isInitialised());
    OVVariable asked("A", "", false);
    asked.setPrompt(true);
    EXPECT_TRUE(asked.markInitialised());
    EXPECT_TRUE(asked.isInitialised());
}

TEST(VarSpecStoredForm, RoundTripsEveryMemberWithTheTypeAsANumber)
{
    OVVarSpec spec("Cost:Total", "$<A>\nline", false, false, true, true, true, 'c', "a,b");
    spec.setDerived(true);
    const std::string text = textOf(spec);
    // The line break in the text is written as a backslash and an n, which keeps each member on
    // one line. The type 'c' appears as 99.
    EXPECT_EQ(text,
        "{OVVarSpec\n!t!Cost:Total\n!s!$<A>\\nline\n!d!1\n!p!0\n!a!1\n!y!1\n!i!1\n!c!99\n!r!a,b\n}"
        "\n");
    auto back = readAs<OVVarSpec>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(textOf(*back), text);
    EXPECT_EQ(back->getReferenceCount(), 1);
    EXPECT_EQ(textOf(OVVarSpec()),
        "{OVVarSpec\n!t!\n!s!\n!d!0\n!p!0\n!a!0\n!y!0\n!i!0\n!c!110\n!r!\n}\n");

    // Stored flags are taken as they are, without the derived/prompt rule.
    auto both = readAs<OVVarSpec>("{OVVarSpec\n!t!X\n!d!1\n!p!1\n}\n");
    ASSERT_TRUE(both);
    // The constructor would have dropped derived for the same pair of flags.
    EXPECT_TRUE(both->isDerived());
    EXPECT_TRUE(both->isPrompt());
}

TEST(VarSpecStoredForm, VariableStoresItsSpecPartUnderVS)
{
    OVVariable variable("Owner", "Ann", true);
    variable.setPrompt(true);
    const std::string text = textOf(variable);
    // The variable's own members come first. The VS+ prefix keeps the spec's tag i apart from the
    // variable's own tag i.
    EXPECT_EQ(text,
        "{OVVariable\n!v!Ann\n!i!1\n!VS+t!Owner\n!VS+s!\n!VS+d!0\n!VS+p!1\n!VS+a!0\n!VS+y!0\n"
        "!VS+i!0\n!VS+c!110\n!VS+r!\n}\n");
    auto back = readAs<OVVariable>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(textOf(*back), text);
}

TEST(VarSpecRegistry, CreatorsCopyTheirOwnClassAndRefuseOthers)
{
    OVVariable variable("V", "x", true);
    OVVarSpec spec("S");
    OVObject* out = nullptr;
    // A plain spec cannot serve as the source of a variable, and the output pointer must stay
    // null.
    Raised raised = catchRaised([&] { OVVariable::create(&out, &spec); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to OVVariable failed.");
    EXPECT_EQ(out, nullptr);

    // The other direction works, since a variable is also a spec; the result is a new object,
    // which the caller has to delete.
    ASSERT_EQ(OVVarSpec::create(&out, &variable), OVErrC_ok);
    std::unique_ptr<OVObject> copy(out);
    EXPECT_EQ(static_cast<OVVarSpec*>(copy.get())->getTag(), "V");

    OVDBScript other;
    raised = catchRaised([&] { OVVarSpec::create(&out, &other); });
    EXPECT_EQ(raised.details, "Dynamic cast to OVVarSpec failed.");
}

TEST(VarSpecDump, ShowsTheSharedCountButNotTheCounterOrHiddenFlags)
{
    // The last two flags are switched on, so their absence from the dump cannot come from an unset
    // value.
    OVVarSpec spec("Code", "W", false, false, false, true, true);
    OVVariable variable("Code", "W1", false);
    variable.attachSpec(spec);
    std::ostringstream out;
    variable.dump(out, 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("OVVariable"), std::string::npos);
    EXPECT_NE(text.find("referenceCount"), std::string::npos);
    EXPECT_NE(text.find("constraint"), std::string::npos);
    EXPECT_NE(text.find("110"), std::string::npos);
    EXPECT_EQ(text.find("isAuto"), std::string::npos);
    EXPECT_EQ(text.find("isPrivate"), std::string::npos);
}

} // namespace
} // namespace OvDbTest
