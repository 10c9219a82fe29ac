// Schema language: the worked example, every statement form and every message with its location.
#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovspecparser.h"

#include <gtest/gtest.h>

namespace OvDbTest {
namespace {

// Feeds schema text to a spec's compile and checks the status, the message, the reported line and
// what the spec holds afterwards. taskSpec builds a spec with one preset variable, and the compile
// helper runs it under catchRaised, so a raised error becomes data that a test can compare.
// Success reports line -1, a failure the line within the text, counted from 1. Messages are
// compared as whole strings, so their wording, spacing and location are part of what is pinned
// here.
const std::string variableForm = "Variable definitions are of the form "
                                 "\"$<VARIABLE[:ASSOC]> = VALUE;\" (where CHILD and ASSOC may "
                                 "contain letters, numbers or \"_\")";
// Both form texts follow a newline after the first line of a message about a malformed definition.
// Mistakes after the assignment sign of a variable get no form text, while a child definition
// still gets one for mistakes inside ${...}. The missing blank before "(where" is part of the
// expected string.
const std::string childForm
    = "Child definitions are of the form \"$[CHILD] = ${SPEC};\" or "
      "\"$[CHILD] = ${SPEC=DEFAULT};\"(where CHILD, SPEC and DEFAULT may contain letters, "
      "numbers or \"_\")";

// A spec named Task that already holds the system value Title, as the
// database gives every spec before compiling it.
std::unique_ptr<OVObjectSpec> taskSpec(const std::string& text)
{
    auto spec = std::make_unique<OVObjectSpec>("Task");
    // The three flags are derived, prompt and system value. This variable takes index 0, so every
    // expected variable count below includes it.
    spec->addVarSpec(new OVVarSpec("Title", "", false, false, true));
    // Parsing waits for compile, which leaves a test time to set a source location after this
    // call.
    spec->setText(text);
    return spec;
}

// Outcome of one compile. A failing compile both returns a status and raises an error, so the two
// are kept side by side and can be checked against each other.
struct Compiled
{
    int status = 0;
    // A value that no test expects: success gives -1 and a failure 1 or more. If compile never
    // wrote the line, -2 would remain and the comparison would fail.
    int line = -2;
    Raised raised;
};

Compiled compile(OVObjectSpec& spec)
{
    Compiled result;
    // The lambda fills status and line through the reference to result, while the captured error
    // arrives as the return value of catchRaised. The spec stays with the caller, who can still
    // inspect it after a failure.
    result.raised = catchRaised([&] { result.status = spec.compile(&result.line); });
    return result;
}

// Puts the statements together in one text, because some act on earlier ones: constrain and
// private need their variables to exist already. baseOnly and defunct are left out, so both flags
// can be checked as false.
TEST(SpecParserExample, WorkedExampleBuildsTheListedSpec)
{
    auto spec = taskSpec("# a work item\n"
                         "inherits Item;\n"
                         "$<Owner> = prompt();\n"
                         "$<Status> = init(\"Open\");\n"
                         "$<Cost:Total> = eval(\"0\");\n"
                         "$<Code> = auto(\"W\");\n"
                         "constrain $<Owner> date;\n"
                         "private $<Code>;\n"
                         "$[Steps] = ${Step}[];\n"
                         "$[Notes] = ${Note=Note}[-];\n"
                         "@Script check @Shortcut F5 >\"\n"
                         "n = 1;\n"
                         "\"<;\n");
    const Compiled result = compile(*spec);
    // Stops the test on failure and prints the parser's message, since the checks below
    // dereference what the compile should have built.
    ASSERT_EQ(result.status, OVErrC_ok) << result.raised.details;
    EXPECT_EQ(result.line, -1);

    ASSERT_EQ(spec->getInheritCount(), 1);
    EXPECT_EQ(spec->getInherit(0), "Item");
    EXPECT_FALSE(spec->isBaseOnly());
    EXPECT_FALSE(spec->isDefunct());

    // Expected state of one variable. text is the quoted argument of the value word, and
    // constraint is the character code of the type word, 'n' when there is none.
    struct Var
    {
        const char* tag;
        const char* text;
        bool derived, prompt, isAuto, sysValue, isPrivate;
        int constraint;
    };
    // The order is checked too: Title was there before compiling, the others follow in order of
    // definition. constrain and private change Owner and Code in place and add no rows.
    const Var vars[] = {
        { "Title", "", false, false, false, true, false, 'n' },
        { "Owner", "", false, true, false, false, false, 'd' },
        { "Status", "Open", false, false, false, false, false, 'n' },
        { "Cost:Total", "0", true, false, false, false, false, 'n' },
        { "Code", "W", false, false, true, false, true, 'n' },
    };
    // One preset variable plus four definitions. The assert also protects the indexing in the
    // loop.
    ASSERT_EQ(spec->getVarSpecCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Var& v = vars[i];
        const OVVarSpec& got = *spec->getVarSpec(i);
        SCOPED_TRACE(v.tag);
        EXPECT_EQ(got.getTag(), v.tag);
        EXPECT_EQ(got.getSpec(), v.text);
        EXPECT_EQ(got.isDerived(), v.derived);
        EXPECT_EQ(got.isPrompt(), v.prompt);
        EXPECT_EQ(got.isAuto(), v.isAuto);
        EXPECT_EQ(got.isSysValue(), v.sysValue);
        EXPECT_EQ(got.isPrivate(), v.isPrivate);
        EXPECT_EQ(got.getConstraint(), v.constraint);
        EXPECT_EQ(got.getConstraintParam(), "");
    }

    ASSERT_EQ(spec->getChildCount(), 2);
    // [] makes an optional array. Without "=DEFAULT" inside the braces the default spec name stays
    // empty.
    const OVObjectSpecChild& steps = *spec->getChild(0);
    EXPECT_EQ(steps.getMemberTag(), "Steps");
    EXPECT_EQ(steps.getSpecName(), "Step");
    EXPECT_EQ(steps.getDefaultSpecName(), "");
    EXPECT_FALSE(steps.isMandatory());
    EXPECT_TRUE(steps.isArray());
    EXPECT_FALSE(steps.isAddCreate());
    EXPECT_EQ(steps.getLineNo(), 9);
    // [-] makes a single optional child. Spec and default are given separately even when, as here,
    // they have the same name.
    const OVObjectSpecChild& notes = *spec->getChild(1);
    EXPECT_EQ(notes.getMemberTag(), "Notes");
    EXPECT_EQ(notes.getSpecName(), "Note");
    EXPECT_EQ(notes.getDefaultSpecName(), "Note");
    EXPECT_FALSE(notes.isMandatory());
    EXPECT_FALSE(notes.isArray());
    EXPECT_FALSE(notes.isAddCreate());
    EXPECT_EQ(notes.getLineNo(), 10);
    // Compiling records the name Note but does not resolve it to an id, so the id is still -1.
    EXPECT_EQ(notes.getSpecId(), -1);

    ASSERT_EQ(spec->getScriptCount(), 1);
    EXPECT_EQ(spec->getScript(0)->getName(), "check");
    EXPECT_EQ(spec->getScript(0)->getShortcut(), "F5");
    // The line break straight after >" is dropped, but the one before "< belongs to the script,
    // hence the trailing newline.
    EXPECT_EQ(spec->getScript(0)->getScript(), "n = 1;\n");
}

// Without a source location, a message starts with the spec's name and the line in its text. Title
// is present so that rows can try to make it private or constrain it; Nope is not defined, which
// gives the "Could not find" rows.
TEST(SpecParserMessages, EveryStatementFailureWithItsLocation)
{
    const struct
    {
        // Several rows pin how strict the grammar is. A comment between baseOnly and its semicolon
        // is not skipped, private allows no blank before the semicolon, and Prompt with a capital
        // is no value word. private and constrain take a plain name, so $<Title:Short> fails as
        // unterminated.
        const char* body;
        // A std::string rather than a const char*, because some rows append a form text with +.
        std::string message;
        int line;
    } cases[] = {
        { "bogus;", "Task:1: error  Unknown symbol \"bogus\"", 1 },
        { "\n\n  \"x\";", "Task:3: error  Unknown symbol \"\"\"", 3 },
        { "baseOnly", "Task:1: error  Unterminated line (must end with \";\").", 1 },
        { "inherits A, B;", "Task:1: error  Unterminated line (must end with \";\").", 1 },
        { "baseOnly # why\n;", "Task:1: error  Unterminated line (must end with \";\").", 1 },
        { "defunct;\ninherits ;",
            "Task:2: error  The inherits keyword should be followed by the name of an object "
            "spec.",
            2 },
        { "private Title;", "Task:1: error  private should be followed by a variable name.", 1 },
        { "constrain $ <Title>;", "Task:1: error  constrain should be followed by a variable name.",
            1 },
        { "private $<->;", "Task:1: error  Invalid variable name.", 1 },
        { "constrain $<>;", "Task:1: error  Invalid variable name.", 1 },
        { "private $<Title:Short>;", "Task:1: error  Unterminated variable name.", 1 },
        { "constrain $<Title:Short> int;", "Task:1: error  Unterminated variable name.", 1 },
        { "private $<Nope>;", "Task:1: error  Could not find the variable Nope.", 1 },
        { "constrain $<Nope> int;", "Task:1: error  Could not find the variable Nope.", 1 },
        { "private $<Title> ;", "Task:1: error  missing end of line.", 1 },
        { "private $<Title> $<Title>;", "Task:1: error  missing end of line.", 1 },
        { "constrain $<Title> int;",
            "Task:1: error  The variable Title is a system value and cannot have constraints.", 1 },
        { "$<D> = eval(\"1\");\nconstrain $<D> int;",
            "Task:2: error  The variable D is derived and cannot have constraints.", 2 },
        { "$<A> = init();\nconstrain $<A>;", "Task:2: error  Unknown constrain type ;", 2 },
        { "$<A> = init(); constrain $<A> text;", "Task:1: error  Unknown constrain type text", 1 },
        { "$<A> = init(); constrain $<A> choice \"a,b;",
            "Task:1: error  invalid assignment - Missing \"\"\"", 1 },
        { "$<A> = init;", "Task:1: error  invalid assignment - Missing \"(\"", 1 },
        { "$<A> = init(\"a\";", "Task:1: error  invalid assignment - Missing \")\"", 1 },
        { "$<A> = init(a);", "Task:1: error  invalid assignment - Missing \")\"", 1 },
        { "$<A> = init(\"a);", "Task:1: error  invalid assignment - Missing \"\"\"", 1 },
        { "$<-> = init();", "Task:1: error  Invalid variable name.\n" + variableForm, 1 },
        { "$<A:> = init();", "Task:1: error  Invalid associative name.\n" + variableForm, 1 },
        { "$<A = init();", "Task:1: error  Unterminated variable name.\n" + variableForm, 1 },
        { "$<A> init();", "Task:1: error  missing variable assignment.\n" + variableForm, 1 },
        { "$<A>\n=\nPrompt();", "Task:1: error  invalid value \"Prompt\" after assignment.", 1 },
        { "$<A> = 5();", "Task:1: error  invalid value \"5\" after assignment.", 1 },
        { "$<A> = \"x\";", "Task:1: error  invalid value \"\"\" after assignment.", 1 },
        { "$[-] = ${S};", "Task:1: error  Invalid child name.\n" + childForm, 1 },
        { "$[C = ${S};", "Task:1: error  Unterminated child name.\n" + childForm, 1 },
        { "$[C] ${S};", "Task:1: error  Unknown symbol \"$\".\n" + childForm, 1 },
        { "$[C] = S;", "Task:1: error  Missing spec name for child (\"S\" instead).\n" + childForm,
            1 },
        { "$[C] = ${};", "Task:1: error  Invalid spec name.\n" + childForm, 1 },
        { "$[C] = ${S=};", "Task:1: error  Invalid default spec name.\n" + childForm, 1 },
        { "$[C] = ${S;", "Task:1: error  Unterminated spec name.\n" + childForm, 1 },
        { "$[C] = ${S}[ ];", "Task:1: error  Unterminated line (must end with \";\").", 1 },
        { "@Script 1x \"a\";", "Task:1: error  @Script should be followed by the script name.", 1 },
        { "@Script", "Task:1: error  @Script should be followed by the script name.", 1 },
        { "@Script run a;", "Task:1: error  @Script should be followed by NAME >\" SCRIPT \"<", 1 },
        { "@Script run @Shortcut F5 \"abc;",
            "Task:1: error  @Script should be followed by >\" SCRIPT \"<", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh spec for each row, because statements ahead of a failure keep their effect and
        // would leak into the next row.
        auto spec = taskSpec(c.body);
        const Compiled result = compile(*spec);
        EXPECT_EQ(severityOf(result.status), 1);
        // The rows share one code, so the message text is what tells the failures apart.
        EXPECT_EQ(result.raised.code, OVErrC_FileLineInvalid);
        EXPECT_EQ(result.raised.details, c.message);
        EXPECT_EQ(result.line, c.line);
    }
}

TEST(SpecParserMessages, FileLocationAddsTheBlockLine)
{
    auto spec = taskSpec("# 1\n# 2\nbaseOnly;\n\n\n$<A> = init();\n  bogus;\n");
    spec->setSourceLocation("types.def", 20);
    const Compiled result = compile(*spec);
    EXPECT_EQ(result.raised.details, "types.def:27: error  Unknown symbol \"bogus\"");
    // The line handed back through the argument stays relative to the text; the block line goes
    // into the message alone.
    EXPECT_EQ(result.line, 7);
    // What the statements before the failure did stays.
    EXPECT_TRUE(spec->isBaseOnly());
    EXPECT_NE(spec->findVarSpec("A"), nullptr);

    // After a multi-line raw script the lines still match the body.
    spec = taskSpec("@Script s >\"\na;\nb;\n\"<;\n$<A> = x();");
    spec->setSourceLocation("types.def", 20);
    EXPECT_EQ(compile(*spec).raised.details,
        "types.def:25: error  invalid value \"x\" after assignment.");
}

TEST(SpecParserStatements, TextsOfCommentsAndBlanksCompileToNothing)
{
    // The last text ends in a lone semicolon, which passes as an empty statement.
    for (const char* body : { "", "  \n\t\n", "# only\n  # comments\n", "# c\n ;\n" }) {
        SCOPED_TRACE(body);
        auto spec = taskSpec(body);
        const Compiled result = compile(*spec);
        EXPECT_EQ(result.status, OVErrC_ok);
        EXPECT_EQ(result.line, -1);
        EXPECT_EQ(spec->getVarSpecCount(), 1);
    }
}

TEST(SpecParserStatements, PrivateAndConstrainForms)
{
    // Statements may share a line, private takes a comma list with loose spacing, and type words
    // match in any case. Unlike private, constrain accepts a blank before the semicolon when a
    // parameter precedes it.
    auto spec = taskSpec("$<A> = init(); $<B> = prompt(); $<C> = auto();\n"
                         "private $<A>,$<B> ,  $<C>;\n"
                         "constrain $<A> ChOiCe \"x, y\";\n"
                         "constrain $<B> FLOAT;\n"
                         "constrain $<C> reference \"${Person} $<Name>\" ;\n"
                         "constrain $<E> int; $<E> = eval(\"1\");");
    // The text constrains E before defining it. Without this variable the statement would fail
    // with "Could not find the variable E".
    spec->addVarSpec(new OVVarSpec("E"));
    const Compiled result = compile(*spec);
    ASSERT_EQ(result.status, OVErrC_ok) << result.raised.details;
    for (const char* tag : { "A", "B", "C" })
        EXPECT_TRUE(spec->findVarSpec(tag)->isPrivate()) << tag;
    EXPECT_EQ(spec->findVarSpec("A")->getConstraint(), 'c');
    // The choices are kept as one string, blank included, and are not split here.
    EXPECT_EQ(spec->findVarSpec("A")->getConstraintParam(), "x, y");
    EXPECT_EQ(spec->findVarSpec("B")->getConstraint(), 'f');
    // References inside the parameter are stored as written and not expanded.
    EXPECT_EQ(spec->findVarSpec("C")->getConstraintParam(), "${Person} $<Name>");
    // Constrained before it became derived: allowed.
    EXPECT_EQ(spec->findVarSpec("E")->getConstraint(), 'i');
    // The opposite order is refused: in the message test, D is defined with eval first and
    // constrain then fails.
    EXPECT_TRUE(spec->findVarSpec("E")->isDerived());
}

TEST(SpecParserStatements, VariableValuesSetFlagsAndTexts)
{
    auto spec = taskSpec("$<A> = eval(\"1\");\n"
                         "$<A> = init();\n" // defined again: one spec, derived cleared
                         "$<P> = eval(\"x\"); $<P> = prompt(\"dropped\");\n"
                         "$<N> = auto(\"007\");\n"
                         "$<Title:Short> = init(\" \");\n"
                         "$<Q> = init(\"a\" \"b\");");
    const Compiled result = compile(*spec);
    ASSERT_EQ(result.status, OVErrC_ok) << result.raised.details;
    // Title, A, P, N, Title:Short and Q. Defining A and P a second time updates the existing
    // entries, so six remain.
    ASSERT_EQ(spec->getVarSpecCount(), 6);
    const OVVarSpec& a = *spec->findVarSpec("A");
    EXPECT_FALSE(a.isDerived());
    // init() without an argument replaces the earlier text "1" with an empty one.
    EXPECT_EQ(a.getSpec(), "");
    const OVVarSpec& p = *spec->findVarSpec("P");
    EXPECT_TRUE(p.isPrompt());
    EXPECT_FALSE(p.isDerived());
    // prompt ignores its argument and leaves the earlier text in place, so "x" survives, whereas
    // init overwrites.
    EXPECT_EQ(p.getSpec(), "x");
    EXPECT_TRUE(spec->findVarSpec("N")->isAuto());
    // The argument is kept as text, so the leading zeros are not lost.
    EXPECT_EQ(spec->findVarSpec("N")->getSpec(), "007");
    // An associated variable takes the system-value flag of its principal.
    EXPECT_TRUE(spec->findVarSpec("Title:Short")->isSysValue());
    EXPECT_EQ(spec->findVarSpec("Title:Short")->getSpec(), " ");
    // Neighbouring quoted strings are joined with nothing in between.
    EXPECT_EQ(spec->findVarSpec("Q")->getSpec(), "ab");
}

TEST(SpecParserStatements, ChildMarkersGiveTheirFlags)
{
    // Mandatory holds for the bare form and for [+]; the other markers make the child optional.
    const struct
    {
        const char* marker;
        bool mandatory, array, addCreate;
    } cases[] = {
        { "", true, false, false },
        { "[-]", false, false, false },
        { "[]", false, true, false },
        { "[+]", true, true, false },
        { "[^]", false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        auto spec = taskSpec(std::string("\n$[\nKids] = ${Kid}") + c.marker + ";");
        ASSERT_EQ(compile(*spec).status, OVErrC_ok);
        const OVObjectSpecChild& child = *spec->getChild(0);
        EXPECT_EQ(child.isMandatory(), c.mandatory);
        EXPECT_EQ(child.isArray(), c.array);
        EXPECT_EQ(child.isAddCreate(), c.addCreate);
        EXPECT_EQ(child.getLineNo(), 3);
    }
}

TEST(SpecParserStatements, ScriptsKeepRawTextAndAllowRepeatedNames)
{
    auto spec = taskSpec("@Script run >\"a = \"\\n\";\"<;\n@Script run @Shortcut + \"b\";");
    ASSERT_EQ(compile(*spec).status, OVErrC_ok);
    ASSERT_EQ(spec->getScriptCount(), 2);
    // The raw form runs up to "<, so inner quotes do not end it, and \n stays a backslash and an n
    // instead of becoming a line break.
    EXPECT_EQ(spec->getScript(0)->getScript(), "a = \"\\n\";");
    EXPECT_EQ(spec->getScript(0)->getShortcut(), "");
    // The second script has the same name but does not replace the first, and its shortcut may be
    // a symbol instead of a word.
    EXPECT_EQ(spec->getScript(1)->getShortcut(), "+");
}

} // namespace
} // namespace OvDbTest
