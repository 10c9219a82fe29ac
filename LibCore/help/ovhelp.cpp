// Manual page paths and the opening of the manual's viewer.
#include "LibCore/help/ovhelp.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelpviewer.h"

namespace Omvari {

// Turns help topics into manual page paths and hands them to a viewer opener supplied from
// outside. showHelp resolves the topic through topicPage, which falls back to homePage when it is
// empty. The opener is a single pointer shared by the whole program, so installViewerOpener has to
// run before showHelp, which otherwise only raises a warning.
const char* const OVHelpGuidePrefix = "Guide.";
const char* const OVHelpGuideClosed = "Close";
const char* const OVHelpEditorParam = "Editor";

namespace {

// Whoever owns the opener must uninstall it before destroying it, since showHelp checks only for
// null.
OVHelpViewerOpener* s_opener = nullptr; // installed by the shell; not owned

// A page of the manual folder, with the platform's separators.
std::string docPath(const std::string& fileName)
{
    return cleanPath(joinPath(OVApplication::instance()->docDirectory(), fileName), true);
}

} // namespace

OVHelpViewerOpener::~OVHelpViewerOpener() = default;

OVHelp::~OVHelp() = default;

std::ostream& OVHelp::dump(std::ostream& os, int indent) const
{
    OVDump d("OVHelp", os, indent);
    return os;
}

std::string OVHelp::homePage() const
{
    // An executable "/opt/app/plan.exe" becomes "plan.exe", then "plan", then "plan.html".
    const std::string& executable = OVApplication::instance()->executable();
    return docPath(removeExtension(fileNamePart(executable)) + ".html");
}

std::string OVHelp::topicPage(const std::string& topic) const
{
    return topic.empty() ? homePage() : docPath(topic);
}

int OVHelp::showHelp(const std::string& topic, QWidget* parent)
{
    if (!s_opener) {
        return raiseWarning(OVErrC_NullPointer, OV_HERE, "No help viewer has been installed.");
    }
    try {
        OV_CHECK(s_opener->openViewer(parent, topicPage(topic), homePage()));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

OVHelpViewerOpener* OVHelp::installViewerOpener(OVHelpViewerOpener* opener)
{
    // Returned so that a caller can put the earlier opener back later.
    OVHelpViewerOpener* previous = s_opener;
    s_opener = opener;
    return previous;
}

} // namespace Omvari
