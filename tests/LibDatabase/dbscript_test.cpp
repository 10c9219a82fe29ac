// Database scripts: runs and their recorded errors, stored form, copies, and the expression cache.
#include "dbplanfixture.h"
#include "scriptfixture.h"

#include "LibDatabase/db/object/ovdbscriptcache.h"

#include <sstream>
#include <thread>

namespace OvDbTest {
namespace {

using DBScript = ScriptTest;

// Each row runs on the same entry. Error lines count from zero, so `var c = ;` on the third line
// is recorded as 2, and -1 means that no uncaught error was recorded.
TEST_F(DBScript, ARunRecordsTheUncaughtErrorLineAndText)
{
    TestEntry* node = add();
    const struct
    {
        const char* text;
        int line;
        // A part of the expected text. An empty part is found in every string, so the rows without
        // an error rely on the separate check that the text is empty.
        const char* errorPart;
    } cases[] = {
        { "", -1, "" },
        { "var a = 1;\nvar b = 2;\nvar c = ;", 2, "SyntaxError" },
        { "var a = 1;\n\nOVGet('Missing');", 2, "Unknown variable Missing" },
        { "try { OVGet('Missing'); } catch (e) {}", -1, "" },
        { "throw 'own';", 0, "own" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OVDBScript run = runText(*node, c.text);
        EXPECT_EQ(run.getErrorLine(), c.line);
        EXPECT_NE(run.getErrorText().find(c.errorPart), std::string::npos);
        // Line and text must agree: the text is empty exactly when the line is negative.
        EXPECT_EQ(run.getErrorText().empty(), c.line < 0);
    }
}

// The script throws while Later is missing and succeeds once the entry has it, so one stored
// script passes through both states.
TEST_F(DBScript, ACleanRunClearsTheErrorAndACopyKeepsIt)
{
    TestEntry* node = add();
    OVDBScript& stored = script(*node, "fix", "OVGet('Later');");
    // run() returns OVErrC_ok even though the script throws; the failure shows only in the
    // recorded line and text.
    ASSERT_EQ(stored.run(node), OVErrC_ok);
    ASSERT_EQ(stored.getErrorLine(), 0);

    // Copied while the error is present, so that the clean run further down can show that the copy
    // has an error state of its own.
    OVDBScript copy(stored);
    EXPECT_EQ(copy.getErrorText(), stored.getErrorText());
    OVDBScript assigned;
    assigned = stored;
    EXPECT_EQ(assigned.getErrorLine(), 0);

    node->addVariable(new OVVariable("Later", "x", true));
    ASSERT_EQ(stored.run(node), OVErrC_ok);
    EXPECT_EQ(stored.getErrorLine(), -1);
    EXPECT_EQ(stored.getErrorText(), "");
    EXPECT_EQ(copy.getErrorLine(), 0);
}

// The quotes in the name and the line break in the script must survive writing and reading back.
TEST_F(DBScript, TheStoredFormKeepsTheTextsButNoError)
{
    OVDBScript original("Name \"1\"", "var a = 1;\nOVGet('x');", "Ctrl+K");
    TestEntry node;
    node.addVariable(new OVVariable("Out", "", true));
    ASSERT_EQ(original.run(&node), OVErrC_ok);
    // Without a recorded error here, the checks that the read script has none would prove nothing.
    ASSERT_FALSE(original.getErrorText().empty());

    const std::string text = textOf(original);
    EXPECT_NE(text.find("!name!"), std::string::npos);
    const auto back = readAs<OVDBScript>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), original.getName());
    EXPECT_EQ(back->getScript(), original.getScript());
    EXPECT_EQ(back->getShortcut(), "Ctrl+K");
    EXPECT_EQ(back->getErrorLine(), -1);
    EXPECT_EQ(back->getErrorText(), "");
}

TEST_F(DBScript, TheCreatorRefusesAnotherClass)
{
    OVVariable other("x");
    OVObject* created = nullptr;
    // The creator raises the error before it sets the result, so created keeps its null.
    const Raised raised = catchRaised([&] { OVDBScript::create(&created, &other); });
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to OVDBScript failed.");
}

TEST_F(DBScript, AScriptThatNeverEndsIsStoppedAndRecorded)
{
    OVScriptEvaluation::setBudgets(200, 200);
    TestEntry* node = add();
    const OVDBScript run = runText(*node, "var i = 0;\nwhile (true) { try { i++; } catch (e) {} }");
    EXPECT_EQ(run.getErrorLine(), 1);
    EXPECT_NE(run.getErrorText().find("stopped"), std::string::npos);
    // The next run has its full budget again.
    EXPECT_EQ(runText(*node, "OVSet('Out', 'done');").getErrorText(), "");
    EXPECT_EQ(out(*node), "done");
}

// The script belongs to the spec but runs on the entry handed to run(): Out changes on the entry,
// and the spec itself gains no variable of that name.
TEST_F(DBScript, AScriptFoundThroughItsSpecRunsOnTheObject)
{
    auto* spec = new OVObjectSpec("Kind");
    spec->addVarSpec(new OVVarSpec("Out"));
    ASSERT_EQ(db.addObjectSpec(spec), OVErrC_ok);
    script(*spec, "mark", "OVSet('Out', 'marked');");
    TestEntry* node = add();
    node->setLinks(nullptr, &db);
    ASSERT_EQ(node->applyObjectSpec(*spec), OVErrC_ok);

    OVDBScript* found = node->findScript("mark");
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->run(node), OVErrC_ok);
    EXPECT_EQ(out(*node), "marked");
    EXPECT_EQ(spec->findVariable("Out", false), nullptr);
}

