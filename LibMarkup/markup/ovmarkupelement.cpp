// The markup element base: style members, copying and dump.
#include "LibMarkup/markup/ovmarkupelement.h"

#include "LibCore/debug/ovdump.h"
#include "LibMarkup/markup/ovmarkupsettings.h"

namespace Omvari {

// Keeps the small inline style that markup elements share and supplies the default clone, dump and
// text that derived elements override. Construction either leaves the style blank or lets
// OVMarkupSettings assign the current base style through operator=. Each object owns its own Impl,
// so later changes to the base style or to a copied element do not reach it.
struct OVMarkupElement::Impl
{
    std::string m_foregroundColour; // text colour, "#rrggbb"; empty for none
    std::string m_backgroundColour; // background colour; empty for none
    bool m_bold = false;
    bool m_italics = false;
    std::string m_anchor; // link target; empty for no link
};

OVMarkupElement::OVMarkupElement(bool useStyle)
    : impl(std::make_unique<Impl>())
{
    // Runs while only the base part exists; a derived constructor sets its own members after the
    // style is in place.
    if (useStyle)
        OVMarkupSettings::instance()->applyBaseStyle(*this);
}

OVMarkupElement::OVMarkupElement(const OVMarkupElement& other)
    : impl(std::make_unique<Impl>(*other.impl))
{
}

// Not virtual and limited to Impl: assigning through a base reference, as applyBaseStyle does,
// replaces the style and leaves a derived element's own content alone.
OVMarkupElement& OVMarkupElement::operator=(const OVMarkupElement& other)
{
    if (this != &other)
        *impl = *other.impl;
    return *this;
}

OVMarkupElement::~OVMarkupElement() = default;

OVMarkupElement* OVMarkupElement::clone() const
{
    return new OVMarkupElement(*this);
}

std::ostream& OVMarkupElement::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupElement", os, indent);
    OV_DUMP(d, impl->m_foregroundColour);
    OV_DUMP(d, impl->m_backgroundColour);
    OV_DUMP(d, impl->m_bold);
    OV_DUMP(d, impl->m_italics);
    OV_DUMP(d, impl->m_anchor);
    return os;
}

// Images, tables and pages do not override this, so a paragraph holding an image and the text "a"
// gives just "a".
std::string OVMarkupElement::toText() const
{
    return std::string();
}

const std::string& OVMarkupElement::getForegroundColour() const
{
    return impl->m_foregroundColour;
}
const std::string& OVMarkupElement::getBackgroundColour() const
{
    return impl->m_backgroundColour;
}
const std::string& OVMarkupElement::getAnchor() const
{
    return impl->m_anchor;
}
bool OVMarkupElement::getBold() const
{
    return impl->m_bold;
}
bool OVMarkupElement::getItalics() const
{
    return impl->m_italics;
}

void OVMarkupElement::setForegroundColour(const std::string& colour)
{
    impl->m_foregroundColour = colour;
}

void OVMarkupElement::setBackgroundColour(const std::string& colour)
{
    impl->m_backgroundColour = colour;
}

void OVMarkupElement::setAnchor(const std::string& anchor)
{
    impl->m_anchor = anchor;
}
void OVMarkupElement::setBold(bool bold)
{
    impl->m_bold = bold;
}

} // namespace Omvari
