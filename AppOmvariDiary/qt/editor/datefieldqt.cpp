// Reading the date fields of the planner's forms.
#include "AppOmvariDiary/qt/editor/datefieldqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

namespace Omvari {

int readDateField(const OVLineEditQt* field, const std::string& name, bool required, OVDate& out)
{
    const std::string text = field->text().toUtf8().toStdString();
    if (text.empty()) {
        if (required)
            return raiseUserError(OVErrC_Error, OV_HERE, "The %s is empty.", name.c_str());
        out = OVDate::infinite();
        return OVErrC_ok;
    }
    std::string reason;
    out = OVDate::readTyped(text, nullptr, nullptr, &reason);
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
