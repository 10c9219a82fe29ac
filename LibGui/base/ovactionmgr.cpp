// The base action manager, which implements no action.
#include "LibGui/base/ovactionmgr.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overrorcodes.h"

namespace Omvari {

// Gives windows an action manager without actions: it refuses each availability question with one
// fixed reason, while a run ignores its arguments, does nothing and still reports success.
OVActionParam::~OVActionParam() = default;

std::ostream& OVActionParam::dump(std::ostream& os, int indent) const
{
    OVDump d("OVActionParam", os, indent);
    return os;
}

OVActionMgr::~OVActionMgr() = default;

std::ostream& OVActionMgr::dump(std::ostream& os, int indent) const
{
    OVDump d("OVActionMgr", os, indent);
    return os;
}

bool OVActionMgr::isAvailable(const std::string&, int, OVActionParam*, std::string& reason)
{
    reason = "Nothing derived from OVActionMgr";
    return false;
}

int OVActionMgr::doNamedAction(OVPrompter*, const std::string&, int, const std::string&,
    const std::string&, const std::string&, const std::string&, const std::string&)
{
    // OVErrC_ok says only that nothing failed; the status does not tell a caller that no action
    // ran.
    return OVErrC_ok;
}

} // namespace Omvari
