// The window that shows the user manual, as the help index reaches it.
#pragma once

#include <string>

class QWidget;

namespace Omvari {

// The viewer window belongs to the application shell, which installs an
// opener at start-up; tests install one that records the pages.
class OVHelpViewerOpener
{
public:
    virtual ~OVHelpViewerOpener();

    // Opens a new viewer window, owned by parent, on the page, with homePage
    // as its home; earlier windows stay open.  The viewer's status.
    virtual int openViewer(QWidget* parent, const std::string& page, const std::string& homePage)
        = 0;
};

} // namespace Omvari
