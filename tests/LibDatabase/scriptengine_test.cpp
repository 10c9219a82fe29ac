// The database functions of the script engine: variables, specs, prompts, actions, nested runs,
// search, dates, and one undoable change per run.
#include "dbplanfixture.h"
#include "scriptfixture.h"

#include "LibDatabase/db/script/ovdbscriptengineqt.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/base/ovactionmgr.h"
#include "LibGui/base/ovscriptprompter.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace OvDbTest {
namespace {

// Answers every question and remembers the last one.
class AnsweringPrompter : public OVScriptPrompter
{
public:
    std::string promptText(
        const std::string& title, const std::string& label, const std::string& text) override
    {
        m_title = title;
        m_label = label;
        m_initial = text;
        ++m_asked;
        return "typed";
    }
    std::string promptChoice(const std::string& title, const std::string& label,
        const std::vector<std::string>& items, int current, bool editable) override
    {
        m_title = title;
        m_label = label;
        m_items = items;
        m_current = current;
        m_editable = editable;
        ++m_asked;
        return "chosen";
    }

    std::string m_title, m_label, m_initial;
    std::vector<std::string> m_items;
    // Starts at -1 because 0 is a valid index, also used when the current text matches no item. A
    // question that was never asked can so be told from one that offered the first item.
    int m_current = -1;
    bool m_editable = false;
    // Counts both kinds of question, so a test can show that a call failed before the user was
    // asked.
    int m_asked = 0;
};

// Records the named actions it is asked to run; fails them when told to.
class RecordingActions : public OVActionMgr
{
public:
    // The call is recorded first, then the hook runs, and the refusal comes last. A refused action
    // therefore still shows up in m_calls.
    int doNamedAction(OVPrompter*, const std::string& outerTransaction, int selectedId,
        const std::string& action, const std::string& arg1, const std::string& arg2,
        const std::string& arg3, const std::string& arg4) override
    {
        // The selected id is stored as text in front of the action name, which is why the expected
        // lists begin with "-1".
        m_calls.push_back({ std::to_string(selectedId), action, arg1, arg2, arg3, arg4 });
        m_outer.push_back(outerTransaction);
        if (m_then)
            m_then();
        if (m_fail)
            return raiseUserError(OVErrC_Error, OV_HERE, "%s", "The action was refused.");
        return OVErrC_ok;
    }

