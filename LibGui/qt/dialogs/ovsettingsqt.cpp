// The Preferences dialog.
#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovformqt.h"

#include <QGridLayout>
#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Omvari {

namespace {

// Runs a dialog of single settings and extra pages and stores them when the user presses OK.
// Callers first add rows and pages, then call showSettings(); load() turns the rows into form
// items and loads the pages. Edits come back through form_modified(), which finds the row by its
// label and marks it as edited. On OK, rowValue() converts each edited row to its stored form
// before it goes to OVParam, and then the pages apply their own edits. The row vector is the
// shared state, and its order has to match that of the form items.
bool isIconPath(const std::string& text)
{
    return !text.empty() && text[0] == ':' && text.find(".png") != std::string::npos;
}

// The maker's destructor clears this pointer, so addNotifyPage() finds null and not a destroyed
// object.
OVNotifyPageMakerQt* s_notifyPageMaker = nullptr;

} // namespace

// A parent that is not a widget makes the cast give null, so the page starts without a widget
// parent; m_parentWidget still keeps the object that was passed.
OVSettingsFormQt::OVSettingsFormQt(QObject* parent)
    : OVDialogQt(qobject_cast<QWidget*>(parent))
    , m_parentWidget(parent)
{
}

OVSettingsFormQt::~OVSettingsFormQt() = default;

std::ostream& OVSettingsFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSettingsFormQt", os, indent);
    return os;
}

int OVSettingsFormQt::applySettings()
{
    return OVErrC_ok;
}

// Hides QWidget::parentWidget(), which is not virtual: called through a QWidget pointer, the same
// name gives the current Qt parent instead of the one from construction.
QObject* OVSettingsFormQt::parentWidget() const
{
    return m_parentWidget;
}

// Clears the pointer only if it is this maker's own. When a newer maker has been installed,
// destroying the older one must leave the newer in place.
OVNotifyPageMakerQt::~OVNotifyPageMakerQt()
{
    if (s_notifyPageMaker == this)
        s_notifyPageMaker = nullptr;
}

OVNotifyPageMakerQt* OVNotifyPageMakerQt::instance()
{
    return s_notifyPageMaker;
}

void OVNotifyPageMakerQt::install(OVNotifyPageMakerQt* maker)
{
    s_notifyPageMaker = maker;
}

namespace {

// The value starts as the stored text and is replaced by the form's text on an edit. addSetting()
// fills the first four members by position, so a new member belongs after type.
struct SettingRow
{
    std::string name; // tag of the "System" sub-value
    std::string label; // label of its form item; the key of its edits
    std::string value; // the value as text
    int type; // row type
    bool edited = false; // the value came from the form
    int lowest = INT_MIN; // the least value an integer row takes
    int highest = INT_MAX; // the greatest value an integer row takes
};

// Both buildParamPage() and rowValue() switch on these, so the field shown and the way its text is
// read stay in step.
constexpr int dateRow = 5;
constexpr int durationRow = 6;

// The field shows an integer with the locale's grouping and is read as typed numbers are;
// stored it must be plain digits, or the next read stops at the separator, and within the
// row's range, or a reader takes another number for it.
int integerValue(const SettingRow& row, std::string& value)
{
    const std::string label = fieldLabel(row.label);
    const std::string shown = refusedValueText(row.value);
    double number = 0;
    std::string why;
    // Reading into a double keeps fractions and large numbers visible, so they can be refused.
    // 12.5 differs from its truncated 12 and fails here, and so does a NaN, which is unequal even
    // to itself.
    if (!OVLocale::instance().readTypedNumber(row.value, number, &why)
        || number != std::trunc(number))
        return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s is not a whole number: \"%s\"%s",
            label.c_str(), shown.c_str(), why.empty() ? "" : (": " + why).c_str());
    // Must come before the cast to int, which is undefined for a value that does not fit.
    // 3000000000 is whole but above the default highest of 2147483647, so it is refused here.
    if (number < row.lowest || number > row.highest)
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "%s must be a whole number from %d to %d: \"%s\"", label.c_str(), row.lowest,
            row.highest, shown.c_str());
    value = std::to_string(static_cast<int>(number));
    return OVErrC_ok;
}

