// OVQuery: members, stored and definition-file forms, parse and prompt expansion.
#include "LibDatabase/db/spec/ovquery.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/spec/ovdefinitionfile.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryparser.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <ostream>

namespace Omvari {

namespace {

// Prompt values may repeat placeholders; the expanded text stops growing here.
constexpr size_t MaxExpandedText = 4 * 1024 * 1024;

// Where a placeholder stands, read by the tokeniser's own rules.
enum class TextContext { Outside, Quoted, Raw, Comment };

// A value as quoted-text content: backslash, quote and line feed escaped, so
// it reads back unchanged and cannot end the text around it.
std::string escapePromptValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size() + 2);
    for (const char c : value) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

bool endsWithBackslash(const std::string& value)
{
    return !value.empty() && value.back() == '\\';
}

int lineAt(const std::string& text, size_t position)
{
    int line = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

// Follows the tokeniser over text, one byte at a time, so that a placeholder
// met at any position is known to stand outside any text, inside a quoted or
// raw text, or inside a comment.
class ContextTracker
{
public:
    TextContext context() const { return m_context; }

    // Consumes text[pos] (and the byte after an escape); returns the bytes used.
    size_t step(const std::string& text, size_t pos)
    {
        const char c = text[pos];
        const bool afterBackslash = pos > 0 && text[pos - 1] == '\\';
        switch (m_context) {
        case TextContext::Outside:
            if (c == '#')
                m_context = TextContext::Comment;
            else if (c == '"')
                m_context = TextContext::Quoted;
            else if (c == '>' && pos + 1 < text.size() && text[pos + 1] == '"') {
                m_context = TextContext::Raw;
                return 2;
            }
            return 1;
        case TextContext::Quoted:
            if (c == '\\')
                return pos + 1 < text.size() ? 2 : 1;
            if (c == '"' && !afterBackslash)
                m_context = TextContext::Outside;
            return 1;
        case TextContext::Raw:
            if (c == '"' && pos + 1 < text.size() && text[pos + 1] == '<' && !afterBackslash) {
                m_context = TextContext::Outside;
                return 2;
            }
            return 1;
        case TextContext::Comment:
            if (c == '\n')
                m_context = TextContext::Outside;
            return 1;
        }
        return 1;
    }

private:
    TextContext m_context = TextContext::Outside;
};

// The text that replaces a placeholder in its context; false when the value
// cannot be written there without changing the text around it (the
// tokeniser never ends a text at a quote that follows a backslash).
bool encodePromptValue(
    const std::string& value, TextContext context, char following, std::string& out)
{
    switch (context) {
    case TextContext::Outside:
        out = '"' + escapePromptValue(value) + '"';
        return !endsWithBackslash(value);
    case TextContext::Quoted:
        out = escapePromptValue(value);
        return !(endsWithBackslash(value) && following == '"');
    case TextContext::Raw:
        out = value;
        return value.find('"') == std::string::npos && !endsWithBackslash(value);
    case TextContext::Comment:
        out = escapePromptValue(value);
        return true;
    }
    return false;
}

} // namespace

struct OVQuery::Impl
{
    std::string m_name; // the query's name
    std::string m_text; // the text as written
    std::string m_expanded; // the text that parse reads: m_text with prompt values
    OVPtrArray<OVQueryCond> m_condition { true }; // in text order, each of its own kind
    OVPtrArray<OVQueryField> m_field { true }; // in text order
    OVPtrArray<OVQueryPrompt> m_prompt { true }; // in text order
    std::string m_fileName; // definition file read from; empty otherwise
    int m_fileLine = -1; // the file line of the query's opening line
};

OVQuery::OVQuery()
    : impl(std::make_unique<Impl>())
{
    reset(false);
    initClassId();
}

OVQuery::OVQuery(const OVQuery& source)
    : OVDBObject(source)
    , impl(std::make_unique<Impl>())
{
    copyFrom(source);
    initClassId();
}

OVQuery::~OVQuery() = default;

OV_STORED_CLASS(OVQuery);

int OVQuery::copyFrom(const OVQuery& source)
{
    if (&source == this)
        return OVErrC_ok;
    OV_CHECK(OVDBObject::copyFrom(source));
    m_dateRange = source.m_dateRange;
    m_format = source.m_format;
    impl->m_name = source.impl->m_name;
    impl->m_text = source.impl->m_text;
    impl->m_expanded = source.impl->m_expanded;
    impl->m_condition.clear();
    for (const OVQueryCond* condition : source.impl->m_condition) {
        // The registry's copy keeps each condition's kind.
        OVObject* copy = condition ? condition->clone() : nullptr;
        auto* typed = dynamic_cast<OVQueryCond*>(copy);
        if (!typed) {
            delete copy;
            continue;
        }
        impl->m_condition.add(typed);
    }
    impl->m_field.copyFrom(source.impl->m_field);
    impl->m_prompt.copyFrom(source.impl->m_prompt);
    impl->m_fileName = source.impl->m_fileName;
    impl->m_fileLine = source.impl->m_fileLine;
    return OVErrC_ok;
}

void OVQuery::reset(bool clearBase)
{
    if (clearBase)
        OVDBObject::clear();
    m_dateRange = OVDateSlot(2);
    m_format.clear();
    impl->m_name.clear();
    impl->m_text.clear();
    impl->m_expanded.clear();
    impl->m_condition.clear();
    impl->m_field.clear();
    impl->m_prompt.clear();
    impl->m_fileName.clear();
    impl->m_fileLine = -1;
}

std::ostream& OVQuery::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQuery", os, indent);
    OV_DUMP(d, m_dateRange);
    OV_DUMP(d, m_format);
    OV_DUMP(d, impl->m_name);
    OV_DUMP(d, impl->m_text);
    OV_DUMP(d, impl->m_expanded);
    d.addObjects("impl->m_condition", impl->m_condition);
    d.addObjects("impl->m_field", impl->m_field);
    d.addObjects("impl->m_prompt", impl->m_prompt);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_fileLine);
    return d.base<OVDBObject>(*this);
}

