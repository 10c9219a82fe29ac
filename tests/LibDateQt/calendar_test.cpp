// The day, week and month views and the calendar manager.
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/LibDate/zonescope.h"
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/calendar/ovcalendarreporter.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovqtdate.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// These tests drive the calendar views at two levels and judge them mostly by the HTML they render
// and the signals they emit. The day view is tested on its own: entries go into a calendar, a
// query is refreshed and sorted, and the view renders from it. The week and month views hang on a
// manager, where a test sets the current date, refreshes the views and then inspects queries,
// panes and cells. The locale is shared by the whole process, so a test that changes its first day
// or date format has to put it back. Later tests swap the machine's time zone and make report
// writing fail.
constexpr int zone = 90002; // the locale's default zone

// Callers count months and days from 1, while OVDate counts both from 0: at(2026, 3, 10) passes
// month 2 and day 9. Without a time it is midnight.
OVDate at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, second, 0, zone);
}

// The entry is allocated here and handed straight to addEntry; no test deletes one. The default
// view type 2 shows in every mode the tests render, type 0 in mode 0 alone.
OVCalendarEntry* entry(int id, int sequence, const std::string& summary, const OVDate& start,
    const OVDate& end, int viewType = 2, bool highlighted = false, const std::string& details = "")
{
    return new OVCalendarEntry(id, sequence, 0, 0, "", summary, details, OVDateSlot(start, end), "",
        viewType, 0, highlighted);
}

// A calendar and a query of one day, 10 March 2026.
struct DayFixture : ::testing::Test
{
    // Declared first, so it is set up before the calendar and the query and torn down after them.
    OvTest::TempParams params;
    OVCalendar calendar;
    // Holds the calendar's address, so it must stay declared after the calendar, which then
    // outlives it.
    OVCalendarQuery query { &calendar };
    void SetUp() override
    {
        // The end of a range is its last second, not the first of the next day.
        query.setRange(OVDateSlot(at(2026, 3, 10), at(2026, 3, 10, 23, 59, 59)), false);
    }
    // Apart from render because ASSERT_EQ needs a function returning void. A failure leaves only
    // this function, and render carries on.
    void refreshQuery()
    {
        ASSERT_EQ(query.refresh(), OVErrC_ok);
        query.sortResults();
    }
    // Runs the query again first, so entries added or a range set since the last call take effect.
    // The date handed to the view stays noon on 10 March whatever the query's range is.
    std::string render(QTextBrowser& view, int mode)
    {
        refreshQuery();
        EXPECT_EQ(OVDayViewQt::refresh(&view, &query, &calendar, true, mode, at(2026, 3, 10, 12)),
            OVErrC_ok);
        return view.toHtml().toStdString();
    }
};

// Takes the date by value, so changing its zone leaves the caller's alone. Building the expected
// text with the same format keeps the test independent of the locale's way of writing times.
std::string shown(OVDate date)
{
    date.setTimeZone(zone);
    return date.format("%t");
}

