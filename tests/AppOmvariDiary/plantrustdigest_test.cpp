// The trust digest kept per object: after every kind of edit it equals the digest made from
// scratch.
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibGui/base/ovscriptprompter.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/common/paramstorescope.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

using namespace Omvari;
using OvPlanTest::addEntry;

namespace {

// Refuses whatever is asked, and counts the questions.
class CountingPrompter : public OVScriptPrompter
{
public:
    CountingPrompter() { install(this); }
    ~CountingPrompter() override { install(nullptr); }
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ++m_asked;
        return OVPrompter::No;
    }
    int m_asked = 0;
};

// A plan whose commands read variables of their entries' parents: Owner on
// the project, Stage on its phase, Company on the plan itself, the title of
// a parent; a global script.
class TrustDigestPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(m_plan.openWritable(m_dir.filePath("plan.ovp").toStdString(), true, "", false,
                      false, false, "", true),
            OVErrC_ok);
        m_project = addEntry(m_plan, nullptr, 'T', "Project");
        m_phase = addEntry(m_plan, m_project, 'T', "Phase");
        m_other = addEntry(m_plan, m_project, 'T', "Other phase");
        m_task = addEntry(m_plan, m_phase, 'T', "Task");
        m_plain = addEntry(m_plan, m_phase, 'T', "Plain task");
        ASSERT_TRUE(m_project && m_phase && m_other && m_task && m_plain);
        m_taskId = m_task->getId();
        m_phaseId = m_phase->getId();
        m_project->setVariable("Owner", "Ann");
        m_phase->setVariable("Stage", "design");
        m_task->getCommand()->setCommandsText("echo $<Owner> $<Stage> $<^Stage> $<Missing>");
        m_plan.setVariable("Company", "Acme");
        m_other->getCommand()->setCommandsText("echo $<Company>");
        DiaryEntry* parent = addEntry(m_plan, m_project, 'T', "Parent");
        DiaryEntry* child = addEntry(m_plan, parent, 'T', "Child");
        ASSERT_TRUE(parent && child);
        m_parentId = parent->getId();
        child->getCommand()->setCommandsText("echo $<^Title>");
        ASSERT_EQ(
            m_plan.addScript(new OVDBScript("Tidy", "OVSet('Title', 'tidied');", "")), OVErrC_ok);
        ASSERT_EQ(m_plan.commitTransaction("Set up"), OVErrC_ok);
    }

    void TearDown() override { m_plan.close(); }

    int commit(OVDBObject* changed, const std::string& caption)
    {
        changed->markModified();
        return m_plan.commitTransaction(caption);
    }

    // The digest of the plan as a read of its file makes it, which the
    // digest kept for the plan's trust is compared with when it opens.
    std::string digestAsRead()
    {
        Diary back;
        EXPECT_EQ(OvPlanTest::readPlan(back, OvPlanTest::planText(m_plan)), OVErrC_ok);
        return back.scriptBearingDigest(true);
    }

    QTemporaryDir m_dir;
    const ParamStoreScope m_settings { QDir(m_dir.path()).filePath("settings.ini").toStdString() };
    Diary m_plan;
    DiaryEntry* m_project = nullptr;
    DiaryEntry* m_phase = nullptr;
    DiaryEntry* m_other = nullptr;
    DiaryEntry* m_task = nullptr;
    DiaryEntry* m_plain = nullptr;
    int m_taskId = -1; // the task's id, which outlives an undo's reload
    int m_phaseId = -1; // likewise
    int m_parentId = -1; // an entry whose child's command reads its title
    OVObjectSpec* m_kind = nullptr; // a spec the plan owns once added
    OVObjectSpec* m_otherKind = nullptr; // likewise, with the same names
    int m_kindEntryId = -1; // the entry of m_kind
    OVObjectSpec* m_derived = nullptr; // a spec the plan owns once added, inheriting by name
};

