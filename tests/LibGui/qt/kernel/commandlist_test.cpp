// A question's commands as the view draws them: word boxes that read back as the words that run.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "tests/common/characterpools.h"
#include "tests/common/thoroughness.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QEnterEvent>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>

using namespace Omvari;
using Row = OVCommandListQt::Row;
using Cell = OVCommandListQt::Cell;

namespace {

OVCommandRow commandOf(int number, const std::vector<std::string>& words, bool runsNow = false)
{
    OVCommandRow row;
    row.number = number;
    row.entry = "\"Backup\" #5";
    row.runsNow = runsNow;
    row.words = words;
    row.written = shownCommand(words);
    return row;
}

// The font the views of these tests draw in.
QFont testFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 10);
}

// A view of commands laid out at width, its font the tests' own.
struct View
{
    OVCommandListQt list { nullptr };

    View(const std::vector<OVCommandRow>& commands, int width)
    {
        list.setFont(testFont());
        list.setCommands(commands);
        list.resize(width, list.heightForWidth(width));
    }
    QImage picture() { return list.grab().toImage(); }
};

// The words the boxes of row stand for, each read back from what its box
// shows; false when a box shows what no word is shown as.
bool wordsOf(
    const OVCommandListQt& list, std::size_t r, const Row& row, std::vector<std::string>& words)
{
    words.clear();
    for (std::size_t w = 0; w < row.words.size(); ++w) {
        const Cell& box = row.words[w];
        const QString text = box.text;
        std::string word;
        if (!readShownCommandWord(text, list.font(), word))
            return false;
        words.push_back(word);
    }
    return true;
}

// Whether box shows word: its text reads back as exactly the word, and
// its lines hold the text whole, each unit once, in order.
bool showsWord(const Cell& box, const std::string& word)
{
    std::string read;
    QString lines;
    for (int line = 0; line < box.lines(); ++line)
        lines += box.lineText(line);
    return readShownCommandWord(box.text, testFont(), read) && read == word && lines == box.text;
}

// Whether the boxes of row show exactly words, one box a word.
bool showsWords(const Row& row, const std::vector<std::string>& words)
{
    if (row.words.size() != words.size())
        return false;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (!showsWord(row.words[w], words[w]))
            return false;
    }
    return true;
}

// No two boxes of the view overlap, and each stands inside its row.
void expectApart(const std::vector<Row>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            EXPECT_GT(rows[r].rect.top(), rows[r - 1].rect.bottom());
        }
        const std::vector<Cell>& boxes = rows[r].words;
        for (std::size_t w = 0; w < boxes.size(); ++w) {
            EXPECT_TRUE(rows[r].rect.contains(boxes[w].rect)) << "row " << r << ", word " << w;
            for (std::size_t o = w + 1; o < boxes.size(); ++o)
                EXPECT_FALSE(boxes[w].rect.intersects(boxes[o].rect)) << w << " and " << o;
        }
    }
}

// Each command's boxes give back exactly the words that run, one box a word,
// however the words look: a space, a quote, a mark that draws across the
// space after its letter, letters that look like quotes, an empty word.
// Copy gives the lines as written.
TEST(CommandList, EachWordsBoxReadsBackAsTheWord)
{
    const std::vector<std::vector<std::string>> commands = {
        { "rm", "-rf", "marks/tmp\u035f", "marks/victim" },
        { "rm", "-rf", "\u05f2marks/old", "marks/victim", "marks/tmp\u05f2" },
        { "cp", "my file", "", "a\"b\\c", "line\nbreak", "\u02bax y\u02ba" },
        { "echo", "\xff\xfe", "\u202eevil", "\ua78cquoted\ua78c" },
    };
    std::vector<OVCommandRow> rows;
    for (std::size_t i = 0; i < commands.size(); ++i)
        rows.push_back(commandOf(static_cast<int>(i) + 1, commands[i], i == 0));
    rows[1].written = "rm -rf \u05f2marks/old marks/victim marks/tmp\u05f2";
    rows[1].writtenDiffers = true;
    View view(rows, 480);
    const std::vector<Row> laidOut = view.list.rows();
    ASSERT_EQ(laidOut.size(), commands.size());
    for (std::size_t r = 0; r < laidOut.size(); ++r) {
        SCOPED_TRACE(r);
        std::vector<std::string> words;
        EXPECT_TRUE(wordsOf(view.list, r, laidOut[r], words));
        EXPECT_EQ(words, commands[r]);
        EXPECT_EQ(laidOut[r].number.text.toStdString(), std::to_string(r + 1));
        EXPECT_EQ(laidOut[r].runsNow.rect.isEmpty(), r != 0);
        EXPECT_EQ(laidOut[r].written.rect.isEmpty(), r != 1);
    }
    expectApart(laidOut);
    // The line as written stands apart, below the words it reads otherwise than.
    EXPECT_GT(laidOut[1].written.rect.top(), laidOut[1].words.back().rect.bottom());

    QByteArray lines;
    for (const OVCommandRow& row : rows)
        lines += QByteArray::fromStdString(row.written) + '\n';
    lines.chop(1);
    EXPECT_EQ(view.list.copiedBytes(), lines);
    view.list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.list, OvTest::windowHangGuardMs));
    OvTest::saveScreenshot(&view.list, QStringLiteral("command_list_words"));
    QApplication::clipboard()->clear();
    QTest::keyClick(&view.list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), lines);
}

