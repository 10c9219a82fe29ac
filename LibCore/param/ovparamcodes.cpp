// Registration of the parameter module's error codes, in their fixed order.
#include "LibCore/param/ovparamcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

// The order of these definitions is the order of registration.
OV_ERROR_CODE(OVErrC_ParamAmbiguous, "Ambiguous parameter specification.");
OV_ERROR_CODE(OVErrC_ParamInvalid, "Invalid parameter specification.");
OV_ERROR_CODE(OVErrC_ParamMissing, "Missing parameter.");
OV_ERROR_CODE(OVErrC_okNotHandled, "The supplied parameter was not handled in this context.");

} // namespace Omvari
