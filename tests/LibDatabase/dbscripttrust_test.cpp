// Scripts of plans received from elsewhere: held back until the user agrees, the open's total
// time for calculations, and the memory bound of one evaluation.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibGui/base/ovscriptprompter.h"
#include "tests/common/paramstorescope.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScriptEngine>

#include <algorithm>
#include <sstream>
#include <vector>

namespace OvDbTest {
namespace {

// Answers the yes/no question as told and counts how often it was asked.
class TrustPrompter : public OVScriptPrompter
{
public:
    explicit TrustPrompter(int answer)
        : m_answer(answer)
    {
        install(this);
    }
    ~TrustPrompter() override { install(nullptr); }
    int prompt(const std::string&, const std::string& text, int, int, int) override
    {
        m_text = text;
        ++m_asked;
        return m_answer;
    }
    int m_answer;
    int m_asked = 0;
    std::string m_text;
};

class ScriptTrust : public PlanTest
{
protected:
    void TearDown() override
    {
        OVScriptEvaluation::setBudgets(0, 0);
        OVScriptEvaluation::setOpenBudget(0);
        OVScriptEvaluation::setMemoryLimit(0);
        PlanTest::TearDown();
    }

    // A plan file made elsewhere: a spec whose derived value Calc comes from
    // the expression, whose Note starts as "none", and whose script "mark"
    // sets Note to "marked"; and a user of that spec.  Derived values are
    // not stored.
    std::string receivedPlan(
        const std::string& name, const std::string& expression, bool withUser = true)
    {
        const std::string placeholder = "'placeholder'";
        std::string text;
        {
            OVDatabase sender("OmvariProject");
            EXPECT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
            auto* spec = new OVObjectSpec("Calculated");
            spec->setText("$<Calc> = eval(\"$=(" + placeholder
                + ")\");\n"
                  "$<Note> = init(\"none\");\n"
                  "@Script mark >\"OVSet('Note', 'marked');\"<;\n");
            EXPECT_EQ(sender.addObjectSpec(spec), OVErrC_ok);
            EXPECT_EQ(sender.resolveSpecInheritance(spec, nullptr), OVErrC_ok);
            if (withUser) {
                auto* user = new OVDBUser;
                EXPECT_EQ(sender.addObject(user, nullptr, "", "", spec->getId(), ""), OVErrC_ok);
                EXPECT_EQ(user->findVariable("Calc")->getValue(), "placeholder");
            }
            EXPECT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
            sender.close();
        }
        replaceAll(text, placeholder, expression);
        const std::string file = path(name);
        writeFile(file, text);
        return file;
    }

    static void replaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to), at += to.size();
    }

    static const OVObjectSpec* specNamed(OVDatabase& db, const std::string& name)
    {
        for (int i = 0; i < db.getObjectCount(); ++i) {
            const auto* spec = dynamic_cast<const OVObjectSpec*>(db.getObjectAt(i));
            if (spec && spec->getName() == name)
                return spec;
        }
        return nullptr;
    }

    static OVDBUser* theUser(OVDatabase& db)
    {
        for (int i = 0; i < db.getObjectCount(); ++i) {
            if (auto* user = dynamic_cast<OVDBUser*>(db.getObjectAt(i)))
                return user;
        }
        return nullptr;
    }

    static std::string valueOf(OVDatabase& db, const std::string& tag)
    {
        OVDBUser* user = theUser(db);
        const OVVariable* variable = user ? user->findVariable(tag) : nullptr;
        return variable ? variable->getValue() : "<none>";
    }

    // The plan trusted is opened with Yes and calculates "tame"; the changed
    // plan written over it asks again, and refused, calculates nothing.
    void expectAChangedPlanAsksAgain(
        const std::string& name, const std::string& trusted, const std::string& changed)
    {
        const std::string file = path(name);
        TrustPrompter prompter(OVPrompter::Yes);
        writeFile(file, trusted);
        {
            OVDatabase db("OmvariProject");
            ASSERT_EQ(openPlan(db, file), OVErrC_ok);
            EXPECT_EQ(prompter.m_asked, 1);
            EXPECT_EQ(valueOf(db, "Calc"), "tame");
            db.close();
        }
        writeFile(file, changed);
        prompter.m_answer = OVPrompter::No;
        const long long before = OVDBScriptCache::evaluationCount();
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 2);
        EXPECT_FALSE(db.mayRunScripts());
        EXPECT_EQ(valueOf(db, "Calc"), "");
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
        db.close();
    }
};

