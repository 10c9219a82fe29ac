// Fuzzes visibleText (what it gives shows whole), shownCommand and each word's box (what they give
// reads back, with no look-alike of ASCII as itself).
#include "LibCore/textstr/ovtextstr.h"

#include <QChar>

#include <unicode/uspoof.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// The code point of the well-formed UTF-8 sequence at i, and its length; a
// length of 0 where none starts.
std::size_t decodeAt(const std::string& text, std::size_t i, char32_t& c)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 1;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    c = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3f);
    }
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    return length;
}

// Whether text is UTF-8 whose every character shows as itself, line feeds
// and tabs aside when lines are kept, with every mark on a letter that it
// follows and no more than three combining marks in a row.
bool showsWhole(const std::string& text, bool keepLines)
{
    int marks = 0;
    bool onLetter = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeAt(text, i, c);
        if (length == 0)
            return false;
        const QChar::Category category = QChar::category(static_cast<uint>(c));
        const bool piles = category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
        const bool mark = piles || category == QChar::Mark_SpacingCombining;
        marks = piles ? marks + 1 : 0;
        const bool kept = keepLines && (c == '\n' || c == '\t');
        if ((!kept && !showsAsItself(c)) || marks > 3 || (mark && !onLetter))
            return false;
        onLetter = mark || QChar::isLetter(static_cast<uint>(c));
        i += length;
    }
    return true;
}

// Whether the confusable skeleton of the character at i of text (length
// bytes), as ICU gives it, holds ASCII punctuation.
bool passesForAsciiPunctuation(const std::string& text, std::size_t i, std::size_t length)
{
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uspoof_open(&status);
    }();
    char skeleton[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units = uspoof_getSkeletonUTF8(checker, 0, text.data() + i,
        static_cast<int32_t>(length), skeleton, sizeof skeleton, &status);
    if (U_FAILURE(status))
        std::abort();
    return std::any_of(skeleton, skeleton + units,
        [](char b) { return b > ' ' && b < 0x7f && !std::isalnum(static_cast<unsigned char>(b)); });
}

// Whether every character of text outside ASCII is one that may stand in a
// command word: a letter, a mark or a number, never a look-alike of the
// punctuation that parts a command line (the modifier letters of no script
// that look like quotes, apostrophes and accents stand in two blocks, and
// ICU's confusable skeleton of each other look-alike holds the punctuation).
bool standsInCommandWords(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeAt(text, i, c);
        if (length == 0)
            return false;
        const bool asciiLookAlike = (c >= 0x2b0 && c <= 0x2ff) || (c >= 0xa700 && c <= 0xa71f)
            || (c >= 0x80 && passesForAsciiPunctuation(text, i, length));
        const bool stands = c < 0x80 || QChar::isNumber(static_cast<uint>(c))
            || QChar::isMark(static_cast<uint>(c))
            || (QChar::isLetter(static_cast<uint>(c)) && !asciiLookAlike);
        if (!stands)
            return false;
        i += length;
    }
    return true;
}

// Whether the skeleton of text, as ICU gives it, is ASCII only: text passes
// for an ASCII text (Cyrillic "\u0441\u043e\u0440\u0443" for "copy").
bool passesForAscii(const std::string& text)
{
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uspoof_open(&status);
    }();
    std::string skeleton(4 * text.size() + 64, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units
        = uspoof_getSkeletonUTF8(checker, 0, text.data(), static_cast<int32_t>(text.size()),
            skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
    if (U_FAILURE(status))
        std::abort();
    return std::all_of(skeleton.data(), skeleton.data() + units,
        [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

// Whether no run of word (what stands between ASCII punctuation, spaces,
// controls and bytes that are not UTF-8) that holds a character outside
// ASCII and passes for ASCII as a whole shows such a character as itself.
bool showsNoAsciiLookAlikeRun(const std::string& word)
{
    std::size_t start = 0;
    bool outsideAscii = false;
    for (std::size_t i = 0; i <= word.size();) {
        char32_t c = 0;
        const std::size_t length = i < word.size() ? decodeAt(word, i, c) : 0;
        if (length > 0 && (c >= 0x80 || std::isalnum(static_cast<int>(c)))) {
            outsideAscii = outsideAscii || c >= 0x80;
            i += length;
            continue;
        }
        if (outsideAscii) {
            const std::string run = word.substr(start, i - start);
            const std::string box = shownCommandWord(run);
            if (passesForAscii(run)
                && std::any_of(box.begin(), box.end(), [](char b) { return b & 0x80; }))
                return false;
        }
        outsideAscii = false;
        i += 1;
        start = i;
    }
    return true;
}

// The input's words, taken apart at each unit separator byte.
std::vector<std::string> wordsOf(const std::string& input)
{
    std::vector<std::string> words(1);
    for (const char c : input) {
        if (c == '\x1f')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool keepLines : { false, true }) {
        const std::string shown = visibleText(input, false, keepLines);
        if (!showsWhole(shown, keepLines))
            std::abort();
        // Text that shows whole as it is comes back unchanged.
        if (showsWhole(input, keepLines) && shown != input)
            std::abort();
    }
    // A shown command reads back as exactly its words, and it shows whole.
    const std::vector<std::string> words = wordsOf(input);
    const std::string command = shownCommand(words);
    std::vector<std::string> read;
    if (!readShownCommand(command, read) || read != words || !showsWhole(command, false)
        || !standsInCommandWords(command))
        std::abort();
    // So does each word in its box, and a line as written shows whole.
    for (const std::string& word : words) {
        const std::string box = shownCommandWord(word);
        std::string back;
        if (!readShownCommandWord(box, back) || back != word || !showsWhole(box, false)
            || !standsInCommandWords(box) || !showsNoAsciiLookAlikeRun(word))
            std::abort();
    }
    const std::string line = visibleCommandLine(input);
    if (!showsWhole(line, false) || !standsInCommandWords(line))
        std::abort();
    return 0;
}
