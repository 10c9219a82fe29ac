// OVQueryParser: the section syntax of the query language and its messages.
#include "LibDatabase/db/spec/ovqueryparser.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

namespace {

bool isLetterToken(const std::string& token)
{
    if (token.empty())
        return false;
    for (const char c : token) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// format takes the prefix, the offending token and the usage text.
int refuse(const char* format, const std::string& prefix, const std::string& token,
    const std::string& usage)
{
    return raiseUserError(
        OVErrC_FileLineInvalid, OV_HERE, format, prefix.c_str(), token.c_str(), usage.c_str());
}

} // namespace

OVQueryParser::OVQueryParser() = default;

OVQueryParser::~OVQueryParser() = default;

std::ostream& OVQueryParser::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryParser", os, indent);
    return d.base<OVDBParser>(*this);
}

void OVQueryParser::dropComment()
{
    if (count() > 0)
        takeContent();
}

int OVQueryParser::parseQuerySection(
    OVQueryPairs& pairs, const std::string& prefix, const std::string& keyword)
{
    const std::string usage = formatString(
        "%s should be defined as %s: Tag=Value,Tag=\"Value\";", keyword.c_str(), keyword.c_str());
    if (!takeChar(':'))
        return raiseUserError(
            OVErrC_FileLineInvalid, OV_HERE, "%s Missing ':' - %s", prefix.c_str(), usage.c_str());
    for (;;) {
        skipSpaces();
        if (!isLetterToken(front()))
            return refuse("%s Unknown '%s' - Should be a new tag - %s", prefix, front(), usage);
        const std::string tag = take();
        skipSpaces();
        if (!takeChar('='))
            return refuse("%s Unknown '%s' - Should be '=' sign - %s", prefix, front(), usage);
        std::string value;
        OV_CHECK(readValue(value, prefix, usage));
        pairs.emplace_back(tag, value);
        if (takeChar(';'))
            return OVErrC_ok;
        if (!takeChar(','))
            return refuse("%s Unknown '%s' - Should be ';' or ',' - %s", prefix, front(), usage);
    }
}

// A quoted value is the text's content; an unquoted one runs to the next ","
// or ";" with every run of blanks after a token kept as one blank.
int OVQueryParser::readValue(
    std::string& value, const std::string& prefix, const std::string& usage)
{
    skipSpaces();
    if (takeChar('"')) {
        // The content may itself be one blank, which the blank-skipping
        // reads would pass over.
        value = count() > 0 ? takeContent() : std::string();
        if (!takeChar('"'))
            return refuse("%s Missing quote after '%s' - %s", prefix, value, usage);
        return OVErrC_ok;
    }
    while (count() > 0) {
        const std::string token = front();
        if (token == "," || token == ";")
            break;
        value += takeContent();
        if (!skipSpaces().empty())
            value += ' ';
    }
    return OVErrC_ok;
}

std::string takeQueryPair(OVQueryPairs& pairs, const std::string& tag)
{
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->first == tag) {
            std::string value = std::move(it->second);
            pairs.erase(it);
            return value;
        }
    }
    return std::string();
}

std::string joinQueryPairs(const OVQueryPairs& pairs)
{
    std::string text;
    for (const auto& [tag, value] : pairs) {
        if (!text.empty())
            text += ',';
        text += tag + '=' + value;
    }
    return text;
}

} // namespace Omvari
