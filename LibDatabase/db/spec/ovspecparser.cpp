// OVSpecParser: the statements of the schema language and their messages.
#include "LibDatabase/db/spec/ovspecparser.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <cstdarg>

namespace Omvari {

using namespace OVDBConst;

namespace {

// Every statement failure: a user error whose text is also the user's message.
int syntaxError(const char* format, ...) OV_PRINTF_FORMAT(1, 2);
// The finished text goes on as an argument of "%s", not as a format, because it can quote words
// from the spec text and a percent sign in them must not be formatted a second time.
int syntaxError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformatString(format, args);
    va_end(args);
    return raiseUserError(OVErrC_FileLineInvalid, OV_HERE, "%s", text.c_str());
}

std::string variableForm()
{
    return formatString("Variable definitions are of the form \"%sVARIABLE[:ASSOC]%s %c VALUE%c\" "
                        "(where CHILD and ASSOC may contain letters, numbers or \"_\")",
        VariableOpen, VariableClose, '=', ';');
}

std::string childForm()
{
    return formatString("Child definitions are of the form \"%sCHILD%s %c %sSPEC%s%c\" or "
                        "\"%sCHILD%s %c %sSPEC%sDEFAULT%s%c\"(where CHILD, SPEC and DEFAULT may "
                        "contain letters, numbers or \"_\")",
        ChildOpen, ChildClose, '=', SpecNameOpen, SpecNameClose, ';', ChildOpen, ChildClose, '=',
        SpecNameOpen, Assign, SpecNameClose, ';');
}

// Compares against the ASCII ranges directly, so the answer does not depend on the locale and
// bytes above 127 are refused.
bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Child markers and the flags they give, tested in this order.
struct ChildMarker
{
    const char* text;
    bool mandatory;
    bool array;
    bool addCreate;
};
const ChildMarker childMarkers[] = {
    { ArrayChild, false, true, false },
    { MandatoryArrayChild, true, true, false },
    { AddCreateArrayChild, false, true, true },
    { OptionalSingleChild, false, false, false },
};
// Used when no marker follows the spec name: a plain child is mandatory and single.
const ChildMarker noMarker = { "", true, false, false };

enum class ValueKind {
    Prompt,
    Init,
    Eval,
    Auto,
    Invalid,
};

// The whole word must match exactly, including case; anything else becomes Invalid, which
// parseVariable reports.
ValueKind valueKindOf(const std::string& word)
{
    if (word == SpecPrompt)
        return ValueKind::Prompt;
    if (word == SpecInit)
        return ValueKind::Init;
    if (word == SpecEval)
        return ValueKind::Eval;
    if (word == SpecAuto)
        return ValueKind::Auto;
    return ValueKind::Invalid;
}

void applyValue(OVVarSpec& varSpec, ValueKind kind, const std::string& text)
{
    // Prompt leaves before setSpec, so a spec text from an earlier definition of the variable
    // stays. Init and eval set the derived flag to opposite values, while auto does not touch it:
    // after eval("a") and then auto("b") the calls made here are setDerived(true), setSpec("a"),
    // setAuto(true) and setSpec("b").
    switch (kind) {
    case ValueKind::Prompt:
        varSpec.setPrompt(true); // the text is read and dropped
        return;
    case ValueKind::Init:
        varSpec.setDerived(false);
        break;
    case ValueKind::Eval:
        varSpec.setDerived(true);
        break;
    case ValueKind::Auto:
        varSpec.setAuto(true);
        break;
    case ValueKind::Invalid:
        return;
    }
    varSpec.setSpec(text);
}

} // namespace

OVSpecParser::OVSpecParser() = default;

OVSpecParser::~OVSpecParser() = default;

std::ostream& OVSpecParser::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSpecParser", os, indent);
    return d.base<OVDBParser>(*this);
}

