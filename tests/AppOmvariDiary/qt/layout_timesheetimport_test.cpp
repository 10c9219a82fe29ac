// The layout check of the timesheet page, the import dialogs and the entry picker, with
// screenshots.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/exchange/importlistqt.h"
#include "AppOmvariDiary/qt/exchange/importtasksqt.h"
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "LibDate/date/ovduration.h"
#include "tests/AppOmvariDiary/worktimefixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <QTableWidget>
#include <QTest>

namespace {

using namespace WorkTimeTest;

// Builds a plan with two people, four tasks and a week of recorded time, then shows the timesheet
// page, the two import dialogs and the entry picker over it. SetUp fills the plan first, then
// makes the interface data and the display, and stores two import definitions for the dialogs to
// list. TearDown releases these before the plan's fixture is taken down. The single test loads
// each window before it shows it, since the table and the list it changes are filled by loading.
class LayoutTimesheetImport : public WorkTimeFixture
{
protected:
    // The base fixture goes first, because everything below works on its plan. Anna has to exist
    // before any task is added, as addTask and spend both use her id.
    void SetUp() override
    {
        WorkTimeFixture::SetUp();
        ASSERT_EQ(m_plan->editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
        anna = addResource("Anna Müller");
        addResource("Bert");
        project = addTask("Website relaunch", nullptr);
        design = addTask("Design the pages", project);
        texts = addTask("Überprüfung der Texte", project);
        venue = addTask("Book the venue", nullptr);
        for (int day = 2; day <= 6; ++day) {
            // Gives 5, 3, 4, 5 and 3 hours from the 2nd to the 6th, 20 in all. The longest run
            // ends at 14:00, just when the texts begin, so the two never overlap.
            spend(design, march(day, 9), 3 + day % 3);
            spend(texts, march(day, 14), 2);
        }
        // Half an hour, starting as that day's work on the texts ends at 16:00.
        spend(venue, march(4, 16), 0.5);
        data = std::make_unique<DiaryQtData>(true, nullptr);
        data->loadIcons();
        data->setUser(anna->getId());
        display = std::make_unique<DiaryDisplay>(m_plan.get());

        ImportTasks weekly;
        weekly.setName("Weekly tasks from the spreadsheet");
        weekly.setFile("/home/anna/Documents/tasks.csv");
        weekly.setEntry(project->getId());
        m_plan->getDiaryImport()->setImportTasks(weekly, -1);
        // This definition has only a name, unlike the first, so the list also has to show one
        // without a file or an entry set here.
        ImportTasks daily;
        daily.setName("Tägliche Termine");
        m_plan->getDiaryImport()->setImportTasks(daily, -1);
    }
    void TearDown() override
    {
        // The display was built on the plan, so it goes before the plan does. The icon names are
        // static and are emptied so that the next test does not inherit them.
        display.reset();
        data.reset();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        WorkTimeFixture::TearDown();
    }

    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
        return resource;
    }
    DiaryEntry* addTask(const std::string& title, DiaryEntry* parent)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(parent, "", -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        entry->getProps()->setResource(anna->getId());
        return entry;
    }
    // Hours may be fractions: 0.5 becomes 1800 seconds, and anything below a whole second is
    // dropped.
    void spend(DiaryEntry* entry, const OVDate& from, double hours)
    {
        ASSERT_EQ(entry->getSpent()->addSpent(
                      from, OVDuration(static_cast<int>(hours * 3600)), anna->getId()),
            OVErrC_ok);
    }

    Resource* anna = nullptr;
    DiaryEntry* project = nullptr;
    DiaryEntry* design = nullptr;
    DiaryEntry* texts = nullptr;
    DiaryEntry* venue = nullptr;
    std::unique_ptr<DiaryQtData> data;
    std::unique_ptr<DiaryDisplay> display;
};

TEST_F(LayoutTimesheetImport, TimesheetImportDialogsAndPicker)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;

    TimesheetQt sheet;
    sheet.resize(1000, 400);
    sheet.setDiary(m_plan.get(), data.get());
    // Seven days from Monday 2 March, which takes in all the time recorded in SetUp.
    sheet.timesheet().setPeriod(march(2), 7);
    ASSERT_EQ(sheet.load(), OVErrC_ok);
    // Changes a cell after loading, so the page is also checked with an edited value; before
    // loading there might be no item to change.
    sheet.table()->item(2, 0)->setText("1.5");
    OvTest::checkShown(&sheet, "user_timesheet");

    // Index 0 opens the first stored definition, the one with a file and an entry.
    ImportTasksQt tasks(m_plan.get(), 0);
    tasks.setDeleteOnClose(false);
    ASSERT_EQ(tasks.load(), OVErrC_ok);
    OvTest::checkShown(&tasks, "import_tasks");

    ImportListQt list(m_plan.get());
    list.setDeleteOnClose(false);
    ASSERT_EQ(list.load(), OVErrC_ok);
    OvTest::checkShown(&list, "import_entries");

    ItemSearchQt picker(m_plan.get(), data.get(), {});
    picker.setDeleteOnClose(false);
    ASSERT_EQ(picker.load(), OVErrC_ok);
    // The entry is selected before the details are asked for, so that they have something to show.
    picker.itemList()->m_selected.add(texts->getId(), -1);
    ASSERT_EQ(picker.showDetails(), OVErrC_ok);
    picker.show_pressed();
    OvTest::checkShown(&picker, "item_search_details");
}

} // namespace
