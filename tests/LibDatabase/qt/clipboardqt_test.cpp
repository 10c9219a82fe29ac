// OVDBClipboardQt: the questions of copy, cut and delete, the refusals, one undo step, the change
// of entry type.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibGui/qt/dialogs/ovselectboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/common/filefaults.h"

#include <QFile>
#include <QTest>

#include <cerrno>

namespace OvDbQtTest {
namespace {

using Ids = std::vector<int>;

class ClipboardQtTest : public PlanQtTest
{
protected:
    Names live() const { return namesOf(db); }
    // Joins each recorded box as "title: text", in the order shown. The list keeps growing during
    // a test, so a test that compares a later step exactly must clear boxes.boxes first.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : boxes.boxes)
            out.push_back(box.title + ": " + box.text);
        return out;
    }
};

TEST_F(ClipboardQtTest, CopyAfterCutAsksAndNoKeepsTheCutObjects)
{
    const int a = entry(nullptr, "a")->getId();
    const int b = entry(nullptr, "b")->getId();
    OVDBClipboardQt clipboard(&db);

    // Nothing held: copying asks nothing; ids that name nothing add nothing.
    ASSERT_EQ(clipboard.copyObject({ a }), OVErrC_ok);
    ASSERT_EQ(clipboard.copyObject({ 9999 }), OVErrC_ok);
    // The first copy held a, so a count of 0 shows that the second copy replaced the held objects
    // even though it found nothing to put in their place.
    EXPECT_EQ(clipboard.getObjects().count(), 0);
    EXPECT_TRUE(boxes.boxes.empty());

    ASSERT_EQ(clipboard.cutObject({ a }, true), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty()) << "a cut asks nothing";
    // This flag tells cut objects from copied ones: it is set here after the cut and false again
    // once a copy has replaced them. While it is set, the next copy has to ask.
    EXPECT_TRUE(clipboard.getNotifyOverwrite());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(clipboard.getClipboardFile())));

    boxes.pressCaption = "No";
    // Declining is not an error: the call still returns OVErrC_ok, so only the held object and the
    // flag show that the copy did not happen.
    ASSERT_EQ(clipboard.copyObject({ b }), OVErrC_ok);
    EXPECT_EQ(texts(),
        (std::vector<std::string> {
            "Copy Object: There is already an object on the clipboard. Do you wish to proceed?" }));
    ASSERT_EQ(clipboard.getObjects().count(), 1);
    EXPECT_EQ(clipboard.getObjects()[0]->getId(), a);
    EXPECT_TRUE(clipboard.getNotifyOverwrite());

    boxes.pressCaption = "Yes";
    ASSERT_EQ(clipboard.copyObject({ b }), OVErrC_ok);
    ASSERT_EQ(clipboard.getObjects().count(), 1);
    EXPECT_EQ(clipboard.getObjects()[0]->getId(), b);
    EXPECT_FALSE(clipboard.getNotifyOverwrite());
    EXPECT_TRUE(clipboard.getWereCopied());
    // Only b is left because the earlier cut took a out of the plan; replacing a on the clipboard
    // does not bring it back.
    EXPECT_EQ(live(), (Names { { b, "b" } })) << "a copy leaves the plan as it was";
}

