// Tests of the create-entry dialog: the place and type stages, creating, pasting and pasting as.
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"

#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/qt/editor/createentryqt.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <climits>

namespace {

using namespace Omvari;

class CreateEntry : public EntryEditor
{
protected:
    void SetUp() override
    {
        EntryEditor::SetUp();
        receiver.setRange(INT_MIN, INT_MAX);
        receiver.setValue(noResult);
    }

    int addSpec(const std::string& name, const std::string& text)
    {
        auto* spec = new OVObjectSpec(name);
        spec->setText(text);
        EXPECT_EQ(plan.addObjectSpec(spec), OVErrC_ok);
        EXPECT_EQ(plan.resolveSpecInheritance(spec, nullptr), OVErrC_ok) << name;
        return spec->getId();
    }

    // A holder of notes (and memos, which are notes) under "Kids" and of jobs
    // under "Items".
    void addFolderSpecs()
    {
        addSpec("Note", "");
        addSpec("Memo", "inherits Note;");
        addSpec("Job", "");
        folderSpec = addSpec("Folder", "$[Kids] = ${Note}[];\n$[Items] = ${Job}[];\n");
    }

    std::vector<int> childrenOf(int id)
    {
        std::vector<int> ids;
        for (int i = 0; i < entry(id).getChildCount(); ++i)
            ids.push_back(entry(id).getChild(i)->getId());
        return ids;
    }

    static std::vector<std::string> rows(const CreateEntryQt& dialog)
    {
        std::vector<std::string> texts;
        const QTreeWidget* list = dialog.createList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            texts.push_back((item->isSelected() ? "*" : "") + item->text(0).toStdString());
        }
        return texts;
    }

    static void clickRow(CreateEntryQt& dialog, const QString& text)
    {
        QTreeWidget* list = dialog.createList();
        const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
            list->visualItemRect(found.front()).center());
    }

    // The editor opened for a new entry: which entry, and OK (after a title, which makes it an
    // entry) or Cancel.
    void answerEditor(bool ok, int* editedId = nullptr)
    {
        OvTest::answerModal([this, ok, editedId](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            ++editorsShown;
            if (editedId)
                *editedId = lockedEntry();
            if (ok) {
                type(*editor, "Title", "New entry");
                editor->ok_pressed();
            } else {
                boxes.pressCaption = "Yes";
                editor->cancel_pressed();
            }
        });
    }

    // The entry that an open editor holds.
    int lockedEntry()
    {
        for (int i = 0; i < plan.getObjectCount(); ++i) {
            auto* candidate = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
            if (candidate && candidate->isLocked())
                return candidate->getId();
        }
        return -1;
    }

    OVSlotQt resultSlot() { return OVSlotQt(&receiver, "1setValue(int)"); }

    static constexpr int noResult = -424242;
    QSpinBox receiver; // its value is the last result handed to the caller's slot
    OVDBClipboardQt clipboard { &plan };
    int folderSpec = -1;
    int editorsShown = 0;
};

