// Free functions on byte-string texts: search, split, CSV, escaping, numbers.
#include "LibCore/textstr/ovtextstr.h"

#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"

#include <QByteArray>
#include <QChar>
#include <QRegExp>
#include <QString>

#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <locale.h>
#include <memory>
#include <string_view>
#include <utility>

namespace Omvari {

namespace {

// ---------------------------------------------------------------------------
// Byte classes of the C locale, independent of the process locale.
// ---------------------------------------------------------------------------
char upperByte(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string upperCopy(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = upperByte(c);
    return out;
}

// isspace() of the C locale.
bool isSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Blank, tab, line feed or carriage return: what the trimming steps remove.
bool isBlankOrBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ---------------------------------------------------------------------------
// The C locale for printf and strtod on this thread only, so that a process
// locale with a decimal comma never changes a number's text.
// ---------------------------------------------------------------------------
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

class CLocaleScope
{
public:
    CLocaleScope()
        : m_previous(cLocale() ? uselocale(cLocale()) : locale_t(nullptr))
    {
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous; // the thread's locale before, restored on leaving
};

// atoi/atol: leading white space, a sign, the digits up to the first other
// byte.  Saturates instead of overflowing.
template <class T> T parseLeadingInteger(const std::string& text)
{
    const char* p = text.c_str();
    while (isSpaceByte(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const T limit = negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    T value = 0;
    for (; isAsciiDigit(*p); ++p) {
        const int digit = *p - '0';
        // Accumulate towards the sign so that the minimum is reachable.
        if (negative ? value < (limit + digit) / 10 : value > (limit - digit) / 10)
            return limit;
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

// ---------------------------------------------------------------------------
// Number formats.  The format may come from stored data, so it is checked:
// literal text and "%%" anywhere, and exactly one conversion whose letter is
// one of the value's kind.  The conversion is rebuilt with the length
// modifier of the value's actual type, so "%d" also serves a long.
// ---------------------------------------------------------------------------
constexpr size_t NumberBufferSize = 112;
constexpr int MaxFieldDigits = 3; // width and precision stay below 1000

// Reads up to MaxFieldDigits digits at format[pos]; false when there are more.
bool takeFieldDigits(const std::string& format, size_t& pos, std::string& spec)
{
    int count = 0;
    for (; pos < format.size() && isAsciiDigit(format[pos]); ++pos, ++count)
        spec += format[pos];
    return count <= MaxFieldDigits;
}

// The conversion starting after the '%' at pos, rebuilt into spec; pos ends
// behind its letter.  False when it is not an acceptable conversion.
bool takeConversion(const std::string& format, size_t& pos, const char* letters,
    const char* lengthModifier, std::string& spec)
{
    spec = "%";
    while (pos < format.size() && std::strchr("-+ #0'", format[pos]) && format[pos] != '\0')
        spec += format[pos++];
    if (!takeFieldDigits(format, pos, spec))
        return false;
    if (pos < format.size() && format[pos] == '.') {
        spec += format[pos++];
        if (!takeFieldDigits(format, pos, spec))
            return false;
    }
    for (int n = 0;
         n < 2 && pos < format.size() && std::strchr("hlLqjzt", format[pos]) && format[pos] != '\0';
         ++n)
        ++pos; // the caller's modifier is replaced by the type's own
    if (pos >= format.size() || format[pos] == '\0' || !std::strchr(letters, format[pos]))
        return false;
    spec += lengthModifier;
    spec += format[pos++];
    return true;
}

// The safe form of format for one value of the kind, or the default format.
std::string checkedNumberFormat(const std::string& format, const char* letters,
    const char* lengthModifier, const char* defaultFormat)
{
    std::string checked;
    bool haveConversion = false;
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c == '\0')
            return defaultFormat; // would cut the format short for printf
        if (c != '%') {
            checked += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            checked += "%%";
            ++pos;
            continue;
        }
        std::string spec;
        if (haveConversion || !takeConversion(format, pos, letters, lengthModifier, spec))
            return defaultFormat;
        checked += spec;
        haveConversion = true;
    }
    return haveConversion ? checked : std::string(defaultFormat);
}

// printf of one value with a checked format, in the C locale.  Output longer
// than the usual buffer is not cut: the checked format bounds its length.
template <class T> std::string formatNumber(const std::string& checkedFormat, T value)
{
    CLocaleScope cLocaleScope;
    char buffer[NumberBufferSize];
    const int length = std::snprintf(buffer, sizeof buffer, checkedFormat.c_str(), value);
    if (length < 0)
        return std::string();
    if (size_t(length) < sizeof buffer)
        return std::string(buffer, size_t(length));
    std::string out(size_t(length) + 1, '\0');
    std::snprintf(&out[0], out.size(), checkedFormat.c_str(), value);
    out.resize(size_t(length));
    return out;
}

const char* const IntegerLetters = "diouxX";
const char* const RealLetters = "fFeEgGaA";

// ---------------------------------------------------------------------------
// Position checks of the search functions.
// ---------------------------------------------------------------------------
bool isInside(const std::string& text, int from)
{
    return from >= 0 && size_t(from) <= text.size();
}

// ---------------------------------------------------------------------------
// One record of comma-separated values, fed line by line.
// ---------------------------------------------------------------------------
class CsvRecordReader
{
public:
    // One line without its line feed.
    void takeLine(const std::string& line)
    {
        for (size_t i = 0; i < line.size(); ++i) {
            m_lastByte = line[i];
            if (m_inQuotes)
                i = takeQuotedByte(line, i);
            else
                takeUnquotedByte(line[i]);
        }
    }

    bool inQuotes() const { return m_inQuotes; }
    void addLineBreak() { m_field += '\n'; }

    std::vector<std::string> finish()
    {
        // A quoted last field is a field even when empty: a record written
        // with an empty last column must read back with all its columns.
        if (!m_field.empty() || m_lastByte == ',' || m_fieldQuoted)
            m_fields.push_back(m_field);
        return std::move(m_fields);
    }

private:
    // Returns the index of the last byte used.
    size_t takeQuotedByte(const std::string& line, size_t i)
    {
        const char c = line[i];
        const bool last = i + 1 == line.size();
        if (c == '"') {
            if (!last && line[i + 1] == '"') {
                m_field += '"';
                return i + 1;
            }
            m_inQuotes = false;
        } else if (c == '\r') {
            // A carriage return ending the line is half of a CR LF pair: the
            // line break that follows stands for both.
            if (!last)
                m_field += '\n';
        } else {
            m_field += c;
        }
        return i;
    }

    void takeUnquotedByte(char c)
    {
        if (c == '"') {
            m_inQuotes = true;
            m_fieldQuoted = true;
        } else if (c == ',' || c == '\r' || c == '\n') {
            m_fields.push_back(m_field);
            m_field.clear();
            m_fieldQuoted = false;
        } else {
            m_field += c;
        }
    }

    std::vector<std::string> m_fields; // fields completed so far
    std::string m_field; // the field being read
    bool m_inQuotes = false; // inside a quoted part
    bool m_fieldQuoted = false; // the field being read has a quoted part
    char m_lastByte = 0; // the last byte looked at
};

} // namespace

// ---------------------------------------------------------------------------
// Search and extraction.
// ---------------------------------------------------------------------------
int findText(const std::string& text, const std::string& pattern, int from)
{
    if (!isInside(text, from)) {
        raiseInternalError(OVErrC_StringBounds, OV_HERE, "String position out of bounds.");
        return 0;
    }
    const size_t found = text.find(pattern, size_t(from));
    return found == std::string::npos ? int(text.size()) : int(found);
}

int extractUntilText(
    const std::string& text, std::string& out, const std::string& delimiter, int from)
{
    out.clear();
    if (!isInside(text, from)) {
        raiseInternalError(OVErrC_StringBounds, OV_HERE, "Position out of bounds.");
        return 0;
    }
    const int end = findText(text, delimiter, from);
    out.assign(text, size_t(from), size_t(end - from));
    return end;
}

int extractUntilChar(const std::string& text, std::string& out, char delimiter, int from)
{
    out.clear();
    if (!isInside(text, from)) {
        raiseInternalError(OVErrC_StringBounds, OV_HERE, "Position %d out of bounds in \"%s\".",
            from, text.c_str());
        return 0;
    }
    size_t end = text.find(delimiter, size_t(from));
    if (end == std::string::npos)
        end = text.size();
    out.assign(text, size_t(from), end - size_t(from));
    return int(end);
}

std::uint64_t findTextNoCase(const std::string& pattern, const std::string& text)
{
    const size_t found = upperCopy(text).find(upperCopy(pattern));
    return found == std::string::npos ? ~std::uint64_t(0) : std::uint64_t(found);
}

int findUniqueEntry(
    const std::string& text, const std::vector<std::string>& entries, bool prefix, bool ignoreCase)
{
    const std::string wanted = ignoreCase ? upperCopy(text) : text;
    int matches = 0;
    int index = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string entry = ignoreCase ? upperCopy(entries[i]) : entries[i];
        const bool match = prefix
            ? entry.size() >= wanted.size() && entry.compare(0, wanted.size(), wanted) == 0
            : entry == wanted;
        if (match) {
            ++matches;
            index = int(i);
        }
    }
    return matches == 1 ? index : -1;
}

bool compareNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperByte(a[i]) != upperByte(b[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Splitting, replacing, CSV.
// ---------------------------------------------------------------------------
int splitAtChar(const std::string& text, char separator, std::string& before, std::string& after)
{
    before.clear();
    after.clear();
    const size_t at = text.find(separator);
    if (at == std::string::npos) {
        after = text;
        return OVErrC_ok;
    }
    before.assign(text, 0, at);
    after.assign(text, at + 1, std::string::npos);
    return OVErrC_ok;
}

std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void splitText(const std::string& text, char separator, std::vector<std::string>& out)
{
    out = splitText(text, separator);
}

std::string replaceText(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to)
        return text;
    std::string out;
    size_t pos = 0;
    for (size_t found; (found = text.find(from, pos)) != std::string::npos;
         pos = found + from.size()) {
        out.append(text, pos, found - pos);
        out += to;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string quoteText(const std::string& text)
{
    return '"' + replaceText(text, "\"", "\"\"") + '"';
}

namespace {

// Digits from pos on; pos moves past them.  True when there was at least one.
bool skipDigits(const std::string& text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && isAsciiDigit(text[pos]))
        ++pos;
    return pos > start;
}

// A sign, digits with an optional fraction, and an optional exponent: the
// whole text, nothing around it.
bool isPlainNumber(const std::string& text)
{
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    bool digits = skipDigits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        digits = skipDigits(text, pos) || digits;
    }
    if (!digits)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (!skipDigits(text, pos))
            return false;
    }
    return pos == text.size();
}

} // namespace

std::string csvField(const std::string& text)
{
    const bool formulaStart
        = !text.empty() && std::strchr("=+-@", text.front()) != nullptr && !isPlainNumber(text);
    return quoteText(formulaStart ? "'" + text : text);
}

std::vector<std::string> readCsvRecord(std::istream& stream)
{
    CsvRecordReader reader;
    std::string line;
    if (!std::getline(stream, line))
        return reader.finish();
    reader.takeLine(line);
    while (reader.inQuotes()) {
        reader.addLineBreak();
        if (!std::getline(stream, line))
            break;
        reader.takeLine(line);
    }
    return reader.finish();
}

// ---------------------------------------------------------------------------
// Cleaning and escaping.
// ---------------------------------------------------------------------------
void cleanWhitespace(
    std::string& text, bool tabsToSpaces, bool removeLineBreaks, bool trimStart, bool trimEnd)
{
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    if (tabsToSpaces) {
        for (char& c : text) {
            if (c == '\t')
                c = ' ';
        }
    }
    if (removeLineBreaks) {
        size_t kept = 0;
        for (char c : text) {
            if (c != '\n' && c != '\r')
                text[kept++] = c;
        }
        text.resize(kept);
    }
    if (trimStart) {
        // A leading carriage return stays: only the end trims it.
        const size_t first = text.find_first_not_of(" \t\n");
        text.erase(0, first == std::string::npos ? text.size() : first);
    }
    if (trimEnd) {
        size_t end = text.size();
        while (end > 0 && isBlankOrBreak(text[end - 1]))
            --end;
        text.resize(end);
    }
}

void cleanWhitespace(
    char* text, bool tabsToSpaces, bool removeLineBreaks, bool trimStart, bool trimEnd)
{
    if (text == nullptr) {
        raiseInternalError(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: (strng != nullptr )");
        return;
    }
    std::string cleaned(text);
    cleanWhitespace(cleaned, tabsToSpaces, removeLineBreaks, trimStart, trimEnd);
    // Cleaning never lengthens the text, so it fits where it came from.
    std::memcpy(text, cleaned.c_str(), cleaned.size() + 1);
}

std::string cleanedText(const std::string& text, bool tabsToSpaces, bool lineBreaksToSpaces,
    bool trimStart, bool trimEnd)
{
    size_t end = text.size(); // one past the last byte kept
    if (trimEnd) {
        while (end > 0 && isBlankOrBreak(text[end - 1]))
            --end;
    }
    size_t start = 0;
    if (trimStart) {
        while (start < end && isBlankOrBreak(text[start]))
            ++start;
    }
    std::string out;
    out.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
        const char c = text[i];
        const bool toBlank
            = (lineBreaksToSpaces && (c == '\n' || c == '\r')) || (tabsToSpaces && c == '\t');
        out += toBlank ? ' ' : c;
    }
    return out;
}

std::string escapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c != '\r' && c != '\0')
            out += c;
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts at i, with its code point; 0 when none starts there.
std::size_t utf8SequenceAt(const std::string& text, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80; // no overlong form
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogate
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    }
    if (length == 0 || i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    codePoint = lead & (0xff >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
    }
    return length;
}

// Code points of the categories that draw that show nothing, or nothing a
// reader can rely on: the default-ignorable ones (a font may draw them as
// nothing, as a box or as a blank), the Hangul fillers among them, the blank
// braille pattern, which draws as a blank of a letter's width, and the two
// replacement characters, which stand in for something that is not there
// (an object, or a character that could not be read).
struct HiddenRange
{
    char32_t first;
    char32_t last;
};
constexpr HiddenRange hiddenRanges[] = {
    { 0x00ad, 0x00ad }, // soft hyphen
    { 0x034f, 0x034f }, // combining grapheme joiner
    { 0x061c, 0x061c }, // Arabic letter mark
    { 0x115f, 0x1160 }, // Hangul choseong and jungseong fillers
    { 0x17b4, 0x17b5 }, // Khmer inherent vowels
    { 0x180b, 0x180f }, // Mongolian variation selectors and vowel separator
    { 0x200b, 0x200f }, // zero-width characters, direction marks
    { 0x202a, 0x202e }, // direction embeddings and overrides
    { 0x2060, 0x206f }, // word joiner, invisible operators, isolates
    { 0x2800, 0x2800 }, // braille pattern blank
    { 0x3164, 0x3164 }, // Hangul filler
    { 0xfe00, 0xfe0f }, // variation selectors
    { 0xfeff, 0xfeff }, // zero-width no-break space
    { 0xffa0, 0xffa0 }, // halfwidth Hangul filler
    { 0xfff0, 0xfff8 }, // reserved, ignorable
    { 0xfffc, 0xfffd }, // object replacement, replacement character
    { 0x1bca0, 0x1bca3 }, // shorthand format controls
    { 0x1d173, 0x1d17a }, // musical format controls
    { 0xe0000, 0xe0fff }, // tags, variation selectors supplement, reserved
};

// The categories whose characters draw something of their own: letters,
// marks (counted on their letter, see ShownByCode), numbers, punctuation
// and symbols.  Every other category (controls, format characters,
// separators, private use, surrogates, noncharacters and code points not
// assigned) draws nothing a reader can rely on, or gives the text a
// structure of its own in the toolkit.
bool drawsOfItsOwn(QChar::Category category)
{
    switch (category) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Combining marks that one letter may carry and still be read: past these,
// the marks pile over the lines around or hide how many there are.
constexpr int marksOnOneLetter = 3;

bool isLetter(QChar::Category category)
{
    return category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
}

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

struct SpoofCheckerCloser
{
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};
using SpoofCheckerPtr = std::unique_ptr<USpoofChecker, SpoofCheckerCloser>;

// Unicode's security profile for identifiers, as browsers apply it to each
// label of an address: one script or a mix that the profile allows, only
// characters of its recommended set, no invisible or hidden-overlay
// sequence, no digits of different systems.  Null when ICU cannot give it.
SpoofCheckerPtr openSpoofChecker()
{
    UErrorCode status = U_ZERO_ERROR;
    SpoofCheckerPtr checker(uspoof_open(&status));
    uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
    uspoof_setChecks(checker.get(),
        USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS | USPOOF_CHAR_LIMIT
            | USPOOF_HIDDEN_OVERLAY,
        &status);
    uspoof_setAllowedChars(checker.get(), uspoof_getRecommendedSet(&status), &status);
    return U_SUCCESS(status) ? std::move(checker) : nullptr;
}

// This thread's copy of the checker, configured once for the process.
const USpoofChecker* spoofChecker()
{
    static const SpoofCheckerPtr configured = openSpoofChecker();
    thread_local const SpoofCheckerPtr own = [] {
        UErrorCode status = U_ZERO_ERROR;
        SpoofCheckerPtr copy(configured ? uspoof_clone(configured.get(), &status) : nullptr);
        return U_SUCCESS(status) ? std::move(copy) : nullptr;
    }();
    return own.get();
}

// Whether the bytes from..to of text, UTF-8, pass the profile; false when
// they cannot be judged, so that a failure shows more by code, never less.
bool passesSpoofCheck(const std::string& text, std::size_t from, std::size_t to)
{
    const USpoofChecker* checker = spoofChecker();
    if (checker == nullptr || to - from > static_cast<std::size_t>(INT32_MAX))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed = uspoof_check2UTF8(
        checker, text.data() + from, static_cast<int32_t>(to - from), nullptr, &status);
    return U_SUCCESS(status) && failed == 0;
}

// Whether c, a UTF-16 unit, is ASCII punctuation or an ASCII symbol: what
// quotes, parts or joins the words of a command line, or names a path.
bool isAsciiPunctuation(UChar c)
{
    return c > ' ' && c < 0x7f && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z')
        && !(c >= 'a' && c <= 'z');
}

// What the confusable skeleton of one character (Unicode's security
// mechanisms, as ICU gives it) says of it.
struct SkeletonVerdict
{
    // The skeleton holds ASCII punctuation: the character passes for a
    // quote, a slash, a dot or a bracket (U+05D9 for "'", U+30CE for "/",
    // U+0660 for "."), whatever run it stands in, where the check of a run
    // lets it through when the run is that character alone.
    bool punctuation = true;
    // The skeleton is ASCII only: the character passes for ASCII (U+0441
    // for "c", U+03BF for "o"), and a run of such characters for an ASCII
    // word.
    bool ascii = true;
};

// The skeleton verdict of c alone, asked of ICU.  Both true when ICU cannot
// tell, so that a failure shows more by code, never less.
SkeletonVerdict skeletonVerdictFromIcu(char32_t c)
{
    const USpoofChecker* checker = spoofChecker();
    if (checker == nullptr)
        return {};
    UChar character[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(character, length, static_cast<UChar32>(c));
    // One character's skeleton is a few units; a longer one is judged as failed.
    UChar skeleton[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units = uspoof_getSkeleton(checker, 0, character, length, skeleton, 64, &status);
    if (U_FAILURE(status))
        return {};
    SkeletonVerdict verdict;
    verdict.punctuation = std::any_of(skeleton, skeleton + units, isAsciiPunctuation);
    verdict.ascii = std::all_of(skeleton, skeleton + units, [](UChar unit) { return unit < 0x80; });
    return verdict;
}

// skeletonVerdictFromIcu, asked of ICU once for each code point in the
// process: a word of a megabyte costs a look-up a character.  Four bits a
// code point, whether it is known and the two verdicts, shared by every
// thread; a verdict found twice at once is the same verdict.
SkeletonVerdict skeletonVerdict(char32_t c)
{
    constexpr std::size_t perWord = 8;
    constexpr std::uint32_t known = 1u, punctuation = 2u, ascii = 4u;
    static std::atomic<std::uint32_t> verdicts[(0x110000 + perWord - 1) / perWord];
    std::atomic<std::uint32_t>& word = verdicts[c / perWord];
    const unsigned shift = 4 * static_cast<unsigned>(c % perWord);
    std::uint32_t bits = (word.load(std::memory_order_relaxed) >> shift) & 15u;
    if (!(bits & known)) {
        const SkeletonVerdict asked = skeletonVerdictFromIcu(c);
        bits = known | (asked.punctuation ? punctuation : 0u) | (asked.ascii ? ascii : 0u);
        word.fetch_or(bits << shift, std::memory_order_relaxed);
    }
    SkeletonVerdict verdict;
    verdict.punctuation = (bits & punctuation) != 0;
    verdict.ascii = (bits & ascii) != 0;
    return verdict;
}

bool looksLikeAsciiPunctuation(char32_t c)
{
    return skeletonVerdict(c).punctuation;
}

// Whether a character outside ASCII in a run that passes the spoof check
// may show as itself in a command word: the one place that decides by what
// the character is.  No character whose skeleton holds ASCII punctuation
// does.  The profile's recommended set holds, beyond ASCII, only letters,
// marks and numbers, but among its modifier letters are some of no script
// of their own that look like an apostrophe (U+02BB, U+02BC) or like the
// tone marks of ASCII text: a modifier letter shows as itself only when it
// belongs to a script (U+30FC of kana, U+3005 of Han).
bool standsInCommandWord(char32_t c, QChar::Category category)
{
    if (looksLikeAsciiPunctuation(c))
        return false;
    if (category != QChar::Letter_Modifier)
        return true;
    UScriptCode scripts[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = uscript_getScriptExtensions(static_cast<UChar32>(c), scripts, 4, &status);
    return U_SUCCESS(status) && count >= 1 && scripts[0] != USCRIPT_COMMON
        && scripts[0] != USCRIPT_INHERITED;
}

// The code point at i and the length of its UTF-8 sequence; a length of 0
// where no well-formed sequence starts.
std::size_t codePointAt(const std::string& text, std::size_t i, char32_t& codePoint)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    codePoint = c;
    return c < 0x80 ? 1 : utf8SequenceAt(text, i, codePoint);
}

// Whether the character c belongs to a run that the spoof check judges as
// a whole: what stands between ASCII punctuation, spaces, controls and bytes
// that are not UTF-8, as a label stands between the dots of an address.
bool inSpoofRun(char32_t c)
{
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The end of the run that goes on at i.
std::size_t spoofRunEnd(const std::string& text, std::size_t i)
{
    while (i < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = codePointAt(text, i, codePoint);
        if (length == 0 || !inSpoofRun(codePoint))
            break;
        i += length;
    }
    return i;
}

// Whether the skeleton of the run from..to of text, which holds characters
// beyond ASCII other than marks, is ASCII only: the run
// is a whole-script look-alike of an ASCII word (Cyrillic "\u0441\u043e\u0440\u0443"
// of "copy", Greek "\u03bf\u03bf\u03bf" of "ooo"), which the check of mixed
// scripts cannot see.  A skeleton maps each character of the run's
// decomposition on its own and composes nothing, so the run's is ASCII
// exactly when each character's is.  Marks are passed over: one that shows
// on a letter may stand on an ASCII letter as well ("co\u0301py"), and one
// shown by its code stands apart from the letters, so neither tells the run
// from an ASCII word.
bool skeletonIsAscii(const std::string& text, std::size_t from, std::size_t to)
{
    bool lettersBeyondAscii = false; // an ASCII word with marks passes for nothing else
    for (std::size_t i = from; i < to;) {
        char32_t codePoint = 0;
        const std::size_t length = codePointAt(text, i, codePoint);
        if (length == 0)
            return false;
        i += length;
        if (codePoint < 0x80 || isMark(QChar::category(static_cast<uint>(codePoint))))
            continue;
        if (!skeletonVerdict(codePoint).ascii)
            return false;
        lettersBeyondAscii = true;
    }
    return lettersBeyondAscii;
}

// Which characters of a text, taken in order, show by their code: those
// that do not show as themselves; a mark that does not follow a letter (at
// the start, after a space, a quote, a digit or a character shown by its
// code it would join what stands before it, or hide a word's start); each
// combining mark past the few one letter may carry.  In a command word,
// besides, each character outside ASCII whose run fails the spoof check or
// is a look-alike of an ASCII word, and each one that may not stand in a
// command word.
class ShownByCode
{
public:
    // The rule of plain text, or with commandText the stricter one of the
    // command word or line that it is.
    explicit ShownByCode(const std::string* commandText = nullptr)
        : m_commandText(commandText)
    {
    }

    // The character c, at byte i of the text.
    bool operator()(std::size_t i, char32_t c)
    {
        const QChar::Category category = QChar::category(static_cast<uint>(c));
        const bool mark = isMark(category);
        const bool piles = category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
        m_marks = piles ? m_marks + 1 : 0;
        const bool byCode = !showsAsItself(c) || m_marks > marksOnOneLetter || (mark && !m_onLetter)
            || (m_commandText && c >= 0x80 && !standsInCommandWordAt(i, c, category));
        m_onLetter = !byCode && (mark || isLetter(category));
        if (!inSpoofRun(c))
            m_runStart = i + 1;
        return byCode;
    }
    // A byte that is not UTF-8 stands at i: it shows by its code, no mark
    // after it is on a letter, and it parts the runs the spoof check judges.
    void notText(std::size_t i)
    {
        m_marks = 0;
        m_onLetter = false;
        m_runStart = i + 1;
    }

private:
    // Whether the character c outside ASCII at i, of the given category,
    // may show as itself in the command word: one that may stand in one, in
    // a run that passes the spoof check and does not pass for an ASCII
    // word.  Each run is judged once.
    bool standsInCommandWordAt(std::size_t i, char32_t c, QChar::Category category)
    {
        if (!standsInCommandWord(c, category))
            return false;
        if (i >= m_runEnd) {
            m_runEnd = spoofRunEnd(*m_commandText, i);
            m_runPasses = passesSpoofCheck(*m_commandText, m_runStart, m_runEnd)
                && !skeletonIsAscii(*m_commandText, m_runStart, m_runEnd);
        }
        return m_runPasses;
    }

    const std::string* m_commandText; // the command word or line; null for plain text
    int m_marks = 0; // combining marks in a row up to this character
    bool m_onLetter = false; // the last character shown is a letter, or a mark on one
    std::size_t m_runStart = 0; // where the run of the current character starts
    std::size_t m_runEnd = 0; // where the last run judged ends
    bool m_runPasses = false; // the verdict on the last run judged
};

// Which characters that show as themselves a backslash goes before: none in
// plain text; the backslash that starts every escape in a word's box, where
// the box, not a quote, shows where the word ends; and the double quote as
// well inside quotes.
enum class Escaped {
    Nothing,
    Backslash,
    QuoteAndBackslash,
};

bool escapedBy(Escaped escaped, unsigned char c)
{
    return (c == '\\' && escaped != Escaped::Nothing)
        || (c == '"' && escaped == Escaped::QuoteAndBackslash);
}

// The shown form of the character at i (see visibleText), and its length in
// bytes.
std::string shownCharacterAt(const std::string& text, std::size_t i, Escaped escaped,
    bool keepLines, ShownByCode& byCode, std::size_t& length)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t codePoint = c;
    length = codePointAt(text, i, codePoint);
    if (length == 0) {
        length = 1;
        byCode.notText(i);
        return formatString("\\x%02x", c);
    }
    if (!byCode(i, codePoint))
        return escapedBy(escaped, c) ? std::string("\\") + static_cast<char>(c)
                                     : text.substr(i, length);
    if (keepLines && (c == '\n' || c == '\t'))
        return std::string(1, static_cast<char>(c));
    if (c == '\n')
        return "\\n";
    return codeText(codePoint);
}

// text shown character by character by the rule of byCode, up to maxBytes.
std::string shownText(const std::string& text, Escaped escaped, bool keepLines, ShownByCode byCode,
    std::size_t maxBytes = std::string::npos)
{
    static const std::string cut = "...";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const std::string shown = shownCharacterAt(text, i, escaped, keepLines, byCode, length);
        if (out.size() + shown.size() > maxBytes)
            return out + cut;
        out += shown;
        i += length;
    }
    return out;
}

// A command word as shownCommand writes it.
std::string quotedCommandWord(const std::string& word)
{
    if (readsAsOneWord(word))
        return word;
    return "\"" + shownText(word, Escaped::QuoteAndBackslash, false, ShownByCode(&word)) + "\"";
}

// The hexadecimal number of digits characters at i, or -1.
long hexAt(const std::string& text, std::size_t i, std::size_t digits)
{
    if (i + digits > text.size())
        return -1;
    long value = 0;
    for (std::size_t k = i; k < i + digits; ++k) {
        const char c = text[k];
        const int digit = isAsciiDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Reads the escape at i (the backslash) of a quoted word into word, and
// moves i past it; false when none is there.
bool readEscape(const std::string& text, std::size_t& i, std::string& word)
{
    if (i + 1 >= text.size())
        return false;
    const char kind = text[i + 1];
    if (kind == '"' || kind == '\\' || kind == 'n') {
        word += kind == 'n' ? '\n' : kind;
        i += 2;
        return true;
    }
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    const long value = digits ? hexAt(text, i + 2, digits) : -1;
    if (value < 0 || value > 0x10ffff)
        return false;
    if (kind == 'x')
        word += static_cast<char>(value);
    else
        word += utf8Text(static_cast<char32_t>(value));
    i += 2 + digits;
    return true;
}

// Reads the word at i of a shown command into words, and moves i past it.
bool readShownWord(const std::string& text, std::size_t& i, std::vector<std::string>& words)
{
    std::string word;
    if (text[i] != '"') {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        words.push_back(text.substr(i, end - i));
        i = end;
        return true;
    }
    for (++i; i < text.size() && text[i] != '"';) {
        if (text[i] != '\\')
            word += text[i++];
        else if (!readEscape(text, i, word))
            return false;
    }
    if (i == text.size())
        return false;
    ++i;
    words.push_back(word);
    return true;
}

} // namespace

std::size_t utf8CodePointAt(const std::string& text, std::size_t i, char32_t& codePoint)
{
    return codePointAt(text, i, codePoint);
}

std::string utf8Text(char32_t c)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80)
        return std::string(1, byte(c));
    if (c < 0x800)
        return { byte(0xc0 | (c >> 6)), byte(0x80 | (c & 0x3f)) };
    if (c < 0x10000)
        return { byte(0xe0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3f)), byte(0x80 | (c & 0x3f)) };
    return { byte(0xf0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3f)),
        byte(0x80 | ((c >> 6) & 0x3f)), byte(0x80 | (c & 0x3f)) };
}

std::string codeText(char32_t c)
{
    if (c < 0x80)
        return formatString("\\x%02x", static_cast<unsigned>(c));
    return formatString(c > 0xffff ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(c));
}

bool showsAsItself(char32_t c)
{
    if (c == ' ')
        return true;
    if (!drawsOfItsOwn(QChar::category(static_cast<uint>(c))))
        return false;
    return std::none_of(std::begin(hiddenRanges), std::end(hiddenRanges),
        [c](const HiddenRange& range) { return c >= range.first && c <= range.last; });
}

std::string visibleText(
    const std::string& text, bool inQuotes, bool keepLines, std::size_t maxBytes)
{
    return shownText(text, inQuotes ? Escaped::QuoteAndBackslash : Escaped::Nothing, keepLines,
        ShownByCode(), maxBytes);
}

std::string textHead(const std::string& text, std::size_t maxCharacters, std::size_t& leftOut)
{
    std::size_t i = 0;
    std::size_t characters = 0;
    char32_t codePoint = 0;
    for (; i < text.size() && characters < maxCharacters; ++characters)
        i += std::max<std::size_t>(1, codePointAt(text, i, codePoint));
    const std::size_t head = i;
    for (leftOut = 0; i < text.size(); ++leftOut)
        i += std::max<std::size_t>(1, codePointAt(text, i, codePoint));
    return text.substr(0, head);
}

std::string visibleHead(
    const std::string& text, bool inQuotes, std::size_t maxCharacters, std::size_t& leftOut)
{
    return visibleText(textHead(text, maxCharacters, leftOut), inQuotes, false);
}

bool readsAsOneWord(const std::string& text)
{
    if (text.empty())
        return false;
    ShownByCode byCode(&text);
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = codePointAt(text, i, codePoint);
        if (length == 0 || codePoint == '"' || codePoint == '\'' || codePoint == '\\'
            || codePoint == ' ' || byCode(i, codePoint))
            return false;
        i += length;
    }
    return true;
}

std::string shownCommand(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + quotedCommandWord(word);
    return text;
}

std::string shownCommandWord(const std::string& word)
{
    return shownText(word, Escaped::Backslash, false, ShownByCode(&word));
}

bool readWordCodes(const std::string& text, std::string& word)
{
    word.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\')
            word += text[i++];
        else if (!readEscape(text, i, word))
            return false;
    }
    return true;
}

