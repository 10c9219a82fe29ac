// OVQueryParser: reads the tagged values of one section of the query language.
#pragma once

#include "LibDatabase/db/spec/ovdbparser.h"

#include <string>
#include <utility>
#include <vector>

namespace Omvari {

// (tag, value) in text order; a repeated tag stays a separate pair.
using OVQueryPairs = std::vector<std::pair<std::string, std::string>>;

class OVQueryParser : public OVDBParser
{
public:
    OVQueryParser();
    ~OVQueryParser() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Reads ": Tag=Value, Tag="Value" ... ;" right after the section keyword,
    // appending the pairs and consuming the closing ";".  Every refusal is a
    // user error under OVErrC_FileLineInvalid whose text begins with prefix;
    // pairs read before it stay in the list.
    int parseQuerySection(
        OVQueryPairs& pairs, const std::string& prefix, const std::string& keyword);
    // Comment content after a "#" token, removed whatever it holds.
    void dropComment();

private:
    int readValue(std::string& value, const std::string& prefix, const std::string& usage);
};

// The value of the first pair with exactly tag, which is removed; empty when
// there is none.
std::string takeQueryPair(OVQueryPairs& pairs, const std::string& tag);
// The pairs left, each as tag=value, joined with ",".
std::string joinQueryPairs(const OVQueryPairs& pairs);

} // namespace Omvari