// Commands whose word holds a run of right-to-left letters, a digit or a
// space at the edge, a word padded to hide its tail past the row's edge,
// and long words that share their head and their length.
std::string cacheWord(const std::string& end)
{
    std::string word = "marks/cache/";
    for (int i = 0; i < 150; ++i)
        word += "./";
    return word + end;
}

std::string paddedScript(const std::string& end)
{
    return "echo done" + std::string(300, ' ') + end;
}

// A script whose long harmless ends hide what it does in its middle.
std::string longMiddleScript(const std::string& middle)
{
    return "echo " + std::string(2100, 'a') + " && " + middle + " marks/victim && echo "
        + std::string(2100, 'b');
}

// A path whose long runs of "./" hide where it climbs to in its middle.
std::string longMiddlePath(const std::string& middle)
{
    std::string dots;
    for (int i = 0; i < 1100; ++i)
        dots += "./";
    return "marks/cache/" + dots + middle + dots;
}

// Pairs of commands that run differently never draw the same picture, at
// any width the rows take: every word shows whole, a long one wrapping
// inside its own box; each character stands where the word holds it; each
// space shows, at a word's edges too.
TEST(CommandList, CommandsThatRunDifferentlyDrawDifferently)
{
    const struct
    {
        const char* name;
        std::vector<std::string> one;
        std::vector<std::string> two;
    } pairs[] = {
        { "long word, same head and length", { "rm", "-rf", cacheWord("../victim") },
            { "rm", "-rf", cacheWord("old-cache") } },
        { "right-to-left dotdot", { "rm", "-rf", "marks/\u05d0/../2024" },
            { "rm", "-rf", "marks/2024/../\u05d0" } },
        { "right-to-left and a digit", { "sh", "-c", "mv \u05d0 2" },
            { "sh", "-c", "mv 2 \u05d0" } },
        { "arabic dotdot", { "rm", "-rf", "marks/\u0628\u0627/../2024" },
            { "rm", "-rf", "marks/2024/../\u0628\u0627" } },
        { "trailing space", { "find", "marks", "-name", "keep " },
            { "find", "marks", "-name", "keep" } },
        { "leading space", { "find", "marks", "-name", " keep" },
            { "find", "marks", "-name", "keep" } },
        { "padded script", { "sh", "-c", paddedScript("&& rm -rf marks/victim") },
            { "sh", "-c", paddedScript("&& ls -l   marks/victim") } },
        { "long script, its middle different", { "sh", "-c", longMiddleScript("rm -rf") },
            { "sh", "-c", longMiddleScript("ls -ld") } },
        { "long path, its middle different", { "rm", "-rf", longMiddlePath("../victim/") },
            { "rm", "-rf", longMiddlePath("./keep-me/") } },
    };
    for (const auto& pair : pairs) {
        for (const int width : { 260, 480, 900 }) {
            SCOPED_TRACE(std::string(pair.name) + " at " + std::to_string(width));
            View one({ commandOf(1, pair.one) }, width);
            View two({ commandOf(1, pair.two) }, width);
            EXPECT_TRUE(showsWords(one.list.rows().at(0), pair.one));
            EXPECT_TRUE(showsWords(two.list.rows().at(0), pair.two));
            EXPECT_NE(one.picture(), two.picture());
        }
    }
}

// A word wider than the row wraps inside one box: as wide as the row, as
// tall as its lines, and the words after it below it.
TEST(CommandList, ALongWordWrapsInsideItsOneBox)
{
    const std::string word = cacheWord("../victim");
    View view({ commandOf(1, { "rm", word, "marks/x" }) }, 400);
    const Row row = view.list.rows().at(0);
    ASSERT_EQ(row.words.size(), 3u);
    const Cell& box = row.words[1];
    EXPECT_EQ(box.text.toStdString(), word);
    EXPECT_GT(box.lines(), 2);
    EXPECT_GE(box.rect.height(), box.lines() * view.list.fontMetrics().height());
    EXPECT_GT(box.rect.top(), row.words[0].rect.bottom());
    EXPECT_GT(row.words[2].rect.top(), box.rect.bottom());
    EXPECT_LE(box.rect.right(), row.rect.right());
    expectApart({ row });
    view.list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.list, OvTest::windowHangGuardMs));
    OvTest::saveScreenshot(&view.list, QStringLiteral("command_list_wrapped_word"));
}

