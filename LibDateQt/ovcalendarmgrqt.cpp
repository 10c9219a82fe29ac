// The calendar manager.
#include "LibDateQt/ovcalendarmgrqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovmultidayviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"

#include <QWidget>

#include <sstream>

namespace Omvari {

namespace {

// Keeps one current date, derives from it the ranges of a day, a week and a month query over a
// single calendar, and draws the registered views from those queries. The step methods go through
// moveTo, which sets the date and then refreshes the views. A date clicked in a view or picked in
// the chooser arrives at date_selected, which does the same but deals with errors itself and then
// emits signals. The views belong to others and leave the list when they are destroyed.
constexpr int ownZone = 90001;
constexpr int defaultZone = 90002;

} // namespace

struct OVCalendarMgrQt::Impl
{
    OVCalendar m_calendar; // the dated items of all views
    // The queries are built with the calendar's address, so m_calendar has to stay declared before
    // them; it is then also destroyed after them.
    OVCalendarQuery m_dayQuery { &m_calendar }; // the current day
    OVCalendarQuery m_weekQuery { &m_calendar }; // its week, one sub-query per day
    OVCalendarQuery m_monthQuery { &m_calendar }; // its month grid, one per day
    bool m_groupResults = true; // handed to every render
    OVDate m_currentTime; // the current date, at 12:00:00 after the first move
    OVPtrArray<QWidget> m_views { false }; // registered widgets, not owned
};

OVCalendarMgrQt::OVCalendarMgrQt()
    : impl(std::make_unique<Impl>())
{
    resetToday();
}

OVCalendarMgrQt::~OVCalendarMgrQt()
{
    // The views may outlive the manager. Qt would cut these connections only in the QObject
    // destructor, when impl is already gone, so they are cut here while the slots can still use
    // it.
    for (int i = 0; i < impl->m_views.count(); ++i)
        disconnect(impl->m_views[i], nullptr, this, nullptr);
    impl->m_views.clear();
}

std::ostream& OVCalendarMgrQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCalendarMgrQt", os, indent);
    d.addObject("impl->m_calendar", impl->m_calendar);
    d.addObject("impl->m_dayQuery", impl->m_dayQuery);
    d.addObject("impl->m_weekQuery", impl->m_weekQuery);
    d.addObject("impl->m_monthQuery", impl->m_monthQuery);
    d.add("impl->m_groupResults", impl->m_groupResults ? 1 : 0);
    std::ostringstream date;
    date << impl->m_currentTime;
    d.add("impl->m_currentTime", date.str());
    return os;
}

int OVCalendarMgrQt::addView(QWidget* view)
{
    impl->m_views.add(view);
    if (!view)
        return OVErrC_ok;
    // The view's class is taken from the pointer passed in, so the same three connections serve
    // both classes, which need only have signals of these names.
    const auto relay = [this](auto* calendarView) {
        using View = std::remove_pointer_t<decltype(calendarView)>;
        connect(calendarView, &View::selectId, this, &OVCalendarMgrQt::item_selected);
        connect(calendarView, &View::contextId, this, &OVCalendarMgrQt::context_requested);
        connect(calendarView, &View::dateSelected, this, &OVCalendarMgrQt::date_selected);
    };
    if (auto* day = dynamic_cast<OVDayViewQt*>(view))
        relay(day);
    else if (auto* days = dynamic_cast<OVMultiDayViewQt*>(view))
        relay(days);
    // Without this the list would keep a pointer to a dead widget, and the next refresh would use
    // it.
    connect(view, &QObject::destroyed, this, &OVCalendarMgrQt::widget_deleted);
    return OVErrC_ok;
}

OVCalendar* OVCalendarMgrQt::calendar()
{
    return &impl->m_calendar;
}

OVDateSlot OVCalendarMgrQt::currentDay() const
{
    return impl->m_dayQuery.getRange();
}

OVDate OVCalendarMgrQt::currentDate() const
{
    return impl->m_currentTime;
}

OVCalendarQuery* OVCalendarMgrQt::dayQuery() const
{
    return &impl->m_dayQuery;
}

OVCalendarQuery* OVCalendarMgrQt::weekQuery() const
{
    return &impl->m_weekQuery;
}

OVCalendarQuery* OVCalendarMgrQt::monthQuery() const
{
    return &impl->m_monthQuery;
}

int OVCalendarMgrQt::viewCount() const
{
    return impl->m_views.count();
}

