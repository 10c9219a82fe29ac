// Tests of the text utilities: search, split, CSV, escaping, numbers, patterns.
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/textstr/ovtextstr.h"
#include "tests/common/characterpools.h"

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <thread>

using namespace Omvari;

namespace {

using Texts = std::vector<std::string>;
const std::uint64_t NotFound = ~std::uint64_t(0);

// Runs call, which must raise a thrown internal error; returns that error and
// leaves no error pending.
OVErrDetails raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OVErrDetails& details) {
        OVError::instance()->popPendingError();
        return details;
    }
    ADD_FAILURE() << "no error was raised";
    return OVErrDetails();
}

// Every record of the stream, up to the number asked for.
std::vector<Texts> readRecords(const std::string& input, size_t count)
{
    std::istringstream stream(input);
    std::vector<Texts> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(readCsvRecord(stream));
    return records;
}

} // namespace

// ---------------------------------------------------------------------------
// Search and extraction
// ---------------------------------------------------------------------------
TEST(TextSearch, FindAndExtractPositions)
{
    struct Case
    {
        std::string text, pattern;
        int from, result;
        std::string out;
    };
    const Case findCases[] = {
        { "abc", "c", 3, 3, "" },
        { "abc", "", 1, 1, "" },
        { "abc", "b", 0, 1, "" },
        { "abcabc", "b", 2, 4, "" },
        { "abc", "", 3, 3, "" },
    };
    for (const Case& c : findCases)
        EXPECT_EQ(findText(c.text, c.pattern, c.from), c.result) << c.text << " " << c.from;

    const Case textCases[] = {
        { "a--b--c", "--", 2, 4, "-b" },
        { "a--b--c", "--", 3, 4, "b" },
        { "a--b--c", "--", 5, 7, "-c" },
        { "a--b--c", "--", 0, 1, "a" },
        { "a--b--c", "", 2, 2, "" },
        { "a--b--c", "--", 7, 7, "" },
    };
    for (const Case& c : textCases) {
        std::string out = "stale";
        EXPECT_EQ(extractUntilText(c.text, out, c.pattern, c.from), c.result) << c.from;
        EXPECT_EQ(out, c.out) << c.from;
    }

    const Case charCases[] = {
        { "name=value", "=", 0, 4, "name" },
        { "name=value", "=", 5, 10, "value" },
        { "name=value", "=", 10, 10, "" },
        { "a=b=c", "=", 2, 3, "b" },
    };
    for (const Case& c : charCases) {
        std::string out = "stale";
        EXPECT_EQ(extractUntilChar(c.text, out, c.pattern[0], c.from), c.result) << c.from;
        EXPECT_EQ(out, c.out) << c.from;
    }
}

TEST(TextSearch, PositionOutsideTextRaisesStringBounds)
{
    std::string out;
    struct Case
    {
        std::function<void()> call;
        std::string details;
    };
    const Case cases[] = {
        { [] { findText("abc", "c", 4); }, "String position out of bounds." },
        { [] { findText("abc", "c", -1); }, "String position out of bounds." },
        { [&] { extractUntilText("abc", out, "b", 4); }, "Position out of bounds." },
        { [&] { extractUntilChar("name=value", out, '=', -1); },
            "Position -1 out of bounds in \"name=value\"." },
        { [&] { extractUntilChar("ab", out, '=', 3); }, "Position 3 out of bounds in \"ab\"." },
    };
    for (const Case& c : cases) {
        out = "stale";
        const OVErrDetails details = raisedBy(c.call);
        EXPECT_EQ(details.code(), OVErrC_StringBounds) << c.details;
        EXPECT_EQ(details.severity(), 3);
        EXPECT_EQ(details.aspect(0), c.details);
    }
    EXPECT_EQ(out, "") << "an extraction leaves its output empty on a bad position";
}

