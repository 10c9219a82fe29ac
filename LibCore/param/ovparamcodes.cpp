// Registration of the parameter module's error codes, in their fixed order.
#include "LibCore/param/ovparamcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

namespace {
int registerCode(const char* name, const char* description)
{
    return OVError::instance()->registerErrorCode(name, description);
}
} // namespace

// The order of these definitions is the order of registration.
int OVErrC_ParamAmbiguous
    = registerCode("OVErrC_ParamAmbiguous", "Ambiguous parameter specification.");
int OVErrC_ParamInvalid = registerCode("OVErrC_ParamInvalid", "Invalid parameter specification.");
int OVErrC_ParamMissing = registerCode("OVErrC_ParamMissing", "Missing parameter.");
int OVErrC_okNotHandled = registerCode(
    "OVErrC_okNotHandled", "The supplied parameter was not handled in this context.");

} // namespace Omvari
