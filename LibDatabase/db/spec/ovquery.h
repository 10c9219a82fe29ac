// OVQuery: a stored query (name, text, conditions, fields, prompts), its parse and its run.
#pragma once

#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDate/date/ovdateslot.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDatabase;
class OVQueryCond;
class OVQueryField;
class OVQueryPrompt;
class OVQueryResult;
class OVQueryParser;

// The text is the query's meaning: conditions, fields and prompts are what
// the last parse of the text built (or what the stored form or addCondition
// and addField gave since).  A run binds one stored object per container tag
// that the conditions name, nesting one loop per tag in the order the tags
// are first named, and makes a result row of every binding that passes
// every condition.
class OVQuery : public OVDBObject
{
public:
    OVQuery();
    OVQuery(const OVQuery& source);
    ~OVQuery() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "name", "text", "cond", "field", "prompt", then the stored-object part
    // under "OVDBObject".  Writing parses the text first; a text that does not
    // parse is still written as it stands and reported as a warning.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // The query's name, by which the user knows it.
    std::string getDisplayName() const override;

    // The value text of the condition's value name for the objects (only the
    // first is used): OVErrC_okFailed, no error, when there is none.
    virtual int run(OVDatabase* database, const std::vector<OVDBObject*>& objects,
        const OVQueryCond& condition, std::string& out);
    // Sets m_dateRange from the "Start" and "End" qualifiers (both needed, put
    // in order; kept texts, read in the machine's zone) and m_format from
    // "Format".
    virtual int prepare(const OVQueryCond& condition);

    // The stored-object part, the name, texts, lists (deep, each condition
    // of its own kind), the range, format and source location.
    int copyFrom(const OVQuery& source);
    // Everything empty; with clearBase the stored-object part first.
    void reset(bool clearBase);

    const std::string& getName() const;
    void setName(const std::string& name);
    const std::string& getText() const;
    // Sets the text and the expanded text; does not parse.
    void setText(const std::string& text);
    const std::string& getExpandedText() const;
    void setSourceLocation(const std::string& fileName, int fileLine);

    // Ownership passes; null raises the array's assertion.
    int addCondition(OVQueryCond* condition);
    int addField(OVQueryField* field);
    int getConditionCount() const;
    OVQueryCond* getCondition(int index) const;
    int getFieldCount() const;
    OVQueryField* getField(int index) const;
    int getPromptCount() const;
    OVQueryPrompt* getPrompt(int index) const;
    // The first prompt with exactly this title; null when none.
    OVQueryPrompt* findPrompt(const std::string& title) const;

    // Rebuilds the lists from the expanded text.  errorLine receives the text
    // line of each section as it is read: after a failure the failing one.
    int parse(bool keepPrompts, int* errorLine = nullptr);
    // The date ranges of the conditions and columns parsed, read as a user types a date
    // (parseTypedDate) in the machine's zone, in which a run reads them: the first refused
    // raises a user error naming it and why.  A query the user typed is checked so; one read
    // from a file keeps the reading its ranges had when written, and so does a range whose text
    // is one of kept (the ranges the query held before the user typed), which the user did not
    // type.
    int checkTypedRanges(const std::vector<std::string>& kept = {}) const;
    // The texts of the date ranges of the conditions and columns parsed, both ends, in order.
    std::vector<std::string> rangeTexts() const;
    // Puts each prompt's value, quoted and escaped, in place of its "$<title>"
    // placeholders and parses again, keeping the prompts.
    int expandPrompts();
    // The definition-file block: separator line, "<" name, text, ">".
    int writeText(std::ostream& out) const;

    int fillResult(OVDatabase* database, OVQueryResult& result);

protected:
    OVDateSlot m_dateRange { 2 }; // range of the condition or field being evaluated
    std::string m_format; // format of the condition or field being evaluated

private:
    int collectRows(
        OVDatabase* database, OVQueryResult& result, int index, std::vector<OVDBObject*>& bound);
    int bindEach(OVDatabase* database, OVQueryResult& result, int index,
        std::vector<OVDBObject*>& bound, const std::string& tag);
    int fillCells(OVDatabase* database, OVQueryResult& result);
    int parseSection(OVQueryParser& parser, const std::string& keyword, const std::string& prefix,
        bool keepPrompts);
    int parseCondition(OVQueryParser& parser, const std::string& prefix);
    int parseField(OVQueryParser& parser, const std::string& prefix);
    int parsePrompt(OVQueryParser& parser, const std::string& prefix, bool keepPrompts);
    int fillPlaceholders(const OVQueryPrompt& prompt);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
