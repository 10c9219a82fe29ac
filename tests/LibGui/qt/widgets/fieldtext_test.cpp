// Plain text fields read back byte for byte: untouched, beside a typed line, and by code on screen.
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "tests/common/thoroughness.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

// The bytes written out, so that a failure shows which byte changed.
std::string bytesOf(const std::string& text)
{
    std::string out;
    char hex[8];
    for (const char c : text) {
        std::snprintf(
            hex, sizeof hex, "%02x ", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += hex;
    }
    return out;
}

// Characters of every class a received plan may hold, each pool one class.
const std::vector<std::vector<std::string>>& characterPools()
{
    static const std::vector<std::vector<std::string>> pools = [] {
        const std::vector<std::vector<char32_t>> points = {
            { 'a', 'Z', '0', '/', '-', '.', '"', '\'', '\\', '$', '%' }, // ASCII
            { ' ', ' ', ' ' }, // plain spaces, lone and in runs
            { 0x00, 0x01, 0x07, 0x08, '\t', 0x0b, 0x0c, '\r', 0x1b, 0x7f, 0x85, 0x9f }, // controls
            { 0x00ad, 0x200b, 0x200d, 0x200e, 0x202e, 0x2066, 0x2069, 0xfeff, 0xe0041 }, // format
            { 0x00a0, 0x2028, 0x2029, 0x2000, 0x2007, 0x202f, 0x3000, 0x1680 }, // separators
            { 0xfdd0, 0xfdd1, 0xfdef, 0xfffe, 0xffff, 0x1fffe, 0x10ffff }, // noncharacters
            { 0xe000, 0xf8ff, 0xf0000, 0x10fffd }, // private use
            { 0x0301, 0x0308, 0x035f, 0x064d, 0x20dd }, // combining marks
            { 0x05d0, 0x05d9, 0x0627, 0x0674, 0x0660 }, // right to left
            { 0x4e2d, 0x4e95, 0x30ce, 0xac00 }, // CJK
            { 0x1f600, 0x1f469, 0x2764, 0xfe0f }, // emoji
            { 0xfffc, 0xfffd, 0x2800, 0x3164 }, // object and replacement, blank-looking
        };
        std::vector<std::vector<std::string>> out;
        for (const auto& pool : points) {
            out.emplace_back();
            for (const char32_t c : pool)
                out.back().push_back(utf8(c));
        }
        // Bytes that are no UTF-8, and texts that look like codes but are typed.
        out.push_back(
            { "\xff", "\x80", "\xc0\x80", "\xe2\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80" });
        out.push_back({ "\\u2029", "\\x0d", "\\xff" });
        return out;
    }();
    return pools;
}

std::vector<std::string> randomLines(std::mt19937& random)
{
    const auto& pools = characterPools();
    std::vector<std::string> lines(1 + random() % 5);
    for (std::string& line : lines) {
        const std::size_t length = random() % 14;
        for (std::size_t i = 0; i < length; ++i) {
            const auto& pool = pools[random() % pools.size()];
            line += pool[random() % pool.size()];
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

void putCursor(QTextEdit& edit, int line, QTextCursor::MoveOperation where)
{
    QTextCursor cursor(edit.document()->findBlockByNumber(line));
    cursor.movePosition(where);
    edit.setTextCursor(cursor);
}

// Random lines of every class through the field: untouched they read back as
// stored; with a line typed after one of them, and a character typed at the
// start and at the end of others, every other byte stays, and what was typed
// reads as typed.
TEST(FieldText, RandomLinesOfEveryClassReadBackByteForByte)
{
    std::mt19937 random(119);
    const int rounds = 150 * OvTest::thoroughness();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> lines = randomLines(random);
        const std::string stored = joined(lines);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + bytesOf(stored));
        OVTextEditQt edit;
        setFieldText(&edit, stored);
        ASSERT_EQ(bytesOf(fieldText(&edit)), bytesOf(stored));
        ASSERT_EQ(edit.document()->blockCount(), static_cast<int>(lines.size()))
            << "a line shows as more or fewer lines";

        const int after = static_cast<int>(random() % lines.size());
        putCursor(edit, after, QTextCursor::EndOfBlock);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, QStringLiteral("touch typed"));
        lines.insert(lines.begin() + after + 1, "touch typed");
        const int atStart = static_cast<int>(random() % lines.size());
        putCursor(edit, atStart, QTextCursor::StartOfBlock);
        QTest::keyClicks(&edit, QStringLiteral("<"));
        lines[atStart] = "<" + lines[atStart];
        const int atEnd = static_cast<int>(random() % lines.size());
        putCursor(edit, atEnd, QTextCursor::EndOfBlock);
        QTest::keyClicks(&edit, QStringLiteral(">"));
        lines[atEnd] += ">";
        ASSERT_EQ(bytesOf(fieldText(&edit)), bytesOf(joined(lines)));
    }
}

// What the document cannot hold as itself, or would draw as a line break of
// its own, shows by its code inside its line; a run whose code the user
// changed reads as it is shown; setting what the field gives back changes
// nothing, not even the cursor.
TEST(FieldText, ASeparatorShowsByItsCodeInItsLineAndAnEditedCodeReadsAsShown)
{
    OVTextEditQt edit;
    const std::string stored
        = "echo step\u2029touch marks/ps\ntouch\u00a0marks/nbsp\nx\u2028y\r\xff";
    setFieldText(&edit, stored);
    ASSERT_EQ(edit.document()->blockCount(), 3);
    EXPECT_EQ(edit.document()->findBlockByNumber(0).text(),
        QStringLiteral("echo step\\u2029touch marks/ps"));
    EXPECT_EQ(
        edit.document()->findBlockByNumber(1).text(), QString::fromUtf8("touch\u00a0marks/nbsp"));
    EXPECT_EQ(edit.document()->findBlockByNumber(2).text(), QStringLiteral("x\\u2028y\\x0d\\xff"));

    QSignalSpy changes(&edit, &QTextEdit::textChanged);
    putCursor(edit, 1, QTextCursor::EndOfBlock);
    setFieldText(&edit, stored);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(edit.textCursor().blockNumber(), 1);

    // The user takes "9" out of the code: the line holds what it shows.
    QTextCursor cursor(edit.document()->findBlockByNumber(0));
    cursor.setPosition(cursor.position() + 14);
    cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
    ASSERT_EQ(cursor.selectedText(), QStringLiteral("9"));
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(
        fieldText(&edit), "echo step\\u202touch marks/ps\ntouch\u00a0marks/nbsp\nx\u2028y\r\xff");
}

} // namespace
