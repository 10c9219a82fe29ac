// The base prompter: it asks nobody.
#include "LibGui/base/ovprompter.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

OVPrompter::~OVPrompter() = default;

std::ostream& OVPrompter::dump(std::ostream& os, int indent) const
{
    OVDump d("OVPrompter", os, indent);
    return os;
}

int OVPrompter::prompt(const std::string&, const std::string&, int, int, int)
{
    return NoChoice;
}

} // namespace Omvari
