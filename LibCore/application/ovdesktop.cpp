// The do-nothing desktop and the slot where the shell installs the real one.
#include "LibCore/application/ovdesktop.h"

#include <atomic>

namespace Omvari {

namespace {
// Asked from any thread (a worker may open a link through an error report).
std::atomic<OVDesktop*> installed { nullptr };
} // namespace

OVDesktop::~OVDesktop() = default;

bool OVDesktop::openUrl(const QUrl&)
{
    return false;
}

bool OVDesktop::canShowTrayMessages()
{
    return false;
}

OVDesktop* OVDesktop::instance()
{
    static OVDesktop fallback;
    OVDesktop* desktop = installed.load();
    return desktop ? desktop : &fallback;
}

OVDesktop* OVDesktop::install(OVDesktop* desktop)
{
    return installed.exchange(desktop);
}

} // namespace Omvari
