// Object variables: reference and expression expansion, updates in dependency order, auto
// counters, spec application and script lookup.
#include "scriptfixture.h"

#include "LibCore/base/ovclock.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDate/zonescope.h"

#include <functional>
#include <map>
#include <memory>

namespace OvDbTest {
namespace {

class ObjectVariables : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        object.addVariable(new OVVariable("Cost", "12", true));
        object.addVariable(new OVVariable("Name", "ada", true));
        object.addVariable(new OVVariable("Draft", "", false));
    }

    TestEntry object;
};

TEST_F(ObjectVariables, TextsExpandAsReferencesAndExpressionsSay)
{
    const struct
    {
        const char* before;
        const char* after;
        int status;
    } cases[] = {
        { "plain words", "plain words", OVErrC_okFinished },
        { "$<Cost>", "12", OVErrC_okFinished },
        { "$<Draft> and $=(1+2)", "$<Draft> and $=(1+2)", OVErrC_okNotFinished },
        { "$<%UName>", "ADA", OVErrC_okFinished },
        { "$<^%lName>", "$<^%lName>", OVErrC_okNotFinished },
        { "$<%u>", "$<%u>", OVErrC_okNotFinished },
        { "$<^Cost>", "$<^Cost>", OVErrC_okNotFinished },
        { "a $<Cost", "a 12", OVErrC_okFinished },
        { "Total $=(1+2) units", "Total 3 units", OVErrC_okFinished },
        { "$=((1+2)*3)", "9", OVErrC_okFinished },
        { "$=(2*$<Cost>) and $=('x')", "24 and x", OVErrC_okFinished },
        { "$=(( bad $=(1)", "$=(( bad $=(1)", OVErrC_okFinished },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        EXPECT_EQ(object.evaluateVariable(text, false, nullptr), c.status);
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(ObjectVariables, ReferencesClimbToParents)
{
    TestEntry child;
    child.addVariable(new OVVariable("Name", "bob", true));
    child.setLinks(&object, nullptr);
    std::string text = "$<Name>/$<^Name>/$<Cost>/$<^^Cost>";
    EXPECT_EQ(child.evaluateVariable(text, false, nullptr), OVErrC_okNotFinished);
    EXPECT_EQ(text, "bob/ada/12/$<^^Cost>");
}

// What a reference found above an object is kept for the next reference of
// the same tag; a variable added or removed above, a parent changed or a
// parent gone is found at the next expansion.
TEST_F(ObjectVariables, ReferencesFindWhatChangedAboveSinceTheLastExpansion)
{
    auto middle = std::make_unique<TestEntry>();
    middle->setLinks(&object, nullptr);
    TestEntry leaf;
    leaf.setLinks(middle.get(), nullptr);
    TestEntry other;
    other.addVariable(new OVVariable("Stage", "other", true));
    const auto expanded = [&leaf] {
        std::string text = "$<Stage>/$<Name>";
        leaf.expandReferences(text, false);
        return text;
    };
    const struct
    {
        const char* change;
        std::function<void()> make;
        const char* expected;
    } steps[] = {
        { "none yet", [] {}, "$<Stage>/ada" },
        { "a variable added on the top",
            [&] { object.addVariable(new OVVariable("Stage", "top", true)); }, "top/ada" },
        { "a nearer one added",
            [&] { middle->addVariable(new OVVariable("Stage", "middle", true)); }, "middle/ada" },
        { "the nearer one removed",
            [&] { middle->removeVariable(middle->findVariableIndex("Stage")); }, "top/ada" },
        { "another parent", [&] { leaf.setLinks(&other, nullptr); }, "other/$<Name>" },
        { "back under a parent that goes", [&] { leaf.setLinks(middle.get(), nullptr); },
            "top/ada" },
        { "the parent gone",
            [&] {
                middle.reset();
                leaf.setLinks(nullptr, nullptr);
            },
            "$<Stage>/$<Name>" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        EXPECT_EQ(expanded(), step.expected);
        EXPECT_EQ(expanded(), step.expected);
    }
}

// A variable met again inside its own value stays as written: each is
// expanded once, whatever its value makes of it.
TEST_F(ObjectVariables, AVariableThatRefersToItselfIsExpandedOnce)
{
    object.addVariable(new OVVariable("Self", "$<Self>x", true));
    object.addVariable(new OVVariable("Big", std::string(1000, 'y') + "$<Big>", true));
    object.addVariable(new OVVariable("Pair", "<$<Self>|$<Pair>>", true));
    const struct
    {
        const char* before;
        std::string after;
    } cases[] = {
        { "$<Self>", "$<Self>x" },
        { "$<Self>$<Self>", "$<Self>x$<Self>x" },
        { "$<Big>", std::string(1000, 'y') + "$<Big>" },
        { "$<Pair>", "<$<Self>x|$<Pair>>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        EXPECT_EQ(object.evaluateVariable(text, false, nullptr), OVErrC_okFinished);
        EXPECT_EQ(text, c.after);
    }
}

// The inputs a fuzzing run found slow: many unclosed references before one
// to a self-referring variable, and values that each refer twice to the
// next, doubling at every level.  One call takes a bounded number of steps,
// its values' own expansions included, and the text stays within its bound.
TEST_F(ObjectVariables, OneExpansionTakesABoundedNumberOfSteps)
{
    object.addVariable(new OVVariable("Self", "$<Self>x", true));
    std::string unclosed;
    for (int i = 0; i < 20000; ++i)
        unclosed += "$<Self;";
    unclosed += "$<Self>";
    std::string text = unclosed;
    long long before = OVDBObject::expansionStepCount();
    EXPECT_EQ(object.evaluateVariable(text, false, nullptr), OVErrC_okNotFinished);
    EXPECT_LE(OVDBObject::expansionStepCount() - before, 10000);
    EXPECT_EQ(text, unclosed);

    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        object.addVariable(new OVVariable("L" + std::to_string(i),
            "$<L" + std::to_string(i + 1) + ">$<L" + std::to_string(i + 1) + ">", true));
    object.addVariable(new OVVariable("L" + std::to_string(levels), "ab", true));
    text = "$<L0>";
    before = OVDBObject::expansionStepCount();
    EXPECT_EQ(object.evaluateVariable(text, false, nullptr), OVErrC_okNotFinished);
    EXPECT_LE(OVDBObject::expansionStepCount() - before, 10000);
    EXPECT_LE(text.size(), std::size_t(1) << 20);
}

// A value reaches a "$=(" part as one value: in code a number as a number
// and any other text as a quoted string; inside a string, a comment or a
// regular expression as its characters.  Whatever it holds, exactly one
// evaluation is made and it reads the value as data.
TEST_F(ObjectVariables, ValuesReachExpressionsAsLiterals)
{
    const struct
    {
        const char* value;
        const char* text;
        const char* after;
    } cases[] = {
        { "8", "$=($<V> * 10)", "80" },
        { "007", "$=($<V> * 10)", "70" },
        { "-2.5e1", "$=($<V> + 1)", "-24" },
        { "ada", "$=('$<V>'.toUpperCase())", "ADA" },
        { "it's \\ \"", "$=(\"[$<V>]\")", "[it's \\ \"]" },
        { "ab", "$=($<V>.length)", "2" },
        { "(function(){ while (true) {} })()", "$=($<V>.length)", "33" },
        { "new Array(3e8).join('ab')", "$=($<V>.length)", "25" },
        { "1); throw 1; (", "$=(String($<V>))", "1); throw 1; (" },
        { "'+(function(){ throw 1 })()+'", "$=('$<V>')", "'+(function(){ throw 1 })()+'" },
        { "\"+(function(){ throw 1 })()+\"", "$=(\"$<V>\")", "\"+(function(){ throw 1 })()+\"" },
        { "*/ throw 1; /*", "$=(1 /* $<V> */)", "1" },
        { "x\n throw 1; //", "$=(2 // $<V>\n)", "2" },
        { "a/ + (function(){ throw 1 })() + /", "$=(/$<V>/.test('a'))", "false" },
        { "a\nb\xe2\x80\xa8"
          "c",
            "$=($<V>.length)", "5" },
        { "x", "$=(6 / $<V> / 2)", "NaN" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" with ") + c.value);
        TestEntry node;
        node.addVariable(new OVVariable("V", c.value, true));
        std::string text = c.text;
        const long long before = OVDBScriptCache::evaluationCount();
        EXPECT_EQ(node.evaluateVariable(text, false, nullptr), OVErrC_okFinished);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
    }

    // Outside a "$=(" part a value is text, never a part of its own.
    TestEntry node;
    node.addVariable(new OVVariable("V", "$=((function(){ while (true) {} })())", true));
    std::string text = "value: $<V>";
    const long long before = OVDBScriptCache::evaluationCount();
    EXPECT_EQ(node.evaluateVariable(text, false, nullptr), OVErrC_okFinished);
    EXPECT_EQ(text, "value: $=((function(){ while (true) {} })())");
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
}

TEST_F(ObjectVariables, AutoCountersHandOutTheirNumberWhenAdvanced)
{
    const struct
    {
        const char* value;
        bool advance;
        const char* handed;
        const char* stored;
    } cases[] = {
        { "0009", true, "0009", "0010" },
        { "0009", false, "0009", "0009" },
        { "99", true, "99", "100" },
        { "", true, "", "1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TestEntry node;
        OVVariable* counter = node.addVariable(new OVVariable("No", c.value, true));
        counter->setAuto(true);
        EXPECT_EQ(node.getVariableText("No", false, c.advance), c.handed);
        EXPECT_EQ(counter->getValue(), c.stored);
    }
    EXPECT_EQ(object.getVariableText("Nothing", true, false), "$<Nothing>");
}

TEST_F(ObjectVariables, UpdatesFinishDependenciesInLaterSweeps)
{
    TestEntry node;
    OVVariable* a = node.addVariable(new OVVariable("A"));
    a->setSpec("$<B>+1");
    a->setDerived(true);
    OVVariable* b = node.addVariable(new OVVariable("B"));
    b->setSpec("$=(2)");
    b->setDerived(true);
    OVVariable* loop = node.addVariable(new OVVariable("Loop"));
    loop->setSpec("$<Loop>!");
    loop->setDerived(true);

    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(b->getValue(), "2");
    EXPECT_EQ(a->getValue(), "2+1");
    EXPECT_TRUE(a->isInitialised());
    EXPECT_FALSE(loop->isInitialised());
    EXPECT_EQ(loop->getValue(), "$<Loop>!");
}

TEST_F(ObjectVariables, UnchangedDerivedTextsUseTheirCacheAndChangedOnesEvaluate)
{
    TestEntry node;
    OVVariable* base = node.addVariable(new OVVariable("Base", "3", true));
    OVVariable* twice = node.addVariable(new OVVariable("Twice"));
    twice->setSpec("$=($<Base>*2) and $=(1+1)");
    twice->setDerived(true);

    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(twice->getValue(), "6 and 2");
    const long long before = OVDBScriptCache::evaluationCount();
    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);

    base->setValue("5", true);
    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(twice->getValue(), "10 and 2");
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before + 1);
}

TEST_F(ObjectVariables, AValueWhoseExpressionNeverEndsReadsAsFailed)
{
    OVScriptEvaluation::setBudgets(0, 100);
    TestEntry node;
    OVVariable* hang = node.addVariable(new OVVariable("Hang"));
    hang->setSpec("a $=((function(){ while (true) {} })()) b $=(1)");
    hang->setDerived(true);
    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(hang->getValue(), "a $=((function(){ while (true) {} })()) b $=(1)");
    // The failure is cached like any result: the next update costs nothing.
    const long long before = OVDBScriptCache::evaluationCount();
    ASSERT_EQ(node.updateVariables(), OVErrC_ok);
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
}

TEST_F(ObjectVariables, SettingAVariableFixesItAndStampsTheObject)
{
    const int before = object.getLastUpdate();
    EXPECT_EQ(object.setVariable("Draft", "ready"), OVErrC_ok);
    EXPECT_GT(object.getLastUpdate(), before);
    EXPECT_TRUE(object.findVariable("Draft")->isInitialised());
    object.setVariable("New", "v");
    EXPECT_EQ(object.getVariableText("New", false, false), "v");
    EXPECT_FALSE(object.isVariableDerived("New"));
}

TEST_F(ObjectVariables, ApplyingASpecKeepsOnlyDeclaredOrFilledVariables)
{
    OVObjectSpec spec("Kind");
    spec.setId(7, OVDate());
    spec.addVarSpec(new OVVarSpec("Cost", "5"));
    spec.addVarSpec(new OVVarSpec("Rate", "$=(2+2)", true));
    ASSERT_EQ(object.applyObjectSpec(spec), OVErrC_ok);

    EXPECT_EQ(object.getSpecId(), 7);
    EXPECT_EQ(object.findVariable("Cost")->getValue(), "12");
    EXPECT_EQ(object.findVariable("Rate")->getValue(), "4");
    EXPECT_TRUE(object.isVariableDerived("Rate"));
    EXPECT_NE(object.findVariable("Name"), nullptr);
    EXPECT_EQ(object.findVariable("Draft"), nullptr);

    OVObjectSpec notUsingSpecs("Other");
    const Raised raised = catchRaised([&] { notUsingSpecs.applyObjectSpec(spec); });
    EXPECT_EQ(raised.code, OVErrC_InvalidObjectSpec);
    EXPECT_EQ(raised.details, "This object does not use object specs.");
}

TEST_F(ObjectVariables, ApplyingASpecAgainKeepsEachVariableOnTheSpecsRecord)
{
    OVObjectSpec spec("Kind");
    spec.addVarSpec(new OVVarSpec("Cost", "5"));
    spec.addVarSpec(new OVVarSpec("Total", "$<Cost>0", true));
    ASSERT_EQ(object.applyObjectSpec(spec), OVErrC_ok);
    const int count = object.getVariableCount();
    OVVariable* cost = object.findVariable("Cost");
    OVVariable* total = object.findVariable("Total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->getValue(), "120");
    EXPECT_EQ(spec.findVarSpec("Total")->getReferenceCount(), 2);

    // The same tags in another order than the object holds them.
    OVObjectSpec reordered("Kind");
    reordered.addVarSpec(new OVVarSpec("Total", "$<Cost>1", true));
    reordered.addVarSpec(new OVVarSpec("Cost", "5"));
    ASSERT_EQ(object.applyObjectSpec(reordered), OVErrC_ok);
    EXPECT_EQ(object.getVariableCount(), count);
    EXPECT_EQ(object.findVariable("Cost"), cost);
    EXPECT_EQ(object.findVariable("Total"), total);
    EXPECT_EQ(total->getValue(), "121");
    EXPECT_EQ(spec.findVarSpec("Total")->getReferenceCount(), 1);
    EXPECT_EQ(reordered.findVarSpec("Total")->getReferenceCount(), 2);
}

TEST_F(ObjectVariables, ScriptsAreFoundOnTheObjectItsSpecThenTheDatabase)
{
    auto* spec = new OVObjectSpec("Kind");
    ASSERT_EQ(db.addObjectSpec(spec), OVErrC_ok);
    auto* dbSpec = new OVObjectSpec("Base");
    ASSERT_EQ(db.addObjectSpec(dbSpec), OVErrC_ok);
    TestEntry* node = add();
    ASSERT_EQ(node->applyObjectSpec(*spec), OVErrC_ok);
    ASSERT_EQ(db.applyObjectSpec(*dbSpec), OVErrC_ok);

    OVDBScript& fromSpec = script(*spec, "both", "");
    OVDBScript& fromDb = script(db, "db", "");
    script(*dbSpec, "db", "");
    OVDBScript& fromDbSpec = script(*dbSpec, "last", "");
    EXPECT_EQ(node->findScript("both"), &fromSpec);
    OVDBScript& own = script(*node, "both", "");
    EXPECT_EQ(node->findScriptInHierarchy("both"), &own);
    EXPECT_EQ(node->findScript("db"), &fromDb);
    EXPECT_EQ(node->findScript("last"), &fromDbSpec);
    EXPECT_EQ(node->findScript("none"), nullptr);

    EXPECT_EQ(node->removeScript(5), OVErrC_ok);
    EXPECT_EQ(node->getScriptCount(), 1);
    EXPECT_EQ(node->removeScript(0), OVErrC_ok);
    EXPECT_EQ(node->findScript("both"), &fromSpec);
}

// --- Field variables of a read object -----------------------------------------

// An entry with named fields, as the planner's entries have.  Its fields
// are not stored: a read copy is given them before it reads.
class FieldEntry : public TestEntry
{
public:
    std::string getFieldText(const std::string& tag, const std::string& assoc) const override
    {
        const auto found = fields.find(tag);
        return found == fields.end() ? TestEntry::getFieldText(tag, assoc) : found->second;
    }
    int setFieldText(const std::string& tag, const std::string&, const std::string& value) override
    {
        fields[tag] = value;
        return OVErrC_ok;
    }
    // Cost takes digits only, as a typed field takes only values of its kind.
    bool checkFieldValue(const std::string& tag, const std::string&, const std::string& value,
        std::string& errorText) const override
    {
        if (tag != "Cost" || value.find_first_not_of("0123456789") == std::string::npos)
            return true;
        errorText = "Cost: Invalid number value: " + value;
        return false;
    }

    std::map<std::string, std::string> fields;
};

// A spec with bare system values ("Title", "Cost", "Empty"), one computed
// from them, a computed system value written back to its field, a counter
// on a field, and a prompt; objects read from their stored form and given it,
// once as they come and once with every variable asked for.
class FieldVariables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        spec->addVarSpec(new OVVarSpec("Title", "", false, false, true));
        spec->addVarSpec(new OVVarSpec("Cost", "", false, false, true));
        spec->addVarSpec(new OVVarSpec("Empty", "", false, false, true));
        spec->addVarSpec(new OVVarSpec("Label", "$<Title>-$<Cost>", true));
        spec->addVarSpec(new OVVarSpec("Code", "$<Title>!", true, false, true));
        spec->addVarSpec(new OVVarSpec("Number", "007", false, false, true, true));
        spec->addVarSpec(new OVVarSpec("Note", "", false, true));
    }
    void TearDown() override { OvTest::dropPendingErrors(); }

    std::unique_ptr<FieldEntry> read(bool askForAll)
    {
        FieldEntry written;
        written.fields
            = { { "Title", "Plan" }, { "Cost", "12" }, { "Empty", "" }, { "Number", "041" } };
        auto entry = std::make_unique<FieldEntry>();
        entry->fields = written.fields;
        EXPECT_EQ(entry->copyFromSerialised(written, 0), OVErrC_ok);
        EXPECT_TRUE(entry->isObjectSerialised());
        EXPECT_EQ(entry->applyObjectSpec(*spec), OVErrC_ok);
        for (int i = 0; askForAll && i < entry->getVariableCount(); ++i)
            entry->getVariable(i);
        return entry;
    }

    std::unique_ptr<OVObjectSpec> spec = std::make_unique<OVObjectSpec>("Kind");
};

std::string variablesOf(FieldEntry& entry)
{
    std::string out;
    for (int i = 0; i < entry.getVariableCount(); ++i) {
        const OVVariable& v = *entry.getVariable(i);
        out += v.getTag() + "=" + v.getValue() + (v.isInitialised() ? " i" : "")
            + (v.isCached() ? " c" : "") + (v.isDerived() ? " d" : "")
            + (v.isSysValue() ? " y" : "") + ";";
    }
    return out;
}

TEST_F(FieldVariables, AReadObjectAnswersAsIfEveryVariableWereMade)
{
    const struct
    {
        const char* reader;
        std::function<std::string(FieldEntry&)> answer;
    } readers[] = {
        { "count", [](FieldEntry& e) { return std::to_string(e.getVariableCount()); } },
        { "tags and values",
            [](FieldEntry& e) {
                std::string out;
                for (int i = 0; i < e.getVariableCount(); ++i)
                    out += e.getVariableTag(i) + "=" + e.getVariableValue(i) + ";";
                return out + std::to_string(e.findVariableIndex("Cost"));
            } },
        { "variables", [](FieldEntry& e) { return variablesOf(e); } },
        { "texts",
            [](FieldEntry& e) {
                std::string out;
                for (const char* tag : { "Title", "Cost", "Label", "Code", "None" })
                    out += e.getVariableText(tag, false, false) + "|";
                return out + (e.isVariableDerived("Title") ? "d" : "") + e.fields["Code"];
            } },
        { "expansion",
            [](FieldEntry& e) {
                std::string text = "$<Title>/$<%uTitle>/$<Label>/$<Empty>/$=($<Cost>*2)";
                return std::to_string(e.evaluateVariable(text, false, nullptr)) + text;
            } },
        { "parent references",
            [](FieldEntry& e) {
                FieldEntry child;
                child.addVariable(new OVVariable("Own", "$<Title>+$<^Cost>", true));
                child.setLinks(&e, nullptr);
                std::string text = "$<Title>,$<^Label>,$<Own>";
                const int status = child.evaluateVariable(text, false, nullptr);
                return std::to_string(status) + text + child.getVariableText("Cost", true, false);
            } },
        { "stored text", [](FieldEntry& e) { return textOf(e); } },
        { "check",
            [](FieldEntry& e) {
                std::string error;
                return std::string(e.validateVariables(error) ? "valid" : "invalid") + error;
            } },
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        const std::unique_ptr<FieldEntry> asRead = read(false);
        const std::unique_ptr<FieldEntry> allMade = read(true);
        EXPECT_EQ(r.answer(*asRead), r.answer(*allMade));
    }

    // The values as an update leaves them; then asking makes a variable for good.
    const std::unique_ptr<FieldEntry> entry = read(false);
    EXPECT_EQ(variablesOf(*read(true)),
        "Title=Plan i c y;Cost=12 i c y;Empty= i c y;Label=Plan-12 i c d;Code=Plan! i c d y;"
        "Number=041 i c y;Note= c;");
    EXPECT_EQ(entry->madeVariable(0), nullptr);
    OVVariable* title = entry->findVariable("Title");
    EXPECT_EQ(entry->madeVariable(0), title);
    EXPECT_EQ(entry->getVariable(0), title);
}

TEST_F(FieldVariables, AFieldChangedBetweenUpdatesReadsItsNewText)
{
    for (const bool askForAll : { false, true }) {
        SCOPED_TRACE(askForAll);
        const std::unique_ptr<FieldEntry> entry = read(askForAll);
        entry->fields["Title"] = "Next";
        if (askForAll) {
            ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
        }
        EXPECT_EQ(entry->getVariableValue(0), "Next");
        EXPECT_EQ(entry->getVariableText("Title", false, false), "Next");
        ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
        EXPECT_EQ(entry->findVariable("Label")->getValue(), "Next-12");
        EXPECT_EQ(entry->findVariable("Title")->getValue(), "Next");
    }
}

// A spec's definition may change after its objects were read: a bare field
// variable that gained one is computed at the next update as a made one is,
// and a removed spec leaves every object its definitions.
TEST_F(FieldVariables, ChangedAndRemovedSpecsReachVariablesNotMade)
{
    std::unique_ptr<FieldEntry> entries[] = { read(false), read(true) };
    OVVarSpec& cost = *spec->findVarSpec("Cost");
    cost.setSpec("$<Title>#");
    cost.setDerived(true);
    for (auto& entry : entries)
        ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
    for (auto& entry : entries) {
        EXPECT_EQ(entry->fields["Cost"], "Plan#");
        EXPECT_EQ(entry->getVariableValue(1), "Plan#");
        EXPECT_TRUE(entry->isVariableDerived("Cost"));
    }
    EXPECT_EQ(textOf(*entries[0]), textOf(*entries[1]));

    // Applied a spec without "Empty" and "Cost", an object keeps "Cost",
    // whose value is not empty, and drops "Empty"; the first spec then goes.
    auto narrower = std::make_unique<OVObjectSpec>("Narrow");
    narrower->addVarSpec(new OVVarSpec("Title", "", false, false, true));
    for (auto& entry : entries)
        ASSERT_EQ(entry->applyObjectSpec(*narrower), OVErrC_ok);
    spec.reset();
    narrower.reset();
    for (auto& entry : entries) {
        EXPECT_EQ(entry->findVariableIndex("Empty"), -1);
        EXPECT_EQ(entry->getVariableTag(0), "Title");
        EXPECT_EQ(entry->getVariableText("Cost", false, false), "Plan#");
    }
    EXPECT_EQ(textOf(*entries[0]), textOf(*entries[1]));
}

// Objects read under a spec whose every variable only mirrors its field hold one list of places
// between them: what one of them asks for, sets, copies or drops stays its own.
TEST(SharedFieldVariables, EachObjectKeepsWhatItChanges)
{
    OVObjectSpec spec("Fields");
    for (const char* tag : { "Title", "Cost" })
        spec.addVarSpec(new OVVarSpec(tag, "", false, false, true));
    const auto readWith = [&spec](const std::string& title, const std::string& cost) {
        FieldEntry written;
        written.fields = { { "Title", title }, { "Cost", cost } };
        auto entry = std::make_unique<FieldEntry>();
        entry->fields = written.fields;
        EXPECT_EQ(entry->copyFromSerialised(written, 0), OVErrC_ok);
        EXPECT_EQ(entry->applyObjectSpec(spec), OVErrC_ok);
        return entry;
    };
    const std::unique_ptr<FieldEntry> asked = readWith("Asked", "1");
    const std::unique_ptr<FieldEntry> edited = readWith("Edited", "2");
    const std::unique_ptr<FieldEntry> narrowed = readWith("Narrowed", "");
    const std::unique_ptr<FieldEntry> kept = readWith("Kept", "4");
    const std::string keptText = textOf(*kept);

    EXPECT_EQ(asked->getVariable(0)->getValue(), "Asked");
    EXPECT_NE(asked->madeVariable(0), nullptr);
    ASSERT_EQ(edited->beginEdit(1, false), OVErrC_ok);
    edited->setVariable("Title", "Changed");
    ASSERT_EQ(edited->endEdit(), OVErrC_ok);
    EXPECT_EQ(edited->fields["Title"], "Changed");
    OVObjectSpec narrower("Narrow");
    narrower.addVarSpec(new OVVarSpec("Title", "", false, false, true));
    ASSERT_EQ(narrowed->applyObjectSpec(narrower), OVErrC_ok);
    EXPECT_EQ(narrowed->getVariableCount(), 1);
    FieldEntry copy(*kept);
    copy.fields = kept->fields;
    EXPECT_EQ(copy.getVariable(1)->getValue(), "4");

    EXPECT_EQ(kept->getVariableCount(), 2);
    EXPECT_EQ(kept->madeVariable(0), nullptr);
    EXPECT_EQ(kept->madeVariable(1), nullptr);
    EXPECT_EQ(kept->getVariableValue(0), "Kept");
    EXPECT_EQ(textOf(*kept), keptText);
    EXPECT_EQ(readWith("Later", "5")->getVariableTag(1), "Cost");
}

TEST_F(FieldVariables, CopiesAndEditsKeepVariablesNotMade)
{
    const std::unique_ptr<FieldEntry> entry = read(false);
    FieldEntry copy(*entry);
    copy.fields = entry->fields;
    EXPECT_EQ(copy.getVariableCount(), entry->getVariableCount());
    EXPECT_EQ(copy.madeVariable(0), nullptr);
    EXPECT_EQ(copy.getVariableValue(1), "12");

    ASSERT_EQ(entry->beginEdit(1, false), OVErrC_ok);
    entry->setVariable("Title", "Changed");
    EXPECT_EQ(entry->fields["Title"], "Changed");
    entry->fields["Title"] = "Plan";
    ASSERT_EQ(entry->cancelEdit(), OVErrC_ok);
    EXPECT_EQ(entry->madeVariable(1), nullptr);
    ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
    EXPECT_EQ(variablesOf(*entry), variablesOf(*read(true)));
}

// A form field writes its text back as it loses the focus: a value the object holds already
// changes nothing, and a cancelled edit leaves the stored form as it was, while the clock moves.
TEST_F(FieldVariables, AnUnchangedValueOrACancelledEditLeavesTheStoredFormAsItWas)
{
    struct ClockBack
    {
        ~ClockBack() { OVClock::clearFixed(); }
    } clockBack;
    const OVDate created(2024, 3, 15, 14, 30, 5, 0, 0);
    std::int64_t now = created.toTimeT() * 1000000;
    const auto tick = [&now]() {
        now += 90 * 1000000LL;
        OVClock::setFixed(now);
    };
    const struct
    {
        const char* tag;
        const char* value;
        const char* fieldBefore; // the field changed behind its variable; null: as read
        bool changes;
    } cases[] = {
        { "Title", "Plan", nullptr, false },
        { "Cost", "12", nullptr, false },
        { "Title", "Other", nullptr, true },
        { "Note", "", nullptr, true }, // a prompt not yet answered becomes fixed
        { "Cost", "12", "13", true },
    };
    for (const bool askForAll : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.tag) + "=" + c.value + (askForAll ? ", all made" : ""));
            tick();
            const std::unique_ptr<FieldEntry> entry = read(askForAll);
            entry->setId(3, created);
            if (c.fieldBefore)
                entry->fields[c.tag] = c.fieldBefore;
            const std::string before = textOf(*entry);
            const int count = entry->getLastUpdate();
            tick();
            EXPECT_EQ(entry->setVariable(c.tag, c.value), OVErrC_ok);
            EXPECT_EQ(entry->getLastUpdate() != count, c.changes);
            EXPECT_EQ(textOf(*entry) != before, c.changes);
            EXPECT_EQ(entry->fields[c.tag], c.value);
        }
    }

    const std::unique_ptr<FieldEntry> entry = read(true);
    entry->setId(3, created);
    const std::string before = textOf(*entry);
    tick();
    ASSERT_EQ(entry->beginEdit(1, false), OVErrC_ok);
    tick();
    entry->setVariable("Note", "asked");
    const int count = entry->getLastUpdate();
    tick();
    ASSERT_EQ(entry->cancelEdit(), OVErrC_ok);
    EXPECT_EQ(textOf(*entry), before);
    EXPECT_GT(entry->getLastUpdate(), count) << "a restore is a change to the views";
}

