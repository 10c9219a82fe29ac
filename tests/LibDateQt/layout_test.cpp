// The layout check of the calendar views on a real X server, with screenshots.
#include "tests/LibGui/qt/guitest.h"

#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Fills a calendar with a plan for March 2026, hands it through the manager to a day, a week and a
// month view, then checks each window for layout problems and saves its screenshot. The views are
// added before the single refresh that loads them. Dates are written with months and days from 1
// and shifted here to count from 0, so at(3, 10, 12) passes month 2 and day 9.
OVDate at(int month, int day, int hour, int minute = 0)
{
    return OVDate(2026, month - 1, day - 1, hour, minute, 0, 0, 90002);
}

// A fortnight of a busy plan around 10 March 2026.
void fillPlan(OVCalendar* calendar)
{
    const char* titles[] = { "Team meeting", "Review the budget", "Call the supplier",
        "Write the quarterly report", "Lunch with Ann", "Dentist" };
    int id = 1;
    for (int day = 2; day <= 20; ++day) {
        // One to four entries a day: 3 March gets four, starting at 8, 10, 12 and 14, each ninety
        // minutes long, so these never overlap.
        for (int k = 0; k < (day % 4) + 1; ++k) {
            const int hour = 8 + 2 * k;
            calendar->addEntry(new OVCalendarEntry(id, 0, 0, 0, "", titles[(day + k) % 6],
                k == 0 ? "Room 4.12\nBring the figures" : "",
                OVDateSlot(at(3, day, hour), at(3, day, hour + 1, 30)), "", 2, 0, id % 7 == 0));
            ++id;
        }
    }
    // Runs over three days around the current date and overlaps the timed entries; id is already
    // one past the last used.
    calendar->addEntry(new OVCalendarEntry(id, 0, 0, 0, "", "Conference", "",
        OVDateSlot(at(3, 9, 0), at(3, 11, 23, 59)), "", 2, 0, false));
}

void checkShown(QWidget* window, const char* name)
{
    window->show();
    // A failed ASSERT leaves only this function, so the caller goes on to the next view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(window).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(window, name).isEmpty()) << name;
}

TEST(Layout, CalendarViews)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OVLocale::instance().setFirstDay(1);
    OVCalendarMgrQt manager;
    fillPlan(manager.calendar());
    manager.setCurrentDate(at(3, 10, 12));

    OVDayViewQt day;
    day.resize(500, 600);
    OVWeekViewQt week;
    OVMonthViewQt month;
    month.resize(1000, 900);
    for (QWidget* view : std::initializer_list<QWidget*> { &day, &week, &month }) {
        view->show();
        manager.addView(view);
    }
    ASSERT_EQ(manager.refreshViews(), 0);
    checkShown(&day, "calendar_day");
    for (int width : { 800, 1200 }) {
        week.resize(width, 500);
        // Lets the new width reach the window, already shown, before it is measured.
        QApplication::processEvents();
        checkShown(&week, width == 800 ? "calendar_week_800" : "calendar_week_1200");
    }
    checkShown(&month, "calendar_month");
}

} // namespace
