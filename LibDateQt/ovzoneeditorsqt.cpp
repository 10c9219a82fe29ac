// The zone and repeat editors.
#include "LibDateQt/ovzoneeditorsqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Omvari {

namespace {

// Holds two dialogs that edit a working value and leave the original alone until OK. In the zone
// editor each change of a field runs updateZone, which works out the zone from all the fields and
// records a refusal that blocks OK. In the repeat editor a change goes into m_editRepeat, and load
// then writes that copy back to the widgets with their signals blocked, so showing a value does
// not count as another edit. Both rely on connectSlotsByName, which ties the slots to the widgets
// by object name.
constexpr int localZone = 90000;
// Why an offset is refused where the date reader names no reason of its own.
const char* const notAnOffset = "write an offset from GMT, such as +5:30 or -8";

// Returns the widget in its own type, so a member can be created, named and assigned in one
// expression. The name is more than a label: connectSlotsByName pairs a widget called "okButton"
// with on_okButton_pressed, so renaming one without the other cuts the connection.
template <class T> T* named(const char* name, T* widget)
{
    widget->setObjectName(name);
    return widget;
}

// A check list with one row per day; each row's check box drives the list.
OVSelectListQt* newDayList(QWidget* parent, const char* name, int first, int count,
    const std::function<QString(int)>& label)
{
    auto* list = new OVSelectListQt(parent);
    list->setObjectName(name);
    list->setHeaderHidden(true);
    for (int day = first; day < first + count; ++day) {
        auto* row = new QTreeWidgetItem(list);
        // The row carries the day number itself, not its label, because showDays matches rows to
        // days by id.
        row->setData(0, 256, day);
        // The box sits inside a holder widget that gives it margins, which is why showDays has to
        // search the item widget for the check box.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(2, 0, 2, 0);
        auto* box = new QCheckBox(label(day), holder);
        layout->addWidget(box);
        QObject::connect(box, &QCheckBox::toggled, list, &OVSelectListQt::checkbox_changed);
        list->setItemWidget(row, 0, holder);
    }
    return list;
}

// Ticks the rows of list whose ids are in days, without signals.
void showDays(OVSelectListQt* list, const std::vector<int>& days)
{
    // The boxes are ticked below with signals blocked, so the list does not hear of it; m_checked
    // is set by hand to agree with them, since the edit slots read it.
    list->m_checked = days;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        QCheckBox* box = OVSelectListQt::findCheckBox(list->itemWidget(row, 0));
        if (!box)
            continue;
        // The earlier blocking state is put back instead of plain false, so a box that was already
        // blocked stays so.
        const bool blocked = box->blockSignals(true);
        box->setChecked(
            std::find(days.begin(), days.end(), OVTreeWidgetQt::itemId(row)) != days.end());
        box->blockSignals(blocked);
    }
}

} // namespace

struct OVTimezoneQt::Impl
{
    QRadioButton* keepCurrentCheck = nullptr;
    QRadioButton* localZoneCheck = nullptr;
    QRadioButton* otherZoneCheck = nullptr;
    QLineEdit* offsetField = nullptr;
    QCheckBox* dstCheck = nullptr;
    QLabel* reasonLabel = nullptr; // why the offset is refused; hidden while it reads
    int m_originalZone = localZone; // the code given to the editor
    int m_zone = localZone; // the code being edited: the last one the fields gave
    std::string m_refusal; // why the fields give no zone; empty while they do

    // Reads the offset and daylight-saving fields into m_zone; why not when they name no zone,
    // and then m_zone keeps the code they gave before.
    std::string readOffset();
};

// An offset that starts with a digit gets a plus sign: "5:30" with the box clear is read as
// "GMT+5:30 NODST", and "-8" with the box ticked as "GMT-8 DST". An empty field gives just "GMT"
// and the daylight saving word. Judging the offset is left to the date reader, and an empty return
// means it was accepted.
std::string OVTimezoneQt::Impl::readOffset()
{
    std::string offset = offsetField->text().toUtf8().toStdString();
    if (!offset.empty() && isAsciiDigit(offset[0]))
        offset = "+" + offset;
    // The box sets or clears daylight saving's hour after whatever the offset says; the reader
    // refuses an hour that passes the last zone, as it refuses an offset no zone has.
    const std::string text = "GMT" + offset + (dstCheck->isChecked() ? " DST" : " NODST");
    std::string reason;
    const OVDate read = OVDate::readTyped(text, nullptr, nullptr, &reason);
    if (!read.isValid())
        return reason.empty() ? notAnOffset : reason;
    m_zone = read.getTimeZone();
    return std::string();
}

