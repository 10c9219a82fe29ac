// OVScriptPrompter: the answers of the base prompter and the installed prompter.
#include "LibGui/base/ovscriptprompter.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

namespace {
// Keeps the one prompter that scripts ask through and supplies the answers used when none is
// installed. install stores a bare pointer that current reads at each call, so an installed
// prompter must live until another, or null, replaces it.
OVScriptPrompter* installed = nullptr; // not owned
} // namespace

OVScriptPrompter::~OVScriptPrompter() = default;

std::ostream& OVScriptPrompter::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScriptPrompter", os, indent);
    return d.base<OVPrompter>(*this);
}

std::string OVScriptPrompter::promptText(const std::string&, const std::string&, const std::string&)
{
    return std::string();
}

std::string OVScriptPrompter::promptChoice(const std::string&, const std::string&,
    const std::vector<std::string>& items, int current, bool)
{
    // With no items even current 0 is out of range, so the answer is empty.
    if (current < 0 || current >= static_cast<int>(items.size()))
        return std::string();
    return items[static_cast<std::size_t>(current)];
}

OVScriptPrompter& OVScriptPrompter::current()
{
    static OVScriptPrompter base;
    return installed ? *installed : base;
}

void OVScriptPrompter::install(OVScriptPrompter* prompter)
{
    installed = prompter;
}

} // namespace Omvari