TEST_F(CreateEntry, SingleChoicesCreateAtOnceAndOpenTheEditorAsANewEntry)
{
    const int parent = add('T', "Parent");
    settle();
    QSignalSpy results(&receiver, SIGNAL(valueChanged(int)));

    // The parent holds only "Default" entries: no dialog, straight to the editor.
    int edited = -1;
    answerEditor(true, &edited);
    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, parent, resultSlot(), nullptr),
        OVErrC_okFinished);
    EXPECT_EQ(editorsShown, 1);
    ASSERT_EQ(childrenOf(parent), std::vector<int> { edited });
    EXPECT_EQ(entry(edited).getSpecId(), defaultSpec);
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    EXPECT_EQ(results.count(), 0);

    // A new entry whose editor is cancelled is gone again.
    answerEditor(false, &edited);
    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, parent, resultSlot(), nullptr),
        OVErrC_okFinished);
    EXPECT_EQ(editorsShown, 2);
    EXPECT_EQ(childrenOf(parent).size(), 1u);
    EXPECT_TRUE(!plan.getEntry(edited) || plan.getEntry(edited)->getState() == 'D');

    // No parent and no bookmark: the top level is taken without a place list.
    const int topLevel = plan.getTopEntryCount();
    answerEditor(true, &edited);
    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, -1, resultSlot(), nullptr),
        OVErrC_okFinished);
    EXPECT_EQ(plan.getTopEntryCount(), topLevel + 1);
    EXPECT_EQ(plan.getTopEntry(topLevel)->getId(), edited);
    EXPECT_EQ(results.count(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CreateEntry, NothingToChooseEndsQuietly)
{
    const int leaf = add('T', "Leaf", -1, addSpec("Leaf", ""));
    const int parent = add('T', "Parent");
    settle();
    const std::string undo = plan.getUndoText();
    QSignalSpy results(&receiver, SIGNAL(valueChanged(int)));

    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, leaf, resultSlot(), nullptr),
        OVErrC_okCancel);
    // An empty clipboard has no place to paste into.
    EXPECT_EQ(CreateEntryQt::runPaste(&plan, &data, &clipboard, parent, nullptr), OVErrC_okCancel);

    EXPECT_TRUE(childrenOf(leaf).empty());
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ(plan.getUndoText(), undo);
    EXPECT_EQ(results.count(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CreateEntry, ListsShowPlacesAndTypesSortedWithTheFirstSelected)
{
    addFolderSpecs();
    const int box = addSpec("Box", "$[Kids] = ${Note}[];\n");
    const int folder = add('T', "Folder", -1, folderSpec);
    const int crate = add('T', "crate", -1, box);
    entry(folder).getProps()->setBookmark(true);
    entry(crate).getProps()->setBookmark(true);
    add('T', "Unmarked", -1, folderSpec);
    settle();

    CreateEntryQt dialog(&plan, &data, &clipboard, CreateEntryQt::CreateMode, -1, nullptr);
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.setTarget(-1, "", "", nullptr), OVErrC_ok);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(dialog.stage(), 0);
    EXPECT_EQ(dialog.createList()->headerItem()->text(0), "Select where to put the new entry.");
    EXPECT_FALSE(dialog.createList()->isHeaderHidden());
    EXPECT_EQ(rows(dialog), (std::vector<std::string> { "*Folder", "Top Level Item", "crate" }));
    EXPECT_EQ(dialog.windowTitle(), "Create Entry");

    // A place chosen: its types, labelled by member tag where that tells
    // them apart, by spec name where it does not, else by both.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    clickRow(dialog, "Folder");
    EXPECT_EQ(dialog.stage(), 1);
    EXPECT_EQ(dialog.parentId(), folder);
    EXPECT_EQ(dialog.createList()->headerItem()->text(0), "Select the type of entry to create.");
    EXPECT_EQ(rows(dialog), (std::vector<std::string> { "*Items", "Kids (Memo)", "Kids (Note)" }));

    ASSERT_EQ(dialog.setTarget(crate, "", "", nullptr), OVErrC_ok);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(rows(dialog), (std::vector<std::string> { "Memo", "Note" }));
    dialog.hide();

    // A parent id that names nothing opens an empty type list.
    ASSERT_EQ(dialog.setTarget(99999, "", "", nullptr), OVErrC_ok);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(dialog.stage(), 1);
    EXPECT_TRUE(rows(dialog).empty());
}

TEST_F(CreateEntry, AClickOnATypeCreatesItAndTheEditorsResultReachesTheCaller)
{
    addFolderSpecs();
    const int folder = add('T', "Folder", -1, folderSpec);
    settle();

    std::vector<std::string> shownRows;
    int edited = -1;
    OvTest::answerModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<CreateEntryQt*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        shownRows = rows(*dialog);
        answerEditor(true, &edited);
        clickRow(*dialog, "Kids (Memo)");
    });
    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, folder, resultSlot(), nullptr),
        OVErrC_ok);
    EXPECT_EQ(shownRows, (std::vector<std::string> { "*Items", "Kids (Memo)", "Kids (Note)" }));
    ASSERT_EQ(childrenOf(folder), std::vector<int> { edited });
    EXPECT_EQ(entry(edited).getSpecId(), plan.findObjectSpec("Memo")->getId());
    EXPECT_EQ(receiver.value(), OVErrC_ok);

    // Closing the dialog creates nothing and hands over OVErrC_okCancel.
    OvTest::answerModal([](QWidget* widget) {
        auto* dialog = qobject_cast<CreateEntryQt*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        dialog->close_pressed();
    });
    EXPECT_EQ(CreateEntryQt::runCreate(&plan, &data, &clipboard, -1, folder, resultSlot(), nullptr),
        OVErrC_okCancel);
    EXPECT_EQ(receiver.value(), OVErrC_okCancel);
    EXPECT_EQ(childrenOf(folder).size(), 1u);
}

