// Layout check of the task dialogs on a real screen: plan task, postpone, repeat and adjust
// completion.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/tasks/postponeqt.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/windowwait.h"

#include <QTreeWidget>

namespace {

using namespace TaskDialogTest;

class LayoutTaskDialogs : public TaskDialogFixture
{
protected:
    DiaryEntry* task()
    {
        DiaryEntry* entry = addEntry('T', "Quarterly report", hours(4));
        entry->getTime()->setDue(march(6, 17));
        entry->getProps()->setResource(m_plan->getResourceAt(0)->getId());
        entry->getProps()->calcResource(-1);
        m_plan->runEntryPasses();
        return entry;
    }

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
    ASSERT_EQ(m_plan->buildAvailability(march(1), march(31)), OVErrC_ok);
    DiaryEntry* entry = task();
    PlanQt dialog(m_plan.get(), { entry->getId() }, m_plan->getResourceAt(0)->getId(), march(2, 9));
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_GT(dialog.freeTimeList()->topLevelItemCount(), 10);
    check(dialog, "plan_task");
}

TEST_F(LayoutTaskDialogs, Postpone)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    PostponeQt dialog(task());
    dialog.setDeleteOnClose(false);
    check(dialog, "postpone");
}

TEST_F(LayoutTaskDialogs, Repeat)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    MakeRepeatQt dialog(m_plan.get(), task());
    dialog.setDeleteOnClose(false);
    check(dialog, "repeat");
}

TEST_F(LayoutTaskDialogs, AdjustCompletion)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    DiaryEntry* entry = task();
    ASSERT_EQ(m_plan->beginEdit(entry->getId(), false, -1), OVErrC_ok);
    AdjustCompleteQt dialog(m_plan.get(), entry);
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.prepare(true), OVErrC_ok);
    check(dialog, "adjust_completion");
    EXPECT_EQ(m_plan->cancelEdit(entry->getId()), OVErrC_ok);
}

} // namespace