// Each slot is judged against the query's day. An end outside the day becomes "...", a slot of no
// length gives a single time, and one covering the whole day gives no text. From 9 March 15:00 to
// 10 March 11:00, only the start falls outside, so only it is replaced.
TEST_F(DayFixture, TimeTexts)
{
    const OVDateSlot day = query.getRange();
    struct Case
    {
        const char* name;
        OVDate start;
        OVDate end;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { "inside the day", at(2026, 3, 10, 9), at(2026, 3, 10, 10, 30),
            shown(at(2026, 3, 10, 9)) + " - " + shown(at(2026, 3, 10, 10, 30)) + " - " },
        { "zero length", at(2026, 3, 10, 12), at(2026, 3, 10, 12),
            shown(at(2026, 3, 10, 12)) + " - " },
        { "from the day before", at(2026, 3, 9, 15), at(2026, 3, 10, 11),
            "... - " + shown(at(2026, 3, 10, 11)) + " - " },
        { "into the next day", at(2026, 3, 10, 22), at(2026, 3, 11, 2),
            shown(at(2026, 3, 10, 22)) + " - ... - " },
        { "whole day", at(2026, 3, 10), at(2026, 3, 10, 23, 59, 59), "" },
        { "open end", at(2026, 3, 9), OVDate::infinite(), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVDayViewQt::timeText(OVDateSlot(c.start, c.end), day), c.expected) << c.name;
    // Guards the table itself: were the time format to yield nothing, expected and actual texts
    // could agree while showing no time.
    EXPECT_NE(cases[0].expected.find("09"), std::string::npos);
}

// Mode 0 shows every entry with its details. Modes 1 and 2 drop entries of view type 0 and keep
// only the summary of the others, so "first line" must vanish while "Everywhere" stays.
TEST_F(DayFixture, EntriesByViewTypeHighlightAndLinks)
{
    calendar.addEntry(entry(11, 0, "Day only", at(2026, 3, 10, 9), at(2026, 3, 10, 10), 0));
    calendar.addEntry(entry(12, 3, "Everywhere", at(2026, 3, 10, 11), at(2026, 3, 10, 12), 2, true,
        "first line\nsecond line"));
    calendar.addEntry(entry(-1, 0, "Now", at(2026, 3, 10, 13), at(2026, 3, 10, 13)));
    OVDayViewQt view;
    const std::string day = render(view, 0);
    EXPECT_NE(day.find("Day only"), std::string::npos);
    EXPECT_NE(day.find("first line"), std::string::npos);
    // A link carries the id and the sequence, both of which the selectId signal reports.
    EXPECT_NE(day.find("href=\"Id=12,3\""), std::string::npos);
    EXPECT_EQ(day.find("href=\"Id=-1"), std::string::npos); // the marker has no link
    EXPECT_NE(day.find("#ff0000"), std::string::npos);
    for (int mode : { 1, 2 }) {
        OVDayViewQt pane;
        const std::string html = render(pane, mode);
        EXPECT_EQ(html.find("Day only"), std::string::npos) << mode;
        EXPECT_NE(html.find("Everywhere"), std::string::npos) << mode;
        EXPECT_EQ(html.find("first line"), std::string::npos) << mode;
    }
}

TEST_F(DayFixture, SameDayKeepsTheScrollPositionAnotherStartsAtTheTop)
{
    // Sixty entries make the text much taller than the 200-pixel view. With too little text the
    // scroll bar would have no range and cut the 120 set below down to 0.
    for (int i = 0; i < 60; ++i)
        calendar.addEntry(entry(
            100 + i, 0, "Entry " + std::to_string(i), at(2026, 3, 10, 8), at(2026, 3, 10, 9)));
    OVDayViewQt view;
    view.resize(300, 200);
    view.show();
    render(view, 0);
    view.verticalScrollBar()->setValue(120);
    render(view, 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 120);
    // Only the query's range moves on. render still passes 10 March as its date, so the view
    // learns of the new day through the query alone.
    query.setRange(OVDateSlot(at(2026, 3, 11), at(2026, 3, 11, 23, 59, 59)), false);
    render(view, 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(DayFixture, HeadingAndSummaryClicks)
{
    OVLocale& locale = OVLocale::instance();
    const int format = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy": the link must still say 2040
    query.setRange(OVDateSlot(at(2040, 3, 12), at(2040, 3, 12, 23, 59, 59)), false);
    calendar.addEntry(entry(21, 4, "Review", at(2040, 3, 12, 9), at(2040, 3, 12, 10)));
    OVDayViewQt view;
    const std::string html = render(view, 0);
    std::vector<OVDate> dates;
    std::vector<std::pair<int, int>> ids;
    QObject::connect(
        &view, &OVDayViewQt::dateSelected, [&](const OVDate& d) { dates.push_back(d); });
    QObject::connect(&view, &OVDayViewQt::selectId,
        [&](int id, int sequence) { ids.emplace_back(id, sequence); });
    const std::size_t href = html.find("href=\"Day=");
    ASSERT_NE(href, std::string::npos);
    // Skips the six characters of href=" so that the link starts at "Day=" and runs up to the
    // closing quote.
    const std::size_t from = href + 6;
    view.urlClicked(QUrl(QString::fromStdString(html.substr(from, html.find('"', from) - from))));
    view.urlClicked(QUrl("Id=21,4"));
    // A link of neither kind must emit nothing; the counts below would show an extra date or id.
    view.urlClicked(QUrl("Other=1"));
    // Put back only after the clicks, so that the heading's link is both written and read under
    // the two-digit year format.
    locale.setDateFormat(format);
    ASSERT_EQ(dates.size(), 1u);
    const OVDateDetails chosen(dates[0], 90001);
    // The fields count month and day from 0, so 12 March reads as month 2 and day 11.
    EXPECT_EQ(chosen.m_year, 2040);
    EXPECT_EQ(chosen.m_month, 2);
    EXPECT_EQ(chosen.m_dayMonth, 11);
    EXPECT_EQ(ids, (std::vector<std::pair<int, int>> { { 21, 4 } }));
}

// Right-clicks the first anchor of a view's text.
void rightClickAnchor(QTextBrowser* view, const QString& anchorStart)
{
    QTextDocument* document = view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().anchorHref().startsWith(anchorStart))
                continue;
            QTextCursor cursor(document);
            // One character in, the cursor lies within the link; at the fragment's own position it
            // would sit on the border with the text before it.
            cursor.setPosition(fragment.position() + 1);
            const QPoint point = view->cursorRect(cursor).center();
            QContextMenuEvent event(
                QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
            // cursorRect gives viewport coordinates, so the event goes to the viewport. sendEvent
            // delivers it before returning, which lets callers check the signals at once and the
            // event live on the stack.
            QApplication::sendEvent(view->viewport(), &event);
            return;
        }
    }
    ADD_FAILURE() << "no anchor " << anchorStart.toStdString();
}

struct ManagerFixture : ::testing::Test
{
    OvTest::TempParams params;
    // Read while the fixture is built, before a test body can change it, so TearDown restores the
    // value found.
    int firstDay = OVLocale::instance().getFirstDay();
    OVCalendarMgrQt manager;
    void TearDown() override { OVLocale::instance().setFirstDay(firstDay); }
    // Month and day in the result count from 0, so tests add 1 before comparing them with calendar
    // dates.
    OVDateDetails current() const { return OVDateDetails(manager.currentDate(), 90001); }
};

// Both views show the same entry and get the same right click. Only the month cell's may reach
// contextId, so one id is recorded, together with the cell as its widget.
TEST_F(ManagerFixture, MonthCellRightClickGivesContextWeekPaneNone)
{
    manager.setCurrentDate(at(2026, 3, 10));
    manager.calendar()->addEntry(entry(31, 2, "Dentist", at(2026, 3, 10, 9), at(2026, 3, 10, 10)));
    OVMonthViewQt month;
    OVWeekViewQt week;
    // Sized and shown before any click, because rightClickAnchor finds its point from the laid-out
    // text.
    month.resize(900, 900);
    week.resize(1200, 400);
    month.show();
    week.show();
    manager.addView(&month);
    manager.addView(&week);
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    std::vector<QWidget*> widgets;
    std::vector<int> ids;
    QObject::connect(&manager, &OVCalendarMgrQt::contextId, [&](int id, const QPoint&, QWidget* w) {
        ids.push_back(id);
        widgets.push_back(w);
    });
    OVDayViewQt* cell = nullptr;
    // Six rows of seven cells. The search stops at the first cell that holds the entry, and the
    // position of 10 March depends on the locale's first day, so no index is fixed.
    for (int i = 0; i < 42 && !cell; ++i) {
        if (month.cell(i)->toHtml().contains("Dentist"))
            cell = month.cell(i);
    }
    ASSERT_NE(cell, nullptr);
    rightClickAnchor(cell, "Id=");
    OVDayViewQt* pane = nullptr;
    for (int i = 0; i < 7 && !pane; ++i) {
        if (week.pane(i)->toHtml().contains("Dentist"))
            pane = week.pane(i);
    }
    ASSERT_NE(pane, nullptr);
    rightClickAnchor(pane, "Id=");
    EXPECT_EQ(ids, (std::vector<int> { 31 }));
    EXPECT_EQ(widgets, (std::vector<QWidget*> { cell }));
}

// The first link of a view's text that starts with anchorStart.
QString firstLink(QTextBrowser* view, const QString& anchorStart)
{
    QTextDocument* document = view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (href.startsWith(anchorStart))
                return href;
        }
    }
    return QString();
}

