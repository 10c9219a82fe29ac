// The specs and queries of OVDatabase: definition files, inheritance, applying specs, lookups.
#include "dbtestentry.h"
#include "dbtestsupport.h"

#include "LibCore/idstring/ovidstring.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibObject/object/ovobjectindex.h"
#include "tests/common/errorscope.h"
#include "tests/common/testfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

namespace OvDbTest {
namespace {

// An entry whose spec may create its children.
class SpecEntry : public TestEntry
{
public:
    bool createsChildren() const override { return true; }
};

// A loaded database without a file whose entries live in container "E".
class SpecDatabase : public OVDatabase
{
public:
    // The body runs once m_entries is built, so the container registered by address is already
    // alive. Marking the database loaded stands in for reading a file.
    SpecDatabase()
        : OVDatabase("SpecTest")
    {
        addContainer(&m_entries);
        setLoaded(true);
    }
    // A null parent puts the entry directly under the database. A non-ok status from addObject is
    // still handed back with the entry when the database did take it.
    int createObject(OVDBObject* parent, const std::string& memberTag, int specId,
        OVDBObject** outObject) override
    {
        // Counts attempts, so a creation that fails to add is counted too.
        ++created;
        auto* entry = new SpecEntry;
        const int status = addObject(entry, parent ? parent : this, "E", memberTag, specId, "");
        // Ownership is decided by lookup, not by status: when the database does not find this very
        // entry under its id, the entry is deleted here and outObject stays unwritten.
        if (getObject(entry->getId()) != entry) {
            delete entry;
            return OV_TRACE();
        }
        if (outObject)
            *outObject = entry;
        return status;
    }
    // Any name but PEOPLE leaves outList as it was and still returns ok. The names stand in
    // reverse order so that a caller which sorts them can be told from one which does not.
    int getValueList(const std::string& name, std::vector<std::string>& outList) override
    {
        if (name == "PEOPLE")
            outList = { "zed", "amy" };
        return OVErrC_ok;
    }
    // Goes up only through createObject; entries the tests add themselves with addObject are not
    // counted.
    int created = 0;

private:
    // The tag "E" has to match the container name passed to addObject, both in createObject and in
    // the fixture's entry().
    OVDBContainer<OVDBObject> m_entries { "E" };
};

// Name and text pairs in index order, so one EXPECT_EQ checks count, order and content together.
std::vector<std::pair<std::string, std::string>> specsOf(const OVDatabase& db)
{
    std::vector<std::pair<std::string, std::string>> specs;
    for (int i = 0; i < db.getObjectSpecCount(); ++i)
        specs.emplace_back(db.getObjectSpecAt(i)->getName(), db.getObjectSpecAt(i)->getText());
    return specs;
}

std::vector<std::pair<std::string, std::string>> queriesOf(const OVDatabase& db)
{
    std::vector<std::pair<std::string, std::string>> queries;
    for (int i = 0; i < db.getQueryCount(); ++i)
        queries.emplace_back(db.getQueryAt(i)->getName(), db.getQueryAt(i)->getText());
    return queries;
}

// Ids and names in list order; comparing the pairs also catches a right name under a wrong id.
std::vector<std::pair<int, std::string>> choicesOf(const OVIdString& choices)
{
    std::vector<std::pair<int, std::string>> pairs;
    for (int i = 0; i < choices.count(); ++i)
        pairs.emplace_back(choices.idAt(i), choices.nameAt(i));
    return pairs;
}

class SpecsTest : public ::testing::Test
{
protected:
    // OVError is a single shared instance, so errors left pending by one test would still be there
    // for the next one.
    void TearDown() override { OvTest::dropPendingErrors(); }