// Add Appointment in a plan of one place opens the editor at once, and an Enter typed then (meant
// for a list of places) reaches its Ok: a new entry left as it opened, without a title, is no
// entry, and nothing is created.  With a title typed the same Enter stores it.
TEST_F(CreateEntry, EnterInTheEditorOfANewEntryLeftBlankCreatesNothing)
{
    settle();
    const int topLevel = plan.getTopEntryCount();
    const std::string undo = plan.getUndoText();
    for (const std::string title : { "", "Dentist" }) {
        SCOPED_TRACE(title);
        bool closedByEnter = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            ++editorsShown;
            QWidget* field = editor->form().variableForm->findItem("Title")->fieldWidget();
            QTest::keyClicks(field, QString::fromStdString(title));
            QTest::keyClick(field, Qt::Key_Return);
            closedByEnter = !editor->isVisible();
            if (!closedByEnter)
                editor->cancel_pressed();
        });
        EXPECT_EQ(
            CreateEntryQt::runCreate(&plan, &data, &clipboard, 'A', -1, resultSlot(), nullptr),
            OVErrC_okFinished);
        EXPECT_TRUE(closedByEnter);
    }
    EXPECT_EQ(editorsShown, 2);
    ASSERT_EQ(plan.getTopEntryCount(), topLevel + 1);
    const DiaryEntry* stored = plan.getTopEntry(topLevel);
    EXPECT_EQ(stored->getProps()->getTitle(), "Dentist");
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), undo);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A title typed key by key into a new entry's editor opens the list of the titles the plan
// holds.  Cancel clicked, Escape or the window's close while the list is open ends the edit as
// any cancel does: nothing is created, and the list going with the editor reports no text into it.
TEST_F(CreateEntry, ClosingTheEditorOfANewEntryWhileTheTitleListIsOpenCreatesNothing)
{
    add('T', "Dentist");
    settle();
    const int topLevel = plan.getTopEntryCount();
    const std::string undo = plan.getUndoText();
    const struct
    {
        const char* way;
        std::function<void(DiaryEntryQt&)> close;
    } ways[] = {
        { "Cancel",
            [](DiaryEntryQt& editor) {
                // Where the window system sends the click: the open list takes it first.
                QPushButton* cancel = nullptr;
                for (QPushButton* button : editor.findChildren<QPushButton*>()) {
                    if (button->text() == "Cancel" && button->isVisible())
                        cancel = button;
                }
                ASSERT_NE(cancel, nullptr);
                const QPoint at = cancel->mapTo(&editor, cancel->rect().center());
                QTest::mousePress(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                QCoreApplication::sendPostedEvents();
                QTest::mouseRelease(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            } },
        { "Escape",
            [](DiaryEntryQt& editor) {
                // The first Escape closes the list, the next one the editor.
                for (int i = 0; i < 2 && editor.isVisible(); ++i)
                    QTest::keyClick(editor.windowHandle(), Qt::Key_Escape);
            } },
        { "window close",
            [](DiaryEntryQt& editor) {
                // A press on the window's frame closes the list first, as any press outside it.
                if (QWidget* list = QApplication::activePopupWidget())
                    list->close();
                editor.windowHandle()->close();
            } },
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        bool listShown = false;
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            QWidget* field = editor->form().variableForm->findItem("Title")->fieldWidget();
            field->setFocus(Qt::TabFocusReason);
            for (const char key : std::string("Den"))
                QTest::keyClick(QApplication::focusWidget(), key);
            listShown = QApplication::activePopupWidget() != nullptr;
            boxes.pressCaption = "Yes";
            w.close(*editor);
            closed = !editor->isVisible();
            if (!closed)
                editor->cancel_pressed();
        });
        EXPECT_EQ(
            CreateEntryQt::runCreate(&plan, &data, &clipboard, 'T', -1, resultSlot(), nullptr),
            OVErrC_okFinished);
        EXPECT_TRUE(listShown);
        EXPECT_TRUE(closed);
        // The editor is deleted once the events of its close are through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(plan.getTopEntryCount(), topLevel);
        EXPECT_EQ(plan.getUndoText(), undo);
    }
}

// Two tasks with spent time, the first also with plans.
class PasteEntries : public CreateEntry
{
protected:
    void SetUp() override
    {
        CreateEntry::SetUp();
        first = add('T', "First");
        second = add('T', "Second");
        target = add('T', "Target");
        entry(first).getSpent()->editSession().addSlot(OVDateSlot(at(5, 9), at(5, 10)), anna);
        entry(second).getSpent()->editSession().addSlot(OVDateSlot(at(5, 11), at(5, 12)), anna);
        entry(first).getPlan()->editPlanned().addSlot(OVDateSlot(at(6, 9), at(6, 12)), anna);
        settle();
    }

    OVDuration spentOn(int id)
    {
        OVDateSlot always;
        always.setInfinite();
        return entry(id).sumTimeSpent(always, -1);
    }

    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const OvTest::AskedBox& box : boxes.boxes)
            texts.push_back(box.title + ": " + box.text);
        return texts;
    }

    int first = -1;
    int second = -1;
    int target = -1;
};

const std::string spentQuestion
    = "Object Plans: Do you want to remove the spent time for the object you are pasting?";
const std::string plansQuestion
    = "Object Plans: Do you want to remove the plans for the object you are pasting?";

