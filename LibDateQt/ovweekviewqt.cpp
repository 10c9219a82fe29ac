// The week view.
#include "LibDateQt/ovweekviewqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace Omvari {

// Shows seven day panes in a row inside a scroll area and keeps the current date in sight. The
// constructor builds the panes and then calls setUp, which relays their signals and marks no date
// as shown yet. refresh renders sub-query k into pane k through OVDayViewQt in mode 1. It compares
// the current date with m_shownDate from the previous refresh, and only a difference makes it look
// for a pane to scroll to.
struct OVWeekViewQt::Impl
{
    OVScrollAreaQt* scrollArea = nullptr;
    QWidget* scrollWidget = nullptr;
    std::array<OVDayViewQt*, 7> panes {}; // "dayDisplay1" to "dayDisplay7"
    OVDate m_shownDate; // the current date of the last refresh
};

OVWeekViewQt::OVWeekViewQt(QWidget* parent)
    : OVMultiDayViewQt(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVWeekViewQt");
    resize(922, 655);
    setWindowTitle("Form");
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    impl->scrollArea = new OVScrollAreaQt(this);
    impl->scrollArea->setObjectName("scrollArea");
    impl->scrollArea->setWidgetResizable(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it. The panes are its children and are deleted with it.
    impl->scrollWidget = new QWidget;
    impl->scrollWidget->setObjectName("scrollWidget");
    impl->scrollWidget->setGeometry(0, 0, 916, 651);
    auto* row = new QHBoxLayout(impl->scrollWidget);
    row->setObjectName("horizontalLayout");
    row->setSpacing(3);
    row->setContentsMargins(3, 3, 3, 3);
    for (std::size_t k = 0; k < impl->panes.size(); ++k) {
        auto* pane = new OVDayViewQt(impl->scrollWidget);
        pane->setObjectName(QString("dayDisplay%1").arg(k + 1));
        pane->setMinimumSize(100, 0);
        // The links are commands such as "Id=12,3", not documents. With this off, a click still
        // emits anchorClicked but the browser does not try to load the link and replace the day's
        // text.
        pane->setOpenLinks(false);
        row->addWidget(pane, 0);
        impl->panes[k] = pane;
    }
    // Comes after the row layout is in place, because QScrollArea needs the widget's layout to be
    // set before it takes the widget.
    impl->scrollArea->setWidget(impl->scrollWidget);
    column->addWidget(impl->scrollArea);
    setUp();
}

OVWeekViewQt::~OVWeekViewQt() = default;

void OVWeekViewQt::setUp()
{
    for (OVDayViewQt* pane : impl->panes)
        relayDay(pane);
    impl->scrollArea->setScrollMode(2, 1000, 0);
    // An infinite date differs from an ordinary current date, so the first refresh counts as a
    // change and scrolls to its pane.
    impl->m_shownDate.setInfinite();
}

std::ostream& OVWeekViewQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVWeekViewQt", os, indent);
    return os;
}

int OVWeekViewQt::refresh(
    OVCalendarQuery* query, OVCalendar* calendar, bool groupResults, const OVDate& currentDate)
{
    OVDayViewQt* target = nullptr;
    // The comparison has to come before m_shownDate is overwritten below. The search stops at the
    // first range that contains the date, so a moment two ranges shared would go to the earlier
    // pane. A date in none of the seven leaves target null and nothing scrolls.
    if (currentDate != impl->m_shownDate) {
        for (std::size_t k = 0; k < impl->panes.size() && !target; ++k) {
            const OVCalendarQuery* day = query->getSubQuery(static_cast<int>(k));
            if (day && day->getRange().contains(currentDate))
                target = impl->panes[k];
        }
    }
    impl->m_shownDate = currentDate;
    for (std::size_t k = 0; k < impl->panes.size(); ++k) {
        OVCalendarQuery* day = query->getSubQuery(static_cast<int>(k));
        // A missing sub-query leaves its pane with what it showed before.
        if (!day)
            continue;
        OV_CHECK(OVDayViewQt::refresh(impl->panes[k], day, calendar, groupResults, 1, currentDate));
        // The pane is scrolled to after it has been rendered, with a margin of 50 pixels in each
        // direction.
        if (impl->panes[k] == target)
            impl->scrollArea->ensureWidgetVisible(target, 50, 50);
    }
    return OVErrC_ok;
}

// Index 0 is "dayDisplay1"; an index outside 0 to 6 gives null.
OVDayViewQt* OVWeekViewQt::pane(int index) const
{
    return index >= 0 && index < static_cast<int>(impl->panes.size())
        ? impl->panes[static_cast<std::size_t>(index)]
        : nullptr;
}

OVScrollAreaQt* OVWeekViewQt::scrollArea() const
{
    return impl->scrollArea;
}

} // namespace Omvari
