// The compound date field and the widget container.
#include "LibGui/qt/widgets/ovdateselectqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Keeps one date in three text fields with a calendar button, and runs the OK and Cancel steps of
// a dialog. The value in Impl and the texts of the fields are two copies: updateFields writes the
// value into the fields, and readFields rebuilds the value from them after an edit, before
// changed() goes out. Two flags decide what the fields mean, since the first can hold the day, the
// month or the whole date as text. In the container, a button's step yields a status, and finish
// decides from it whether the dialog closes.
constexpr int ownZone = 90001;

OVLineEditQt* newField(QWidget* parent, QHBoxLayout* row, const char* name, int width)
{
    auto* field = new OVLineEditQt(parent);
    field->setObjectName(name);
    field->setMaximumWidth(width);
    // Only a hint for on-screen keyboards: letters can still be typed, and readFields then gets 0
    // from toInt.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(field);
    return field;
}

QLabel* newSeparator(QWidget* parent, QHBoxLayout* row, const char* name)
{
    auto* label = new QLabel("/", parent);
    label->setObjectName(name);
    row->addWidget(label);
    return label;
}

void showText(QLineEdit* field, const OVDate& value, const char* code)
{
    const std::string text = value.isValid() ? value.format(code) : std::string();
    // Without the block, setText would fire the textChanged slots, which read half-filled fields
    // back into the value and move the focus. The earlier block state is put back, so a caller's
    // own block survives.
    const bool blocked = field->blockSignals(true);
    field->setText(toQString(text));
    field->blockSignals(blocked);
}

// A field is complete when it can take no further digit: "4" for a day,
// "2" for a month.
bool isComplete(const QString& text, bool holdsMonth)
{
    // A day of "3" waits, since 30 and 31 are possible, and so does a month of "1". A "0" waits
    // too, leaving room for "07". Two characters count as complete whatever they say.
    return text.size() >= 2 || (text.size() == 1 && text.toInt() >= (holdsMonth ? 2 : 4));
}

void focusField(QLineEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the next digit typed replaces it instead of being added to it.
    field->selectAll();
}

} // namespace

struct OVDateSelectQt::Impl
{
    OVLineEditQt* dayField = nullptr;
    QLabel* firstSeparator = nullptr;
    OVLineEditQt* monthField = nullptr;
    QLabel* secondSeparator = nullptr;
    OVLineEditQt* yearField = nullptr;
    QPushButton* expandButton = nullptr;
    OVDate m_dateValue; // the value shown
    bool m_textMode = false; // the date shown as one text
    // Set from the locale at construction. The names dayField and monthField then no longer tell
    // the content: they stand for the first and the second field.
    bool m_monthFirst = false; // the first field holds the month
};

OVDateSelectQt::OVDateSelectQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("OVDateSelectQt");
    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    impl->dayField = newField(this, row, "dayField", 30);
    impl->firstSeparator = newSeparator(this, row, "firstSeparator");
    impl->monthField = newField(this, row, "monthField", 30);
    impl->secondSeparator = newSeparator(this, row, "secondSeparator");
    impl->yearField = newField(this, row, "yearField", 50);
    impl->yearField->setMaxLength(4);
    impl->monthField->setMaxLength(2);
    impl->expandButton = new QPushButton(this);
    impl->expandButton->setObjectName("expandButton");
    impl->expandButton->setIcon(QIcon(":/LibGui/images/32/Expand.png"));
    impl->expandButton->setToolTip("Choose the date on a calendar.");
    impl->expandButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(impl->expandButton);
    row->addStretch(1);
    // Connects the on_<name>_<signal> slots by the object names of the children, so the fields and
    // the button must exist and be named by now. Renaming one silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);
    impl->m_monthFirst = OVLocale::instance().isUSDate();
    for (OVLineEditQt* field : { impl->dayField, impl->monthField, impl->yearField })
        field->setSelectOnFocus(true);
}

OVDateSelectQt::~OVDateSelectQt() = default;

std::ostream& OVDateSelectQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateSelectQt", os, indent);
    d.add("m_textMode", impl->m_textMode);
    d.add("m_monthFirst", impl->m_monthFirst);
    return os;
}

void OVDateSelectQt::setDate(const OVDate& date)
{
    impl->m_dateValue = date;
    updateFields();
}

OVDate OVDateSelectQt::getDate() const
{
    return impl->m_dateValue;
}

// Stores the order only. readFields goes by it at once, but the texts stay where they are until
// updateFields, so call that next.
void OVDateSelectQt::setMonthFirst(bool on)
{
    impl->m_monthFirst = on;
}

// Takes effect on the widgets at the next updateFields.
void OVDateSelectQt::setTextMode(bool on)
{
    impl->m_textMode = on;
}

