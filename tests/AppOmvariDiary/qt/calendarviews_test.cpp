// The planner's calendars over a recalculated plan: repeating appointments in the month and week
// views, and the day list's icons; with the layout check and screenshots of both.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/schedulefixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ScheduleTest;

OVDate utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
}

// "month/day" of a date in universal time.
std::string dayOf(const OVDate& date)
{
    const OVDateDetails fields(date, 0);
    return std::to_string(fields.m_month + 1) + "/" + std::to_string(fields.m_dayMonth + 1);
}

// Monday 14 December 2026, 08:00: Anna's report is booked today, and a stand-up meets on
// Mondays 10:00 to 11:00 from 21 December to 25 January; recalculated as the program does.
class CalendarViews : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        OVClock::setFixed(utc(2026, 12, 14, 8).toTimeT() * 1000000);
        m_firstDay = OVLocale::instance().getFirstDay();
        OVLocale::instance().setFirstDay(1);
        anna = addResource("Anna")->getId();
        report = addTask("Write the report", 3, m_plan->getResource(anna));
        standUp = addTask("Stand-up", 1, m_plan->getResource(anna), nullptr, 'A');
        standUp->getSpent()->setDate(OVDateSlot(utc(2026, 12, 21, 10), utc(2026, 12, 21, 11)));
        EntryRepeat* repeat = standUp->getRepeat();
        repeat->setRepeating(true);
        repeat->setStartRepeat("+1 Week Mon 10:00AM");
        repeat->setDueRepeat("+1 Week Mon 11:00AM");
        repeat->setRepeatRange(OVDateSlot(utc(2026, 12, 21), utc(2027, 1, 25, 23, 59)));
        ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        data = std::make_unique<DiaryQtData>(true, nullptr);
        data->setUser(anna);
        display = std::make_unique<DiaryDisplay>(m_plan.get());
        ASSERT_EQ(display->fillCalendars(*manager.calendar(), OVIdList(), anna), OVErrC_ok);
    }
    void TearDown() override
    {
        display.reset();
        data.reset();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        OVLocale::instance().setFirstDay(m_firstDay);
        ScheduleFixture::TearDown();
    }

    // Half an hour spent on the report this morning, and a one-off meeting this afternoon.
    void addTodaysSessionAndMeeting()
    {
        report->getSpent()->editSession().addSlot(
            OVDateSlot(utc(2026, 12, 14, 7), utc(2026, 12, 14, 7, 30)), anna);
        DiaryEntry* dentist = addTask("Dentist", 1, m_plan->getResource(anna), nullptr, 'A');
        dentist->getSpent()->setDate(OVDateSlot(utc(2026, 12, 14, 15), utc(2026, 12, 14, 16)));
    }

    // The days of the month view's shown cells that list the entry of that title.
    std::vector<std::string> standUpDaysOfMonth(const OVDate& date, const char* title = "Stand-up")
    {
        manager.setCurrentDate(date);
        EXPECT_EQ(manager.refreshViews(), OVErrC_ok);
        std::vector<std::string> days;
        for (int i = 0; i < 42; ++i) {
            const OVDayViewQt* cell = month.cell(i);
            if (cell && !cell->isHidden() && cell->toPlainText().contains(title))
                days.push_back(dayOf(manager.monthQuery()->getSubQuery(i)->getRange().getStart()));
        }
        return days;
    }

    int m_firstDay = 0;
    int anna = -1;
    DiaryEntry* report = nullptr;
    DiaryEntry* standUp = nullptr;
    std::unique_ptr<DiaryQtData> data;
    std::unique_ptr<DiaryDisplay> display;
    OVCalendarMgrQt manager;
    OVMonthViewQt month;
    OVWeekViewQt week;
};

TEST_F(CalendarViews, EveryOccurrenceOfARepeatingAppointmentIsDrawn)
{
    manager.addView(&month);
    manager.addView(&week);
    month.show();
    week.show();
    EXPECT_EQ(
        standUpDaysOfMonth(utc(2026, 12, 14, 12)), (std::vector<std::string> { "12/21", "12/28" }));
    EXPECT_EQ(standUpDaysOfMonth(utc(2027, 1, 18, 12)),
        (std::vector<std::string> { "1/4", "1/11", "1/18", "1/25" }));

    // The week of 18 January: Monday only.
    std::vector<int> panes;
    for (int k = 0; k < 7; ++k)
        if (week.pane(k)->toPlainText().contains("Stand-up"))
            panes.push_back(k);
    EXPECT_EQ(panes, std::vector<int> { 0 });
}

