// OVTypedNumber: reads a typed number as its locale writes it, or refuses it with a reason.
#include "LibDate/date/ovtypednumber.h"

#include "LibCore/textstr/ovtextstr.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace Omvari {

namespace {

const char* const noBreakSpace = "\xC2\xA0"; // U+00A0
const char* const narrowNoBreakSpace = "\xE2\x80\xAF"; // U+202F

bool isSpaceLike(const std::string& separator)
{
    return separator == " " || separator == noBreakSpace || separator == narrowNoBreakSpace;
}

// The pieces of a number text, as one locale's separators cut it.
struct NumberPieces
{
    bool negative = false;
    std::vector<std::string> groups; // the whole part's digit runs, split at group separators
    bool hasPoint = false;
    std::string fraction;
    std::string exponent; // with its sign; empty for none
};

bool startsWith(std::string_view text, std::size_t at, const std::string& piece)
{
    return !piece.empty() && text.compare(at, piece.size(), piece) == 0;
}

// The length of the group separator at text[at], 0 for none.
std::size_t groupAt(std::string_view text, std::size_t at, const std::string& group)
{
    if (isSpaceLike(group)) {
        for (const char* space : { " ", noBreakSpace, narrowNoBreakSpace }) {
            if (startsWith(text, at, space))
                return std::string_view(space).size();
        }
        return 0;
    }
    return startsWith(text, at, group) ? group.size() : 0;
}

std::size_t digitsFrom(std::string_view text, std::size_t at, std::string& digits)
{
    while (at < text.size() && isAsciiDigit(text[at]))
        digits += text[at++];
    return at;
}

// Cuts text (trimmed) into pieces; false when a character has no place in a number there.
bool cutNumber(std::string_view text, const std::string& decimal, const std::string& group,
    NumberPieces& pieces)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        pieces.negative = text[at++] == '-';
    pieces.groups.emplace_back();
    at = digitsFrom(text, at, pieces.groups.back());
    for (std::size_t length; (length = groupAt(text, at, group)) != 0;) {
        pieces.groups.emplace_back();
        at = digitsFrom(text, at + length, pieces.groups.back());
    }
    if (startsWith(text, at, decimal)) {
        pieces.hasPoint = true;
        at = digitsFrom(text, at + decimal.size(), pieces.fraction);
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            pieces.exponent += text[at++];
        const std::size_t digitsAt = at;
        at = digitsFrom(text, at, pieces.exponent);
        if (at == digitsAt)
            return false;
    }
    return at == text.size() && !(pieces.groups.front().empty() && pieces.fraction.empty());
}

// Whether the whole part is one run of digits, or grouped as thousands are.
bool wellGrouped(const std::vector<std::string>& groups)
{
    if (groups.size() == 1)
        return true;
    const std::string& first = groups.front();
    if (first.empty() || first.size() > 3 || first[0] == '0')
        return false;
    for (std::size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    return true;
}

bool valueOf(const NumberPieces& pieces, double& value)
{
    std::string c = pieces.negative ? "-" : "";
    for (const std::string& group : pieces.groups)
        c += group;
    if (c.empty() || c == "-")
        c += '0';
    if (!pieces.fraction.empty())
        c += '.' + pieces.fraction;
    if (!pieces.exponent.empty())
        c += 'e' + pieces.exponent;
    double read = 0;
    const auto [stop, error] = std::from_chars(c.data(), c.data() + c.size(), read);
    if (error != std::errc() || stop != c.data() + c.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool onlyDigitsAndSeparators(
    std::string_view text, const std::string& decimal, const std::string& group)
{
    bool digit = false;
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    while (at < text.size()) {
        const std::size_t length = groupAt(text, at, group);
        if (length != 0) {
            at += length;
        } else if (startsWith(text, at, decimal)) {
            at += decimal.size();
        } else if (isAsciiDigit(text[at]) || text[at] == '.' || text[at] == ','
            || text[at] == ' ') {
            digit = digit || isAsciiDigit(text[at]);
            ++at;
        } else {
            return false;
        }
    }
    return digit;
}

// The separator as a reason names it.
std::string separatorName(const std::string& separator)
{
    return isSpaceLike(separator) ? std::string("a space") : "'" + separator + "'";
}

} // namespace

bool OVTypedNumber::read(const std::string& text, const OVNumberSeparators& separators,
    double& value, std::string* reason)
{
    const std::string_view number = trimmed(text);
    const std::string& decimal = separators.m_decimal.empty() ? "." : separators.m_decimal;
    // A group separator that is also the decimal point is no group separator.
    const std::string group = separators.m_group == decimal ? std::string() : separators.m_group;
    NumberPieces pieces;
    if (cutNumber(number, decimal, group, pieces) && wellGrouped(pieces.groups))
        return valueOf(pieces, value);
    NumberPieces inC;
    if (decimal != "." && cutNumber(number, ".", std::string(), inC)) {
        // A dot before exactly three digits after a short whole part reads as a grouping of
        // thousands to the many who write one so: taken as the decimal point, it would store a
        // thousandth of what they meant.
        const bool mayBeGrouping = inC.hasPoint && inC.fraction.size() == 3 && inC.exponent.empty()
            && wellGrouped({ inC.groups.front(), inC.fraction });
        if (!mayBeGrouping)
            return valueOf(inC, value);
        if (reason)
            *reason = "a '.' before three digits could be a decimal point or a grouping of "
                      "thousands: "
                + howToWrite(separators);
        return false;
    }
    // Only a text of digits and separators is a number written another way; of any other text
    // (a word, a number beyond those held) the field's own refusal speaks.
    if (reason && onlyDigitsAndSeparators(number, decimal, group))
        *reason = howToWrite(separators);
    return false;
}

std::string OVTypedNumber::howToWrite(const OVNumberSeparators& separators)
{
    const std::string decimal = separators.m_decimal.empty() ? "." : separators.m_decimal;
    const std::string& group = separators.m_group;
    if (group.empty() || group == decimal)
        return "write it with " + separatorName(decimal) + " as the decimal point, as in 12345"
            + decimal + "5";
    const std::string shownGroup = isSpaceLike(group) ? std::string(" ") : group;
    return "write it with " + separatorName(decimal) + " as the decimal point and "
        + separatorName(group) + " only between groups of three digits, as in 12" + shownGroup
        + "345" + decimal + "5";
}

} // namespace Omvari