// Refused, nothing runs: not the join that would take gigabytes, not a
// script; the derived value shows what was stored (nothing) and the plan is
// otherwise usable.  The question is asked once in a run.
TEST_F(ScriptTrust, AReceivedPlanRunsNothingWhenTheUserRefuses)
{
    const std::string file = receivedPlan("join.ovp", "new Array(3e8).join('ab')");
    TrustPrompter prompter(OVPrompter::No);
    const long long before = OVDBScriptCache::evaluationCount();
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, file), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    EXPECT_NE(prompter.m_text.find(file), std::string::npos);
    EXPECT_FALSE(db.mayRunScripts());
    EXPECT_EQ(valueOf(db, "Calc"), "");
    EXPECT_EQ(valueOf(db, "Note"), "none");

    OVDBUser* user = theUser(db);
    ASSERT_NE(user, nullptr);
    OVDBScript* mark = user->findScript("mark");
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->run(user), OVErrC_ok);
    EXPECT_EQ(valueOf(db, "Note"), "none");
    ASSERT_EQ(db.recalculate(), OVErrC_ok);
    EXPECT_EQ(valueOf(db, "Calc"), "");
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);

    EXPECT_GT(addUser(db, "Ann", "Add Ann"), 0);
    EXPECT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(db.close(), OVErrC_ok);

    OVDatabase again("OmvariProject");
    ASSERT_EQ(openPlan(again, file), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    again.close();
}