int OVQuery::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    if (!in && out) {
        impl->m_expanded = impl->m_text;
        if (isError(parse(false))) {
            // A query the user can still mend in the editor must not cost
            // them the plan: keep it as written and say so.
            const std::string message = OVError::instance()->pendingAspect(0);
            OVError::instance()->popPendingError();
            raiseWarning(OVErrC_FileLineInvalid, OV_HERE, "%s", message.c_str());
        }
    }
    OVSrlObjectArray<OVQueryCond> conditions(&impl->m_condition, flags);
    OVSrlObjectArray<OVQueryField> fields(&impl->m_field, flags);
    OVSrlObjectArray<OVQueryPrompt> prompts(&impl->m_prompt, flags);
    OV_CHECK(serialiseString(in, out, prefix, "name", impl->m_name, false));
    OV_CHECK(serialiseString(in, out, prefix, "text", impl->m_text, false));
    OV_CHECK(serialiseObject(in, out, prefix, "cond", conditions));
    OV_CHECK(serialiseObject(in, out, prefix, "field", fields));
    OV_CHECK(serialiseObject(in, out, prefix, "prompt", prompts));
    OV_CHECK(OVDBObject::serialise(in, out, "OVDBObject", flags));
    if (in)
        impl->m_expanded = impl->m_text;
    return OVErrC_ok;
}

std::string OVQuery::getDisplayName() const
{
    return impl->m_name;
}

const std::string& OVQuery::getName() const
{
    return impl->m_name;
}

void OVQuery::setName(const std::string& name)
{
    impl->m_name = name;
}

const std::string& OVQuery::getText() const
{
    return impl->m_text;
}

void OVQuery::setText(const std::string& text)
{
    impl->m_text = text;
    impl->m_expanded = text;
}

const std::string& OVQuery::getExpandedText() const
{
    return impl->m_expanded;
}

void OVQuery::setSourceLocation(const std::string& fileName, int fileLine)
{
    impl->m_fileName = fileName;
    impl->m_fileLine = fileLine;
}

int OVQuery::addCondition(OVQueryCond* condition)
{
    impl->m_condition.add(condition);
    return OVErrC_ok;
}

