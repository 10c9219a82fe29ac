// Reading the date fields of the planner's forms.
#include "AppOmvariDiary/qt/editor/datefieldqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovheldfieldqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

namespace Omvari {

int readDateField(
    const OVLineEditQt* field, const std::string& name, bool required, OVDate& out, int zone)
{
    const std::string text = field->text().toUtf8().toStdString();
    if (text.empty()) {
        if (required)
            return raiseUserError(OVErrC_Error, OV_HERE, "The %s is empty.", name.c_str());
        out = OVDate::infinite();
        return OVErrC_ok;
    }
    std::string reason;
    out = OVDate::readTyped(text, nullptr, nullptr, &reason, zone);
    if (!out.isNull())
        return OVErrC_ok;
    // A long paste is quoted by its head, so that the reason still reads in a line or two.
    const std::string shown = refusedValueText(text);
    if (!reason.empty())
        return raiseUserError(OVErrC_Error, OV_HERE, "The %s \"%s\" is not a date: %s.",
            name.c_str(), shown.c_str(), reason.c_str());
    return raiseUserError(
        OVErrC_Error, OV_HERE, "The %s \"%s\" is not a date.", name.c_str(), shown.c_str());
}

struct HeldDateField::Impl
{
    OVHeldFieldQt<OVDate> m_held; // the date the field was filled with and its text
};

HeldDateField::HeldDateField()
    : impl(std::make_unique<Impl>())
{
}

HeldDateField::~HeldDateField() = default;

void HeldDateField::show(OVLineEditQt* field, const OVDate& date, const std::string& text)
{
    // A null date is no date to give back: its text is read as typed.  So is an empty text,
    // so that a required field says it is empty.
    impl->m_held.show(
        field, date, QString::fromUtf8(text.c_str()), !date.isNull() && !text.empty());
}

int HeldDateField::read(
    OVLineEditQt* field, const std::string& name, bool required, OVDate& out) const
{
    if (impl->m_held.held(field, out))
        return OVErrC_ok;
    const int status = readDateField(field, name, required, out, shownZone(impl->m_held.value()));
    if (isError(status))
        field->setFocus(Qt::OtherFocusReason);
    return status;
}

std::string fullYearDateTimeFormat()
{
    return QString::fromStdString(OVLocale::instance().getDateFormat())
        .replace(QLatin1String("%y"), QLatin1String("%Y"))
        .toStdString();
}

int chooseDayFor(const OVLineEditQt* field, QObject* receiver, const char* slot, QWidget* parent)
{
    return OVDateTimeSelectQt::openChooser(OVSlotQt(receiver, slot), false,
        OVDate::readTyped(field->text().toUtf8().toStdString()), parent);
}

} // namespace Omvari
