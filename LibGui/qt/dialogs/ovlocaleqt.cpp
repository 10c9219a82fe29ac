// The locale settings page.
#include "LibGui/qt/dialogs/ovlocaleqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Omvari {

namespace {

// The zones of the list that a locale keeps when it is given them; the
// others would be dropped without a word on OK.  A zone chosen when the list
// offered it, which no clock shows, stays chosen until the user picks
// another: an Ok without a change keeps it.
OVIdString acceptedZones(const OVLocale& locale)
{
    // Taken once before the loop. It is used to ask for the list and to let the current zone
    // through below.
    const int held = locale.getTimeZone();
    const OVIdString all = locale.getTimeZoneList(held);
    OVIdString accepted;
    // A separate locale takes the trial settings, so the one passed in, often the running one, is
    // not changed by the test.
    OVLocale probe;
    for (int i = 0; i < all.count(); ++i) {
        const int code = all.idAt(i);
        probe.setTimeZone(code);
        // A zone is accepted if it reads back as it was set. With zones 1, 2 and 3, zone 2 held,
        // and 2 and 3 refused by the probe, the result is 1 and 2: zone 2 stays because it is
        // held, and 3 goes.
        if (probe.getTimeZone() == code || code == held)
            accepted.add(code, all.nameAt(i));
    }
    return accepted;
}

} // namespace

// Pointers to the form's input widgets, set in the constructor and used by fill and applySettings.
// The form owns the widgets.
struct OVLocaleQt::Impl
{
    OVComboBoxQt* weekStartCombo = nullptr;
    OVComboBoxQt* dateCombo = nullptr;
    QCheckBox* localCheckbox = nullptr;
    QCheckBox* hour24Checkbox = nullptr;
    OVComboBoxQt* timezoneCombo = nullptr;
    QLineEdit* currencyField = nullptr;
    QLineEdit* numberField = nullptr;
    QLineEdit* decimalField = nullptr;
};