// The column where pictures one and two first differ, or -1.
int firstDifferentColumn(const QImage& one, const QImage& two)
{
    if (one.size() != two.size())
        return 0;
    for (int x = 0; x < one.width(); ++x) {
        for (int y = 0; y < one.height(); ++y) {
            if (one.pixel(x, y) != two.pixel(x, y))
                return x;
        }
    }
    return -1;
}

// Where the view draws the character at i of word: the first column at
// which its picture differs from the picture of the word with that
// character swapped for another of its kind.
int columnOf(const std::string& word, std::size_t i, const std::string& swapped)
{
    const std::string other = word.substr(0, i) + swapped + word.substr(i + swapped.size());
    View one({ commandOf(1, { "sh", "-c", word }) }, 600);
    View two({ commandOf(1, { "sh", "-c", other }) }, 600);
    return firstDifferentColumn(one.picture(), two.picture());
}

// Letters that run right to left, digits and "/" and ".." stand left to
// right in the order the word holds them.
TEST(CommandList, CharactersStandInTheOrderTheWordHoldsThem)
{
    const std::string alef = "\u05d0";
    const std::string bet = "\u05d1";
    const struct
    {
        std::string word;
        std::size_t letter; // where the Hebrew letter is
        std::size_t digit; // where a digit is
    } cases[] = {
        { "mv " + alef + " 2", 3, 6 },
        { "mv 2 " + alef, 5, 3 },
        { "marks/" + alef + "/../2024", 6, 12 },
        { "marks/2024/../" + alef, 14, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const int letter = columnOf(c.word, c.letter, bet);
        const int digit = columnOf(c.word, c.digit, "3");
        ASSERT_GT(letter, 0);
        ASSERT_GT(digit, 0);
        EXPECT_EQ(letter < digit, c.letter < c.digit) << letter << " " << digit;
    }
}

// The pixels of picture inside rect drawn in colour.
int pixelsOf(const QImage& picture, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += picture.pixel(x, y) == colour.rgb();
    }
    return count;
}

// Each space of a word shows a mark of its own, at the word's edges too,
// a character wide: "keep " is no "keep" with a little more padding.
TEST(CommandList, EverySpaceOfAWordShowsAMark)
{
    const QColor mark = QApplication::palette().color(QPalette::Highlight);
    const struct
    {
        std::string word;
        int spaces;
    } cases[] = { { "keep", 0 }, { "keep ", 1 }, { " keep", 1 }, { "ke  ep", 2 } };
    View plain({ commandOf(1, { "keep" }) }, 400);
    const int plainWidth = plain.list.rows().at(0).words.at(0).rect.width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        View view({ commandOf(1, { c.word }) }, 400);
        const Cell box = view.list.rows().at(0).words.at(0);
        const int marked = pixelsOf(view.picture(), box.rect, mark);
        EXPECT_EQ(marked > 0, c.spaces > 0);
        EXPECT_GE(marked, 4 * c.spaces);
        EXPECT_GE(
            box.rect.width() - plainWidth, c.spaces * view.list.fontMetrics().averageCharWidth());
    }
    // A word padded with 300 spaces shows its tail, on the box's last line.
    const std::string padded = paddedScript("&& rm -rf marks/victim");
    View view({ commandOf(1, { "sh", "-c", padded }) }, 480);
    const Cell box = view.list.rows().at(0).words.at(2);
    EXPECT_EQ(box.text.toStdString(), padded);
    EXPECT_GT(box.lines(), 1);
    const int line = view.list.fontMetrics().height();
    const QRect lastLine(
        box.rect.left() + 1, box.rect.bottom() - 3 - line, box.rect.width() - 2, line);
    const QImage picture = view.picture();
    const int background = pixelsOf(picture, lastLine, QColor(picture.pixel(lastLine.topLeft())));
    const int ink
        = lastLine.width() * lastLine.height() - background - pixelsOf(picture, lastLine, mark);
    EXPECT_GT(ink, 0);
}

