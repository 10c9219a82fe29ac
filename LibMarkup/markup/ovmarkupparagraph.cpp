// The markup paragraph and its inline elements.
#include "LibMarkup/markup/ovmarkupparagraph.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

namespace Omvari {

// Holds a paragraph or heading as two levels plus an ordered, owned list of inline elements. Copy
// construction and assignment both go through copyElements, which clones each element so that two
// paragraphs do not share one. Plain text is gathered by joining what each element's own toText
// gives, and elements without text add nothing.
struct OVMarkupParagraph::Impl
{
    OVPtrArray<OVMarkupElement> m_element; // owned: text runs, images and tables
    int m_headerLevel = 0; // 1 to 7: a heading of that level
    int m_indentLevel = 0; // list nesting depth

    // Replaces the present elements with clones of those in other. It must not be called with this
    // same Impl, as clear() would empty the source before the loop reads it.
    void copyElements(const Impl& other)
    {
        m_element.clear();
        for (const OVMarkupElement* element : other.m_element)
            m_element.add(element->clone());
    }
};

// Delegates first, so impl exists and the base style is applied before the body runs. Even an
// empty text adds a run and makes size() 1, whereas the default constructor leaves it 0;
// OVMarkupTable::hasHeadings depends on that difference.
OVMarkupParagraph::OVMarkupParagraph(const std::string& text, int headerLevel, int indentLevel)
    : OVMarkupParagraph()
{
    impl->m_headerLevel = headerLevel;
    impl->m_indentLevel = indentLevel;
    addElement(new OVMarkupTextElement(text, false));
}

OVMarkupParagraph::OVMarkupParagraph()
    : OVMarkupElement(true)
    , impl(std::make_unique<Impl>())
{
}

OVMarkupParagraph::OVMarkupParagraph(const OVMarkupParagraph& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>())
{
    impl->m_headerLevel = other.impl->m_headerLevel;
    impl->m_indentLevel = other.impl->m_indentLevel;
    impl->copyElements(*other.impl);
}

OVMarkupParagraph& OVMarkupParagraph::operator=(const OVMarkupParagraph& other)
{
    if (this == &other)
        return *this;
    // The base operator covers just the inline style; the levels and elements have to follow here.
    OVMarkupElement::operator=(other);
    impl->m_headerLevel = other.impl->m_headerLevel;
    impl->m_indentLevel = other.impl->m_indentLevel;
    impl->copyElements(*other.impl);
    return *this;
}

OVMarkupParagraph::~OVMarkupParagraph() = default;

OVMarkupElement* OVMarkupParagraph::clone() const
{
    return new OVMarkupParagraph(*this);
}

std::ostream& OVMarkupParagraph::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupParagraph", os, indent);
    OV_DUMP(d, impl->m_headerLevel);
    OV_DUMP(d, impl->m_indentLevel);
    d.addObjects("m_element", impl->m_element);
    d.base<OVMarkupElement>(*this);
    return os;
}

std::string OVMarkupParagraph::toText() const
{
    std::string text;
    for (const OVMarkupElement* element : impl->m_element)
        text += element->toText();
    return text;
}

void OVMarkupParagraph::addElement(OVMarkupElement* element)
{
    impl->m_element.add(element);
}

OVMarkupElement* OVMarkupParagraph::getElement(int index) const
{
    return impl->m_element[index];
}

int OVMarkupParagraph::size() const
{
    return impl->m_element.count();
}
int OVMarkupParagraph::getHeaderLevel() const
{
    return impl->m_headerLevel;
}
void OVMarkupParagraph::setHeaderLevel(int level)
{
    impl->m_headerLevel = level;
}
int OVMarkupParagraph::getIndentLevel() const
{
    return impl->m_indentLevel;
}

} // namespace Omvari
