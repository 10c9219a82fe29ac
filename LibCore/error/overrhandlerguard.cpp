// OVErrHandlerGuard: scoped installation of an error handler.
#include "LibCore/error/overrhandlerguard.h"

#include "LibCore/error/overror.h"

namespace Omvari {

OVErrHandlerGuard::OVErrHandlerGuard(OVErrHandler* handler)
    : m_handler(handler)
{
    OVError::instance()->addHandler(m_handler);
}

OVErrHandlerGuard::~OVErrHandlerGuard()
{
    OVError::instance()->removeHandler(m_handler);
}

} // namespace Omvari