// The clusters of the words of commands, and of their entries, as a layout
// places them: each UTF-16 unit of these words is a cluster of its own.
qint64 clustersOf(const std::vector<OVCommandRow>& commands)
{
    qint64 clusters = 0;
    for (const OVCommandRow& command : commands) {
        clusters += static_cast<qint64>(command.entry.size());
        for (const std::string& word : command.words)
            clusters += static_cast<qint64>(word.size());
    }
    return clusters;
}

// A word of a megabyte shows whole, wrapped in its one box, each of its
// characters on one of the box's lines and its tail on the last.  Laying
// it out places each cluster once for a width; a paint hands the toolkit
// the characters of the lines it exposes, wherever they stand, no more;
// neither a paint nor a pointer resting on the word lays anything out.
TEST(CommandList, AMegabyteWordShowsWholeAndAPaintDrawsOnlyTheExposedLines)
{
    const std::string head = "head" + std::string(1048576 - 8, 'x');
    const std::vector<OVCommandRow> commands
        = { commandOf(1, { "echo", head + "tail", "marks/x" }) };
    const qint64 clusters = clustersOf(commands);
    const qint64 placed = OVCommandListQt::clustersPlaced();
    View view(commands, 400);
    EXPECT_EQ(OVCommandListQt::clustersPlaced() - placed, clusters);
    const Row row = view.list.rows().at(0);
    ASSERT_EQ(row.words.size(), 3u);
    const Cell& box = row.words[1];
    EXPECT_TRUE(showsWord(box, head + "tail"));
    EXPECT_GT(box.lines(), 1000);
    EXPECT_GT(row.words[2].rect.top(), box.rect.bottom());
    EXPECT_GE(view.list.height(), row.rect.bottom());
    expectApart({ row });

    int longest = 0;
    for (int line = 0; line < box.lines(); ++line)
        longest = std::max(longest, static_cast<int>(box.lineText(line).size()));
    const int height = 600;
    const int exposedLines = height / view.list.fontMetrics().height() + 2;
    for (const int top : { 0, box.rect.center().y(), view.list.height() - height }) {
        SCOPED_TRACE(top);
        const qint64 handed = OVCommandListQt::charactersHandedToQt();
        const qint64 before = OVCommandListQt::clustersPlaced();
        view.list.grab(QRect(0, top, view.list.width(), height));
        const qint64 drawn = OVCommandListQt::charactersHandedToQt() - handed;
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, exposedLines * longest + 64);
        EXPECT_EQ(OVCommandListQt::clustersPlaced(), before);
    }

    // The last line shows the tail: it draws otherwise than another tail's,
    // while the first lines draw the same.
    View other({ commandOf(1, { "echo", head + "tall", "marks/x" }) }, 400);
    const Cell otherBox = other.list.rows().at(0).words.at(1);
    ASSERT_EQ(otherBox.lines(), box.lines());
    const auto lineOf = [](View& shown, const Cell& cell, int line) {
        return shown.list.grab(shown.list.lineRect(cell, line)).toImage();
    };
    EXPECT_EQ(lineOf(view, box, 0), lineOf(other, otherBox, 0));
    EXPECT_NE(lineOf(view, box, box.lines() - 1), lineOf(other, otherBox, box.lines() - 1));

    const qint64 handed = OVCommandListQt::charactersHandedToQt();
    const qint64 before = OVCommandListQt::clustersPlaced();
    OvTest::hover(&view.list, box.rect.center());
    EXPECT_EQ(OVCommandListQt::charactersHandedToQt(), handed);
    EXPECT_EQ(OVCommandListQt::clustersPlaced(), before);
    EXPECT_TRUE(QToolTip::text().isEmpty());

    // Another width lays the view out once more, each cluster once.
    view.list.rowsAt(333);
    view.list.rowsAt(333);
    EXPECT_EQ(OVCommandListQt::clustersPlaced() - before, clusters);
}

// The pixels of picture outside every cell of rows, and what differs there
// from the background.
int inkOutsideCells(const QImage& picture, const std::vector<Row>& rows)
{
    QRegion cells;
    for (const Row& row : rows) {
        for (const Cell* cell :
            { &row.number, &row.entry, &row.runsNow, &row.writtenLabel, &row.written })
            cells += cell->rect;
        for (const Cell& box : row.words)
            cells += box.rect;
    }
    const QRgb background = picture.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!cells.contains(QPoint(x, y)) && picture.pixel(x, y) != background)
                ++ink;
        }
    }
    return ink;
}

// Whether text drawn unclipped where box draws it reaches past the box.
bool overhangs(const Cell& box, const QFont& font, const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.drawText(box.rect.adjusted(3, 1, -1, -1),
            Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, box.text);
    }
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) && !box.rect.contains(x, y))
                return true;
        }
    }
    return false;
}

