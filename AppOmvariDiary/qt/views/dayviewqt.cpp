// The day list: the kept calendar of the shown day, its rows, times and colours.
#include "AppOmvariDiary/qt/views/dayviewqt.h"

#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/widgets/ovhtmldelegateqt.h"

#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>

namespace Omvari {

namespace {

constexpr int idRole = 256;
// From this width on a row shows the end of its time as well.
constexpr int wideWidth = 600;
// The plan's day sort order that lists items by time alone.
constexpr int timeOrder = 2;
// Type order lists the groupings of this range, lowest first.
constexpr int lastGrouping = 127;

// The delegate draws rich text: a title is shown as typed only when escaped,
// and the span makes even a title without angle brackets rich text, so that
// its escaped ampersands are read as such.
QString richTitle(const std::string& title)
{
    return QStringLiteral("<span>") + QString::fromUtf8(title.c_str()).toHtmlEscaped()
        + QStringLiteral("</span>");
}

QColor kindColour(int kind, const QColor& entryColour)
{
    switch (kind) {
    case 's':
        return QColor(210, 210, 210);
    case 'a':
    case 'p':
    case 'r':
        return QColor(240, 255, 240);
    case 'n':
        return QColor(255, 255, 0);
    default:
        return entryColour;
    }
}

} // namespace

struct DayViewQt::Impl
{
    OVCalendar m_calendar; // the items of the shown day
    OVDateSlot m_daySlot; // the day at the last refill; null before the first
    int m_changeCount = -1; // the plan's last change count at the last refill
    int m_lastRecalcCount = 0; // the plan's recalculation count at the last refill
    bool m_skipRefresh = false; // set by a selection in the view: the next refresh passes
};

DayViewQt::DayViewQt(QWidget* /*parent*/)
    : OVTreeWidgetQt(nullptr)
    , impl(std::make_unique<Impl>())
{
    initView();
}

DayViewQt::~DayViewQt() = default;

void DayViewQt::initView()
{
    impl->m_daySlot.setNull();
    impl->m_changeCount = -1;
    impl->m_lastRecalcCount = 0;
    impl->m_skipRefresh = false;
    setColumnCount(2);
    setHeaderLabels({ QStringLiteral(" "), QStringLiteral("Details") });
    m_columnSpec.setMode(1);
    connect(this, &OVTreeWidgetQt::idSelected, this, &DayViewQt::selection_changed);
    connect(this, &OVTreeWidgetQt::selectionMoved, this, &DayViewQt::highlight_moved);
    connect(this, &OVTreeWidgetQt::currentMoved, this, &DayViewQt::highlight_moved);
    connect(this, &QTreeWidget::itemActivated, this, &DayViewQt::item_triggered);
    setItemDelegateForColumn(1, new OVHtmlDelegateQt(this));
}

std::ostream& DayViewQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DayViewQt", os, indent);
    d.addObject("m_calendar", impl->m_calendar);
    return os;
}

OVCalendar& DayViewQt::dayCalendar() const
{
    return impl->m_calendar;
}

bool DayViewQt::isSkippingRefresh() const
{
    return impl->m_skipRefresh;
}

int DayViewQt::fillDay(Diary& plan, OVCalendarMgrQt& calendarMgr, DiaryQtData& data, int userId)
{
    if (impl->m_skipRefresh) {
        impl->m_skipRefresh = false;
        return OVErrC_ok;
    }
    const OVDateSlot day = calendarMgr.currentDay();
    std::string header = day.getStart().format("%E");
    if (data.isProject()) {
        if (const Resource* user = plan.getResource(data.getUser()))
            header += ": " + user->getName();
    }
    headerItem()->setText(1, QString::fromUtf8(header.c_str()));

    const bool sameDay = impl->m_daySlot == day;
    if (plan.hasChangedSince(impl->m_changeCount) || !sameDay
        || impl->m_lastRecalcCount < plan.getRecalcCount()) {
        impl->m_daySlot = OVDateSlot(day.getStart(), day.getEnd());
        impl->m_changeCount = plan.getLastChangeCount();
        impl->m_lastRecalcCount = plan.getRecalcCount();
        OV_CHECK(plan.fillCalendar(impl->m_daySlot, impl->m_calendar, userId));
    } else {
        const OVDate now = OVDate::now();
        for (int i = 0; i < impl->m_calendar.getEntryCount(); ++i) {
            OVCalendarEntry* item = impl->m_calendar.getEntry(i);
            if (item->getDataType() == 'n')
                item->setTime(OVDateSlot(now, now));
        }
    }

    beginFill();
    impl->m_calendar.sort();
    const int count = impl->m_calendar.getEntryCount();
    if (plan.getSettings().getDaySortOrder() == timeOrder) {
        for (int i = 0; i < count; ++i)
            addRow(*impl->m_calendar.getEntry(i), plan, data);
    } else {
        for (int grouping = 0; grouping <= lastGrouping; ++grouping) {
            for (int i = 0; i < count; ++i) {
                const OVCalendarEntry& item = *impl->m_calendar.getEntry(i);
                if (item.getGrouping() == grouping)
                    addRow(item, plan, data);
            }
        }
    }
    const int status = endFill();
    if (!sameDay)
        verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    OV_CHECK(status);
    return OVErrC_ok;
}

void DayViewQt::addRow(const OVCalendarEntry& item, const Diary& plan, const DiaryQtData& data)
{
    OVDate start = item.getTime().getStart();
    OVDate end = item.getTime().getEnd();
    start.setTimeZone(OVZoneDefault);
    end.setTimeZone(OVZoneDefault);
    const bool wide = width() >= wideWidth;

    std::string time = start >= impl->m_daySlot.getStart() ? start.format("%t") : "...";
    if (end.isValid() && end != start && wide)
        time += end <= impl->m_daySlot.getEnd() ? end.format(" - %t") : "...";

    auto* row = new QTreeWidgetItem(this);
    row->setText(0, QString::fromUtf8(time.c_str()));
    row->setIcon(0, data.getNamedIcon(item.getImage()));
    row->setText(1, richTitle(item.getSummary()));
    row->setData(0, idRole, item.getId());
    row->setData(1, idRole, item.getSequence());
    row->setSelected(m_selected.contains(item.getId(), item.getSequence()));

    QColor colour(255, 255, 255);
    if (const DiaryEntry* entry = plan.getEntry(item.getId()))
        colour = data.getEntryColour(*entry, true);
    colour = kindColour(item.getDataType(), colour);
    row->setBackground(0, QBrush(colour));
    row->setBackground(1, QBrush(colour));
}

void DayViewQt::selectIds(const OVIdList& ids, const OVIdSeq& current)
{
    impl->m_skipRefresh = false;
    if (ids == m_selected && (current.m_id < 0 || current == currentEntry()))
        return;
    showSelection(ids, current);
    horizontalScrollBar()->setValue(0);
}

void DayViewQt::selection_changed()
{
    impl->m_skipRefresh = true;
    emit id_selected(m_selected);
}

void DayViewQt::highlight_moved()
{
    emit id_moved(m_selected);
}

void DayViewQt::item_triggered(QTreeWidgetItem* /*item*/, int /*column*/)
{
    emit id_triggered(m_selected);
}

} // namespace Omvari