// Each refusal returns OVErrC_ok and is told only by its box, so the loop compares the box text,
// the plan, the clipboard and the copied mark.
TEST_F(ClipboardQtTest, RefusalsRemoveNothingAndSayWhy)
{
    spec("Note", "");
    // The [+] member gives a new Task entry its Note child at once, which is the mandatory entry
    // looked up below.
    const int task = spec("Task", "$[Note] = ${Note}[+];\n");
    const int first = entry(nullptr, "first")->getId();
    Entry* parent = entry(nullptr, "parent", "", task);
    const int mandatory = parent->findChildByMemberTag("Note")->getId();
    const int last = entry(nullptr, "last")->getId();
    // Taken before any case runs. In the lists of three, first comes before the mandatory entry,
    // so an unchanged plan shows that nothing is removed ahead of the refusal.
    const Names before = live();

    // The number in the message is the zero-based position in the ids: in { first, mandatory, last
    // } the mandatory entry is at index 1, hence "Object 1". A list of one id gets "That object"
    // instead.
    const struct
    {
        Ids ids;
        bool cut;
        std::string text;
    } cases[] = {
        { {}, true, "You must select and entry to remove." },
        { {}, false, "You must select and entry to remove." },
        { { first, 9999 }, true, "You must select and entry to remove." },
        { { first, mandatory, last }, false, "Object 1 is mandatory and cannot be removed." },
        { { first, mandatory, last }, true, "Object 1 is mandatory and cannot be removed." },
        { { mandatory }, true, "That object is mandatory and cannot be removed." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OVDBClipboardQt clipboard(&db);
        // Set beforehand so that the check at the end can show a refusal leaves the mark alone,
        // unlike a No to the overwrite question, which clears it.
        clipboard.setWereCopied(true);
        boxes.boxes.clear();
        ASSERT_EQ(clipboard.cutObject(c.ids, c.cut), OVErrC_ok);
        EXPECT_EQ(texts(), (std::vector<std::string> { "Cut Object: " + c.text }));
        EXPECT_EQ(live(), before);
        EXPECT_EQ(clipboard.getObjects().count(), 0);
        EXPECT_TRUE(clipboard.getWereCopied());
    }
}

// The clipboard's file refused by its disk (the cache's, full): the cut goes on as one step,
// its entries stay on the clipboard while the program runs, and the user hears what that
// means; so for a Delete.
TEST_F(ClipboardQtTest, AClipboardFileTheDiskRefusesIsSaidAndTheCutGoesOn)
{
    const int a = entry(nullptr, "a")->getId();
    const int b = entry(nullptr, "b")->getId();
    OVDBClipboardQt clipboard(&db);
    OvTest::FileFaults faults;
    // ENOSPC is what the message words as "its disk is full". The fault stays in force for the
    // delete further down too.
    faults.failWrites(".clp", ENOSPC);
    ASSERT_EQ(clipboard.cutObject({ a }, true), OVErrC_ok);
    EXPECT_EQ(live(), (Names { { b, "b" } }));
    EXPECT_EQ(db.getUndoText(), "Delete Entry");
    EXPECT_TRUE(clipboard.hasCutObjects());
    const std::string unwritten = "Clipboard Not Kept: The entries you %s are on the clipboard, "
                                  "but its file "
        + clipboard.getClipboardFile() + " was not written: its disk is full.  ";
    // Fills the %s with what was done and appends the advice, which differs: cut entries must be
    // pasted before quitting, deleted ones merely stay while the program runs.
    const auto said = [&](const char* what, const char* then) {
        std::string text = unwritten;
        text.replace(text.find("%s"), 2, what);
        return text + then;
    };
    EXPECT_EQ(texts(),
        (std::vector<std::string> {
            said("cut", "Paste them before you quit, or they are lost.") }));
    // The failed write is told by the box alone; no error may stay pending for a later call to
    // pick up.
    EXPECT_FALSE(OVError::instance()->hasPendingError());

    boxes.boxes.clear();
    // The cut of a is still held, so the delete of b first asks about overwriting it, and the
    // warning about the file follows as a second box.
    boxes.pressCaption = "Yes";
    ASSERT_EQ(clipboard.cutObject({ b }, false), OVErrC_ok);
    EXPECT_EQ(texts(),
        (std::vector<std::string> { "Cut Object: There is already an object on the clipboard.  "
                                    "Do you wish to proceed?",
            said("deleted", "They stay on the clipboard while this program runs.") }));
    EXPECT_EQ(live(), Names {});
    ASSERT_EQ(db.undo(), OVErrC_ok);
    // One undo restores b only, as the cut of a is a step of its own.
    EXPECT_EQ(live(), (Names { { b, "b" } }));
}

TEST_F(ClipboardQtTest, CutAndDeleteAreOneUndoStepDeleteEntry)
{
    const int a = entry(nullptr, "a")->getId();
    const int b = entry(nullptr, "b")->getId();
    const int c = entry(nullptr, "c")->getId();
    OVDBClipboardQt clipboard(&db);

    ASSERT_EQ(clipboard.cutObject({ a, b }, true), OVErrC_ok);
    EXPECT_EQ(live(), (Names { { c, "c" } }));
    EXPECT_EQ(db.getUndoText(), "Delete Entry");
    ASSERT_EQ(clipboard.getObjects().count(), 2);

    // Delete after a cut asks whether to lose the cut objects; No still
    // clears the copied mark.
    clipboard.setWereCopied(true);
    boxes.pressCaption = "No";
    ASSERT_EQ(clipboard.cutObject({ c }, false), OVErrC_ok);
    EXPECT_EQ(texts(),
        (std::vector<std::string> { "Cut Object: There is already an object on the clipboard.  "
                                    "Do you wish to proceed?" }));
    EXPECT_FALSE(clipboard.getWereCopied());
    EXPECT_EQ(live(), (Names { { c, "c" } }));

    boxes.pressCaption = "Yes";
    ASSERT_EQ(clipboard.cutObject({ c }, false), OVErrC_ok);
    EXPECT_EQ(live(), Names {});
    ASSERT_EQ(clipboard.getObjects().count(), 1);
    EXPECT_EQ(clipboard.getObjects()[0]->getId(), c);
    // Deleted objects are held without the flag, so the next delete asks the plain question
    // instead of the one about overwriting.
    EXPECT_FALSE(clipboard.getNotifyOverwrite());

    // With nothing cut held, Delete asks its own question.
    boxes.boxes.clear();
    const int d = entry(nullptr, "d")->getId();
    ASSERT_EQ(clipboard.cutObject({ d }, false), OVErrC_ok);
    EXPECT_EQ(texts(),
        (std::vector<std::string> { "Cut Object: Are you sure you want to remove this record." }));

    // Undo of the cut brings both objects back in one step.
    ASSERT_EQ(db.undo(), OVErrC_ok); // the last delete
    ASSERT_EQ(db.undo(), OVErrC_ok); // adding d
    ASSERT_EQ(db.undo(), OVErrC_ok); // the delete of c
    ASSERT_EQ(db.undo(), OVErrC_ok); // the cut
    EXPECT_EQ(namesOf(db), (Names { { a, "a" }, { b, "b" }, { c, "c" } }));
}

TEST_F(ClipboardQtTest, ChangeSpecOffersTheInheritingSpecsSorted)
{
    spec("Note", "");
    spec("Memo", "inherits Note;");
    spec("Aardvark", "inherits Note;");
    spec("Draft", "inherits Note;\nbaseOnly;");
    spec("Old", "inherits Note;\ndefunct;");
    spec("Lone", "");
    const int note = db.findObjectSpec("Note")->getId();
    // The parent's child entry governs its children.
    Entry* parent = entry(
        nullptr, "parent", "", spec("Holder", "$[Kids] = ${Note}[];\n$[One] = ${Lone}[];\n"));

    // The entry's own spec is Note, which has heirs, but the One member is declared with Lone,
    // which has none. That leaves one choice and so the refusal.
    Entry* single = entry(parent, "single", "One", note);
    ASSERT_EQ(OVDBClipboardQt::changeSpec(&db, single, nullptr), OVErrC_ok);
    EXPECT_EQ(texts(),
        (std::vector<std::string> { "Change Spec: Cannot change spec - Only one choice." }));

    Entry* target = entry(parent, "target", "Kids", note);
    std::vector<std::string> offered;
    // Set up before changeSpec, which does not return until its dialog is answered.
    OvTest::answerModal([&offered](QWidget* modal) {
        auto* list = static_cast<OVSelectBoxQt*>(modal)->selectList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered.push_back(list->topLevelItem(i)->text(0).toStdString());
        // Index 1 of the sorted list is Memo, and a single click on its row is enough to choose
        // it.
        QTreeWidgetItem* item = list->topLevelItem(1);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    });
    ASSERT_EQ(OVDBClipboardQt::changeSpec(&db, target, nullptr), OVErrC_ok);
    // The one box is still the refusal from before; the selection dialog is not recorded among
    // them.
    EXPECT_EQ(texts().size(), 1u);
    // Draft is baseOnly and Old is defunct, so neither is offered, while Note itself is. Memo was
    // defined before Aardvark, so the order shows the sorting.
    EXPECT_EQ(offered, (std::vector<std::string> { "Aardvark", "Memo", "Note" }));
    EXPECT_EQ(target->getSpecId(), db.findObjectSpec("Memo")->getId());
}

} // namespace
} // namespace OvDbQtTest
