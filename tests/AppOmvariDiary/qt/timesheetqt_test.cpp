// Tests of the weekly timesheet page: cell readings, totals, weeks, Submit, Discard and the leave
// question.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "tests/AppOmvariDiary/worktimefixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/windowwait.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace WorkTimeTest;

OVDuration hours(double count)
{
    return OVDuration(static_cast<int>(count * 3600));
}

// Writes the timesheet as the project kind does.
class SavingHooks : public DiaryFunctions
{
public:
    int saveTimesheet(Timesheet* timesheet, Diary& plan) override { return timesheet->save(plan); }
};

// The leave question's "Submit" and "Discard" carry no flags: pressed by
// their caption alone.
class LeaveAnswers : public OvTest::BoxRecorder
{
public:
    std::string messageBox(const std::string& title, const Omvari::OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        const std::string answer = BoxRecorder::messageBox(
            title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        for (const std::string* spec : { &spec1, &spec2, &spec3, &spec4 }) {
            if (*spec == pressCaption)
                return *spec;
        }
        return answer;
    }
};

// Keeps the text of every error the slots hand to the delayed handlers.
class ErrorTexts : public OVErrHandler
{
public:
    ErrorTexts()
        : OVErrHandler(false, true, false)
    {
        OVError::instance()->addHandler(this);
    }
    ~ErrorTexts() override { OVError::instance()->removeHandler(this); }
    int handle(const OVErrDetails& details) override
    {
        texts.push_back(details.aspect(0));
        return details.status();
    }
    std::vector<std::string> texts;
};

// Ann's week of Monday 2 to Sunday 8 March 2026: "Bob's task" with an hour
// of Ann's on Tuesday and four of Bob's, "Parent" (an hour on Tuesday) over
// "Child", "Task" with two hours on Wednesday.
class TimesheetPage : public WorkTimeFixture
{
protected:
    void SetUp() override
    {
        WorkTimeFixture::SetUp();
        ASSERT_EQ(m_plan->editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
        ann = addResource("Ann");
        bob = addResource("Bob");
        shared = addTask("Bob's task", bob);
        spend(shared, march(3, 9), 1, ann);
        spend(shared, march(3, 13), 4, bob);
        parent = addTask("Parent", ann);
        addTask("Child", ann, parent);
        spend(parent, march(3, 14), 1, ann);
        task = addTask("Task", ann);
        spend(task, march(4, 9), 2, ann);
        data.setUser(ann->getId());
        page.resize(605, 600);
        page.setDiary(m_plan.get(), &data);
        page.timesheet().setPeriod(march(2), 7);
        ASSERT_EQ(page.load(), OVErrC_ok);
        ASSERT_EQ(rowTitles(), "Bob's task|Child|Parent|Task|Total");
    }

    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
        return resource;
    }

    DiaryEntry* addTask(
        const std::string& title, Resource* owner, DiaryEntry* parentEntry = nullptr)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(parentEntry, "", -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        entry->getProps()->setResource(owner->getId());
        return entry;
    }

    void spend(DiaryEntry* entry, const OVDate& from, double count, Resource* who)
    {
        ASSERT_EQ(entry->getSpent()->addSpent(from, hours(count), who->getId()), OVErrC_ok);
    }

    OVDuration spent(DiaryEntry* entry, int day, Resource* who)
    {
        return entry->getSpent()->getSession().getDuration(
            *page.timesheet().getDay(day), who->getId());
    }

    QTableWidget* table() const { return page.table(); }
    std::string text(int row, int col) const
    {
        const QTableWidgetItem* item = table()->item(row, col);
        return item ? item->text().toStdString() : "(none)";
    }
    std::string rowTitles() const
    {
        std::string titles;
        for (int r = 0; r < table()->rowCount(); ++r)
            titles += (r ? "|" : "") + table()->verticalHeaderItem(r)->text().toStdString();
        return titles;
    }
    // Types into a cell as the user does: the cell is current, then its text changes.
    void type(int row, int col, const char* typed)
    {
        table()->setCurrentCell(row, col);
        table()->item(row, col)->setText(QString::fromUtf8(typed));
    }
    void leaveCell() { table()->setCurrentCell(3, 6); }

    static constexpr int taskRow = 3;
    static constexpr int totalRow = 4;
    static constexpr int totalCol = 7;

