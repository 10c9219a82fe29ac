// The help page and description every window carries.
#include "LibGui/base/ovwindow.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

struct OVWindow::Impl
{
    std::string m_manual; // file name of the help page; empty for none
    std::string m_description; // one sentence about the window or its tab
};

OVWindow::OVWindow()
    : impl(std::make_unique<Impl>())
{
}

OVWindow::~OVWindow() = default;

void OVWindow::setHelp(const std::string& manual, const std::string& description)
{
    impl->m_manual = manual;
    impl->m_description = description;
}

const std::string& OVWindow::getManual() const
{
    return impl->m_manual;
}

const std::string& OVWindow::getDescription() const
{
    return impl->m_description;
}

std::ostream& OVWindow::dump(std::ostream& os, int indent) const
{
    OVDump d("OVWindow", os, indent);
    OV_DUMP(d, impl->m_manual);
    return os;
}

} // namespace Omvari