    std::vector<std::vector<std::string>> m_calls;
    std::vector<std::string> m_outer; // the unit of work each call was given
    bool m_fail = false;
    // Runs inside the action, thus in the middle of the calling script. The plan tests use it to
    // undo changes while the script is still running.
    std::function<void()> m_then;
};

class ScriptEngine : public ScriptTest
{
protected:
    // Tests install prompters that are local variables of the test body, while the installed
    // pointer is shared by the whole program. It is cleared here so that it does not reach the
    // next test.
    void TearDown() override
    {
        OVScriptPrompter::install(nullptr);
        ScriptTest::TearDown();
    }
};

TEST_F(ScriptEngine, VariablesAreReadAndSetOnTheObjectItself)
{
    // "Only" is put on the parent alone: OVGet on the child has to report it as unknown instead of
    // looking upwards.
    TestEntry* parent = add();
    parent->addVariable(new OVVariable("Only", "p", true));
    TestEntry* node = add(parent);
    node->addVariable(new OVVariable("Base", "2", true));
    OVVariable* twice = node->addVariable(new OVVariable("Twice"));
    twice->setSpec("$=($<Base>*2)");
    twice->setDerived(true);

    EXPECT_NE(runText(*node, "OVGet('Only');").getErrorText().find("Unknown variable Only"),
        std::string::npos);
    // Base becomes 5 before Twice is read in the same run. The derived value must follow at once,
    // giving 5*2=10 rather than 4 from the old Base of 2.
    EXPECT_EQ(
        runText(*node, "OVSet('Base', '5'); OVSet('Out', OVGet('Twice'));").getErrorText(), "");
    EXPECT_EQ(out(*node), "10");
    EXPECT_NE(runText(*node, "OVSet('Nope', 'x');").getErrorText().find("Unknown variable Nope"),
        std::string::npos);
    // A refused OVSet must not leave a new variable behind.
    EXPECT_EQ(node->findVariable("Nope"), nullptr);
}

TEST_F(ScriptEngine, PromptsAskThroughTheInstalledPrompter)
{
    TestEntry* node = add();
    // Without a user interface every question answers as a cancelled dialog.
    runText(*node, "OVSet('Out', OVPromptText('L') + '|' + OVPromptChoice('L', 'x,y', 'y'));");
    // The text question answers with an empty string and the choice question with its current item
    // 'y', which gives "|y".
    EXPECT_EQ(out(*node), "|y");

    AnsweringPrompter prompter;
    OVScriptPrompter::install(&prompter);
    runText(*node, "OVSet('Out', OVPromptText('Label'));");
    EXPECT_EQ(out(*node), "typed");
    // The dialog title is the name of the script, and runText() names its scripts "test".
    EXPECT_EQ(prompter.m_title, "test");
    EXPECT_EQ(prompter.m_label, "Label");
    // A left-out third argument arrives as the script language's undefined turned into text, not
    // as an empty string.
    EXPECT_EQ(prompter.m_initial, "undefined");

    // Empty entries are dropped, so 'a,,b,' offers "a" and "b", and 'b' has index 1. Blanks are
    // kept and case counts: 'B' matches nothing in "a" and " b", so the index falls back to 0. An
    // empty list is still asked, and 1 serves as true for the last argument.
    const struct
    {
        const char* call;
        std::vector<std::string> items;
        int current;
        bool editable;
    } cases[] = {
        { "OVPromptChoice('L', 'a,,b,', 'b', true)", { "a", "b" }, 1, true },
        { "OVPromptChoice('L', 'a, b', 'B')", { "a", " b" }, 0, false },
        { "OVPromptChoice('L', '', 'z', 1)", {}, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(runText(*node, std::string("OVSet('Out', ") + c.call + ");").getErrorText(), "");
        EXPECT_EQ(out(*node), "chosen");
        EXPECT_EQ(prompter.m_items, c.items);
        EXPECT_EQ(prompter.m_current, c.current);
        EXPECT_EQ(prompter.m_editable, c.editable);
    }
}

// Answers after the user took longer than a script may run.
class SlowPrompter : public OVScriptPrompter
{
public:
    std::string promptText(const std::string&, const std::string&, const std::string&) override
    {
        // One wait is already longer than the budget of 250 set by the test below, and its two
        // questions add up to 800 milliseconds. The run can end without an error only if waiting
        // is not counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return "late";
    }
};

TEST_F(ScriptEngine, WaitingForTheUserDoesNotUseUpTheBudget)
{
    // The limit is set for the program, not for one script. The base fixture sets both values back
    // to 0 after each test.
    OVScriptEvaluation::setBudgets(250, 0);
    SlowPrompter prompter;
    OVScriptPrompter::install(&prompter);
    TestEntry* node = add();
    const OVDBScript run
        = runText(*node, "var a = OVPromptText('1');\nOVSet('Out', a + OVPromptText('2'));");
    EXPECT_EQ(run.getErrorText(), "");
    EXPECT_EQ(out(*node), "latelate");
}

TEST_F(ScriptEngine, DatabasePromptsOfferStoredValuesButNeverErrorTexts)
{
    AnsweringPrompter prompter;
    OVScriptPrompter::install(&prompter);
    auto* person = new OVObjectSpec("Person");
    person->addVarSpec(new OVVarSpec("Out"));
    person->addVarSpec(new OVVarSpec("Name"));
    ASSERT_EQ(db.addObjectSpec(person), OVErrC_ok);
    // Values are trimmed, empty ones left out and repeats merged: " Ann " and "Ann" become one
    // item beside "Bob". The passed value 'Bob' therefore has index 1.
    for (const char* name : { " Ann ", "Bob", "", "Ann" }) {
        TestEntry* node = add();
        ASSERT_EQ(node->applyObjectSpec(*person), OVErrC_ok);
        node->setVariable("Name", name);
    }
    TestEntry* asker = add();
    EXPECT_EQ(runText(*asker, "OVPromptDB('Who', 'Person', 'Name', 'Bob');").getErrorText(), "");
    EXPECT_EQ(prompter.m_items, (std::vector<std::string> { "Ann", "Bob" }));
    EXPECT_EQ(prompter.m_current, 1);
    EXPECT_EQ(prompter.m_label, "Who");

    // Both calls below must fail before a question is put, so the counter has to keep this value.
    const int asked = prompter.m_asked;
    EXPECT_NE(runText(*asker, "OVPromptDB('Who', 'Nobody', 'Name');")
                  .getErrorText()
                  .find("Cannot find spec Nobody"),
        std::string::npos);
    // A name of two words does not form a valid reference. The resulting error text has to end the
    // script as its error and must not appear among the choices.
    EXPECT_NE(runText(*asker, "OVPromptDB('Who', 'Person', 'Two words');")
                  .getErrorText()
                  .find("ERROR: REFERENCE should be followed by"),
        std::string::npos);
    EXPECT_EQ(prompter.m_asked, asked);
}

TEST_F(ScriptEngine, ActionsRunThroughTheActionManager)
{
    TestEntry* node = add();
    // Without an action manager OVGuiCall does nothing and the script ends without an error.
    EXPECT_EQ(runText(*node, "OVGuiCall('nothing');").getErrorText(), "");

    RecordingActions actions;
    // The database is handed the address of a local object, so the pointer is taken back at the
    // end of the test, before the database is destroyed.
    db.setActionMgr(&actions);
    EXPECT_EQ(runText(*node, "OVGuiCall('act'); OVGuiCall('act', 1, 'two');").getErrorText(), "");
    ASSERT_EQ(actions.m_calls.size(), 2u);
    // Arguments left out arrive as empty strings, and a number arrives as its text, as "1" does in
    // the second call.
    EXPECT_EQ(actions.m_calls[0], (std::vector<std::string> { "-1", "act", "", "", "", "" }));
    EXPECT_EQ(actions.m_calls[1], (std::vector<std::string> { "-1", "act", "1", "two", "", "" }));
    // The script's own name keeps the action's changes in the script's unit of work.
    EXPECT_EQ(actions.m_outer, (std::vector<std::string> { "test", "test" }));

    actions.m_fail = true;
    EXPECT_NE(runText(*node, "OVGuiCall('act');").getErrorText().find("The action was refused."),
        std::string::npos);
    // The refusal has moved into the script's error text. It must not stay pending as well, or it
    // would turn up in whatever checks for errors next.
    EXPECT_FALSE(OVError::instance()->hasPendingError());
    db.setActionMgr(nullptr);
}

TEST_F(ScriptEngine, CallFunctionsRunScriptsOnRelatedObjects)
{
    TestEntry* parent = add();
    TestEntry* first = add(parent);
    TestEntry* second = add(parent);
    TestEntry* lone = add();
    // Each run of "mark" adds one 'x', so the length of Out counts the runs. The object lone gets
    // no such script, which makes it a caller that does not take part itself.
    for (TestEntry* node : { parent, first, second })
        script(*node, "mark", "OVSet('Out', OVGet('Out') + 'x');");

    // The last argument of OVCallChild and OVCallAll chooses between one object (0) and all that
    // fit (1). A child name that fits nobody is an error with 0 but not with 1. OVCallAll with 0
    // stops at parent, the first object holding the script. The two OVCallID calls run nothing and
    // still report no error.
    const struct
    {
        TestEntry* caller;
        const char* text;
        const char* error;
        std::vector<std::string> outs; // parent, first, second
    } cases[] = {
        { first, "OVCallSelf('mark');", "", { "", "x", "" } },
        { first, "OVCallSelf('none');", "Could not find script none", { "", "", "" } },
        { first, "OVCallParent('mark');", "", { "x", "", "" } },
        { parent, "OVCallChild('mark', '', 0);", "", { "", "x", "" } },
        { parent, "OVCallChild('mark', '', 1);", "", { "", "x", "x" } },
        { parent, "OVCallChild('mark', 'kid', 0);", "Could not find child kid", { "", "", "" } },
        { parent, "OVCallChild('mark', 'kid', 1);", "", { "", "", "" } },
        { parent, "OVCallChild('none', '', 0);", "Could not find script none", { "", "", "" } },
        { lone, "OVCallAll('mark', 0);", "", { "x", "", "" } },
        { lone, "OVCallAll('mark', 1);", "", { "x", "x", "x" } },
        { lone, "OVCallID('mark', 99999); OVCallID('none', 1);", "", { "", "", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Runs append to Out, so it is emptied before each case; otherwise the marks of earlier
        // cases would add up.
        for (TestEntry* node : { parent, first, second })
            node->setVariable("Out", "");
        const std::string error = runText(*c.caller, c.text).getErrorText();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // An empty expected text is found in any string, so the check above proves nothing for the
        // successful cases. This line makes them strict by requiring that no error was reported.
        EXPECT_EQ(error.empty(), *c.error == 0);
        EXPECT_EQ(out(*parent), c.outs[0]);
        EXPECT_EQ(out(*first), c.outs[1]);
        EXPECT_EQ(out(*second), c.outs[2]);
    }

    // An id reaches an object that is not related to the caller. The last case left Out empty, so
    // exactly one 'x' means one run.
    runText(*lone, "OVCallID('mark', " + std::to_string(second->getId()) + ");");
    EXPECT_EQ(out(*second), "x");

    // This object is never added to the database and so has no parent. Its Out variable is added
    // by hand because add() is not used.
    TestEntry detached;
    detached.addVariable(new OVVariable("Out", "", true));
    EXPECT_NE(runText(detached, "OVCallParent('mark');")
                  .getErrorText()
                  .find("Object does not have a parent."),
        std::string::npos);
}

TEST_F(ScriptEngine, AGlobalScriptCalledOnceRunsOnTheDatabaseItself)
{
    // The database is an object too and can hold variables and scripts of its own. The call from
    // the node must change the database's Out and leave the node's empty.
    db.addVariable(new OVVariable("Out", "", true));
    script(db, "global", "OVSet('Out', 'g');");
    TestEntry* node = add();
    runText(*node, "OVCallAll('global', 0);");
    EXPECT_EQ(out(db), "g");
    EXPECT_EQ(out(*node), "");
}

TEST_F(ScriptEngine, ANestedFailureStaysWithTheNestedScript)
{
    TestEntry* node = add();
    OVDBScript& bad = script(*node, "bad", "\nthrow new Error('inner');");
    // The caller reports no error and goes on to its next statement. A failure inside the called
    // script is kept on that script's own object, where it must be looked for.
    EXPECT_EQ(runText(*node, "OVCallSelf('bad'); OVSet('Out', 'after');").getErrorText(), "");
    EXPECT_EQ(out(*node), "after");
    EXPECT_EQ(bad.getErrorLine(), 1);
    EXPECT_NE(bad.getErrorText().find("inner"), std::string::npos);
}

TEST_F(ScriptEngine, ScriptsCallingThemselvesStopAtTheDepthLimit)
{
    TestEntry* node = add();
    // The mark is written before the script calls itself, so Out holds one 'x' for each level that
    // began to run.
    OVDBScript& again
        = script(*node, "again", "OVSet('Out', OVGet('Out') + 'x');\nOVCallSelf('again');");
    ASSERT_EQ(again.run(node), OVErrC_ok);
    // The outermost run counts as a level. The call that would exceed MaxRunDepth is refused
    // before it adds a mark.
    EXPECT_EQ(out(*node), std::string(OVDBScriptEngineQt::MaxRunDepth, 'x'));
    EXPECT_EQ(again.getErrorLine(), 1);
    EXPECT_NE(
        again.getErrorText().find("Scripts nested too deeply to run again"), std::string::npos);
    // The depth has to be back at 0 after the refusal, or later runs would have fewer levels left.
    EXPECT_EQ(OVDBScriptEngineQt::runDepth(), 0);
}

TEST_F(ScriptEngine, ASearchListsTheMatchingObjectsInTableOrder)
{
    auto* person = new OVObjectSpec("Person");
    ASSERT_EQ(db.addObjectSpec(person), OVErrC_ok);
    TestEntry* ann = add();
    ann->setVariable("Name", "ann");
    ASSERT_EQ(ann->applyObjectSpec(*person), OVErrC_ok);
    TestEntry* alf = add();
    alf->setVariable("Name", "Alf");
    TestEntry* bob = add();
    bob->setVariable("Name", "Bob");
    ASSERT_EQ(bob->applyObjectSpec(*person), OVErrC_ok);
    TestEntry* unknown = add();
    unknown->setVariable("Name", "Al");
    ASSERT_EQ(unknown->applyObjectSpec(*person), OVErrC_ok);
    // From here on the object's spec id belongs to no spec. It is still found when any spec will
    // do, as "Al" fits 'A*', but not when Person is asked for.
    unknown->changeId(person->getId(), 12345);
    TestEntry* searcher = add();

    const auto ids = [](std::vector<const OVDBObject*> objects) {
        std::string text;
        for (const OVDBObject* object : objects)
            text += (text.empty() ? "" : ",") + std::to_string(object->getId());
        return text;
    };
    // Patterns ignore case: 'A*' finds "ann" and 'B?B' finds "Bob". The object alf has no spec and
    // is missing from the Person searches, while the first search lists even the searcher itself.
    // Matches come in the order in which the objects were added.
    const struct
    {
        const char* call;
        std::string result;
    } cases[] = {
        { "OVSearchDB('*', '*', '*')", ids({ ann, alf, bob, unknown, searcher }) },
        { "OVSearchDB('*', 'Name', 'A*')", ids({ ann, alf, unknown }) },
        { "OVSearchDB('Person', 'Name', 'a*')", ids({ ann }) },
        { "OVSearchDB('Person', '*', 'B?B')", ids({ bob }) },
        { "OVSearchDB('Nobody', '*', '*')", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied first, so that a run which stops before OVSet cannot pass on the list of an
        // earlier case.
        searcher->setVariable("Out", "");
        runText(*searcher, std::string("OVSet('Out', ") + c.call + ".join(','));");
        EXPECT_EQ(out(*searcher), c.result);
    }
}

TEST_F(ScriptEngine, DatesCompareAndEvaluate)
{
    TestEntry* node = add();
    // '!=' and '=' give 0 even where the dates would fit them. An unreadable date gives 0 with
    // every operator tried, also with '<=' and '>=' on equal texts, so a 0 does not mean that the
    // opposite comparison holds.
    runText(*node,
        "OVSet('Out', [OVDateCompare('1-Jan-2005', '<', '2-Jan-2005'),"
        " OVDateCompare('1-Jan-2005', '==', '1-Jan-2005'),"
        " OVDateCompare('1-Jan-2005', '!=', '2-Jan-2005'),"
        " OVDateCompare('1-Jan-2005', '=', '1-Jan-2005'),"
        " OVDateCompare('bad', '<', 'bad'), OVDateCompare('bad', '<=', 'bad'),"
        " OVDateCompare('bad', '>', 'bad'), OVDateCompare('bad', '>=', 'bad'),"
        " OVDateEval('bad') == '', OVDateEval('1-Jan-2005') != ''].join(','));");
    EXPECT_EQ(out(*node), "1,1,0,0,0,0,0,0,true,true");

    // Read exactly: an impossible day or a weekday not its date's names no date.
    OVLocale& locale = OVLocale::instance();
    // The locale is shared by the whole program, so the format in force is remembered and put back
    // at the end.
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    // April has 30 days, and 31/04/27 is not carried over to 1 May, so the comparison gives 0. 5
    // January 2027 is a Tuesday, so "Mon" spoils the second text. A relative date such as '+1d' is
    // still accepted.
    runText(*node,
        "OVSet('Out', [OVDateEval('31/04/27'), OVDateEval('Mon 05/01/27'),"
        " OVDateCompare('31/04/27', '==', '01/05/27'), OVDateEval('+1d') != ''].join('|'));");
    EXPECT_EQ(out(*node), "||0|true");
    locale.setDateFormat(formatBefore);
}

// A date variable typed under one Date Format reads as the same day in a script run under
// another, and a date a script writes keeps its day too.
TEST_F(ScriptEngine, ADateVariableReadsAsTheSameDayUnderEveryDateFormat)
{
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    TestEntry* node = add();
    // Both variables are declared with TypeDate, unlike the plain Out variable, which marks their
    // text as a date.
    for (const char* tag : { "When", "Then" }) {
        const OVVarSpec date(tag, "", false, false, false, false, false, OVVarSpec::TypeDate, "");
        node->addVariable(new OVVariable(date, "", true));
    }
    locale.setDateFormat(0); // "dd/mm/yy"
    ASSERT_EQ(node->setVariable("When", "17/12/26 09:30"), OVErrC_ok);
    // Under the day-first format this means 5 January 2027. Read as it stands under the
    // month-first format set next, the same text would mean 1 May.
    runText(*node, "OVSet('Then', '05/01/27 18:00');");

    locale.setDateFormat(4); // "mm/dd/yy"
    // The expected dates spell out the month, so they mean the same under either format and only
    // the stored values are put to the test.
    runText(*node,
        "OVSet('Out', [OVDateCompare(OVGet('When'), '==', '17 Dec 2026 09:30'),"
        " OVDateCompare(OVGet('Then'), '==', '5 Jan 2027 18:00'),"
        " OVDateCompare(OVGet('When'), '<', OVGet('Then'))].join(','));");
    EXPECT_EQ(out(*node), "1,1,1");
    locale.setDateFormat(formatBefore);
}

TEST_F(ScriptEngine, SetSpecOffersThePresentSpecAndThoseInheritingItDirectly)
{
    // An empty inherits text adds no parent. The spec is completed before it is added to the
    // database, and its pointer is returned so that the cases can compare ids.
    const auto addSpec = [&](const char* name, const char* inherits, bool baseOnly) {
        auto* spec = new OVObjectSpec(name);
        spec->addVarSpec(new OVVarSpec("Out"));
        if (*inherits)
            spec->addInherit(inherits);
        spec->setBaseOnly(baseOnly);
        EXPECT_EQ(db.addObjectSpec(spec), OVErrC_ok);
        return spec;
    };
    // Derived inherits Base directly and Deep only by way of Derived, so Deep is refused from
    // Base. Hidden inherits Base directly but is marked as base only, and Other is not related at
    // all.
    OVObjectSpec* base = addSpec("Base", "", false);
    OVObjectSpec* derived = addSpec("Derived", "Base", false);
    addSpec("Deep", "Derived", false);
    addSpec("Hidden", "Base", true);
    addSpec("Other", "", false);

    const struct
    {
        const char* name;
        const OVObjectSpec* result; // null: refused
    } cases[] = { { "Base", base }, { "Derived", derived }, { "Deep", nullptr },
        { "Hidden", nullptr }, { "Other", nullptr } };
    TestEntry* node = add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start from Base. If the object kept Derived from the case before, Deep
        // would inherit its present spec directly and would be allowed.
        ASSERT_EQ(node->applyObjectSpec(*base), OVErrC_ok);
        const std::string error
            = runText(*node, std::string("OVSetSpec('") + c.name + "');").getErrorText();
        // A refused change must leave the spec as it was, not clear it.
        EXPECT_EQ(node->getSpecId(), c.result ? c.result->getId() : base->getId());
        EXPECT_EQ(error.empty(), c.result != nullptr) << error;
        if (!c.result) {
            EXPECT_NE(error.find(std::string("Cannot set the spec to ") + c.name + "."),
                std::string::npos);
        }
    }

    TestEntry* plain = add();
    EXPECT_NE(runText(*plain, "OVSetSpec('Base');")
                  .getErrorText()
                  .find("Object does not have an object spec"),
        std::string::npos);
    // No spec has been applied here either, yet the message is about the database, so the database
    // is looked for before the present spec.
    TestEntry detached;
    detached.addVariable(new OVVariable("Out", "", true));
    EXPECT_NE(runText(detached, "OVSetSpec('Base');")
                  .getErrorText()
                  .find("Could not locate the overall database."),
        std::string::npos);
}

// --- One undoable change per run -------------------------------------------------------

class ScriptPlan : public PlanTest
{
protected:
    // Opens a plan with one person and commits the start value as an undo step of its own, named
    // "Prepare". Undoing a script run can then be told from undoing this preparation. Only the
    // person's id is kept for later use.
    void SetUp() override
    {
        PlanTest::SetUp();
        ASSERT_EQ(openPlan(m_db, makePlan("plan.ovp", { "Ann" })), OVErrC_ok);
        m_ann = namesOf(m_db).begin()->first;
        m_db.getObject(m_ann)->setVariable("Out", "start");
        ASSERT_EQ(m_db.commitTransaction("Prepare"), OVErrC_ok);
    }
    void TearDown() override
    {
        // The action manager in a test is a local object that is gone by now, so the pointer is
        // cleared before closing. Doing it here also covers a test that left early through a
        // failed ASSERT.
        m_db.setActionMgr(nullptr);
        if (m_db.isLoaded())
            m_db.close();
        PlanTest::TearDown();
    }
    // The object is looked up by its id on each call, because an undo reloads the plan and
    // replaces its objects. Do not keep the returned reference across an undo.
    OVDBObject& ann() { return *m_db.getObject(m_ann); }

    OVDatabase m_db { "OmvariProject" };
    int m_ann = -1;
};

TEST_F(ScriptPlan, TheChangesOfARunAreOneUndoStep)
{
    // Two changes in one run must form one step. The undo below therefore goes back to "start" and
    // not to "one", the value between them.
    OVDBScript run("Fill", "OVSet('Out', 'one');\nOVSet('Out', 'two');", "");
    ASSERT_EQ(run.run(&ann()), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Run script Fill");

    // A run that changes nothing records nothing.
    OVDBScript reader("Read", "OVGet('Out');", "");
    ASSERT_EQ(reader.run(&ann()), OVErrC_ok);
    EXPECT_EQ(m_db.getUndoText(), "Run script Fill");

    ASSERT_EQ(m_db.undo(), OVErrC_ok);
    EXPECT_EQ(ann().findVariable("Out")->getValue(), "start");
    EXPECT_EQ(m_db.getUndoText(), "Prepare");
}

TEST_F(ScriptPlan, AScriptWhoseObjectIsReloadedUnderItGoesOnSafely)
{
    RecordingActions actions;
    // No changes of the run are committed when the action is called, so this undo takes back
    // "Prepare".
    actions.m_then = [this] { m_db.undo(); };
    m_db.setActionMgr(&actions);
    OVDBScript run("Undoing", "OVGuiCall('undo');\nOVSet('Out', OVGet('Out') + '!');", "");
    // The run answers OVErrC_ok although its second line fails. The failure of the script text is
    // kept in the script object and is read from there.
    ASSERT_EQ(run.run(&ann()), OVErrC_ok);
    // The undo reloaded the plan before "Prepare" added the variable: the
    // script went on with the reloaded object of its id, not the freed one.
    EXPECT_EQ(run.getErrorLine(), 1);
    EXPECT_NE(run.getErrorText().find("Unknown variable Out"), std::string::npos);
}

TEST_F(ScriptPlan, AScriptDeletedWithItsOwnerDuringItsRunIsNotWrittenTo)
{
    // The script belongs to the person and is committed as a step of its own, so a single undo
    // removes it while it is running.
    ann().addScript(new OVDBScript("Own", "OVGuiCall('undo');\nOVGet('Missing');", ""));
    ASSERT_EQ(m_db.commitTransaction("Add script"), OVErrC_ok);
    RecordingActions actions;
    actions.m_then = [this] { m_db.undo(); };
    m_db.setActionMgr(&actions);
    // The undo reloads the plan from before the script was added, deleting
    // the running script; its failure must not be recorded in freed memory.
    OVDBScript* own = ann().getScript(0);
    // This pointer is valid only until the action's undo. After run() the test asks the person
    // found by id for its script count and does not touch the pointer again.
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(isError(own->run(&ann())));
    EXPECT_EQ(ann().getScriptCount(), 0);
}

} // namespace
} // namespace OvDbTest
