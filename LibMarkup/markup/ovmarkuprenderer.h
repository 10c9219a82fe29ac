// OVMarkupRenderer: walks a markup page and calls one write hook per part.
#pragma once

#include <iosfwd>

namespace Omvari {

class OVErrDetails;
class OVMarkupElement;
class OVMarkupImage;
class OVMarkupPage;
class OVMarkupParagraph;
class OVMarkupTable;
class OVMarkupTextElement;

// The walk is fixed; a derived renderer implements the hooks for its output
// format.  The base hooks write nothing and succeed.
class OVMarkupRenderer
{
public:
    // The page is not owned and must outlive the renderer.
    explicit OVMarkupRenderer(const OVMarkupPage* page);
    virtual ~OVMarkupRenderer();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    virtual int writePageStart(const OVMarkupPage& page, std::ostream& os);
    virtual int writePageEnd(const OVMarkupPage& page, std::ostream& os);
    virtual int writeParagraphStart(const OVMarkupParagraph& paragraph, std::ostream& os);
    virtual int writeParagraphEnd(const OVMarkupParagraph& paragraph, std::ostream& os);
    virtual int writeText(const OVMarkupTextElement& text, std::ostream& os);
    virtual int writeTable(const OVMarkupTable& table, std::ostream& os);
    virtual int writeImage(const OVMarkupImage& image, std::ostream& os);
    // Renders a page whose one paragraph is the error's user text.
    virtual int renderError(const OVErrDetails& details, std::ostream& os);

    int render(std::ostream& os);
    int renderPage(const OVMarkupPage& page, std::ostream& os);
    int renderParagraph(const OVMarkupParagraph& paragraph, std::ostream& os);
    // Text runs, images and tables; any other element writes nothing.
    int renderElement(const OVMarkupElement& element, std::ostream& os);

protected:
    const OVMarkupPage* page() const;

private:
    const OVMarkupPage* m_page; // not owned
};

} // namespace Omvari
