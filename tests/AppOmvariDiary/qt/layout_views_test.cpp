// The layout check of the views the main window embeds, on a real X server, with screenshots.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/projectviewqt.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "tests/AppOmvariDiary/schedulefixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <QAction>
#include <QTest>

namespace {

using namespace ScheduleTest;

// A small project on Monday 2 March 2026, 08:00, recalculated.
class LayoutViews : public ScheduleFixture
{
protected:
    // The people come before the tasks that name them, and the plan is recalculated before the
    // display is made, so the views draw dates that are already worked out.
    void SetUp() override
    {
        // The project kind schedules every person, not only the first.
        Diary::setProject(true);
        ScheduleFixture::SetUp();
        // Holds the clock still so that the views look the same on whatever day the test runs. The
        // time in seconds is multiplied by 1,000,000 because the clock counts in microseconds.
        OVClock::setFixed(march(2, 8).toTimeT() * 1000000);
        const Resource* anna = addResource("Anna Müller");
        const Resource* bert = addResource("Bert");
        // The project has no hours or person of its own; its work lies in the three tasks below
        // it.
        project = addTask("Website relaunch", 0, nullptr);
        project->getProps()->setReport(true);
        project->getTime()->setDue(march(6, 17));
        // The tasks below add up to 16 + 8 + 4 = 28 hours, so the baseline of 30 differs from the
        // plan and gives the report something to compare.
        project->getBaseline()->setDuration(hours(30));
        addTask("Design the pages", 16, bert, project);
        addTask("Write the texts", 8, anna, project);
        addTask("Überprüfung", 4, anna, project);
        addTask("Book the venue", 2, anna);
        addTask("Order the brochures", 3, bert);
        user = anna->getId();
        // Availability first, then the dates and the allocation.
        ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        data = std::make_unique<DiaryQtData>(true, nullptr);
        data->loadIcons();
        data->setUser(user);
        display = std::make_unique<DiaryDisplay>(m_plan.get());
    }
    // Releases the display and the data before the plan they work with, then empties the static
    // icon names so that they do not reach the next test.
    void TearDown() override
    {
        display.reset();
        data.reset();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
        ScheduleFixture::TearDown();
    }

    DiaryEntry* project = nullptr;
    int user = -1;
    std::unique_ptr<DiaryQtData> data;
    std::unique_ptr<DiaryDisplay> display;
    // Shared by the summary and the report.
    OVCalendar calendar;
};

TEST_F(LayoutViews, TreeDetailsSummaryAndReport)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;

    DiaryTreeQt tree;
    // Ids 0 to 8 make the nine columns counted below; only the first is added with true.
    for (int id = 0; id <= 8; ++id)
        tree.addColumn(id, id == 0);
    tree.resize(1100, 300);
    // Set before the tree is filled, so that the project's tasks show below it from the start.
    tree.setSystemExpanded(project->getId(), true);
    ASSERT_EQ(tree.fillTree(*m_plan, *data), OVErrC_ok);
    for (int column = 0; column < tree.columnCount(); ++column)
        tree.resizeColumnToContents(column);
    // Widened after the columns have been fitted, since fitting would undo it.
    tree.setColumnWidth(0, tree.columnWidth(0) + 200);
    EXPECT_EQ(tree.columnCount(), 9);
    OvTest::checkShown(&tree, "entry_tree");

    EntryDetailsQt details;
    details.resize(450, 600);
    // The actions are declared after their parent and so are destroyed before it. Each one leaves
    // its parent as it goes, and the pane does not delete it a second time.
    QAction edit("Edit", &details);
    QAction complete("Complete", &details);
    QAction spent("Record Time", &details);
    details.getButtonBox(1)->addActionButton(
        &edit, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtEnd);
    details.getButtonBox(1)->addActionButton(
        &complete, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtEnd);
    details.getButtonBox(2)->addActionButton(
        &spent, OVButtonBoxQt::WhenDisabled::Show, OVButtonBoxQt::AtEnd);
    details.setEntry(m_plan.get(), project->getId());
    ASSERT_EQ(details.load(), OVErrC_ok);
    details.open_toolbars();
    OvTest::checkShown(&details, "entry_details");
    // Qt calls a widget visible only while its window is shown as well, so this relies on the
    // check before it leaving the pane open.
    EXPECT_TRUE(details.getButtonBox(1)->isVisible());

    SummaryPageQt summary;
    summary.resize(735, 500);
    // The task list is connected before the first refresh fills the page.
    ASSERT_EQ(summary.connectTaskList(), OVErrC_ok);
    ASSERT_EQ(summary.refreshSummary(*m_plan, *display, *data, calendar), OVErrC_ok);
    OvTest::checkShown(&summary, "summary_page");

    ProjectViewQt report;
    report.resize(700, 600);
    // The report gets its plan and calendar first, as the refresh takes no arguments.
    report.setDiary(m_plan.get(), &calendar);
    ASSERT_EQ(report.refreshReport(), OVErrC_ok);
    OvTest::checkShown(&report, "project_report");
}

} // namespace
