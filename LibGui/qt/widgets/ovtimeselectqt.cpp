// The time-of-day field.
#include "LibGui/qt/widgets/ovtimeselectqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateparser.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QHBoxLayout>
#include <QLabel>

#include <vector>

namespace Omvari {

namespace {

constexpr int ownZone = 90001;

OVLineEditQt* newField(QWidget* parent, const char* name)
{
    auto* field = new OVLineEditQt(parent);
    field->setObjectName(name);
    field->setMinimumWidth(40);
    field->setMaximumWidth(50);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMaxLength(2);
    return field;
}

QLabel* newSeparator(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void showText(QLineEdit* field, const OVDate& value, const char* code)
{
    const std::string text = value.format(code);
    const bool blocked = field->blockSignals(true);
    field->setText(toQString(text));
    field->blockSignals(blocked);
}

// A field is complete when it can take no further digit.
bool isComplete(const QString& text, int firstDigitLimit)
{
    return text.size() >= 2 || (text.size() == 1 && text.toInt() >= firstDigitLimit);
}

} // namespace

struct OVTimeSelectQt::Impl
{
    OVLineEditQt* hoursField = nullptr;
    QLabel* hoursSeparator = nullptr;
    OVLineEditQt* minutesField = nullptr;
    QLabel* minutesSeparator = nullptr;
    OVLineEditQt* secondsField = nullptr;
    QLabel* secondsSeparator = nullptr;
    OVComboBoxQt* ampmCombo = nullptr;
    bool m_showSeconds = false; // the seconds field is shown and read
    bool m_24Hour = false; // hours 00-23 without the AM/PM box
    OVDate m_timeValue; // the value whose time of day the fields show
    bool m_textMode = false; // one read-only text instead of fields
    // What the fields wrote as updateFields filled them: while they still do, the value is
    // given back whole, with the seconds no field shows.
    std::string m_shownTime;

    // The time the fields write, as far as field (the hours, minutes or seconds) and with the
    // AM/PM box's choice: "25:09 PM"; a field left out reads as "00".
    std::string writtenTime(const OVLineEditQt* field) const;
    // The time all the shown fields write.
    std::string wholeTime() const;
    // Reads the fields into m_timeValue when they write a time of day; else m_timeValue stays
    // as it was, refused is the first field at fault and reason says why.
    bool take(OVLineEditQt*& refused, std::string& reason);
};

std::string OVTimeSelectQt::Impl::writtenTime(const OVLineEditQt* field) const
{
    const auto text = [](const OVLineEditQt* f) { return f->text().toUtf8().toStdString(); };
    std::string written = text(hoursField) + ":";
    written += field == hoursField ? "00" : text(minutesField);
    if (field == secondsField)
        written += ":" + text(secondsField);
    if (!m_24Hour)
        written += " " + ampmCombo->currentText().toUtf8().toStdString();
    return written;
}

std::string OVTimeSelectQt::Impl::wholeTime() const
{
    return writtenTime(m_showSeconds ? secondsField : minutesField);
}

bool OVTimeSelectQt::Impl::take(OVLineEditQt*& refused, std::string& reason)
{
    if (wholeTime() == m_shownTime)
        return true;
    if (hoursField->text().isEmpty()) {
        m_timeValue.setInfinite();
        return true;
    }
    // Field by field, so that a refusal points at the field that holds the fault.
    std::vector<OVLineEditQt*> fields = { hoursField, minutesField };
    if (m_showSeconds)
        fields.push_back(secondsField);
    int seconds = 0;
    for (OVLineEditQt* field : fields) {
        if (!parseTypedTimeOfDay(writtenTime(field), seconds, reason)) {
            refused = field;
            return false;
        }
    }
    // A value with no day yet (the field was cleared) takes today's.
    const OVDate base = m_timeValue.isValid() ? m_timeValue : OVDate::now();
    OVDateDetails details(base, ownZone);
    details.m_hour = seconds / 3600;
    details.m_minute = seconds / 60 % 60;
    details.m_second = seconds % 60;
    m_timeValue = details.toDate(ownZone);
    return true;
}

OVTimeSelectQt::OVTimeSelectQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVTimeSelectQt");
    resize(212, 27);
    setWindowTitle("Form");
    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    impl->hoursField = newField(this, "hoursField");
    impl->hoursSeparator = newSeparator(this, "hoursSeparator", ":");
    impl->minutesField = newField(this, "minutesField");
    impl->minutesSeparator = newSeparator(this, "minutesSeparator", ":");
    impl->secondsField = newField(this, "secondsField");
    impl->secondsSeparator = newSeparator(this, "secondsSeparator", "");
    impl->ampmCombo = new OVComboBoxQt(this);
    impl->ampmCombo->setObjectName("ampmCombo");
    impl->ampmCombo->setMinimumWidth(60);
    impl->ampmCombo->setMaximumWidth(70);
    impl->ampmCombo->setFocusPolicy(Qt::StrongFocus);
    impl->ampmCombo->addItem("AM");
    impl->ampmCombo->addItem("PM");
    for (QWidget* widget : std::initializer_list<QWidget*> { impl->hoursField, impl->hoursSeparator,
             impl->minutesField, impl->minutesSeparator, impl->secondsField, impl->secondsSeparator,
             impl->ampmCombo })
        row->addWidget(widget);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QMetaObject::connectSlotsByName(this);
    impl->m_timeValue = OVDate::now();
    for (OVLineEditQt* field : { impl->hoursField, impl->minutesField, impl->secondsField })
        field->setSelectOnFocus(true);
}

OVTimeSelectQt::~OVTimeSelectQt() = default;

std::ostream& OVTimeSelectQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTimeSelectQt", os, indent);
    return os;
}