    LeaveAnswers boxes;
    SavingHooks hooks;
    DiaryQtData data { true, &hooks };
    TimesheetQt page;
    Resource* ann = nullptr;
    Resource* bob = nullptr;
    DiaryEntry* shared = nullptr;
    DiaryEntry* parent = nullptr;
    DiaryEntry* task = nullptr;
};

TEST_F(TimesheetPage, CellsReadAsDurationsAndShowTheStandardFormOnLeaving)
{
    const double hoursBefore = OVLocale::instance().getHoursPerDay();
    OVLocale::instance().setHoursPerDay(7.5);
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = { { "1.5", "01:30:00" }, { "1:30", "01:30:00" }, { "90M", "01:30:00" },
        { "1D", "07:30:00" }, { "", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(taskRow, 0, c.typed);
        // The totals follow at once; the typed text stays while the cell is current.
        EXPECT_EQ(text(taskRow, 0), c.typed);
        EXPECT_EQ(text(totalRow, 0), c.shown);
        leaveCell();
        EXPECT_EQ(text(taskRow, 0), c.shown);
    }
    OVLocale::instance().setHoursPerDay(hoursBefore);

    // Grey without working time (Sunday), still editable; totals are not.
    EXPECT_EQ(table()->item(taskRow, 6)->background().color(), QColor(240, 240, 240));
    EXPECT_EQ(table()->item(taskRow, 0)->background().color(), QColor(255, 255, 255));
    EXPECT_TRUE(table()->item(taskRow, 6)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(table()->item(totalRow, 0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(table()->item(taskRow, totalCol)->flags(), Qt::NoItemFlags);
    // A parent's row shows its children's time and is not edited.
    EXPECT_FALSE(table()->item(2, 1)->flags() & Qt::ItemIsEditable);
}

// A text that is no length leaves the day's hours as they were and stays in its cell, and the
// line under the grid says which cell was refused and why, until the cell is mended.
TEST_F(TimesheetPage, ATextThatIsNoLengthKeepsTheDaysHoursAndSaysWhy)
{
    const QLabel* warning = page.warningLabel();
    ASSERT_EQ(text(taskRow, 2), "02:00:00");
    EXPECT_TRUE(warning->isHidden());
    const std::string cell = "Task, " + page.timesheet().getDay(2)->getStart().format("%D");
    for (const char* typed : { "abc", "none", "2h abc", "-1h" }) {
        SCOPED_TRACE(typed);
        type(taskRow, 2, typed);
        EXPECT_EQ(text(totalRow, 2), "02:00:00");
        EXPECT_FALSE(warning->isHidden());
        EXPECT_EQ(warning->text().toStdString(), cell + ": Invalid duration value: " + typed);
        leaveCell();
        EXPECT_EQ(text(taskRow, 2), typed);
        EXPECT_EQ(text(totalRow, 2), "02:00:00");
        EXPECT_FALSE(warning->isHidden());
        EXPECT_FALSE(page.timesheet().isChanged());
        // Submit says why it cannot submit.
        EXPECT_TRUE(page.submitButton()->isEnabled());
    }
    type(taskRow, 2, "3");
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(text(totalRow, 2), "03:00:00");
}

// One day's cell holds at most 24 hours, and a clock time's minutes are below 60: anything more
// keeps the day's hours and says why.
TEST_F(TimesheetPage, ADaysCellTakesAtMostADayAndNoCarriedMinutes)
{
    const QLabel* warning = page.warningLabel();
    const std::string cell = "Task, " + page.timesheet().getDay(2)->getStart().format("%D");
    const std::pair<const char*, const char*> refused[] = {
        { "30:00", "30:00 is more than a day: a day holds at most 24:00" },
        { "24:01", "24:01 is more than a day: a day holds at most 24:00" },
        { "25", "25 is more than a day: a day holds at most 24:00" },
        { "1:75", "1:75 is no duration: the minutes must be below 60" },
    };
    for (const auto& [typed, reason] : refused) {
        SCOPED_TRACE(typed);
        type(taskRow, 2, typed);
        leaveCell();
        EXPECT_EQ(text(taskRow, 2), typed);
        EXPECT_EQ(text(totalRow, 2), "02:00:00");
        EXPECT_EQ(warning->text().toStdString(), cell + ": " + reason);
        EXPECT_FALSE(page.timesheet().isChanged());
    }
    type(taskRow, 2, "24:00");
    leaveCell();
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(text(taskRow, 2), "24:00:00");
}

// A whole day submitted shows as a whole day, on that day only, and a later change of the day
// replaces all of it: no last second is left behind in the plan.
TEST_F(TimesheetPage, AWholeDaySubmittedShowsAsADayAndIsReplacedWhole)
{
    boxes.pressCaption = "Ok";
    type(taskRow, 2, "24:00");
    leaveCell();
    page.submit_pressed();
    ASSERT_FALSE(page.timesheet().isChanged());
    EXPECT_EQ(text(taskRow, 2), "24:00:00");
    EXPECT_EQ(text(taskRow, 3), "");
    EXPECT_EQ(text(totalRow, totalCol), "26:00:00"); // with Bob's task and Parent on Tuesday

    type(taskRow, 2, "1");
    leaveCell();
    page.submit_pressed();
    EXPECT_EQ(text(taskRow, 2), "01:00:00");
    EXPECT_EQ(task->getSpent()->getSession().getDuration(OVDateSlot(), ann->getId()), hours(1));
}

// The open user list on the page's white bar shows whose sheet is shown.
TEST_F(TimesheetPage, TheOpenUserListShowsTheChosenUser)
{
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, OvTest::windowHangGuardMs));
    EXPECT_EQ(page.userCombo()->currentText(), "Ann");
    EXPECT_TRUE(OvTest::currentChoiceShows(page.userCombo()));
}

TEST_F(TimesheetPage, TotalsPerDayRowAndWeekBeyondADay)
{
    type(0, 2, "20");
    type(taskRow, 2, "10");
    leaveCell();
    EXPECT_EQ(text(totalRow, 2), "30:00:00");
    EXPECT_EQ(text(taskRow, totalCol), "10:00:00");
    EXPECT_EQ(text(0, totalCol), "21:00:00");
    EXPECT_EQ(text(totalRow, totalCol), "32:00:00");
    EXPECT_TRUE(page.submitButton()->isEnabled());

    QSignalSpy selected(&page, &TimesheetQt::idSelected);
    table()->setCurrentCell(taskRow, 1);
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.last().at(0).toInt(), task->getId());
}

TEST_F(TimesheetPage, SubmitWritesEachChangedDayForThatUserOnly)
{
    type(taskRow, 0, "3");
    type(0, 1, ""); // Ann's hour on Bob's task goes, Bob's four stay
    leaveCell();
    boxes.pressCaption = "Cancel";
    page.submit_pressed();
    EXPECT_EQ(spent(task, 0, ann), hours(0));
    EXPECT_TRUE(page.timesheet().isChanged());

    boxes.pressCaption = "Ok";
    page.submit_pressed();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].title, "Submit Timesheet");
    EXPECT_EQ(boxes.boxes[1].text, "Are you sure you want to submit this timesheet?");
    EXPECT_EQ(spent(task, 0, ann), hours(3));
    EXPECT_EQ(spent(task, 2, ann), hours(2));
    EXPECT_EQ(spent(shared, 1, ann), hours(0));
    EXPECT_EQ(spent(shared, 1, bob), hours(4));
    EXPECT_FALSE(page.timesheet().isChanged());
    EXPECT_FALSE(page.submitButton()->isEnabled());
    // Without Ann's hour, Bob's task is no longer on her sheet.
    EXPECT_EQ(rowTitles(), "Child|Parent|Task|Total");
    EXPECT_EQ(text(2, 0), "03:00:00");
}

