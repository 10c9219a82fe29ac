// The calendar window's commands.
#include "LibDateQt/ovcalendarqt.h"

#include "LibCore/error/overror.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QTabWidget>

namespace Omvari {

// Runs the calendar commands by passing each one to the window's manager, whose result code goes
// straight to OV_SLOT. Nothing here computes a date: the manager moves its current date and
// renders its registered views. One signal comes back, dateSelected, and date_selected answers it
// by switching the tab widget to the page stored by setDatePage. That page has to be set to match
// the order in which the creator adds its tabs.
struct OVCalendarQt::Impl
{
    OVCalendarMgrQt manager; // the window's own current date and queries
    QTabWidget* tabWidget = nullptr;
    int datePage = 0; // the page a chosen day shows
};

OVCalendarQt::OVCalendarQt(QWidget* parent)
    : OVMainWindowQt(parent)
    , impl(std::make_unique<Impl>())
{
    // The tab widget is a Qt child of the window, so impl only borrows the pointer and Qt deletes
    // it.
    impl->tabWidget = new QTabWidget(this);
    impl->tabWidget->setObjectName("tabWidget");
    setCentralWidget(impl->tabWidget);
    connect(&impl->manager, &OVCalendarMgrQt::dateSelected, this, &OVCalendarQt::date_selected);
}

OVCalendarQt::~OVCalendarQt() = default;

OVCalendarMgrQt& OVCalendarQt::manager() const
{
    return impl->manager;
}

QTabWidget* OVCalendarQt::tabWidget() const
{
    return impl->tabWidget;
}

// Stored without a check and first used at the next chosen day; until it is set, page 0 is shown.
void OVCalendarQt::setDatePage(int index)
{
    impl->datePage = index;
}

void OVCalendarQt::on_actionNextDay_triggered()
{
    OV_SLOT({ return impl->manager.nextDay(); });
}

void OVCalendarQt::on_actionPrevDay_triggered()
{
    OV_SLOT({ return impl->manager.prevDay(); });
}

void OVCalendarQt::on_actionNextWeek_triggered()
{
    OV_SLOT({ return impl->manager.nextWeek(); });
}

void OVCalendarQt::on_actionPrevWeek_triggered()
{
    OV_SLOT({ return impl->manager.prevWeek(); });
}

void OVCalendarQt::on_actionNextMonth_triggered()
{
    OV_SLOT({ return impl->manager.nextMonth(); });
}

void OVCalendarQt::on_actionPrevMonth_triggered()
{
    OV_SLOT({ return impl->manager.prevMonth(); });
}

void OVCalendarQt::on_actionNextYear_triggered()
{
    OV_SLOT({ return impl->manager.nextYear(); });
}

void OVCalendarQt::on_actionPrevYear_triggered()
{
    OV_SLOT({ return impl->manager.prevYear(); });
}

void OVCalendarQt::on_actionGoToDate_triggered()
{
    OV_SLOT({ return impl->manager.goToDate(this); });
}

void OVCalendarQt::on_actionToday_triggered()
{
    OV_SLOT({ return impl->manager.goToday(); });
}

// Only the page changes here, so the date itself is not read.
void OVCalendarQt::date_selected(const OVDate&)
{
    impl->tabWidget->setCurrentIndex(impl->datePage);
}

} // namespace Omvari