// A typed date is stored year first, so that it reads as the same day under every Date Format.
int dateValue(const SettingRow& row, std::string& value)
{
    std::string why;
    const OVDate date = OVDate::readTyped(row.value, nullptr, nullptr, &why);
    // Null and infinite are different results: a null date is a text that could not be read and is
    // refused, while an infinite one is accepted and stored as an empty text.
    if (date.isNull())
        return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s",
            refusalText(fieldLabel(row.label), row.value, "date", why).c_str());
    value = date.isInfinite() ? std::string() : formatDate(date, storedDateTimeFormat);
    return OVErrC_ok;
}

// A blank text is no length, as in a date's empty field: stored empty.  A length is stored in
// the kept form, so that it reads the same under every locale.
int durationValue(const SettingRow& row, std::string& value)
{
    std::string why;
    // rowValue() has already put the typed text into value; without this a blank entry would be
    // stored as its spaces.
    value.clear();
    OVDuration length;
    if (!OVDuration::readTyped(row.value, length, &why))
        return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s",
            refusalText(fieldLabel(row.label), row.value, "duration", why).c_str());
    if (row.value.find_first_not_of(" \t") != std::string::npos)
        value = length.toText(false);
    return OVErrC_ok;
}

} // namespace

struct OVSettingsQt::Impl
{
    QTabWidget* tabWidget = nullptr;
    QWidget* settingsTab = nullptr;
    OVFormQt* form = nullptr;
    OVButtonBoxQt* buttonBox = nullptr;
    OVButtonBoxQt* touchBox = nullptr;
    std::vector<SettingRow> m_rows; // the first tab's settings, in order
    std::vector<OVSettingsFormQt*> m_form; // the pages; the tab widget owns them
    std::string m_helpPage; // shown by help_pressed; never set
};

OVSettingsQt::OVSettingsQt(QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVSettingsQt");
    resize(320, 430);
    setStyleSheet("QDialog\n{\nbackground: white\n}");
    setWindowTitle("Preferences");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout", -1);
    impl->touchBox = shell.touchBar;
    shell.column->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    impl->tabWidget = new QTabWidget(this);
    impl->tabWidget->setObjectName("tabWidget");
    impl->tabWidget->setIconSize(QSize(24, 24));
    impl->tabWidget->setDocumentMode(false);
    // Qt hides the tab bar while there are fewer than two tabs, so a dialog with rows alone shows
    // no tabs.
    impl->tabWidget->setTabBarAutoHide(true);
    // Created without a parent; addTab() below hands it to the tab widget.
    impl->settingsTab = new QWidget;
    impl->settingsTab->setObjectName("settingsTab");
    impl->settingsTab->setStyleSheet("QWidget\n{\nbackground: white\n}");
    auto* grid = new QGridLayout(impl->settingsTab);
    grid->setObjectName("gridLayout_2");
    impl->form = new OVFormQt(impl->settingsTab);
    impl->form->setObjectName("form");
    grid->addWidget(impl->form, 0, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    impl->tabWidget->addTab(impl->settingsTab, QString());
    shell.column->addWidget(impl->tabWidget);
    impl->buttonBox = shell.addBottomBar();
    impl->tabWidget->setCurrentIndex(0);
    // Passes false because finishSetup() follows here, once the signals and buttons are in place.
    initDialog(false);
    finishSetup();
}

OVSettingsQt::~OVSettingsQt() = default;

void OVSettingsQt::initDialog(bool finish)
{
    if (finish)
        finishSetup();
    impl->m_helpPage.clear();
    // This connection is what carries edits into the rows. Without it each row would stay unedited
    // and OK would write the old texts back.
    connect(impl->form, &OVFormQt::value_changed, this, &OVSettingsQt::form_modified);
    impl->buttonBox->setTouchBox(impl->touchBox);
    impl->buttonBox->addOkCancel(SLOT(ok_pressed()), SLOT(cancel_pressed()), this);
    impl->buttonBox->addHelpButton(
        this, "settings.html", "This dialog lets you edit the settings for the application.");
    // Index 0 is the settings tab, as the constructor has added no other yet; its title is empty,
    // so the icon is its only mark.
    impl->tabWidget->setTabIcon(0, QIcon(toQString(OVApplication::instance()->logo())));
}

std::ostream& OVSettingsQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSettingsQt", os, indent);
    for (std::size_t i = 0; i < impl->m_form.size(); ++i)
        d.addObject("m_form", *impl->m_form[i], static_cast<int>(i));
    d.base<OVDialogQt>(*this);
    return os;
}