// A summary or heading clicked in a week pane or a month cell reaches the
// manager as the selection or the day chosen.
TEST_F(ManagerFixture, PaneAndCellClicksReachTheManager)
{
    manager.setCurrentDate(at(2026, 3, 10));
    OVMonthViewQt month;
    OVWeekViewQt week;
    manager.addView(&month);
    manager.addView(&week);
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    std::vector<std::pair<int, int>> ids;
    int daysChosen = 0;
    QObject::connect(&manager, &OVCalendarMgrQt::selectId,
        [&](int id, int sequence) { ids.emplace_back(id, sequence); });
    QObject::connect(
        &manager, &OVCalendarMgrQt::dateSelected, [&](const OVDate&) { ++daysChosen; });
    // With weeks starting on Sunday cell 19 is 20 March, on Monday 14 March; either way it lies in
    // the current month.
    for (OVDayViewQt* day : { week.pane(3), month.cell(19) }) {
        const QString heading = firstLink(day, "Day=");
        ASSERT_FALSE(heading.isEmpty());
        day->urlClicked(QUrl(heading));
        // No entry 21 was added: the id and sequence come from the link's text alone and are
        // passed on unchecked, once for each of the two views.
        day->urlClicked(QUrl("Id=21,4"));
    }
    EXPECT_EQ(ids, (std::vector<std::pair<int, int>> { { 21, 4 }, { 21, 4 } }));
    EXPECT_EQ(daysChosen, 2);
}