int OVTimeSelectQt::setTime(const OVDate& date)
{
    impl->m_timeValue = date;
    return updateFields();
}

OVDate OVTimeSelectQt::getTime() const
{
    return impl->m_timeValue;
}

int OVTimeSelectQt::updateFields()
{
    for (OVLineEditQt* field : { impl->hoursField, impl->minutesField, impl->secondsField })
        field->setPopupMenu(false);
    const OVDate& value = impl->m_timeValue;
    if (impl->m_textMode) {
        impl->hoursField->setReadOnlyStyle(true);
        impl->hoursField->show();
        impl->hoursField->setMaxLength(100);
        impl->hoursField->setMaximumWidth(300);
        showText(impl->hoursField, value, "%t");
        for (QWidget* widget : std::initializer_list<QWidget*> { impl->hoursSeparator,
                 impl->minutesField, impl->minutesSeparator, impl->secondsField,
                 impl->secondsSeparator, impl->ampmCombo })
            widget->hide();
        return OVErrC_ok;
    }
    impl->hoursField->setReadOnlyStyle(false);
    impl->hoursField->setMaxLength(2);
    impl->hoursField->setMaximumWidth(50);
    impl->minutesField->show();
    impl->hoursSeparator->show();
    if (impl->m_24Hour) {
        impl->secondsSeparator->hide();
        impl->ampmCombo->hide();
        showText(impl->hoursField, value, "%H");
    } else {
        impl->secondsSeparator->show();
        impl->ampmCombo->show();
        const bool blocked = impl->ampmCombo->blockSignals(true);
        impl->ampmCombo->setCurrentText(QString::fromStdString(value.format("%p")));
        impl->ampmCombo->blockSignals(blocked);
        showText(impl->hoursField, value, "%I");
    }
    impl->minutesSeparator->setVisible(impl->m_showSeconds);
    impl->secondsField->setVisible(impl->m_showSeconds);
    if (impl->m_showSeconds)
        showText(impl->secondsField, value, "%S");
    showText(impl->minutesField, value, "%M");
    impl->m_shownTime = impl->wholeTime();
    return OVErrC_ok;
}

int OVTimeSelectQt::readFields()
{
    OVLineEditQt* refused = nullptr;
    std::string reason;
    if (impl->take(refused, reason))
        return OVErrC_ok;
    refused->setFocus(Qt::OtherFocusReason);
    refused->selectAll();
    // A long paste is quoted by its head, so that the reason still reads in a line or two.
    return raiseUserError(OVErrC_InvalidValue, OV_HERE, "The time \"%s\" is refused: %s.",
        refusedValueText(impl->wholeTime()).c_str(), reason.c_str());
}

OVLineEditQt* OVTimeSelectQt::hoursField() const
{
    return impl->hoursField;
}

OVLineEditQt* OVTimeSelectQt::minutesField() const
{
    return impl->minutesField;
}

OVLineEditQt* OVTimeSelectQt::secondsField() const
{
    return impl->secondsField;
}

OVComboBoxQt* OVTimeSelectQt::ampmCombo() const
{
    return impl->ampmCombo;
}

namespace {

void focusField(QLineEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

} // namespace

void OVTimeSelectQt::takeTyped()
{
    // While the user types, a text that is no time yet keeps the value; OK reads the fields
    // again and refuses it with its reason.
    OVLineEditQt* refused = nullptr;
    std::string reason;
    impl->take(refused, reason);
}

void OVTimeSelectQt::on_hoursField_textChanged(const QString& text)
{
    const bool complete = isComplete(text, 3);
    takeTyped();
    if (complete)
        focusField(impl->minutesField);
}

void OVTimeSelectQt::on_minutesField_textChanged(const QString& text)
{
    const bool complete = isComplete(text, 6);
    takeTyped();
    if (!complete)
        return;
    if (impl->m_showSeconds)
        focusField(impl->secondsField);
    else if (impl->m_24Hour)
        return;
    else if (isTouchMode())
        impl->minutesField->clearFocus();
    else
        impl->ampmCombo->setFocus(Qt::OtherFocusReason);
}

void OVTimeSelectQt::on_secondsField_textChanged(const QString& text)
{
    const bool complete = isComplete(text, 6);
    takeTyped();
    if (!complete || impl->m_24Hour)
        return;
    if (isTouchMode())
        impl->secondsField->clearFocus();
    else
        impl->ampmCombo->setFocus(Qt::OtherFocusReason);
}

void OVTimeSelectQt::on_ampmCombo_currentIndexChanged(int)
{
    takeTyped();
}

} // namespace Omvari
