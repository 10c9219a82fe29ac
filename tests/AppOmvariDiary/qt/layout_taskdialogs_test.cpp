// Layout check of the task dialogs on a real screen: plan task, postpone, repeat and adjust
// completion.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/tasks/postponeqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/windowwait.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

using namespace TaskDialogTest;

// Lays out the task dialogs on a real screen, first as they open and then, for plan, postpone and
// repeat, with a refusal or a clash on show. The helper task adds a fresh entry to the fixture's
// plan, and check loads the dialog, shows it, looks for layout problems, saves a screenshot and
// hides it again. Loading again can clear a message, so states reached by typing are examined
// without check. Each test skips itself first when there is no real screen.
class LayoutTaskDialogs : public TaskDialogFixture
{
protected:
    // Each call adds another entry: four hours, due on 6 March at 17:00, for the plan's first
    // resource. The passes run last, once all of these are set.
    DiaryEntry* task()
    {
        DiaryEntry* entry = addEntry('T', "Quarterly report", hours(4));
        entry->getTime()->setDue(march(6, 17));
        entry->getProps()->setResource(m_plan->getResourceAt(0)->getId());
        entry->getProps()->calcResource(-1);
        m_plan->runEntryPasses();
        return entry;
    }

    // A failed assertion ends only this helper, and the calling test goes on. The dialog is hidden
    // at the end, so a test that types into it afterwards has to show it again.
    static void check(OVDialogQt& dialog, const char* name)
    {
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
        EXPECT_FALSE(OvTest::saveScreenshot(&dialog, name).isEmpty());
        dialog.hide();
    }
};

TEST_F(LayoutTaskDialogs, PlanTask)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // Built before the dialog loads, so that March has free times for it to list; more than ten
    // rows are expected below.
    ASSERT_EQ(m_plan->buildAvailability(march(1), march(31)), OVErrC_ok);
    DiaryEntry* entry = task();
    PlanQt dialog(m_plan.get(), { entry->getId() }, m_plan->getResourceAt(0)->getId(), march(2, 9));
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_GT(dialog.freeTimeList()->topLevelItemCount(), 10);
    check(dialog, "plan_task");
    // Reasons, and the clash said after OK, leave each field its height.
    const auto typeAll = [&dialog](const char* start, const char* end, const char* length) {
        for (auto [field, text] :
            { std::pair { dialog.startField(), start }, std::pair { dialog.endField(), end },
                std::pair { dialog.durationField(), length } }) {
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        dialog.ok_pressed();
    };
    // As check(), without the reload that would take back the note said once.
    const auto checkFields = [&dialog](const char* name) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "") << name;
        EXPECT_FALSE(OvTest::saveScreenshot(&dialog, name).isEmpty()) << name;
        // A message that takes up room could squeeze a field below its minimum hint and clip its
        // text.
        for (const QLineEdit* field :
            { dialog.startField(), dialog.endField(), dialog.durationField() })
            EXPECT_GE(field->height(), field->minimumSizeHint().height())
                << name << " " << field->objectName().toStdString();
    };
    // Three texts to refuse: February has no 30th, 24:30 lies past the end of a day, and a length
    // cannot be negative.
    typeAll("2027-02-30", "20/12/26 24:30", "-5");
    checkFields("plan_task_refused");
    // Planned time from 14:00 to 15:00 for the same resource, added while the dialog is open. The
    // range typed next, 13:00 to 15:00, is valid in itself and agrees with the length 2, but its
    // second hour overlaps this slot.
    entry->getPlan()->editPlanned().addSlot(
        OVDateSlot(march(2, 14), march(2, 15)), m_plan->getResourceAt(0)->getId());
    typeAll("2 mar 2026 13:00", "2 mar 2026 15:00", "2");
    EXPECT_EQ(dialog.planLabel()->text(), "That time clashes with something else!");
    checkFields("plan_task_clash");
}

TEST_F(LayoutTaskDialogs, Postpone)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    PostponeQt dialog(task());
    dialog.setDeleteOnClose(false);
    check(dialog, "postpone");
    // The reasons for two refused texts, shown after OK, leave each field its height.
    dialog.show();
    // April has 30 days, so the first date does not exist. The second names a weekday that does
    // not match: 05/01/2027 is a Tuesday read as 5 January and a Saturday read as 1 May.
    for (auto [field, text] : { std::pair { dialog.startField(), "31/04/2027 18:00" },
             std::pair { dialog.endField(), "Mon 05/01/2027 18:00" } }) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    dialog.ok_pressed();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    const auto* reason = dialog.findChild<QLabel*>("reasonLabel");
    // A missing label fails the expectation here instead of being dereferenced.
    EXPECT_TRUE(reason && reason->isVisible());
    EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "postpone_refused").isEmpty());
    for (const QLineEdit* field : { dialog.startField(), dialog.endField() })
        EXPECT_GE(field->height(), field->minimumSizeHint().height())
            << field->objectName().toStdString();
}

TEST_F(LayoutTaskDialogs, Repeat)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    MakeRepeatQt dialog(m_plan.get(), task());
    dialog.setDeleteOnClose(false);
    check(dialog, "repeat");
    // The reason a count is refused fits beside the fields.
    dialog.show();
    // Starts with a digit but is not a whole number, so OK has to refuse it and say why.
    dialog.repeatField()->setText("2x");
    dialog.ok_pressed();
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "repeat_refused").isEmpty());
    dialog.hide();
}

// Opened on a rule of the entry's own: one the dialog composes shows its unit and count, one it
// cannot show is named in full.
TEST_F(LayoutTaskDialogs, RepeatOnOwnRules)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // The first row moves start and due by the same two weeks to a Friday, with only the time of
    // day differing. The second moves them by one and by three workdays and adds a shift to the
    // due rule.
    const struct
    {
        const char* start;
        const char* due;
        const char* screenshot;
    } cases[] = {
        { "+2 Weeks Fri 08:30AM", "+2 Weeks Fri 05:00PM", "repeat_own_rule" },
        { "+1 Workday 09:00AM", "+3 Workdays FixedFor Night shift 05:00PM", "repeat_unshown_rule" },
    };
    for (const auto& c : cases) {
        // A new entry for each row, so the second rule is not laid over the first.
        DiaryEntry* entry = task();
        entry->getRepeat()->setRepeating(true);
        entry->getRepeat()->setStartRepeat(c.start);
        entry->getRepeat()->setDueRepeat(c.due);
        MakeRepeatQt dialog(m_plan.get(), entry);
        dialog.setDeleteOnClose(false);
        check(dialog, c.screenshot);
    }
}

TEST_F(LayoutTaskDialogs, AdjustCompletion)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    DiaryEntry* entry = task();
    // The entry is opened for editing before the dialog is made, and the edit is cancelled at the
    // end, so the plan is not left with one open.
    ASSERT_EQ(m_plan->beginEdit(entry->getId(), false, -1), OVErrC_ok);
    AdjustCompleteQt dialog(m_plan.get(), entry);
    dialog.setDeleteOnClose(false);
    // Called before the check loads the dialog.
    ASSERT_EQ(dialog.prepare(true), OVErrC_ok);
    check(dialog, "adjust_completion");
    EXPECT_EQ(m_plan->cancelEdit(entry->getId()), OVErrC_ok);
}

} // namespace