// Each edit in turn on the same plan, as a session makes them: the digest
// kept from the edits before equals the one made from every object, and an
// edit of what runs (or of a value it reads) changes it.
TEST_F(TrustDigestPlan, AfterEachEditTheDigestEqualsTheOneMadeFromScratch)
{
    const struct
    {
        const char* name;
        std::function<int()> edit;
        bool changes;
    } edits[] = {
        { "rename",
            [&] {
                m_plain->getProps()->setTitle("Renamed");
                return commit(m_plain, "Rename");
            },
            false },
        { "new entry",
            [&] {
                DiaryEntry* added = addEntry(m_plan, m_phase, 'T', "Added");
                added->getCommand()->setCommandsText("echo $<Stage>");
                return m_plan.commitTransaction("New entry");
            },
            true },
        { "changed command",
            [&] {
                m_task->getCommand()->setCommandsText("echo $<Owner> only");
                return commit(m_task, "Command");
            },
            true },
        { "a parent's value that a command reads",
            [&] {
                m_project->setVariable("Owner", "Bob");
                return m_plan.commitTransaction("Owner");
            },
            true },
        { "a plan-level value that a command reads",
            [&] {
                m_plan.setVariable("Company", "Globex");
                return m_plan.commitTransaction("Company");
            },
            true },
        { "a value of the parent's parent, in place",
            [&] {
                m_project->setVariable("Owner", "Cleo");
                return m_plan.commitInPlace();
            },
            true },
        { "moved entry",
            [&] {
                std::unique_ptr<OVDBObject> cut;
                OV_CHECK(m_plan.removeObject(m_task->getId(), cut, false));
                OVDBObject* moved = cut.release();
                OV_CHECK(m_plan.addObject(moved, m_other, moved->getContainerTag(),
                    moved->getMemberTag(), moved->getSpecId(), std::string()));
                m_task = nullptr;
                return m_plan.commitTransaction("Move");
            },
            true },
        { "changed global script",
            [&] {
                m_plan.getScript(0)->setScript("OVSet('Title', 'taken');");
                return commit(&m_plan, "Script");
            },
            true },
        { "undo", [&] { return m_plan.undo(); }, true },
        { "redo", [&] { return m_plan.redo(); }, true },
        // A tombstone keeps what it held, which an undo brings back, but is
        // linked to no parent, as a read of the file leaves it: the values
        // its commands read above it no longer count.
        { "deleted entry whose child reads its title",
            [&] { return m_plan.deleteObject(m_parentId, "Delete parent"); }, true },
        { "deleted entry",
            [&] { return m_plan.deleteObject(m_plan.getEntry(m_taskId)->getId(), "Delete"); },
            true },
        // A spec's texts are read by every object of it.
        { "new spec with nothing that runs",
            [&] {
                m_kind = new OVObjectSpec("Kind");
                m_kind->setText("$<Code> = init(\"\");\n");
                OV_CHECK(m_plan.addObjectSpec(m_kind));
                OV_CHECK(m_plan.resolveSpecInheritance(m_kind, nullptr));
                DiaryEntry* added = nullptr;
                OV_CHECK(
                    m_plan.createEntry(m_plan.getEntry(m_phaseId), "", m_kind->getId(), &added));
                m_kindEntryId = added->getId();
                return m_plan.commitTransaction("Kind");
            },
            false },
        { "that spec's text changed, still with nothing that runs",
            [&] {
                m_kind->setText("$<Code> = init(\"A\");\n");
                return commit(m_kind, "Kind text");
            },
            false },
        { "that spec given a calculated value that its entry reads",
            [&] {
                m_kind->setText("$<Code> = init(\"\");\n$<Cost> = eval(\"$=($<Hours> * 10)\");\n");
                return commit(m_kind, "Kind value");
            },
            true },
        { "the calculated value reading another name",
            [&] {
                m_kind->setText("$<Code> = init(\"\");\n$<Cost> = eval(\"$=($<Stage> * 10)\");\n");
                return commit(m_kind, "Kind reference");
            },
            true },
        { "another spec of the same names",
            [&] {
                m_otherKind = new OVObjectSpec("Variant");
                m_otherKind->setText(
                    "$<Code> = init(\"\");\n$<Cost> = eval(\"$=($<Stage> * 20)\");\n");
                OV_CHECK(m_plan.addObjectSpec(m_otherKind));
                OV_CHECK(m_plan.resolveSpecInheritance(m_otherKind, nullptr));
                return m_plan.commitTransaction("Other kind");
            },
            true },
        // Nothing but the spec followed changes: the entry reads the same names.
        { "the entry switched to it",
            [&] {
                OV_CHECK(
                    m_plan.applySpec(m_plan.getEntry(m_kindEntryId), m_otherKind->getId(), false));
                return m_plan.commitTransaction("Switch kind");
            },
            true },
        // What a spec inherits is found by name, so names count as texts do,
        // before the specs are resolved again as much as after.
        { "a spec that inherits one by name, and an entry of it",
            [&] {
                m_derived = new OVObjectSpec("Derived");
                m_derived->setText("inherits Kind;\ninherits Plain;\n");
                auto* plain = new OVObjectSpec("Plain");
                plain->setText("$<Code> = init(\"\");\n");
                OV_CHECK(m_plan.addObjectSpec(plain));
                OV_CHECK(m_plan.addObjectSpec(m_derived));
                OV_CHECK(m_plan.resolveAllSpecs(false));
                DiaryEntry* added = nullptr;
                OV_CHECK(
                    m_plan.createEntry(m_plan.getEntry(m_phaseId), "", m_derived->getId(), &added));
                return m_plan.commitTransaction("Derived");
            },
            true },
        { "the two specs of the same names swap names",
            [&] {
                m_kind->setName("Swapping");
                m_otherKind->setName("Kind");
                m_kind->setName("Variant");
                m_kind->markModified();
                return commit(m_otherKind, "Swap kinds");
            },
            true },
        { "the text of an inherited spec with nothing that runs",
            [&] {
                OVObjectSpec* plain = m_plan.findObjectSpec("Plain");
                plain->setText("$<Code> = init(\"B\");\n");
                return commit(plain, "Plain text");
            },
            true },
        // Resolving marks no spec changed: a spec that inherits a calculated
        // value only once resolved again changes its record and its entry's
        // all the same, with nothing else changed since the last digest.
        { "the specs resolved again after a base they inherit was given a calculated value",
            [&] {
                auto* quiet = new OVObjectSpec("Quiet");
                quiet->setText("$<Code> = init(\"\");\n");
                auto* heir = new OVObjectSpec("Heir");
                heir->setText("inherits Quiet;\n");
                OV_CHECK(m_plan.addObjectSpec(quiet));
                OV_CHECK(m_plan.addObjectSpec(heir));
                OV_CHECK(m_plan.resolveAllSpecs(false));
                DiaryEntry* added = nullptr;
                OV_CHECK(m_plan.createEntry(m_plan.getEntry(m_phaseId), "", heir->getId(), &added));
                OV_CHECK(m_plan.commitTransaction("Heir"));
                quiet->setText("$<Code> = init(\"\");\n$<Rate> = eval(\"$=($<Stage> * 2)\");\n");
                OV_CHECK(commit(quiet, "Quiet value"));
                if (m_plan.scriptBearingDigest() != m_plan.scriptBearingDigest(true))
                    return static_cast<int>(OVErrC_Error);
                return m_plan.resolveAllSpecs(false);
            },
            true },
        // A new spec with nothing that runs changes no record but those of
        // the specs that inherit its name.
        { "a new spec taking the name that another spec inherits",
            [&] {
                OVObjectSpec* quiet = m_plan.findObjectSpec("Quiet");
                quiet->setName("Silent");
                OV_CHECK(commit(quiet, "Quiet renamed"));
                if (m_plan.scriptBearingDigest() != m_plan.scriptBearingDigest(true))
                    return static_cast<int>(OVErrC_Error);
                auto* taker = new OVObjectSpec("Quiet");
                taker->setText("$<Code> = init(\"\");\n");
                return m_plan.addObjectSpec(taker);
            },
            true },
    };
    std::string before = m_plan.scriptBearingDigest();
    ASSERT_FALSE(before.empty());
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(e.edit(), OVErrC_ok);
        const std::string kept = m_plan.scriptBearingDigest();
        EXPECT_EQ(kept, m_plan.scriptBearingDigest(true));
        EXPECT_EQ(kept, digestAsRead());
        EXPECT_EQ(kept != before, e.changes);
        before = kept;
    }

    // Saved, closed and opened again, the plan is the user's own.
    ASSERT_EQ(m_plan.saveDatabase(false, false), OVErrC_ok);
    m_plan.close();
    CountingPrompter prompter;
    Diary again;
    ASSERT_EQ(again.openWritable(m_dir.filePath("plan.ovp").toStdString(), false, "", false, false,
                  false, "", true),
        OVErrC_ok);
    EXPECT_EQ(prompter.m_asked, 0);
    EXPECT_TRUE(again.mayRunScripts());
    EXPECT_EQ(again.scriptBearingDigest(), again.scriptBearingDigest(true)) << "as opened";
    again.close();
}

} // namespace