int OVSpecParser::parse(int& line, const std::string& fileName, int fileLine, OVObjectSpec& spec)
{
    try {
        while (count() > 0) {
            // Location and line are taken before the statement consumes its tokens, so that
            // messages point to its start. When a statement fails, line keeps this value, because
            // -1 is set only after the loop has ended normally.
            const std::string location = statementLocation(fileName, fileLine, spec.getName());
            line = lineNo();
            bool isComment = false;
            OV_CHECK(parseStatement(location, spec, isComment));
            // The ";" is tried first, so one directly behind a comment is consumed too, though a
            // comment does not need it.
            if (!takeChar(';') && !isComment)
                return syntaxError(
                    "%s Unterminated line (must end with \"%c\").", location.c_str(), ';');
            // Blanks after the last statement would otherwise keep count() above zero and be taken
            // for another statement.
            skipSpaces();
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    line = -1;
    return OVErrC_ok;
}

int OVSpecParser::parseStatement(const std::string& location, OVObjectSpec& spec, bool& isComment)
{
    if (takeChar('#')) {
        isComment = true;
        takeContent();
        return OVErrC_ok;
    }
    // Each test consumes its keyword only on a match, so a failed one leaves the tokens for the
    // next. The statement methods therefore start right behind their keyword and leave the closing
    // ";" to parse.
    if (takeText(SpecInherits))
        return parseInherits(location, spec);
    if (takeText(SpecBaseOnly)) {
        spec.setBaseOnly(true);
        return OVErrC_ok;
    }
    if (takeText(SpecDefunct)) {
        spec.setDefunct(true);
        return OVErrC_ok;
    }
    if (takeText(SpecPrivate))
        return parsePrivate(location, spec);
    if (takeText(SpecConstrain))
        return parseConstrain(location, spec);
    if (takeText(VariableOpen))
        return parseVariable(location, spec);
    if (takeText(ChildOpen))
        return parseChild(location, spec);
    if (takeText(SpecScript))
        return parseScript(location, spec);
    const std::string token = take();
    return syntaxError("%s Unknown symbol \"%s\"", location.c_str(), token.c_str());
}

// Takes one name per statement and does not check here that such a spec exists. In "inherits A,
// B;" A is added, and then parse fails at the comma because it expects ";".
int OVSpecParser::parseInherits(const std::string& location, OVObjectSpec& spec)
{
    if (!isIdentifier())
        return syntaxError("%s The %s keyword should be followed by the name of an object spec.",
            location.c_str(), SpecInherits);
    spec.addInherit(take());
    return OVErrC_ok;
}

int OVSpecParser::takeVariableReference(
    const std::string& location, const char* keyword, OVObjectSpec& spec, OVVarSpec*& out)
{
    if (!takeText(VariableOpen))
        return syntaxError(
            "%s %s should be followed by a variable name.", location.c_str(), keyword);
    if (!isIdentifier())
        return syntaxError("%s Invalid variable name.", location.c_str());
    const std::string name = take();
    if (!takeText(VariableClose))
        return syntaxError("%s Unterminated variable name.", location.c_str());
    // The variable must already be in the object spec, so its definition has to come before a
    // private or constrain statement that names it. An associative name is not accepted here:
    // after NAME the closing mark must follow at once.
    out = spec.findVarSpec(name);
    if (!out)
        return syntaxError("%s Could not find the variable %s.", location.c_str(), name.c_str());
    return OVErrC_ok;
}

int OVSpecParser::takeOptionalText(const std::string& location, std::string& text, bool& given)
{
    // Without an opening quote this succeeds, leaves text unchanged and consumes nothing; whatever
    // stands there is left for the caller to accept or refuse.
    given = takeChar('"');
    if (!given)
        return OVErrC_ok;
    text = takeContent();
    if (!takeChar('"'))
        return syntaxError("%s invalid assignment - Missing \"%c\"", location.c_str(), '"');
    return OVErrC_ok;
}

int OVSpecParser::parsePrivate(const std::string& location, OVObjectSpec& spec)
{
    for (;;) {
        OVVarSpec* varSpec = nullptr;
        OV_CHECK(takeVariableReference(location, SpecPrivate, spec, varSpec));
        // Set as soon as each name is read. In "private $<A>, $<B>;" with B unknown, A is already
        // private when the statement fails.
        varSpec->setPrivate(true);
        // Only a ";" right behind the ">" ends the list.
        if (front() == ";")
            return OVErrC_ok;
        if (!takeChar(','))
            return syntaxError("%s missing end of line.", location.c_str());
    }
}

int OVSpecParser::parseConstrain(const std::string& location, OVObjectSpec& spec)
{
    OVVarSpec* varSpec = nullptr;
    OV_CHECK(takeVariableReference(location, SpecConstrain, spec, varSpec));
    const char* tag = varSpec->getTag().c_str();
    if (varSpec->isSysValue())
        return syntaxError("%s The variable %s is a system value and cannot have constraints.",
            location.c_str(), tag);
    // Judged by the flags as they stand at this point in the text, so the order of the statements
    // matters.
    if (varSpec->isDerived())
        return syntaxError(
            "%s The variable %s is derived and cannot have constraints.", location.c_str(), tag);
    const std::string word = take();
    const int type = OVVarSpec::varTypeFromName(word);
    // A negative type means that the word names no constraint type. Nothing has been set on the
    // variable yet, so every failure in this method leaves its constraint as it was.
    if (type < 0)
        return syntaxError("%s Unknown constrain type %s", location.c_str(), word.c_str());
    std::string param;
    skipSpaces();
    // Something other than a quote or ";" passes through here with an empty param and is then
    // refused by parse, which finds no ";".
    if (front() != ";") {
        bool given = false;
        OV_CHECK(takeOptionalText(location, param, given));
    }
    varSpec->setConstraint(type);
    // Set even when no text was given, so a later constrain without a parameter replaces an
    // earlier parameter with an empty one.
    varSpec->setConstraintParam(param);
    return OVErrC_ok;
}

int OVSpecParser::parseVariable(const std::string& location, OVObjectSpec& spec)
{
    if (!isIdentifier())
        return syntaxError(
            "%s Invalid variable name.\n%s", location.c_str(), variableForm().c_str());
    const std::string name = take();
    std::string tag = name;
    if (takeText(AssocSeparator)) {
        if (!isIdentifier())
            return syntaxError(
                "%s Invalid associative name.\n%s", location.c_str(), variableForm().c_str());
        // For "$<a:b>" name stays "a" and tag becomes name, separator and associative part. The
        // variable is looked up and stored under tag, while name is kept to find its principal.
        tag += AssocSeparator + take();
    }
    if (!takeText(VariableClose))
        return syntaxError(
            "%s Unterminated variable name.\n%s", location.c_str(), variableForm().c_str());

    // A variable that already exists is changed in place, so a later definition adjusts the
    // earlier one instead of adding a second.
    OVVarSpec* varSpec = spec.findVarSpec(tag);
    if (!varSpec) {
        varSpec = new OVVarSpec(tag);
        // The system flag is taken over from the principal only when the associative variable is
        // created, and only if the principal is known by then. Define "$<a>" before "$<a:b>" if
        // the flag is to carry over.
        if (tag != name) {
            if (const OVVarSpec* principal = spec.findVarSpec(name))
                varSpec->setSysValue(principal->isSysValue());
        }
        // Added before the value is read, so a statement that fails further on still leaves the
        // new variable in the object spec.
        spec.addVarSpec(varSpec);
    }
    if (!takeText(Assign))
        return syntaxError(
            "%s missing variable assignment.\n%s", location.c_str(), variableForm().c_str());
    const std::string word = take();
    const ValueKind kind = valueKindOf(word);
    if (kind == ValueKind::Invalid)
        return syntaxError(
            "%s invalid value \"%s\" after assignment.", location.c_str(), word.c_str());
    if (!takeChar('('))
        return syntaxError("%s invalid assignment - Missing \"%c\"", location.c_str(), '(');
    std::string text;
    bool given = false;
    OV_CHECK(takeOptionalText(location, text, given));
    if (!takeChar(')'))
        return syntaxError("%s invalid assignment - Missing \"%c\"", location.c_str(), ')');
    // Reached only with a complete, valid assignment. Empty brackets are accepted, and text is
    // then empty: init() gives the variable an empty spec text.
    applyValue(*varSpec, kind, text);
    return OVErrC_ok;
}

int OVSpecParser::parseChild(const std::string& location, OVObjectSpec& spec)
{
    // Read before the name is taken, so a child definition spread over several lines is recorded
    // under the line where its name stands.
    const int childLine = lineNo();
    if (!isIdentifier())
        return syntaxError("%s Invalid child name.\n%s", location.c_str(), childForm().c_str());
    const std::string memberTag = take();
    if (!takeText(ChildClose))
        return syntaxError(
            "%s Unterminated child name.\n%s", location.c_str(), childForm().c_str());
    if (!takeText(Assign)) {
        const std::string found = take();
        return syntaxError(
            "%s Unknown symbol \"%s\".\n%s", location.c_str(), found.c_str(), childForm().c_str());
    }
    if (!takeText(SpecNameOpen)) {
        const std::string found = take();
        return syntaxError("%s Missing spec name for child (\"%s\" instead).\n%s", location.c_str(),
            found.c_str(), childForm().c_str());
    }
    if (!isIdentifier())
        return syntaxError("%s Invalid spec name.\n%s", location.c_str(), childForm().c_str());
    const std::string specName = take();
    std::string defaultName;
    // The default is optional and stays empty when left out. "$[a] = ${B=C};" gives member tag a,
    // spec name B, default C and, without a marker, a mandatory single child.
    if (takeText(Assign)) {
        if (!isIdentifier())
            return syntaxError(
                "%s Invalid default spec name.\n%s", location.c_str(), childForm().c_str());
        defaultName = take();
    }
    if (!takeText(SpecNameClose))
        return syntaxError("%s Unterminated spec name.\n%s", location.c_str(), childForm().c_str());

    const ChildMarker* marker = &noMarker;
    // Stops at the first marker that matches, so at most one is consumed; a second one would make
    // parse fail for lack of ";".
    for (const ChildMarker& candidate : childMarkers) {
        if (takeText(candidate.text)) {
            marker = &candidate;
            break;
        }
    }
    OV_CHECK(spec.addChild(new OVObjectSpecChild(specName, defaultName, memberTag,
        marker->mandatory, marker->array, marker->addCreate, childLine)));
    return OVErrC_ok;
}

int OVSpecParser::parseScript(const std::string& location, OVObjectSpec& spec)
{
    // Only the first character is checked, so the name may go on with characters an identifier
    // could not hold. The empty test must come first, as name[0] needs a character to look at.
    const std::string name = take();
    if (name.empty() || !isAsciiLetter(name[0]))
        return syntaxError(
            "%s %s should be followed by the script name.", location.c_str(), SpecScript);
    std::string shortcut;
    // The word after the shortcut keyword is taken unchecked; without the keyword the shortcut
    // stays empty.
    if (takeText(SpecShortcut))
        shortcut = take();
    if (!takeChar('"'))
        return syntaxError("%s %s should be followed by NAME %s SCRIPT %s", location.c_str(),
            SpecScript, VerbatimOpen, VerbatimClose);
    // The ";" that ends the statement is looked for only after the closing quote, by parse.
    const std::string script = takeContent();
    if (!takeChar('"'))
        return syntaxError("%s %s should be followed by %s SCRIPT %s", location.c_str(), SpecScript,
            VerbatimOpen, VerbatimClose);
    OV_CHECK(spec.addScript(new OVDBScript(name, script, shortcut)));
    return OVErrC_ok;
}

} // namespace Omvari