// A refused cell holds the sheet back: Submit and the leave question name it (task and day) and
// store nothing of the sheet, its good cells included, until it is mended or cleared.
TEST_F(TimesheetPage, ARefusedCellHoldsBackSubmitAndTheLeaveQuestionNamingIt)
{
    const std::string cell = "Task, " + page.timesheet().getDay(0)->getStart().format("%D");
    type(taskRow, 0, "1,5"); // a comma groups thousands here: no number of hours
    type(taskRow, 1, "1.5");
    leaveCell();
    ErrorTexts errors;
    boxes.pressCaption = "Ok";
    page.submit_pressed();
    EXPECT_TRUE(boxes.boxes.empty()) << "no question before the cell is mended";
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find(cell + ": 1,5 is no duration: write it with"), std::string::npos)
        << errors.texts[0];
    EXPECT_EQ(page.table()->currentRow(), taskRow);
    EXPECT_EQ(page.table()->currentColumn(), 0);
    QDir().mkpath("screenshots");
    page.resize(760, 360);
    EXPECT_TRUE(page.grab().save("screenshots/timesheet_refused_cell.png"));

    QSignalSpy closed(&page, &TimesheetQt::closed);
    boxes.pressCaption = "Cancel";
    page.close_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(
        boxes.boxes[0].text.find(cell + ": 1,5 is no duration: write it with"), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].specs, (std::vector<std::string> { "Discard", "Cancel#Escape" }));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(page.confirmChanges(), OVErrC_okCancel);
    EXPECT_EQ(spent(task, 0, ann), hours(0));
    EXPECT_EQ(spent(task, 1, ann), hours(0));
    EXPECT_EQ(text(taskRow, 0), "1,5");

    type(taskRow, 0, "2");
    leaveCell();
    boxes.pressCaption = "Ok";
    page.submit_pressed();
    EXPECT_EQ(spent(task, 0, ann), hours(2));
    EXPECT_EQ(spent(task, 1, ann), hours(1.5));
}

