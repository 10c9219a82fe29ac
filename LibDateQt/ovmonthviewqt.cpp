// The month view.
#include "LibDateQt/ovmonthviewqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovdayviewqt.h"

#include <QGridLayout>
#include <QLabel>

#include <array>

namespace Omvari {

namespace {
// Lays out 42 day cells under a month label and seven weekday labels, and fills them from the
// per-day sub-queries of a month query. The constructor creates the cells under numbered names,
// and setUp finds them by those names, stores them in grid order and relays their signals. refresh
// then relies on that list: sub-query i goes to cell i. It picks the month from one sub-query,
// hides the cells whose day has another month and has OVDayViewQt render the rest in mode 2.
constexpr int cellCount = 42;
constexpr int ownZone = 90001;
} // namespace

struct OVMonthViewQt::Impl
{
    QLabel* monthLabel = nullptr;
    std::array<QLabel*, 7> dayLabels {};
};

OVMonthViewQt::OVMonthViewQt(QWidget* parent)
    : OVMultiDayViewQt(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVMonthViewQt");
    setWindowTitle("Form");
    resize(879, 948);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    impl->monthLabel = new QLabel("Month", this);
    impl->monthLabel->setObjectName("monthLabel");
    impl->monthLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(impl->monthLabel, 0, 0, 1, 7);
    for (int c = 0; c < 7; ++c) {
        auto* label = new QLabel(QString("Day %1").arg(c + 1), this);
        label->setObjectName(QString("day%1Label").arg(c + 1));
        grid->addWidget(label, 1, c);
        impl->dayLabels[static_cast<std::size_t>(c)] = label;
    }
    for (int n = 1; n <= cellCount; ++n) {
        auto* cell = new OVDayViewQt(this);
        cell->setObjectName(QString("browser%1").arg(n));
        cell->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Rows 0 and 1 hold the month and weekday labels, so cells start at row 2. Cell 1 lands at
        // row 2, column 0, and cell 42 at row 2 + 41 / 7 = 7, column 41 % 7 = 6.
        grid->addWidget(cell, 2 + (n - 1) / 7, (n - 1) % 7);
    }
    // Has to come after the loop, since setUp looks the cells up by the names given there.
    setUp();
}

OVMonthViewQt::~OVMonthViewQt() = default;

void OVMonthViewQt::setUp()
{
    m_cells.clear();
    for (int n = 1; n <= cellCount; ++n) {
        // The name has to match the constructor's "browser%1" exactly, because findChild returns
        // null for a name it does not find.
        auto* cell = findChild<OVDayViewQt*>(QString("browser%1").arg(n));
        m_cells.push_back(cell);
        relayDay(cell);
    }
}

std::ostream& OVMonthViewQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMonthViewQt", os, indent);
    return os;
}

// Without an eleventh sub-query the view is left as it was and the call still succeeds.
// groupResults is ignored: the cells are rendered with false.
int OVMonthViewQt::refresh(
    OVCalendarQuery* query, OVCalendar* calendar, bool /*groupResults*/, const OVDate& currentDate)
{
    // The eleventh day always lies in the month shown: the grid starts at
    // most six days before the 1st.
    const OVCalendarQuery* middle = query->getSubQuery(10);
    // For example, with the 1st in the last column, index 6, index 10 is the 5th; with the 1st at
    // index 0 it is the 11th.
    if (!middle)
        return OVErrC_ok;
    const OVDate monthDay = middle->getRange().getStart();
    impl->monthLabel->setText(QString::fromStdString(monthDay.format("%B-%Y")));
    // This month and each cell's month are read with the same zone code, so the comparison below
    // is between like values.
    const int month = OVDateDetails(monthDay, ownZone).m_month;
    try {
        for (int i = 0; i < query->getSubQueryCount(); ++i) {
            OVCalendarQuery* day = query->getSubQuery(i);
            if (!day)
                continue;
            const OVDate start = day->getRange().getStart();
            // The first seven sub-queries name the columns. The added duration moves the time away
            // from midnight, so a daylight saving change there does not give the neighbouring
            // weekday's name.
            if (i < 7)
                impl->dayLabels[static_cast<std::size_t>(i)]->setText(
                    QString::fromStdString((start + OVDuration(7200)).format("%a")));
            // The month query spans 43 days, one more than there are cells, so index 42 has to
            // stop here before it indexes m_cells.
            if (i >= cellCount)
                continue;
            OVDayViewQt* cell = m_cells[static_cast<std::size_t>(i)];
            // A hidden cell is not rendered, so it keeps its old text. The show() below is needed
            // because the same cell may have been hidden for the month shown before.
            if (OVDateDetails(start, ownZone).m_month != month) {
                cell->hide();
                continue;
            }
            cell->show();
            OV_CHECK(OVDayViewQt::refresh(cell, day, calendar, false, 2, currentDate));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Counts from 0, while the object names count from 1: index 0 is "browser1". An index outside the
// grid gives null.
OVDayViewQt* OVMonthViewQt::cell(int index) const
{
    return index >= 0 && index < static_cast<int>(m_cells.size())
        ? m_cells[static_cast<std::size_t>(index)]
        : nullptr;
}

QLabel* OVMonthViewQt::monthLabel() const
{
    return impl->monthLabel;
}

QLabel* OVMonthViewQt::dayLabel(int column) const
{
    return column >= 0 && column < 7 ? impl->dayLabels[static_cast<std::size_t>(column)] : nullptr;
}

} // namespace Omvari