int OVCalendarMgrQt::moveTo(const OVDate& date)
{
    // The date is set first because refreshViews reads the query ranges that setCurrentDate
    // writes. A dateChanged signal therefore goes out before the views are redrawn.
    setCurrentDate(date);
    OV_CHECK(refreshViews());
    return OVErrC_ok;
}

int OVCalendarMgrQt::nextDay()
{
    // The step starts from noon, so even if a clock change moves the result to 11:00 or 13:00 it
    // is still on the intended day, and setCurrentDate puts it back to 12:00.
    return moveTo(impl->m_currentTime + OVDuration(1, 0, 0));
}

int OVCalendarMgrQt::prevDay()
{
    return moveTo(impl->m_currentTime - OVDuration(1, 0, 0));
}

int OVCalendarMgrQt::nextWeek()
{
    return moveTo(impl->m_currentTime + OVDuration(7, 0, 0));
}

int OVCalendarMgrQt::prevWeek()
{
    return moveTo(impl->m_currentTime - OVDuration(7, 0, 0));
}

int OVCalendarMgrQt::moveMonths(int months, int years)
{
    OVDateDetails details(impl->m_currentTime, ownZone);
    const int day = details.m_dayMonth;
    details.m_month += months;
    details.m_year += years;
    // The day, which counts from 0, is set to the first before normalising, so that a day the new
    // month lacks cannot carry into the month after. The length is asked for only once month and
    // year are back in range. From 31 January, one month on: day is 30, last is 28, so the result
    // is day 27, the 28th. Going back a month then gives 28 January, not the 31st.
    details.m_dayMonth = 0;
    details.normalise();
    const int last = daysInMonth(details.m_month, details.m_year);
    details.m_dayMonth = day < last ? day : last - 1;
    return moveTo(details.toDate(ownZone));
}

int OVCalendarMgrQt::nextMonth()
{
    return moveMonths(1, 0);
}

int OVCalendarMgrQt::prevMonth()
{
    return moveMonths(-1, 0);
}

int OVCalendarMgrQt::nextYear()
{
    return moveMonths(0, 1);
}

int OVCalendarMgrQt::prevYear()
{
    return moveMonths(0, -1);
}

int OVCalendarMgrQt::goToday()
{
    return moveTo(OVDate::now());
}

int OVCalendarMgrQt::goToDate(QWidget* parent)
{
    // The slot is named as text, so a change to date_chosen's name or parameter must be repeated
    // here; the compiler will not notice a mismatch.
    OVDateTimeSelectQt::openChooser(
        OVSlotQt(this, SLOT(date_chosen(QString))), false, currentDay().getStart(), parent);
    return OVErrC_ok;
}

namespace {

// Days from a weekday back to the locale's first day of its week.
int daysIntoWeek(int weekday, int first)
{
    // C++ keeps the sign of a negative remainder, hence the added 7. Weekday 0 with first day 1
    // gives -1, then 6. The month grid passes weekdays far below 0: -11 with first day 1 gives
    // -12, then -5, then 2.
    return ((weekday - first) % 7 + 7) % 7;
}

// The count days from the one first days after date's own, on the locale's default clock, as one
// slot: from the first one's first instant to the last one's last second.
OVDateSlot daysFrom(const OVDate& date, int first, int count)
{
    return OVDateSlot(daySlotOn(date, first, defaultZone).getStart(),
        daySlotOn(date, first + count - 1, defaultZone).getEnd(), true);
}

} // namespace

// Sets all three ranges and the current time before emitting, so a receiver of dateChanged finds
// them already in step. It does not refresh the queries or the views.
void OVCalendarMgrQt::setCurrentDate(const OVDate& date)
{
    const OVDate old = impl->m_currentTime;
    const OVDateDetails given(date, ownZone);
    const OVDate day = date - OVDuration(0, 0, date.getMicro());
    impl->m_dayQuery.setRange(daysFrom(day, 0, 1), false);

    // Eight days from the week's first, and 43 from the first of the month's week; the views show
    // seven and 42.
    const int first = OVLocale::instance().getFirstDay();
    // With weekday 3 and first day 1 the range starts 2 days before the date and ends 5 days after
    // it, 8 days in all.
    impl->m_weekQuery.setRange(daysFrom(day, -daysIntoWeek(given.m_dayWeek, first), 8), true);
    // The offset from the date back to the first of its month. For the 15th, m_dayMonth is 14 and
    // this is -14; if that day is weekday 3 and weeks start on 1, the first lies 2 days into its
    // week, so the grid starts 16 days back.
    const int monthStart = -given.m_dayMonth;
    impl->m_monthQuery.setRange(
        daysFrom(day, monthStart - daysIntoWeek(given.m_dayWeek + monthStart, first), 43), true);

    OVDateDetails noon(date, ownZone);
    noon.m_hour = 12;
    noon.m_minute = 0;
    noon.m_second = 0;
    impl->m_currentTime = noon.toDate(ownZone);
    // Both sides are at noon, so moving to another hour of the same day emits nothing.
    if (impl->m_currentTime != old)
        emit dateChanged();
}

