// The document walk of every markup renderer.
#include "LibMarkup/markup/ovmarkuprenderer.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibMarkup/markup/ovmarkupimage.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

namespace Omvari {

// Walks a page in document order and produces output by calling virtual write hooks. render passes
// the stored page to renderPage, which uses renderParagraph for paragraphs and goes straight to
// renderElement for other blocks; renderElement picks the hook by the element's class. Start and
// end hooks bracket the content of pages and paragraphs, while a table is handed over whole. Hook
// results go through OV_CHECK, and an OVErrDetails caught at one level is passed on with
// OV_RETHROW.
OVMarkupRenderer::OVMarkupRenderer(const OVMarkupPage* page)
    : m_page(page)
{
}

OVMarkupRenderer::~OVMarkupRenderer() = default;

std::ostream& OVMarkupRenderer::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupRenderer", os, indent);
    d.addObject("m_page", m_page);
    return os;
}

int OVMarkupRenderer::writePageStart(const OVMarkupPage&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writePageEnd(const OVMarkupPage&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writeParagraphStart(const OVMarkupParagraph&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writeParagraphEnd(const OVMarkupParagraph&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writeText(const OVMarkupTextElement&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writeTable(const OVMarkupTable&, std::ostream&)
{
    return 0;
}
int OVMarkupRenderer::writeImage(const OVMarkupImage&, std::ostream&)
{
    return 0;
}

// The temporary page owns the paragraph and lasts just for this call. Hooks receive it as their
// argument while page() still answers the renderer's own page, so a hook has to work from its
// argument. The false keeps the base style off the page; the paragraph and its text run still take
// it.
int OVMarkupRenderer::renderError(const OVErrDetails& details, std::ostream& os)
{
    OVMarkupPage page(false);
    page.addElement(new OVMarkupParagraph(details.aspect(1), 0, 0));
    return renderPage(page, os);
}

const OVMarkupPage* OVMarkupRenderer::page() const
{
    return m_page;
}

int OVMarkupRenderer::render(std::ostream& os)
{
    // Needed here because render reads m_page; renderPage works from the page it is given.
    OV_ASSERT(m_page != nullptr);
    return renderPage(*m_page, os);
}

int OVMarkupRenderer::renderPage(const OVMarkupPage& page, std::ostream& os)
{
    try {
        OV_CHECK(writePageStart(page, os));
        for (int i = 0; i < page.size(); ++i) {
            const OVMarkupElement* element = page.getElement(i);
            // Paragraphs are picked out first because renderElement has no branch for them and
            // would write nothing.
            if (const auto* paragraph = dynamic_cast<const OVMarkupParagraph*>(element))
                OV_CHECK(renderParagraph(*paragraph, os));
            else
                OV_CHECK(renderElement(*element, os));
        }
        OV_CHECK(writePageEnd(page, os));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return 0;
}

int OVMarkupRenderer::renderParagraph(const OVMarkupParagraph& paragraph, std::ostream& os)
{
    try {
        OV_CHECK(writeParagraphStart(paragraph, os));
        for (int i = 0; i < paragraph.size(); ++i)
            OV_CHECK(renderElement(*paragraph.getElement(i), os));
        OV_CHECK(writeParagraphEnd(paragraph, os));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return 0;
}

// The walk does not enter table cells; a writeTable hook can pass a cell's paragraph to
// renderParagraph.
int OVMarkupRenderer::renderElement(const OVMarkupElement& element, std::ostream& os)
{
    try {
        if (const auto* text = dynamic_cast<const OVMarkupTextElement*>(&element))
            OV_CHECK(writeText(*text, os));
        else if (const auto* image = dynamic_cast<const OVMarkupImage*>(&element))
            OV_CHECK(writeImage(*image, os));
        else if (const auto* table = dynamic_cast<const OVMarkupTable*>(&element))
            OV_CHECK(writeTable(*table, os));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return 0;
}

} // namespace Omvari