TEST(TextSearch, CaseInsensitiveSearchAndComparison)
{
    EXPECT_EQ(findTextNoCase("", "abc"), 0u);
    EXPECT_EQ(findTextNoCase("XY", "abxy"), 2u);
    EXPECT_EQ(findTextNoCase("q", "abc"), NotFound);
    EXPECT_EQ(findTextNoCase("abc", "ab"), NotFound);

    struct Case
    {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        { "Abc", "aBC", true },
        { "abc", "abcd", false },
        { "", "", true },
        // Only ASCII letters change case: neighbours that differ by the case
        // bit are different bytes, and Latin-1 letters keep their case.
        { "[", "{", false },
        { "@", "`", false },
        { "\xe9", "\xc9", false },
        { "\xc3\xa9", "\xc3\x89", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TextSearch, FindUniqueEntry)
{
    const Texts months = { "MARCH", "MAY", "JUNE" };
    struct Case
    {
        std::string text;
        Texts entries;
        bool prefix, ignoreCase;
        int index;
    };
    const Case cases[] = {
        { "MA", months, true, false, -1 }, // an exact match does not win over other prefixes
        { "MAR", months, true, false, 0 },
        { "may", months, true, true, 1 },
        { "may", months, true, false, -1 },
        { "MAY", months, false, false, 1 },
        { "MA", { "MA", "MAY" }, false, false, 0 },
        { "", { "ONE" }, true, false, 0 },
        { "", { "ONE", "TWO" }, true, false, -1 },
        { "JUNEX", months, true, false, -1 },
        { "X", {}, true, true, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(findUniqueEntry(c.text, c.entries, c.prefix, c.ignoreCase), c.index) << c.text;
}

// ---------------------------------------------------------------------------
// Splitting and replacing
// ---------------------------------------------------------------------------
TEST(TextSplit, SplitAtCharAndSplitText)
{
    struct AtCase
    {
        std::string text, before, after;
    };
    const AtCase atCases[] = {
        { "key", "", "key" },
        { "a=b=c", "a", "b=c" },
        { "=x", "", "x" },
        { "", "", "" },
        { "x=", "x", "" },
    };
    for (const AtCase& c : atCases) {
        std::string before = "stale", after = "stale";
        EXPECT_EQ(splitAtChar(c.text, '=', before, after), OVErrC_ok);
        EXPECT_EQ(before, c.before) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }

    struct SplitCase
    {
        std::string text;
        Texts pieces;
    };
    const SplitCase splitCases[] = {
        { "a,,b", { "a", "", "b" } },
        { "a,", { "a" } },
        { ",a", { "", "a" } },
        { ",", { "" } },
        { "", {} },
        { "a,b,,", { "a", "b", "" } },
    };
    for (const SplitCase& c : splitCases) {
        EXPECT_EQ(splitText(c.text, ','), c.pieces) << c.text;
        Texts out = { "stale" };
        splitText(c.text, ',', out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

TEST(TextSplit, ReplaceText)
{
    struct Case
    {
        std::string text, from, to, result;
    };
    const Case cases[] = {
        { "aaa", "a", "aa", "aaaaaa" }, // inserted text is never searched again
        { "abc", "", "x", "abc" },
        { "abc", "b", "b", "abc" },
        { "a.b.c", ".", "", "abc" },
        { "xaaax", "aa", "a", "xaax" },
        { "abab", "ab", "ba", "baba" },
        { "", "a", "b", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceText(c.text, c.from, c.to), c.result) << c.text;
}

// ---------------------------------------------------------------------------
// CSV
// ---------------------------------------------------------------------------
TEST(TextCsv, QuoteTextReadsBackAsOneField)
{
    struct Case
    {
        std::string text, quoted;
    };
    const Case cases[] = {
        { "", "\"\"" },
        { "say \"hi\", twice", "\"say \"\"hi\"\", twice\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "\"", "\"\"\"\"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteText(c.text), c.quoted);
        std::istringstream stream("x," + quoteText(c.text) + "\n");
        EXPECT_EQ(readCsvRecord(stream), (Texts { "x", c.text }));
    }
}

TEST(TextCsv, FieldsThatASpreadsheetWouldEvaluateAreWrittenAsText)
{
    struct Case
    {
        std::string text, field;
    };
    const Case cases[] = {
        { "=SUM(A1)", "\"'=SUM(A1)\"" },
        { "+1+1", "\"'+1+1\"" },
        { "-2+3", "\"'-2+3\"" },
        { "@cmd", "\"'@cmd\"" },
        { "-", "\"'-\"" },
        { "=\"x\"", "\"'=\"\"x\"\"\"" },
        // Plain numbers, signed ones too, stay numbers.
        { "-12.5", "\"-12.5\"" },
        { "+7", "\"+7\"" },
        { "-.5e-3", "\"-.5e-3\"" },
        { "-1e", "\"'-1e\"" },
        // A formula character elsewhere is harmless.
        { "a=b", "\"a=b\"" },
        { "", "\"\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(TextQt, ConversionKeepsEveryByte)
{
    const std::string texts[] = { "", "M\xc3\xbcller", std::string("a\0b", 3) };
    for (const std::string& text : texts) {
        EXPECT_EQ(fromQString(toQString(text)), text);
    }
    EXPECT_EQ(toQString("M\xc3\xbcller"), QString::fromUtf16(u"M\u00fcller"));
}

TEST(TextCsv, ReadCsvRecord)
{
    struct Case
    {
        std::string input;
        std::vector<Texts> records;
    };
    const Case cases[] = {
        { "a,b", { { "a", "b" } } },
        { "a,b,", { { "a", "b", "" } } },
        { "\n", { {} } },
        { "", { {} } },
        { ",", { { "", "" } } },
        // An empty quoted field is kept, last or alone.
        { "a,\"\"", { { "a", "" } } },
        { "\"\"\n\"\",\"\"\r\n", { { "" }, { "", "" } } },
        { "\"x\"\"y\",z", { { "x\"y", "z" } } },
        { "x\"y,z\"w,v", { { "xy,zw", "v" } } },
        { "a,\"b\nc\"\nnext", { { "a", "b\nc" }, { "next" } } },
        { "a,\"b\n\nc\"", { { "a", "b\n\nc" } } },
        // CR LF inside quotes is one line break, so is a lone CR.
        { "a,\"b\r\nc\"\r\nnext\r\n", { { "a", "b\nc" }, { "next" } } },
        { "\"a\rb\"", { { "a\nb" } } },
        // A carriage return ending the line outside quotes adds no field.
        { "a,b\r\nc", { { "a", "b" }, { "c" } } },
        // An unterminated quote takes the rest of the input.
        { "\"abc\nd,e", { { "abc\nd,e\n" } } },
        { "\"a\"\n\"b\"", { { "a" }, { "b" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRecords(c.input, c.records.size()), c.records) << c.input;
}

// ---------------------------------------------------------------------------
// Cleaning and escaping
// ---------------------------------------------------------------------------
TEST(TextClean, CleanWhitespaceOnTextAndCString)
{
    struct Case
    {
        std::string text;
        bool tabs, breaks, start, end;
        std::string result;
    };
    const Case cases[] = {
        { " \t\r\n \r\n", true, true, true, true, "" },
        { "\r\n\r\nx", false, true, false, false, "x" },
        { "\r x", false, false, true, false, "\r x" }, // trimStart leaves a carriage return
        { "\n\t x", false, false, true, false, "x" },
        { "x \t\r\n", false, false, false, true, "x" },
        { "  a\tb  c \r\n", true, true, true, true, "a b  c" },
        { "\ta\t", true, false, false, false, " a " },
        { "a\r\nb", false, true, false, false, "ab" },
        { std::string("ab\0 cd", 6), false, false, false, false, "ab" },
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        cleanWhitespace(text, c.tabs, c.breaks, c.start, c.end);
        EXPECT_EQ(text, c.result) << c.text;

        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        cleanWhitespace(buffer.data(), c.tabs, c.breaks, c.start, c.end);
        EXPECT_STREQ(buffer.data(), c.result.c_str()) << c.text;
    }

    const OVErrDetails details
        = raisedBy([] { cleanWhitespace(static_cast<char*>(nullptr), true, true, true, true); });
    EXPECT_EQ(details.code(), OVErrC_Assert);
    EXPECT_EQ(details.aspect(0), "Assertion Failed: (strng != nullptr )");
}

TEST(TextClean, CleanedText)
{
    struct Case
    {
        std::string text;
        bool tabs, breaks, start, end;
        std::string result;
    };
    const Case cases[] = {
        { "  a\r\nb\t ", true, true, true, true, "a  b" },
        { "\r x", false, false, true, false, "x" }, // unlike cleanWhitespace
        { "\ta\n", false, true, false, false, "\ta " },
        { "\ta\n", true, false, false, true, " a" },
        { " \r\n\t", false, false, true, true, "" },
        { " \r\n\t", false, false, false, false, " \r\n\t" },
        { std::string("a\0b", 3), false, false, false, false, std::string("a\0b", 3) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanedText(c.text, c.tabs, c.breaks, c.start, c.end), c.result) << c.text;
}

TEST(TextEscape, EscapeUnescapeAndRoundTrip)
{
    struct Case
    {
        std::string plain, escaped;
    };
    const Case escapeCases[] = {
        { "a\nb", "a\\nb" },
        { "a\\b", "a\\\\b" },
        { "a\r\nb", "a\\nb" },
        { std::string("a\0b", 3), "ab" },
        { "\\n", "\\\\n" },
    };
    for (const Case& c : escapeCases)
        EXPECT_EQ(escapeText(c.plain), c.escaped) << c.plain;

    const Case unescapeCases[] = {
        { "\n", "\\n" },
        { "\\", "\\\\" },
        { "x", "\\x" },
        { "ab\\", "ab\\" },
        { "\\n", "\\\\n" },
        { "\\\\", "\\\\\\" },
        { "\"", "\\\"" },
    };
    for (const Case& c : unescapeCases)
        EXPECT_EQ(unescapeText(c.escaped), c.plain) << c.escaped;

    // The round trip loses only carriage returns and zero bytes.
    const std::string samples[] = {
        "",
        "plain",
        "line\nbreak",
        "back\\slash\\",
        "\\n literally",
        "\\\n\\",
        "a\r\nb",
        std::string("zero\0byte\n", 10),
    };
    for (const std::string& sample : samples) {
        std::string expected;
        for (char c : sample) {
            if (c != '\r' && c != '\0')
                expected += c;
        }
        EXPECT_EQ(unescapeText(escapeText(sample)), expected) << sample;
        EXPECT_EQ(escapeText(sample).find_first_of(std::string("\n\r\0", 3)), std::string::npos);
    }
}

// What a person could not read, or that would change how the rest reads,
// shows escaped; letters of any script show as they are; a cut never splits a
// character or an escape.
TEST(TextEscape, VisibleTextEscapesWhatDoesNotShowAndCutsWhole)
{
    const struct
    {
        std::string text;
        std::size_t maxBytes;
        std::string shown;
    } cases[] = {
        { "Zoë Müller, Überprüfung", std::string::npos, "Zoë Müller, Überprüfung" },
        { "a\nb\\c\td", std::string::npos, "a\\nb\\c\\x09d" },
        { std::string("\x1b[2J\x7f\0", 6), std::string::npos, "\\x1b[2J\\x7f\\x00" },
        // Bytes outside UTF-8: a stray byte, a sequence cut short, an
        // overlong form, a surrogate, past U+10FFFF.
        { "a\xff"
          "b\xc3",
            std::string::npos, "a\\xffb\\xc3" },
        { "\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", std::string::npos,
            "\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80" },
        // A C1 control, direction overrides, a zero-width space, a byte
        // order mark and a line separator do not show.
        { "\xc2\x85"
          "a\xe2\x80\xae"
          "b\xe2\x80\x8b\xef\xbb\xbf\xe2\x80\xa8",
            std::string::npos, "\\u0085a\\u202eb\\u200b\\ufeff\\u2028" },
        { "abcdef", 6, "abcdef" },
        { "abcdef", 3, "abc..." },
        { "ab\x01", 4, "ab..." },
        { "aë", 2, "a..." },
        { "", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.text, false, false, c.maxBytes), c.shown) << c.text;
}

// Every kind of character that shows nothing, or nothing a reader can rely
// on, shows by its code, and a word that holds one does not read as one word;
// letters of any script, with the marks a letter carries, show as they are.
TEST(TextEscape, EveryKindOfHiddenCharacterShowsByItsCode)
{
    const std::string acute = "\u0301";
    const struct
    {
        const char* kind;
        std::string text;
        std::string shown; // empty: shows as it is, and reads as one word
        bool commandWord = true; // false: shows as it is, but not as itself in a command
    } cases[] = {
        { "no-break space", "a\u00a0b", "a\\u00a0b" },
        { "narrow no-break space", "a\u202fb", "a\\u202fb" },
        { "ideographic space", "a\u3000b", "a\\u3000b" },
        { "em space", "a\u2003b", "a\\u2003b" },
        { "braille blank", "echo\u2800\u2800x", "echo\\u2800\\u2800x" },
        { "Hangul choseong filler", "a\u115fb", "a\\u115fb" },
        { "Hangul jungseong filler", "a\u1160b", "a\\u1160b" },
        { "Hangul filler", "a\u3164b", "a\\u3164b" },
        { "halfwidth Hangul filler", "a\uffa0b", "a\\uffa0b" },
        { "variation selector", "vs\ufe0fend", "vs\\ufe0fend" },
        { "variation selector supplement", "vs\U000e0100end", "vs\\U000e0100end" },
        { "combining grapheme joiner", "a\u034fb", "a\\u034fb" },
        { "Mongolian variation selector", "a\u180bb", "a\\u180bb" },
        { "Khmer inherent vowel", "a\u17b4b", "a\\u17b4b" },
        { "soft hyphen", "a\u00adb", "a\\u00adb" },
        { "reserved ignorable", "a\u2065b\ufff0", "a\\u2065b\\ufff0" },
        { "marks past three on a letter", "e" + acute + acute + acute + acute + acute + "x",
            "e" + acute + acute + acute + "\\u0301\\u0301x" },
        // A mark repeated on one letter is invisible to a reader: fine in
        // plain text, not in a command word.
        { "marks in a row count anew after a letter",
            "a" + acute + acute + acute + "b" + acute + acute + acute, "", false },
        // A mark that follows no letter would join what stands before it.
        { "mark at the start", "\u0332old", "\\u0332old" },
        { "marks after a space, a quote, a digit and a character shown by its code",
            "a \u0332b \"\u0301 7\u20dd \x01\u0301 \u200b\u093e",
            "a \\u0332b \"\\u0301 7\\u20dd \\x01\\u0301 \\u200b\\u093e" },
        { "marks of Indic and Thai letters", "\u0915\u094d\u0937\u093e \u0e01\u0e34", "" },
        { "letters of other scripts", "Überprüfung Ελληνικά 日本語 \u05e9\u05c1\u05b8", "" },
        { "a picture of the plane beyond 16 bits", "\U0001f600", "", false },
        // Whatever draws nothing of its own shows by its code, listed or not.
        { "control",
            "a\x01"
            "b\xc2\x9f",
            "a\\x01b\\u009f" },
        { "format characters", "a\u200db\u2066c\U000110bd", "a\\u200db\\u2066c\\U000110bd" },
        { "line and paragraph separators", "a\u2028b\u2029", "a\\u2028b\\u2029" },
        { "spaces but the plain one", "a\u1680b\u205f", "a\\u1680b\\u205f" },
        { "noncharacters that break a document's frames", "echo\ufdd0\ufdd1x",
            "echo\\ufdd0\\ufdd1x" },
        { "noncharacters of every plane", "\ufdef\ufffe\uffff\U0001ffff\U0010ffff",
            "\\ufdef\\ufffe\\uffff\\U0001ffff\\U0010ffff" },
        { "private use", "a\ue000b\U000f0000", "a\\ue000b\\U000f0000" },
        { "unassigned", "a\u0378b\U0002fffd", "a\\u0378b\\U0002fffd" },
        { "object replacement", "touch a\ufffc\ufffc b", "touch a\\ufffc\\ufffc b" },
        { "replacement character", "a\ufffdb", "a\\ufffdb" },
        { "digits and numbers", "0123 \u0664\u0665 \u00bd \u2167", "" },
        { "punctuation", "\u00bf\u00a1\u00ab\u00bb\u2014\u3002", "", false },
        { "symbols", "\u20ac\u00b1\u00a9\u2192\u2603", "", false },
        { "letters of right-to-left scripts",
            "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(visibleText(c.text, false, false), c.shown.empty() ? c.text : c.shown);
        const bool oneWord = c.text.find(' ') == std::string::npos;
        EXPECT_EQ(readsAsOneWord(c.text), c.shown.empty() && oneWord && c.commandWord);
    }
}

// Over every code point: one that shows as itself is a character that draws,
// never one of the kinds that give a text a structure or a blank of their
// own, and shows in a text exactly as showsAsItself says.
TEST(TextEscape, NoCodePointThatDrawsNothingShowsAsItself)
{
    const auto isNoncharacter
        = [](char32_t c) { return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe; };
    std::vector<std::string> wrong;
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        const bool shown = showsAsItself(c);
        if (c >= 0xd800 && c <= 0xdfff) {
            if (shown)
                wrong.push_back(formatString("U+%04X (surrogate)", static_cast<unsigned>(c)));
            continue;
        }
        // A mark shows as itself on a letter only.
        const QChar::Category category = QChar::category(static_cast<uint>(c));
        const bool mark = category == QChar::Mark_NonSpacing
            || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        const std::string text = (mark ? "a" : "") + utf8Text(c);
        if (shown != (visibleText(text, false, false) == text))
            wrong.push_back(formatString("U+%04X (shown otherwise)", static_cast<unsigned>(c)));
        if (!shown)
            continue;
        const bool structure = category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (category == QChar::Separator_Space && c != ' ');
        if (structure || isNoncharacter(c) || QChar::isSpace(static_cast<uint>(c)) != (c == ' '))
            wrong.push_back(formatString("U+%04X", static_cast<unsigned>(c)));
    }
    EXPECT_EQ(wrong, std::vector<std::string>());
}

// ---------------------------------------------------------------------------
// Command words as a question shows them
// ---------------------------------------------------------------------------

// What a question shows of a command reads back as exactly the words that
// run: nothing in a word can join it to the next, hide where it starts or
// fake a quote around words that run apart.
TEST(CommandWords, ShownCommandReadsBackAsTheWordsThatRun)
{
    const struct
    {
        const char* kind;
        Texts words;
        std::string shown;
    } cases[] = {
        { "a combining mark after a space", { "rm", "-rf", "marks/victim", "\u0332old" },
            "rm -rf marks/victim \"\\u0332old\"" },
        { "look-alike double quotes around three words",
            { "rm", "-rf", "\u02bamarks/victim/old", "marks/victim\u02ba" },
            "rm -rf \"\\u02bamarks/victim/old\" \"marks/victim\\u02ba\"" },
        { "plain words", { "echo", "--all", "a=b", "~/x.txt" }, "echo --all a=b ~/x.txt" },
        { "quotes, apostrophes, backslashes and spaces",
            { "two words", "it's", "a\"b", "c\\d", "" },
            "\"two words\" \"it's\" \"a\\\"b\" \"c\\\\d\" \"\"" },
        { "controls and bytes that are not UTF-8", { "a\nb\tc\x7f", "\xff\xc3" },
            "\"a\\nb\\x09c\\x7f\" \"\\xff\\xc3\"" },
        { "every space but the plain one",
            { "a\u00a0b", "c\u3000d", "e\u2800f", "g\u3164h", "i\u200bj" },
            "\"a\\u00a0b\" \"c\\u3000d\" \"e\\u2800f\" \"g\\u3164h\" \"i\\u200bj\"" },
        { "quote-likes of every kind",
            { "\u201cx\u201d", "\uff02y\u3003", "\u05f4\u275d\u275e", "\u02ee\u02dd\u2033",
                "\u00abz\u00bb" },
            "\"\\u201cx\\u201d\" \"\\uff02y\\u3003\" \"\\u05f4\\u275d\\u275e\" "
            "\"\\u02ee\\u02dd\\u2033\" \"\\u00abz\\u00bb\"" },
        { "letters with their marks, numbers, right-to-left words",
            { "Caf\u00e9", "e\u0301\u0323", "\u0915\u093e", "\u05e9\u05dc\u05d5\u05dd",
                "\u0664\u0665" },
            "Caf\u00e9 e\u0301\u0323 \u0915\u093e \u05e9\u05dc\u05d5\u05dd \u0664\u0665" },
        { "a mark after a letter shown by its code", { "\u02b0\u0301" }, "\"\\u02b0\\u0301\"" },
        { "no words", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(shownCommand(c.words), c.shown);
        Texts read { "left over" };
        EXPECT_TRUE(readShownCommand(c.shown, read));
        EXPECT_EQ(read, c.words);
    }
}

// A line that is not a writing shownCommand gives reads as nothing: the
// words a person might take from it are not the words that run.
TEST(CommandWords, OnlyTheOneWritingReadsBack)
{
    for (const std::string& shown : { std::string("rm -rf marks/victim \u0332old"),
             std::string("rm \u02bamarks/victim/old marks/victim\u02ba"), std::string("a  b"),
             std::string(" a"), std::string("a "), std::string("\"a"), std::string("a\"b"),
             std::string("\"a\"b"), std::string("\"\\q\""), std::string("\"\\u12\""),
             std::string("\"ab\""), std::string("a\u00a0b"), std::string("\"\\x61\"") }) {
        Texts words;
        EXPECT_FALSE(readShownCommand(shown, words)) << shown;
    }
}

// A line as written shows beside its words: nothing in it that shows as
// itself seems to quote or join words either.
TEST(CommandWords, ALineAsWrittenShowsQuoteLikesAndLoneMarksByCode)
{
    EXPECT_EQ(visibleCommandLine("rm -rf \u02bamarks/x marks\u02ba \u0332old Caf\u00e9 'a b'\t"),
        "rm -rf \\u02bamarks/x marks\\u02ba \\u0332old Caf\u00e9 'a b'\\x09");
}

// Which characters of a command word show as themselves is judged run by
// run between ASCII punctuation, as each label of an address is: a run of
// one script (or a mix the security profile allows) of recommended
// characters shows as written; in any other run every character outside
// ASCII shows by its code, in the box, the quoted form and the line as
// written alike.
TEST(CommandWords, EachRunShowsAsItselfOnlyWhenItPassesTheSecurityProfile)
{
    const struct
    {
        const char* kind;
        std::string word;
        std::string shown; // in the word's box; empty: as written
    } cases[] = {
        { "a path of Cyrillic runs",
            "/home/ivan/\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b/"
            "\u043e\u0442\u0447\u0451\u0442.txt",
            "" },
        { "Greek", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", "" },
        { "Han and kana", "\u65e5\u672c\u8a9e-\u6f22\u5b57\u304b\u306a", "" },
        { "Latin with accents", "M\u00fcller_caf\u00e9", "" },
        { "Hangul beside Latin, a mix the profile allows", "\ud55c\uad6d\uc5b4abc", "" },
        { "double diacritics that draw over the next word", "tmp\u035f,a\u035c,b\u0362",
            "tmp\\u035f,a\\u035c,b\\u0362" },
        { "a Hebrew ligature like a quote beside Latin", "\u05f2marks/tmp\u05f2",
            "\\u05f2marks/tmp\\u05f2" },
        { "a Latin letter like an apostrophe", "\ua78cmarks", "\\ua78cmarks" },
        { "a Cyrillic letter among Latin ones", "p\u0430ypal", "p\\u0430ypal" },
        { "digits of two systems", "1\u0664", "1\\u0664" },
        { "a dot over a letter that has one", "i\u0307", "i\\u0307" },
        { "every character of a failing run, only that run", "Caf\u00e9\u05d0.\u00e9t\u00e9",
            "Caf\\u00e9\\u05d0.\u00e9t\u00e9" },
        { "a fraction outside the recommended set", "\u00bd", "\\u00bd" },
        { "a modifier letter of kana", "\u30b3\u30fc\u30d2\u30fc", "" },
        { "a modifier letter of no script, like an apostrophe", "it\u02bcs", "it\\u02bcs" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string shown = c.shown.empty() ? c.word : c.shown;
        EXPECT_EQ(shownCommandWord(c.word), shown);
        EXPECT_EQ(visibleCommandLine("x " + c.word), "x " + shown);
        EXPECT_EQ(shownCommand({ c.word }), c.shown.empty() ? c.word : "\"" + shown + "\"");
        std::string read;
        EXPECT_TRUE(readShownCommandWord(shown, read));
        EXPECT_EQ(read, c.word);
    }
    Texts words;
    ASSERT_TRUE(
        readShownCommand("rm -rf \"\\u05f2marks/old\" marks/victim \"marks/tmp\\u05f2\"", words));
    EXPECT_EQ(words, Texts({ "rm", "-rf", "\u05f2marks/old", "marks/victim", "marks/tmp\u05f2" }));
}

// A character whose confusable skeleton holds ASCII punctuation passes for
// that punctuation in any run, and a run of that one character alone passes
// the security profile: it shows by its code wherever it stands, so that a
// word cannot seem to hold quotes, a slash or a dot that it does not hold.
TEST(CommandWords, ACharacterThatPassesForAsciiPunctuationShowsByItsCode)
{
    const struct
    {
        const char* kind;
        std::string word;
        std::string shown; // in the word's box
    } cases[] = {
        { "a Hebrew ligature like two apostrophes, alone",
            "echo \u05f2 && rm -rf marks/victim && echo \u05f2",
            "echo \\u05f2 && rm -rf marks/victim && echo \\u05f2" },
        { "a Hebrew letter like an apostrophe, alone and in a word", "echo \u05d9 \u05d9\u05dd",
            "echo \\u05d9 \\u05d9\u05dd" },
        { "kana and Han like a slash", "marks/\u30ce..\u30ce\u4e3f/2024",
            "marks/\\u30ce..\\u30ce\\u4e3f/2024" },
        { "an Arabic-Indic zero like a dot", "marks/\u0660\u0660/victim",
            "marks/\\u0660\\u0660/victim" },
        { "a Cyrillic letter like r and an apostrophe", "\u0491\u0430\u043d\u043e\u043a",
            "\\u0491\u0430\u043d\u043e\u043a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(shownCommandWord(c.word), c.shown);
        EXPECT_EQ(visibleCommandLine(c.word), c.shown);
        EXPECT_EQ(shownCommand({ c.word }), "\"" + c.shown + "\"");
        std::string read;
        EXPECT_TRUE(readShownCommandWord(c.shown, read));
        EXPECT_EQ(read, c.word);
    }
    for (const char* alone : { "\u05d9", "\u30ce", "\u0660" })
        EXPECT_FALSE(readsAsOneWord(alone)) << alone;
    // A run of the same script without such a character shows as written.
    EXPECT_EQ(shownCommandWord("\u05e9\u05dc\u05d5\u05dd/\u30b3\u30fc\u30d2\u30fc/\u0661\u0662"),
        "\u05e9\u05dc\u05d5\u05dd/\u30b3\u30fc\u30d2\u30fc/\u0661\u0662");
}

// A run of letters outside ASCII whose confusable skeleton is ASCII only is
// a whole-script look-alike of an ASCII word: each run passes the check of
// mixed scripts alone, yet "\u0441\u043e\u0440\u0443" draws as "copy".  Such a
// run shows by its codes, as a run of mixed scripts does; a run of the same
// script with a letter that passes for no ASCII one shows as written.
TEST(CommandWords, AWordOfLetterLookAlikesOfAsciiShowsByItsCodes)
{
    const struct
    {
        const char* kind;
        std::string word;
        std::string shown; // in the word's box; empty: as written
    } cases[] = {
        { "Cyrillic like copy", "\u0441\u043e\u0440\u0443", "\\u0441\\u043e\\u0440\\u0443" },
        { "Greek like ooo after a dot", "keep.\u03bf\u03bf\u03bf", "keep.\\u03bf\\u03bf\\u03bf" },
        { "Cyrillic like scope", "\u0455\u0441\u043e\u0440\u0435",
            "\\u0455\\u0441\\u043e\\u0440\\u0435" },
        { "only the run that looks like ASCII", "\u0441\u043e\u0440\u0443/\u0441\u043e\u043d",
            "\\u0441\\u043e\\u0440\\u0443/\u0441\u043e\u043d" },
        { "a lone mark before it", "\u0301\u0441\u043e\u0440\u0443",
            "\\u0301\\u0441\\u043e\\u0440\\u0443" },
        { "a mark on one of its letters", "\u0441\u043e\u0301\u0440\u0443",
            "\\u0441\\u043e\\u0301\\u0440\\u0443" },
        { "a Cyrillic word", "\u043e\u0442\u0447\u0451\u0442", "" },
        { "a Greek word", "\u03bb\u03cc\u03b3\u03bf\u03c2", "" },
        { "an accent makes it no look-alike", "caf\u00e9", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string shown = c.shown.empty() ? c.word : c.shown;
        EXPECT_EQ(shownCommandWord(c.word), shown);
        EXPECT_EQ(visibleCommandLine("x " + c.word), "x " + shown);
        std::string read;
        EXPECT_TRUE(readShownCommandWord(shown, read));
        EXPECT_EQ(read, c.word);
    }
    EXPECT_EQ(shownCommand({ "find", "marks/data", "-mindepth", "1", "-not", "-name",
                  "\u0441\u043e\u0440\u0443", "-delete" }),
        "find marks/data -mindepth 1 -not -name \"\\u0441\\u043e\\u0440\\u0443\" -delete");
}

// Threads that show words at once, each character judged for the first
// time by whichever comes first, all show them alike, and no look-alike of
// ASCII punctuation shows as itself in any of them.
TEST(CommandWords, ThreadsShowTheSameWords)
{
    // Blocks that hold look-alikes: Hebrew, Arabic, the Canadian
    // syllabics, kana, Lisu.
    Texts words;
    for (const auto& block : { std::make_pair(0x0590, 0x0600), std::make_pair(0x0600, 0x0700),
             std::make_pair(0x1400, 0x1680), std::make_pair(0x30a0, 0x3100),
             std::make_pair(0xa4d0, 0xa500) }) {
        for (char32_t c = block.first; c < static_cast<char32_t>(block.second); ++c)
            words.push_back(utf8Text(c));
    }
    std::vector<Texts> shown(4);
    std::vector<std::thread> threads;
    for (Texts& own : shown) {
        threads.emplace_back([&words, &own] {
            for (const std::string& word : words)
                own.push_back(shownCommandWord(word));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 1; t < shown.size(); ++t)
        EXPECT_EQ(shown[t], shown[0]);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const char32_t c = QString::fromStdString(words[w]).toUcs4().value(0);
        if (OvTest::passesForAsciiPunctuation(c)) {
            EXPECT_EQ(shown[0][w], codeText(c));
        }
    }
}

// In its box a word needs no quotes: a double quote shows as itself, a
// backslash starts every escape and so shows escaped; only the one writing
// of a word reads back.
TEST(CommandWords, AWordInItsBoxReadsBackAsExactlyTheWord)
{
    const struct
    {
        std::string word;
        std::string shown;
    } cases[] = {
        { "say \"hi\"", "say \"hi\"" },
        { "c:\\x", "c:\\\\x" },
        { "a\nb\t", "a\\nb\\x09" },
        { "\xff\xc3", "\\xff\\xc3" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownCommandWord(c.word), c.shown) << c.word;
        std::string read = "left over";
        EXPECT_TRUE(readShownCommandWord(c.shown, read)) << c.shown;
        EXPECT_EQ(read, c.word);
    }
    for (const std::string& shown : { std::string("a\\\"b"), std::string("a\\"), std::string("\\q"),
             std::string("\\x61"), std::string("tmp\u035f") }) {
        std::string read;
        EXPECT_FALSE(readShownCommandWord(shown, read)) << shown;
    }
}

// Over random words of every general category (marks at word starts,
// quote-likes, every kind of space, both directions, bytes that are not
// UTF-8, letters with marks and lone characters of every script, look-alikes
// of ASCII punctuation, runs of one script that pass for ASCII words): each
// word's box and the shown command read back as the words, no run of a box
// that passes for an ASCII word shows as itself, and nothing in the command
// that stands as itself is a non-ASCII space, quote-like, bracket, mark
// that follows no letter or character that passes for ASCII punctuation.
TEST(CommandWords, RandomWordsOfEveryCategoryReadBack)
{
    const OvTest::CharacterPools& pools = OvTest::characterPools();
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> count(0, 5);
    for (int round = 0; round < 3000; ++round) {
        Texts words(static_cast<std::size_t>(count(generator)));
        for (std::string& word : words) {
            for (int k = count(generator) + count(generator); k > 0; --k) {
                const unsigned kind = generator() % 40;
                word += kind == 0 ? std::string(1, static_cast<char>(0x80 + generator() % 128))
                    : kind <= 5   ? pools.characterPiece(generator)
                                  : utf8Text(pools.ofAnyCategory(generator));
            }
        }
        for (const std::string& word : words) {
            std::string read;
            const std::string box = shownCommandWord(word);
            ASSERT_TRUE(readShownCommandWord(box, read)) << word;
            ASSERT_EQ(read, word);
            ASSERT_EQ(OvTest::asciiLookAlikeShownAsItself(word, box), "") << box;
        }
        const std::string shown = shownCommand(words);
        Texts read;
        ASSERT_TRUE(readShownCommand(shown, read)) << shown;
        ASSERT_EQ(read, words) << shown;
        const QString text = QString::fromUtf8(shown.data(), static_cast<int>(shown.size()));
        ASSERT_EQ(fromQString(text), shown) << "not UTF-8: " << shown;
        bool onLetter = false;
        for (const uint c : text.toUcs4()) {
            const QChar::Category category = QChar::category(c);
            const bool mark = category == QChar::Mark_NonSpacing
                || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
            // The modifier letters that look like ASCII quotes, apostrophes
            // and accents are those of no script, in these two blocks.
            const bool asciiLookAlike = (c >= 0x2b0 && c <= 0x2ff) || (c >= 0xa700 && c <= 0xa71f);
            const bool letter = QChar::isLetter(c) && !asciiLookAlike;
            const bool standing = c < 0x80 ? c >= ' ' && c < 0x7f
                                           : (letter || QChar::isNumber(c) || (mark && onLetter))
                    && !OvTest::passesForAsciiPunctuation(c);
            ASSERT_TRUE(standing) << formatString("U+%04X in ", c) << shown;
            onLetter = letter || (mark && onLetter);
        }
    }
}

// ---------------------------------------------------------------------------
// Numbers and truth values
// ---------------------------------------------------------------------------
TEST(TextNumbers, NumberToText)
{
    struct IntCase
    {
        int value;
        std::string format, text;
    };
    const IntCase intCases[] = {
        { 5, "", "5" },
        { 7, "%02d", "07" },
        { -3, "%d", "-3" },
        { 42, "id=%d%%", "id=42%" },
        { 255, "%x", "ff" },
        { 42, "%ld", "42" }, // the length modifier follows the value's type
        // Formats that would misread the arguments fall back to "%d".
        { 42, "%s", "42" },
        { 42, "%d %d", "42" },
        { 42, "%n", "42" },
        { 42, "%*d", "42" },
        { 42, "%1$d", "42" },
        { 42, "%f", "42" },
        { 42, "100%", "42" },
        { 42, "no conversion", "42" },
        { 1, "%1000d", "1" },
    };
    for (const IntCase& c : intCases)
        EXPECT_EQ(intToText(c.value, c.format), c.text) << c.format;

    EXPECT_EQ(longToText(-7L, ""), "-7");
    EXPECT_EQ(longToText(5L, "%03d"), "005");
    EXPECT_EQ(longToText(std::numeric_limits<long>::max(), "%ld"),
        std::to_string(std::numeric_limits<long>::max()));

    struct DoubleCase
    {
        double value;
        std::string format;
        double emptyValue;
        std::string text;
    };
    const double nan = std::nan("");
    const DoubleCase doubleCases[] = {
        { 0.0, "", 0.0, "" },
        { 1.5, "", 0.0, "1.500000" },
        { 2.0, "%.1f", -1.0, "2.0" },
        { 3.14159, "%8.3f", 0.0, "   3.142" },
        { 1234.5, "%.2e", 0.0, "1.23e+03" },
        { nan, "%f", nan, "nan" },
        { 1.5, "%d", 0.0, "1.500000" },
        { 1.5, "%Lf", 0.0, "1.500000" },
        { 1.5, "%.999999f", 0.0, "1.500000" },
    };
    for (const DoubleCase& c : doubleCases)
        EXPECT_EQ(doubleToText(c.value, c.format, c.emptyValue), c.text) << c.format;
    for (const char* format : { "%.1f", "%8.3e h", "100%% %g" })
        EXPECT_TRUE(isRealNumberFormat(format)) << format;
    for (const char* format : { "", "%d", "%f %f", "%s", "days", "%.9999f" })
        EXPECT_FALSE(isRealNumberFormat(format)) << format;

    // Output longer than the usual 111 characters is kept whole.
    const std::string huge = doubleToText(1e300, "", 0.0);
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(intToText(1, "%200d").size(), 200u);

    EXPECT_EQ(boolToText(true), "1");
    EXPECT_EQ(boolToText(false), "0");
}

TEST(TextNumbers, TextToNumber)
{
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    struct IntCase
    {
        std::string text;
        int defaultValue, value;
    };
    const IntCase intCases[] = {
        { "", 7, 7 },
        { "x", 7, 0 },
        { " \t12abc", 7, 12 },
        { "-5", 7, -5 },
        { "+3", 7, 3 },
        { "- 3", 7, 0 },
        { "2147483647", 0, intMax },
        { "-2147483648", 0, intMin },
        { "99999999999", 0, intMax },
        { "-99999999999", 0, intMin },
    };
    for (const IntCase& c : intCases)
        EXPECT_EQ(textToInt(c.text, c.defaultValue), c.value) << c.text;

    EXPECT_EQ(textToLong("", 9L), 9L);
    EXPECT_EQ(textToLong("123456789012", 0L), 123456789012L);
    EXPECT_EQ(textToLong("-99999999999999999999", 0L), std::numeric_limits<long>::min());

    struct DoubleCase
    {
        std::string text;
        double defaultValue, value;
    };
    const DoubleCase doubleCases[] = {
        { "", 2.5, 2.5 },
        { "1,5", 2.5, 1.0 },
        { " 3.25e1x", 0.0, 32.5 },
        { "abc", 2.5, 0.0 },
        { "-0.5", 0.0, -0.5 },
    };
    for (const DoubleCase& c : doubleCases)
        EXPECT_DOUBLE_EQ(textToDouble(c.text, c.defaultValue), c.value) << c.text;

    struct BoolCase
    {
        std::string text;
        bool defaultValue, value;
    };
    const BoolCase boolCases[] = {
        { "0", true, false },
        { "", true, true },
        { "", false, false },
        { "true", true, false },
        { "2", false, true },
        { " -1", false, true },
    };
    for (const BoolCase& c : boolCases)
        EXPECT_EQ(textToBool(c.text, c.defaultValue), c.value) << c.text;
}

// Numbers inside the system never follow the process locale.  Needs a locale
// with a decimal comma; skipped where none is installed.
TEST(TextNumbers, IndependentOfProcessLocale)
{
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(doubleToText(1.5, "%.2f", 0.0), "1.50");
    EXPECT_EQ(intToText(1234567, "%'d"), "1234567");
    EXPECT_DOUBLE_EQ(textToDouble("1.5", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(textToDouble("1,5", 0.0), 1.0);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the process locale is left as it was";
    std::setlocale(LC_NUMERIC, "C");
}

// ---------------------------------------------------------------------------
// Patterns and C strings
// ---------------------------------------------------------------------------
TEST(TextPattern, MatchPattern)
{
    struct Case
    {
        std::string pattern, subject;
        bool wildcard, caseSensitive, match;
    };
    const Case cases[] = {
        { "a*c", "abc", true, true, true },
        { "a*c", "abcd", true, true, false }, // the whole subject must match
        { "A?C", "abc", true, false, true },
        { "A?C", "abc", true, true, false },
        { "b", "abc", false, false, false }, // not a search
        { "a.c", "ABC", false, false, true },
        { "a.c", "ABC", false, true, false },
        { "[0-9]+", "2024", false, true, true },
        { "[", "[", false, true, false }, // an invalid expression matches nothing
        { std::string("abc\0zzz", 7), "abc", false, true, true },
        { "\xe9t\xe9", "\xe9t\xe9", false, true, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchPattern(c.pattern, c.subject, c.wildcard, c.caseSensitive), c.match)
            << c.pattern << " ~ " << c.subject;
}

TEST(TextPattern, CopyText)
{
    char* slot = nullptr;
    ASSERT_EQ(copyText(nullptr, &slot, false), slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot, "");

    // Replacing a buffer with a copy of itself must not read freed memory.
    copyText("first", &slot, true);
    char* const old = slot;
    copyText(old, &slot, true);
    EXPECT_STREQ(slot, "first");

    char* loose = copyText("loose", nullptr, true);
    EXPECT_STREQ(loose, "loose");
    std::free(loose);
    std::free(slot);
}