void OVCalendarMgrQt::resetToday()
{
    // The registered views stay registered but are not redrawn here; that takes a call to
    // refreshViews.
    impl->m_calendar.clear(true);
    impl->m_groupResults = true;
    setCurrentDate(OVDate::now());
}

int OVCalendarMgrQt::refreshViews()
{
    try {
        bool dayShown = false;
        bool weekShown = false;
        bool monthShown = false;
        // Finds out which queries are needed, so that each runs at most once however many views
        // share it, and not at all while no view of its kind is visible.
        for (int i = 0; i < impl->m_views.count(); ++i) {
            QWidget* view = impl->m_views[i];
            if (!view->isVisible())
                continue;
            dayShown |= dynamic_cast<OVDayViewQt*>(view) != nullptr;
            weekShown |= dynamic_cast<OVWeekViewQt*>(view) != nullptr;
            monthShown |= dynamic_cast<OVMonthViewQt*>(view) != nullptr;
        }
        if (dayShown) {
            OV_CHECK(impl->m_dayQuery.refresh());
            impl->m_dayQuery.sortResults();
        }
        for (auto [shown, query] :
            { std::pair<bool, OVCalendarQuery*> { weekShown, &impl->m_weekQuery },
                std::pair<bool, OVCalendarQuery*> { monthShown, &impl->m_monthQuery } }) {
            if (!shown)
                continue;
            OV_CHECK(query->refresh());
            // The week and month results are read day by day, so each sub-query is sorted on its
            // own.
            for (int i = 0; i < query->getSubQueryCount(); ++i)
                query->getSubQuery(i)->sortResults();
        }
        for (int i = 0; i < impl->m_views.count(); ++i) {
            QWidget* view = impl->m_views[i];
            if (auto* day = dynamic_cast<OVDayViewQt*>(view))
                OV_CHECK(OVDayViewQt::refresh(day, &impl->m_dayQuery, &impl->m_calendar,
                    impl->m_groupResults, 0, impl->m_currentTime));
            else if (auto* week = dynamic_cast<OVWeekViewQt*>(view))
                OV_CHECK(week->refresh(&impl->m_weekQuery, &impl->m_calendar, impl->m_groupResults,
                    impl->m_currentTime));
            else if (auto* month = dynamic_cast<OVMonthViewQt*>(view))
                OV_CHECK(month->refresh(&impl->m_monthQuery, &impl->m_calendar,
                    impl->m_groupResults, impl->m_currentTime));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVCalendarMgrQt::widget_deleted(QObject* widget)
{
    // Only the QObject part is left: compare addresses without a cast.
    for (int i = 0; i < impl->m_views.count(); ++i) {
        if (static_cast<QObject*>(impl->m_views[i]) == widget) {
            // Removes one entry per call. A widget added twice was also connected twice, so its
            // two calls clear both entries.
            impl->m_views.take(i);
            return;
        }
    }
}

void OVCalendarMgrQt::item_selected(int id, int sequence)
{
    emit selectId(id, sequence);
}

void OVCalendarMgrQt::context_requested(int id, const QPoint& point, QWidget* widget)
{
    emit contextId(id, point, widget);
}

void OVCalendarMgrQt::date_selected(const OVDate& date)
{
    setCurrentDate(date);
    int status = OVErrC_ok;
    // A failure can come back as a status or as an exception; both end up in status, since an
    // exception must not pass from a slot into Qt's event loop.
    try {
        status = refreshViews();
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
    }
    if (isError(status)) {
        OV_TRACE();
        // A non-fatal error ends the slot before the two signals below, although the current date
        // has already moved.
        if (!isFatalError(status)) {
            endSlot(status);
            return;
        }
        exitOnFatal(-1);
    }
    emit updateDisplay();
    // Passes on the date as it was given, while currentDate() returns that day's noon.
    emit dateSelected(date);
}

void OVCalendarMgrQt::date_chosen(const QString& date)
{
    date_selected(OVDate::fromText(date.toStdString()));
}

} // namespace Omvari