OVTimezoneQt::OVTimezoneQt(int zone, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVTimezoneQt");
    setWindowTitle("Time Zone");
    impl->m_originalZone = zone;
    impl->m_zone = zone;
    auto* form = new QFormLayout(this);
    impl->keepCurrentCheck
        = named("keepCurrentCheck", new QRadioButton("Keep the current zone", this));
    impl->localZoneCheck = named("localZoneCheck", new QRadioButton("Local time", this));
    impl->otherZoneCheck = named("otherZoneCheck", new QRadioButton("Offset from GMT", this));
    impl->offsetField = named("offsetField", new QLineEdit(this));
    impl->dstCheck = named("dstCheck", new QCheckBox("Daylight saving", this));
    impl->reasonLabel = named("reasonLabel", new QLabel(this));
    impl->reasonLabel->setWordWrap(true);
    impl->reasonLabel->setStyleSheet("background: rgb(255,255,150);\ncolor: rgb(255,0,0);");
    impl->reasonLabel->hide();
    auto* ok = named("okButton", new QPushButton("Ok", this));
    auto* cancel = named("cancelButton", new QPushButton("Cancel", this));
    form->addRow(impl->keepCurrentCheck);
    form->addRow(impl->localZoneCheck);
    form->addRow(impl->otherZoneCheck, impl->offsetField);
    form->addRow(impl->dstCheck);
    form->addRow(impl->reasonLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    // Set before the slots are connected, so it does not run updateZone; m_zone already holds the
    // given code, which is what this choice means.
    impl->keepCurrentCheck->setChecked(true);
    // Needs the widgets to exist with their names set, so it follows the whole layout.
    QMetaObject::connectSlotsByName(this);
    finishSetup();
}

OVTimezoneQt::~OVTimezoneQt() = default;

int OVTimezoneQt::load()
{
    // The fields keep what the user typed; nothing else shows the zone.
    return OVErrC_ok;
}

// The refusal is cleared first, so moving from a refused offset to one of the other two choices
// lets OK work again. While an offset is refused, zone() still returns the last code that was
// accepted.
int OVTimezoneQt::updateZone()
{
    impl->m_refusal.clear();
    if (impl->keepCurrentCheck->isChecked())
        impl->m_zone = impl->m_originalZone;
    else if (impl->localZoneCheck->isChecked())
        impl->m_zone = localZone;
    else
        impl->m_refusal = impl->readOffset();
    showReasons(impl->reasonLabel, impl->m_refusal);
    OV_CHECK(load());
    return OVErrC_ok;
}

int OVTimezoneQt::zone() const
{
    return impl->m_zone;
}

void OVTimezoneQt::zoneChanged()
{
    OV_SLOT({ return updateZone(); });
}

// The flag is not needed, because updateZone reads the buttons themselves. The three radio buttons
// share a parent and exclude one another, so a switch toggles two of them and runs this path twice
// with the same outcome.
void OVTimezoneQt::on_keepCurrentCheck_toggled(bool)
{
    zoneChanged();
}

void OVTimezoneQt::on_localZoneCheck_toggled(bool)
{
    zoneChanged();
}

void OVTimezoneQt::on_otherZoneCheck_toggled(bool)
{
    zoneChanged();
}

// Typing an offset chooses the offset option. If that option was already chosen, setChecked
// changes nothing and emits nothing, so zoneChanged has to be called here as well.
void OVTimezoneQt::on_offsetField_textChanged(const QString&)
{
    impl->otherZoneCheck->setChecked(true);
    zoneChanged();
}

// Daylight saving counts only together with an offset, so touching the box leaves the current or
// local zone and chooses the offset option. With an empty field, ticking it has "GMT DST" read.
void OVTimezoneQt::on_dstCheck_toggled(bool)
{
    impl->otherZoneCheck->setChecked(true);
    zoneChanged();
}

void OVTimezoneQt::on_okButton_pressed()
{
    // A refused offset is not taken for the zone before it: the field keeps the focus and says
    // why.
    if (!impl->m_refusal.empty()) {
        impl->offsetField->setFocus(Qt::OtherFocusReason);
        return;
    }
    done(1);
}

// The given code is put back, so zone() is right after a cancel even for a caller that does not
// look at the result.
void OVTimezoneQt::on_cancelButton_pressed()
{
    impl->m_zone = impl->m_originalZone;
    done(0);
}

struct OVDateRepeatQt::Impl
{
    QLineEdit* daysField = nullptr;
    OVSelectListQt* weekdayList = nullptr;
    OVSelectListQt* monthdayList = nullptr;
    OVSelectListQt* yearList = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    OVDateRepeat* m_targetRepeat = nullptr; // written only on OK
    OVDateRepeat m_editRepeat; // the working copy
};

// target is not owned and has to stay alive until OK, when it is written. With a null target the
// dialog starts from a default repeat and OK writes nothing; the edited copy can still be read
// through editRepeat.
OVDateRepeatQt::OVDateRepeatQt(OVDateRepeat* target, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVDateRepeatQt");
    setWindowTitle("Repeat");
    impl->m_targetRepeat = target;
    if (target)
        impl->m_editRepeat = *target;
    auto* form = new QFormLayout(this);
    impl->daysField = named("daysField", new QLineEdit(this));
    impl->weekdayList = newDayList(this, "weekdayList", 0, 7, [](int day) {
        return QString::fromStdString(OVLocale::instance().getDayName(day, false));
    });
    // Ids count from 0 and labels from 1: id 0 reads "1" and id 30 reads "31". The year list works
    // the same way, with ids 0 to 365 so that the last day of a leap year has a row.
    impl->monthdayList
        = newDayList(this, "monthdayList", 0, 31, [](int day) { return QString::number(day + 1); });
    impl->yearList
        = newDayList(this, "yearList", 0, 366, [](int day) { return QString::number(day + 1); });
    impl->buttonBox = named(
        "buttonBox", new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    form->addRow("Every N days", impl->daysField);
    form->addRow("Week days", impl->weekdayList);
    form->addRow("Days of the month", impl->monthdayList);
    form->addRow("Days of the year", impl->yearList);
    form->addRow(impl->buttonBox);
    QMetaObject::connectSlotsByName(this);
    finishSetup();
}

OVDateRepeatQt::~OVDateRepeatQt() = default;

// Writes the working copy into all the widgets. The days field is skipped while it has the focus,
// so the text and cursor are not changed under the user's typing. Its signals are blocked because
// setText would otherwise call on_daysField_textChanged, which calls load again.
int OVDateRepeatQt::load()
{
    showDays(impl->weekdayList, impl->m_editRepeat.getWeekDays());
    showDays(impl->monthdayList, impl->m_editRepeat.getMonthDays());
    showDays(impl->yearList, impl->m_editRepeat.getYearDays());
    if (!impl->daysField->hasFocus()) {
        const bool blocked = impl->daysField->blockSignals(true);
        const int days = impl->m_editRepeat.getDays();
        // Zero or less means no interval in days and shows as an empty field.
        impl->daysField->setText(days > 0 ? QString::number(days) : QString());
        impl->daysField->blockSignals(blocked);
    }
    return OVErrC_ok;
}

// Shows edits before OK as well as after; the reference is valid only as long as the dialog
// exists.
const OVDateRepeat& OVDateRepeatQt::editRepeat() const
{
    return impl->m_editRepeat;
}

// The target is written before the dialog is closed, so the caller finds the new repeat as soon as
// it gets control back.
void OVDateRepeatQt::on_buttonBox_accepted()
{
    if (impl->m_targetRepeat)
        *impl->m_targetRepeat = impl->m_editRepeat;
    impl->buttonBox->hide();
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// The target is left untouched, and the cancel code tells the caller so.
void OVDateRepeatQt::on_buttonBox_rejected()
{
    impl->buttonBox->hide();
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

// toInt gives 0 for empty text or text that is not a whole number, so "3" sets 3 and "x" sets 0,
// which clears the interval instead of keeping the old one.
void OVDateRepeatQt::on_daysField_textChanged(const QString& text)
{
    impl->m_editRepeat.setDays(text.toInt());
    load();
}

// The list's whole set of ticked ids replaces the week days, so unticking a day removes it. load
// then shows what the repeat now holds; the two slots below do the same for their lists.
void OVDateRepeatQt::on_weekdayList_selectChanged()
{
    impl->m_editRepeat.setWeekDays(impl->weekdayList->m_checked);
    load();
}

void OVDateRepeatQt::on_monthdayList_selectChanged()
{
    impl->m_editRepeat.setMonthDays(impl->monthdayList->m_checked);
    load();
}

void OVDateRepeatQt::on_yearList_selectChanged()
{
    impl->m_editRepeat.setYearDays(impl->yearList->m_checked);
    load();
}

} // namespace Omvari
