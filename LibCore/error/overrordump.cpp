// Debug dumps of raised errors and of the handler base.
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

void OVErrDetails::dump(std::ostream& out, int indent) const
{
    OVDump d("OVErrDetails", out, indent);
    OV_DUMP(d, m_code);
    OV_DUMP(d, m_severity);
    d.addArray("m_details", m_details);
    OV_DUMP(d, m_location);
}

void OVErrHandler::dump(std::ostream& out, int indent) const
{
    OVDump d("OVErrHandler", out, indent);
    OV_DUMP(d, m_enabled);
    OV_DUMP(d, m_triggerImmediate);
    OV_DUMP(d, m_triggerDelayed);
    OV_DUMP(d, m_manageDeletion);
}

} // namespace Omvari
