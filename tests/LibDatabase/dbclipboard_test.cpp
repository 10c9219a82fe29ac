// OVDBClipboard: paste targets, cut and paste with ids, paste failures, the clipboard file.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdbclipboard.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "tests/common/filefaults.h"

#include <QDir>

#include <cerrno>

namespace OvDbTest {
namespace {

// The name given here becomes part of the clipboard's file name, .ClipTest.clp, for as long as no
// plan file has been looked up.
class ClipDatabase : public EntryPlan
{
public:
    ClipDatabase()
        : EntryPlan("ClipTest")
    {
    }
};

// Each test works on an open plan with clipboards of its own. Specs and entries are made through
// the base fixture, and the helpers here fill a clipboard and read back what a paste left under a
// parent.
class ClipboardTest : public OpenPlanTest<ClipDatabase, TestEntry>
{
protected:
    // Puts a duplicate of the object on the clipboard, as the copy command does.
    void copyToClipboard(OVDBClipboard& clipboard, int id)
    {
        std::unique_ptr<OVDBObject> copy;
        // The duplicate belongs to the caller until release hands it to the clipboard's list. A
        // failed assertion leaves just this helper, so the calling test would go on with nothing
        // added.
        ASSERT_EQ(db.duplicateObject(id, copy), OVErrC_ok);
        clipboard.getObjects().add(copy.release());
    }

