// The markup page: title and body of block elements.
#include "LibMarkup/markup/ovmarkuppage.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"

namespace Omvari {

// Collects block elements under a title and owns them for the life of the page. Callers add single
// elements or whole texts, and a renderer later reads the blocks back by index. Copying goes
// through each element's virtual clone, so the copy keeps the classes of the originals and shares
// none of them.
struct OVMarkupPage::Impl
{
    std::string m_title;
    OVPtrArray<OVMarkupElement> m_body; // owned: paragraphs, tables and images
};

OVMarkupPage::OVMarkupPage(bool useStyle)
    : OVMarkupElement(useStyle)
    , impl(std::make_unique<Impl>())
{
}

OVMarkupPage::OVMarkupPage(const OVMarkupPage& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>())
{
    impl->m_title = other.impl->m_title;
    for (const OVMarkupElement* element : other.impl->m_body)
        impl->m_body.add(element->clone());
}

OVMarkupPage::~OVMarkupPage() = default;

OVMarkupElement* OVMarkupPage::clone() const
{
    return new OVMarkupPage(*this);
}

std::ostream& OVMarkupPage::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupPage", os, indent);
    OV_DUMP(d, impl->m_title);
    d.addObjects("m_body", impl->m_body);
    d.base<OVMarkupElement>(*this);
    return os;
}

void OVMarkupPage::setTitle(const std::string& title)
{
    impl->m_title = title;
}
const std::string& OVMarkupPage::getTitle() const
{
    return impl->m_title;
}

void OVMarkupPage::addElement(OVMarkupElement* element)
{
    impl->m_body.add(element);
}

int OVMarkupPage::addText(const std::string& text)
{
    std::string::size_type position = 0;
    // Each turn takes one line and steps past its line feed. For "a\n\nb" the turns start at 0, 2
    // and 3 and add "a", an empty paragraph and "b"; for "a\n" the position reaches 2, the size,
    // and the loop ends. An empty text adds nothing.
    while (position < text.size()) {
        std::string::size_type end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        addElement(new OVMarkupParagraph(text.substr(position, end - position), 0, 0));
        position = end + 1;
    }
    return 0;
}

OVMarkupElement* OVMarkupPage::getElement(int index) const
{
    return impl->m_body[index];
}

int OVMarkupPage::size() const
{
    return impl->m_body.count();
}

} // namespace Omvari
