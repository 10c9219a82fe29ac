// The help index: help topics as manual page paths, and opening the manual.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <iosfwd>
#include <string>

class QWidget;

namespace Omvari {

class OVHelpViewerOpener;

// Shared texts of the help module.
// The settings key of a guide panel is this prefix and the guide's name.
extern const char* const OVHelpGuidePrefix;
// Stored under a guide panel's key when the user closes the panel.
extern const char* const OVHelpGuideClosed;
// The parameter that holds the external editor's command.
extern const char* const OVHelpEditorParam;

// A topic is a page's file name relative to the manual folder, extension
// included ("treeview.html"); the empty topic stands for the home page.
// Page paths use the platform's separators.  Neither the folder nor the page
// is checked: a missing page still opens the viewer.
class OVHelp : public OVSingleton<OVHelp>
{
public:
    OVHelp() = default;
    ~OVHelp() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The executable's name without its extension, with ".html", in the
    // "Doc" folder beside the executable.
    std::string homePage() const;
    std::string topicPage(const std::string& topic) const;
    // Opens a further viewer window on the topic's page.
    int showHelp(const std::string& topic, QWidget* parent);

    // Installs the viewer's opener, which the caller keeps owning (null
    // removes it), and returns the one installed before.
    static OVHelpViewerOpener* installViewerOpener(OVHelpViewerOpener* opener);
};

} // namespace Omvari
