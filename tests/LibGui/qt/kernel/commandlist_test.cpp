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
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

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

// A view of commands laid out at width, its font the tests' own.
struct View
{
    OVCommandListQt list { nullptr };

    View(const std::vector<OVCommandRow>& commands, int width)
    {
        list.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        list.setCommands(commands);
        list.resize(width, list.heightForWidth(width));
    }
    QImage picture() { return list.grab().toImage(); }
};

// The words the boxes of row stand for, each read back from what its box
// shows (the whole of a shortened one, as its tooltip shows it); false when
// a box shows what no word is shown as.
bool wordsOf(
    const OVCommandListQt& list, std::size_t r, const Row& row, std::vector<std::string>& words)
{
    words.clear();
    for (std::size_t w = 0; w < row.words.size(); ++w) {
        const Cell& box = row.words[w];
        const QString text = box.shortened ? list.wholeWord(r, w) : box.text;
        std::string word;
        if (!readShownCommandWord(text, list.font(), word))
            return false;
        words.push_back(word);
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

// A word too wide for the row shows its head and its length, in its own
// box, and the whole word on request: a megabyte is never laid out whole.
TEST(CommandList, ALongWordShowsItsHeadAndLength)
{
    const std::string word(1048576, 'x');
    View view({ commandOf(1, { "echo", word, "marks/victim" }) }, 400);
    const Row row = view.list.rows().at(0);
    ASSERT_EQ(row.words.size(), 3u);
    const Cell& box = row.words[1];
    EXPECT_TRUE(box.shortened);
    EXPECT_EQ(box.note, QString::fromUtf8("\u2026, 1,048,576 characters"));
    EXPECT_LT(box.text.size(), 200);
    EXPECT_LE(box.rect.right(), row.rect.right());
    EXPECT_EQ(view.list.wholeWord(0, 1).toStdString(), word);
    EXPECT_FALSE(row.words[2].shortened);
    expectApart({ row });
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
        { "a diaeresis above a Greek alpha", "\u03b1", "\u03b1\u0308", "\u03b1\\u0308" },
        { "a kasratan below an Arabic letter", "\u062c", "\u062c\u064d", "\u062c\\u064d" },
        { "an acute on an e, inside", "cafe", "cafe\u0301", "cafe\u0301" },
        { "an acute on a Greek alpha, inside", "\u03b1", "\u03b1\u0301", "\u03b1\u0301" },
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

// Over random commands the boxes give back exactly the words that run, and
// no two different commands give the same boxes.
TEST(CommandList, RandomCommandsReadBackAndNeverLookAlike)
{
    std::mt19937 random(110);
    std::uniform_int_distribution<int> count(1, 5);
    View probe({}, 400);
    const int rowCharacters = 400 / std::max(1, probe.list.fontMetrics().averageCharWidth());
    std::map<std::vector<QString>, std::vector<std::string>> seen;
    const int rounds = 300 * OvTest::thoroughness();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> words(static_cast<std::size_t>(count(random)));
        for (std::string& word : words)
            word = randomWord(random, rowCharacters);
        probe.list.setCommands({ commandOf(1, words) });
        const Row row = probe.list.rowsAt(400).at(0);
        std::vector<std::string> read;
        ASSERT_TRUE(wordsOf(probe.list, 0, row, read)) << round;
        ASSERT_EQ(read, words) << round;
        std::vector<QString> boxes;
        for (std::size_t w = 0; w < row.words.size(); ++w)
            boxes.push_back(
                row.words[w].shortened ? probe.list.wholeWord(0, w) : row.words[w].text);
        const auto known = seen.emplace(boxes, words);
        EXPECT_EQ(known.first->second, words) << round;
    }
}

} // namespace
