// The message-box error handler and its error report.
#include "LibGui/qt/app/overrhandlerqt.h"

#include "LibComms/email/ovemail.h"
#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

namespace Omvari {

// Shows an error in a modal box and, if the user asks for it, mails a report. handle is the way in
// from the error registry and may end the event loop after the box; showError does the showing
// alone, so a caller can use it without that effect. The report's texts come from the application
// singleton, which must exist by then.
OVErrHandlerQt::OVErrHandlerQt()
    : OVErrHandler(false, true, true)
{
}

OVErrHandlerQt::~OVErrHandlerQt() = default;

void OVErrHandlerQt::dump(std::ostream& out, int indent) const
{
    OVDump d("OVErrHandlerQt", out, indent);
    d.base<OVErrHandler>(*this);
}

int OVErrHandlerQt::handle(const OVErrDetails& details)
{
    showError(&details);
    // Comes after the box has closed, so the user has read the error before the loop ends with its
    // status as exit code.
    if (details.severity() >= OVSeverityInternal)
        QCoreApplication::exit(details.status());
    return details.status();
}

std::string OVErrHandlerQt::reportSubject()
{
    return OVApplication::instance()->nameAndRelease() + " Error Report";
}

// With the tag "T7" the body begins "Tag T7 B-- Reported Details".
std::string OVErrHandlerQt::reportBody(const OVErrDetails& details)
{
    // The tag line and the first heading share one line: the receiving
    // side files reports by that line.
    return "Tag " + OVApplication::instance()->tag() + " B" + "-- Reported Details\n"
        + details.aspect(1) + "\n-- System Details\n" + details.aspect(0) + "\n-- Location\n"
        + details.location() + "\n";
}

int OVErrHandlerQt::showError(const OVErrDetails* details)
{
    if (!details)
        return OVErrC_ok;
    const int severity = details->severity();
    QStyle* style = QApplication::style();
    std::string title = "Warning";
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxWarning;
    // Other severities keep the warning title and icon, so 2 shows as "Warning".
    if (severity == 3 || severity == 4) {
        title = severity == 3 ? "Error" : "Fatal Error";
        icon = QStyle::SP_MessageBoxCritical;
    }
    const QIcon boxIcon = style ? style->standardIcon(icon) : QIcon();
    const std::string& text = details->aspect(1);
    // Equal texts leave nothing more to tell, and severity 1 gets the plain box even when they
    // differ: one button, no details, no report.
    if (text == details->aspect(0) || severity == 1) {
        showMessageBox(title, text, "", msgBoxOk, "", "", "", boxIcon, nullptr);
        return OVErrC_ok;
    }
    const std::string detailText
        = "\n\nDetails: " + details->aspect(0) + "\n\nLocation: " + details->location();
    // The answer is compared with this whole string, tooltip part included, so the button and the
    // test below must use the same value.
    const std::string report = "Report#" + msgBoxTooltip + "Send the details of the error back to "
        + OVApplication::instance()->company() + ".";
    const std::string answer = showMessageBox(
        title, text, detailText, msgBoxOk, msgBoxDetails, report, "", boxIcon, nullptr);
    if (answer == report)
        sendEmail(
            reportSubject(), OVApplication::instance()->email(), reportBody(*details), "", true);
    return OVErrC_ok;
}

} // namespace Omvari
