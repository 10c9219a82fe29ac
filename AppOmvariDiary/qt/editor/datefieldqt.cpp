// Reading the date fields of the planner's forms.
#include "AppOmvariDiary/qt/editor/datefieldqt.h"

#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QDate>
#include <QRegularExpression>

namespace Omvari {

namespace {

// False when the text starts with a numeric day, month and year (day and
// month in the locale's order) that name no day of the month of the year
// parsed.
bool dayExists(const std::string& text, const OVDate& parsed)
{
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[-/.]\\s*(\\d{1,2})\\s*[-/.]\\s*\\d{2,4}(?!\\d)"));
    const QRegularExpressionMatch match = numeric.match(QString::fromUtf8(text.c_str()));
    if (!match.hasMatch())
        return true;
    const bool monthFirst = OVLocale::instance().isUSDate();
    const int day = match.captured(monthFirst ? 2 : 1).toInt();
    const int month = match.captured(monthFirst ? 1 : 2).toInt();
    return QDate::isValid(OVDateDetails(parsed, parsed.getTimeZone()).m_year, month, day);
}

} // namespace

int readDateField(const OVLineEditQt* field, const std::string& name, bool required, OVDate& out)
{
    const std::string text = field->text().toUtf8().toStdString();
    if (text.empty()) {
        if (required)
            return raiseUserError(OVErrC_Error, OV_HERE, "The %s is empty.", name.c_str());
        out = OVDate::infinite();
        return OVErrC_ok;
    }
    if (!out.setText(text) || !dayExists(text, out))
        return raiseUserError(
            OVErrC_Error, OV_HERE, "The %s \"%s\" is not a date.", name.c_str(), text.c_str());
    return OVErrC_ok;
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
        OVDate::fromText(field->text().toUtf8().toStdString()), parent);
}

} // namespace Omvari
