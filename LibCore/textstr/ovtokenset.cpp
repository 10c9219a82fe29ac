// OVTokenSet: token storage, consumption from both ends and the tokenisers.
#include "LibCore/textstr/ovtokenset.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>
#include <limits>

namespace Omvari {

namespace {

// Keeps tokens and their line numbers in two parallel deques, consumes them from either end, and
// cuts a text into such tokens with free functions. A tokeniser scans one run from a given
// position, appends it to the set and returns where the next scan starts, so a caller chains calls
// by passing that position on. The take methods first drop the blank tokens in their way. Single
// tokens are removed through popFront and popBack, which keep both deques the same length.
const char blankToken[] = " ";

bool isBlank(const std::string& token)
{
    return token == blankToken;
}

bool isWordChar(char c)
{
    return isAsciiLetter(c) || c == '_';
}
bool isIdentifierChar(char c)
{
    return isWordChar(c) || isAsciiDigit(c);
}
bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Plain ASCII arithmetic, independent of the locale: 'b' (98) becomes 98 - 97 + 65 = 66, 'B'.
// Other bytes pass unchanged.
char toUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether position names a byte of text that a scan may consume and then
// still step past without overflowing the int position.
bool inText(const std::string& text, int position)
{
    return position >= 0 && position < std::numeric_limits<int>::max()
        && static_cast<std::size_t>(position) < text.size();
}

template <class IsMember>
int tokeniseRun(OVTokenSet& set, const std::string& text, int position, bool upper, int lineNo,
    IsMember isMember)
{
    std::string token;
    int end = position;
    while (inText(text, end) && isMember(text[end])) {
        token += upper ? toUpper(text[end]) : text[end];
        ++end;
    }
    // Added even when the run is empty: a digit scan of "abc" at 0 appends "" and returns 0, so a
    // caller that loops on the result has to move on by itself.
    set.add(token, lineNo);
    return end;
}

} // namespace

OVTokenSet::OVTokenSet() = default;

OVTokenSet::~OVTokenSet() = default;

std::ostream& OVTokenSet::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTokenSet", os, indent);
    d.addArray("m_token", m_token);
    d.addArray("m_lineNo", m_lineNo);
    return os;
}

void OVTokenSet::clear()
{
    m_token.clear();
    m_lineNo.clear();
}

int OVTokenSet::count() const
{
    return static_cast<int>(m_token.size());
}

void OVTokenSet::add(const std::string& token, int lineNo)
{
    m_token.push_back(token);
    m_lineNo.push_back(lineNo);
}

void OVTokenSet::addChar(char c, int lineNo)
{
    add(std::string(1, c), lineNo);
}

const std::string& OVTokenSet::at(int index) const
{
    return m_token[static_cast<std::size_t>(index)];
}

std::string OVTokenSet::front() const
{
    return m_token.empty() ? std::string() : m_token.front();
}

std::string OVTokenSet::back() const
{
    // Searches without popping, so trailing blanks stay in the set here; takeBack removes them.
    const auto last = std::find_if_not(m_token.rbegin(), m_token.rend(), isBlank);
    return last == m_token.rend() ? std::string() : *last;
}

int OVTokenSet::lineNo()
{
    skipSpaces();
    return m_lineNo.empty() ? 0 : m_lineNo.front();
}

bool OVTokenSet::isAlpha() const
{
    return !m_token.empty()
        && std::all_of(m_token.front().begin(), m_token.front().end(), isAsciiLetter);
}

bool OVTokenSet::isNumber() const
{
    return !m_token.empty()
        && std::all_of(m_token.front().begin(), m_token.front().end(), isAsciiDigit);
}

std::string OVTokenSet::skipSpaces()
{
    std::string skipped;
    while (!m_token.empty() && isBlank(m_token.front())) {
        skipped += blankToken;
        popFront();
    }
    return skipped;
}

std::string OVTokenSet::take()
{
    skipSpaces();
    if (m_token.empty())
        return std::string();
    // The text is moved out first, because popFront destroys the element.
    std::string token = std::move(m_token.front());
    popFront();
    return token;
}

bool OVTokenSet::takeChar(char c)
{
    skipSpaces();
    if (m_token.empty() || m_token.front().size() != 1 || m_token.front()[0] != c)
        return false;
    popFront();
    return true;
}

bool OVTokenSet::takeText(const std::string& text)
{
    skipSpaces();
    if (m_token.empty())
        return false;
    std::string joined;
    std::size_t used = 0;
    // Joins tokens until the text is at least as long as the one sought. For "$<" and the tokens
    // "$", "<", "a", size 1 is below 2 after "$", so "<" is joined and the texts match with used
    // at 2. A single token "$<a" overshoots at once and gives false.
    do {
        joined += m_token[used++];
    } while (joined.size() < text.size() && used < m_token.size());
    if (joined != text)
        return false;
    // Popped only after the whole text matched, so a failed match costs no more than the leading
    // blanks.
    while (used-- > 0)
        popFront();
    return true;
}

std::string OVTokenSet::takeBack()
{
    while (!m_token.empty() && isBlank(m_token.back()))
        popBack();
    if (m_token.empty())
        return std::string();
    std::string token = std::move(m_token.back());
    popBack();
    return token;
}

void OVTokenSet::popFront()
{
    m_token.pop_front();
    m_lineNo.pop_front();
}

void OVTokenSet::popBack()
{
    m_token.pop_back();
    m_lineNo.pop_back();
}

int tokeniseWord(OVTokenSet& set, const std::string& text, int position, bool upper, int lineNo)
{
    return tokeniseRun(set, text, position, upper, lineNo, isWordChar);
}

int tokeniseIdentifier(
    OVTokenSet& set, const std::string& text, int position, bool upper, int lineNo)
{
    return tokeniseRun(set, text, position, upper, lineNo, isIdentifierChar);
}

int tokeniseNumber(OVTokenSet& set, const std::string& text, int position, int lineNo)
{
    return tokeniseRun(set, text, position, false, lineNo, isAsciiDigit);
}

int tokeniseSpace(OVTokenSet& set, const std::string& text, int position, int& lineCounter)
{
    int end = position;
    while (inText(text, end) && isWhiteSpace(text[end])) {
        if (text[end] == '\n')
            ++lineCounter;
        ++end;
    }
    if (end != position)
        set.add(blankToken, lineCounter);
    return end;
}

int tokeniseSpace(OVTokenSet& set, const std::string& text, int position)
{
    int lineCounter = 0;
    return tokeniseSpace(set, text, position, lineCounter);
}

} // namespace Omvari