// Agreed once, the held-back values are calculated at once and the plan is
// trusted from then on; a plan that asks for nothing to run asks nothing.
TEST_F(ScriptTrust, AReceivedPlanRunsItsScriptsOnceTheUserAgrees)
{
    const std::string file = receivedPlan("calc.ovp", "6*7");
    TrustPrompter prompter(OVPrompter::Yes);
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 1);
        EXPECT_EQ(valueOf(db, "Calc"), "42");
        OVDBUser* user = theUser(db);
        ASSERT_EQ(user->findScript("mark")->run(user), OVErrC_ok);
        EXPECT_EQ(valueOf(db, "Note"), "marked");
        db.close();
    }
    OVDatabase again("OmvariProject");
    ASSERT_EQ(openPlan(again, file), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    again.close();

    // A plan made here from a trusted template is trusted; from another, it asks.
    OVDatabase fromTemplate("OmvariProject");
    ASSERT_EQ(fromTemplate.openWritable(path("new.ovp"), true, file, false, false, false, "", true),
        OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    EXPECT_EQ(valueOf(fromTemplate, "Calc"), "42");
    fromTemplate.close();
    OVDatabase fromReceived("OmvariProject");
    const std::string received = receivedPlan("received template.ovp", "6*7");
    ASSERT_EQ(
        fromReceived.openWritable(path("other.ovp"), true, received, false, false, false, "", true),
        OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 2);
    fromReceived.close();

    OVDatabase plain("OmvariProject");
    const std::string names = makePlan("plain.ovp", { "Ann" });
    writeFile(path("plain copy.ovp"), readFile(names));
    ASSERT_EQ(openPlan(plain, path("plain copy.ovp")), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 2);
    EXPECT_TRUE(plain.mayRunScripts());
    plain.close();
}

// Twenty values whose expressions never end: the open spends its total on
// them, leaves the rest failed without evaluating them, and says so once.
TEST_F(ScriptTrust, NeverEndingExpressionsOpenWithinTheOpensTotal)
{
    const std::string file = path("endless.ovp");
    {
        OVScriptEvaluation::setBudgets(0, 5);
        OVDatabase db("OmvariProject");
        ASSERT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        auto* spec = new OVObjectSpec("Endless");
        spec->setText("$<Hang> = eval(\"$=((function(){ while (true) {} })())\");\n");
        ASSERT_EQ(db.addObjectSpec(spec), OVErrC_ok);
        for (int i = 0; i < 20; ++i) {
            auto* user = new OVDBUser;
            ASSERT_EQ(db.addObject(user, nullptr, "", "", spec->getId(), ""), OVErrC_ok);
        }
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        db.close();
    }
    OVScriptEvaluation::setBudgets(0, 1000);
    OVScriptEvaluation::setOpenBudget(1500);
    const long long before = OVDBScriptCache::evaluationCount();
    QElapsedTimer clock;
    clock.start();
    OVDatabase db("OmvariProject");
    Raised said = catchRaised([&] { EXPECT_EQ(openPlan(db, file), OVErrC_ok); });
    EXPECT_LT(clock.elapsed(), 120000) << "only a script that was never stopped takes this long";
    EXPECT_LE(OVDBScriptCache::evaluationCount() - before, 2);
    EXPECT_NE(said.details.find("stopped its calculations after 1.5 seconds"), std::string::npos);
    for (int i = 0; i < db.getObjectCount(); ++i) {
        if (const auto* user = dynamic_cast<const OVDBUser*>(db.getObjectAt(i))) {
            EXPECT_EQ(
                user->findVariable("Hang")->getValue(), "$=((function(){ while (true) {} })())");
        }
    }
    db.close();
}

// A loop that keeps taking memory is stopped at the limit, long before its time runs out.
TEST_F(ScriptTrust, AnEvaluationThatKeepsTakingMemoryIsStopped)
{
    OVScriptEvaluation::setMemoryLimit(64LL << 20);
    QScriptEngine engine;
    OVScriptEvaluation evaluation(engine, 60000);
    evaluation.evaluate("var kept = []; for (;;) kept.push(new Array(20000).join('x'));");
    EXPECT_TRUE(evaluation.wasStopped());
    EXPECT_TRUE(evaluation.wasStoppedForMemory());
}

// A spec whose expression no object uses yet still makes the plan ask; refused,
// the user's first object of that spec runs nothing, nor does an object
// outside any plan that takes the spec.
TEST_F(ScriptTrust, AnExpressionNoObjectUsesYetIsAskedFor)
{
    const std::string file
        = receivedPlan("unused.ovp", "new Array(3e8).join('ab')", /*withUser=*/false);
    TrustPrompter prompter(OVPrompter::No);
    const long long before = OVDBScriptCache::evaluationCount();
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, file), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    EXPECT_FALSE(db.mayRunScripts());
    const OVObjectSpec* spec = specNamed(db, "Calculated");
    ASSERT_NE(spec, nullptr);
    auto* user = new OVDBUser;
    ASSERT_EQ(db.addObject(user, nullptr, "", "", spec->getId(), ""), OVErrC_ok);
    OVDBUser loose;
    ASSERT_EQ(loose.applyObjectSpec(*spec), OVErrC_ok);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    db.close();
}

// Trust holds for the content trusted: the program's own saves keep it, a
// change made elsewhere asks again, and so does a Replace by a received plan.
TEST_F(ScriptTrust, TrustHoldsForTheContentTrusted)
{
    const std::string file = receivedPlan("trusted.ovp", "6*7");
    TrustPrompter prompter(OVPrompter::Yes);
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 1);
        auto* spec = new OVObjectSpec("Own");
        spec->setText("$<Twice> = eval(\"$=(2*21)\");\n");
        ASSERT_EQ(db.addObjectSpec(spec), OVErrC_ok);
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        db.close();
    }
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 1);
        EXPECT_TRUE(db.mayRunScripts());
        db.close();
    }

    // The sender rewrites the plan: asked again, and refused nothing runs.
    std::string text = readFile(file);
    replaceAll(text, "6*7", "new Array(3e8).join('ab')");
    writeFile(file, text);
    prompter.m_answer = OVPrompter::No;
    const long long before = OVDBScriptCache::evaluationCount();
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 2);
        EXPECT_FALSE(db.mayRunScripts());
        ASSERT_EQ(db.recalculate(), OVErrC_ok);
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
        db.close();
    }

    // Replacing a plan made here by a received one asks for its content.
    const std::string own = makePlan("own.ovp", { "Ann" });
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, own), OVErrC_ok);
    EXPECT_TRUE(db.mayRunScripts());
    ASSERT_EQ(db.replaceWithFile(text), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 3);
    // The plan is the user's own; what replaced it came from elsewhere.
    EXPECT_EQ(prompter.m_text.find(own + " was not created"), std::string::npos);
    EXPECT_NE(prompter.m_text.find(own + " was replaced by a plan not created on this computer."),
        std::string::npos);
    EXPECT_FALSE(db.mayRunScripts());
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    db.close();
}