// A value the field refuses leaves no variable record beside the field it never reached, and
// the writer is told why.
TEST_F(FieldVariables, AValueItsFieldRefusesChangesNeitherTheFieldNorTheVariable)
{
    for (const bool askForAll : { false, true }) {
        SCOPED_TRACE(askForAll ? "all made" : "as read");
        const std::unique_ptr<FieldEntry> entry = read(askForAll);
        const std::string before = textOf(*entry);
        const int count = entry->getLastUpdate();
        int status = OVErrC_ok;
        const OvTest::Raised raised
            = OvTest::catchRaised([&] { status = entry->setVariable("Cost", "7abc"); });
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.code, OVErrC_InvalidValue);
        EXPECT_EQ(raised.details, "Cost: Invalid number value: 7abc");
        EXPECT_EQ(entry->fields["Cost"], "12");
        EXPECT_EQ(entry->getVariableText("Cost", false, false), "12");
        EXPECT_EQ(textOf(*entry), before);
        EXPECT_EQ(entry->getLastUpdate(), count);
    }
}

// A variable whose spec gives it a type takes only a whole value of it: nonsense, a good start
// followed by more, or a number beyond the type's range changes nothing, and the writer is told
// why.  The form's shown text and the C form both read.
TEST(TypedVariables, ATextThatIsNoValueOfTheTypeIsRefusedAndTheValueKept)
{
    OVObjectSpec spec("Kind");
    const auto typed = [&](const char* tag, int type, const char* param) {
        spec.addVarSpec(new OVVarSpec(tag, "", false, false, false, false, false, type, param));
    };
    typed("Count", OVVarSpec::TypeInt, "%03ld");
    typed("Price", OVVarSpec::TypeFloat, "$%.2f each");
    typed("Done", OVVarSpec::TypeBool, "");
    typed("When", OVVarSpec::TypeDate, "");
    typed("Length", OVVarSpec::TypeDuration, "");
    typed("Colour", OVVarSpec::TypeChoice, "Red,Green");
    typed("File", OVVarSpec::TypePath, "");
    TestEntry object;
    ASSERT_EQ(object.applyObjectSpec(spec), OVErrC_ok);

    const struct
    {
        const char* tag;
        const char* good; // written first; then every refused text keeps it
        std::vector<const char*> alsoGood;
        std::vector<const char*> refused;
        const char* reason; // of the first refused text
    } cases[] = {
        { "Count", "007", { "12", " +4 ", "1,234", "-5" },
            { "abc", "12abc", "1.5", "99999999999", "0x10", "12 apples" },
            "Count: Invalid number value: abc" },
        { "Count", "1", {}, { "2147483648" },
            "Count: Value out of range -2147483648 to 2147483647: 2147483648" },
        { "Price", "$1.50 each", { "1.5", "-3e2", "1,234.5", "$2.00" },
            { "abc", "1.5x", "1e400", "inf", "nan", "1.5 apples", "--1" },
            "Price: Invalid number value: abc" },
        { "Done", "1", { "0", "7" }, { "yes", "1x", "true" }, "Done: Invalid flag value: yes" },
        { "When", "2024-03-05 12:00:00", { "2024-03-05" }, { "nonsense", "2024-03-05 junk" },
            "When: Invalid date value: nonsense" },
        // A day or time out of range is no date, never carried into the next one.
        { "When", "2024-03-05 12:00:00", {},
            { "2027-04-31", "31/04/27", "2027-02-29 10:00", "2027-01-05 24:00" },
            "When: Invalid date value: 2027-04-31: the day must be 1 to 30 in April" },
        { "Length", "2h", { "1:30", "90 min" }, { "abc", "2h!", "5 apples", "-2h" },
            "Length: Invalid duration value: abc" },
        { "Colour", "Green", { "Red" }, { "Blue", "Re", "Red,Green" },
            "Colour: Invalid choice value: Blue" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        for (const char* text : c.alsoGood)
            EXPECT_EQ(object.setVariable(c.tag, text), OVErrC_ok) << text;
        ASSERT_EQ(object.setVariable(c.tag, c.good), OVErrC_ok);
        for (const char* text : c.refused) {
            const int count = object.getLastUpdate();
            int status = OVErrC_ok;
            const OvTest::Raised raised
                = OvTest::catchRaised([&] { status = object.setVariable(c.tag, text); });
            EXPECT_TRUE(isError(status)) << text;
            EXPECT_EQ(raised.code, OVErrC_InvalidValue) << text;
            if (text == c.refused.front()) {
                EXPECT_EQ(raised.details, c.reason);
            }
            EXPECT_EQ(object.getVariableText(c.tag, false, false), c.good) << text;
            EXPECT_EQ(object.getLastUpdate(), count) << text;
        }
        EXPECT_EQ(object.setVariable(c.tag, ""), OVErrC_ok) << "empty is no value";
    }
    EXPECT_EQ(object.setVariable("File", "any text at all"), OVErrC_ok);
}

// A date variable's text leaves out only the machine's zone.  Under a zone preference other than
// Local Time, the text its field shows, changed in the hour only, moves the date by that hour, and
// a text typed over it without a zone is read in the zone it was shown in; a text typed into an
// empty one makes a date in the preference's zone.  On a machine in universal time and in Berlin.
TEST(TypedVariables, AnEditedDateTextIsReadInTheZoneItWasShownIn)
{
    OVObjectSpec spec("Kind");
    spec.addVarSpec(
        new OVVarSpec("When", "", false, false, false, false, false, OVVarSpec::TypeDate, ""));
    const auto withHour
        = [](std::string stored, const char* hour) { return stored.replace(11, 2, hour); };
    for (const char* machine : { "UTC0", tzBerlin }) {
        const ZoneScope zone(machine);
        OVLocale& locale = OVLocale::instance();
        locale.set24HourClock(true);
        for (const int preference : { OVZoneLocal, 36000, -57600 }) {
            for (const std::string held : { "2024-03-05 18:00:00", "2024-03-05 18:00:00 GMT-08" }) {
                SCOPED_TRACE(std::string(machine) + ", preference " + std::to_string(preference)
                    + ", holding " + held);
                locale.setTimeZone(OVZoneLocal);
                TestEntry object;
                ASSERT_EQ(object.applyObjectSpec(spec), OVErrC_ok);
                ASSERT_EQ(object.setVariable("When", held), OVErrC_ok);
                ASSERT_EQ(object.getVariableText("When", false, false), held);
                locale.setTimeZone(preference);

                std::string shown = object.findVariable("When", false)->shownValueText(held);
                const std::size_t hour = shown.find("18:00:00");
                ASSERT_NE(hour, std::string::npos) << shown;
                ASSERT_EQ(object.setVariable("When", shown.replace(hour, 2, "19")), OVErrC_ok);
                EXPECT_EQ(object.getVariableText("When", false, false), withHour(held, "19"))
                    << shown;
                ASSERT_EQ(object.setVariable("When", "2024-03-05 20:00"), OVErrC_ok);
                EXPECT_EQ(object.getVariableText("When", false, false), withHour(held, "20"));
            }
            TestEntry fresh;
            ASSERT_EQ(fresh.applyObjectSpec(spec), OVErrC_ok);
            ASSERT_EQ(fresh.setVariable("When", "2024-03-05 20:00"), OVErrC_ok);
            const OVDate made(2024, 2, 4, 20, 0, 0, 0, preference);
            EXPECT_EQ(
                fresh.getVariableText("When", false, false), made.format(storedDateTimeFormat));
        }
        locale.setTimeZone(OVZoneLocal);
    }
}

// A spec read from a damaged text may hold a tag twice: the object holds
// one variable for it, on the later var spec's record, as it always did.
TEST(ObjectSpecApplication, ATagHeldTwiceMakesOneVariableOnTheLaterRecord)
{
    OVObjectSpec written("Kind");
    written.addVarSpec(new OVVarSpec("Twin", "first"));
    written.addVarSpec(new OVVarSpec("Twix", "second"));
    std::string text = textOf(written);
    for (std::size_t at = text.find("Twix"); at != std::string::npos; at = text.find("Twix"))
        text.replace(at, 4, "Twin");
    const std::unique_ptr<OVObjectSpec> spec = readAs<OVObjectSpec>(text);
    ASSERT_TRUE(spec);
    ASSERT_EQ(spec->getVarSpecCount(), 2);
    EXPECT_FALSE(spec->hasUniqueTags());
    EXPECT_TRUE(written.hasUniqueTags());

    TestEntry object;
    ASSERT_EQ(object.applyObjectSpec(*spec), OVErrC_ok);
    ASSERT_EQ(object.getVariableCount(), 1);
    EXPECT_EQ(object.findVariable("Twin")->getSpec(), "second");
    EXPECT_EQ(object.getVariableValue(0), "second");
    OvTest::dropPendingErrors();
}

// A date variable's kept text holding a zone typing now refuses reads as the versions that let it
// be typed read it: GMT+12:30 as universal time, GMT+5:75 as GMT+6:15; typed, it is refused.
TEST(TypedVariables, AKeptDateTextWithARefusedZoneReadsAsBefore)
{
    const ZoneScope zone(tzBerlin);
    const OVVarSpec when("When", "", false, false, false, false, false, OVVarSpec::TypeDate, "");
    const struct
    {
        const char* kept;
        OVDate meant;
    } cases[] = {
        { "2026-12-17 10:00:00 GMT+12:30", OVDate(2026, 11, 16, 10, 0, 0, 0, 0) },
        { "2026-12-17 10:00:00 GMT+5:75", OVDate(2026, 11, 16, 10, 0, 0, 0, 45000) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(when.shownValueText(c.kept), c.meant.format(enteredDateFormat(true)));
        std::string reason;
        EXPECT_FALSE(when.checkValueText(c.kept, reason));
        EXPECT_NE(reason.find(c.kept), std::string::npos) << reason;
    }
}

} // namespace
} // namespace OvDbTest
