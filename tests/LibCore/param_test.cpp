// Tests of parameter values, sources, tagged entries and option names.
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamoption.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Omvari;

// Checks how parameters gather values from several sources, pass them to bound variables, and
// appear as option names, usage lines and escaped file text. A value enters with a source name,
// which decides whether it joins or replaces the earlier ones; updateTarget then copies the result
// into the caller's string. Change stamps taken before a call show whether it altered anything.
TEST(ParamValues, SourcesReplaceEarlierValuesAndAccumulateWithinOne)
{
    OVParamBase single("user", "", false, false);
    single.setValue("file", "/cfg/p.cfg");
    single.setValue("cli", "");
    EXPECT_EQ(single.values(), std::vector<std::string> { "cli" });
    std::string target = "default";
    OVParamOption bound("user", "", &target, false, "");
    bound.setValue("file", "/cfg/p.cfg");
    bound.setValue("cli", "");
    bound.updateTarget();
    EXPECT_EQ(target, "cli");

    OVParamBase multi("m", "", true, false);
    // The three values share the empty source, so they add up; the value from "User" below
    // replaces them all.
    for (const char* v : { "1", "2", "3" })
        multi.setValue(v, "");
    EXPECT_EQ(multi.values(), (std::vector<std::string> { "1", "2", "3" }));
    multi.setValue("4", "User");
    EXPECT_EQ(multi.values(), std::vector<std::string> { "4" });

    // The same value again from the same source is no change.
    const int stamp = single.changeStamp();
    single.setValue("cli", "");
    EXPECT_EQ(single.valueCount(), 1);
    EXPECT_FALSE(single.changedSince(stamp));
    single.setValue("other", "");
    EXPECT_TRUE(single.changedSince(stamp));

    // The parameter is single-valued, so "other" took the place of "cli" and position 1 holds
    // nothing; positions outside the values give an empty text.
    EXPECT_EQ(single.valueAt(1), "");
    EXPECT_EQ(single.valueAt(-1), "");
}

TEST(ParamValues, TaggedEntries)
{
    OVParamBase system("System", "", true, false);
    system.setTaggedValue("a", "1");
    system.setTaggedValue("a", "2");
    // A tagged value is stored as one "tag=value" entry, and setting the same tag again replaces
    // that entry instead of adding a second.
    EXPECT_EQ(system.values(), std::vector<std::string> { "a=2" });
    EXPECT_EQ(system.taggedValue("a"), "2");
    EXPECT_EQ(system.taggedValue("b"), "");

    const int stamp = system.changeStamp();
    system.setTaggedValue("a", "2");
    EXPECT_FALSE(system.changedSince(stamp));

    // A value without "=" is found under the empty tag.
    system.setValue("bare", "");
    EXPECT_EQ(system.taggedValue(""), "bare");
    // The tagged value ends at the line break, so "rest" is not part of it.
    system.setValue("t=line\nrest", "x");
    EXPECT_EQ(system.taggedValue("t"), "line");

    OVParamBase single("one", "", false, false);
    try {
        single.setTaggedValue("a", "1");
        ADD_FAILURE() << "a tag on a single-valued parameter must be refused";
    } catch (const OVErrDetails& e) {
        EXPECT_EQ(e.status(), 3 * OVSeverityFactor + OVErrC_ParamInvalid);
        EXPECT_EQ(e.aspect(0), "Attempting to set tag a, value 1 on single value param one.");
    }
    // The caught error is also pending in the shared registry; taking it off keeps it from
    // reaching later tests.
    OVError::instance()->popPendingError();
}

TEST(ParamValues, EnvironmentAppendsAndTargetsKeepDefaultsWithoutValues)
{
    setenv("OV_PARAM_TEST_EDITOR", "vim", 1);
    std::string target = "default";
    OVParamOption editor("Editor", "", &target, false, "");
    // With no values yet, the update must leave the caller's default in place.
    editor.updateTarget();
    EXPECT_EQ(target, "default");
    editor.setValue("emacs", "");
    // Unlike setValue from a new source, reading the environment appends: "emacs" stays first and
    // "vim" follows.
    EXPECT_GT(editor.readEnvironment("OV_PARAM_TEST_EDITOR"), 0);
    EXPECT_EQ(editor.values(), (std::vector<std::string> { "emacs", "vim" }));
    EXPECT_EQ(editor.latestSource(), "Environment");
    editor.updateTarget();
    // The target takes the first value, although the environment's came last.
    EXPECT_EQ(target, "emacs");
    unsetenv("OV_PARAM_TEST_EDITOR");
    // An unset variable gives 0 and leaves both values as they were.
    EXPECT_EQ(editor.readEnvironment("OV_PARAM_TEST_EDITOR"), 0);
    EXPECT_EQ(editor.valueCount(), 2);
}

