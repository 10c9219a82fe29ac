// Tests of matching argument vectors against the command-line forms, and of the help page.
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamcodes.h"
#include "tests/common/plannercommandline.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;
using OvTest::plannerCommandLine;

namespace {

// Outcome of one match. The message stays empty on success, because matchArguments fills it only
// for an error status.
struct Matched
{
    int status = 0;
    std::string message; // the user text of a usage error
    OVParamSet params;
};

// Runs one match on a copy of the command line, so a caller can reuse its own object for several
// argument vectors, as the "files" checks below do.
Matched matchArguments(OVParamCmdLine commandLine, std::vector<std::string> arguments)
{
    Matched result;
    // The definitions go into the set before the match, which then fills in their values.
    commandLine.collectParams(result.params);
    result.status = commandLine.match(arguments, result.params);
    if (isError(result.status)) {
        // The text has to be read before the pop, which removes the entry that holds it. Popping
        // here keeps one case's error from staying pending during the next.
        result.message = OVError::instance()->pendingAspect(1);
        OVError::instance()->popPendingError();
    }
    return result;
}

// Joins the values of one parameter with commas, so "b" and "c" give "b,c". An unknown name and a
// parameter without values both give an empty text; a test that must tell them apart has to call
// find itself.
std::string valuesOf(const OVParamSet& params, const std::string& name)
{
    const OVParamBase* param = params.find(name);
    std::string text;
    for (int i = 0; param && i < param->valueCount(); ++i)
        text += (i ? "," : "") + param->valueAt(i);
    return text;
}

} // namespace

// Each row names the expected user, diary and chosen form. A repeated --user keeps the last value,
// ann then bob giving bob, and -5 is taken as the diary rather than as an option.
TEST(CommandLine, MatchesTheFormsOptionsAndValues)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* user;
        const char* diary;
        const char* form; // the flag parameter that holds the choice
    };
    const Case cases[] = {
        { {}, "", "", "" },
        { { "plan.dia", "--user", "bob" }, "bob", "plan.dia", "" },
        { { "--user", "bob", "plan.dia" }, "bob", "plan.dia", "" },
        { { "--user", "ann", "--user", "bob" }, "bob", "", "" },
        { { "-5" }, "", "-5", "" },
        { { "--help" }, "", "", "h" },
        { { "-h" }, "", "", "h" },
        { { "--System", "a=1", "-v" }, "", "", "v" },
        { { "--tag" }, "", "", "tag" },
        { { "--release" }, "", "", "release" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Matched m = matchArguments(plannerCommandLine(), c.arguments);
        EXPECT_EQ(m.status, OVErrC_ok) << m.message;
        EXPECT_EQ(valuesOf(m.params, "user"), c.user);
        EXPECT_EQ(valuesOf(m.params, "diary"), c.diary);
        // Asserted rather than expected, since the next check dereferences the result. The form
        // without a flag is looked up under the empty name.
        ASSERT_NE(m.params.find(c.form), nullptr);
        EXPECT_EQ(m.params.find(c.form)->valueCount(), 1);
    }
}

// Wrong arguments give a severity 1 status together with a text that names the argument at fault.
TEST(CommandLine, UsageErrorsAreUserErrors)
{
    // With plan.dia and -h the help form is chosen, so plan.dia is the one left over; with two
    // file names the second is. An option that needs a value does not swallow a following
    // --compile, while an unknown -x in that place is reported as invalid itself. Names must match
    // in full and in case, so --us and --User both fail.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        { { "plan.dia", "-h" }, "Too many parameters (starting from plan.dia)." },
        { { "plan.dia", "other.dia" }, "Too many parameters (starting from other.dia)." },
        { { "-h", "-v" }, "Invalid option -v" }, { { "-h", "-h" }, "Invalid option -h" },
        { { "--user" }, "Option --user requires a value" },
        { { "--user", "--compile" }, "Option --user requires a value" },
        { { "--User", "bob" }, "Invalid option --User" }, { { "-u", "bob" }, "Invalid option -u" },
        { { "--us", "bob" }, "Invalid option --us" },
        { { "--user=bob" }, "Invalid option --user=bob" },
        { { "--user", "-x" }, "Invalid option -x" },
        { { "%s%n" }, nullptr }, // an argument is never taken as a format
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Matched m = matchArguments(plannerCommandLine(), arguments);
        // A null message marks the row that has to match: its text must arrive in the diary
        // unchanged.
        if (!message) {
            EXPECT_EQ(valuesOf(m.params, "diary"), "%s%n");
            continue;
        }
        // Severity 1 times the factor plus the code, the same sum that raiseUserError returns.
        EXPECT_EQ(m.status, OVSeverityFactor + OVErrC_ParamInvalid);
        EXPECT_EQ(m.message, message);
    }
}

// Unlike --user, where the last value wins, --System collects its values in the order given, even
// with a positional argument between them.
TEST(CommandLine, RepeatedSystemEntriesKeepTheirOrder)
{
    const Matched m = matchArguments(
        plannerCommandLine(), { "--System", "a=1", "plan.dia", "--System", "b=2" });
    ASSERT_EQ(m.status, OVErrC_ok) << m.message;
    EXPECT_EQ(valuesOf(m.params, "System"), "a=1,b=2");
}

