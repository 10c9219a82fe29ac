// Markup pages, their tables and their HTML form.
#include "LibCore/error/overror.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkupimage.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// These lines surround the body of a page without title or colours. They must match the renderer
// byte for byte, because bodyOf() cuts them off by length.
const char* const headLines = "<html lang=\"en\">\n<head>\n<title></title>\n</head>\n<body>\n";
const char* const tailLines = "</body>\n</html>\n";

// The HTML of a page holding just the element.
std::string htmlOf(OVMarkupElement* element)
{
    // No caller uses or deletes the element after passing it in, so tests can hand over a fresh
    // one inline.
    OVMarkupPage page;
    page.addElement(element);
    return OVHtmlRenderer::toHtml(page);
}

// Returns what the element alone adds to a page. The head is compared with headLines, the tail is
// only cut off by its length. With 55 characters of head and 16 of tail, a page of 80 leaves 9, as
// for "<p>x</p>\n". An element that renders to nothing gives an empty string.
std::string bodyOf(OVMarkupElement* element)
{
    std::string html = htmlOf(element);
    const std::string head = headLines;
    const std::string tail = tailLines;
    EXPECT_EQ(html.compare(0, head.size(), head), 0) << html;
    EXPECT_GE(html.size(), head.size() + tail.size());
    return html.substr(head.size(), html.size() - head.size() - tail.size());
}

} // namespace

TEST(MarkupHtml, WorkedExampleByteForByte)
{
    OVMarkupPage page;
    page.setTitle("Report");
    // The numbers are header level and indent: level 2 gives <h2>, level 0 a plain <p>.
    page.addElement(new OVMarkupParagraph("Summary", 2, 0));
    auto* para = new OVMarkupParagraph("Cost < 5 & rising", 0, 0);
    auto* done = new OVMarkupTextElement("Done", false);
    done->setBold(true);
    done->setForegroundColour("#ff0000");
    done->setAnchor("Id=5,0");
    // The constructor's text is already the first element of the paragraph, so the run follows it
    // directly, with no blank between "rising" and the link.
    para->addElement(done);
    page.addElement(para);
    auto* table = new OVMarkupTable;
    table->setHeading("Entry", 0);
    table->setHeading("Time Spent", 1);
    // The column comes before the row in setCell(), so "Design" and "02:00" share row 0.
    table->setCell("Design", 0, 0);
    // setCell() returns the cell for further styling. It returns null for a negative column, so
    // chaining a call like this needs valid indexes.
    table->setCell("02:00", 1, 0)->setBackgroundColour("#00FF00");
    page.addElement(table);
    page.addElement(new OVMarkupImage(":images/16/Todo.png"));

    // The whole page is compared, so each newline and even the two blanks after "<font" count. The
    // styles of a run nest in a fixed order: link outside, then font, then bold. Cells hold
    // complete paragraphs, which is why "</p>" and its newline come before the closing cell tag.
    const char* expected = "<html lang=\"en\">\n"
                           "<head>\n"
                           "<title>Report</title>\n"
                           "</head>\n"
                           "<body>\n"
                           "<h2>Summary</h2>\n"
                           "<p>Cost &lt; 5 &amp; rising<a href=\"Id=5,0\"><font  "
                           "color=\"#ff0000\"><b>Done</b></font></a></p>\n"
                           "<table border cellpadding=5>\n"
                           "<tr>\n"
                           "<th><p>Entry</p>\n"
                           "</th>\n"
                           "<th><p>Time Spent</p>\n"
                           "</th>\n"
                           "</tr>\n"
                           "<tr>\n"
                           "<td><p>Design</p>\n"
                           "</td>\n"
                           "<td bgcolor=\"#00FF00\"><p>02:00</p>\n"
                           "</td>\n"
                           "</tr>\n"
                           "</table>\n"
                           "<img src=\"qrc:images/16/Todo.png\">\n"
                           "</body>\n"
                           "</html>\n";
    EXPECT_EQ(OVHtmlRenderer::toHtml(page), expected);
}

TEST(MarkupHtml, PageLines)
{
    OVMarkupPage empty;
    EXPECT_EQ(OVHtmlRenderer::toHtml(empty), std::string(headLines) + tailLines);

    OVMarkupPage coloured;
    coloured.setForegroundColour("#000000");
    coloured.setBackgroundColour("#ffffff");
    const std::string html = OVHtmlRenderer::toHtml(coloured);
    // Both colours go on the body tag, background first, whatever the order in which they were
    // set.
    EXPECT_NE(html.find("<body bgcolor=\"#ffffff\" text=\"#000000\">\n"), std::string::npos);
}

