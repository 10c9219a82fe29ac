// Code points drawn at random for the property tests of how characters show in a command word.
#pragma once

#include "LibCore/textstr/ovtextstr.h"

#include <QChar>

#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace OvTest {

// The confusable skeleton of text, UTF-8, as ICU gives it; empty for a
// text ICU cannot take (a surrogate).
inline std::string skeletonOf(const std::string& text)
{
    static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker(
        [] {
            UErrorCode status = U_ZERO_ERROR;
            return uspoof_open(&status);
        }(),
        uspoof_close);
    std::string skeleton(4 * text.size() + 64, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length
        = uspoof_getSkeletonUTF8(checker.get(), 0, text.data(), static_cast<int32_t>(text.size()),
            skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
    return U_SUCCESS(status) ? skeleton.substr(0, static_cast<std::size_t>(length)) : std::string();
}

// Whether a skeleton holds ASCII punctuation.
inline bool holdsAsciiPunctuation(const std::string& skeleton)
{
    return std::any_of(skeleton.begin(), skeleton.end(),
        [](char b) { return b > ' ' && b < 0x7f && !std::isalnum(static_cast<unsigned char>(b)); });
}

// Whether text is not empty and its skeleton is ASCII only: it passes for
// an ASCII text (Cyrillic "\u0441\u043e\u0440\u0443" for "copy").
inline bool passesForAscii(const std::string& text)
{
    const std::string skeleton = skeletonOf(text);
    return !skeleton.empty() && std::all_of(skeleton.begin(), skeleton.end(), [](char b) {
        return static_cast<unsigned char>(b) < 0x80;
    });
}

// Whether the confusable skeleton of c alone, as ICU gives it, holds ASCII
// punctuation: c passes for a quote, a slash, a dot or a bracket.  False for
// a code point ICU cannot take (a surrogate).
inline bool passesForAsciiPunctuation(char32_t c)
{
    return holdsAsciiPunctuation(skeletonOf(Omvari::utf8Text(c)));
}

// The first run of word (what stands between ASCII punctuation, spaces,
// controls and bytes that are not UTF-8) that holds a character outside
// ASCII, passes for ASCII as a whole (its skeleton, as ICU gives it, is
// ASCII only) and yet shows a character outside ASCII as itself in box, the
// word as its box shows it; empty when there is none.  In a box every
// backslash starts a code or an escaped backslash, so a character shows as
// itself exactly where the box holds its bytes.
inline std::string asciiLookAlikeShownAsItself(const std::string& word, const std::string& box)
{
    std::string run;
    bool showsOutsideAscii = false;
    const auto runEnds = [&run, &showsOutsideAscii] {
        const bool fails = showsOutsideAscii && passesForAscii(run);
        showsOutsideAscii = false;
        if (!fails)
            run.clear();
        return fails;
    };
    std::size_t w = 0;
    for (std::size_t b = 0; b < box.size() && w < word.size();) {
        const auto lead = static_cast<unsigned char>(box[b]);
        std::size_t wordBytes = 1;
        std::size_t boxBytes = 1;
        bool inRun = std::isalnum(lead) != 0;
        if (lead == '\\') {
            const char kind = b + 1 < box.size() ? box[b + 1] : '\\';
            boxBytes = kind == 'x' ? 4 : kind == 'u' ? 6 : kind == 'U' ? 10 : 2;
            const unsigned long code
                = boxBytes > 4 ? std::stoul(box.substr(b + 2, boxBytes - 2), nullptr, 16) : 0;
            wordBytes = code >= 0x10000 ? 4 : code >= 0x800 ? 3 : code >= 0x80 ? 2 : 1;
            inRun = code >= 0x80;
        } else if (lead >= 0x80) {
            wordBytes = boxBytes = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            inRun = true;
            showsOutsideAscii = true;
        }
        if (inRun)
            run += word.substr(w, wordBytes);
        else if (runEnds())
            return run;
        b += boxBytes;
        w += wordBytes;
    }
    return runEnds() ? run : std::string();
}

// The code points of each general category, the letters and the marks of
// each script, and the look-alikes of ASCII punctuation, drawn from at
// random; and pieces of words that try the rules of characters.  Made once
// (a pass over all of Unicode): take it from characterPools().
class CharacterPools
{
public:
    CharacterPools()
    {
        for (char32_t c = 0; c <= 0x10ffff; ++c) {
            const QChar::Category category = QChar::category(static_cast<uint>(c));
            if (category == QChar::Other_Surrogate)
                continue;
            m_categories[category].push_back(c);
            UErrorCode status = U_ZERO_ERROR;
            const int script = uscript_getScript(static_cast<UChar32>(c), &status);
            if (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing)
                m_marks[script].push_back(c);
            const bool letter
                = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
            if (letter)
                m_letters[script].push_back(c);
            if (c < 0x80)
                continue;
            const std::string skeleton = skeletonOf(Omvari::utf8Text(c));
            if (holdsAsciiPunctuation(skeleton))
                m_lookAlikes.push_back(c);
            else if (letter && passesForAscii(Omvari::utf8Text(c)))
                m_asciiLetterLookAlikes[script].push_back(c);
        }
        // Characters a command line gives a meaning of its own.
        m_categories[-1] = { ' ', '"', '\'', '\\', '\n', '\t', '\r', 0 };
    }

    // A code point of a category drawn at random (or of the command line's own).
    char32_t ofAnyCategory(std::mt19937& random) const
    {
        return pick(random, pickPool(random, m_categories));
    }

    // A piece of a word that tries a rule of characters: a letter of a
    // script drawn at random with a mark on it; a letter of a script drawn
    // at random alone between ASCII punctuation; or a look-alike of ASCII
    // punctuation, as ICU's skeletons tell; or a run of letters of one
    // script that pass for ASCII ones, a whole-script look-alike of an
    // ASCII word, between ASCII punctuation.
    std::string characterPiece(std::mt19937& random) const
    {
        static const char punctuation[] = "/.-_:'\"$&|;";
        const auto anyPunctuation = [&random] {
            return std::string(1, punctuation[random() % (sizeof punctuation - 1)]);
        };
        switch (random() % 4) {
        case 0: {
            // The script's own marks, or those of every script (the
            // combining diacritics), on one of its letters.
            auto script = m_letters.begin();
            std::advance(script,
                std::uniform_int_distribution<std::size_t>(0, m_letters.size() - 1)(random));
            const auto own = m_marks.find(script->first);
            const std::vector<char32_t>& marks = own != m_marks.end() && random() % 2
                ? own->second
                : m_marks.at(USCRIPT_INHERITED);
            // Drawn one by one: the order of an expression's operands is unspecified.
            const std::string letter = Omvari::utf8Text(pick(random, script->second));
            return letter + Omvari::utf8Text(pick(random, marks));
        }
        case 1: {
            const std::string before = anyPunctuation();
            const std::string letter = Omvari::utf8Text(pick(random, pickPool(random, m_letters)));
            return before + letter + anyPunctuation();
        }
        case 2: {
            const std::vector<char32_t>& letters = pickPool(random, m_asciiLetterLookAlikes);
            std::string word = anyPunctuation();
            for (int k = 1 + static_cast<int>(random() % 5); k > 0; --k)
                word += Omvari::utf8Text(pick(random, letters));
            return word + anyPunctuation();
        }
        default:
            return Omvari::utf8Text(pick(random, m_lookAlikes));
        }
    }

private:
    static const std::vector<char32_t>& pickPool(
        std::mt19937& random, const std::map<int, std::vector<char32_t>>& pools)
    {
        auto pool = pools.begin();
        std::advance(pool, std::uniform_int_distribution<std::size_t>(0, pools.size() - 1)(random));
        return pool->second;
    }
    static char32_t pick(std::mt19937& random, const std::vector<char32_t>& points)
    {
        return points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(random)];
    }

    std::map<int, std::vector<char32_t>> m_categories; // by category; -1 for the command line's own
    std::map<int, std::vector<char32_t>> m_letters; // by script
    std::map<int, std::vector<char32_t>> m_marks; // by script
    std::vector<char32_t> m_lookAlikes; // of ASCII punctuation
    std::map<int, std::vector<char32_t>> m_asciiLetterLookAlikes; // by script
};

inline const CharacterPools& characterPools()
{
    static const CharacterPools pools;
    return pools;
}

} // namespace OvTest
