// OVDBParser: the token reader of the schema and query languages and their error locations.
#pragma once

#include "LibCore/textstr/ovtokenset.h"

#include <string>

namespace Omvari {

// Tokens of a body: one blank token per run of blanks, tabs and line feeds;
// words of ASCII letters, digits and "_"; "#" and the rest of its line;
// quoted texts ("..." with escapes, or >"..."< taken verbatim) as an opening
// quote token, the content and a closing quote token; every other byte alone.
// Each token carries the body line it starts on (from 1).  A parser lives for
// one compilation of one body.
class OVDBParser : public OVTokenSet
{
public:
    OVDBParser();
    ~OVDBParser() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Replaces the tokens by those of text; never fails.
    int tokenise(const std::string& text);

    // Whether the first token (after blanks, which are removed) is a
    // non-empty run of ASCII letters, digits and "_".
    bool isIdentifier();
    // Whether every byte of text is an ASCII letter, digit or "_"; true when empty.
    static bool isIdentifierText(const std::string& text);

    // The error location of the statement starting at the first token:
    // "file:line: error " with the file line plus the body line, or
    // "name:line: error " with the body line when there is no file name.
    std::string statementLocation(
        const std::string& fileName, int fileLine, const std::string& name);

protected:
    // Removes and returns exactly the first token, even when it reads like a
    // blank: the content of a quoted text or of a comment may be a single
    // blank, which take() would skip.
    std::string takeContent();
};

} // namespace Omvari