using ScriptOpen = PlanTest;

// One database writes the plan and closes, then a second one opens the file, so the values checked
// are those found after a reopen.
TEST_F(ScriptOpen, APlanWhoseStoredValueNeverEndsOpensAndTheValueReadsAsFailed)
{
    // Set before the plan is made, so the limit covers the evaluations while it is built as well
    // as those of the open.
    OVScriptEvaluation::setBudgets(0, 200);
    // A failed expression reads as its own text, so this string is both the input and the expected
    // value. It has no double quotes, as it is placed inside eval("...") below.
    const std::string hang = "$=((function(){ while (true) {} })())";
    const std::string file = path("plan.ovp");
    int id = -1;
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        auto* spec = new OVObjectSpec("Hanging");
        spec->setText("$<Hang> = eval(\"" + hang + "\");\n$<Fine> = eval(\"$=(6*7)\");\n");
        ASSERT_EQ(db.addObjectSpec(spec), OVErrC_ok);
        auto* user = new OVDBUser;
        ASSERT_EQ(db.addObject(user, nullptr, "", "", spec->getId(), "Add user"), OVErrC_ok);
        // Kept outside the block to find the same user again after the reopen.
        id = user->getId();
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, file), OVErrC_ok);
    const OVDBObject* user = db.getObject(id);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->findVariable("Hang"), nullptr);
    EXPECT_EQ(user->findVariable("Hang")->getValue(), hang);
    // The endless neighbour does not keep this value from being calculated.
    EXPECT_EQ(user->findVariable("Fine")->getValue(), "42");
    db.close();
    // The budgets are static and outlast the test, so they are put back for the tests that follow.
    OVScriptEvaluation::setBudgets(0, 0);
}

// --- Expression cache ---------------------------------------------------------

TEST(DBScriptCache, AnUnchangedSlotIsNotEvaluatedAgain)
{
    OVDBScriptCache cache;
    // The count is shared by all caches, so only differences from this start mean anything.
    const long long before = OVDBScriptCache::evaluationCount();
    EXPECT_EQ(cache.evaluate("1+1", 0), "2");
    EXPECT_EQ(cache.evaluate("1+1", 0), "2");
    EXPECT_EQ(OVDBScriptCache::evaluationCount() - before, 1);

    // A slot remembers just its last expression. Going from 1+1 to 2+2, back and forth again
    // evaluates three times, which with the first evaluation makes 4.
    EXPECT_EQ(cache.evaluate("2+2", 0), "4");
    EXPECT_EQ(cache.evaluate("1+1", 0), "2");
    EXPECT_EQ(cache.evaluate("2+2", 0), "4");
    EXPECT_EQ(OVDBScriptCache::evaluationCount() - before, 4);

    // A copy starts with the same slots.
    OVDBScriptCache copy(cache);
    // Slot 0 last held 2+2, so the copy answers from it and the count stays at 4.
    EXPECT_EQ(copy.evaluate("2+2", 0), "4");
    EXPECT_EQ(OVDBScriptCache::evaluationCount() - before, 4);
}