// Imported content is received content: the question is asked once, for the
// plan that takes it in, and refused nothing of it runs.
TEST_F(ScriptTrust, ImportedScriptsAreAskedFor)
{
    const std::string received = receivedPlan("import.ovp", "new Array(3e8).join('ab')");
    TrustPrompter prompter(OVPrompter::No);
    const long long before = OVDBScriptCache::evaluationCount();
    for (const bool fromText : { false, true }) {
        SCOPED_TRACE(fromText ? "from text" : "from file");
        const int asked = prompter.m_asked;
        const std::string own = makePlan(fromText ? "own text.ovp" : "own file.ovp", { "Ann" });
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, own), OVErrC_ok);
        EXPECT_TRUE(db.mayRunScripts());
        const std::string text = readFile(received);
        ASSERT_EQ(fromText ? db.importDatabase("", &text) : db.importDatabase(received, nullptr),
            OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, asked + 1);
        EXPECT_NE(prompter.m_text.find(fromText ? "imported" : received), std::string::npos);
        EXPECT_FALSE(db.mayRunScripts());
        ASSERT_EQ(db.recalculate(), OVErrC_ok);
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
        db.close();
    }

    // Plain content brings nothing that runs: nothing is asked.
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, makePlan("own plain.ovp", { "Ann" })), OVErrC_ok);
    const int asked = prompter.m_asked;
    ASSERT_EQ(db.importDatabase(makePlan("plain.ovp", { "Bob" }), nullptr), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, asked);
    EXPECT_TRUE(db.mayRunScripts());
    db.close();
}

// Which spec an object follows is part of what runs on it: the same plan
// with one entry switched to another spec of the plan, and nothing else
// changed, asks again, and refused, the other spec's value is not calculated.
TEST_F(ScriptTrust, AnObjectSwitchedToAnotherSpecAsksAgain)
{
    std::string texts[2];
    {
        OVDatabase sender("OmvariProject");
        ASSERT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        int specIds[2] = {};
        const char* const values[2] = { "'tame'", "6*7" };
        for (int i = 0; i < 2; ++i) {
            auto* spec = new OVObjectSpec(i == 0 ? "Tame" : "Wild");
            spec->setText("$<Calc> = eval(\"$=(" + std::string(values[i]) + ")\");\n");
            ASSERT_EQ(sender.addObjectSpec(spec), OVErrC_ok);
            ASSERT_EQ(sender.resolveSpecInheritance(spec, nullptr), OVErrC_ok);
            specIds[i] = spec->getId();
        }
        auto* user = new OVDBUser;
        ASSERT_EQ(sender.addObject(user, nullptr, "", "", specIds[0], ""), OVErrC_ok);
        ASSERT_EQ(sender.exportDatabase("", &texts[0], false), OVErrC_ok);
        texts[1] = texts[0];
        replaceAll(texts[1], "!D+O!" + std::to_string(specIds[0]) + "\n",
            "!D+O!" + std::to_string(specIds[1]) + "\n");
        sender.close();
    }
    ASSERT_NE(texts[1], texts[0]);
    expectAChangedPlanAsksAgain("switched.ovp", texts[0], texts[1]);
}