TEST_F(ManagerFixture, WeekFromTheLocaleFirstDayOverEightDays)
{
    OVLocale::instance().setFirstDay(1);
    OVWeekViewQt week;
    week.resize(800, 300);
    week.show();
    manager.addView(&week);
    // All three days lie in one week starting on Monday, so each must give the same range,
    // whichever end of the week it is at.
    for (int day : { 9, 12, 15 }) { // Monday, Thursday, Sunday
        manager.setCurrentDate(at(2026, 3, day, 18));
        const OVDateSlot range = manager.weekQuery()->getRange();
        EXPECT_EQ(range.getStart(), at(2026, 3, 9)) << day;
        // Eight days: the week from Monday 9 to Sunday 15 March and the Monday after it.
        EXPECT_EQ(range.getEnd(), at(2026, 3, 16, 23, 59, 59)) << day;
        EXPECT_EQ(manager.weekQuery()->getSubQueryCount(), 8);
        // The date was set to 18:00 and comes back as noon: the manager keeps the day, not the
        // time given.
        EXPECT_EQ(current().m_hour, 12);
    }
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    EXPECT_NE(
        week.pane(0)->toHtml().indexOf(QString::fromStdString(at(2026, 3, 9).format("%a"))), -1);
    // Object names count panes from 1, while pane() counts from 0.
    EXPECT_EQ(week.pane(0)->objectName(), "dayDisplay1");
}

TEST_F(ManagerFixture, WeekScrollsToTheCurrentPaneOnlyWhenTheDateChanged)
{
    OVLocale::instance().setFirstDay(1);
    OVWeekViewQt week;
    week.resize(500, 300); // narrower than the panes' 1,000 pixels
    week.show();
    manager.addView(&week);
    QScrollBar* bar = week.scrollArea()->horizontalScrollBar();
    manager.setCurrentDate(at(2026, 3, 15)); // Sunday, the last pane
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    // Lets pending layout and scrolling finish before the scroll bar is read.
    QApplication::processEvents();
    EXPECT_GT(bar->value(), 0);
    // Stands for a user scrolling away. The second refresh has the same date, so it must leave the
    // bar where it is.
    bar->setValue(0);
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ManagerFixture, MonthCellsOfOtherMonthsHidden)
{
    OVLocale::instance().setFirstDay(0); // Sunday
    OVMonthViewQt month;
    month.show();
    manager.addView(&month);
    struct Case
    {
        int year;
        int month;
        std::vector<int> hidden;
    };
    // February 2026 starts on a Sunday and has 28 days; August 2026 starts on a Saturday.
    const std::vector<int> lastTwoRows = { 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41 };
    for (const Case& c :
        { Case { 2026, 2, lastTwoRows }, Case { 2026, 8, { 0, 1, 2, 3, 4, 5 } } }) {
        manager.setCurrentDate(at(c.year, c.month, 14));
        ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
        std::vector<int> hidden;
        // isHidden tells whether the cell itself was hidden, whatever the state of the widgets
        // around it.
        for (int i = 0; i < 42; ++i)
            if (month.cell(i)->isHidden())
                hidden.push_back(i);
        if (c.month == 2) {
            EXPECT_EQ(hidden, c.hidden);
            EXPECT_NE(month.cell(0)->toHtml().indexOf(">01<"), -1);
        } else {
            // August 2026 starts in cell 6, so the six cells before it are hidden. Only those are
            // compared, and the size check keeps begin() + 6 within the vector.
            ASSERT_GE(hidden.size(), 6u);
            EXPECT_EQ(std::vector<int>(hidden.begin(), hidden.begin() + 6), c.hidden);
            EXPECT_FALSE(month.cell(6)->isHidden());
        }
        EXPECT_EQ(month.monthLabel()->text().toStdString(), at(c.year, c.month, 1).format("%B-%Y"));
    }
    EXPECT_EQ(month.dayLabel(0)->text().toStdString(), OVLocale::instance().getDayName(0, true));
}