TEST(ParamValues, SetKeepsTheFirstOfAName)
{
    OVParamBase first("x", "first", false, false);
    first.setValue("1", "");
    OVParamSet set;
    set.add(first);
    // A second parameter named "x" is ignored, so the first keeps its description and its value.
    set.add(OVParamBase("x", "second", false, false));
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0)->description(), "first");
    EXPECT_EQ(set.at(0)->valueAt(0), "1");
    EXPECT_EQ(set.at(1), nullptr);
    EXPECT_EQ(set.find("y"), nullptr);
    set.setValue("y", "v", ""); // absent: nothing happens
}

TEST(ParamOptions, NameFromArgument)
{
    // One dash goes with a one-letter name and two dashes with a longer one. A mismatch such as
    // "--x" or "-abc" comes back whole, dashes included, while plain arguments, bare dashes and
    // "-5" give an empty name.
    const std::pair<const char*, const char*> cases[] = {
        { "--user", "user" },
        { "-h", "h" },
        { "-5", "" },
        { "-", "" },
        { "--", "" },
        { "plan.dia", "" },
        { "--x", "--x" },
        { "-abc", "-abc" },
        { "", "" },
    };
    for (const auto& [argument, name] : cases)
        EXPECT_EQ(OVParamOption::nameFromArgument(argument), name) << argument;
}

TEST(ParamOptions, MatchesArgumentExactly)
{
    const OVParamOption help("h", "", OVParamOption::Flag, "help");
    for (const char* yes : { "-h", "--help" })
        EXPECT_TRUE(help.matchesArgument(yes)) << yes;
    for (const char* no : { "--h", "-help", "--HELP", "--he", "h" })
        EXPECT_FALSE(help.matchesArgument(no)) << no;
    // An option with neither name must not match an empty argument.
    EXPECT_FALSE(OVParamOption("", "", OVParamOption::Flag, "").matchesArgument(""));
}

TEST(ParamOptions, UsageLinesEndInTheHelpColumn)
{
    const OVParamOption user("user", "User name to start with", nullptr, false, "");
    EXPECT_EQ(user.usageLine("   ", OVParamHelpWidth, OVParamHelpSeparator),
        "   " + std::string(12, ' ') + "--user ARG  User name to start with");
    const OVParamOption required("spec", "Spec",
        OVParamOption::MultipleValues | OVParamOption::TakesValue | OVParamOption::Mandatory, "");
    // "--spec ARG" has 10 characters, so a width of 12 puts two spaces before it and the option
    // text ends in the same column whatever its length.
    EXPECT_EQ(required.usageLine("", 12, " "), "  --spec ARG Spec (required)");
    const OVParamOption flag("c", "Compile", OVParamOption::Mandatory, "compile");
    // Width 0 adds no padding. A flag takes no value, so it shows neither ARG nor "(required)",
    // even when marked mandatory.
    EXPECT_EQ(flag.usageLine("", 0, " "), "-c|--compile Compile");

    const OVParamValue optional("diary", "Name", nullptr, false);
    EXPECT_EQ(optional.usageFragment(), "[diary]");
    OVParamBase many("files", "", true, true);
    EXPECT_EQ(OVParamValue(many).usageFragment(), "files...");
}

TEST(ParamOptions, ValuesNeverAddLinesToTheFile)
{
    // Line breaks become %0A and %0D. A percent sign is escaped as %25 only where it would
    // otherwise read back as one of the escapes: "%0A literal" turns into "%250A literal", but
    // "%d" and a lone "%" stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        { "plain %d/%m/%Y", "plain %d/%m/%Y" },
        { "C:\\new\\table", "C:\\new\\table" },
        { "a\nEditor=evil", "a%0AEditor=evil" },
        { "crlf\r\n", "crlf%0D%0A" },
        { "%0A literal", "%250A literal" },
        { "%25", "%2525" },
        { "%", "%" },
        { "%\n", "%%0A" },
        { "%0\n", "%0%0A" },
    };
    for (const auto& [value, stored] : cases) {
        EXPECT_EQ(escapeParamValue(value), stored);
        // The way back must give the exact original, including "%%0A", where the first percent
        // sign is plain text and the second starts an escape.
        EXPECT_EQ(unescapeParamValue(stored), value);
    }
}
