// OVExpressionLexer: the place of a position in an expression's text and the literal of a value.
#include "LibDatabase/db/object/ovexpressionliteral.h"

#include "LibCore/textstr/ovtextstr.h"

#include <cctype>
#include <cstring>

namespace Omvari {

namespace {

// After these a "/" starts a regular expression; after anything else it divides.
bool startsOperand(char lastSignificant)
{
    return lastSignificant == 0 || std::strchr("(,=:[!&|?{};+-*%<>~^", lastSignificant) != nullptr;
}

std::string hexEscape(unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

// The UTF-8 form of U+2028 and U+2029 ends a line inside a script's string.
bool isLineSeparatorAt(const std::string& text, std::size_t i)
{
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xe2
        && static_cast<unsigned char>(text[i + 1]) == 0x80
        && (static_cast<unsigned char>(text[i + 2]) == 0xa8
            || static_cast<unsigned char>(text[i + 2]) == 0xa9);
}

// The characters of value as the inside of a quoted string of either quote.
std::string escapedForString(const std::string& value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (isLineSeparatorAt(value, i)) {
            out += value[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c == '\\' || c == '"' || c == '\'' || c == '/') {
            // An escaped "/" keeps "*/" from closing a comment the string sits in.
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += hexEscape(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The characters of value as matched literally inside a regular expression.
std::string escapedForRegex(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (isLineSeparatorAt(value, i)) {
            out += value[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c < 0x20 || c == 0x7f) {
            out += hexEscape(c);
        } else if (c >= 0x80 || std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A number without leading zeros, which a script would read as octal.
std::string plainNumberLiteral(const std::string& text)
{
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    std::size_t first = sign;
    while (first + 1 < text.size() && text[first] == '0' && isAsciiDigit(text[first + 1]))
        ++first;
    return text.substr(0, sign) + text.substr(first);
}

} // namespace

bool isPlainNumber(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == text.size();
}

void OVExpressionLexer::feed(const std::string& text)
{
    for (char c : text)
        step(c);
}

OVExpressionLexer::Place OVExpressionLexer::place() const
{
    // A "/" just read decides with the character after it; a value is neither "/" nor "*".
    if (m_place == Code && m_previous == '/')
        return startsOperand(m_lastSignificant) ? Regex : Code;
    return m_place;
}

void OVExpressionLexer::step(char c)
{
    switch (m_place) {
    case Code:
        if (m_previous == '/') {
            m_previous = 0;
            if (c == '/' || c == '*') {
                m_place = Comment;
                m_lineComment = c == '/';
                return;
            }
            if (startsOperand(m_lastSignificant)) {
                m_place = Regex;
                m_escaped = false;
                m_inClass = false;
                step(c);
                return;
            }
            m_lastSignificant = '/';
        }
        if (c == '"' || c == '\'') {
            m_place = String;
            m_quote = c;
            m_escaped = false;
        } else if (c == '/') {
            m_previous = '/';
            return;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            m_lastSignificant = c;
        }
        m_previous = c;
        return;
    case String:
        if (m_escaped)
            m_escaped = false;
        else if (c == '\\')
            m_escaped = true;
        else if (c == m_quote)
            m_place = Code, m_lastSignificant = c, m_previous = c;
        return;
    case Comment:
        if (m_lineComment ? c == '\n' : (m_previous == '*' && c == '/'))
            m_place = Code, m_previous = 0;
        else
            m_previous = c;
        return;
    case Regex:
        if (m_escaped)
            m_escaped = false;
        else if (c == '\\')
            m_escaped = true;
        else if (c == '[')
            m_inClass = true;
        else if (c == ']')
            m_inClass = false;
        else if (c == '/' && !m_inClass)
            m_place = Code, m_lastSignificant = ')', m_previous = 0;
        return;
    }
}

std::string OVExpressionLexer::literal(const std::string& value) const
{
    // A backslash written just before would take the value's first character.
    const std::string lead = m_escaped && m_place != Code ? "\\" : "";
    switch (place()) {
    case String:
        return lead + escapedForString(value);
    case Regex:
        return lead + escapedForRegex(value);
    case Code:
    case Comment:
        break;
    }
    if (isPlainNumber(value))
        return plainNumberLiteral(value);
    return '"' + escapedForString(value) + '"';
}

} // namespace Omvari
