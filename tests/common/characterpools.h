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

// Whether the confusable skeleton of c alone, as ICU gives it, holds ASCII
// punctuation: c passes for a quote, a slash, a dot or a bracket.  False for
// a code point ICU cannot take (a surrogate).
inline bool passesForAsciiPunctuation(char32_t c)
{
    static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker(
        [] {
            UErrorCode status = U_ZERO_ERROR;
            return uspoof_open(&status);
        }(),
        uspoof_close);
    const std::string character = Omvari::utf8Text(c);
    char skeleton[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uspoof_getSkeletonUTF8(checker.get(), 0, character.data(),
        static_cast<int32_t>(character.size()), skeleton, sizeof skeleton, &status);
    return U_SUCCESS(status) && std::any_of(skeleton, skeleton + length, [](char b) {
        return b > ' ' && b < 0x7f && !std::isalnum(static_cast<unsigned char>(b));
    });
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
            else if (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
                m_letters[script].push_back(c);
            if (c >= 0x80 && passesForAsciiPunctuation(c))
                m_lookAlikes.push_back(c);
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
    // punctuation, as ICU's skeletons tell.
    std::string characterPiece(std::mt19937& random) const
    {
        static const char punctuation[] = "/.-_:'\"$&|;";
        const auto anyPunctuation = [&random] {
            return std::string(1, punctuation[random() % (sizeof punctuation - 1)]);
        };
        switch (random() % 3) {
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
};

inline const CharacterPools& characterPools()
{
    static const CharacterPools pools;
    return pools;
}

} // namespace OvTest
