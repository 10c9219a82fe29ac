// Tests of the completion adjuster: the linked values, what OK and Adjust Total store, and the edit
// it holds.
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/readobject.h"

#include <QLabel>

#include <vector>

namespace {

using namespace TaskDialogTest;

class AdjustComplete : public TaskDialogFixture
{
protected:
    // A task of total hours with spent hours recorded before now.
    DiaryEntry* task(double total, double spent)
    {
        DiaryEntry* entry = addEntry('T', "Report", hours(total));
        entry->getTime()->setAutoProgress(0);
        if (spent > 0) {
            EXPECT_EQ(entry->getSpent()->addSpent(march(1, 6) - hours(spent), hours(spent), -1),
                OVErrC_ok);
        }
        EXPECT_EQ(m_plan->commitTransaction("Spent"), OVErrC_ok);
        return entry;
    }

    // The dialog on the task as run() leaves it before the modal run.
    std::unique_ptr<AdjustCompleteQt> open(DiaryEntry* entry)
    {
        EXPECT_EQ(m_plan->beginEdit(entry->getId(), false, -1), OVErrC_ok);
        auto dialog = std::make_unique<AdjustCompleteQt>(m_plan.get(), entry);
        dialog->setDeleteOnClose(false);
        EXPECT_EQ(dialog->prepare(false), OVErrC_ok);
        return dialog;
    }

    // The total and completion as the plan file holds them.
    static std::string storedProgress(const DiaryEntry& entry)
    {
        const std::string text = OvTest::textOf(entry);
        const std::size_t start = text.find("\n!dr!");
        return start == std::string::npos
            ? text
            : text.substr(start + 1, text.find('\n', start + 1) - start);
    }