// What a spec inherits is found by name: the same plan with the names of
// two specs swapped, where a third inherits one of them by name, runs the
// other's expression on that third spec's entry.  It asks again, and
// refused, the other value is not calculated.
TEST_F(ScriptTrust, SpecsSwappedByNameAskAgain)
{
    const auto plan = [](bool swapped) {
        OVDatabase sender("OmvariProject");
        EXPECT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        const char* const names[2] = { "Tame", "Wild" };
        const char* const values[2] = { "'tame'", "6*7" };
        for (int i = 0; i < 2; ++i) {
            auto* spec = new OVObjectSpec(names[swapped ? 1 - i : i]);
            spec->setText("$<Calc> = eval(\"$=(" + std::string(values[i]) + ")\");\n");
            EXPECT_EQ(sender.addObjectSpec(spec), OVErrC_ok);
        }
        auto* derived = new OVObjectSpec("Derived");
        derived->setText("inherits Tame;\n");
        EXPECT_EQ(sender.addObjectSpec(derived), OVErrC_ok);
        EXPECT_EQ(sender.resolveAllSpecs(false), OVErrC_ok);
        auto* user = new OVDBUser;
        EXPECT_EQ(sender.addObject(user, nullptr, "", "", derived->getId(), ""), OVErrC_ok);
        std::string text;
        EXPECT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
        sender.close();
        return text;
    };
    expectAChangedPlanAsksAgain("swapped.ovp", plan(false), plan(true));
}

// The global scripts, on the database's own part, are the plan's as much as
// an entry's: a plan whose only script is global asks, and so does a change
// to such a script's body or shortcut, or a Replace that brings one in.
TEST_F(ScriptTrust, GlobalScriptsAreAskedFor)
{
    const std::string file = path("global.ovp");
    const auto globalOnlyPlan = [](const std::string& body, const std::string& shortcut) {
        OVDatabase sender("OmvariProject");
        EXPECT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        EXPECT_EQ(sender.addScript(new OVDBScript("Tidy", body, shortcut)), OVErrC_ok);
        std::string text;
        EXPECT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
        sender.close();
        return text;
    };
    TrustPrompter prompter(OVPrompter::Yes);
    const struct
    {
        const char* body;
        const char* shortcut;
        bool asks;
    } versions[] = {
        { "OVSet('Title', 'tidied');", "", true },
        { "OVSet('Title', 'tidied');", "", false },
        { "OVSet('Title', 'taken');", "", true },
        { "OVSet('Title', 'taken');", "Ctrl+S", true },
        { "OVSet('Title', 'taken');", "Ctrl+S", false },
    };
    for (const auto& version : versions) {
        SCOPED_TRACE(std::string(version.body) + " " + version.shortcut);
        writeFile(file, globalOnlyPlan(version.body, version.shortcut));
        const int asked = prompter.m_asked;
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked - asked, version.asks ? 1 : 0);
        db.close();
    }

    const std::string own = makePlan("own.ovp", { "Ann" });
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, own), OVErrC_ok);
    prompter.m_answer = OVPrompter::No;
    const int asked = prompter.m_asked;
    ASSERT_EQ(db.replaceWithFile(globalOnlyPlan("OVSet('Title', 'replaced');", "")), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, asked + 1);
    EXPECT_FALSE(db.mayRunScripts());
    db.close();
}

// The digest a plan was trusted for before the digest was combined from
// records: every object's trust text hashed in order of id, as read.
std::string formerDigestOf(const std::string& file)
{
    OVDatabase db("OmvariProject");
    std::istringstream in(readFile(file));
    EXPECT_EQ(db.readDatabaseStream(in, false, false), OVErrC_ok);
    std::vector<const OVDBObject*> objects;
    for (int i = 1; i < db.getObjectCount(); ++i)
        objects.push_back(db.getObjectAt(i));
    std::sort(objects.begin(), objects.end(),
        [](const OVDBObject* a, const OVDBObject* b) { return a->getId() < b->getId(); });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::string text;
    db.getObjectAt(0)->appendScriptBearingText(text);
    std::string record;
    if (!text.empty())
        OVDBObject::appendTrustField(record, 'b', text);
    for (const OVDBObject* object : objects) {
        text.clear();
        object->appendScriptBearingText(text);
        if (text.empty())
            continue;
        OVDBObject::appendTrustField(record, 'i', std::to_string(object->getId()));
        OVDBObject::appendTrustField(record, 'e', text);
    }
    hash.addData(record.data(), static_cast<int>(record.size()));
    return hash.result().toHex().toStdString();
}