// A move keeps the day of the month where the target month has it and otherwise takes that month's
// last day: 31 January goes to 28 February, or to the 29th in 2028. December and January carry
// into the neighbouring year.
TEST_F(ManagerFixture, MonthAndYearMovesClampTheDay)
{
    struct Case
    {
        const char* name;
        OVDate from;
        int (OVCalendarMgrQt::*move)();
        int year, month, day;
    };
    for (const Case& c :
        { Case { "Jan 31 + month", at(2026, 1, 31), &OVCalendarMgrQt::nextMonth, 2026, 2, 28 },
            Case {
                "leap Jan 31 + month", at(2028, 1, 31), &OVCalendarMgrQt::nextMonth, 2028, 2, 29 },
            Case { "Mar 31 - month", at(2026, 3, 31), &OVCalendarMgrQt::prevMonth, 2026, 2, 28 },
            Case { "Feb 29 + year", at(2028, 2, 29), &OVCalendarMgrQt::nextYear, 2029, 2, 28 },
            Case { "Dec + month", at(2026, 12, 15), &OVCalendarMgrQt::nextMonth, 2027, 1, 15 },
            Case { "Jan - month", at(2026, 1, 15), &OVCalendarMgrQt::prevMonth, 2025, 12, 15 } }) {
        manager.setCurrentDate(c.from);
        ASSERT_EQ((manager.*c.move)(), OVErrC_ok) << c.name;
        EXPECT_EQ(current().m_year, c.year) << c.name;
        EXPECT_EQ(current().m_month + 1, c.month) << c.name;
        EXPECT_EQ(current().m_dayMonth + 1, c.day) << c.name;
    }
}

namespace {

// Days from 1970 of a date (month and day from 1).
std::int64_t dayNumber(int year, int month, int day)
{
    // Turns month and day to counting from 0 and shifts the calendar's day count so that 1 January
    // 1970 is day 0, the numbering OVWallClock uses.
    return DayNumber::dayOfCivil(year, month - 1, day - 1) - DayNumber::daysBeforeYear(1970);
}

// Days from 1970 of the Monday on or before a day.
std::int64_t mondayOf(std::int64_t day)
{
    // Weekdays count from Sunday as 0, so (weekday + 6) % 7 is the number of days since Monday: 0
    // for Monday, 5 for Saturday and 6 for Sunday.
    const int weekday = DayNumber::weekdayOf(day + DayNumber::daysBeforeYear(1970));
    return day - (weekday + 6) % 7;
}

// Reads the machine's zone in force at the call, so its result depends on the ZoneScope around it.
std::int64_t shownDay(std::int64_t instant)
{
    return OVWallClock::at(instant, OVZoneLocal).day;
}

// A slot is the whole of a day of the machine's clock, from its first instant to its last second,
// and names it; a day the clock skipped is an empty slot where the next day begins.
void expectWholeDay(const OVDateSlot& slot, std::int64_t day, const std::string& where)
{
    const std::int64_t start = slot.getStart().toTimeT();
    const std::int64_t end = slot.getEnd().toTimeT();
    EXPECT_EQ(OVWallClock::of(slot.getStart()).day, day) << where;
    // Less than, not equal to day - 1, because the day before may itself be one the clock skipped.
    EXPECT_LT(shownDay(start - 1), day) << where;
    // Ends are inclusive, so a slot whose end equals its start stands for a skipped day. Its start
    // still names that day, though the clock at that instant already shows a later one.
    if (start == end) {
        EXPECT_GT(shownDay(start), day) << where;
        return;
    }
    EXPECT_EQ(shownDay(start), day) << where;
    EXPECT_EQ(shownDay(end), day) << where;
    EXPECT_GT(shownDay(end + 1), day) << where;
}

// The per-day sub-queries of a query are the whole days of the machine's clock from the first on,
// each beginning where the one before ended, so every instant is in one day; the query's range
// spans them.
void expectDaysTile(
    const OVCalendarQuery& query, std::int64_t first, int count, const std::string& name)
{
    // A fatal check, since the loop below indexes the sub-queries up to count.
    ASSERT_EQ(query.getSubQueryCount(), count) << name;
    std::int64_t next = query.getRange().getStart().toTimeT(); // where the next day begins
    for (int i = 0; i < count; ++i) {
        const OVDateSlot slot = query.getSubQuery(i)->getRange();
        const std::string where = name + ", day " + std::to_string(i);
        expectWholeDay(slot, first + i, where);
        EXPECT_EQ(slot.getStart().toTimeT(), next) << where;
        // A full day's end is its last second, so the next begins one second later. A skipped day
        // takes no time: next stays, and the following day must start at the same instant.
        if (slot.getEnd() != slot.getStart())
            next = slot.getEnd().toTimeT() + 1;
    }
    EXPECT_EQ(query.getRange().getEnd().toTimeT(), next - 1) << name;
}

} // namespace

