// Object specifications: lookups, name check, inheritance merge and resolution, stored form,
// export.
#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"

#include <gtest/gtest.h>

#include <map>

namespace OvDbTest {
namespace {

// Specs by name, each with a distinct id, as a database would hold them.
class SpecTable : public OVSpecResolver
{
public:
    // The slot is created before size() is read, so the ids run 10, 20, 30 in the order of adding.
    // Add each name once: a second add destroys the earlier spec, leaving references to it
    // dangling, and does not raise the size, so the id could repeat one already given.
    OVObjectSpec& add(const std::string& name, const std::string& text)
    {
        auto& spec = m_specs[name];
        spec = std::make_unique<OVObjectSpec>(name);
        spec->setText(text);
        spec->setId(static_cast<int>(m_specs.size()) * 10, OVDate());
        return *spec;
    }
    // The table keeps ownership; an unknown name gives null, which the resolver turns into its
    // "Could not find" errors.
    OVObjectSpec* findObjectSpec(const std::string& name) const override
    {
        const auto it = m_specs.find(name);
        return it == m_specs.end() ? nullptr : it->second.get();
    }
    // Plays the part of the database's built-in fields by giving the spec a bare system value
    // "Title", with no initial text, which a base may then fill in.
    int getFieldSpecs(OVObjectSpec* spec) override
    {
        spec->addVarSpec(new OVVarSpec("Title", "", false, false, true));
        return OVErrC_ok;
    }

private:
    std::map<std::string, std::unique_ptr<OVObjectSpec>> m_specs;
};

TEST(ObjectSpecCompile, NameCheck)
{
    // An empty name passes. The last name ends in an accented letter in UTF-8, whose bytes are
    // outside the plain letters, digits and "_" that are allowed.
    const struct
    {
        const char* name;
        bool valid;
    } cases[] = { { "", true }, { "Task_2", true }, { "a-b", false }, { "a b", false },
        { "T\xc3\xa9", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OVObjectSpec spec(c.name);
        spec.setText("baseOnly;");
        // Starts at 5 so that -1 proves compile wrote it: neither success nor a bad name belongs
        // to a line of the text.
        int line = 5;
        int status = 0;
        const Raised raised = catchRaised([&] { status = spec.compile(&line); });
        EXPECT_EQ(line, -1);
        // The text is not compiled under a bad name, so its "baseOnly;" has no effect.
        EXPECT_EQ(spec.isBaseOnly(), c.valid);
        if (c.valid) {
            EXPECT_EQ(status, OVErrC_ok);
            continue;
        }
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
        EXPECT_EQ(raised.details,
            std::string("The \"") + c.name
                + "\" spec name is invalid - It should only contain letters, numbers or the "
                  "\"_\" character");
    }
}

TEST(ObjectSpecLookups, FirstDefinitionWinsAndLookupsAreExact)
{
    OVObjectSpec spec("Task");
    spec.addVarSpec(new OVVarSpec("Cost", "first"));
    // A second definition of the same name is dropped without an error, and the first stays in
    // force.
    spec.addVarSpec(new OVVarSpec("Cost", "second"));
    ASSERT_EQ(spec.getVarSpecCount(), 1);
    EXPECT_EQ(spec.findVarSpec("Cost")->getSpec(), "first");
    EXPECT_EQ(spec.findVarSpec("cost"), nullptr);
    ASSERT_EQ(spec.addChild(new OVObjectSpecChild("Step", "", "Steps", false, true, false, 3)),
        OVErrC_ok);
    // A child is found by the name of its list, "Steps", and not by the spec name "Step" of its
    // members.
    EXPECT_NE(spec.findChild("Steps"), nullptr);
    EXPECT_EQ(spec.findChild("steps"), nullptr);
    spec.addInherit("B");
    spec.addInherit("A");
    spec.addInherit("B");
    // With one entry in each list, -1 and 1 are the nearest indexes outside the range on either
    // side.
    for (int index : { -1, 1 }) {
        EXPECT_EQ(spec.getVarSpec(index), nullptr);
        EXPECT_EQ(spec.getChild(index), nullptr);
    }
    EXPECT_EQ(spec.getInherit(-1), "");
    EXPECT_EQ(spec.getInherit(3), "");
    // The list comes back sorted and keeps repeats, although the bases were added as B, A, B; true
    // adds the spec's own name.
    EXPECT_EQ(spec.getInheritList(false), (std::vector<std::string> { "A", "B", "B" }));
    EXPECT_EQ(spec.getInheritList(true), (std::vector<std::string> { "A", "B", "B", "Task" }));

    const Raised raised = catchRaised([&] { spec.addChild(nullptr); });
    EXPECT_EQ(raised.code, OVErrC_Assert);
    EXPECT_EQ(raised.details, "Assertion Failed: nentry != nullptr");
    // The null child was rejected before the list was touched.
    EXPECT_EQ(spec.getChildCount(), 1);
}

TEST(ObjectSpecInherit, OwnDefinitionsWinAndBareSystemValuesTakeTheBase)
{
    OVObjectSpec base("Base");
    base.addVarSpec(new OVVarSpec("Status", "base", true));
    base.addVarSpec(new OVVarSpec("Title", "Untitled"));
    base.addVarSpec(new OVVarSpec("Extra", "x"));
    base.addChild(new OVObjectSpecChild("Note", "", "Notes", false, true, false, 1));
    // Shares the list name "Steps" with the heir's own child but has another spec name, so the
    // merge must drop it.
    base.addChild(new OVObjectSpecChild("Other", "", "Steps", false, true, false, 2));
    base.addScript(new OVDBScript("run", "base"));
    base.addScript(new OVDBScript("check", "base"));
    base.addInherit("Root");
    // The heir names "Own" too, which checks that a base known to both is not listed twice.
    base.addInherit("Own");

    OVObjectSpec spec("Task");
    spec.addVarSpec(new OVVarSpec("Status", "own"));
    // The last argument makes this a bare system value, which gives way to the base's "Title",
    // unlike the ordinary "Status" above.
    spec.addVarSpec(new OVVarSpec("Title", "", false, false, true));
    spec.addChild(new OVObjectSpecChild("Step", "", "Steps", false, true, false, 1));
    spec.addScript(new OVDBScript("run", "own"));
    spec.addInherit("Own");
    // An object attached to the bare system value follows the merged definition.
    OVVariable variable("Title", "", false);
    variable.attachSpec(*spec.findVarSpec("Title"));

    ASSERT_EQ(spec.inheritFrom(base), OVErrC_ok);
    const std::string once = textOf(spec);
    // The second merge must change nothing, because resolving a spec again repeats it.
    ASSERT_EQ(spec.inheritFrom(base), OVErrC_ok);
    EXPECT_EQ(textOf(spec), once);

    // Status and Title exist on both sides and merge by name; Extra comes from the base, giving
    // three.
    ASSERT_EQ(spec.getVarSpecCount(), 3);
    EXPECT_EQ(spec.findVarSpec("Status")->getSpec(), "own");
    // The base's "Status" was marked as derived, so a false here shows that its flag did not leak
    // into the heir's definition.
    EXPECT_FALSE(spec.findVarSpec("Status")->isDerived());
    EXPECT_EQ(spec.findVarSpec("Title")->getSpec(), "Untitled");
    EXPECT_FALSE(spec.findVarSpec("Title")->isSysValue());
    // The variable was attached before the merge, so the definition it holds must have been filled
    // in place and not swapped for another.
    EXPECT_EQ(variable.getSpec(), "Untitled");
    // An inherited definition stands on the base's record: no copy per heir.
    EXPECT_NE(spec.findVarSpec("Extra"), base.findVarSpec("Extra"));
    // Heir and base have separate entries, as the pointers differ, but both refer to one shared
    // record, hence a count of 2.
    EXPECT_EQ(spec.findVarSpec("Extra")->getReferenceCount(), 2);
    EXPECT_EQ(spec.getChildCount(), 2);
    EXPECT_EQ(spec.findChild("Steps")->getSpecName(), "Step");
    EXPECT_EQ(spec.findChild("Notes")->getSpecName(), "Note");
    ASSERT_EQ(spec.getScriptCount(), 2);
    // Own scripts keep their place and win by name; the base's "check" is appended after them.
    EXPECT_EQ(spec.getScript(0)->getScript(), "own");
    EXPECT_EQ(spec.getScript(1)->getName(), "check");
    EXPECT_EQ(spec.getInheritList(false), (std::vector<std::string> { "Own", "Root" }));
    EXPECT_EQ(spec.getInherit(1), "Root");
}

TEST(ObjectSpecResolve, BasesOfBasesMergeAndTheFirstNamedBaseWins)
{
    SpecTable table;
    table.add("Root", "$<Level> = init(\"root\"); $<Deep> = init(\"deep\");");
    table.add("Left", "inherits Root; $<Side> = init(\"left\");");
    table.add("Right", "inherits Root; $<Side> = init(\"right\"); $<Level> = init(\"right\");");
    table.add("Kid", "");
    OVObjectSpec& task = table.add("Task", "inherits Left;\ninherits Right;\n$[Kids] = ${Kid}[];");
    // Starts at 0 so that -1 shows the resolver reset it on success.
    int line = 0;
    ASSERT_EQ(table.resolveSpecInheritance(task, &line), OVErrC_ok);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(task.findVarSpec("Side")->getSpec(), "left");
    // Bases are merged in the order named. Left has already taken Level from Root when it reaches
    // Task, so "root" is in place before Right offers its own "right".
    EXPECT_EQ(task.findVarSpec("Level")->getSpec(), "root");
    EXPECT_EQ(task.findVarSpec("Deep")->getSpec(), "deep");
    // No base defines "Title", so the bare system value from getFieldSpecs stays as it is.
    EXPECT_EQ(task.findVarSpec("Title")->isSysValue(), true);
    // Root is reached through both Left and Right but appears once.
    EXPECT_EQ(task.getInheritList(false), (std::vector<std::string> { "Left", "Right", "Root" }));
    EXPECT_EQ(task.getChild(0)->getSpecId(), table.findObjectSpec("Kid")->getId());
    // "${Kid}" names no separate default, so the default spec is the child spec itself.
    EXPECT_EQ(task.getChild(0)->getDefaultSpecId(), task.getChild(0)->getSpecId());

    // Resolving again gives the same definition, not a doubled one.
    const std::string first = textOf(task);
    ASSERT_EQ(table.resolveSpecInheritance(task, nullptr), OVErrC_ok);
    EXPECT_EQ(textOf(task), first);
}

TEST(ObjectSpecResolve, FailuresNameTheSpecs)
{
    const struct
    {
        const char* text;
        const char* message;
        // The line within the spec's text for a child that cannot be found; inheritance errors
        // belong to no line and give -1.
        int line;
    } cases[] = {
        { "inherits Task;", "Spec Inheritance Error: Task inherits itself through Task -> Task.",
            -1 },
        { "inherits Loop1;",
            "Spec Inheritance Error: Loop1 inherits itself through Loop1 -> Loop2 -> Loop1.", -1 },
        { "inherits Missing;",
            "Spec Inheritance Error: Task Could not find inherited spec name Missing.", -1 },
        { "inherits Broken;", "Spec Error: Task Error in inherited spec Broken.", -1 },
        { "\n$[Kids] = ${Nobody};",
            "Child Spec Error: Task:2 Could not find child spec name "
            "Nobody.",
            2 },
        { "\n\n$[Kids] = ${Kid=Nobody};",
            "Child Default Spec Error: Task:3 Could not find child spec name Nobody.", 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh table for each case, so specs compiled or resolved by one case cannot affect the
        // next.
        SpecTable table;
        table.add("Loop1", "inherits Loop2;");
        table.add("Loop2", "inherits Loop1;");
        table.add("Broken", "bogus;");
        table.add("Kid", "");
        OVObjectSpec& task = table.add("Task", c.text);
        int line = 0;
        int status = 0;
        const Raised raised
            = catchRaised([&] { status = table.resolveSpecInheritance(task, &line); });
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
        // The message starts from the spec where the trouble lies: a loop among the bases names
        // Loop1 and not Task, while a base that does not compile is reported under Task.
        EXPECT_EQ(raised.details, c.message);
        EXPECT_EQ(line, c.line);
    }

    // A loop through the object spec being resolved names every spec in it.
    SpecTable table;
    table.add("A", "inherits B;");
    table.add("B", "inherits C;");
    OVObjectSpec& c = table.add("C", "inherits A;");
    const Raised raised = catchRaised([&] { table.resolveSpecInheritance(c, nullptr); });
    // The path begins and ends with the spec being resolved and follows the inherits lines: C
    // names A, A names B, and B names C.
    EXPECT_EQ(
        raised.details, "Spec Inheritance Error: C inherits itself through C -> A -> B -> C.");
}

TEST(ObjectSpecDefinition, ClearDefinitionKeepsNameTextAndLocation)
{
    auto spec = std::make_unique<OVObjectSpec>("Task");
    // Contains one statement of each kind, so each list and flag checked below had something to
    // lose. Compiling does not look up the names, so the missing spec A is no obstacle.
    spec->setText("baseOnly; defunct; inherits A; $<X> = init(); $[K] = ${A}; @Script s \"x\";");
    spec->setSourceLocation("f.def", 4);
    ASSERT_EQ(spec->compile(nullptr), OVErrC_ok);
    ASSERT_EQ(spec->clearDefinition(), OVErrC_ok);
    EXPECT_EQ(spec->getVarSpecCount(), 0);
    EXPECT_EQ(spec->getChildCount(), 0);
    EXPECT_EQ(spec->getInheritCount(), 0);
    EXPECT_EQ(spec->getScriptCount(), 0);
    EXPECT_FALSE(spec->isBaseOnly());
    EXPECT_FALSE(spec->isDefunct());
    EXPECT_EQ(spec->getName(), "Task");
    EXPECT_EQ(spec->getFileName(), "f.def");
    EXPECT_EQ(spec->getFileLine(), 4);
    // The text has to survive, as it is what the definition is compiled from again.
    EXPECT_FALSE(spec->getText().empty());
}

TEST(ObjectSpecStoredForm, WriteAndReadBackKeepsTheDefinition)
{
    OVObjectSpec spec("Task");
    spec.setText("$<A> = init(\"x\");\n$[K] = ${Kid=Other}[+];\n");
    spec.setSourceLocation("f.def", 9);
    ASSERT_EQ(spec.compile(nullptr), OVErrC_ok);
    spec.findVarSpec("A")->setConstraint('i');
    // This id is set to show that it is not stored: the child reads back with -1 and would have to
    // be resolved again.
    spec.getChild(0)->setSpecId(7);
    spec.addInherit("Base");
    spec.setDefunct(true);
    spec.addScript(new OVDBScript("s", "x", "K"));
    const std::string text = textOf(spec);
    // The first 34 characters are the class line (14), the name line (11) and the array line (9),
    // line breaks included.
    EXPECT_EQ(text.substr(0, 34), "{OVObjectSpec\n!name!Task\n@varSpec\n");
    // Line breaks inside the text are stored as a backslash and an "n", which keeps the value on
    // one line of the stored form.
    EXPECT_NE(text.find("@child\n{OVObjectSpecChild\n!N!Kid\n!E!Other\n!M!K\n!D!1\n!A!1\n!C!0\n}\n"
                        "!baseOnly!0\n!defunct!1\n!inherit!Base\n!text!$<A> = init(\"x\");\\n"
                        "$[K] = ${Kid=Other}[+];\\n\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("@DB+SC\n"), std::string::npos);

    auto back = readAs<OVObjectSpec>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(textOf(*back), text);
    // The source location is not part of the stored form, so it comes back empty, whereas the copy
    // made below keeps it.
    EXPECT_EQ(back->getFileName(), "");
    EXPECT_EQ(back->getFileLine(), 0);
    EXPECT_EQ(back->getChild(0)->getSpecId(), -1);
    EXPECT_EQ(back->getChild(0)->getDefaultSpecId(), -1);
    EXPECT_EQ(back->findVarSpec("A")->getConstraint(), 'i');
    EXPECT_EQ(back->getScriptCount(), 1);

    // A copy owns copies of the definition.
    OVObjectSpec copy(spec);
    // A change to the copy's definition must not reach the original.
    copy.findVarSpec("A")->setSpec("changed");
    EXPECT_EQ(spec.findVarSpec("A")->getSpec(), "x");
    EXPECT_EQ(copy.getFileName(), "f.def");
    EXPECT_EQ(copy.getChild(0)->getSpecId(), 7);
}

TEST(ObjectSpecStoredForm, ArraysOfTheWrongClassAreRefused)
{
    OVObjectSpec spec;
    // The array "@child" holds a script here. The read fails on the class of the entry, and
    // nothing is added to the children.
    const Raised raised = catchRaised(
        [&] { spec.readFromText("{OVObjectSpec\n!name!T\n@child\n{OVDBScript\n}\n}\n", 0); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Object read failed.");
    EXPECT_EQ(spec.getChildCount(), 0);

    OVObject* out = nullptr;
    OVDBScript script;
    EXPECT_EQ(catchRaised([&] { OVObjectSpec::create(&out, &script); }).details,
        "Dynamic cast to OVObjectSpec failed.");
    EXPECT_EQ(catchRaised([&] { OVObjectSpecChild::create(&out, &script); }).details,
        "Dynamic cast to OVObjectSpecChild failed.");
    // A failed create leaves the caller's pointer untouched.
    EXPECT_EQ(out, nullptr);
}

TEST(ObjectSpecStoredForm, SpecsAreNotGivenSpecsOrTriggers)
{
    OVObjectSpec spec;
    EXPECT_FALSE(spec.usesObjectSpec());
    EXPECT_FALSE(spec.usesTriggers());
}

TEST(ObjectSpecExport, WriteTextBlocks)
{
    // A missing final line break is added, so that "}" starts its own line, and an empty text puts
    // the closing tag right after the opening one, with no blank line between.
    const struct
    {
        const char* name;
        const char* text;
        const char* block;
    } cases[] = {
        { "Task", "a;\nb;\n", "a;\nb;\n}\n" },
        { "Task", "a;\nb;", "a;\nb;\n}\n" },
        { "Task", "", "}\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OVObjectSpec spec(c.name);
        spec.setText(c.text);
        std::ostringstream out;
        ASSERT_EQ(spec.writeText(out), OVErrC_ok);
        // A row of 72 "#" precedes the tag, which the definition file reader skips as a comment.
        EXPECT_EQ(out.str(), std::string(72, '#') + "\n{Task\n" + c.block);
    }
}

TEST(ObjectSpecDump, ListsTheDefinitionAndTheBase)
{
    OVObjectSpec spec("Task");
    spec.addVarSpec(new OVVarSpec("A"));
    spec.addChild(new OVObjectSpecChild("Kid", "", "K", true, false, false, 2));
    spec.addInherit("Base");
    std::ostringstream out;
    spec.dump(out, 0);
    const std::string text = out.str();
    // Looks for the names alone, so the layout and the values of the dump may change without
    // breaking this.
    for (const char* part :
        { "OVObjectSpec", "varSpec[0]", "OVVarSpec", "child[0]", "OVObjectSpecChild", "inherit[0]",
            "baseOnly", "fileLine", "Base Class", "OVDBObject" })
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

} // namespace
} // namespace OvDbTest