// The small helpers below create a widget, name it and place it in the given grid row. Labels go
// in column 0 and inputs in column 1, so the row number ties the two together.
OVLocaleQt::OVLocaleQt(QWidget* parent)
    : OVSettingsFormQt(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVLocaleQt");
    setWindowTitle("Form");
    resize(400, 384);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    const auto label = [this, grid](int row, const char* name, const char* text) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName(name);
        grid->addWidget(widget, row, 0);
    };
    const auto combo = [this, grid](int row, const char* name) {
        auto* widget = new OVComboBoxQt(this);
        widget->setObjectName(name);
        grid->addWidget(widget, row, 1);
        return widget;
    };
    // A check box carries its own caption, so its row needs no label in column 0.
    const auto check = [this, grid](int row, const char* name, const char* text) {
        auto* widget = new QCheckBox(text, this);
        widget->setObjectName(name);
        grid->addWidget(widget, row, 1);
        return widget;
    };
    // The separators and the currency take the locale's whole text ("CHF").
    const auto field = [this, grid](int row, const char* layoutName, const char* name) {
        auto* row_ = new QHBoxLayout;
        row_->setObjectName(layoutName);
        auto* widget = new QLineEdit(this);
        widget->setObjectName(name);
        pasteAsOneLine(widget);
        // The narrow field and the spacer behind it keep the input at the left of its column
        // instead of filling the width.
        widget->setMaximumWidth(80);
        row_->addWidget(widget);
        row_->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(row_, row, 1);
        return widget;
    };
    label(0, "weekStartLabel", "First Day of the Week");
    impl->weekStartCombo = combo(0, "weekStartCombo");
    label(1, "dateLabel", "Date Format");
    impl->dateCombo = combo(1, "dateCombo");
    impl->localCheckbox = check(2, "localCheckbox", "Local Day and Month names");
    impl->hour24Checkbox = check(3, "hour24Checkbox", "24 Hour Clock");
    label(4, "timezoneLabel", "Timezone");
    impl->timezoneCombo = combo(4, "timezoneCombo");
    // The expanding spacers in rows 6 and 10 share the spare height and set the separator fields
    // apart from the settings above and the button below.
    grid->addItem(new QSpacerItem(20, 39, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    label(7, "currencyLabel", "Currency");
    impl->currencyField = field(7, "currencyLayout", "currencyField");
    label(8, "numberLabel", "Number Grouping");
    impl->numberField = field(8, "numberLayout", "numberField");
    label(9, "decimalLabel", "Decimal Point");
    impl->decimalField = field(9, "decimalLayout", "decimalField");
    grid->addItem(new QSpacerItem(20, 39, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("horizontalLayout");
    auto* defaultButton = new QPushButton("Use Default", this);
    // The name is part of the wiring: on_defaultButton_pressed is found through it, so renaming
    // either one alone disconnects the button without a compile error.
    defaultButton->setObjectName("defaultButton");
    buttons->addWidget(defaultButton);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 11, 0, 1, 2);
    // Must come last, because it looks through the children that exist at this moment.
    QMetaObject::connectSlotsByName(this);
}

OVLocaleQt::~OVLocaleQt() = default;

std::ostream& OVLocaleQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLocaleQt", os, indent);
    d.base<OVSettingsFormQt>(*this);
    return os;
}

// Copies a locale into the widgets and leaves the locale as it is. load passes the running one and
// the Use Default button a fresh one, so both show their values by the same rules.
void OVLocaleQt::fill(const OVLocale& locale)
{
    // fill can run more than once on the same form. Without clearing, a second run would leave 14
    // days in the list.
    impl->weekStartCombo->clear();
    // Days are added in order from 0 to 6, so a row's position is the day's number. The selection
    // below and applySettings both depend on this, so the rows must not be sorted or start with
    // another entry.
    for (int i = 0; i < 7; ++i)
        addComboItem(impl->weekStartCombo, i, locale.getDayName(i, false));
    impl->weekStartCombo->setCurrentIndex(locale.getFirstDay());
    impl->dateCombo->clear();
    const auto& formats = OVLocale::dateFormatTable();
    // Here too the row's position is the index into the format table, which applySettings hands
    // back to setDateFormat.
    for (std::size_t i = 0; i < formats.size(); ++i)
        addComboItem(impl->dateCombo, static_cast<int>(i), formats[i].m_display);
    impl->dateCombo->setCurrentIndex(locale.getDateFormatIndex());
    // Zones are selected by their code and not by row, since acceptedZones leaves some out and
    // positions no longer say which zone is meant.
    fillCombo(impl->timezoneCombo, acceptedZones(locale), locale.getTimeZone());
    impl->hour24Checkbox->setChecked(locale.is24HourClock());
    // The box asks for local names while the locale stores the opposite, so the value is turned
    // round here and back again in applySettings.
    impl->localCheckbox->setChecked(!locale.isDefaultLocale());
    impl->currencyField->setText(toQString(locale.getCurrency()));
    impl->decimalField->setText(toQString(locale.getDecimal()));
    impl->numberField->setText(toQString(locale.getGroupSep()));
}

int OVLocaleQt::load()
{
    fill(OVLocale::instance());
    return OVErrC_ok;
}

// Writes the widgets' values into the running locale and then saves it. The setters come first
// because save is called on that same object, so the new values are already in force when a
// failure to save is reported.
int OVLocaleQt::applySettings()
{
    // This has to be a reference; changes to a copy would not reach the rest of the program.
    OVLocale& locale = OVLocale::instance();
    try {
        // The row is the day's number, 0 to 6, as fill added them.
        locale.setFirstDay(impl->weekStartCombo->currentIndex());
        locale.setDateFormat(impl->dateCombo->currentIndex());
        locale.set24HourClock(impl->hour24Checkbox->isChecked());
        locale.setDefaultLocale(!impl->localCheckbox->isChecked());
        // Reads the code stored with the entry, to match how fillCombo selected it.
        locale.setTimeZone(currentComboId(impl->timezoneCombo));
        // toStdString produces UTF-8, so a currency sign outside ASCII may take several bytes.
        locale.setCurrency(impl->currencyField->text().toStdString());
        locale.setDecimal(impl->decimalField->text().toStdString());
        locale.setGroupSep(impl->numberField->text().toStdString());
        OV_CHECK(locale.save());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Changes the form only, so the user can still look the values over or alter them before
// applySettings puts them in force.
void OVLocaleQt::on_defaultButton_pressed()
{
    // A fresh locale holds the system's conventions; the running one is
    // left alone until OK.
    const OVLocale defaults;
    // The zone list is rebuilt around the default's zone. A zone that was listed only because the
    // running locale held it is no longer offered afterwards.
    fill(defaults);
}

} // namespace Omvari