// Around the days the clocks change, the day, the week's eight days and the month's 43 are the
// days of the clock: 23, 24, 25 hours long, Santiago's and Tehran's at midnight, and none where
// Apia and Kiritimati skipped one.
TEST_F(ManagerFixture, DaysOfTheViewsTileTheTimeLineAroundEveryChange)
{
    // mondayOf works out the expected first day, so the week has to start on Monday.
    OVLocale::instance().setFirstDay(1);
    struct Case
    {
        const char* zone;
        int year, month, day; // the day gone to
    };
    const Case cases[] = {
        { tzBerlin, 2026, 3, 29 }, { tzBerlin, 2026, 10, 25 }, { tzNewYork, 2026, 3, 8 },
        { tzNewYork, 2026, 11, 1 }, { tzSydney, 2026, 10, 4 }, { tzSydney, 2026, 4, 5 },
        { tzSantiago, 2026, 9, 6 }, { tzSantiago, 2026, 4, 4 }, { tzTehran2021, 2021, 3, 22 },
        { tzTehran2021, 2021, 9, 21 }, { "Pacific/Apia", 2011, 9, 24 },
        { "Pacific/Apia", 2011, 4, 2 },
        { "Pacific/Apia", 2011, 12, 29 }, // Friday 30 December never began
        { "Pacific/Kiritimati", 1994, 12, 30 }, // nor Saturday 31 December 1994
    };
    for (const Case& c : cases) {
        // Only the names starting with P come from the zone database; the others are rules written
        // out in TZ. A missing zone would silently run as universal time, hence the fatal check.
        ASSERT_TRUE(c.zone[0] != 'P' || hasZoneData(c.zone)) << c.zone << ": tzdata is needed";
        ZoneScope zone(c.zone);
        const std::string name = std::string(c.zone) + " " + std::to_string(c.year) + "-"
            + std::to_string(c.month) + "-" + std::to_string(c.day);
        // Set inside the zone scope, so the manager works out its days on the new clock. Noon
        // keeps the date clear of the changes at midnight.
        manager.setCurrentDate(at(c.year, c.month, c.day, 12));
        const std::int64_t day = dayNumber(c.year, c.month, c.day);
        expectWholeDay(manager.currentDay(), day, name + " day");
        expectDaysTile(*manager.weekQuery(), mondayOf(day), 8, name + " week");
        // The month runs from the Monday on or before the 1st: for March 2026, whose 1st is a
        // Sunday, from 23 February. Its 43 days are the 42 cells and one more.
        expectDaysTile(
            *manager.monthQuery(), mondayOf(dayNumber(c.year, c.month, 1)), 43, name + " month");
    }
}

TEST_F(ManagerFixture, TodayTwiceChangesOnceAndPlainWidgetsAreForgotten)
{
    // Starts far from today, so the first goToday changes the date and the second finds nothing to
    // change.
    manager.setCurrentDate(at(2020, 1, 1));
    int changes = 0;
    QObject::connect(&manager, &OVCalendarMgrQt::dateChanged, [&]() { ++changes; });
    manager.goToday();
    manager.goToday();
    EXPECT_EQ(changes, 1);
    {
        // Lives only in this block. The manager must accept a widget that is none of its views,
        // refresh without error, and drop it from its count when it is destroyed.
        QWidget plain;
        plain.show();
        manager.addView(&plain);
        EXPECT_EQ(manager.viewCount(), 1);
        EXPECT_EQ(manager.refreshViews(), OVErrC_ok);
    }
    EXPECT_EQ(manager.viewCount(), 0);
}