// A plan trusted for the digest of its content as it was made before stays
// trusted without a question, and is held by the digest made now from then
// on; a former digest of other content is no trust.
TEST_F(ScriptTrust, APlanTrustedForTheFormerDigestStaysTrusted)
{
    const ParamStoreScope settings(path("settings.ini"));
    const std::string file = receivedPlan("former.ovp", "6*7");
    const std::string rewritten = receivedPlan("former rewritten.ovp", "6*8");
    const std::string former = formerDigestOf(file);
    OVParam::instance()->setSystemValue("TrustedPlanContents",
        OVSettingList::pathKey(file) + "|" + former + "|" + OVSettingList::pathKey(rewritten) + "|"
            + former);
    TrustPrompter prompter(OVPrompter::No);
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "second open");
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(prompter.m_asked, 0);
        EXPECT_TRUE(db.mayRunScripts());
        EXPECT_EQ(valueOf(db, "Calc"), "42");
        db.close();
    }
    EXPECT_NE(OVParam::instance()
                  ->systemValue("TrustedPlanContents")
                  .find(OVSettingList::pathKey(file) + "|c:"),
        std::string::npos);

    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, rewritten), OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 1);
    EXPECT_FALSE(db.mayRunScripts());
    db.close();
}

// An expansion follows a chain of values as far as its bound of references;
// the trust text takes the values of every parent of each holder, so a chain
// on a deep entry reaches the same bound in fewer links.  Up to the bound a
// change at the chain's far end asks again; past it the plan is asked about
// at every open, never trusted for values the trust text did not take.
TEST_F(ScriptTrust, AChainOfValuesPastTheTrustBoundIsNeverTrustedUnseen)
{
    // Each reference from the deepest entry takes depth values: its own and
    // its parents'.  Calc's own reference is one more than the links.
    constexpr int depth = 100;
    constexpr int linksAtBound = OVDBObject::MaxReferences / depth - 1;
    const auto chainPlan = [&](int links, const std::string& farEnd) {
        EntryPlan sender("OmvariProject");
        EXPECT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        auto* spec = new OVObjectSpec("Chained");
        spec->setText("$<Calc> = eval(\"$=(1)$<V0>\");\n");
        EXPECT_EQ(sender.addObjectSpec(spec), OVErrC_ok);
        EXPECT_EQ(sender.resolveSpecInheritance(spec, nullptr), OVErrC_ok);
        OVDBObject* parent = nullptr;
        for (int level = 0; level < depth; ++level) {
            auto* entry = new TestEntry;
            EXPECT_EQ(sender.addObject(entry, parent, parent ? "E" : "", "",
                          level == depth - 1 ? spec->getId() : -1, ""),
                OVErrC_ok);
            parent = entry;
        }
        for (int link = 0; link < links; ++link) {
            const std::string value
                = link + 1 < links ? "$<V" + std::to_string(link + 1) + ">" : farEnd;
            parent->addVariable(new OVVariable("V" + std::to_string(link), value, true));
        }
        std::string text;
        EXPECT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
        sender.close();
        return text;
    };
    const auto calcOfDeepest = [](OVDatabase& db) {
        for (int i = 0; i < db.getObjectCount(); ++i) {
            const OVDBObject* object = db.getObjectAt(i);
            const OVVariable* calc = object ? object->findVariable("Calc") : nullptr;
            if (calc && dynamic_cast<const TestEntry*>(object))
                return calc->getValue();
        }
        return std::string("<none>");
    };
    TrustPrompter prompter(OVPrompter::Yes);
    for (const int links : { linksAtBound, linksAtBound + 1 }) {
        const bool past = links > linksAtBound;
        SCOPED_TRACE(past ? "past the bound" : "at the bound");
        const std::string file = path(past ? "past.ovp" : "at.ovp");
        const struct
        {
            const char* farEnd;
            bool asks;
        } versions[] = { { "far-1", true }, { "far-1", past }, { "far-2", true } };
        for (const auto& version : versions) {
            SCOPED_TRACE(version.farEnd);
            writeFile(file, chainPlan(links, version.farEnd));
            const int asked = prompter.m_asked;
            EntryPlan db("OmvariProject");
            ASSERT_EQ(openPlan(db, file), OVErrC_ok);
            EXPECT_EQ(prompter.m_asked - asked, version.asks ? 1 : 0);
            // The expansion reached the far end: what it read was asked for.
            EXPECT_EQ(calcOfDeepest(db), std::string("1") + version.farEnd);
            db.close();
        }
    }
}

} // namespace
} // namespace OvDbTest
