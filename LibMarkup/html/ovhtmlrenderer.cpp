// The HTML renderer of markup pages.
#include "LibMarkup/html/ovhtmlrenderer.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibMarkup/markup/ovmarkupimage.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include <ostream>
#include <sstream>

namespace Omvari {

namespace {

// Text content: the three characters that would start markup or an entity;
// inside a quoted attribute value the quote too.
void writeEscaped(std::ostream& os, const std::string& text, bool inAttribute = false)
{
    // Works byte by byte: the bytes of a multi-byte UTF-8 character never equal these ASCII
    // characters and pass through unchanged. Text that is already escaped is escaped again, so its
    // ampersand is shown literally.
    for (char c : text) {
        switch (c) {
        case '<':
            os << "&lt;";
            break;
        case '>':
            os << "&gt;";
            break;
        case '&':
            os << "&amp;";
            break;
        case '"':
            if (inAttribute)
                os << "&quot;";
            else
                os << c;
            break;
        default:
            os << c;
        }
    }
}

// Writes its own leading blank, so calls can follow a tag name or each other directly. Only the
// value is escaped; the name goes out as given and must be a valid attribute name.
void writeAttribute(std::ostream& os, const char* name, const std::string& value)
{
    os << ' ' << name << "=\"";
    writeEscaped(os, value, true);
    os << '"';
}

// Asked by both openStyle and closeStyle, so that the font element is closed exactly when it was
// opened.
bool hasColour(const OVMarkupElement& element)
{
    return !element.getForegroundColour().empty() || !element.getBackgroundColour().empty();
}

// Nests link, font, bold, italics from the outside in, and writes only those the element sets.
// closeStyle reads the same getters again, so the element must not change between the two calls.
void openStyle(std::ostream& os, const OVMarkupElement& element)
{
    if (!element.getAnchor().empty()) {
        os << "<a";
        writeAttribute(os, "href", element.getAnchor());
        os << '>';
    }
    if (hasColour(element)) {
        // Two blanks before the first attribute, as pages have always had.
        os << "<font ";
        if (!element.getForegroundColour().empty())
            writeAttribute(os, "color", element.getForegroundColour());
        if (!element.getBackgroundColour().empty())
            writeAttribute(os, "bgcolor", element.getBackgroundColour());
        os << '>';
    }
    if (element.getBold())
        os << "<b>";
    if (element.getItalics())
        os << "<i>";
}

// The exact reverse of openStyle: for a bold link, the bold element closes before the link. A
// style added to one function needs its counterpart at the mirrored place in the other.
void closeStyle(std::ostream& os, const OVMarkupElement& element)
{
    if (element.getItalics())
        os << "</i>";
    if (element.getBold())
        os << "</b>";
    if (hasColour(element))
        os << "</font>";
    if (!element.getAnchor().empty())
        os << "</a>";
}

// Levels outside 1 to 7, such as 0 or 8, give a plain paragraph. The start and end hooks both ask
// here, so their tags match.
bool isHeading(const OVMarkupParagraph& paragraph)
{
    const int level = paragraph.getHeaderLevel();
    return level >= 1 && level <= 7;
}

} // namespace

OVHtmlRenderer::OVHtmlRenderer(const OVMarkupPage* page)
    : OVMarkupRenderer(page)
{
}

OVHtmlRenderer::~OVHtmlRenderer() = default;

std::string OVHtmlRenderer::toHtml(const OVMarkupPage& page)
{
    std::ostringstream os;
    // The renderer is given the page's address and lives only for this call, so the caller's page
    // outlives it.
    OVHtmlRenderer renderer(&page);
    renderer.render(os);
    return os.str();
}

std::ostream& OVHtmlRenderer::dump(std::ostream& os, int indent) const
{
    OVDump d("OVHtmlRenderer", os, indent);
    d.base<OVMarkupRenderer>(*this);
    return os;
}

int OVHtmlRenderer::writePageStart(const OVMarkupPage& page, std::ostream& os)
{
    os << "<html lang=\"en\">" << std::endl;
    os << "<head>" << std::endl;
    os << "<title>";
    writeEscaped(os, page.getTitle());
    os << "</title>" << std::endl;
    os << "</head>" << std::endl;
    os << "<body";
    // An unset colour writes no attribute at all, which leaves the choice to the viewer's
    // defaults.
    if (!page.getBackgroundColour().empty())
        writeAttribute(os, "bgcolor", page.getBackgroundColour());
    if (!page.getForegroundColour().empty())
        writeAttribute(os, "text", page.getForegroundColour());
    os << '>' << std::endl;
    return 0;
}

// Closes the body and html elements that writePageStart left open, so the two must be called as a
// pair around the content.
int OVHtmlRenderer::writePageEnd(const OVMarkupPage&, std::ostream& os)
{
    os << "</body>" << std::endl;
    os << "</html>" << std::endl;
    return 0;
}

int OVHtmlRenderer::writeParagraphStart(const OVMarkupParagraph& paragraph, std::ostream& os)
{
    if (isHeading(paragraph))
        os << "<h" << paragraph.getHeaderLevel() << '>';
    else
        os << "<p>";
    // One list element per indent level: level 2 opens two, level 0 none. They serve only to
    // indent, and no list items are written.
    for (int i = 0; i < paragraph.getIndentLevel(); ++i)
        os << "<UL>";
    openStyle(os, paragraph);
    return 0;
}

// Unwinds writeParagraphStart from the inside out: style first, then the indents, then the heading
// or paragraph tag.
int OVHtmlRenderer::writeParagraphEnd(const OVMarkupParagraph& paragraph, std::ostream& os)
{
    closeStyle(os, paragraph);
    for (int i = 0; i < paragraph.getIndentLevel(); ++i)
        os << "</UL>";
    if (isHeading(paragraph))
        os << "</h" << paragraph.getHeaderLevel() << '>';
    else
        os << "</p>";
    // The line ends only after the closing tag; the start hook adds no line break that could
    // become part of the content.
    os << std::endl;
    return 0;
}

// The text's own style nests inside whatever the paragraph has opened. Line breaks in the text are
// written as they are, so a viewer keeps them only within the preformatted element.
int OVHtmlRenderer::writeText(const OVMarkupTextElement& text, std::ostream& os)
{
    if (text.isPreformatted())
        os << "<pre>";
    openStyle(os, text);
    writeEscaped(os, text.getText());
    closeStyle(os, text);
    if (text.isPreformatted())
        os << "</pre>";
    return 0;
}

int OVHtmlRenderer::writeTable(const OVMarkupTable& table, std::ostream& os)
{
    os << "<table border cellpadding=5>" << std::endl;
    if (table.hasHeadings()) {
        os << "<tr>" << std::endl;
        for (int column = 0; column < table.getColumnCount(); ++column) {
            os << "<th>";
            // A heading holds a paragraph, not a bare string, so it goes through renderParagraph
            // like the body cells below.
            OV_CHECK(renderParagraph(table.getHeading(column).getParagraph(), os));
            os << "</th>" << std::endl;
        }
        os << "</tr>" << std::endl;
    }
    for (int row = 0; row < table.getRowCount(); ++row) {
        os << "<tr>" << std::endl;
        // Every row runs over the table's full column count, the same count the heading row uses,
        // so the columns line up.
        for (int column = 0; column < table.getColumnCount(); ++column) {
            // The column comes first, then the row; both are ints, so the compiler would not
            // notice a swap.
            const OVMarkupTableCell& cell = table.getCell(column, row);
            os << "<td";
            if (!cell.getBackgroundColour().empty())
                writeAttribute(os, "bgcolor", cell.getBackgroundColour());
            os << '>';
            OV_CHECK(renderParagraph(cell.getParagraph(), os));
            os << "</td>" << std::endl;
        }
        os << "</tr>" << std::endl;
    }
    os << "</table>" << std::endl;
    return 0;
}

int OVHtmlRenderer::writeImage(const OVMarkupImage& image, std::ostream& os)
{
    const std::string& name = image.getImageName();
    // An image without a name leaves no trace in the page, rather than an element with an empty
    // source.
    if (name.empty())
        return 0;
    // Qt's rich text reads images under ":images" through the qrc scheme;
    // other resource paths (":/...") it reads as they are.
    const bool qrcImage = name.compare(0, 6, ":image") == 0;
    os << "<img";
    // ":images/a.png" becomes "qrc:images/a.png", while ":/icons/a.png" and ordinary paths stay as
    // they are. A name shorter than the six characters compared simply does not match.
    writeAttribute(os, "src", qrcImage ? "qrc" + name : name);
    os << '>' << std::endl;
    return 0;
}

} // namespace Omvari