// Go To Date under the system's day and month names: the day picked is the day gone to, also in
// March, whose short name is Tuesday's in Spanish, and in November, whose Chinese name holds
// January's.
TEST_F(ManagerFixture, GoToDateUnderTheSystemsNamesGoesToThePickedDay)
{
    const struct
    {
        const char* locale;
        int dateFormat;
    } cases[] = { { "es_ES", 6 }, { "es_ES", 3 }, { "zh_CN", 1 }, { "zh_CN", 6 } };
    OvDateFormatTest::DateFormatScope formatScope;
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.locale) + " " + OvDateFormatTest::DateFormatScope::name(c.dateFormat));
        OvDateFormatTest::LocalNamesScope names(QLocale(QString::fromLatin1(c.locale)));
        OVLocale::instance().setDateFormat(c.dateFormat);
        for (const QDate& day : { QDate(2040, 3, 5), QDate(2040, 11, 20) }) {
            // Moves away from both picked days first, so a dialog that changed nothing could not
            // pass.
            manager.setCurrentDate(at(2026, 1, 1));
            // Set up before goToDate, which does not return until its dialog closes. The day is
            // captured by copy.
            OvTest::answerModal([day](QWidget* widget) {
                // The cast gives null for any other widget; the check then leaves only this
                // lambda, and the comparison after goToDate still runs.
                auto* picker = qobject_cast<OVDateTimeSelectQt*>(widget);
                ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
                picker->calendarWidget()->setSelectedDate(day);
                picker->ok_pressed();
            });
            EXPECT_EQ(manager.goToDate(nullptr), OVErrC_ok);
            EXPECT_EQ(toQDate(manager.currentDate()), day)
                << manager.currentDate().format("%d %B %Y");
        }
    }
}

// A report writer that fails the way a broken report would.
class FailingReporter : public OVCalendarReporter
{
public:
    explicit FailingReporter(bool internal)
        : OVCalendarReporter("Broken", "")
        , m_internal(internal)
    {
    }
    // There is no return statement, so both paths must leave by an exception. The refused report
    // is first raised as a pending warning and then thrown by rethrowPendingError.
    OVMarkupElement* createReport(const OVDateSlot&, bool) override
    {
        if (m_internal)
            raiseInternalError(OVErrC_Error, OV_HERE, "%s", "report broken");
        raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "report refused");
        rethrowPendingError(OV_HERE);
    }

private:
    bool m_internal;
};

// Runs first inside a real event loop and returns the loop's exit code. Both timers are tied to
// scope, so the 120-second one dies with it on return and cannot end the loop of a later test.
int runApplicationLoop(const std::function<void()>& first)
{
    QObject scope;
    QTimer::singleShot(0, &scope, first);
    QTimer::singleShot(
        120000, &scope, [] { QCoreApplication::exit(1); }); // only a hang runs into it
    return QApplication::exec();
}

// A refused report is handled on the spot: one message, no signals and no error left pending. An
// internal error ends the application loop with a fatal code, yet both signals are still emitted.
TEST_F(ManagerFixture, ChosenDateWithAFailingRender)
{
    OVDayViewQt day;
    day.show();
    manager.addView(&day);
    int updates = 0;
    int selected = 0;
    QObject::connect(&manager, &OVCalendarMgrQt::updateDisplay, [&]() { ++updates; });
    QObject::connect(&manager, &OVCalendarMgrQt::dateSelected, [&](const OVDate&) { ++selected; });
    {
        OvTest::DelayedHandlerCount shown;
        manager.calendar()->addReporter(new FailingReporter(false));
        manager.date_selected(at(2026, 3, 10));
        EXPECT_EQ(shown.count(), 1);
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(selected, 0);
        EXPECT_FALSE(OVError::instance()->hasPendingError());
    }
    manager.calendar()->clear(false);
    manager.calendar()->addReporter(new FailingReporter(true));
    // Run in an event loop because the outcome to check is the code that loop ends with.
    const int ended = runApplicationLoop([&]() { manager.date_selected(at(2026, 3, 11)); });
    EXPECT_TRUE(isFatalError(ended));
    // The counters run on from the first half, which left both at 0, so the 1 comes from this
    // second choice.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(selected, 1);
    // OVError is one shared instance, so errors left pending here would still be there for the
    // next test.
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

} // namespace