int OVSettingsQt::load()
{
    return buildParamPage();
}

// Reads the stored value now, not in load(); this is the text an unedited row writes back on OK.
// The row starts unedited and with the full int range.
void OVSettingsQt::addSetting(const std::string& name, const std::string& label, int type)
{
    impl->m_rows.push_back({ name, label, OVParam::instance()->systemValue(name), type });
}

void OVSettingsQt::addIntegerSetting(
    const std::string& name, const std::string& label, int lowest, int highest)
{
    // Has to come first, since back() below is the row it appends.
    addSetting(name, label, integerRow);
    impl->m_rows.back().lowest = lowest;
    impl->m_rows.back().highest = highest;
}

int OVSettingsQt::addPage(OVSettingsFormQt* page, const std::string& text)
{
    if (!page)
        return raiseInternalError(
            OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: nentry != nullptr");
    // The order of m_form is the order in which pages are loaded and later applied.
    impl->m_form.push_back(page);
    if (isIconPath(text))
        impl->tabWidget->addTab(page, QIcon(toQString(text)), QString());
    else
        impl->tabWidget->addTab(page, toQString(text));
    return OVErrC_ok;
}

int OVSettingsQt::addNotifyPage(OVNotifyList* list)
{
    OVNotifyPageMakerQt* maker = OVNotifyPageMakerQt::instance();
    if (!maker)
        return raiseWarning(
            OVErrC_InvalidState, OV_HERE, "%s", "The notification settings are not available.");
    OVSettingsFormQt* page = nullptr;
    OV_CHECK(maker->makePage(this, list, page));
    // A maker that reports success but leaves page null is caught by the null test in addPage().
    OV_CHECK(addPage(page, ":/LibGui/images/32/Warning.png"));
    return OVErrC_ok;
}

int OVSettingsQt::showSettings(int columns)
{
    // Set before the dialog is shown, because load() lays the items out.
    impl->form->setColumns(columns);
    const int status = showDialog(this);
    if (isError(status))
        return OV_TRACE();
    return status;
}

int OVSettingsQt::buildParamPage()
{
    OVFormQt* form = impl->form;
    // Keeps a reload from adding the items twice: with five rows and five items the loop is
    // skipped and the existing items stay.
    if (form->itemCount() != static_cast<int>(impl->m_rows.size())) {
        for (const SettingRow& row : impl->m_rows) {
            auto* item = new OVFormItemQt;
            switch (row.type) {
            case 0:
            case 1:
            case 8:
                item->setText(row.label, row.value);
                break;
            case 2:
                item->setBool(row.label, textToBool(row.value, false));
                break;
            case integerRow:
                item->setInt(row.label, textToInt(row.value, 0), "%d");
                break;
            case 4:
                // atof gives 0 for a text that is no number, so such a text shows as off, as "0.0"
                // does, while "0.5" shows as on.
                item->setBool(row.label, std::atof(row.value.c_str()) != 0);
                break;
            case dateRow:
                // Only the item gets the display form. The row keeps its stored text, so showing a
                // date does not change what is written back.
                item->setDate(row.label, OVDate::fromText(row.value).format(""));
                break;
            case durationRow:
                item->setDuration(row.label, OVDuration::fromText(row.value));
                break;
            case 7:
                item->setFile(row.label, row.value, true, "", "");
                break;
            default:
                delete item;
                item = nullptr;
                break;
            }
            if (item)
                form->addItem(item);
        }
    }
    OV_CHECK(form->layoutItems());
    // Without rows the first tab would be empty. On a reload it is already gone and indexOf()
    // gives -1. removeTab() does not delete the widget, so the form stays usable.
    if (impl->m_rows.empty()) {
        const int index = impl->tabWidget->indexOf(impl->settingsTab);
        if (index >= 0)
            impl->tabWidget->removeTab(index);
    }
    for (OVSettingsFormQt* page : impl->m_form)
        OV_CHECK(page->load());
    return OVErrC_ok;
}

OVFormQt* OVSettingsQt::form() const
{
    return impl->form;
}

QTabWidget* OVSettingsQt::tabWidget() const
{
    return impl->tabWidget;
}

// The label is the only link from a form item to its row, so labels must be distinct. Typing the
// old text again still marks the row as edited, and OK then reads it by its kind.
void OVSettingsQt::form_modified(const QString& tag, const QString& value)
{
    const std::string label = tag.toStdString();
    for (SettingRow& row : impl->m_rows) {
        if (row.label == label) {
            row.value = value.toStdString();
            row.edited = true;
        }
    }
}

// The index must be a valid row; it is not checked. Text, bool and file rows have no conversion
// and keep the text copied here. On a failing status value is not meant for storing.
int OVSettingsQt::rowValue(int index, std::string& value) const
{
    const SettingRow& row = impl->m_rows[static_cast<std::size_t>(index)];
    value = row.value;
    // A row the user did not edit writes its stored text back as it was; an edited one is read
    // exactly by its kind, or refused.
    if (!row.edited)
        return OVErrC_ok;
    switch (row.type) {
    case integerRow:
        return integerValue(row, value);
    case dateRow:
        return dateValue(row, value);
    case durationRow:
        return durationValue(row, value);
    default:
        return OVErrC_ok;
    }
}

// The tab is switched first, so that the field is on view when it gets the focus. The row index
// doubles as the item index, which relies on the form holding one item per row in row order; a
// page passes -1 and gets no focus change.
void OVSettingsQt::showRefused(QWidget* page, int row)
{
    impl->tabWidget->setCurrentWidget(page);
    if (OVFormItemQt* item = row >= 0 ? impl->form->item(row) : nullptr)
        item->setFieldFocus();
}

// Rows are stored one at a time as the loop reaches them. If the third is refused, the first two
// are already stored, and the next OK writes them again.
void OVSettingsQt::ok_pressed()
{
    // Each failure is traced here; a fatal one ends the loop and the rest is
    // still written, any other stops at once with the dialog open on the tab,
    // and the field, that refused.
    const auto failed = [this](int status, QWidget* page, int row) {
        if (!isError(status))
            return false;
        OV_TRACE();
        if (isFatalError(status)) {
            exitOnFatal(-1);
            return false;
        }
        showRefused(page, row);
        endSlot(status);
        return true;
    };
    for (int i = 0; i < static_cast<int>(impl->m_rows.size()); ++i) {
        std::string value;
        int status = rowValue(i, value);
        // A value that could not be read never reaches OVParam; the status from rowValue() goes
        // straight to the failure handling.
        if (!isError(status))
            status = OVParam::instance()->setSystemValue(
                impl->m_rows[static_cast<std::size_t>(i)].name, value);
        if (failed(status, impl->settingsTab, i))
            return;
    }
    for (OVSettingsFormQt* page : impl->m_form) {
        int status = OVErrC_ok;
        // A page may report failure by status or by throwing OVErrDetails. Taking the pending
        // status here lets both go through the same handling, so the dialog can stay open on that
        // page.
        try {
            status = page->applySettings();
        } catch (const OVErrDetails&) {
            status = OVError::instance()->pendingStatus();
        }
        if (failed(status, page, -1))
            return;
    }
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// Row edits live only in m_rows until OK, so closing without a write is enough to drop them.
void OVSettingsQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

void OVSettingsQt::help_pressed()
{
    if (impl->m_helpPage.empty())
        return;
    OV_SLOT({ return OVHelp::instance()->showHelp(impl->m_helpPage, this); });
}

} // namespace Omvari
