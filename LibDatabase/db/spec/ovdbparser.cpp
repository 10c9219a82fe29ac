// OVDBParser: the tokeniser of definition bodies, identifier tests and statement locations.
#include "LibDatabase/db/spec/ovdbparser.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"

#include <limits>

namespace Omvari {

namespace {

const char blank[] = " ";

bool isIdentifierChar(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// One pass over a body.  Line numbers count the real line feeds of the body,
// so every token, and every statement after a multi-line text, carries the
// line it stands on.  A closed text is held back until the next token shows
// whether another text continues it, so joining many texts stays linear.
class Tokeniser
{
public:
    Tokeniser(OVTokenSet& set, const std::string& text)
        : m_set(set)
        , m_text(text)
    {
    }

    void run()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (isWhiteSpace(c))
                blanks();
            else if (c == '"')
                quotedText();
            else if (c == '>' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"')
                rawText();
            else if (c == '#')
                comment();
            else if (isIdentifierChar(c))
                word();
            else
                punctuation();
        }
        flushText();
        m_set.skipSpaces();
    }

private:
    int intPosition() const { return static_cast<int>(m_pos); }

    void blanks()
    {
        if (!m_held) {
            m_pos = static_cast<std::size_t>(tokeniseSpace(m_set, m_text, intPosition(), m_line));
            return;
        }
        // Blanks after a held text: dropped if another text follows.
        while (m_pos < m_text.size() && isWhiteSpace(m_text[m_pos])) {
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        m_heldBlank = true;
        m_blankLine = m_line;
    }

    void word()
    {
        flushText();
        m_pos = static_cast<std::size_t>(
            tokeniseIdentifier(m_set, m_text, intPosition(), false, m_line));
    }

    void punctuation()
    {
        flushText();
        m_set.add(std::string(1, m_text[m_pos]), m_line);
        ++m_pos;
    }

    void comment()
    {
        flushText();
        m_set.add("#", m_line);
        const std::size_t end = m_text.find('\n', m_pos + 1);
        const std::size_t stop = end == std::string::npos ? m_text.size() : end;
        m_set.add(m_text.substr(m_pos + 1, stop - m_pos - 1), m_line);
        m_pos = stop;
        if (end != std::string::npos) {
            ++m_pos;
            ++m_line;
        }
    }

    // A text that follows a held one, with only blanks and line breaks
    // between, continues its content.
    void startText()
    {
        if (m_held) {
            m_held = false;
            m_heldBlank = false;
            return;
        }
        m_openLine = m_line;
        m_content.clear();
    }

    // Holds a closed text back; an unclosed one ran to the end of the body.
    void endText(bool closed)
    {
        m_closeLine = m_line;
        if (closed)
            m_held = true;
        else
            addText(false);
    }

    // Adds the held text and the blank that followed it.
    void flushText()
    {
        if (!m_held)
            return;
        addText(true);
        if (m_heldBlank)
            m_set.add(blank, m_blankLine);
        m_held = false;
        m_heldBlank = false;
    }

    void addText(bool closed)
    {
        m_set.add("\"", m_openLine);
        m_set.add(m_content, m_closeLine);
        if (closed)
            m_set.add("\"", m_closeLine);
        m_content.clear();
    }

    // "..." with \n for a line feed and a backslash taking the next byte as
    // it is; a quote right after a backslash in the body does not end the text.
    void quotedText()
    {
        startText();
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"' && m_text[m_pos - 1] != '\\') {
                ++m_pos;
                endText(true);
                return;
            }
            if (c == '\\') {
                ++m_pos;
                if (m_pos < m_text.size())
                    m_content += m_text[m_pos] == 'n' ? '\n' : m_text[m_pos];
                ++m_pos;
                continue;
            }
            if (c == '\n')
                ++m_line;
            m_content += c;
            ++m_pos;
        }
        endText(false);
    }

    // >"..."< taken byte for byte; a line feed right after the opening pair
    // is not part of the content.  An unended text runs to the end of the
    // body and is closed all the same.
    void rawText()
    {
        flushText();
        startText();
        m_pos += 2;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
            ++m_pos;
            ++m_line;
        }
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '<'
                && m_text[m_pos - 1] != '\\') {
                m_pos += 2;
                break;
            }
            if (c == '\n')
                ++m_line;
            m_content += c;
            ++m_pos;
        }
        endText(true);
    }

    OVTokenSet& m_set; // receives the tokens
    const std::string& m_text; // the body
    std::size_t m_pos = 0; // next byte to read
    int m_line = 1; // line of m_pos
    bool m_held = false; // a closed text waits in m_content
    std::string m_content; // content of the text being read or held
    int m_openLine = 1; // line of its opening quote
    int m_closeLine = 1; // line where it ended
    bool m_heldBlank = false; // blanks followed the held text
    int m_blankLine = 1; // line at the end of those blanks
};

} // namespace

OVDBParser::OVDBParser() = default;

OVDBParser::~OVDBParser() = default;

std::ostream& OVDBParser::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBParser", os, indent);
    return d.base<OVTokenSet>(*this);
}

int OVDBParser::tokenise(const std::string& text)
{
    clear();
    // Positions of the shared tokenisers are ints; a longer body is read up
    // to that bound.
    constexpr std::size_t limit = static_cast<std::size_t>(std::numeric_limits<int>::max() - 1);
    if (text.size() > limit) {
        const std::string head = text.substr(0, limit);
        Tokeniser(*this, head).run();
    } else {
        Tokeniser(*this, text).run();
    }
    return OVErrC_ok;
}

bool OVDBParser::isIdentifier()
{
    skipSpaces();
    if (count() == 0)
        return false;
    const std::string token = front();
    return !token.empty() && isIdentifierText(token);
}

bool OVDBParser::isIdentifierText(const std::string& text)
{
    for (const char c : text) {
        if (!isIdentifierChar(c))
            return false;
    }
    return true;
}

std::string OVDBParser::statementLocation(
    const std::string& fileName, int fileLine, const std::string& name)
{
    const int line = lineNo();
    if (fileName.empty())
        return formatString("%s:%d: error ", name.c_str(), line);
    return formatString("%s:%d: error ", fileName.c_str(), fileLine + line);
}

std::string OVDBParser::takeContent()
{
    const std::string token = front();
    if (token == blank)
        skipSpaces();
    else
        take();
    return token;
}

} // namespace Omvari
