// The text run of a markup paragraph.
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

// Stores one run of plain text, with a flag for keeping its line breaks and spacing, on top of the
// inline style. Text and flag are given at construction and have no setters, so other text means
// building another run.
struct OVMarkupTextElement::Impl
{
    std::string m_text; // plain text, escaped only when rendered
    bool m_preformatted = false; // keep line breaks and spacing
};

OVMarkupTextElement::OVMarkupTextElement(const std::string& text, bool preformatted)
    : OVMarkupElement(true)
    , impl(std::make_unique<Impl>(Impl { text, preformatted }))
{
}

OVMarkupTextElement::OVMarkupTextElement(const OVMarkupTextElement& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
}

OVMarkupTextElement::~OVMarkupTextElement() = default;

OVMarkupElement* OVMarkupTextElement::clone() const
{
    return new OVMarkupTextElement(*this);
}

std::ostream& OVMarkupTextElement::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupTextElement", os, indent);
    OV_DUMP(d, impl->m_text);
    OV_DUMP(d, impl->m_preformatted);
    d.base<OVMarkupElement>(*this);
    return os;
}

// Supplies the text that OVMarkupParagraph::toText joins; the preformatted flag makes no
// difference here.
std::string OVMarkupTextElement::toText() const
{
    return impl->m_text;
}

const std::string& OVMarkupTextElement::getText() const
{
    return impl->m_text;
}
bool OVMarkupTextElement::isPreformatted() const
{
    return impl->m_preformatted;
}

} // namespace Omvari
