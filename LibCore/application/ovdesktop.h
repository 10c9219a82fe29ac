// The desktop services that GUI-free code may ask for, behind an interface the shell installs.
#pragma once

class QUrl;

namespace Omvari {

// Lower layers link Qt Core only, so they cannot reach the desktop themselves.
// The application shell installs an implementation at start-up; tests install
// a recorder.  With nothing installed every request does nothing and reports
// failure.
class OVDesktop
{
public:
    virtual ~OVDesktop();

    // Hands the address to the desktop (browser, mail program, file viewer);
    // true when the desktop accepted it.
    virtual bool openUrl(const QUrl& url);
    // Whether the system tray can show pop-up messages.
    virtual bool canShowTrayMessages();

    // The installed implementation, or the do-nothing default.  Never null.
    static OVDesktop* instance();
    // Installs an implementation that the caller keeps owning (null restores
    // the default) and returns the one installed before.
    static OVDesktop* install(OVDesktop* desktop);
};

} // namespace Omvari
