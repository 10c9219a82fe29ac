// The markup settings singleton and its default styles.
#include "LibMarkup/markup/ovmarkupsettings.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibMarkup/markup/ovmarkuppage.h"

namespace Omvari {

namespace {
const char* const systemDefaultStyle = "SystemDefault";
}

struct OVMarkupSettings::Impl
{
    OVPtrArrayIndex<OVMarkupElement, std::string> _base; // named base styles
    OVMarkupElement* _current_base = nullptr; // the style that new elements copy
    OVPtrArrayIndex<OVMarkupPage, std::string> _page; // named page styles
    OVMarkupPage* _current_page = nullptr; // the current page style
};

OVMarkupSettings::OVMarkupSettings()
    : impl(std::make_unique<Impl>())
{
    initialise();
}

OVMarkupSettings::~OVMarkupSettings() = default;

void OVMarkupSettings::initialise()
{
    impl->_current_base = nullptr;
    impl->_current_page = nullptr;
    impl->_base.clear();
    impl->_page.clear();
    // Built without style: with style they would ask this very object.
    auto* base = new OVMarkupElement(false);
    impl->_base.add(base, systemDefaultStyle);
    impl->_current_base = base;
    auto* page = new OVMarkupPage(false);
    impl->_page.add(page, systemDefaultStyle);
    impl->_current_page = page;
}

void OVMarkupSettings::applyBaseStyle(OVMarkupElement& element) const
{
    if (impl->_current_base)
        element = *impl->_current_base;
}

std::ostream& OVMarkupSettings::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupSettings", os, indent);
    d.addObjects("_base", impl->_base);
    if (impl->_current_base)
        d.addObject("_current_base", *impl->_current_base);
    else
        d.add("_current_base", "NULL");
    d.addObjects("_page", impl->_page);
    if (impl->_current_page)
        d.addObject("_current_page", *impl->_current_page);
    else
        d.add("_current_page", "NULL");
    return os;
}

} // namespace Omvari
