// Tests of the import dialogs: the template dialog, the list with its runs, and the entry picker.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/exchange/importlistqt.h"
#include "AppOmvariDiary/qt/exchange/importtasksqt.h"
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/filefaults.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <cerrno>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Keeps the text of every error the slots hand to the delayed handlers.
class ErrorTexts : public OVErrHandler
{
public:
    // The handler list is global and the object puts itself on it, so it hears errors for exactly
    // as long as it lives. The destructor takes it off again, or later errors would reach a dead
    // object.
    ErrorTexts()
        : OVErrHandler(false, true, false)
    {
        OVError::instance()->addHandler(this);
    }
    ~ErrorTexts() override { OVError::instance()->removeHandler(this); }
    // Both vectors grow by one entry per error, so the same index means the same error. An error
    // without a second aspect is said with its first. The status goes back unchanged, so listening
    // does not alter the outcome.
    int handle(const OVErrDetails& details) override
    {
        texts.push_back(details.aspect(0));
        said.push_back(details.aspect(1).empty() ? details.aspect(0) : details.aspect(1));
        return details.status();
    }
    std::vector<std::string> texts;
    std::vector<std::string> said; // what the box shows
};

// A saved plan with a "Job" spec (key "Code") that a "Project" entry holds,
// the project "Folder" with the job "Jöb A1" in it, and the templates
// "Weekly" (on tasks.csv) and "Daily".
class ImportDialogs : public ::testing::Test
{
protected:
    // Each spec is added and its inheritance resolved before entries are made from it. The final
    // commit and save leave the plan unmodified, so a later isModified() can only come from what
    // the test did.
    void SetUp() override
    {
        ASSERT_EQ(plan.createNew(path("plan.ovp"), true, "", false), OVErrC_ok);
        auto* job = new OVObjectSpec("Job");
        // The CSV files of the run tests use these two variable names as their header,
        // "Code,Owner".
        job->setText("$<Code> = init(\"\");\n$<Owner> = init(\"\");\n");
        ASSERT_EQ(plan.addObjectSpec(job), OVErrC_ok);
        ASSERT_EQ(plan.resolveSpecInheritance(job, nullptr), OVErrC_ok);
        jobSpec = job->getId();
        auto* project = new OVObjectSpec("Project");
        // This line lets a "Project" hold jobs under "E". It is also why the type list offers
        // "Job" once the folder is chosen as the target.
        project->setText("$[E] = ${Job}[];\n");
        ASSERT_EQ(plan.addObjectSpec(project), OVErrC_ok);
        ASSERT_EQ(plan.resolveSpecInheritance(project, nullptr), OVErrC_ok);
        ASSERT_EQ(plan.createEntry(nullptr, "", project->getId(), &folder), OVErrC_ok);
        folder->getProps()->setTitle("Folder");
        ASSERT_EQ(plan.createEntry(folder, "E", jobSpec, &a1), OVErrC_ok);
        a1->setEntryType('T');
        a1->getProps()->setTitle("Jöb A1");
        a1->setVariable("Code", "A1", false);
        // An entry outside the folder and without a spec: a second target to pick, and the one the
        // picker is told to refuse.
        ASSERT_EQ(plan.createEntry(nullptr, "", -1, &loose), OVErrC_ok);
        loose->setEntryType('T');
        loose->getProps()->setTitle("Loose");

        ImportTasks weekly;
        weekly.setName("Weekly");
        weekly.setFile(path("tasks.csv"));
        weekly.setEntry(folder->getId());
        weekly.setSpec(jobSpec);
        // Differs from a new template, where box 3 starts checked. The edit test reads this value
        // back as an unchecked box.
        weekly.setPreClose(false);
        ImportTasks daily;
        daily.setName("Daily");
        // Index -1 appends, so "Weekly" becomes 0 and "Daily" 1. The tests open the dialogs and
        // select rows by these numbers.
        list()->setImportTasks(weekly, -1);
        list()->setImportTasks(daily, -1);
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_FALSE(plan.isModified());
    }
    // Icon names are set on the class, not on an object, so without this reset the icons of one
    // test would still be there in the next.
    void TearDown() override { DiaryDisplay::setIcons(DiaryDisplay::IconNames()); }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    DiaryImport* list() const { return plan.getDiaryImport(); }
    // Joins the template names in list order, as in "Weekly|Daily", so that one comparison checks
    // number, order and spelling. An empty list gives an empty string.
    std::string names() const
    {
        std::string text;
        const OVIdString ids = list()->getNames();
        for (int i = 0; i < ids.count(); ++i)
            text += (i ? "|" : "") + ids.nameAt(i);
        return text;
    }
    static std::string typeNames(const QComboBox* combo)
    {
        std::string text;
        for (int i = 0; i < combo->count(); ++i)
            text += (i ? "|" : "") + combo->itemText(i).toStdString();
        return text;
    }
    // Setting the current item in code emits no itemClicked, so the click is sent by hand for the
    // slots that wait for it. A failed assertion here leaves only this helper; the calling test
    // runs on.
    static void select(OVTreeWidgetQt* tree, int id)
    {
        QTreeWidgetItem* item = tree->findItem(id, -1);
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }

    // Members are destroyed in reverse order: the directory comes first so that it outlives the
    // plan whose files lie in it, and the plan comes before the display that points to it.
    QTemporaryDir dir;
    Diary plan;
    DiaryQtData data { true, nullptr };
    DiaryDisplay display { &plan };
    // Message boxes are recorded here instead of waiting for a user; pressCaption names the button
    // that answers them.
    OvTest::BoxRecorder boxes;
    int jobSpec = -1;
    DiaryEntry* folder = nullptr;
    DiaryEntry* a1 = nullptr;
    DiaryEntry* loose = nullptr;
};

TEST_F(ImportDialogs, NewTemplateDefaultsAndTargetChoiceRefillsTheTypes)
{
    // Index -1 opens the dialog on a new template, which joins the list only with OK.
    ImportTasksQt dialog(&plan, -1);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(dialog.nameField()->text(), "");
    EXPECT_EQ(dialog.importField()->text(), "");
    EXPECT_EQ(dialog.typeCombo()->count(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dialog.checkBox(i)->isChecked()) << i;
    EXPECT_FALSE(dialog.checkBox(4)->isChecked());
    EXPECT_TRUE(dialog.importField()->isReadOnly());

    dialog.nameField()->setText("Monthly");
    dialog.importto_selected(-1); // the picker was cancelled
    EXPECT_EQ(dialog.importTasks().getEntry(), -1);
    ASSERT_EQ(dialog.apply(false), OVErrC_ok);
    dialog.importto_selected(folder->getId());
    EXPECT_EQ(dialog.importField()->text(), "Folder");
    // The choice of a target fills the list with "<None>" and the types the folder's spec can
    // hold, so index 1 below is "Job".
    EXPECT_EQ(typeNames(dialog.typeCombo()), "<None>|Job");
    EXPECT_EQ(dialog.typeCombo()->currentText(), "<None>");
    EXPECT_EQ(dialog.nameField()->text(), "Monthly");
    dialog.typeCombo()->setCurrentIndex(1);
    // A refill would fall back to "<None>", as after the first choice, so the type must be carried
    // over when the target stays the same.
    dialog.importto_selected(folder->getId()); // the same entry keeps the type
    EXPECT_EQ(dialog.typeCombo()->currentText(), "Job");

    dialog.ok_pressed();
    EXPECT_EQ(names(), "Weekly|Daily|Monthly");
    // Two templates existed, so the appended one has index 2.
    const ImportTasks* stored = list()->getImportTasks(2);
    EXPECT_EQ(stored->getEntry(), folder->getId());
    EXPECT_EQ(stored->getSpec(), jobSpec);
    EXPECT_TRUE(plan.isModified());
}

// The open type list shows which type is chosen, "<None>" included: the dialog's white page
// must not paint the chosen row's text white.
TEST_F(ImportDialogs, TheOpenTypeListShowsTheChosenType)
{
    ImportTasksQt dialog(&plan, -1);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    dialog.importto_selected(folder->getId());
    dialog.show();
    // The check looks at what is painted, so the window has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    for (int i = 0; i < dialog.typeCombo()->count(); ++i) {
        dialog.typeCombo()->setCurrentIndex(i);
        EXPECT_TRUE(OvTest::currentChoiceShows(dialog.typeCombo()))
            << dialog.typeCombo()->itemText(i).toStdString();
    }
}