TEST_F(PasteEntries, CopiesAskOnceAndOneUndoTakesThePasteAndTheRemovalsBack)
{
    ASSERT_EQ(clipboard.copyObject({ first, second }), OVErrC_ok);
    boxes.pressCaption = "Yes";
    EXPECT_EQ(
        CreateEntryQt::runPaste(&plan, &data, &clipboard, target, nullptr), OVErrC_okFinished);
    EXPECT_EQ(boxTexts(), (std::vector<std::string> { spentQuestion, plansQuestion }));
    const std::vector<int> pasted = childrenOf(target);
    ASSERT_EQ(pasted.size(), 2u);
    for (int id : pasted) {
        EXPECT_EQ(spentOn(id).getTotalSeconds(), 0) << id;
        EXPECT_FALSE(entry(id).getPlan()->hasPlans()) << id;
    }
    EXPECT_EQ(spentOn(first).getTotalSeconds(), 3600);
    EXPECT_EQ(plan.getUndoText(), "Paste objects");

    // The removals went out with the paste, not with the next change.
    entry(target).getProps()->setTitle("Renamed");
    ASSERT_EQ(plan.commitTransaction("Later"), OVErrC_ok);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    ASSERT_EQ(childrenOf(target), pasted);
    for (int id : pasted)
        EXPECT_EQ(spentOn(id).getTotalSeconds(), 0) << id;

    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_TRUE(childrenOf(target).empty());
    for (int id : pasted)
        EXPECT_EQ(plan.getEntry(id), nullptr) << id;
    EXPECT_EQ(plan.getUndoText(), "Setup");
    EXPECT_EQ(spentOn(first).getTotalSeconds(), 3600);
    EXPECT_EQ(spentOn(second).getTotalSeconds(), 3600);
    EXPECT_TRUE(entry(first).getPlan()->hasPlans());

    // No keeps the spent time on every copy.
    boxes.boxes.clear();
    boxes.pressCaption = "No";
    EXPECT_EQ(
        CreateEntryQt::runPaste(&plan, &data, &clipboard, target, nullptr), OVErrC_okFinished);
    EXPECT_EQ(boxTexts(), (std::vector<std::string> { spentQuestion, plansQuestion }));
    for (int id : childrenOf(target))
        EXPECT_GT(spentOn(id).getTotalSeconds(), 0) << id;
}

TEST_F(PasteEntries, CutObjectsMoveWithTheirDataAndAskNothing)
{
    ASSERT_EQ(clipboard.cutObject({ first, second }, true), OVErrC_ok);
    EXPECT_EQ(
        CreateEntryQt::runPaste(&plan, &data, &clipboard, target, nullptr), OVErrC_okFinished);
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(childrenOf(target), (std::vector<int> { first, second }));
    EXPECT_EQ(spentOn(first).getTotalSeconds(), 3600);
    EXPECT_TRUE(entry(first).getPlan()->hasPlans());
    EXPECT_EQ(plan.getUndoText(), "Paste objects");
}

TEST_F(PasteEntries, PasteAsEditsOneAtOnceAndAsksBeforeEditingSeveral)
{
    // Cut objects: no question before the editor.
    ASSERT_EQ(clipboard.cutObject({ first }, true), OVErrC_ok);
    int edited = -1;
    answerEditor(true, &edited);
    EXPECT_EQ(
        CreateEntryQt::runPasteAndEdit(&plan, &data, &clipboard, target, resultSlot(), nullptr),
        OVErrC_okFinished);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(childrenOf(target), std::vector<int> { edited });
    EXPECT_TRUE(boxes.boxes.empty());

    ASSERT_EQ(clipboard.copyObject({ second, edited }), OVErrC_ok);
    boxes.pressCaption = "No";
    EXPECT_EQ(
        CreateEntryQt::runPasteAndEdit(&plan, &data, &clipboard, target, resultSlot(), nullptr),
        OVErrC_okFinished);
    EXPECT_EQ(boxTexts(),
        (std::vector<std::string> {
            spentQuestion, plansQuestion, "Paste As: Do you want to edit the new records?" }));
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(childrenOf(target).size(), 3u);
    EXPECT_EQ(plan.getUndoText(), "Paste objects");
}

// ---------------------------------------------------------------------------
// On a real screen

class LayoutCreateEntry : public CreateEntry
{
};

TEST_F(LayoutCreateEntry, TypeStage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    addFolderSpecs();
    const int folder = add('T', "Folder", -1, folderSpec);
    settle();
    CreateEntryQt dialog(&plan, &data, &clipboard, CreateEntryQt::CreateMode, -1, nullptr);
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.setTarget(folder, "", "", nullptr), OVErrC_ok);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "create_entry_types").isEmpty());
    dialog.hide();
}

} // namespace
