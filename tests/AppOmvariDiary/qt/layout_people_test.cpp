// Layout check of the people and working-hours dialogs on a real screen, with a
// screenshot of each.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "LibDate/date/ovdateslot.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <QTabWidget>
#include <QTest>

namespace {

using namespace ResourcePlanTest;

// Sets up a plan with one person and one calendar entry, so that the dialogs have content to lay
// out. Each test loads a dialog and hands it to check(), which measures it and takes the picture.
class LayoutPeople : public ResourcePlan
{
protected:
    void SetUp() override
    {
        // The skip comes before the plan is built and also keeps the test body from running.
        if (!OvTest::onRealScreen())
            GTEST_SKIP() << "runs under xvfb-run";
        ResourcePlan::SetUp();
        Resource* ann = addResource("Ann Example");
        ann->setStartDate(march(2));
        auto* holiday = new ResourceCalEntry();
        holiday->setDate(OVDateSlot(march(10), march(11)));
        holiday->setComment("Spring break");
        holiday->setDayType(m_plan->getCalendar()->getDayType(0)->getId());
        ASSERT_EQ(m_plan->editCalendar()->addEntry(holiday), OVErrC_ok);
    }

    // The order matters: sizes are final only once the window is exposed and its layouts have
    // settled. Problems are compared as one text, so a failure prints them all. A failed wait
    // leaves only this method.
    void check(QWidget* dialog, const char* name)
    {
        SCOPED_TRACE(name);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        EXPECT_EQ(OvTest::layoutProblems(dialog).join('\n').toStdString(), "");
        EXPECT_FALSE(OvTest::saveScreenshot(dialog, QString::fromLatin1(name)).isEmpty());
    }
};

TEST_F(LayoutPeople, ResourceCalendarOnEachTab)
{
    ResourceCalQt dialog(m_plan.get(), ResourceCalQt::DefaultCalendar, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // The position in this array is the tab's index, so the names must keep the order of the tabs.
    const char* names[]
        = { "resource_calendar_events", "resource_calendar_week", "resource_calendar_days" };
    for (int tab = 0; tab < 3; ++tab) {
        dialog.tabWidget()->setCurrentIndex(tab);
        check(&dialog, names[tab]);
    }
}

TEST_F(LayoutPeople, CalendarEntry)
{
    ResourceCalEntryQt dialog(m_plan.get(), m_plan->editCalendar(), 0, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    check(&dialog, "calendar_entry");
}

TEST_F(LayoutPeople, EditResourceAndResources)
{
    // The name must match the one added in SetUp().
    ResourceQt edit(m_plan.get(), m_plan->findResource("Ann Example"), nullptr);
    ASSERT_EQ(edit.load(), OVErrC_ok);
    check(&edit, "edit_resource");
    ResourcesQt list(m_plan.get(), nullptr);
    ASSERT_EQ(list.load(), OVErrC_ok);
    check(&list, "resources");
}

} // namespace