    // Gives the names of the children under one member tag. Each child must be an OVDBUser, since
    // the cast is not checked at run time.
    static std::vector<std::string> namesUnder(const OVDBObject& parent, const std::string& tag)
    {
        // The list must not own its entries: they belong to the database and would otherwise be
        // deleted with the list.
        OVPtrArray<OVDBObject> children(false);
        parent.getChildren(tag, children);
        std::vector<std::string> names;
        for (const OVDBObject* child : children) {
            // Objects marked deleted can still be among the children, so they are left out by
            // their state.
            if (child->getState() != 'D')
                names.push_back(static_cast<const OVDBUser*>(child)->getName());
        }
        return names;
    }
};

using Places = std::vector<OVSpecPlace>;

// ---------------------------------------------------------------------------
// Where objects may go

TEST_F(ClipboardTest, PasteTargetsAreTheArrayEntriesEveryObjectsSpecHasOrInherits)
{
    spec("Base", "");
    spec("Task", "");
    const int a = spec("A", "inherits Base;\ninherits Task;");
    const int b = spec("B", "inherits Task;");
    // One takes a single Task rather than an array, so it must not appear among the targets.
    const int holder = spec("Holder",
        "$[Tasks] = ${Task}[];\n$[Bases] = ${Base}[];\n$[As] = ${A}[];\n$[One] = ${Task};\n"
        "$[Also] = ${Task}[];\n");
    TestEntry* target = entry(nullptr, "target", "", holder);

    OVDBClipboard clipboard(&db);
    EXPECT_EQ(clipboard.getPasteTargets(target), Places {});
    copyToClipboard(clipboard, entry(nullptr, "a", "", a)->getId());
    // The object counts as an A and, by inheritance, as a Base and a Task. The targets are sorted
    // by spec and then by member, so Also comes before Tasks although it is declared later.
    EXPECT_EQ(clipboard.getPasteTargets(target),
        (Places { { "A", "As" }, { "Base", "Bases" }, { "Task", "Also" }, { "Task", "Tasks" } }));
    // The clipboard now holds an A and a B. Both can stand just where a Task can, so As and Bases
    // drop out.
    copyToClipboard(clipboard, entry(nullptr, "b", "", b)->getId());
    EXPECT_EQ(
        clipboard.getPasteTargets(target), (Places { { "Task", "Also" }, { "Task", "Tasks" } }));

    // An object whose spec the database lacks leaves no target.
    copyToClipboard(clipboard, entry(nullptr, "plain", "", -1)->getId());
    EXPECT_EQ(clipboard.getPasteTargets(target), Places {});
}

TEST_F(ClipboardTest, CreatableChildrenListTheDefaultSpecFirst)
{
    spec("Note", "");
    spec("Aardvark", "inherits Note;");
    spec("Memo", "inherits Note;");
    spec("Draft", "inherits Note;\nbaseOnly;");
    // Single is no array and so offers nothing. Kids takes Note and what inherits it, with Memo as
    // the default.
    const int holder = spec("Holder", "$[Single] = ${Note};\n$[Kids] = ${Note=Memo}[];\n");
    TestEntry* target = entry(nullptr, "target", "", holder);
    // The default Memo leads, followed by the declared spec Note and then the inheriting Aardvark.
    // Draft is baseOnly and cannot be created.
    EXPECT_EQ(getCreatableChildren(&db, target),
        (Places { { "Memo", "Kids" }, { "Note", "Kids" }, { "Aardvark", "Kids" } }));
    EXPECT_EQ(getCreatableChildren(&db, entry(nullptr, "plain", "", -1)), Places {});
}

// ---------------------------------------------------------------------------
// Pasting

TEST_F(ClipboardTest, CutObjectComesBackUnderItsOldIdThenAsANewCopy)
{
    const int task = spec("Task", "$[Sub] = ${Task}[];\n");
    TestEntry* parent = entry(nullptr, "parent", "", task);
    // Ids are kept instead of pointers, because the cut takes the object and its child out of the
    // database.
    const int cutId = entry(parent, "cut", "Sub", task)->getId();
    const int grandchildId = entry(db.getObject(cutId), "grandchild", "Sub", task)->getId();

    OVDBClipboard clipboard(&db);
    std::unique_ptr<OVDBObject> removed;
    ASSERT_EQ(db.removeObject(cutId, removed, false), OVErrC_ok);
    clipboard.getObjects().add(removed.release());
    // This flag marks the content as cut rather than copied, and it is what lets the first paste
    // use the old ids again.
    clipboard.setNotifyOverwrite(true);
    ASSERT_EQ(db.commitTransaction("Cut"), OVErrC_ok);
    EXPECT_TRUE(clipboard.hasCutObjects());

    // The list starts as an owning one, and paste must turn that off: the pasted objects belong to
    // the database, and two owners would delete them twice.
    OVPtrArray<OVDBObject> pasted(true);
    ASSERT_EQ(clipboard.paste(parent, pasted, "Sub"), OVErrC_ok);
    ASSERT_EQ(pasted.count(), 1);
    EXPECT_FALSE(pasted.isOwning());
    EXPECT_EQ(pasted[0]->getId(), cutId);
    EXPECT_EQ(db.getObject(cutId), pasted[0]);
    EXPECT_EQ(db.getObject(grandchildId)->getState(), 'N');
    EXPECT_EQ(db.getObject(grandchildId)->getParent(), pasted[0]);
    EXPECT_EQ(db.getUndoText(), "Paste objects");
    // The first paste uses up the cut mark but not the content, so the same objects can be pasted
    // again as copies.
    EXPECT_FALSE(clipboard.hasCutObjects());
    EXPECT_TRUE(clipboard.hasObjects());

    ASSERT_EQ(clipboard.paste(parent, pasted, "Sub"), OVErrC_ok);
    ASSERT_EQ(pasted.count(), 1);
    // The old id is taken by the first paste, so this copy needs a new one. The same holds for its
    // grandchild, whose id is checked at the end.
    EXPECT_NE(pasted[0]->getId(), cutId);
    EXPECT_EQ(namesUnder(*parent, "Sub"), (std::vector<std::string> { "cut", "cut" }));
    EXPECT_EQ(namesUnder(*pasted[0], "Sub"), (std::vector<std::string> { "grandchild" }));
    EXPECT_NE(pasted[0]->findChildByMemberTag("Sub")->getId(), grandchildId);
}

TEST_F(ClipboardTest, PasteAsGivesTheNamedSpecAndPasteFailuresAreReported)
{
    const int task = spec("Task", "$[Sub] = ${Task}[];\n");
    const int note = spec("Note", "");
    TestEntry* parent = entry(nullptr, "parent", "", task);
    OVDBClipboard clipboard(&db);
    OVPtrArray<OVDBObject> pasted(false);

    Raised raised = catchRaised([&] { clipboard.pasteAs(parent, pasted, "Sub", "Note"); });
    EXPECT_EQ(raised.code, OVErrC_NullPointer);
    EXPECT_EQ(raised.details, "No object on the clipboard.");

    copyToClipboard(clipboard, entry(parent, "child", "Sub", task)->getId());
    ASSERT_EQ(clipboard.pasteAs(parent, pasted, "Sub", "Note"), OVErrC_ok);
    ASSERT_EQ(pasted.count(), 1);
    EXPECT_EQ(pasted[0]->getSpecId(), note);
    // The new spec goes to the pasted copy. The object on the clipboard keeps its own, so a later
    // paste is not affected.
    EXPECT_EQ(clipboard.getObjects()[0]->getSpecId(), task);

    // Nothing to paste with: nothing pasted, the step still recorded.
    ASSERT_EQ(db.commitTransaction("Before"), OVErrC_ok);
    ASSERT_EQ(clipboard.pasteAs(parent, pasted, "Sub", "Nowhere"), OVErrC_ok);
    // The list still held the object of the earlier paste, so a count of 0 shows that it was
    // emptied.
    EXPECT_EQ(pasted.count(), 0);
    EXPECT_EQ(db.getUndoText(), "Paste objects");

    raised = catchRaised([&] { clipboard.paste(parent, pasted, ""); });
    EXPECT_EQ(raised.code, OVErrC_NullPointer);
    EXPECT_EQ(raised.details, "Missing spec or member tag.");

    copyToClipboard(clipboard, entry(nullptr, "plain", "", -1)->getId());
    // Counted after the plain entry was made, so the difference comes from the paste alone. The
    // clipboard holds the child first and the plain object, which has no spec, second.
    const int before = db.getObjectCount();
    raised = catchRaised([&] { clipboard.paste(parent, pasted, "Sub"); });
    EXPECT_EQ(raised.details, "Missing spec or member tag.");
    // The object before the failing one stays added.
    EXPECT_EQ(db.getObjectCount(), before + 1);
}

// ---------------------------------------------------------------------------
// The clipboard file

TEST_F(ClipboardTest, ClipboardFileKeepsCutObjectsAcrossARestart)
{
    OVDBClipboard clipboard(&db);
    // Until the clipboard has been read, the path is built from the cache folder and the
    // database's name. Reading switches it to one derived from the plan's path, even when no file
    // exists there.
    EXPECT_EQ(
        clipboard.getClipboardFile(), joinPath(OVApplication::cacheLocation(), ".ClipTest.clp"));
    ASSERT_EQ(clipboard.readClipboardFile(), OVErrC_ok);
    // Among the plan's companions in the cache, not beside the plan.
    const std::string clipFile = OVDatabase::makePartPath(m_file, true) + ".clp";
    EXPECT_EQ(clipboard.getClipboardFile(), clipFile);
    EXPECT_FALSE(clipboard.hasObjects());

    ASSERT_EQ(clipboard.writeClipboardFile(), OVErrC_ok);
    EXPECT_EQ(readFile(clipFile), "{OVDBClipboard\n!N!0\n}\n");

    // The stored form of one cut plain object.
    std::unique_ptr<OVDBObject> plain = readAs<OVDBObject>(
        "{OVDBObject\n!I!42\n!P!7\n!C!E\n!O!3\n!CT!000012000202024000000\n}\n");
    ASSERT_TRUE(plain);
    clipboard.getObjects().add(plain.release());
    copyToClipboard(clipboard, entry(nullptr, "kept", "", -1)->getId());
    // The mark is stored as the number after !N!: 0 for the empty clipboard above and 1 below. It
    // is not a count, as two objects follow it.
    clipboard.setNotifyOverwrite(true);
    ASSERT_EQ(clipboard.writeClipboardFile(), OVErrC_ok);
    const std::string text = readFile(clipFile);
    const std::string start = "{OVDBClipboard\n!N!1\n@C\n{OVDBObject\n!I!42\n!P!7\n!C!E\n!O!3\n"
                              "!CT!000012000202024000000\n}\n@C\n{TestEntry\n";
    // The comparison stops at the entry's opening line. The ending is checked apart from it: one
    // brace closes the entry and one the clipboard.
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_EQ(text.substr(text.size() - 4), "}\n}\n");

    OVDBClipboard restarted(&db);
    ASSERT_EQ(restarted.readClipboardFile(), OVErrC_ok);
    EXPECT_TRUE(restarted.hasCutObjects());
    ASSERT_EQ(restarted.getObjects().count(), 2);
    EXPECT_EQ(restarted.getObjects()[0]->getId(), 42);
    auto* kept = dynamic_cast<TestEntry*>(restarted.getObjects()[1]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getName(), "kept");
    // Writing the restored clipboard out again must give the same text, which covers every stored
    // field at once.
    EXPECT_EQ(textOf(restarted), text);

    // Copies made through the registry keep each object's class.
    std::unique_ptr<OVObject> clone(restarted.clone());
    auto* copied = dynamic_cast<OVDBClipboard*>(clone.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(textOf(*copied), text);

    ASSERT_EQ(restarted.deleteClipboardFile(), OVErrC_ok);
    EXPECT_FALSE(fileExists(clipFile));
    // Deleting a file that is already gone is no error.
    EXPECT_EQ(restarted.deleteClipboardFile(), OVErrC_ok);
    EXPECT_FALSE(fileExists(m_file + ".clp"));
}

// The file an earlier version kept beside the plan is read when the cache
// holds none, and goes once the clipboard is kept anew (or dropped); a file
// in the cache is the one read when both exist.
TEST_F(ClipboardTest, AClipboardFileBesideThePlanIsReadOnceAndMovesToTheCache)
{
    const std::string besidePlan = m_file + ".clp";
    const std::string inCache = OVDatabase::makePartPath(m_file, true) + ".clp";
    const std::string cut = "{OVDBClipboard\n!N!1\n@C\n{OVDBObject\n!I!42\n!P!7\n!C!E\n!O!3\n"
                            "!CT!000012000202024000000\n}\n}\n";
    // The order matters. The dropped round leaves no file in the cache, so the next one again
    // reads the file beside the plan, and the kept round leaves the cut file in the cache that the
    // last part relies on.
    for (const bool dropped : { true, false }) {
        SCOPED_TRACE(dropped ? "dropped" : "kept anew");
        writeFile(besidePlan, cut);
        OVDBClipboard clipboard(&db);
        ASSERT_EQ(clipboard.readClipboardFile(), OVErrC_ok);
        EXPECT_TRUE(clipboard.hasCutObjects());
        EXPECT_EQ(clipboard.getClipboardFile(), inCache);
        ASSERT_EQ(
            dropped ? clipboard.deleteClipboardFile() : clipboard.writeClipboardFile(), OVErrC_ok);
        EXPECT_FALSE(fileExists(besidePlan));
        EXPECT_EQ(fileExists(inCache), !dropped);
    }

    // This file says that nothing was cut while the one in the cache says the opposite, so the cut
    // mark tells which of the two was read.
    writeFile(besidePlan, "{OVDBClipboard\n!N!0\n}\n");
    OVDBClipboard restarted(&db);
    ASSERT_EQ(restarted.readClipboardFile(), OVErrC_ok);
    EXPECT_TRUE(restarted.hasCutObjects()) << "the cache's file is the one read";
    ASSERT_EQ(restarted.deleteClipboardFile(), OVErrC_ok);
    EXPECT_TRUE(fileExists(besidePlan)) << "a file not read is not removed";
}

TEST_F(ClipboardTest, DamagedOrUnwritableClipboardFileIsAnError)
{
    writeFile(m_file + ".clp", "{OVDBClipboard\n!N!1\n@C\n{OVDBScript\n}\n}\n");
    OVDBClipboard clipboard(&db);
    // The failed read must leave the clipboard empty, not partly filled.
    Raised raised = catchRaised([&] { clipboard.readClipboardFile(); });
    EXPECT_EQ(raised.details, "Object read failed.");
    EXPECT_FALSE(clipboard.hasObjects());

    // The plan's folder is gone, or may not be written: the clipboard is
    // kept in the cache all the same, and nothing is made beside the plan.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    ClipDatabase other;
    const std::string plan = path("sub/plan.ovp");
    ASSERT_EQ(other.openWritable(plan, true, "", false, false, false, "", false), OVErrC_ok);
    OVDBClipboard kept(&other);
    // The read settles the path while the plan is open. The writes below come after the plan is
    // closed and still go to that path.
    ASSERT_EQ(kept.readClipboardFile(), OVErrC_ok);
    other.close();
    {
        // The block ends this fault before the folder is removed. A count of 0 failed writes shows
        // that no write in the plan's folder was even tried.
        OvTest::FileFaults faults;
        faults.failWrites(path("sub/"), EROFS);
        ASSERT_EQ(kept.writeClipboardFile(), OVErrC_ok);
        EXPECT_EQ(faults.failedWrites, 0);
    }
    EXPECT_FALSE(fileExists(plan + ".clp"));
    ASSERT_TRUE(QDir(QString::fromStdString(path("sub"))).removeRecursively());
    ASSERT_EQ(kept.writeClipboardFile(), OVErrC_ok);
    EXPECT_TRUE(fileExists(kept.getClipboardFile()));
    EXPECT_FALSE(directoryExists(path("sub")));

    // The cache's disk full: a user error naming the file, no program fault.
    OvTest::FileFaults faults;
    faults.failWrites(".clp", ENOSPC);
    // The status changes just if the call returns, so checking it shows that the error is handed
    // back as well as raised.
    int status = OVErrC_ok;
    raised = catchRaised([&] { status = kept.writeClipboardFile(); });
    // Makes sure that the simulated full disk was really hit; otherwise the checks below would say
    // nothing about it.
    EXPECT_GT(faults.failedWrites, 0);
    EXPECT_EQ(severityOf(status), OVSeverityUser);
    EXPECT_NE(raised.details.find(kept.getClipboardFile()), std::string::npos) << raised.details;
}

} // namespace
} // namespace OvDbTest
