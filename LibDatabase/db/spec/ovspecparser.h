// OVSpecParser: reads the schema language of a spec's text into the object spec.
#pragma once

#include "LibDatabase/db/spec/ovdbparser.h"

#include <string>

namespace Omvari {

class OVObjectSpec;
class OVVarSpec;

// Statements, each but a comment ending with ";":
//   # comment
//   inherits NAME;  baseOnly;  defunct;
//   private $<NAME>, $<NAME>;   constrain $<NAME> TYPE ["PARAM"];
//   $<NAME[:ASSOC]> = prompt|init|eval|auto(["TEXT"]);
//   $[CHILD] = ${SPEC[=DEFAULT]}[MARKER];     MARKER: [] [+] [^] [-]
//   @Script NAME [@Shortcut KEY] "TEXT";
// Statements change the object spec as they are read; the first failure stops
// reading and is raised as a user error under OVErrC_FileLineInvalid whose
// text begins with the statement's location.
class OVSpecParser : public OVDBParser
{
public:
    OVSpecParser();
    ~OVSpecParser() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Reads the tokens (see tokenise) into spec.  line holds the body line of
    // the statement being read, and -1 once every statement was read.
    int parse(int& line, const std::string& fileName, int fileLine, OVObjectSpec& spec);

    // One statement each, after its keyword; location starts every message.
    int parseChild(const std::string& location, OVObjectSpec& spec);
    int parseConstrain(const std::string& location, OVObjectSpec& spec);
    int parsePrivate(const std::string& location, OVObjectSpec& spec);
    int parseScript(const std::string& location, OVObjectSpec& spec);
    int parseVariable(const std::string& location, OVObjectSpec& spec);

private:
    int parseStatement(const std::string& location, OVObjectSpec& spec, bool& isComment);
    int parseInherits(const std::string& location, OVObjectSpec& spec);
    // "$<" NAME ">" of private and constrain; out is the object spec's variable.
    int takeVariableReference(
        const std::string& location, const char* keyword, OVObjectSpec& spec, OVVarSpec*& out);
    // An optional quoted text; a missing closing quote fails.
    int takeOptionalText(const std::string& location, std::string& text, bool& given);
};

} // namespace Omvari
