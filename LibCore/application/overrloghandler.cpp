// OVErrHandlerLogfile: writing the error log entry.
#include "LibCore/application/overrloghandler.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/fileutils/ovfileio.h"

#include <sstream>

namespace Omvari {

OVErrHandlerLogfile::OVErrHandlerLogfile(
    const std::string& logName, bool triggerImmediate, bool triggerDelayed, bool manageDeletion)
    : OVErrHandler(triggerImmediate, triggerDelayed, manageDeletion)
    , m_logName(logName)
{
}

OVErrHandlerLogfile::~OVErrHandlerLogfile() = default;

void OVErrHandlerLogfile::dump(std::ostream& out, int indent) const
{
    OVDump d("OVErrHandlerLogfile", out, indent);
    OV_DUMP(d, m_logName);
    d.base<OVErrHandler>(*this);
}

int OVErrHandlerLogfile::handle(const OVErrDetails& details)
{
    if (details.severity() <= OVSeverityUser)
        return details.status();
    std::ostringstream entry;
    details.print(entry);
    // The log is written like any user file, but its failure raises nothing:
    // the handler would only be called again.
    OVFileIO::replaceQuietly(m_logName, entry.str());
    return details.status();
}

} // namespace Omvari