int OVQuery::addField(OVQueryField* field)
{
    impl->m_field.add(field);
    return OVErrC_ok;
}

int OVQuery::getConditionCount() const
{
    return impl->m_condition.count();
}

OVQueryCond* OVQuery::getCondition(int index) const
{
    return index >= 0 && index < getConditionCount() ? impl->m_condition[index] : nullptr;
}

int OVQuery::getFieldCount() const
{
    return impl->m_field.count();
}

OVQueryField* OVQuery::getField(int index) const
{
    return index >= 0 && index < getFieldCount() ? impl->m_field[index] : nullptr;
}

int OVQuery::getPromptCount() const
{
    return impl->m_prompt.count();
}

OVQueryPrompt* OVQuery::getPrompt(int index) const
{
    return index >= 0 && index < getPromptCount() ? impl->m_prompt[index] : nullptr;
}

OVQueryPrompt* OVQuery::findPrompt(const std::string& title) const
{
    for (OVQueryPrompt* prompt : impl->m_prompt) {
        if (prompt && prompt->getTitle() == title)
            return prompt;
    }
    return nullptr;
}

int OVQuery::writeText(std::ostream& out) const
{
    OV_CHECK(OVDefinitionFile::writeBlock(
        out, OVDefinitionFile::QueryBlock, impl->m_name, impl->m_text));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Parse
// ---------------------------------------------------------------------------
int OVQuery::parse(bool keepPrompts, int* errorLine)
{
    if (errorLine)
        *errorLine = -1;
    impl->m_condition.clear();
    impl->m_field.clear();
    if (!keepPrompts)
        impl->m_prompt.clear();
    if (impl->m_expanded.empty())
        impl->m_expanded = impl->m_text;
    OVQueryParser parser;
    parser.tokenise(impl->m_expanded);
    for (;;) {
        parser.skipSpaces();
        if (parser.count() == 0)
            return OVErrC_ok;
        if (errorLine)
            *errorLine = parser.lineNo();
        const std::string prefix
            = parser.statementLocation(impl->m_fileName, impl->m_fileLine, impl->m_name);
        const std::string keyword = parser.take();
        if (keyword == "#") {
            parser.dropComment();
            continue;
        }
        OV_CHECK(parseSection(parser, keyword, prefix, keepPrompts));
    }
}

namespace {

// Each date range of the conditions and columns with its label, as a refusal names it.
struct RangeText
{
    std::string label; // "range " or the column's title and " range "
    const char* end; // the qualifier: Start or End
    std::string text;
};

void appendRangeTexts(
    const OVQueryCond& part, const std::string& label, std::vector<RangeText>& out)
{
    for (const char* end : { OVDBConst::PromptStart, OVDBConst::PromptEnd }) {
        std::string text = part.getMapValue(end);
        if (!text.empty())
            out.push_back({ label, end, std::move(text) });
    }
}

// The ranges of the conditions, then of the columns.
template <typename Conditions, typename Fields>
std::vector<RangeText> rangesOf(const Conditions& conditions, const Fields& fields)
{
    std::vector<RangeText> ranges;
    for (const OVQueryCond* condition : conditions)
        appendRangeTexts(*condition, "range ", ranges);
    for (const OVQueryField* field : fields)
        appendRangeTexts(*field, field->getTitle() + " range ", ranges);
    return ranges;
}

} // namespace

int OVQuery::checkTypedRanges(const std::vector<std::string>& kept) const
{
    const std::vector<RangeText> ranges = rangesOf(impl->m_condition, impl->m_field);
    for (const RangeText& range : ranges) {
        std::string why;
        if (std::find(kept.begin(), kept.end(), range.text) != kept.end()
            || !OVDate::readTyped(range.text, nullptr, nullptr, &why, OVZoneLocal).isNull())
            continue;
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE, "%s%s \"%s\" is no date%s",
            range.label.c_str(), range.end, refusedValueText(range.text).c_str(),
            why.empty() ? "" : (": " + why).c_str());
    }
    return OVErrC_ok;
}