bool readShownCommandWord(const std::string& text, std::string& word)
{
    return readWordCodes(text, word) && shownCommandWord(word) == text;
}

std::string visibleCommandLine(const std::string& line)
{
    return shownText(line, Escaped::Nothing, false, ShownByCode(&line));
}

bool readShownCommand(const std::string& text, std::vector<std::string>& words)
{
    words.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (!words.empty() && text[i++] != ' ')
            return false;
        if (i == text.size() || !readShownWord(text, i, words))
            return false;
    }
    // Only the one writing of the words reads as them: no other spacing,
    // quoting or escape, and nothing shown as itself that the rule shows
    // by its code.
    return shownCommand(words) == text;
}

std::string unescapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Numbers and truth values.
// ---------------------------------------------------------------------------
std::string intToText(int value, const std::string& format)
{
    return formatNumber(checkedNumberFormat(format, IntegerLetters, "", "%d"), value);
}

std::string longToText(long value, const std::string& format)
{
    return formatNumber(checkedNumberFormat(format, IntegerLetters, "l", "%ld"), value);
}

std::string doubleToText(double value, const std::string& format, double emptyValue)
{
    if (value == emptyValue)
        return std::string();
    return formatNumber(checkedNumberFormat(format, RealLetters, "", "%f"), value);
}

