// OVHtmlRenderer: writes a markup page as simple, fixed HTML.
#pragma once

#include "LibMarkup/markup/ovmarkuprenderer.h"

#include <string>

namespace Omvari {

// No style sheets: attributes only for colours, links and image sources.
// Every text written is escaped for HTML.
class OVHtmlRenderer : public OVMarkupRenderer
{
public:
    explicit OVHtmlRenderer(const OVMarkupPage* page);
    ~OVHtmlRenderer() override;

    // The whole page as HTML.  The hooks cannot fail, so the text is complete.
    static std::string toHtml(const OVMarkupPage& page);

    std::ostream& dump(std::ostream& os, int indent) const override;

    int writePageStart(const OVMarkupPage& page, std::ostream& os) override;
    int writePageEnd(const OVMarkupPage& page, std::ostream& os) override;
    int writeParagraphStart(const OVMarkupParagraph& paragraph, std::ostream& os) override;
    int writeParagraphEnd(const OVMarkupParagraph& paragraph, std::ostream& os) override;
    int writeText(const OVMarkupTextElement& text, std::ostream& os) override;
    int writeTable(const OVMarkupTable& table, std::ostream& os) override;
    int writeImage(const OVMarkupImage& image, std::ostream& os) override;
};

} // namespace Omvari
