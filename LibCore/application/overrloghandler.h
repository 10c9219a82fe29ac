// OVErrHandlerLogfile: keeps the latest error of severity 2 or more in a log file.
#pragma once

#include "LibCore/error/overror.h"

#include <string>

namespace Omvari {

// Each handled warning or worse replaces the whole log file with its entry
// (OVErrDetails::print), so the file always holds exactly one error.  The
// file is replaced crash-safely; a failure to write it is not reported.
class OVErrHandlerLogfile : public OVErrHandler
{
public:
    OVErrHandlerLogfile(const std::string& logName, bool triggerImmediate, bool triggerDelayed,
        bool manageDeletion);
    ~OVErrHandlerLogfile() override;

    void dump(std::ostream& out, int indent) const override;
    // Writes the entry for severity 2 and above; always answers the details' status.
    int handle(const OVErrDetails& details) override;

    const std::string& logName() const { return m_logName; }

private:
    std::string m_logName; // path of the log file; its folder is not created
};

} // namespace Omvari