bool isRealNumberFormat(const std::string& format)
{
    return !checkedNumberFormat(format, RealLetters, "", "").empty();
}

int decimalsToReadBack(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The shortest fixed form that reads back as value.  "%.Nf" with as many
    // decimals writes the same digits: printf rounds to the nearest, and the
    // nearest of N decimals reads back whenever one of them does.  A fixed
    // form of any double fits: 309 digits before the point, 340 after at most.
    char buffer[400];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string boolToText(bool value)
{
    return value ? "1" : "0";
}

int textToInt(const std::string& text, int defaultValue)
{
    return text.empty() ? defaultValue : parseLeadingInteger<int>(text);
}

long textToLong(const std::string& text, long defaultValue)
{
    return text.empty() ? defaultValue : parseLeadingInteger<long>(text);
}

double textToDouble(const std::string& text, double defaultValue)
{
    if (text.empty())
        return defaultValue;
    CLocaleScope cLocaleScope;
    return std::strtod(text.c_str(), nullptr);
}

bool textToBool(const std::string& text, bool defaultValue)
{
    return text.empty() ? defaultValue : textToInt(text, 0) != 0;
}

// ---------------------------------------------------------------------------
// Pattern matching and C strings.
// ---------------------------------------------------------------------------
bool matchPattern(
    const std::string& pattern, const std::string& subject, bool wildcard, bool caseSensitive)
{
    QRegExp expression(QString::fromLatin1(pattern.c_str()),
        caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
        wildcard ? QRegExp::Wildcard : QRegExp::RegExp);
    return expression.exactMatch(QString::fromLatin1(subject.c_str()));
}

char* copyText(const char* source, char** slot, bool replace)
{
    const size_t length = source ? std::strlen(source) : 0;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, source ? source : "", length + 1);
    // Freed only after copying: source may be the very buffer being replaced.
    if (replace && slot && *slot)
        std::free(*slot);
    if (slot)
        *slot = copy;
    return copy;
}

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string fromQString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace Omvari
