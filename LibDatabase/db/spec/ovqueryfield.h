// OVQueryField: one output column of a query, optionally divided into date-range columns.
#pragma once

#include "LibDatabase/db/spec/ovquerycond.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDate;
class OVDateSlot;

// A field uses the condition part as it is (object kinds, value name,
// qualifiers) and adds a title and an optional date range with a step.
class OVQueryField : public OVQueryCond
{
public:
    enum RangeType { NoRange = 0, NumberRange = 1, DateRange = 2 };

    OVQueryField();
    // A plain column.
    OVQueryField(const std::string& title, const std::string& objectText, const std::string& field,
        const std::string& qualifierText);
    // A column with range texts, as the query text gives them.
    OVQueryField(const std::string& title, const std::string& objectText, const std::string& field,
        const std::string& qualifierText, int rangeType, const std::string& start,
        const std::string& end, const std::string& step);
    // One column of a divided field: it covers slot, and carries the slot's
    // ends as its "Start" and "End" qualifiers so the run evaluates it there.
    OVQueryField(const std::string& columnTitle, const std::string& objectText,
        const std::string& field, const std::string& qualifierText, const OVDateSlot& slot);
    OVQueryField(const OVQueryField& source);
    OVQueryField& operator=(const OVQueryField& source);
    ~OVQueryField() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "Title", "FieldType", "DateRange", "ExpStart", "ExpEnd", "ExpDivision",
    // then the condition part under "OVQueryCond".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    void copyFrom(const OVQueryField& source);

    const std::string& getTitle() const;
    // 1 or 2 as stored, any other value 0.
    int getRangeType() const;
    bool hasDivision() const;
    const OVDateSlot& getDateRange() const;
    // Consecutive slots of one step each from the range start while the
    // start lies before the range end; the last may reach past the end.
    // Unreadable ends give no slot; a step that is unreadable or does not
    // advance ends the division.
    void expandDateRange(std::vector<OVDateSlot>& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The text a date range end is written in wherever it is read back by the
// date parser: the stored date form, year first with the time, which keeps
// the century and reads alike under every date format.
std::string queryDateText(const OVDate& date);

} // namespace Omvari