std::vector<std::string> OVQuery::rangeTexts() const
{
    std::vector<RangeText> ranges = rangesOf(impl->m_condition, impl->m_field);
    std::vector<std::string> texts;
    for (RangeText& range : ranges)
        texts.push_back(std::move(range.text));
    return texts;
}

int OVQuery::parseSection(
    OVQueryParser& parser, const std::string& keyword, const std::string& prefix, bool keepPrompts)
{
    if (keyword == OVDBConst::QueryField)
        OV_CHECK(parseField(parser, prefix));
    else if (keyword == OVDBConst::QueryCondition)
        OV_CHECK(parseCondition(parser, prefix));
    else if (keyword == OVDBConst::QueryPrompt)
        OV_CHECK(parsePrompt(parser, prefix, keepPrompts));
    else
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE, "%s Unknown symbol \"%s\"",
            prefix.c_str(), keyword.c_str());
    return OVErrC_ok;
}

namespace {
int missingTag(const std::string& prefix, const char* tag, const char* section)
{
    return raiseUserError(
        OVErrC_FileLineInvalid, OV_HERE, "%s Missing %s for %s", prefix.c_str(), tag, section);
}
} // namespace

int OVQuery::parseCondition(OVQueryParser& parser, const std::string& prefix)
{
    OVQueryPairs pairs;
    OV_CHECK(parser.parseQuerySection(pairs, prefix, OVDBConst::QueryCondition));
    const std::string from = takeQueryPair(pairs, OVDBConst::QueryFrom);
    const std::string value = takeQueryPair(pairs, OVDBConst::QueryValue);
    const std::string lessThan = takeQueryPair(pairs, OVDBConst::QueryLessThan);
    const std::string greaterThan = takeQueryPair(pairs, OVDBConst::QueryGreaterThan);
    const std::string equal = takeQueryPair(pairs, OVDBConst::QueryEqual);
    const std::string notEqual = takeQueryPair(pairs, OVDBConst::QueryNotEqual);
    const std::string regex = takeQueryPair(pairs, OVDBConst::QueryRegex);
    const std::string text = takeQueryPair(pairs, OVDBConst::QueryText);
    const std::string id = takeQueryPair(pairs, OVDBConst::QueryId);
    const std::string spec = takeQueryPair(pairs, OVDBConst::QuerySpec);
    const std::string qualifiers = joinQueryPairs(pairs);
    // The message names a Field section for conditions as well.
    if (from.empty())
        return missingTag(prefix, OVDBConst::QueryFrom, "Field");
    if (value.empty() && spec.empty() && id.empty())
        return missingTag(prefix, OVDBConst::QueryValue, "Field");

    OVQueryCond* condition = nullptr;
    if (!spec.empty())
        condition = new OVQueryCondSpec(from, spec, qualifiers);
    else if (!id.empty())
        condition = new OVQueryCondId(from, textToInt(id, 0), qualifiers);
    else if (!text.empty())
        condition = new OVQueryCondText(from, value, text, qualifiers);
    else if (!regex.empty())
        condition = new OVQueryCondRegex(from, value, regex, qualifiers);
    else if (!lessThan.empty() && !greaterThan.empty())
        condition = new OVQueryCondNum(from, value, qualifiers, OVQueryCondNum::Between,
            textToDouble(greaterThan, 0.0), textToDouble(lessThan, 0.0));
    else if (!lessThan.empty())
        condition = new OVQueryCondNum(
            from, value, qualifiers, OVQueryCondNum::AtMost, 0.0, textToDouble(lessThan, 0.0));
    else if (!greaterThan.empty())
        condition = new OVQueryCondNum(
            from, value, qualifiers, OVQueryCondNum::AtLeast, textToDouble(greaterThan, 0.0), 0.0);
    else if (!equal.empty())
        condition = new OVQueryCondNum(
            from, value, qualifiers, OVQueryCondNum::Equal, textToDouble(equal, 0.0), 0.0);
    else if (!notEqual.empty())
        condition = new OVQueryCondNum(
            from, value, qualifiers, OVQueryCondNum::NotEqual, textToDouble(notEqual, 0.0), 0.0);
    else
        return raiseUserError(
            OVErrC_FileLineInvalid, OV_HERE, "%s Unknown condition type", prefix.c_str());
    return addCondition(condition);
}