TEST_F(TimesheetPage, WithoutTimesheetSupportSubmitShowsTheErrorAndKeepsTheEdits)
{
    DiaryFunctions plain;
    DiaryQtData plainData { true, &plain };
    page.setDiary(m_plan.get(), &plainData);
    ErrorTexts errors;
    type(taskRow, 0, "3");
    leaveCell();
    boxes.pressCaption = "Ok";
    page.submit_pressed();
    EXPECT_EQ(errors.texts, std::vector<std::string> { "Timesheets not available." });
    EXPECT_EQ(spent(task, 0, ann), hours(0));
    EXPECT_TRUE(page.timesheet().isChanged());
    EXPECT_EQ(text(taskRow, 0), "03:00:00");
}

TEST_F(TimesheetPage, LeaveQuestionCancelKeepsWeekUserAndEditsDiscardReloads)
{
    type(taskRow, 0, "3");
    leaveCell();
    boxes.pressCaption = "Cancel";
    page.next_week_pressed();
    page.last_week_pressed();
    page.userCombo()->setCurrentIndex(page.userCombo()->findText("Bob"));
    page.close_pressed();
    ASSERT_EQ(boxes.boxes.size(), 4u);
    EXPECT_EQ(boxes.boxes[0].title, "Submit Timesheet");
    EXPECT_EQ(boxes.boxes[0].text, "The timesheet has been changed.   Do you want to:");
    EXPECT_EQ(
        boxes.boxes[0].specs, (std::vector<std::string> { "Submit", "Discard", "Cancel#Escape" }));
    EXPECT_EQ(page.timesheet().getStartDate(), march(2));
    EXPECT_EQ(page.userId(), ann->getId());
    EXPECT_EQ(page.userCombo()->currentText(), "Ann");
    EXPECT_EQ(text(taskRow, 0), "03:00:00");
    EXPECT_EQ(page.confirmChanges(), OVErrC_okCancel);

    boxes.pressCaption = "Discard";
    EXPECT_EQ(page.confirmChanges(), OVErrC_ok);
    EXPECT_EQ(text(taskRow, 0), "");
    EXPECT_FALSE(page.submitButton()->isEnabled());
    EXPECT_EQ(spent(task, 0, ann), hours(0));

    // Nothing changed: no question.
    const std::size_t asked = boxes.boxes.size();
    QSignalSpy closed(&page, &TimesheetQt::closed);
    page.close_pressed();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(boxes.boxes.size(), asked);
}

// The page lives in a tab of the main window: Esc asks as Close does, and Cancel keeps the page
// shown with its hours.
TEST_F(TimesheetPage, EscapeAsksTheLeaveQuestionAndCancelKeepsThePage)
{
    page.show();
    type(taskRow, 0, "3");
    leaveCell();
    QSignalSpy closed(&page, &TimesheetQt::closed);
    boxes.pressCaption = "Cancel";
    QTest::keyClick(&page, Qt::Key_Escape);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Submit Timesheet");
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(text(taskRow, 0), "03:00:00");

    boxes.pressCaption = "Discard";
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(spent(task, 0, ann), hours(0));
}

