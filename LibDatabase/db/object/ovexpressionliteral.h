// How a value crosses into the text of a "$=(" expression: as a literal, never as code.
#pragma once

#include <string>

namespace Omvari {

// Follows an expression's text from its start and says, for a position
// reached, whether it lies in code, in a quoted string, in a comment or in a
// regular expression, so that a value put there stays one value.
class OVExpressionLexer
{
public:
    enum Place { Code, String, Comment, Regex };

    // Moves on over text; call with consecutive pieces of one expression.
    void feed(const std::string& text);
    // The place the next character would take.
    Place place() const;
    // The value written so that, put at the current place, it reads as that
    // value and nothing else: in code a number as a number and anything else
    // as a quoted, escaped string; inside a string or a regular expression
    // its characters escaped for it.
    std::string literal(const std::string& value) const;

private:
    void step(char c);

    Place m_place = Code;
    char m_quote = 0; // the quote that ends the current string
    bool m_escaped = false; // the previous character was a backslash in a string or regex
    bool m_inClass = false; // inside "[...]" of a regular expression
    bool m_lineComment = false; // the comment ends at the line's end, else at "*/"
    char m_previous = 0; // the previous character in the current place
    char m_lastSignificant = 0; // the last code character that is not white space
};

// Whether text is a number as C writes it: an optional minus, digits with an
// optional point, an optional exponent; nothing else.
bool isPlainNumber(const std::string& text);

} // namespace Omvari