// A weekly appointment without an end shows in every period the user moves to, also beyond the
// scheduler's look-ahead and beyond a year: the month view (and the week and journal views, which
// read the same calendar) once the calendar is filled up to the month shown, as the window fills
// it whenever the date moves; and the day list.
TEST_F(CalendarViews, AnOpenWeeklyAppointmentIsDrawnAsFarAheadAsTheViewsLook)
{
    DiaryEntry* gym = addTask("Gym", 1, m_plan->getResource(anna), nullptr, 'A');
    gym->getSpent()->setDate(OVDateSlot(utc(2026, 12, 16, 18), utc(2026, 12, 16, 19)));
    RepeatRule::Choice weekly;
    weekly.unit = RepeatRule::Week;
    RepeatRule::compose(*gym, weekly).applyTo(*gym);
    ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    manager.addView(&month);
    month.show();

    const struct
    {
        const char* name;
        OVDate shown;
        std::vector<std::string> days;
        OVDate listedDay; // a day of the month whose list holds the appointment
    } cases[] = {
        { "eleven months ahead", utc(2027, 11, 15, 12), { "11/3", "11/10", "11/17", "11/24" },
            utc(2027, 11, 17, 12) },
        { "thirteen months ahead", utc(2028, 1, 17, 12), { "1/5", "1/12", "1/19", "1/26" },
            utc(2028, 1, 19, 12) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager.setCurrentDate(c.shown);
        manager.calendar()->clearEntries();
        ASSERT_EQ(display->fillCalendars(*manager.calendar(), OVIdList(), anna,
                      DiaryDisplay::calendarHorizon(manager.monthQuery()->getRange().getEnd())),
            OVErrC_ok);
        EXPECT_EQ(standUpDaysOfMonth(c.shown, "Gym"), c.days);

        DayViewQt list;
        manager.setCurrentDate(c.listedDay);
        ASSERT_EQ(list.fillDay(*m_plan, manager, *data, anna), OVErrC_ok);
        bool listed = false;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            listed |= DayViewQt::itemId(list.topLevelItem(i)) == gym->getId();
        EXPECT_TRUE(listed);
    }
}

// Each row of today's list carries the icon of its entry or of its kind of slot.
TEST_F(CalendarViews, DayListRowsCarryTheirIcons)
{
    addTodaysSessionAndMeeting();
    DayViewQt list;
    list.resize(800, 300);
    manager.setCurrentDate(utc(2026, 12, 14, 12));
    ASSERT_EQ(list.fillDay(*m_plan, manager, *data, anna), OVErrC_ok);
    std::vector<std::string> kinds;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list.topLevelItem(i);
        const DiaryEntry* entry = m_plan->getEntry(DayViewQt::itemId(row));
        const int sequence = row->data(1, 256).toInt();
        if (!entry) {
            kinds.push_back("current time");
            continue;
        }
        const char kind = static_cast<char>(DiaryEntry::getItemKind(sequence));
        kinds.push_back(entry->getProps()->getTitle() + " " + std::string(1, kind ? kind : '-'));
        SCOPED_TRACE(kinds.back());
        const std::string& name
            = kind ? DiaryDisplay::getTypeIcon(kind) : DiaryDisplay::getEntryIcon(*entry, anna);
        EXPECT_NE(name, "");
        EXPECT_EQ(row->icon(0).cacheKey(), data->getNamedIcon(name).cacheKey());
    }
    // The work booked for the report today and its session; its due date lies later.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds,
        (std::vector<std::string> {
            "Dentist -", "Write the report r", "Write the report s", "current time" }));
}

class LayoutCalendarViews : public CalendarViews
{
};

TEST_F(LayoutCalendarViews, RepeatingMonthAndDayListWithIcons)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    month.resize(1000, 900);
    manager.addView(&month);
    month.show();
    EXPECT_EQ(standUpDaysOfMonth(utc(2027, 1, 18, 12)).size(), 4u);
    OvTest::checkShown(&month, "planner_month_repeating");

    addTodaysSessionAndMeeting();
    DayViewQt list;
    list.resize(600, 300);
    manager.setCurrentDate(utc(2026, 12, 14, 12));
    ASSERT_EQ(list.fillDay(*m_plan, manager, *data, anna), OVErrC_ok);
    OvTest::checkShown(&list, "planner_day_list_icons");
}

} // namespace