    static std::vector<std::string> shown(const AdjustCompleteQt& dialog)
    {
        return { dialog.timeSpentField()->text().toStdString(),
            dialog.timeRemainingField()->text().toStdString(),
            dialog.totalDurationField()->text().toStdString(),
            dialog.percentageField()->text().toStdString() };
    }
};

TEST_F(AdjustComplete, TypedValuesMoveTheOthers)
{
    struct Step
    {
        const char* field; // "remaining", "total" or "percent"
        const char* text;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected; // spent, remaining, total, percent
    };
    const Case cases[] = {
        { "remaining moves the percentage", { { "remaining", "2" } },
            { "04:00:00", "2", "10:00:00", "80" } },
        { "a remaining beyond the total raises it", { { "remaining", "20" } },
            { "04:00:00", "20", "20:00:00", "0" } },
        { "a percentage moves the remaining", { { "percent", "25" } },
            { "04:00:00", "07:30:00", "10:00:00", "25" } },
        { "a first total leaves the spent time", { { "total", "8" } },
            { "04:00:00", "04:00:00", "8", "50" } },
        { "a total under the remaining counts as the remaining", { { "total", "5" } },
            { "04:00:00", "02:00:00", "5", "66.6667" } },
        { "once typed, the remaining stays", { { "remaining", "3" }, { "total", "12" } },
            { "04:00:00", "03:00:00", "12", "75" } },
        { "the total typed back as it opened puts the remaining back",
            { { "total", "8" }, { "total", "10:00:00" } },
            { "04:00:00", "06:00:00", "10:00:00", "40" } },
        { "a text that is refused moves nothing", { { "remaining", "2" }, { "remaining", "abc" } },
            { "04:00:00", "abc", "10:00:00", "80" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = task(10, 4);
        entry->setCompletion(40, false);
        auto dialog = open(entry);
        for (const Step& step : c.steps) {
            const std::string field = step.field;
            typeInto(field == "remaining" ? dialog->timeRemainingField()
                    : field == "total"    ? dialog->totalDurationField()
                                          : dialog->percentageField(),
                step.text);
        }
        EXPECT_EQ(shown(*dialog), c.expected);
        ASSERT_EQ(dialog->cancelDialog(), OVErrC_ok);
        EXPECT_FALSE(entry->isLocked());
    }
}

TEST_F(AdjustComplete, EdgeTotals)
{
    // Spent beyond the total, and nothing at all: the dialog shows what the task holds.
    auto over = open(task(2, 3));
    EXPECT_EQ(shown(*over), (std::vector<std::string> { "03:00:00", "02:00:00", "02:00:00", "0" }));
    ASSERT_EQ(over->cancelDialog(), OVErrC_ok);
    auto empty = open(task(0, 0));
    EXPECT_EQ(
        shown(*empty), (std::vector<std::string> { "00:00:00", "00:00:00", "00:00:00", "0" }));
    // A remaining time of none on a task of none still needs a whole to be a share of.
    typeInto(empty->timeRemainingField(), "0");
    EXPECT_EQ(shown(*empty), (std::vector<std::string> { "00:00:00", "0", "00:00:00", "0" }));
    typeInto(empty->timeRemainingField(), "1");
    EXPECT_EQ(shown(*empty), (std::vector<std::string> { "00:00:00", "1", "01:00:00", "0" }));
    ASSERT_EQ(empty->cancelDialog(), OVErrC_ok);
}

// The total is editable unless the task's own "Duration" variable is derived;
// a task without that variable opens all the same.
TEST_F(AdjustComplete, DerivedDurationLocksTheTotal)
{
    DiaryEntry* entry = task(10, 4);
    for (int i = entry->getVariableCount() - 1; i >= 0; --i) {
        if (entry->getVariable(i)->getTag() == "Duration")
            entry->removeVariable(i);
    }
    ASSERT_EQ(entry->findVariable("Duration"), nullptr);
    auto plain = open(entry);
    EXPECT_TRUE(plain->totalDurationField()->isEnabled());
    EXPECT_EQ(shown(*plain)[2], "10:00:00");
    ASSERT_EQ(plain->cancelDialog(), OVErrC_ok);

    entry->addVariable(new OVVariable("Duration", "10"))->setDerived(true);
    auto derived = open(entry);
    EXPECT_FALSE(derived->totalDurationField()->isEnabled());
    typeInto(derived->timeRemainingField(), "8");
    EXPECT_EQ(shown(*derived), (std::vector<std::string> { "04:00:00", "8", "10:00:00", "20" }));
    ASSERT_EQ(derived->cancelDialog(), OVErrC_ok);
}

// What OK and Adjust Total leave in the task: one step "Adjust Completion" when it changes, the
// lock released.
TEST_F(AdjustComplete, OkAndAdjustTotalStoreOneStep)
{
    struct Case
    {
        const char* name;
        const char* field;
        const char* text;
        bool adjustTotal;
        double completion;
        double total;
        const char* step; // the last step in the history
    };
    const Case cases[] = {
        { "remaining", "remaining", "2", false, 80, 10, "Adjust Completion" },
        { "Adjust Total", "remaining", "2", true, 60, 5, "Adjust Completion" },
        { "100 per cent completes", "percent", "100%", false, 100, 10, "Adjust Completion" },
        // What the task holds already: nothing changes.
        { "no per cent again", "percent", "0", false, 0, 10, "Spent" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = task(10, 3);
        auto dialog = open(entry);
        typeInto(std::string(c.field) == "percent" ? dialog->percentageField()
                                                   : dialog->timeRemainingField(),
            c.text);
        QTest::mouseClick(
            buttonOf(dialog.get(), c.adjustTotal ? "Adjust Total" : "Ok"), Qt::LeftButton);
        EXPECT_EQ(dialog->closeResult(), OVErrC_ok);
        EXPECT_FALSE(entry->isLocked());
        EXPECT_EQ(m_plan->getUndoText(), c.step);
        EXPECT_DOUBLE_EQ(entry->getTime()->getCompletion(), c.completion);
        EXPECT_EQ(entry->getTime()->getDuration(), hours(c.total));
        EXPECT_EQ(entry->isComplete(), c.completion >= 100);
    }
}

// The dialog opens on the completion and total the task holds, and OK on them, left alone or
// typed again as shown, leaves the task as it was: no completion or total written (to the last
// digit of their stored form), no modification time, and no step in the history.
TEST_F(AdjustComplete, OkOnWhatTheTaskHoldsChangesNothing)
{
    struct Case
    {
        const char* name;
        double spent;
        double stored; // completion stored before the dialog opens
        std::vector<std::string> opening; // spent, remaining, total, percent
        bool typedAgain; // the user types the remaining and the percentage again as shown
    };
    const Case cases[] = {
        { "a finished task", 4, 100, { "04:00:00", "00:00:00", "10:00:00", "100" }, false },
        { "half done, nothing spent", 0, 50, { "00:00:00", "05:00:00", "10:00:00", "50" }, false },
        { "half done, time spent", 4, 50, { "04:00:00", "05:00:00", "10:00:00", "50" }, false },
        { "a third done", 4, 100.0 / 3, { "04:00:00", "06:40:00", "10:00:00", "33.3333" }, false },
        { "a third done, typed again", 4, 100.0 / 3,
            { "04:00:00", "06:40:00", "10:00:00", "33.3333" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = task(10, c.spent);
        entry->setCompletion(c.stored, false);
        ASSERT_EQ(m_plan->commitTransaction("Stored"), OVErrC_ok);
        const std::string stored = storedProgress(*entry);
        const OVDate modified = entry->getProps()->getModification();
        OVClock::setFixed(march(1, 9).toTimeT() * 1000000);
        auto dialog = open(entry);
        EXPECT_EQ(shown(*dialog), c.opening);
        if (c.typedAgain) {
            typeInto(dialog->timeRemainingField(), c.opening[1]);
            typeInto(dialog->percentageField(), c.opening[3]);
            EXPECT_EQ(shown(*dialog), c.opening);
        }
        QTest::mouseClick(buttonOf(dialog.get(), "Ok"), Qt::LeftButton);
        EXPECT_EQ(dialog->closeResult(), OVErrC_ok);
        EXPECT_FALSE(entry->isLocked());
        EXPECT_EQ(m_plan->getUndoText(), "Stored");
        EXPECT_EQ(storedProgress(*entry), stored);
        EXPECT_EQ(entry->getProps()->getModification(), modified);
        EXPECT_EQ(entry->isComplete(), c.stored >= 100);
        OVClock::setFixed(march(1, 8).toTimeT() * 1000000);
    }
}

// A text that is no value of its field is refused as typed: the other fields stay as they
// were, and OK or Adjust Total keep the dialog open on the field, saying why, and store
// nothing.
TEST_F(AdjustComplete, ATextThatIsNoValueIsRefusedAndStoresNothing)
{
    struct Case
    {
        const char* field; // "remaining", "total" or "percent"
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        { "remaining", "abc", "Time Remaining: Invalid duration value: abc" },
        { "remaining", "soon", "Time Remaining: Invalid duration value: soon" },
        { "remaining", "1:75",
            "Time Remaining: 1:75 is no duration: the minutes must be below 60" },
        { "remaining", "-3", "Time Remaining: Invalid duration value: -3" },
        { "total", "zz", "Total Duration: Invalid duration value: zz" },
        { "total", "1:75", "Total Duration: 1:75 is no duration: the minutes must be below 60" },
        { "percent", "abc", "% Complete: Invalid percentage value: abc" },
        { "percent", "soon", "% Complete: Invalid percentage value: soon" },
        { "percent", "-3", "% Complete: Value out of range 0 to 100: -3" },
        { "percent", "150", "% Complete: Value out of range 0 to 100: 150" },
        { "percent", "1:75", "% Complete: Invalid percentage value: 1:75" },
    };
    for (const Case& c : cases) {
        for (const char* button : { "Ok", "Adjust Total" }) {
            SCOPED_TRACE(std::string(c.field) + " " + c.text + " " + button);
            DiaryEntry* entry = task(10, 4);
            entry->setCompletion(50, false);
            ASSERT_EQ(m_plan->commitTransaction("Stored"), OVErrC_ok);
            auto dialog = open(entry);
            dialog->show();
            const std::string field = c.field;
            QLineEdit* typed = field == "remaining" ? dialog->timeRemainingField()
                : field == "total"                  ? dialog->totalDurationField()
                                                    : dialog->percentageField();
            typeInto(typed, c.text);
            QTest::mouseClick(buttonOf(dialog.get(), button), Qt::LeftButton);
            const auto* reason = dialog->findChild<QLabel*>("reasonLabel");
            ASSERT_NE(reason, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(reason->isVisible());
            EXPECT_EQ(reason->text().toStdString(), c.reason);
            EXPECT_EQ(dialog->focusWidget(), typed);
            EXPECT_TRUE(entry->isLocked());
            ASSERT_EQ(dialog->cancelDialog(), OVErrC_ok);
            EXPECT_EQ(m_plan->getUndoText(), "Stored");
            EXPECT_EQ(entry->getTime()->getCompletion(), 50);
            EXPECT_EQ(entry->getTime()->getDuration(), hours(10));
        }
    }
}

// The run: the question, the switch inside the edit, Cancel, Escape and the
// frame taking everything back, and a parent left alone.
TEST_F(AdjustComplete, RunHoldsTheEditUntilItEnds)
{
    OvTest::BoxRecorder boxes;
    boxes.pressCaption = "Yes";
    const auto runOn = [this](DiaryEntry* entry, bool quiet) {
        return AdjustCompleteQt::run(m_plan.get(), entry, quiet, OVSlotQt(), nullptr);
    };
    const std::vector<std::function<void(QWidget*)>> closings = {
        [](QWidget* w) { QTest::mouseClick(buttonOf(w, "Cancel"), Qt::LeftButton); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },
    };
    for (const auto& close : closings) {
        DiaryEntry* entry = task(10, 4);
        entry->getTime()->setAutoProgress(1);
        ASSERT_EQ(m_plan->commitTransaction("Automatic"), OVErrC_ok);
        OvTest::answerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<AdjustCompleteQt*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(entry->getTime()->getAutoProgress(), 0) << "switched inside the edit";
            typeInto(dialog->totalDurationField(), "20");
            close(window);
        });
        EXPECT_EQ(runOn(entry, false), OVErrC_ok);
        EXPECT_EQ(boxes.boxes.back().title, "Record Progress");
        EXPECT_FALSE(entry->isLocked());
        EXPECT_NE(entry->getTime()->getAutoProgress(), 0);
        EXPECT_EQ(entry->getTime()->getDuration(), hours(10));
        EXPECT_EQ(m_plan->getUndoText(), "Automatic");
    }

    // Quiet, or answered No: nothing opens and nothing changes.
    DiaryEntry* automatic = task(10, 4);
    automatic->getTime()->setAutoProgress(1);
    const std::size_t asked = boxes.boxes.size();
    EXPECT_EQ(runOn(automatic, true), OVErrC_ok);
    EXPECT_EQ(boxes.boxes.size(), asked);
    boxes.pressCaption = "No";
    EXPECT_EQ(runOn(automatic, false), OVErrC_ok);
    EXPECT_NE(automatic->getTime()->getAutoProgress(), 0);
    EXPECT_FALSE(automatic->isLocked());

    // A parent: quietly nothing, else the message; never locked or changed.
    DiaryEntry* parent = task(10, 0);
    DiaryEntry* child = nullptr;
    ASSERT_EQ(m_plan->createEntry(parent, std::string(), -1, &child), OVErrC_ok);
    child->setEntryType('T');
    ASSERT_EQ(m_plan->commitTransaction("Child"), OVErrC_ok);
    const double before = parent->getTime()->getCompletion();
    for (const bool quiet : { true, false }) {
        const std::size_t count = boxes.boxes.size();
        EXPECT_EQ(runOn(parent, quiet), OVErrC_ok);
        EXPECT_FALSE(parent->isLocked());
        EXPECT_EQ(parent->getTime()->getCompletion(), before);
        EXPECT_EQ(boxes.boxes.size(), count + (quiet ? 0 : 1));
    }
    EXPECT_EQ(boxes.boxes.back().text, "The completion time depends on the children of this task");
    EXPECT_EQ(m_plan->getUndoText(), "Child");
}

} // namespace