TEST_F(ImportDialogs, AStoredTemplateOutlivesAKillAfterTheAutosave)
{
    {
        // The inner block destroys the dialog before the partial save, so what is written comes
        // from the plan and not from an open dialog.
        ImportTasksQt dialog(&plan, -1);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.nameField()->setText("Monatlich");
        dialog.ok_pressed();
    }
    // The autosave's partial write, then no full save: the program is gone.
    ASSERT_EQ(plan.savePartial("Autosave"), OVErrC_ok);
    // The restart opens the file as the kind it was written as.
    const bool wasProject = Diary::isProject();
    // The kind is a static setting shared by all plans. It is put back before the result is
    // asserted, because a failed ASSERT leaves the test at once and would pass the changed setting
    // on.
    Diary::setProject(plan.getAppType() == Diary::ProjectAppType);
    Diary restarted;
    int opened = OVErrC_ok;
    // The first plan still exists and uses the same file, so the second one opens it read-only.
    // Errors raised on the way are caught and serve as the failure message.
    const OvTest::Raised raised = OvTest::catchRaised(
        [&] { opened = restarted.openReadOnly(path("plan.ovp"), true, true, "", true); });
    Diary::setProject(wasProject);
    ASSERT_EQ(opened, OVErrC_ok) << raised.details;
    const OVIdString ids = restarted.getDiaryImport()->getNames();
    // Two templates from the full save plus the one that only the partial write holds.
    ASSERT_EQ(ids.count(), 3);
    EXPECT_EQ(ids.nameAt(2), "Monatlich");
}

TEST_F(ImportDialogs, BrowseTakesThePickersChoiceAndKeepsWhatWasTyped)
{
    data.loadIcons();
    ImportTasksQt dialog(&plan, 1);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    dialog.nameField()->setText("Typed");
    // The answer has to be prepared first: import_browse() returns only after the modal picker has
    // closed.
    OvTest::answerModal([&](QWidget* modal) {
        auto* picker = qobject_cast<ItemSearchQt*>(modal);
        ASSERT_NE(picker, nullptr);
        select(picker->itemList(), loose->getId());
        picker->ok_pressed();
    });
    dialog.import_browse();
    EXPECT_EQ(dialog.importField()->text(), "Loose");
    EXPECT_EQ(dialog.nameField()->text(), "Typed");
    EXPECT_EQ(dialog.importTasks().getEntry(), loose->getId());
    // The picked target is so far only in the dialog's own copy; without OK the plan's list stays
    // as it was.
    EXPECT_EQ(names(), "Weekly|Daily");
}

TEST_F(ImportDialogs, EditOverwritesInPlaceAndEveryCancelLeavesTheListAlone)
{
    {
        ImportTasksQt dialog(&plan, 0);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        EXPECT_EQ(dialog.nameField()->text(), "Weekly");
        EXPECT_EQ(dialog.importField()->text(), "Folder");
        EXPECT_FALSE(dialog.checkBox(3)->isChecked());
        dialog.nameField()->setText("Wöchentlich");
        dialog.ok_pressed();
    }
    // Same count and same position: the stored index 0 was overwritten, nothing was appended.
    EXPECT_EQ(names(), "Wöchentlich|Daily");

    const std::string before = names();
    // Four ways to leave without OK. Even an accept that comes from outside the OK button must
    // store nothing.
    const auto cancels = std::vector<std::pair<const char*, void (*)(ImportTasksQt&)>> {
        { "Cancel", [](ImportTasksQt& d) { d.cancel_pressed(); } },
        { "Esc", [](ImportTasksQt& d) { QTest::keyClick(&d, Qt::Key_Escape); } },
        { "frame", [](ImportTasksQt& d) { d.close(); } },
        { "outside accept", [](ImportTasksQt& d) { d.acceptDialog(); } },
    };
    for (const auto& way : cancels) {
        SCOPED_TRACE(way.first);
        ImportTasksQt dialog(&plan, 1);
        // The dialog lives on the stack, so it must not delete itself when it closes.
        dialog.setDeleteOnClose(false);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.show();
        dialog.nameField()->setText("Changed");
        // Name and target are both changed, so a cancel that stored either of them would be
        // noticed below.
        dialog.importto_selected(loose->getId());
        QSignalSpy finished(&dialog, &OVDialogQt::finished_closing);
        way.second(dialog);
        // Closing can pass through more than one handler, yet the end may be announced only once.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(names(), before);
        // "Daily" never had a target, so -1 is its untouched value.
        EXPECT_EQ(list()->getImportTasks(1)->getEntry(), -1);
    }
}