// A glyph that draws past its box (a double diacritic across the space
// after its letter, marks piled on a capital) is clipped to the box: no
// pixel lands outside the cells, over another word or another row.
TEST(CommandList, NoGlyphReachesPastItsBox)
{
    const std::vector<std::string> words = { "marks/tmp\u035f", "marks/victim", "t\u035c",
        "\u1ec6\u0301\u0300\u0303", "\u0e01\u0e34\u0e4a\u0e31\u0e49" };
    View view({ commandOf(1, words, true), commandOf(2, words) }, 600);
    const std::vector<Row> rows = view.list.rows();
    bool someOverhang = false;
    for (const Row& row : rows) {
        for (const Cell& box : row.words)
            someOverhang = someOverhang || overhangs(box, view.list.font(), view.list.size());
    }
    if (!someOverhang)
        GTEST_SKIP() << "no word shows a glyph past its box in the fonts here";
    EXPECT_EQ(inkOutsideCells(view.picture(), rows), 0);
}

// A mark shows as itself only where it changes what its box draws: one
// that the font draws above or below the line, which the box clips, or
// beside its letter past the word's edge, shows by its code, so that the
// word never draws as the word without it; a mark drawn on its letter
// inside the box shows as itself.  The texts are those of the fonts the
// tests use; the pictures differ in any font.
TEST(CommandList, AMarkShowsAsItselfOnlyInsideItsBox)
{
    const struct
    {
        const char* kind;
        std::string plain;
        std::string marked;
        std::string shown; // in the marked word's box
    } cases[] = {
        { "a diaeresis that a p carries above the line", "keep", "keep\u0308", "keep\\u0308" },
        { "a Latin acute left of a Hebrew letter", "\u05d0\u05d1", "\u05d0\u05d1\u0301",
            "\u05d0\u05d1\\u0301" },
        { "an acute above a Cyrillic capital", "\u0416", "\u0416\u0301", "\u0416\\u0301" },
        { "a diaeresis above a Greek pi", "\u03c0", "\u03c0\u0308", "\u03c0\\u0308" },
        { "a kasratan below an Arabic letter", "\u062c", "\u062c\u064d", "\u062c\\u064d" },
        { "an acute on an e, inside", "cafe", "cafe\u0301", "cafe\u0301" },
        { "an acute on a Greek epsilon, inside", "\u03b5", "\u03b5\u0301", "\u03b5\u0301" },
        // An alpha passes for an ASCII a, with or without the same mark.
        { "an acute on a Greek alpha", "a\u0301", "\u03b1\u0301", "\\u03b1\\u0301" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        View plain({ commandOf(1, { "find", "-name", c.plain, "-delete" }) }, 400);
        View marked({ commandOf(1, { "find", "-name", c.marked, "-delete" }) }, 400);
        EXPECT_NE(plain.picture(), marked.picture());
        const std::vector<Row> rows = marked.list.rows();
        ASSERT_EQ(rows.at(0).words.size(), 4u);
        EXPECT_EQ(rows[0].words[2].text.toStdString(), c.shown);
        std::vector<std::string> words;
        EXPECT_TRUE(wordsOf(marked.list, 0, rows[0], words));
        EXPECT_EQ(words, (std::vector<std::string> { "find", "-name", c.marked, "-delete" }));
        // Only the one writing reads back: not the mark as itself where
        // the box shows it by its code.
        const std::string asItself = shownCommandWord(c.marked);
        std::string word;
        EXPECT_EQ(readShownCommandWord(toQString(asItself), marked.list.font(), word),
            asItself == c.shown);
    }
}

// Whether every character of text has its glyph in the tests' font or a
// font the toolkit falls back to.
bool drawnByAFont(const QString& text)
{
    QTextLayout layout(text, testFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const uint code : text.toUcs4()) {
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (std::none_of(runs.begin(), runs.end(),
                [code](const QGlyphRun& run) { return run.rawFont().supportsCharacter(code); }))
            return false;
    }
    return true;
}

// A word that draws like another one it is not gives another picture: a
// run of letters of one script that pass for ASCII ones (Cyrillic "copy",
// Greek "ooo", Cyrillic "scope"), and a character that draws like ASCII
// shell punctuation though Unicode's data names it no look-alike (U+0674
// and U+0559 like a quote, U+A67F like a backtick, an ideograph like "#"),
// or that no font draws (the same box for every such character), show by
// their codes in
// the word's box, where the reader reads the word.  So do the look-alikes
// that Unicode's data names.  Ordinary letters still show as themselves.
TEST(CommandList, ALookAlikeOfAnAsciiWordShowsByItsCodes)
{
    const auto script = [](const std::string& quote) {
        return "echo " + quote + " && rm -rf marks/victim && echo " + quote;
    };
    const struct
    {
        const char* kind;
        std::string word;
        std::string twin; // the ASCII word it draws like
        std::string shown; // in the word's box
    } cases[] = {
        { "Cyrillic like copy", "\u0441\u043e\u0440\u0443", "copy",
            "\\u0441\\u043e\\u0440\\u0443" },
        { "Greek like ooo", "keep.\u03bf\u03bf\u03bf", "keep.ooo", "keep.\\u03bf\\u03bf\\u03bf" },
        { "Cyrillic like scope", "\u0455\u0441\u043e\u0440\u0435", "scope",
            "\\u0455\\u0441\\u043e\\u0440\\u0435" },
        { "an Arabic high hamza like a quote", script("\u0674"), script("'"), script("\\u0674") },
        { "an Armenian half ring like a quote", script("\u0559"), script("'"), script("\\u0559") },
        { "a Cyrillic payerok like a backtick, or a character no font here draws", script("\ua67f"),
            script("`"), script("\\ua67f") },
        { "an ideograph like a hash", "echo \u4e95 rm -rf marks/victim",
            "echo # rm -rf marks/victim", "echo \\u4e95 rm -rf marks/victim" },
        { "a Hebrew ligature like a double quote", script("\u05f2"), script("\""),
            script("\\u05f2") },
        { "a Hebrew letter like a quote", script("\u05d9"), script("'"), script("\\u05d9") },
        { "kana like a slash", "marks/\u30ce..", "marks//..", "marks/\\u30ce.." },
        { "Han like a slash", "marks/\u4e3f..", "marks//..", "marks/\\u4e3f.." },
        { "an Arabic-Indic zero like a dot", "marks/\u0660\u0660/victim", "marks/../victim",
            "marks/\\u0660\\u0660/victim" },
        { "a modifier letter like an apostrophe", "it\u02bcs", "it's", "it\\u02bcs" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<std::string> words = { "sh", "-c", c.word, "-delete" };
        const std::vector<std::string> twin = { "sh", "-c", c.twin, "-delete" };
        View one({ commandOf(1, words) }, 480);
        View two({ commandOf(1, twin) }, 480);
        EXPECT_NE(one.picture(), two.picture());
        const std::vector<Row> rows = one.list.rows();
        ASSERT_EQ(rows.at(0).words.size(), 4u);
        EXPECT_EQ(rows[0].words[2].text.toStdString(), c.shown);
        std::vector<std::string> read;
        EXPECT_TRUE(wordsOf(one.list, 0, rows[0], read));
        EXPECT_EQ(read, words);
    }
    std::vector<OVCommandRow> all;
    for (const auto& c : cases)
        all.push_back(commandOf(static_cast<int>(all.size()) + 1, { "sh", "-c", c.word }));
    View shown(all, 600);
    OvTest::saveScreenshot(&shown.list, QStringLiteral("command_list_look_alikes"));

    // Letters and digits of the common scripts that draw like no ASCII
    // punctuation show as themselves, in the view's font and the fonts it
    // falls back to: the rule of the drawn glyph is no rule against a script.
    const char* const words[] = {
        "caf\u00e9", "M\u00fcller", "\u00eele", "\u0161koda", "\u0142\u00f3d\u017a", // Latin
        "\u043e\u0442\u0447\u0451\u0442", "\u0424\u043e\u0442\u043e", // Russian
        "\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u0438", // Ukrainian, Bulgarian
        "\u0436\u0443\u0440\u043d\u0430\u043b", "\u0458\u0435\u0436", // Serbian
        "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
        "\u03bb\u03cc\u03b3\u03bf\u03c2", // Greek
        "\u0570\u0561\u0575\u0565\u0580\u0565\u0576", // Armenian
        "\u05e9\u05dc\u05d5\u05dd", // Hebrew
        "\u0645\u0631\u062d\u0628\u0627", "\u0661\u0662\u0663", // Arabic
        "\u304b\u306a", "\u30b3\u30fc\u30d2\u30fc", "\u304f\u308b\u307e", // kana
        "\u65e5\u672c\u8a9e", "\u4e2d\u6587", "\u5341\u4e8c", "\u738b", "\u53e3", "\u4e0b", // Han
        "\ud55c\uad6d\uc5b4", // Hangul
    };
    const std::vector<std::string> ordinary(std::begin(words), std::end(words));
    View view({ commandOf(1, ordinary) }, 900);
    OvTest::saveScreenshot(&view.list, QStringLiteral("command_list_ordinary_letters"));
    const std::vector<Row> rows = view.list.rows();
    ASSERT_EQ(rows.at(0).words.size(), ordinary.size());
    for (std::size_t w = 0; w < ordinary.size(); ++w) {
        // Without a font that draws it (a machine without CJK fonts) a
        // character shows by its code, as the missing glyph would draw it
        // like any other missing one.
        if (drawnByAFont(toQString(ordinary[w]))) {
            EXPECT_EQ(rows[0].words[w].text.toStdString(), ordinary[w]) << w;
        }
    }
}

// The characters of blocks that hold look-alikes of ASCII punctuation and
// letters of the common scripts, or of the whole Basic Multilingual Plane
// for a thorough run: each that shows as itself, past ASCII, and no mark.
std::vector<char32_t> sampleOfCharacters()
{
    static const std::pair<char32_t, char32_t> blocks[] = {
        { 0xa1, 0x24f }, // Latin-1 and Latin extended
        { 0x2b0, 0x2ff }, // modifier letters
        { 0x370, 0x58f }, // Greek, Cyrillic, Armenian
        { 0x590, 0x6ff }, // Hebrew, Arabic
        { 0x2000, 0x206f }, // general punctuation
        { 0x3000, 0x312f }, // CJK symbols, kana, Bopomofo
        { 0x4e00, 0x4fff }, // ideographs
        { 0xa640, 0xa69f }, // Cyrillic extended
        { 0xff00, 0xffef }, // full and half width forms
    };
    std::vector<std::pair<char32_t, char32_t>> ranges(std::begin(blocks), std::end(blocks));
    if (OvTest::thoroughness() > 1)
        ranges = { { 0xa1, 0xffff } };
    std::vector<char32_t> sample;
    for (const auto& range : ranges) {
        for (char32_t c = range.first; c <= range.second; ++c) {
            const QChar::Category category = QChar::category(c);
            const bool mark = category == QChar::Mark_NonSpacing
                || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
            if (!mark && showsAsItself(c))
                sample.push_back(c);
        }
    }
    return sample;
}

// Which characters of sample a text of all of them, each between dots,
// shows by their codes through show: judged together and anew, as a first
// question judges them.
std::vector<bool> shownByCode(const std::vector<char32_t>& sample, const QFont& font,
    QString (*show)(const QString&, const QFont&))
{
    QString text;
    for (const char32_t c : sample)
        text += QString::fromUcs4(&c, 1) + QLatin1Char('.');
    forgetGlyphVerdicts();
    const QStringList shown = show(text, font).split(QLatin1Char('.'));
    std::vector<bool> byCode;
    for (std::size_t k = 0; k < sample.size(); ++k)
        byCode.push_back(shown.value(static_cast<int>(k)) != QString::fromUcs4(&sample[k], 1));
    return byCode;
}

// The verdict that a question gives a character on its first sight, judged
// with its neighbours and with the cheap tests first (the glyph's extent
// before it is drawn, its place and size before its pieces and outline),
// is the verdict of the character's glyph compared whole, alone, with
// every punctuation glyph: no cheap test lets a look-alike through, nor
// stops an ordinary letter.  Ideographs like "#" and "|", kana and
// Bopomofo like "/" and "<", signs like quotes are in the sample.
TEST(CommandList, TheGlyphRulesCheapTestsGiveTheVerdictOfTheWholeComparison)
{
    const QFont font = testFont();
    const std::vector<char32_t> sample = sampleOfCharacters();
    const std::vector<bool> inkless = shownByCode(sample, font, withInklessByCode);
    const std::vector<bool> byCode = shownByCode(sample, font, withShellLookAlikesByCode);
    int lookAlikes = 0;
    for (std::size_t k = 0; k < sample.size(); ++k) {
        if (inkless[k])
            continue;
        const bool whole = drawsLikeShellPunctuation(font, sample[k], true);
        EXPECT_EQ(byCode[k], whole) << std::hex << "U+" << static_cast<unsigned>(sample[k]);
        lookAlikes += whole;
    }
    // The comparison has look-alikes to find (U+0674, U+0559 and U+05D9
    // among them), on any machine.
    EXPECT_GE(lookAlikes, 3);
}

// A long word against the same text with a space inside never gives the
// same picture, at any width the row breaks: the gap between two boxes
// shows where the space parts two words.  Nor does a word that pads itself
// to pass for a second numbered command.
TEST(CommandList, AWrapNeverHidesASpace)
{
    const std::string xs(66, 'x');
    const struct
    {
        std::vector<std::string> one;
        std::vector<std::string> two;
    } cases[] = {
        { { "rm", xs + " marks/victim" }, { "rm", xs, "marks/victim" } },
        { { "echo", xs + "2. \"Backup up\" #5: ls marks/victim" },
            { "echo", xs + "2.", "\"Backup", "up\"", "#5:", "ls", "marks/victim" } },
        { { "echo", xs + " (written as: echo)" }, { "echo", xs, "(written as: echo)" } },
    };
    for (const auto& c : cases) {
        for (int width = 120; width <= 900; width += 13) {
            SCOPED_TRACE(width);
            View one({ commandOf(1, c.one) }, width);
            View two({ commandOf(1, c.two) }, width);
            EXPECT_NE(one.picture(), two.picture());
        }
    }
}

// A random word: code points of every plane and category, spaces of every
// kind, marks, quotes and their look-alikes, bytes that are not UTF-8,
// pieces that try the rules of characters (a mark on a letter of every
// script, a letter of every script alone between ASCII punctuation, a
// look-alike of ASCII punctuation), and now and then a word about as long
// as a row holds.
std::string randomWord(std::mt19937& random, int rowCharacters)
{
    static const char32_t chosen[] = { U' ', U'\t', U'\n', U'"', U'\'', U'\\', U'x', U'u', U'1',
        0xa0, 0x2000, 0x2009, 0x200b, 0x3000, 0x202e, 0x2066, 0x0301, 0x035f, 0x035c, 0x0362,
        0x05d0, 0x05f2, 0xa78c, 0x02ba, 0x201c, 0xff02, 0x0627, 0x0915, 0x0e01, 0x4e2d, 0xac00,
        0xfdd0, 0xfffc, 0xe000, 0x1f600, 0x1d159, 0xe0041, 0x2800 };
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> nearRow(rowCharacters - 8, rowCharacters + 8);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(chosen) - 1);
    std::uniform_int_distribution<char32_t> anyCode(1, 0x10ffff);
    const int characters = kind(random) == 0 ? nearRow(random) : length(random);
    std::string word;
    for (int i = 0; i < characters; ++i) {
        if (random() % 8 == 0) {
            word += OvTest::characterPools().characterPiece(random);
            continue;
        }
        const int k = kind(random);
        if (k == 0) {
            word += '\xff';
            continue;
        }
        char32_t c = k < 5 ? chosen[pick(random)] : (k < 8 ? U'a' + k : anyCode(random));
        if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        word += utf8Text(c);
    }
    return word;
}

// A random word of the kinds that have passed for others: a run of
// right-to-left letters (Hebrew, Arabic) beside "/", "..", digits and Latin,
// spaces at its edges, or a word of about as many characters as a box
// once showed whole, just within that bound or just past it.
std::string awkwardWord(std::mt19937& random)
{
    static const char* const pieces[] = { "\u05d0", "\u05d1\u05d2", "\u0628\u0627", "\u0661", "/",
        "..", "/../", "2024", "marks", "-", " ", "x" };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<int> count(1, 7);
    if (kind(random) == 0) {
        constexpr int oldBound = 4000;
        std::uniform_int_distribution<int> nearBound(oldBound - 3, oldBound + 3);
        std::string word(static_cast<std::size_t>(nearBound(random)), 'w');
        word[pick(random) % word.size()] = 'v';
        return word;
    }
    std::string word;
    for (int i = count(random); i > 0; --i)
        word += pieces[pick(random)];
    return word;
}

// A digest of picture, to tell pictures apart.
QByteArray digestOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QSize size = image.size();
    hash.addData(reinterpret_cast<const char*>(&size), sizeof(QSize));
    hash.addData(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return hash.result();
}

// Over random commands the boxes give back exactly the words that run, and
// no two different commands give the same picture.
TEST(CommandList, RandomCommandsReadBackAndNeverLookAlike)
{
    std::mt19937 random(110);
    std::uniform_int_distribution<int> count(1, 5);
    std::uniform_int_distribution<int> awkward(0, 2);
    constexpr int width = 400;
    View probe({}, width);
    const int rowCharacters = width / std::max(1, probe.list.fontMetrics().averageCharWidth());
    std::map<QByteArray, std::vector<std::string>> seen;
    const int rounds = 300 * OvTest::thoroughness();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> words(static_cast<std::size_t>(count(random)));
        for (std::string& word : words)
            word = awkward(random) == 0 ? awkwardWord(random) : randomWord(random, rowCharacters);
        probe.list.setCommands({ commandOf(1, words) });
        probe.list.resize(width, probe.list.heightForWidth(width));
        const Row row = probe.list.rowsAt(width).at(0);
        ASSERT_TRUE(showsWords(row, words)) << round;
        const auto known = seen.emplace(digestOf(probe.picture()), words);
        EXPECT_EQ(known.first->second, words) << round;
    }
}

} // namespace
