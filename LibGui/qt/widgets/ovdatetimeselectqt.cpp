// The date and time picker.
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovqtdate.h"
#include "LibGui/qt/widgets/ovtimeselectqt.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

#include <sstream>

namespace Omvari {

// Lets the user choose a day on a calendar and, if asked for, a time, either in a dialog that
// reports by signal or in a call that waits for the answer. The constructor settles the starting
// date, load puts it on the calendar, and ok_pressed replaces it with the choice. Until then moves
// on the calendar leave m_date alone, so cancelling needs no undo. openChooser hands the result on
// as text through date_selected, while chooseDate reads it from the picker after the dialog has
// ended.
struct OVDateTimeSelectQt::Impl
{
    QCalendarWidget* calendarWidget = nullptr;
    OVTimeSelectQt* timeEdit = nullptr;
    OVButtonBoxQt* buttonBox = nullptr;
    OVDate m_date; // the date being chosen; replaced by the accepted choice
    bool m_editTime = false; // the time field is shown and used
};

OVDateTimeSelectQt::OVDateTimeSelectQt(const OVDate& date, bool editTime, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVDateTimeSelectQt");
    resize(354, 315);
    setWindowTitle("Select Date/Time");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout_2");
    auto* inner = new QVBoxLayout;
    inner->setObjectName("verticalLayout");
    inner->setSpacing(5);
    inner->setContentsMargins(12, 12, 12, 12);
    impl->calendarWidget = new QCalendarWidget(this);
    impl->calendarWidget->setObjectName("calendarWidget");
    impl->calendarWidget->setGridVisible(true);
    impl->calendarWidget->setDateEditEnabled(true);
    inner->addWidget(impl->calendarWidget, 1);
    impl->timeEdit = new OVTimeSelectQt(this);
    impl->timeEdit->setObjectName("timeEdit");
    inner->addWidget(impl->timeEdit);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    shell.column->addLayout(inner);
    // Added after the calendar and time field, since the column stacks its items in the order they
    // are added.
    impl->buttonBox = shell.addBottomBar();

    impl->buttonBox->setTouchBox(shell.touchBar);
    impl->buttonBox->addButton("Today", "Go to today.",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this, &OVDateTimeSelectQt::go_today,
        "Ctrl+T");
    impl->buttonBox->addOkCancel(SLOT(ok_pressed()), SLOT(cancel_pressed()), this);
    connect(impl->calendarWidget, &QCalendarWidget::currentPageChanged, this,
        &OVDateTimeSelectQt::do_update);
    // Qt numbers the days from Monday as 1 to Sunday as 7 and has no 0. A locale value of 0 is
    // therefore mapped to Sunday, while 1 to 6 can be cast as they are.
    const int firstDay = OVLocale::instance().getFirstDay();
    impl->calendarWidget->setFirstDayOfWeek(
        firstDay == 0 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(firstDay));
    // An invalid date opens the picker at the current moment.
    impl->m_date = date.isValid() ? date : OVDate::now();
    impl->m_editTime = editTime;
    if (editTime)
        impl->timeEdit->setTime(impl->m_date);
    else
        impl->timeEdit->hide();
    finishSetup();
}

OVDateTimeSelectQt::~OVDateTimeSelectQt() = default;

std::ostream& OVDateTimeSelectQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateTimeSelectQt", os, indent);
    std::ostringstream date;
    date << impl->m_date;
    d.add("m_date", date.str());
    d.add("m_editTime", impl->m_editTime);
    d.base<OVDialogQt>(*this);
    return os;
}

// Updates the time field even when it is hidden, and its status becomes the result of the load.
int OVDateTimeSelectQt::load()
{
    impl->calendarWidget->setSelectedDate(toQDate(impl->m_date));
    return impl->timeEdit->updateFields();
}

int OVDateTimeSelectQt::openChooser(
    const OVSlotQt& receiver, bool editTime, const OVDate& date, QWidget* parent)
{
    try {
        auto* picker = new OVDateTimeSelectQt(date, editTime, parent);
        // The leading 2 is the code that Qt's SIGNAL macro puts before a signature. The connection
        // is made before the dialog shows, and a picker that could not be connected is deleted
        // here, as nothing else has taken it yet.
        if (isError(receiver.connect(picker, "2date_selected( const QString& )"))) {
            delete picker;
            return OV_TRACE();
        }
        OV_CHECK(showDialog(picker));
        return OVErrC_ok;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

OVDate OVDateTimeSelectQt::chooseDate(bool editTime, const OVDate& date, QWidget* parent)
{
    OVDateTimeSelectQt picker(date, editTime, parent);
    // The picker lives on the stack, so closing it must not delete it.
    picker.setDeleteOnClose(false);
    if (execDialog(&picker) == OVErrC_ok)
        return picker.date();
    return date;
}

// The starting date until OK is accepted, then the choice.
OVDate OVDateTimeSelectQt::date() const
{
    return impl->m_date;
}

QCalendarWidget* OVDateTimeSelectQt::calendarWidget() const
{
    return impl->calendarWidget;
}

OVTimeSelectQt* OVDateTimeSelectQt::timeEdit() const
{
    return impl->timeEdit;
}

OVButtonBoxQt* OVDateTimeSelectQt::buttonBox() const
{
    return impl->buttonBox;
}

void OVDateTimeSelectQt::ok_pressed()
{
    // The time is read first, so that a refused one leaves m_date unchanged and emits nothing.
    // m_date is set before the signal, and the signal goes out before the dialog closes. Without a
    // time field the day alone makes the date.
    OV_SLOT({
        // The time as its fields now write it, whole: a refused one keeps the picker open on
        // its field, with its reason.
        if (impl->m_editTime)
            OV_CHECK(impl->timeEdit->readFields());
        const QDate day = impl->calendarWidget->selectedDate();
        impl->m_date
            = impl->m_editTime ? fromQDateWithTime(day, impl->timeEdit->getTime()) : fromQDate(day);
        const std::string text = impl->m_date.format(fullYearDayFormat() + " %T");
        emit date_selected(toQString(text));
        return closeDialog(OVErrC_ok, false);
    });
}

void OVDateTimeSelectQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

// Moves the selection only: m_date and the time field stay as they are until OK.
void OVDateTimeSelectQt::go_today()
{
    impl->calendarWidget->setSelectedDate(toQDate(OVDate::now()));
    impl->calendarWidget->update();
}

void OVDateTimeSelectQt::do_update()
{
    impl->calendarWidget->update();
}

} // namespace Omvari