TEST_F(ImportDialogs, DeleteAsksAndRemovesExactlyTheSelectedTemplate)
{
    // A third template puts "Daily" in the middle, so that removing a wrong neighbour would show
    // in the names.
    ImportTasks third;
    third.setName("Third");
    list()->setImportTasks(third, -1);
    ImportListQt dialog(&plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    select(dialog.importList(), 1);

    // The refusal must keep the selection too, since the second delete_pressed() below works on it
    // without a new select().
    boxes.pressCaption = "No";
    dialog.delete_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Delete Import");
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to delete \"Daily\"?");
    EXPECT_EQ(names(), "Weekly|Daily|Third");

    boxes.pressCaption = "Yes";
    dialog.delete_pressed();
    EXPECT_EQ(names(), "Weekly|Third");
    EXPECT_TRUE(plan.isModified());
    // The selection moves to the template that took over the deleted index 1.
    const QList<QTreeWidgetItem*> selected = dialog.importList()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0]->text(0), "Third");

    // The tree keeps its own record of selected ids beside the widget's selection, so both are
    // emptied.
    dialog.importList()->clearSelection();
    dialog.importList()->m_selected.clear();
    dialog.delete_pressed(); // nothing selected: nothing asked, nothing gone
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(names(), "Weekly|Third");
}