    // Binary mode keeps "\r\n" and "\n" exactly as written on every platform. The stream is a
    // temporary, so the file is flushed and closed before the path is returned; a second call with
    // the same name overwrites the file.
    std::string file(const std::string& name, const std::string& text) const
    {
        const std::string path = m_dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A spec added and resolved; its id.
    int spec(const std::string& name, const std::string& text)
    {
        // The spec is added before it is resolved, so its text may name itself, as Task does with
        // ${Task}[+]. Bases have to be added by an earlier call, since resolving must find them.
        // The text must resolve without error or the expectation fails.
        auto* added = new OVObjectSpec(name);
        added->setText(text);
        EXPECT_EQ(db.addObjectSpec(added), OVErrC_ok);
        EXPECT_EQ(db.resolveSpecInheritance(added, nullptr), OVErrC_ok) << name;
        return added->getId();
    }

    // A null parent means the top level, and a specId of -1 means no spec. The database holds the
    // entry, so callers must not delete the returned pointer.
    SpecEntry* entry(OVDBObject* parent, const std::string& memberTag, int specId)
    {
        auto* added = new SpecEntry;
        EXPECT_EQ(
            db.addObject(added, parent ? parent : &db, "E", memberTag, specId, ""), OVErrC_ok);
        return added;
    }

    // Declared before db, so the directory outlives the database: members are destroyed in reverse
    // order.
    QTemporaryDir m_dir;
    SpecDatabase db;
};

// ---------------------------------------------------------------------------
// Definition files

TEST_F(SpecsTest, DefinitionFileBlocksReadAndExportReadsBackTheSame)
{
    // One file mixes the cases: comments outside a block are dropped and those inside kept, spaces
    // around a tag and its name are ignored, an opening tag inside a block is plain text, and
    // words after the end tag are skipped.
    const std::string path = file("types.def",
        "# Types of the plan\n"
        "\n"
        "<Open tasks\n"
        "Condition x\n"
        "# kept in the query\n"
        ">\n"
        "  {  Task  \n"
        "# kept in the object spec\n"
        "{ and < lines belong to the text\r\n"
        "\t$<Cost> = init(\"1\");\n"
        "} anything after the end tag\n"
        "{Note\n"
        "}\n");
    ASSERT_EQ(db.readDefinitionFile(path), OVErrC_ok);
    // The "\r" of the input line is gone while its leading tab stays. An empty block gives an
    // empty text, not a missing spec.
    const std::vector<std::pair<std::string, std::string>> specs = {
        { "Task",
            "# kept in the object spec\n{ and < lines belong to the text\n\t$<Cost> = "
            "init(\"1\");\n" },
        { "Note", "" },
    };
    const std::vector<std::pair<std::string, std::string>> queries
        = { { "Open tasks", "Condition x\n# kept in the query\n" } };
    EXPECT_EQ(specsOf(db), specs);
    EXPECT_EQ(queriesOf(db), queries);
    EXPECT_EQ(db.findObjectSpec("Task")->getFileName(), path);
    EXPECT_EQ(db.findObjectSpec("Task")->getFileLine(), 7);

    const std::string exported = m_dir.path().toStdString() + "/exported.def";
    ASSERT_EQ(db.exportSpecFile(exported), OVErrC_ok);
    const std::string separator(72, '#');
    // Object specs are written first and queries after them, although the source file began with
    // the query. The 72 "#" signs form a comment line outside any block, so reading the export
    // skips them.
    EXPECT_EQ(OvTest::readFile(exported),
        separator + "\n{Task\n" + specs[0].second + "}\n" + separator + "\n{Note\n}\n" + separator
            + "\n<Open tasks\n" + queries[0].second + ">\n");
    SpecDatabase again;
    ASSERT_EQ(again.readDefinitionFile(exported), OVErrC_ok);
    EXPECT_EQ(specsOf(again), specs);
    EXPECT_EQ(queriesOf(again), queries);

    // A redefinition keeps the object spec's identity and replaces its text.
    const int taskId = db.findObjectSpec("Task")->getId();
    // Only Task is named in this file, and Note stays, so the count remains 2. The id must survive
    // because objects refer to their spec by id.
    ASSERT_EQ(db.readDefinitionFile(file("changed.def", "{Task\nnew text\n}\n")), OVErrC_ok);
    EXPECT_EQ(db.getObjectSpecCount(), 2);
    EXPECT_EQ(db.findObjectSpec("Task")->getId(), taskId);
    EXPECT_EQ(db.findObjectSpec("Task")->getText(), "new text\n");
}

TEST_F(SpecsTest, DefinitionReaderErrorsNameTheLineAndKeepEarlierBlocks)
{
    const struct
    {
        const char* text;
        const char* message; // "P" stands for the path
        int specsKept;
    } cases[] = {
        { "# only comments\n\n\t\n", "", 0 },
        { "{\n", "(P:1): error: Empty spec name.", 0 },
        { "{A\n}\n<  \n", "(P:3): error: Empty query name.", 1 },
        { "{A\n}\nstray\n", "(P:3): error: Unknown line \"stray\" outside spec definition.", 1 },
        { "<Q\n}\n", "(P:2): error: Extra \"}\" tag.", 0 },
        { "{S\n>\n", "(P:2): error: Extra \">\" tag.", 0 },
        { "{A\n}\n{S\nbody\n\n", "(P:5): error: Unterminated spec \"S\"", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new database for each case, so specsKept counts the blocks of that case alone.
        SpecDatabase fresh;
        const std::string path = file("case.def", c.text);
        int status = 0;
        // The status is assigned inside the lambda, so it changes only if the reader returns; a
        // thrown error would leave it at 0.
        const Raised raised = catchRaised([&] { status = fresh.readDefinitionFile(path); });
        // The path is known only at run time, so the single letter after "(" is swapped for it:
        // "(P:3)" becomes the real path followed by ":3)". The empty message has no "(P:" and
        // stays empty.
        std::string expected = c.message;
        if (const auto at = expected.find("(P:"); at != std::string::npos)
            expected.replace(at + 1, 1, path);
        EXPECT_EQ(raised.details, expected);
        // An empty message marks a clean read with severity 0; the others must return severity 1,
        // a user error.
        EXPECT_EQ(severityOf(status), c.message[0] ? 1 : 0);
        EXPECT_EQ(fresh.getObjectSpecCount(), c.specsKept);
    }
    const std::string missing = m_dir.path().toStdString() + "/none.def";
    const Raised raised = catchRaised([&] { db.readDefinitionFile(missing); });
    EXPECT_EQ(raised.details, "Could not open the file " + missing);
}

// ---------------------------------------------------------------------------
// Inheritance and the default specs

TEST_F(SpecsTest, InheritanceCycleIsReportedAndTheOtherSpecsStillResolve)
{
    // A and B form the loop. C is outside it but uses A as a child spec, so it shows whether
    // resolving got past the error.
    ASSERT_EQ(db.readDefinitionFile(file("loop.def",
                  "{A\ninherits B;\n}\n{B\ninherits A;\n}\n{C\n$[Kids] = ${A}[];\n}\n")),
        OVErrC_ok);
    // With false, resolving ends at the first error, so C is never reached and has no children
    // yet.
    const Raised stopped
        = catchRaised([&] { EXPECT_EQ(severityOf(db.resolveAllSpecs(false)), 1); });
    EXPECT_EQ(stopped.details, "Spec Inheritance Error: A inherits itself through A -> B -> A.");
    EXPECT_EQ(db.findObjectSpec("C")->getChildCount(), 0);

    // With true, the walk goes on past the loop and the result is ok despite it. C then gets its
    // child entry, which refers to A by id even though A itself cannot be resolved.
    catchRaised([&] { EXPECT_EQ(db.resolveAllSpecs(true), OVErrC_ok); });
    EXPECT_EQ(db.findObjectSpec("C")->getChild(0)->getSpecId(), db.findObjectSpec("A")->getId());
}

// A plan can hold a long chain of specs each inheriting the one before:
// resolving them all resolves each spec once, bases first, and the last one
// still carries every base's variables.
TEST_F(SpecsTest, ALongInheritanceChainResolvesEachSpecOnce)
{
    // Each resolution of a spec goes through getFieldSpecs, so counting its calls shows repeated
    // work that the resolved result would hide.
    class CountingDatabase : public SpecDatabase
    {
    public:
        int getFieldSpecs(OVObjectSpec* spec) override
        {
            ++resolutions;
            return SpecDatabase::getFieldSpecs(spec);
        }
        int resolutions = 0;
    };
    const int count = 300;
    std::string definitions;
    for (int i = 0; i < count; ++i) {
        // For i = 1 this builds a block S1 that inherits S0 and sets V1 to "1"; S0 has no inherits
        // line and ends the chain.
        definitions += "{S" + std::to_string(i) + "\n";
        if (i > 0)
            definitions += "inherits S" + std::to_string(i - 1) + ";\n";
        definitions += "$<V" + std::to_string(i) + "> = init(\"" + std::to_string(i) + "\");\n}\n";
    }
    CountingDatabase chained;
    ASSERT_EQ(chained.readDefinitionFile(file("chain.def", definitions)), OVErrC_ok);
    // Set to zero here so that calls made while reading the file do not count.
    chained.resolutions = 0;
    ASSERT_EQ(chained.resolveAllSpecs(false), OVErrC_ok);
    // One call per spec gives 300. Resolving the whole chain below each spec anew would take 300 *
    // 301 / 2 = 45150.
    EXPECT_EQ(chained.resolutions, chained.getObjectSpecCount());

    const OVObjectSpec* last = chained.findObjectSpec("S" + std::to_string(count - 1));
    ASSERT_NE(last, nullptr);
    // Indirect bases count as well: S299 names only S298, yet has 299 bases.
    EXPECT_EQ(last->getInheritCount(), count - 1);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(last->findVarSpec("V" + std::to_string(i)), nullptr) << i;
}

// Many specs inheriting one wide spec would each copy all of its variables:
// the copies of resolving a plan are bounded, the specs past the bound are
// refused with a message, and the var specs the plan holds stay within it.
TEST_F(SpecsTest, ManySpecsInheritingAWideSpecStayWithinTheBound)
{
    // Unbounded, 600 heirs of 1000 variables would make 600000 inherited definitions, six times
    // the limit of 100000.
    const int width = 1000;
    const int heirs = 600;
    std::string definitions = "{Wide\n";
    for (int i = 0; i < width; ++i)
        definitions += "$<W" + std::to_string(i) + "> = init(\"x\");\n";
    definitions += "}\n";
    for (int i = 0; i < heirs; ++i)
        definitions += "{H" + std::to_string(i) + "\ninherits Wide;\n}\n";
    ASSERT_EQ(db.readDefinitionFile(file("wide.def", definitions)), OVErrC_ok);

    // True keeps the walk going after a refusal, so the specs past the limit are all tried.
    const Raised refused = catchRaised([&] { db.resolveAllSpecs(true); });
    EXPECT_EQ(refused.code, OVErrC_FileLineInvalid);
    EXPECT_NE(refused.details.find("Inheriting Wide would pass 100000 inherited definitions"),
        std::string::npos)
        << refused.details;

    // A set of pointers, so a var spec shared by several specs counts once.
    std::unordered_set<const OVVarSpec*> made;
    int whole = 0;
    for (int i = 0; i < db.getObjectSpecCount(); ++i) {
        const OVObjectSpec* spec = db.getObjectSpecAt(i);
        for (int v = 0; v < spec->getVarSpecCount(); ++v)
            made.insert(spec->getVarSpec(v));
        // Adds 1 for each spec that carries W0, Wide itself included.
        whole += spec->findVarSpec("W0") != nullptr;
    }
    // The 1000 definitions of Wide itself are not inherited, so they come on top of the limit:
    // 101000 at most.
    EXPECT_LE(made.size(), size_t(width + OVSpecResolver::maxInheritedDefinitions));
    // The specs before the bound carry every variable of their base.
    EXPECT_EQ(whole, 1 + OVSpecResolver::maxInheritedDefinitions / width);
    // W999 is the last variable of Wide, so H0 received the full set and not just its beginning.
    EXPECT_NE(db.findObjectSpec("H0")->findVarSpec("W999"), nullptr);
    // Their var specs stand on the base's definition records, not on copies.
    EXPECT_EQ(db.findObjectSpec("Wide")->findVarSpec("W0")->getReferenceCount(), whole);
    // H599 comes last, far past the limit. It lacks even the first variable, so a refused spec is
    // not filled part of the way.
    EXPECT_EQ(db.findObjectSpec("H599")->findVarSpec("W0"), nullptr);
}

TEST_F(SpecsTest, ErrorOfAnInheritedSpecReplacesTheBasesOwn)
{
    // Both specs are first resolved with empty texts, because spec() expects success. The faulty
    // text goes in afterwards, so the error first shows up when Task is resolved and pulls in
    // Broken.
    spec("Broken", "");
    db.findObjectSpec("Broken")->setText("bogus;");
    spec("Task", "");
    db.findObjectSpec("Task")->setText("inherits Broken;");
    int status = 0;
    OVObjectSpec* task = db.findObjectSpec("Task");
    try {
        status = db.resolveSpecInheritance(task, nullptr);
    } catch (const OVErrDetails&) {
        FAIL() << "a user error is returned, not thrown";
    }
    EXPECT_EQ(severityOf(status), 1);
    // Broken fails first with an error of its own; a count of 1 shows that Task's message took its
    // place instead of joining it.
    EXPECT_EQ(OVError::instance()->pendingCount(), 1);
    EXPECT_EQ(
        OVError::instance()->pendingAspect(0), "Spec Error: Task Error in inherited spec Broken.");
}

TEST_F(SpecsTest, InitialiseCreatesTheDefaultSpecsOnce)
{
    ASSERT_EQ(db.initialise(false), OVErrC_ok);
    const OVObjectSpec* defaults = db.findObjectSpec("Default");
    const OVObjectSpec* topLevel = db.findObjectSpec("TopLevel");
    ASSERT_TRUE(defaults && topLevel);
    EXPECT_EQ(defaults->getText(),
        "# Default objects can also have default objects as children\n"
        "$[Object] = ${Default}[];\n");
    EXPECT_EQ(topLevel->getText(),
        "# Allow Default objects at the top level of the database\n"
        "$[Object] = ${Default}[];\n");
    // Both default specs point their child entry at Default, so TopLevel has to refer to the same
    // spec and not to a copy.
    EXPECT_EQ(topLevel->getChild(0)->getSpecId(), defaults->getId());
    EXPECT_TRUE(topLevel->getChild(0)->isArray());
    // The database is itself an object with a spec, and TopLevel governs what may stand directly
    // under it.
    EXPECT_EQ(db.getSpecId(), topLevel->getId());

    // The object count is compared as well as the spec count, so a repeated call that made other
    // objects would also show.
    const int before = db.getObjectCount();
    ASSERT_EQ(db.ensureDefaultSpecs(), OVErrC_ok);
    ASSERT_EQ(db.initialise(false), OVErrC_ok);
    EXPECT_EQ(db.getObjectCount(), before);
    EXPECT_EQ(db.getObjectSpecCount(), 2);
}

TEST_F(SpecsTest, PositionsOutOfRangeAnswerNullAndRaiseNothing)
{
    ASSERT_EQ(db.initialise(false), OVErrC_ok);
    ASSERT_NE(db.getObjectSpecAt(1), nullptr);
    // Two specs fill positions 0 and 1, so 2 is the first one past the end. There are no queries,
    // which makes even 0 out of range below.
    for (int position : { -1, 2, 1000 })
        EXPECT_EQ(db.getObjectSpecAt(position), nullptr) << position;
    for (int position : { -1, 0, 1 })
        EXPECT_EQ(db.getQueryAt(position), nullptr) << position;
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// ---------------------------------------------------------------------------
// Applying specs

TEST_F(SpecsTest, ApplySpecFallsBackToDefaultAndFailsWithoutAnySpec)
{
    SpecEntry* loose = entry(nullptr, "", -1);
    // Spec id -1 asks for the fallback, but no Default exists yet. The message then carries the
    // object's id, not the -1.
    const Raised raised = catchRaised([&] { db.applySpec(loose, -1, false); });
    EXPECT_EQ(raised.code, OVErrC_Error);
    EXPECT_EQ(
        raised.details, "Could not find the object spec for ID " + std::to_string(loose->getId()));

    ASSERT_EQ(db.ensureDefaultSpecs(), OVErrC_ok);
    ASSERT_EQ(db.applySpec(loose, -1, false), OVErrC_ok);
    EXPECT_EQ(loose->getSpecId(), db.findObjectSpec("Default")->getId());
}

TEST_F(SpecsTest, MandatoryChildrenAreAlwaysCreatedAddCreateOnlyWhenAsked)
{
    // Note comes first because Task's text refers to it. In that text [+] marks a mandatory child
    // and [^] one that is created only when applySpec is called with true.
    const int note = spec("Note", "");
    spec("Task", "$[Note] = ${Note}[+];\n$[Extra] = ${Note}[^];\n$[Sub] = ${Task}[+];\n");
    const int taskId = db.findObjectSpec("Task")->getId();
    SpecEntry* task = entry(nullptr, "", -1);

    ASSERT_EQ(db.applySpec(task, taskId, false), OVErrC_ok);
    EXPECT_EQ(task->getSpecId(), taskId);
    EXPECT_EQ(task->countChildren("Note"), 1);
    EXPECT_EQ(task->countChildren("Extra"), 0);
    // A Task child of a Task would need one of its own, without end.
    EXPECT_EQ(task->countChildren("Sub"), 0);
    EXPECT_EQ(task->findChildByMemberTag("Note")->getSpecId(), note);

    // The second pass finds the mandatory Note in place and does not add another; only Extra is
    // new. That makes two createObject calls in total.
    ASSERT_EQ(db.applySpec(task, taskId, true), OVErrC_ok);
    EXPECT_EQ(task->countChildren("Note"), 1);
    EXPECT_EQ(task->countChildren("Extra"), 1);
    EXPECT_EQ(db.created, 2);
}

TEST_F(SpecsTest, ChildrenKeepAnInheritingSpecAndTakeTheEntrysOtherwise)
{
    const int note = spec("Note", "");
    const int memo = spec("Memo", "inherits Note;");
    const int other = spec("Other", "");
    const int task = spec("Task", "$[Note] = ${Note}[];\n");
    // The entry for Note accepts any number of children and creates none, so the three added next
    // are the only ones.
    SpecEntry* parent = entry(nullptr, "", task);
    SpecEntry* keeps = entry(parent, "Note", memo);
    SpecEntry* changes = entry(parent, "Note", other);
    SpecEntry* elsewhere = entry(parent, "Misc", other);

    // Memo inherits Note, so that child may keep it. Other does not, so that child is switched to
    // Note. No entry of Task covers the tag Misc, so the last child is left alone.
    ASSERT_EQ(db.applySpec(parent, task, false), OVErrC_ok);
    EXPECT_EQ(keeps->getSpecId(), memo);
    EXPECT_EQ(changes->getSpecId(), note);
    EXPECT_EQ(elsewhere->getSpecId(), other);
}

// ---------------------------------------------------------------------------
// Questions about specs

TEST_F(SpecsTest, InheritanceQuestionsLookOneLevel)
{
    const int note = spec("Note", "");
    const int memo = spec("Memo", "inherits Note;");
    // A defunct spec is listed only when the third argument of getSpecsInheriting is true, and a
    // baseOnly spec only when the second is.
    spec("OldMemo", "inherits Note;\ndefunct;");
    spec("Abstract", "baseOnly;");
    spec("Concrete", "inherits Abstract;");
    const int task
        = spec("Task", "$[Note] = ${Note}[];\n$[Lone] = ${Note};\n$[More] = ${Memo}[];\n");

    // The first argument is the base and the second the spec asked about. A spec counts as
    // inheriting itself, and -1 inherits nothing.
    EXPECT_TRUE(db.inheritsSpec(note, note));
    EXPECT_TRUE(db.inheritsSpec(note, memo));
    EXPECT_FALSE(db.inheritsSpec(memo, note));
    EXPECT_FALSE(db.inheritsSpec(note, -1));

    using Names = std::vector<std::string>;
    const OVObjectSpec* noteSpec = db.findObjectSpec("Note");
    const OVObjectSpec* abstractSpec = db.findObjectSpec("Abstract");
    EXPECT_EQ(db.getSpecsInheriting(noteSpec, false, false), (Names { "Note", "Memo" }));
    EXPECT_EQ(db.getSpecsInheriting(noteSpec, false, true), (Names { "Note", "Memo", "OldMemo" }));
    EXPECT_EQ(db.getSpecsInheriting(abstractSpec, false, false), (Names { "Concrete" }));
    EXPECT_EQ(db.getSpecsInheriting(abstractSpec, true, false), (Names { "Abstract", "Concrete" }));

    SpecEntry* parent = entry(nullptr, "", task);
    // Memo can be reached both as an heir of Note and through the entry More, yet it appears once.
    // OldMemo is left out because it is defunct.
    const std::vector<std::pair<int, std::string>> choices
        = { { -1, "<None>" }, { note, "Note" }, { memo, "Memo" } };
    EXPECT_EQ(choicesOf(db.getChildSpecChoices(parent->getId(), true)), choices);
    EXPECT_EQ(db.getChildSpecChoices(parent->getId(), false).count(), 2);
    // Without a spec on the parent the list is empty, and not even "<None>" is offered.
    EXPECT_EQ(db.getChildSpecChoices(entry(nullptr, "", -1)->getId(), true).count(), 0);

    // The parent's entry governs the child, whatever its own spec.
    SpecEntry* child = entry(parent, "More", note);
    EXPECT_EQ(db.getSpecForObject(child), db.findObjectSpec("Memo"));
    EXPECT_EQ(db.getSpecForObject(parent), db.findObjectSpec("Task"));
}

TEST_F(SpecsTest, MandatoryChildIsTheOnlyFillerUnlessCountIgnored)
{
    spec("Note", "");
    const int task = spec("Task", "$[Note] = ${Note}[+];\n$[Other] = ${Note}[];\n");
    SpecEntry* parent = entry(nullptr, "", task);
    // No applySpec call is needed: adding the parent with Task as its spec has already created the
    // mandatory Note.
    const int first = parent->findChildByMemberTag("Note")->getId();
    EXPECT_TRUE(db.isMandatoryChild(first, false));
    // With two children tagged Note, either could go and the entry would still be filled, so the
    // answer turns false unless the count is ignored.
    const int second = entry(parent, "Note", -1)->getId();
    EXPECT_FALSE(db.isMandatoryChild(second, false));
    EXPECT_TRUE(db.isMandatoryChild(second, true));
    // Ignoring the count does not make every child mandatory: the entry for Other lacks [+], and
    // the parent stands under no mandatory entry.
    EXPECT_FALSE(db.isMandatoryChild(entry(parent, "Other", -1)->getId(), true));
    EXPECT_FALSE(db.isMandatoryChild(parent->getId(), true));
}

// ---------------------------------------------------------------------------
// Values offered for variables

TEST_F(SpecsTest, ReferenceAndVariableValues)
{
    const int note = spec("Note", "");
    const int memo = spec("Memo", "inherits Note;");
    const int other = spec("Other", "");
    // Padding, a repeated bob and a blank value are mixed in to show that values are trimmed,
    // listed once and dropped when blank.
    const std::pair<int, const char*> owners[]
        = { { note, " bob" }, { memo, "ann " }, { note, "bob" }, { note, "  " }, { other, "zed" } };
    for (const auto& [specId, value] : owners)
        entry(nullptr, "", specId)->addVariable(new OVVariable("Owner", value, true));
    // The value "gone" must turn up in neither query, since deleted objects are passed over.
    SpecEntry* deleted = entry(nullptr, "", note);
    deleted->addVariable(new OVVariable("Owner", "gone", true));
    ASSERT_EQ(db.deleteObject(deleted->getId(), ""), OVErrC_ok);

    using Names = std::vector<std::string>;
    const std::string syntax = "ERROR: REFERENCE should be followed by \"${SPEC} $<VARIABLE>\"";
    // A spec brings in its heirs, so Note yields ann from the Memo object, while Memo yields ann
    // alone. SYSTEM takes the values from getValueList and sorts them. Spaces inside the brackets
    // and text after the variable are ignored.
    const std::pair<const char*, Names> cases[] = {
        { "${Note} $<Owner>", { "ann", "bob" } },
        { " ${ Memo }$< Owner > and more", { "ann" } },
        { "${SYSTEM} $<PEOPLE>", { "amy", "zed" } },
        { "${Nope} $<Owner>", { "Cannot find spec Nope" } },
        { "$<Owner>", { syntax } },
        { "${Note $<Owner>", { syntax } },
        { "", { syntax } },
    };
    for (const auto& [constraint, expected] : cases) {
        SCOPED_TRACE(constraint);
        // The old content must go: results replace the list and are not appended. A bad constraint
        // also returns ok, with the message as the only value.
        Names values = { "stale" };
        EXPECT_EQ(db.getReferenceValues(constraint, values), OVErrC_ok);
        EXPECT_EQ(values, expected);
    }
    Names values = { "stale" };
    EXPECT_EQ(db.getVariableValues("Owner", values), OVErrC_ok);
    // Unlike the reference values these are not sorted: they come in the order first met, over
    // objects of every spec.
    EXPECT_EQ(values, (Names { "bob", "ann", "zed" }));
}

// ---------------------------------------------------------------------------
// Scripts with errors

TEST_F(SpecsTest, ScriptErrorsAreFoundInWalkOrderEachOnce)
{
    // The owner takes the script, which is then run once so that a failure leaves its error text.
    // run() returns ok even when the program throws, so the text is the only sign of the error.
    const auto addScript = [](OVDBObject& owner, const std::string& program) {
        auto* script = new OVDBScript("s", program);
        EXPECT_EQ(owner.addScript(script), OVErrC_ok);
        EXPECT_EQ(script->run(&owner), OVErrC_ok);
        return script;
    };
    const int note = spec("Note", "");
    OVObjectSpec& noteSpec = *db.getObjectSpec(note);
    SpecEntry* object = entry(nullptr, "", note);
    const OVDBScript* specError = addScript(noteSpec, "throw new Error('spec');");
    // Runs without error, so the walk has to pass over it on the way from the spec to the object.
    addScript(noteSpec, "1 + 1;");
    const OVDBScript* objectError = addScript(*object, "throw new Error('object');");
    const OVDBScript* ownError = addScript(db, "throw new Error('own');");
    ASSERT_FALSE(specError->getErrorText().empty());

    struct Found
    {
        const OVDBScript* script;
        int objectId;
        int specId;
    };
    const auto next = [this](const OVDBScript* after) {
        // Both ids start at 7, so the -1 and 0 expected below can only come from the call writing
        // them.
        Found found { nullptr, 7, 7 };
        found.script = db.findNextScriptError(after, found.objectId, found.specId);
        return found;
    };
    // Null starts the walk. Scripts of specs come first, then those of objects, then the
    // database's own, and each result is passed back in to get the next.
    Found found = next(nullptr);
    EXPECT_EQ(found.script, specError);
    EXPECT_EQ(found.specId, note);
    EXPECT_EQ(found.objectId, -1);
    found = next(found.script);
    EXPECT_EQ(found.script, objectError);
    EXPECT_EQ(found.objectId, object->getId());
    EXPECT_EQ(found.specId, -1);
    found = next(found.script);
    EXPECT_EQ(found.script, ownError);
    // The database reports its own scripts under object id 0, which sets them apart from the -1
    // that means no object.
    EXPECT_EQ(found.objectId, 0);
    found = next(found.script);
    // The end of the walk is a null script with both ids set back to -1.
    EXPECT_EQ(found.script, nullptr);
    EXPECT_EQ(found.objectId, -1);
    EXPECT_EQ(found.specId, -1);

    // A script no longer held starts the walk again.
    const OVDBScript stray("stray", "");
    EXPECT_EQ(next(&stray).script, specError);
}

} // namespace
} // namespace OvDbTest