int OVQuery::parseField(OVQueryParser& parser, const std::string& prefix)
{
    OVQueryPairs pairs;
    OV_CHECK(parser.parseQuerySection(pairs, prefix, OVDBConst::QueryField));
    const std::string title = takeQueryPair(pairs, OVDBConst::QueryTitle);
    const std::string from = takeQueryPair(pairs, OVDBConst::QueryFrom);
    const std::string value = takeQueryPair(pairs, OVDBConst::QueryValue);
    const std::string rangeType = takeQueryPair(pairs, OVDBConst::QueryRangeType);
    std::string start = takeQueryPair(pairs, OVDBConst::QueryRangeStart);
    std::string end = takeQueryPair(pairs, OVDBConst::QueryRangeEnd);
    std::string step = takeQueryPair(pairs, OVDBConst::QueryRangeDiv);
    const std::string qualifiers = joinQueryPairs(pairs);
    if (title.empty())
        return missingTag(prefix, OVDBConst::QueryTitle, "Field");
    if (from.empty())
        return missingTag(prefix, OVDBConst::QueryFrom, "Field");
    if (value.empty())
        return missingTag(prefix, OVDBConst::QueryValue, "Field");
    int type = OVQueryField::NoRange;
    if (rangeType == "Date" || rangeType == "Number")
        type = OVQueryField::DateRange;
    if (rangeType.empty()) {
        start.clear();
        end.clear();
        step.clear();
    }
    return addField(new OVQueryField(title, from, value, qualifiers, type, start, end, step));
}

int OVQuery::parsePrompt(OVQueryParser& parser, const std::string& prefix, bool keepPrompts)
{
    OVQueryPairs pairs;
    OV_CHECK(parser.parseQuerySection(pairs, prefix, OVDBConst::QueryPrompt));
    if (keepPrompts)
        return OVErrC_ok;
    const std::string title = takeQueryPair(pairs, OVDBConst::QueryTitle);
    const std::string value = takeQueryPair(pairs, OVDBConst::QueryValue);
    if (title.empty())
        return missingTag(prefix, OVDBConst::QueryTitle, "Prompt");
    impl->m_prompt.add(new OVQueryPrompt(title, value));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Prompts
// ---------------------------------------------------------------------------
int OVQuery::expandPrompts()
{
    if (impl->m_prompt.isEmpty())
        return OVErrC_ok;
    impl->m_expanded = impl->m_text;
    for (const OVQueryPrompt* prompt : impl->m_prompt) {
        if (prompt)
            OV_CHECK(fillPlaceholders(*prompt));
    }
    OV_CHECK(parse(true));
    return OVErrC_ok;
}

// One pass over the expanded text: each placeholder of the prompt becomes its
// value, encoded for where it stands, and the search goes on after it.
int OVQuery::fillPlaceholders(const OVQueryPrompt& prompt)
{
    const std::string placeholder
        = OVDBConst::VariableOpen + prompt.getTitle() + OVDBConst::VariableClose;
    const std::string& text = impl->m_expanded;
    std::string out;
    out.reserve(text.size());
    ContextTracker tracker;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, placeholder.size(), placeholder) != 0) {
            const size_t used = tracker.step(text, pos);
            out.append(text, pos, used);
            pos += used;
            continue;
        }
        const size_t after = pos + placeholder.size();
        const char following = after < text.size() ? text[after] : '\0';
        std::string encoded;
        if (!encodePromptValue(prompt.getValue(), tracker.context(), following, encoded)) {
            return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
                "%s:%d: error  The value of prompt \"%s\" cannot be placed in the query here.",
                impl->m_name.c_str(), lineAt(text, pos), prompt.getTitle().c_str());
        }
        out += encoded;
        if (out.size() > MaxExpandedText)
            return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
                "%s:%d: error  The prompt values make the query text too long.",
                impl->m_name.c_str(), lineAt(text, pos));
        pos = after;
    }
    impl->m_expanded = std::move(out);
    return OVErrC_ok;
}

} // namespace Omvari
