// OVTokenSet: the token list of the small parsers, with its tokenise functions.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

namespace Omvari {

// Tokens in input order, each with the number of the line it came from.  A
// single blank token stands for a run of white space; the front operations
// skip such tokens where noted.  No operation reports an error: an empty set
// answers with empty texts, false and 0.
class OVTokenSet
{
public:
    OVTokenSet();
    virtual ~OVTokenSet();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void clear();
    // Number of tokens, blank tokens included.
    int count() const;
    void add(const std::string& token, int lineNo);
    void addChar(char c, int lineNo);

    // The token at index (0 to count() - 1), blank or not.
    const std::string& at(int index) const;
    // The first token, blank or not; removes nothing.
    std::string front() const;
    // The last token that is not blank; removes nothing.
    std::string back() const;
    // Line of the first real token (leading blanks are removed); 0 when none.
    int lineNo();
    // Whether every byte of the first token is a letter (isAlpha) or a digit
    // (isNumber); false for an empty set, true for an empty first token.
    bool isAlpha() const;
    bool isNumber() const;

    // Removes the leading blank tokens and returns one blank per token removed.
    std::string skipSpaces();
    // Removes and returns the first real token.
    std::string take();
    // Removes the first real token when it is exactly c.
    bool takeChar(char c);
    // Removes the leading tokens whose joined text equals text exactly, so a
    // keyword cut into several tokens ("$" "<") is taken as one.
    bool takeText(const std::string& text);
    // Removes trailing blank tokens, then removes and returns the last token.
    std::string takeBack();

private:
    void popFront();
    void popBack();

    std::deque<std::string> m_token; // tokens in input order
    std::deque<int> m_lineNo; // line of each token, same positions as m_token
};

// Each appends the longest run of its class starting at position (the empty
// token when there is none, or position is outside text) and returns the
// position after it.
int tokeniseWord(OVTokenSet& set, const std::string& text, int position, bool upper, int lineNo);
int tokeniseIdentifier(
    OVTokenSet& set, const std::string& text, int position, bool upper, int lineNo);
int tokeniseNumber(OVTokenSet& set, const std::string& text, int position, int lineNo);

// Skips a run of blanks, tabs and line feeds, counting line feeds into
// lineCounter, and appends one blank token at the counted line; appends
// nothing when no byte was skipped.
int tokeniseSpace(OVTokenSet& set, const std::string& text, int position, int& lineCounter);
// The same with a counter that starts at 0.
int tokeniseSpace(OVTokenSet& set, const std::string& text, int position);

} // namespace Omvari