TEST(MarkupHtml, ParagraphForms)
{
    // Levels 1 and 7 give headings while 0 and 8 both fall back to <p>, which pins the upper limit
    // at 7. An indent of 2 opens two <UL> inside the paragraph and closes both before it ends.
    struct Case
    {
        int header;
        int indent;
        const char* html;
    } cases[] = {
        { 0, 0, "<p>x</p>\n" },
        { 8, 0, "<p>x</p>\n" },
        { 7, 0, "<h7>x</h7>\n" },
        { 1, 0, "<h1>x</h1>\n" },
        { 0, 2, "<p><UL><UL>x</UL></UL></p>\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyOf(new OVMarkupParagraph("x", c.header, c.indent)), c.html)
            << c.header << "/" << c.indent;
}

TEST(MarkupHtml, TextRuns)
{
    // A paragraph made without arguments holds no text, so the run is its only content. The run's
    // second argument asks for preformatted text: the newline and the blank after it come through
    // unchanged, and <pre> encloses <b>.
    auto* pre = new OVMarkupParagraph;
    auto* run = new OVMarkupTextElement("a\n b", true);
    run->setBold(true);
    pre->addElement(run);
    EXPECT_EQ(bodyOf(pre), "<p><pre><b>a\n b</b></pre></p>\n");

    // Quotes stay as they are in text; markup characters do not.
    EXPECT_EQ(bodyOf(new OVMarkupParagraph("say \"a & b\"", 0, 0)), "<p>say \"a &amp; b\"</p>\n");

    // A paragraph nested in a paragraph is skipped, its siblings are not.
    auto* outer = new OVMarkupParagraph("a", 0, 0);
    outer->addElement(new OVMarkupParagraph("hidden", 0, 0));
    outer->addElement(new OVMarkupTextElement("b", false));
    EXPECT_EQ(bodyOf(outer), "<p>ab</p>\n");
}

TEST(MarkupHtml, OutsideTextCannotAddMarkup)
{
    // Titles, anchors and colours come from entries the user typed: none of
    // them may close its element or attribute early.
    OVMarkupPage page;
    page.setTitle("a</title><script>");
    auto* run = new OVMarkupTextElement("x", false);
    // Inside an attribute the quote has to become &quot; as well, unlike in paragraph text,
    // because a bare one would end the value.
    run->setAnchor("\"><script>");
    run->setForegroundColour("red\" onclick=\"x");
    auto* para = new OVMarkupParagraph;
    para->addElement(run);
    page.addElement(para);
    const std::string html = OVHtmlRenderer::toHtml(page);
    // The search covers the whole page, so it catches the tag from the title as well as from the
    // anchor. The colour holds no tag and is checked by its quotes below.
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    EXPECT_NE(html.find("<title>a&lt;/title&gt;&lt;script&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"&quot;&gt;&lt;script&gt;\">"), std::string::npos) << html;
    EXPECT_NE(html.find("color=\"red&quot; onclick=&quot;x\""), std::string::npos) << html;
}

TEST(MarkupHtml, Images)
{
    // Only a name that starts with ":images" gets the "qrc" prefix. ":/LibGui..." has a slash
    // after the colon, and "x:images..." has the pattern further in, so both stay as given. An
    // empty name writes nothing at all, not even a newline.
    struct Case
    {
        const char* name;
        const char* html;
    } cases[] = {
        { ":images/16/Todo.png", "<img src=\"qrc:images/16/Todo.png\">\n" },
        { ":/LibGui/images/16/Calendar.png", "<img src=\":/LibGui/images/16/Calendar.png\">\n" },
        { "x:images/a.png", "<img src=\"x:images/a.png\">\n" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyOf(new OVMarkupImage(c.name)), c.html) << c.name;
}

TEST(MarkupHtml, Tables)
{
    auto* noHeadings = new OVMarkupTable;
    // Setting column 1 first makes the table fill column 0 with an empty cell, which is rendered
    // as an empty paragraph. With no heading set, no heading row is written.
    noHeadings->setCell("v", 1, 0);
    EXPECT_EQ(bodyOf(noHeadings),
        "<table border cellpadding=5>\n<tr>\n<td><p></p>\n</td>\n<td><p>v</p>\n</td>\n"
        "</tr>\n</table>\n");

    auto* headingsOnly = new OVMarkupTable;
    headingsOnly->setHeading("h", 0);
    EXPECT_EQ(bodyOf(headingsOnly),
        "<table border cellpadding=5>\n<tr>\n<th><p>h</p>\n</th>\n</tr>\n</table>\n");
}

TEST(MarkupTable, GrowsKeepingRowsFull)
{
    OVMarkupTable table;
    // Column 2 and row 1 are counted from 0, so the empty table grows to 3 columns and 2 rows.
    ASSERT_NE(table.setCell("x", 2, 1), nullptr);
    EXPECT_EQ(table.getColumnCount(), 3);
    EXPECT_EQ(table.getRowCount(), 2);
    EXPECT_FALSE(table.hasHeadings());
    // A heading counts as soon as it is set, even with empty text.
    table.setHeading("", 0);
    EXPECT_TRUE(table.hasHeadings());

    // A heading beyond the last column widens the data rows too: column 4 makes 5 columns
    // everywhere.
    table.setHeading("wide", 4);
    EXPECT_EQ(table.getColumnCount(), 5);
    // Every position outside the table yields one and the same cell object, so a different address
    // proves that column 4 really exists in this row.
    for (int row = 0; row < table.getRowCount(); ++row)
        EXPECT_NE(&table.getCell(4, row), &table.getCell(-1, 0)) << row;

    // A negative column is refused with null and leaves the size alone.
    EXPECT_EQ(table.setCell("x", -1, 0), nullptr);
    EXPECT_EQ(table.setHeading("x", -1), nullptr);
    EXPECT_EQ(table.getColumnCount(), 5);

    // Rows run from 0 to the count less one, so this index is the first one past the end.
    const OVMarkupTableCell& outside = table.getCell(0, table.getRowCount());
    EXPECT_EQ(&outside, &table.getCell(-1, 0));
    EXPECT_EQ(outside.getParagraph().size(), 0);
    EXPECT_EQ(table.getCell(2, 1).getParagraph().toText(), "x");
}

TEST(MarkupPage, AddTextMakesOneParagraphPerLine)
{
    // A newline ends a line and does not merely separate two: "a\n" gives one paragraph, "\n" one
    // empty paragraph and "" none. The blank line in "a\n\nb" is kept as an empty paragraph.
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "a\n\nb", { "a", "", "b" } },
        { "a\n", { "a" } },
        { "", {} },
        { "\n", { "" } },
    };
    for (const Case& c : cases) {
        OVMarkupPage page;
        EXPECT_EQ(page.addText(c.text), 0);
        ASSERT_EQ(page.size(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < page.size(); ++i)
            EXPECT_EQ(page.getElement(i)->toText(), c.lines[i]);
    }
}

TEST(MarkupPage, CopiesAreDeepAndTextsConcatenate)
{
    OVMarkupPage page;
    page.setTitle("t");
    auto* para = new OVMarkupParagraph("ab", 0, 0);
    // The image sits between the two texts to show that it adds nothing to the paragraph's text.
    para->addElement(new OVMarkupImage(":images/x.png"));
    para->addElement(new OVMarkupTextElement("cd", false));
    page.addElement(para);
    EXPECT_EQ(para->toText(), "abcd");
    // The page does not gather the text of its elements: it answers with an empty string although
    // its paragraph has text.
    EXPECT_EQ(page.toText(), "");

    OVMarkupPage copy(page);
    auto* copied = static_cast<OVMarkupParagraph*>(copy.getElement(0));
    // Bold is changed on the text inside the paragraph and the level on the paragraph itself, so a
    // copy that shared either would show up in the original.
    copied->getElement(0)->setBold(true);
    copied->setHeaderLevel(3);
    EXPECT_FALSE(para->getElement(0)->getBold());
    EXPECT_EQ(para->getHeaderLevel(), 0);
    EXPECT_EQ(copy.getTitle(), "t");
}

TEST(MarkupPage, NullElementIsAnAssertion)
{
    OVMarkupPage page;
    // The assertion both throws and leaves an error pending, and the page must remain empty.
    EXPECT_THROW(page.addElement(nullptr), OVErrDetails);
    EXPECT_EQ(page.size(), 0);
    EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_Assert);
    // The message quotes the failed condition word for word, so renaming that parameter changes
    // the expected text.
    EXPECT_EQ(OVError::instance()->pendingAspect(0), "Assertion Failed: nentry != nullptr");
    // The error object is shared by the whole process; left pending, this error would still be
    // there for later tests.
    OVError::instance()->popPendingError();
}

TEST(MarkupElement, StyledElementsStartBlank)
{
    OVMarkupTextElement text("x", false);
    EXPECT_TRUE(text.getForegroundColour().empty());
    EXPECT_TRUE(text.getBackgroundColour().empty());
    EXPECT_TRUE(text.getAnchor().empty());
    EXPECT_FALSE(text.getBold());
    EXPECT_FALSE(text.getItalics());
}