// Checks how positional arguments are dealt out among parameters that take one value or several.
TEST(CommandLine, PositionalValuesShareTheArguments)
{
    OVParamCmdLine allMandatory;
    OVParamValueGroup many("", "", "");
    // This parameter takes any number of values but needs at least one: three arguments all land
    // in it, and an empty vector is refused with its name in the message.
    many.addValue(OVParamBase("files", "", true, true));
    allMandatory.addValueGroup(many);
    EXPECT_EQ(valuesOf(matchArguments(allMandatory, { "a", "b", "c" }).params, "files"), "a,b,c");
    EXPECT_EQ(matchArguments(allMandatory, {}).message, "Too few parameters (missing files).");

    OVParamCmdLine mixed;
    OVParamValueGroup form("", "", "");
    // The single-valued parameter comes first and takes "a"; the repeatable one after it receives
    // what is left, "b" and "c".
    form.addValue(OVParamBase("first", "", false, true));
    form.addValue(OVParamBase("rest", "", true, false));
    mixed.addValueGroup(form);
    const Matched m = matchArguments(mixed, { "a", "b", "c" });
    EXPECT_EQ(valuesOf(m.params, "first"), "a");
    EXPECT_EQ(valuesOf(m.params, "rest"), "b,c");

    // With flagged forms alone there is no form that could take "x", so the message lists the
    // flags to choose from.
    OVParamCmdLine flagsOnly;
    flagsOnly.addHelpForms();
    const Matched none = matchArguments(flagsOnly, { "x" });
    EXPECT_EQ(
        none.message, "Invalid commandline - Please specify one of:\n    -h|--help\n    --man\n");
}

// validate refuses definitions that would leave the matcher a choice: two forms without a flag, or
// two optional values within one form.
TEST(CommandLine, ValidationRefusesAmbiguousForms)
{
    OVParamCmdLine twoUnflagged;
    twoUnflagged.addValueGroup(OVParamValueGroup("", "one", ""));
    twoUnflagged.addValueGroup(OVParamValueGroup("", "two", ""));
    OVParamCmdLine twoOptional;
    OVParamValueGroup form("", "", "");
    form.addValue(OVParamValue("a", "", nullptr, false));
    form.addValue(OVParamValue("b", "", nullptr, false));
    twoOptional.addValueGroup(form);

    const std::pair<OVParamCmdLine*, const char*> cases[] = {
        { &twoUnflagged, "Greater than 1 un-flagged value group" },
        { &twoOptional, "Greater than 1 optional values." },
    };
    for (const auto& [commandLine, text] : cases) {
        try {
            commandLine->validate();
            // Reached only if validate returns instead of throwing.
            ADD_FAILURE() << text;
        } catch (const OVErrDetails& e) {
            // Severity 3 marks a programming error rather than a user's mistake, and its text is
            // in aspect 0, not in the user text of aspect 1.
            EXPECT_EQ(e.status(), 3 * OVSeverityFactor + OVErrC_ParamAmbiguous);
            EXPECT_EQ(e.aspect(0), text);
        }
        // Catching the exception does not remove the registry's pending entry, so it is popped
        // before the next case.
        OVError::instance()->popPendingError();
    }
    EXPECT_EQ(plannerCommandLine().validate(), OVErrC_ok);
}

// The page is compared as a whole, so order, blank lines and padding all count. Names are
// right-aligned to end at column 25: 20 spaces and "diary", 15 and "--user ARG", 16 and
// "--compile". The options --System, --tag and --release match in the first test but do not appear
// on this page.
TEST(CommandLine, HelpPage)
{
    std::ostringstream page;
    plannerCommandLine().printUsage("planner", page);
    const std::string expected = "planner -h|--help \n\n    Display this help page.\n\n"
                                 "planner --man \n\n"
                                 "    Output the program options in man-page format.\n\n"
                                 "planner -v|--version \n\n"
                                 "    Output the program version information.\n\n"
                                 "planner (DB options) [diary] \n\n"
                                 "    Specify the diary to load\n\n"
        + std::string(20, ' ') + "diary  Name of the diary file.\n\n" + "  DB options:\n\n"
        + std::string(15, ' ') + "--user ARG  User name to start with\n" + std::string(16, ' ')
        + "--compile  Compile the schemas\n\n";
    EXPECT_EQ(page.str(), expected);
}

// The handler appends the usage text to the pending message and writes the result to its stream,
// where it also gets the prefix "Error: ".
TEST(CommandLine, ErrorHandlerAddsTheUsageToParameterErrorsOnly)
{
    std::ostringstream out;
    OVParamErrHandler* handler = new OVParamErrHandler("USAGE", &out, true, true, true);
    OVError::instance()->addHandler(handler);
    const int status = raiseUserError(OVErrC_ParamInvalid, OV_HERE, "Invalid option %s", "-x");
    EXPECT_EQ(status, OVSeverityFactor + OVErrC_ParamInvalid);
    EXPECT_EQ(pendingErrorMessage(), "Invalid option -x\n\nUSAGE");
    EXPECT_EQ(out.str(), "Error: Invalid option -x\n\nUSAGE");
    OVError::instance()->popPendingError();

    // The same code raised as a warning leaves the stream as it was, so the code alone does not
    // trigger the usage text.
    raiseWarning(OVErrC_ParamInvalid, OV_HERE, "not a usage error");
    EXPECT_EQ(out.str(), "Error: Invalid option -x\n\nUSAGE");
    OVError::instance()->popPendingError();
    // The registry outlives this test while the handler writes to the local stream, so it must be
    // removed before the stream is destroyed.
    OVError::instance()->removeHandler(handler);
}