TEST(DBScriptCache, NewSlotsAreEmptyAndFailuresYieldTheirOwnText)
{
    OVDBScriptCache cache;
    const long long before = OVDBScriptCache::evaluationCount();
    // Asking for slot 3 of a new cache creates it, as the dump shows, yet an empty expression
    // counts as no evaluation.
    EXPECT_EQ(cache.evaluate("", 3), "");
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    std::ostringstream dump;
    cache.dump(dump, 0);
    EXPECT_NE(dump.str().find("cache[3]"), std::string::npos);

    // A syntax error gives back the expression itself. The next two lines show that an expression
    // works with or without the $=( ) form.
    EXPECT_EQ(cache.evaluate("(", 0), "(");
    EXPECT_EQ(cache.evaluate("$=(2*3)", 1), "6");
    EXPECT_EQ(cache.evaluate("'a' + 'b'", 2), "ab");
}

TEST(DBScriptCache, AnExpressionThatNeverEndsFailsWithinItsBudget)
{
    OVScriptEvaluation::setBudgets(0, 150);
    OVDBScriptCache cache;
    EXPECT_EQ(
        cache.evaluate("$=(function(){ for (;;) {} })())", 0), "$=(function(){ for (;;) {} })())");
    OVScriptEvaluation::setBudgets(0, 0);
}

TEST(DBScriptCache, AWorkerThreadEvaluatesUnderItsOwnBudget)
{
    OVScriptEvaluation::setBudgets(0, 150);
    std::string endless;
    std::string plain;
    std::thread worker([&] {
        OVDBScriptCache cache;
        // The endless expression goes first, so the 42 after it shows that the thread can still
        // evaluate once one has been stopped.
        endless = cache.evaluate("$=((function(){ while (true) {} })())", 0);
        plain = cache.evaluate("$=(6*7)", 1);
    });
    // The worker writes both strings by reference; they may be read only after the join.
    worker.join();
    EXPECT_EQ(endless, "$=((function(){ while (true) {} })())");
    EXPECT_EQ(plain, "42");
    OVScriptEvaluation::setBudgets(0, 0);
}

TEST(DBScriptCache, AnEvaluationBegunWhileTheUserIsAskedStillEnds)
{
    OVScriptEvaluation::setBudgets(0, 100);
    const std::string endless = "$=((function(){ while (true) {} })())";
    {
        // The pause lasts until the end of this block, so the first evaluation begins inside it
        // and the one after the block runs without it.
        OVScriptEvaluation::Pause waitingForUser;
        EXPECT_EQ(evaluateScriptExpression(endless), endless);
    }
    EXPECT_EQ(evaluateScriptExpression(endless), endless);
    OVScriptEvaluation::setBudgets(0, 0);
}

TEST(DBScriptCache, TheDumpShowsEachSlot)
{
    OVDBScriptCache cache;
    cache.evaluate("1+1", 0);
    std::ostringstream dump;
    cache.dump(dump, 0);
    EXPECT_NE(dump.str().find("OVDBScriptCache"), std::string::npos);
    EXPECT_NE(dump.str().find("cache[0]"), std::string::npos);
    EXPECT_NE(dump.str().find("1+1 = 2"), std::string::npos);
    // The dump names its slots cache[n], not by the member's own name.
    EXPECT_EQ(dump.str().find("m_cache"), std::string::npos);
}

} // namespace
} // namespace OvDbTest