TEST_F(TimesheetPage, LeaveQuestionSubmitSaves)
{
    type(taskRow, 0, "3");
    leaveCell();
    boxes.pressCaption = "Submit";
    page.next_week_pressed();
    EXPECT_EQ(page.timesheet().getStartDate(), march(9));
    page.last_week_pressed();
    EXPECT_EQ(text(taskRow, 0), "03:00:00");
    EXPECT_EQ(spent(task, 0, ann), hours(3));
}

TEST_F(TimesheetPage, WeeksStepBySevenDaysAcrossTheYearEnd)
{
    page.timesheet().setPeriod(OVDate(2025, 11, 28, 0, 0, 0, 0, 0), 7); // 29 December 2025
    ASSERT_EQ(page.load(), OVErrC_ok);
    page.next_week_pressed();
    EXPECT_EQ(page.timesheet().getStartDate(), OVDate(2026, 0, 4, 0, 0, 0, 0, 0));
    page.last_week_pressed();
    page.last_week_pressed();
    EXPECT_EQ(page.timesheet().getStartDate(), OVDate(2025, 11, 21, 0, 0, 0, 0, 0));
    EXPECT_EQ(page.table()->columnCount(), 8);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TimesheetPage, CurrentWeekAsksAboutEditsAndMovesSilentlyWithout)
{
    type(taskRow, 0, "3");
    leaveCell();
    boxes.pressCaption = "Cancel";
    EXPECT_EQ(page.showCurrentWeek(), OVErrC_okCancel);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(page.timesheet().getStartDate(), march(2));
    EXPECT_EQ(text(taskRow, 0), "03:00:00");
    EXPECT_TRUE(page.timesheet().isChanged());

    boxes.pressCaption = "Discard";
    page.timesheet().setPeriod(march(16), 7);
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(page.showCurrentWeek(), OVErrC_ok);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(page.timesheet().getStartDate(), march(16));
    // The next refresh shows the new week, headers included.
    ASSERT_EQ(page.refreshTimesheet(), OVErrC_ok);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text().toStdString(),
        page.timesheet().getDay(0)->getStart().format("%D"));
}

TEST_F(TimesheetPage, RefreshKeepsEditsAndOtherwiseReloads)
{
    type(taskRow, 0, "3");
    leaveCell();
    spend(task, march(6, 9), 1, ann);
    ASSERT_EQ(page.refreshTimesheet(), OVErrC_ok);
    EXPECT_EQ(text(taskRow, 0), "03:00:00");
    EXPECT_EQ(text(taskRow, 4), "");
    boxes.pressCaption = "Discard";
    ASSERT_EQ(page.confirmChanges(), OVErrC_ok);
    spend(task, march(6, 13), 1, ann);
    ASSERT_EQ(page.refreshTimesheet(), OVErrC_ok);
    EXPECT_EQ(text(taskRow, 4), "02:00:00");
}

// A refresh comes whenever the plan changes, the background recalculation's end included, and
// may come while hours are being typed: the typed text stays in its cell, and the refresh waits
// until no cell is being typed in.
TEST_F(TimesheetPage, HoursBeingTypedOutlastARefresh)
{
    page.show();
    const auto editor = [this] { return table()->indexWidget(table()->currentIndex()); };
    table()->setCurrentCell(taskRow, 0);
    QTest::keyClick(table(), '6');
    ASSERT_NE(editor(), nullptr);
    spend(task, march(6, 9), 1, ann);
    ASSERT_EQ(page.refreshTimesheet(), OVErrC_ok);
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(text(taskRow, 0), "06:00:00");
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), '2');
    QTest::keyClick(editor(), Qt::Key_Return);
    leaveCell();
    EXPECT_EQ(text(taskRow, 1), "02:00:00");
    boxes.pressCaption = "Ok";
    page.submit_pressed();
    EXPECT_EQ(spent(task, 0, ann), hours(6));
    EXPECT_EQ(spent(task, 1, ann), hours(2));
    EXPECT_EQ(spent(task, 4, ann), hours(1));

    // Typing given up with Esc: the refresh that waited shows the plan's hours.
    table()->setCurrentCell(taskRow, 2);
    QTest::keyClick(table(), '5');
    spend(task, march(6, 13), 1, ann);
    ASSERT_EQ(page.refreshTimesheet(), OVErrC_ok);
    EXPECT_EQ(text(taskRow, 4), "01:00:00");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(text(taskRow, 2), "02:00:00");
    EXPECT_EQ(text(taskRow, 4), "02:00:00");
    EXPECT_FALSE(page.timesheet().isChanged());
}

} // namespace