TEST_F(ImportDialogs, RunsShowTheirEndOrOnlyTheError)
{
    ImportListQt dialog(&plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    select(dialog.importList(), 0);
    ErrorTexts errors;

    // Row 3 has one column where the header has two. The valid row 2 is not imported either: the
    // folder keeps its single child, since a file is taken whole or not at all.
    OvTest::writeFile(path("tasks.csv"), "Code,Owner\nB1,x\nB2\n");
    dialog.import_pressed();
    EXPECT_EQ(errors.texts,
        std::vector<std::string> { "Row 3: Number of columns does not match Row 1." });
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(folder->getChildCount(), 1);

    // Two good rows raise the child count from 1 to 3, and the error count stays at the one from
    // the first run.
    OvTest::writeFile(path("tasks.csv"), "Code,Owner\nB1,x\nB2,y\n");
    dialog.import_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Import");
    EXPECT_EQ(boxes.boxes[0].text, "Import of Weekly complete.");
    EXPECT_EQ(folder->getChildCount(), 3);
    EXPECT_EQ(errors.texts.size(), 1u);

    // By name: the first of equal names runs; an unknown name is an error.
    ImportTasks other;
    // The namesake points to a file that does not exist, so a successful run with one more child
    // proves that the first "Weekly" was used.
    other.setName("Weekly");
    other.setFile(path("missing.csv"));
    list()->setImportTasks(other, -1);
    OvTest::writeFile(path("tasks.csv"), "Code,Owner\nB3,z\n");
    EXPECT_EQ(ImportListQt::run(&plan, "Weekly", nullptr), OVErrC_ok);
    EXPECT_EQ(folder->getChildCount(), 4);
    const OvTest::Raised unknown = OvTest::catchRaised(
        [&] { EXPECT_TRUE(isError(ImportListQt::run(&plan, "Wekly", nullptr))); });
    EXPECT_EQ(unknown.details, "There is no import template named Wekly.");
    // Still the one box from the list's run: the runs by name showed none.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// An import whose step the disk refused is taken back whole, and its error says so: nothing
// stays in the plan or waits to be recorded.  With room, the next import is a step of its own,
// whose Undo takes back only it.
TEST_F(ImportDialogs, AnImportTheDiskRefusedIsTakenBackAndSaysSo)
{
    ImportListQt dialog(&plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    select(dialog.importList(), 0);
    ErrorTexts errors;
    // The take-back and the Undo may read the plan again: the folder is found by its id.
    const int folderId = folder->getId();
    const auto children = [&] { return plan.getEntry(folderId)->getChildCount(); };
    OvTest::writeFile(path("tasks.csv"), "Code,Owner\nB1,x\nB2,y\n");
    const int steps = plan.getDBIndex().getTransactionCount();
    const std::string undoBefore = plan.getUndoText();
    {
        // The faults last only for this block, so the second import below can write again.
        OvTest::FileFaults faults;
        faults.failWrites(
            directoryPart(OVDBStorage::companionNames(plan.getCompleteFile()).partial), ENOSPC);
        dialog.import_pressed();
        // Proves that a write really was refused; otherwise the checks below would say nothing
        // about a full disk.
        ASSERT_GT(faults.failedWrites, 0);
    }
    ASSERT_EQ(errors.said.size(), 1u);
    const std::string& said = errors.said.front();
    EXPECT_NE(said.find("\"Import Tasks\" could not be recorded"), std::string::npos) << said;
    EXPECT_NE(said.find("taken back"), std::string::npos) << said;
    // The step was taken back, so the message must not claim that the change is still there.
    EXPECT_EQ(said.find("stays in the window"), std::string::npos) << said;
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(children(), 1);
    EXPECT_EQ(plan.refusedStep(), "");
    EXPECT_EQ(plan.getDBIndex().getTransactionCount(), steps);

    // The row is still selected and the file unchanged, so the same import now adds both jobs: 1 +
    // 2 = 3 children, recorded as one step.
    dialog.import_pressed();
    ASSERT_EQ(children(), 3);
    EXPECT_EQ(plan.getDBIndex().getTransactionCount(), steps + 1);
    EXPECT_EQ(plan.getUndoText(), "Import Tasks");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(children(), 1);
    EXPECT_EQ(plan.getUndoText(), undoBefore);
}

// With the worker running, an edit's request waits for the deferral; the imported rows get
// their dates at the next step, as a confirmed edit's do, by either way of running an import.
TEST_F(ImportDialogs, ImportedRowsAreRecalculatedAtTheNextStep)
{
    ASSERT_EQ(plan.startBackgroundThread(0), OVErrC_ok);
    // Both ways of running the same template, each held as a function so that one loop can check
    // them alike.
    const struct
    {
        const char* way;
        std::function<void()> run;
    } ways[] = {
        { "by name", [&] { ASSERT_EQ(ImportListQt::run(&plan, "Weekly", nullptr), OVErrC_ok); } },
        { "from the list",
            [&] {
                ImportListQt dialog(&plan);
                ASSERT_EQ(dialog.load(), OVErrC_ok);
                select(dialog.importList(), 0);
                dialog.import_pressed();
            } },
    };
    int row = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Work still pending from the setup or the previous round is done first, so the count read
        // next is a settled baseline.
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
        const int before = plan.getRecalcCount();
        const int children = folder->getChildCount();
        // Each round writes a new code, N1 and then N2, so each import has a new job to add.
        OvTest::writeFile(path("tasks.csv"), "Code,Owner\nN" + std::to_string(++row) + ",x\n");
        w.run();
        ASSERT_EQ(folder->getChildCount(), children + 1);
        // This step follows the import directly. If the request were still waiting for the
        // deferral, the count would stay at its old value.
        ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
        EXPECT_EQ(plan.getRecalcCount(), before + 1) << "recalculated without the deferral";
        EXPECT_FALSE(plan.getRecalculateMgr()->isBusy());
    }
    // The worker is stopped while the plan it works on still exists.
    plan.stopBackgroundThread();
}

TEST_F(ImportDialogs, PickerHandsBackAnIdOrMinusOneOnEveryWayOut)
{
    const std::vector<int> refused { loose->getId() };
    struct Way
    {
        const char* name;
        int pick; // the id selected first; -1 for none
        void (*close)(ItemSearchQt&);
        int result;
    };
    const int a1Id = a1->getId();
    // Only OK on an available entry gives its id. The cancelling ways start with a1 selected, to
    // show that a selection alone is not handed back.
    const Way ways[] = {
        { "OK on nothing", -1, [](ItemSearchQt& d) { d.ok_pressed(); }, -1 },
        { "Cancel", a1Id, [](ItemSearchQt& d) { d.cancel_pressed(); }, -1 },
        { "Esc", a1Id, [](ItemSearchQt& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1 },
        { "frame", a1Id, [](ItemSearchQt& d) { d.close(); }, -1 },
        { "OK on an entry", a1Id, [](ItemSearchQt& d) { d.ok_pressed(); }, a1Id },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ItemSearchQt picker(&plan, &data, refused);
        picker.setDeleteOnClose(false);
        picker.show();
        ASSERT_EQ(picker.load(), OVErrC_ok);
        // The job lies inside the folder and is not in the tree at first, so the folder has to be
        // expanded before the job can be selected.
        if (way.pick >= 0) {
            select(picker.itemList(), folder->getId());
            picker.expand_pressed();
            select(picker.itemList(), way.pick);
        }
        QSignalSpy finished(&picker, &OVDialogQt::finished_closing);
        way.close(picker);
        ASSERT_EQ(finished.count(), 1);
        // The result travels as the first argument of the closing signal.
        EXPECT_EQ(finished.at(0).at(0).toInt(), way.result);
        EXPECT_FALSE(picker.isVisible());
    }

    ItemSearchQt picker(&plan, &data, refused);
    picker.setDeleteOnClose(false);
    picker.show();
    ASSERT_EQ(picker.load(), OVErrC_ok);
    picker.expand_pressed(); // nothing selected: only a refill
    EXPECT_EQ(picker.itemList()->findItem(a1->getId(), -1), nullptr);
    select(picker.itemList(), loose->getId());
    QSignalSpy finished(&picker, &OVDialogQt::finished_closing);
    // A refused entry is answered with a box and the picker stays open, so no closing signal may
    // have been sent.
    picker.ok_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Select Entry");
    EXPECT_EQ(boxes.boxes[0].text, "That entry is not available");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(picker.isVisible());
    picker.close();
}

TEST_F(ImportDialogs, PickerDetailsPageToggleAndUnknownId)
{
    ItemSearchQt picker(&plan, &data, {});
    picker.setDeleteOnClose(false);
    picker.show();
    ASSERT_EQ(picker.load(), OVErrC_ok);
    EXPECT_FALSE(picker.itemDetails()->isVisible());
    select(picker.itemList(), folder->getId());
    picker.expand_pressed();
    select(picker.itemList(), a1->getId());
    // The details are filled on selection even while their page is hidden, so the toggle only has
    // to show them.
    EXPECT_NE(picker.itemDetails()->toPlainText().indexOf(QString::fromUtf8("Jöb A1")), -1);

    // QIcon has no comparison of its own, so the icons are compared as images of the same size.
    const QImage grow = QIcon(":/LibGui/images/32/Grow.png").pixmap(24).toImage();
    const QImage collapse = QIcon(":/LibGui/images/32/Collapse.png").pixmap(24).toImage();
    picker.show_pressed();
    EXPECT_TRUE(picker.itemDetails()->isVisible());
    EXPECT_FALSE(picker.itemList()->isVisible());
    EXPECT_EQ(picker.showButton()->icon().pixmap(24).toImage(), collapse);
    picker.show_pressed();
    EXPECT_FALSE(picker.itemDetails()->isVisible());
    EXPECT_TRUE(picker.itemList()->isVisible());
    EXPECT_EQ(picker.showButton()->icon().pixmap(24).toImage(), grow);

    picker.itemList()->m_selected.clear();
    // An id that no entry has is put straight into the tree's record. showDetails() must then
    // succeed and clear the page, not leave the text of the job shown before.
    picker.itemList()->m_selected.add(987654, -1);
    ASSERT_EQ(picker.showDetails(), OVErrC_ok);
    EXPECT_EQ(picker.itemDetails()->toPlainText(), "");
    picker.close();
}

} // namespace