int OVDateSelectQt::updateFields()
{
    for (OVLineEditQt* field : { impl->dayField, impl->monthField, impl->yearField })
        field->setPopupMenu(false);
    const OVDate& value = impl->m_dateValue;
    // The first field doubles as the display of the whole date, so it gets room for a long text
    // and the other widgets are hidden.
    if (impl->m_textMode) {
        impl->dayField->setPlaceholderText(QString());
        impl->dayField->setReadOnlyStyle(true);
        impl->dayField->show();
        impl->dayField->setMaxLength(100);
        impl->dayField->setMaximumWidth(300);
        showText(impl->dayField, value, "%D");
        for (QWidget* widget : std::initializer_list<QWidget*> { impl->firstSeparator,
                 impl->secondSeparator, impl->monthField, impl->yearField, impl->expandButton })
            widget->hide();
        return OVErrC_ok;
    }
    // Takes back what text mode changed on the first field: style, length and width.
    impl->dayField->setReadOnlyStyle(false);
    impl->dayField->setMaxLength(2);
    impl->dayField->setMaximumWidth(30);
    for (QWidget* widget : std::initializer_list<QWidget*> { impl->firstSeparator,
             impl->secondSeparator, impl->monthField, impl->yearField, impl->expandButton })
        widget->show();
    const bool monthFirst = impl->m_monthFirst;
    showText(impl->dayField, value, monthFirst ? "%m" : "%d");
    showText(impl->monthField, value, monthFirst ? "%d" : "%m");
    showText(impl->yearField, value, "%Y");
    // An invalid value leaves the three texts empty, so the placeholders show and tell the order
    // of the fields.
    if (!value.isValid()) {
        impl->dayField->setPlaceholderText(monthFirst ? "MM" : "DD");
        impl->monthField->setPlaceholderText(monthFirst ? "DD" : "MM");
        impl->yearField->setPlaceholderText("YYYY");
    }
    return OVErrC_ok;
}

int OVDateSelectQt::readFields()
{
    // Undoes the swap of updateFields: with the month first, the first field is read as the month
    // and the second as the day.
    OVLineEditQt* monthField = impl->m_monthFirst ? impl->dayField : impl->monthField;
    OVLineEditQt* dayField = impl->m_monthFirst ? impl->monthField : impl->dayField;
    OVDateDetails details;
    details.m_hour = 12;
    details.m_minute = 0;
    details.m_second = 0;
    details.m_year = impl->yearField->text().toInt();
    // Month and day count from 0 in the details: "3" and "15" become 2 and 14. An empty field
    // reads as 0 and so becomes -1, which goes to toDate without a check here.
    details.m_month = monthField->text().toInt() - 1;
    details.m_dayMonth = dayField->text().toInt() - 1;
    impl->m_dateValue = details.toDate(ownZone);
    return OVErrC_ok;
}

OVLineEditQt* OVDateSelectQt::dayField() const
{
    return impl->dayField;
}

// The second field, which holds the day when the month comes first.
OVLineEditQt* OVDateSelectQt::monthField() const
{
    return impl->monthField;
}

OVLineEditQt* OVDateSelectQt::yearField() const
{
    return impl->yearField;
}

QPushButton* OVDateSelectQt::expandButton() const
{
    return impl->expandButton;
}

void OVDateSelectQt::on_dayField_textChanged(const QString& text)
{
    const bool complete = isComplete(text, impl->m_monthFirst);
    // The value is rebuilt before changed() is emitted, so that a receiver calling getDate gets
    // the new date.
    readFields();
    if (complete)
        focusField(impl->monthField);
    emit changed();
}

void OVDateSelectQt::on_monthField_textChanged(const QString& text)
{
    // The second field holds the month exactly when the first does not, hence the negated flag.
    const bool complete = isComplete(text, !impl->m_monthFirst);
    readFields();
    if (complete)
        focusField(impl->yearField);
    emit changed();
}

void OVDateSelectQt::on_yearField_textChanged(const QString&)
{
    readFields();
    emit changed();
}

void OVDateSelectQt::on_expandButton_pressed()
{
    // A cancelled picker gives the old value back, so the fields are rewritten and changed() is
    // emitted in that case too.
    impl->m_dateValue = OVDateTimeSelectQt::chooseDate(false, impl->m_dateValue, nullptr);
    updateFields();
    emit changed();
}

OVWidgetContainerQt::OVWidgetContainerQt(QWidget* parent)
    : OVDialogQt(parent)
{
    setObjectName("OVWidgetContainerQt");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto* bar = new OVButtonBoxQt(this);
    bar->setObjectName("buttonBox");
    column->addWidget(bar);
    bar->addOkCancel(
        this, &OVWidgetContainerQt::ok_pressed, this, &OVWidgetContainerQt::cancel_pressed);
    finishSetup();
}

OVWidgetContainerQt::~OVWidgetContainerQt() = default;

// An error that is not fatal ends the slot here and leaves the dialog open. After a fatal one
// control goes on past exitOnFatal to the close, as it does after success.
void OVWidgetContainerQt::finish(int status, int result)
{
    if (isError(status)) {
        OV_TRACE();
        if (!isFatalError(status)) {
            endSlot(status);
            return;
        }
        exitOnFatal(-1);
    }
    OV_SLOT({ return closeDialog(result, false); });
}

void OVWidgetContainerQt::ok_pressed()
{
    int status = OVErrC_ok;
    try {
        // An exception is turned into the pending status, because it must not travel out of a slot
        // into Qt's event loop.
        status = apply(true);
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
    }
    finish(status, OVErrC_ok);
}

void OVWidgetContainerQt::cancel_pressed()
{
    int status = OVErrC_ok;
    try {
        status = validate();
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
    }
    finish(status, OVErrC_okCancel);
}

// Closes with the given result at once, with neither apply nor validate.
void OVWidgetContainerQt::container_closed(int result)
{
    OV_SLOT({ return closeDialog(result, false); });
}

} // namespace Omvari
