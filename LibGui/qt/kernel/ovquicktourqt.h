// OVQuickTourQt: how a window's help button opens the quick tour of that window.
#pragma once

#include <string>

class QWidget;

namespace Omvari {

// The application shell installs the tour once it exists; tests install a
// recorder.  With nothing installed a help button does nothing.
class OVQuickTourQt
{
public:
    OVQuickTourQt() = default;
    virtual ~OVQuickTourQt();
    OVQuickTourQt(const OVQuickTourQt&) = delete;
    OVQuickTourQt& operator=(const OVQuickTourQt&) = delete;

    // The installed tour, or null.
    static OVQuickTourQt* instance();
    // Installs tour (not owned) until it is uninstalled with null.
    static void install(OVQuickTourQt* tour);

    // Opens the tour over widget's window; the tour's request to refresh goes
    // to slot ("1do_update()") of the nearest enclosing dialog or window.
    virtual int showIntro(QWidget* widget, const std::string& slot) = 0;
};

} // namespace Omvari
