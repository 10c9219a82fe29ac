// OVVarSpec: the shared definition record, its flags, stored form and type words.
#include "LibDatabase/db/object/ovvarspec.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibObject/object/ovsrl.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Omvari {

namespace {

// One row of the type table: varTypeFromName looks up word without regard to case and hands out
// code, the same character code that serialise stores under "c".
struct TypeWord
{
    const char* word; // upper case
    int code;
};
const TypeWord typeWords[] = {
    { "NONE", OVVarSpec::TypeNone },
    { "BOOL", OVVarSpec::TypeBool },
    { "INT", OVVarSpec::TypeInt },
    { "FLOAT", OVVarSpec::TypeFloat },
    { "DATE", OVVarSpec::TypeDate },
    { "DURATION", OVVarSpec::TypeDuration },
    { "PATH", OVVarSpec::TypePath },
    { "CHOICE", OVVarSpec::TypeChoice },
    { "REFERENCE", OVVarSpec::TypeReference },
};

// A whole number for "%ld": out-of-range values saturate instead of overflowing.
long toLong(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // whose result is undefined for it.
    if (std::isnan(value))
        return 0;
    // Where long has 64 bits its maximum has no exact double and converts to 2^63, one more than
    // long can hold. The test is therefore >= and not >, so that 2^63 itself never reaches the
    // cast.
    if (value >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (value <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long>(value);
}

// The literal text before and after the one conversion of a number format,
// "%%" read as "%"; both empty for a format the number texts would not take
// as it stands.
void formatAffixes(const std::string& format, std::string& prefix, std::string& suffix)
{
    // The string being filled, which also records whether the conversion has been passed: it
    // points to prefix until then and to suffix afterwards. For "EUR %.2f net" the prefix becomes
    // "EUR " and the suffix " net".
    std::string* side = &prefix;
    for (std::size_t pos = 0; pos < format.size(); ++pos) {
        if (format[pos] != '%') {
            *side += format[pos];
        } else if (pos + 1 < format.size() && format[pos + 1] == '%') {
            *side += '%';
            ++pos;
        } else if (side == &suffix) {
            break;
        } else {
            // Flags, width, precision and length modifiers up to the conversion letter.
            while (++pos < format.size()
                && (!std::isalpha(static_cast<unsigned char>(format[pos]))
                    || std::strchr("hlLqjzt", format[pos])))
                ;
            // pos now stands on the conversion letter, and the loop's own step moves past it. In
            // "%ld" the "l" is skipped as a length modifier and "d" ends the conversion.
            side = &suffix;
        }
    }
    if (side == &prefix || suffix.find('%') != std::string::npos) {
        prefix.clear();
        suffix.clear();
    }
}

// text without prefix before it and suffix after it, each only where it stands.
std::string withoutAffixes(
    std::string_view text, const std::string& prefix, const std::string& suffix)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // A text of blanks only goes back unchanged; substr with npos as its start would throw.
    if (first == std::string_view::npos)
        return std::string(text);
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // The comparison is exact, blanks and letter case included. With prefix "EUR " and suffix "
    // net", "  EUR 12 net" becomes "12", a plain "12" stays as it is, and "EUR12" keeps its
    // letters.
    if (!prefix.empty() && text.substr(0, prefix.size()) == prefix)
        text.remove_prefix(prefix.size());
    // The length is tested after the prefix has gone, so the two never claim the same characters,
    // and the subtraction cannot wrap below zero.
    if (!suffix.empty() && text.size() >= suffix.size()
        && text.substr(text.size() - suffix.size()) == suffix)
        text.remove_suffix(suffix.size());
    return std::string(text);
}

// Walks the comma-separated list in place and compares whole entries. Letter case and blanks
// count: in "red, green" the second choice is " green" with its blank. A text that contains a
// comma matches nothing, as each entry ends at one.
bool isChoiceOf(const std::string& text, const std::string& choices)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = choices.find(',', start);
        // For the last entry comma is npos, and the huge count is cut to the end of the list by
        // compare. In "red,green" the first round compares three characters from 0, the second
        // everything from 4.
        if (choices.compare(start, comma - start, text) == 0)
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

// The noun for the refusal message of judgeValueText. The default serves int and float; the types
// without a case of their own there are never refused and so need no word.
const char* typeKindWord(int constraint)
{
    switch (constraint) {
    case OVVarSpec::TypeBool:
        return "flag";
    case OVVarSpec::TypeDate:
        return "date";
    case OVVarSpec::TypeDuration:
        return "duration";
    case OVVarSpec::TypeChoice:
        return "choice";
    default:
        return "number";
    }
}

// The outcome of a type check, which picks the message: only the whole-number types can end in
// OutOfRange, the others either fit or do not.
enum class Verdict {
    Value, // a value of the type
    OutOfRange, // a number of the type's kind beyond its range
    None, // no value of the type
};

} // namespace

// The data behind a var spec, with its own count of holders, so that a holder needs just one
// pointer. OVVariableSlot keeps the record's address with the low bit set, which relies on the
// record's alignment leaving that bit zero.
struct OVVarSpec::Definition
{
    Definition() = default;
    // A copy has sharers of its own: the count is not copied.
    Definition(const Definition& other) { assign(other); }
    Definition& operator=(const Definition& other) = delete;
    // Copies everything but m_sharers, which belongs to this record's own holders; taking over
    // another count would free the record too early or never. The copy constructor and copyFrom
    // both rely on this list, so a new field must be added here or copies silently lose it.
    void assign(const Definition& other)
    {
        m_tag = other.m_tag;
        m_spec = other.m_spec;
        m_isDerived = other.m_isDerived;
        m_isPrompt = other.m_isPrompt;
        m_isAuto = other.m_isAuto;
        m_isSysValue = other.m_isSysValue;
        m_isPrivate = other.m_isPrivate;
        m_constraint = other.m_constraint;
        m_constraintParam = other.m_constraintParam;
    }

    // Var specs and variables on the record; a background copy of a plan
    // shares and releases records on another thread.
    std::atomic<int> m_sharers { 1 };
    std::string m_tag; // the variable's name; VARIABLE:ASSOC for an associated one
    std::string m_spec; // initial value, counter start or expression
    bool m_isDerived = false; // evaluated from m_spec at every update
    bool m_isPrompt = false; // entered by the user, fixed after the first edit
    bool m_isAuto = false; // a counter
    bool m_isSysValue = false; // stands for a built-in field of the object
    bool m_isPrivate = false; // hidden from editors and detail pages
    int m_constraint = OVVarSpec::TypeNone; // type letter as its character code
    std::string m_constraintParam; // the type's parameter
};

OVVarSpec::OVVarSpec(const std::string& tag, const std::string& spec, bool derived, bool prompt,
    bool sysValue, bool isAuto, bool isPrivate, int constraint, const std::string& constraintParam)
    : m_definition(new Definition())
{
    m_definition->m_tag = tag;
    m_definition->m_spec = spec;
    // Both flags go through their setters, which keep them from being set together; storing them
    // directly would let a caller's two true arguments stand.
    setDerived(derived);
    setPrompt(prompt);
    m_definition->m_isSysValue = sysValue;
    m_definition->m_isAuto = isAuto;
    m_definition->m_isPrivate = isPrivate;
    m_definition->m_constraint = constraint;
    m_definition->m_constraintParam = constraintParam;
    // While a constructor runs, the virtual call resolves to this class's version, even when the
    // object is the base part of an OVVariable.
    initClassId();
}

// The new record starts with one sharer, so later changes to either var spec do not reach the
// other. m_isCached and m_isInitialised are not taken from other: they start at their defaults,
// current and not fixed.
OVVarSpec::OVVarSpec(const OVVarSpec& other)
    : OVObject(other)
    , m_definition(new Definition(*other.m_definition))
{
    initClassId();
}

// Unlike the copy constructor, this leaves the OVObject part at its default state; only the
// definition is common to both.
OVVarSpec::OVVarSpec(const OVVarSpec& other, ShareRecord)
    : m_definition(share(other.m_definition))
{
    initClassId();
}

// Adds a hold of its own. The caller's hold on record stays and is still the caller's to release.
OVVarSpec::OVVarSpec(Definition* record, ShareRecord)
    : m_definition(share(record))
{
    initClassId();
}

OVVarSpec::~OVVarSpec()
{
    release(m_definition);
}

// The caller must know the record to be alive through an existing hold, which is why the increment
// needs no memory ordering. Only the count is atomic: the record's other fields are plain, so
// changing them while another thread reads them needs ordering from outside.
OVVarSpec::Definition* OVVarSpec::share(Definition* record)
{
    record->m_sharers.fetch_add(1, std::memory_order_relaxed);
    return record;
}

// fetch_sub returns the count before the subtraction, so 1 means that this was the last hold. The
// acquire-release order makes what other threads did with the record complete before it is
// deleted. The caller must not touch record afterwards.
void OVVarSpec::release(Definition* record)
{
    if (record->m_sharers.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete record;
}

// Works on a bare record, because an implicit OVVariableSlot holds one without any OVVarSpec
// around it.
const std::string& OVVarSpec::tagOf(const Definition& record)
{
    return record.m_tag;
}

int OVVarSpec::constraintOf(const Definition& record)
{
    return record.m_constraint;
}

// Type, privacy and the counter flag play no part: a system value of type date with an empty text
// is still bare.
bool OVVarSpec::isBare(const Definition& record)
{
    return record.m_isSysValue && !record.m_isDerived && !record.m_isPrompt
        && record.m_spec.empty();
}

// A system counter with an empty text is bare but does not mirror its field, so hasDefinition and
// mirrorsField are both false for it.
bool OVVarSpec::mirrorsField(const Definition& record)
{
    return isBare(record) && !record.m_isAuto;
}

OV_STORED_CLASS(OVVarSpec);

std::ostream& OVVarSpec::dump(std::ostream& os, int indent) const
{
    const Definition& def = *m_definition;
    OVDump d("OVVarSpec", os, indent);
    d.add("impl->m_tag", def.m_tag);
    d.add("impl->m_spec", def.m_spec);
    d.add("impl->m_isDerived", def.m_isDerived);
    d.add("impl->m_isPrompt", def.m_isPrompt);
    d.add("impl->m_isSysValue", def.m_isSysValue);
    d.add("impl->m_referenceCount", getReferenceCount());
    d.add("impl->m_constraint", def.m_constraint);
    d.add("impl->m_constraintParam", def.m_constraintParam);
    return d.base<OVObject>(*this);
}

// The one sequence of tags serves reading and writing, so tags and order are the stored form
// itself. Reading goes straight into the shared record, and each var spec and variable on it sees
// the new values.
int OVVarSpec::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    Definition& def = *m_definition;
    try {
        OV_CHECK(serialiseString(in, out, prefix, "t", def.m_tag, false));
        OV_CHECK(serialiseString(in, out, prefix, "s", def.m_spec, false));
        struct Flag
        {
            const char* tag;
            bool& member;
        };
        // The members are bound by reference to the record, so the loop reads into it without a
        // copy step. The row order is the order in the stored form.
        const Flag flagMembers[] = { { "d", def.m_isDerived }, { "p", def.m_isPrompt },
            { "a", def.m_isAuto }, { "y", def.m_isSysValue }, { "i", def.m_isPrivate } };
        for (const Flag& flag : flagMembers) {
            OVSrlValue<bool> value(&flag.member);
            OV_CHECK(serialiseValue(in, out, prefix, flag.tag, value));
        }
        OVSrlValue<int> constraint(&def.m_constraint);
        OV_CHECK(serialiseValue(in, out, prefix, "c", constraint));
        OV_CHECK(serialiseString(in, out, prefix, "r", def.m_constraintParam, false));
        return OVObject::serialise(in, out, "OVObject", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

OVVarSpec& OVVarSpec::copyFrom(const OVVarSpec& other)
{
    if (&other == this)
        return *this;
    // The base part is copied even when both are already on one record; the state flags m_isCached
    // and m_isInitialised stay as they were.
    OVObject::operator=(other);
    if (other.m_definition != m_definition)
        m_definition->assign(*other.m_definition);
    return *this;
}

// The reference points into the shared record: it follows changes made through any sharer, and
// ends with the record, which shareDefinition may delete.
const std::string& OVVarSpec::getTag() const
{
    return m_definition->m_tag;
}

const std::string& OVVarSpec::getSpec() const
{
    return m_definition->m_spec;
}

// Like the other setters, this changes the definition for every sharer. It does not touch their
// m_isCached, so a variable's value is not marked out of date by it.
void OVVarSpec::setSpec(const std::string& spec)
{
    m_definition->m_spec = spec;
}

bool OVVarSpec::isDerived() const
{
    return m_definition->m_isDerived;
}

// Clearing the flag leaves the prompt flag alone, so a variable may be neither derived nor prompt.
void OVVarSpec::setDerived(bool derived)
{
    m_definition->m_isDerived = derived;
    if (derived)
        m_definition->m_isPrompt = false;
}

bool OVVarSpec::isPrompt() const
{
    return m_definition->m_isPrompt;
}

void OVVarSpec::setPrompt(bool prompt)
{
    m_definition->m_isPrompt = prompt;
    if (prompt)
        m_definition->m_isDerived = false;
}

bool OVVarSpec::isAuto() const
{
    return m_definition->m_isAuto;
}

void OVVarSpec::setAuto(bool isAuto)
{
    m_definition->m_isAuto = isAuto;
}

bool OVVarSpec::isSysValue() const
{
    return m_definition->m_isSysValue;
}

void OVVarSpec::setSysValue(bool sysValue)
{
    m_definition->m_isSysValue = sysValue;
}

bool OVVarSpec::isPrivate() const
{
    return m_definition->m_isPrivate;
}

void OVVarSpec::setPrivate(bool isPrivate)
{
    m_definition->m_isPrivate = isPrivate;
}

int OVVarSpec::getConstraint() const
{
    return m_definition->m_constraint;
}

void OVVarSpec::setConstraint(int constraint)
{
    m_definition->m_constraint = constraint;
}

const std::string& OVVarSpec::getConstraintParam() const
{
    return m_definition->m_constraintParam;
}

void OVVarSpec::setConstraintParam(const std::string& param)
{
    m_definition->m_constraintParam = param;
}

// A momentary number: another thread may share or release the record right after the load.
int OVVarSpec::getReferenceCount() const
{
    return m_definition->m_sharers.load(std::memory_order_relaxed);
}

bool OVVarSpec::hasDefinition() const
{
    return !isBare(*m_definition);
}

bool OVVarSpec::mirrorsField() const
{
    return mirrorsField(*m_definition);
}

std::string OVVarSpec::formatNumber(double value) const
{
    // The core's number texts check the format and fall back to the default.
    const std::string& format = m_definition->m_constraintParam;
    // An int loses its fraction and is held within the range of long before it is formatted, so
    // 2.9 is shown as 2.
    if (m_definition->m_constraint == TypeInt)
        return longToText(toLong(value), format);
    return doubleToText(value, format, std::numeric_limits<double>::quiet_NaN());
}

// Takes off the format's own text first, so that what formatNumber shows can be entered again:
// with the parameter "%ld pcs", "12 pcs" is read as "12".
bool OVVarSpec::readNumber(const std::string& text, double& value, std::string* why) const
{
    std::string prefix;
    std::string suffix;
    formatAffixes(m_definition->m_constraintParam, prefix, suffix);
    return OVLocale::instance().readTypedNumber(withoutAffixes(text, prefix, suffix), value, why);
}

namespace {
// A kept date text (stored, or shown in an older form) as the date it stands
// for: it leaves out only the machine's zone, whatever the preferences say.
OVDate keptDate(const std::string& kept)
{
    return OVDate::fromText(kept, nullptr, nullptr, OVZoneLocal);
}
} // namespace

bool OVVarSpec::checkValueText(const std::string& text, std::string& reason) const
{
    return judgeValueText(text, reason, nullptr, std::string());
}

bool OVVarSpec::checkValueText(const std::string& text, std::string& reason, std::string& stored,
    const std::string& held) const
{
    // Cleared before the check, so a text from an earlier call is not mistaken for a kept form.
    // held must therefore not be the same string as stored, or it would be empty by the time its
    // zone is looked up.
    stored.clear();
    return judgeValueText(text, reason, &stored, held);
}

bool OVVarSpec::judgeValueText(const std::string& text, std::string& reason, std::string* stored,
    const std::string& held) const
{
    const Definition& definition = *m_definition;
    // Accepted before any type is looked at, so stored stays empty and reason untouched.
    if (definition.m_isSysValue || text.empty())
        return true;
    Verdict verdict = Verdict::Value;
    double number = 0;
    std::string why; // what makes a text name no value of the type
    switch (definition.m_constraint) {
    case TypeBool:
    case TypeInt:
        // number is looked at only after a successful read. 2.5 fails as no whole number, while
        // 3000000000 is whole but beyond a 32-bit int and counts as out of range. A bool takes any
        // whole number in range, not just 0 and 1.
        if (!readNumber(text, number, &why) || number != std::trunc(number))
            verdict = Verdict::None;
        else if (number < INT_MIN || number > INT_MAX)
            verdict = Verdict::OutOfRange;
        break;
    case TypeFloat:
        verdict = readNumber(text, number, &why) ? Verdict::Value : Verdict::None;
        break;
    case TypeDate: {
        // Read as typed: "31/04/27" is no date, not 1 May.
        const OVDate date
            = OVDate::readTyped(text, nullptr, nullptr, &why, shownZone(keptDate(held)));
        verdict = date.isNull() ? Verdict::None : Verdict::Value;
        // Filled only for a valid date; an empty stored tells the caller to keep the text as it
        // was entered.
        if (stored && date.isValid())
            *stored = date.format(storedDateTimeFormat);
        break;
    }
    case TypeDuration:
        verdict = OVDuration::isEnteredText(text, &why) ? Verdict::Value : Verdict::None;
        break;
    case TypeChoice:
        verdict = isChoiceOf(text, definition.m_constraintParam) ? Verdict::Value : Verdict::None;
        break;
    // None, path and reference, like any unknown code, put no condition on the text.
    default:
        break;
    }
    if (verdict == Verdict::Value)
        return true;
    // Only a refusal gets this far, so a caller's reason keeps its old content when the text is
    // taken.
    const std::string field = fieldLabel(tagOf(definition));
    if (verdict == Verdict::OutOfRange)
        reason = formatString("%s: Value out of range %d to %d: %s", field.c_str(), INT_MIN,
            INT_MAX, refusedValueText(text).c_str());
    else
        reason = field + ": Invalid " + typeKindWord(definition.m_constraint)
            + " value: " + refusedValueText(text) + (why.empty() ? "" : ": " + why);
    return false;
}

// A date typed or kept: read as every stored date text is, so that a value
// kept before in the user's format reads as it did.
std::string OVVarSpec::storedValueText(const std::string& text, const std::string& held) const
{
    if (m_definition->m_isSysValue || m_definition->m_constraint != TypeDate)
        return text;
    // The zone is worked out just as in judgeValueText. The two must stay alike, or a date without
    // a zone would be checked as one instant and kept as another.
    const OVDate date = OVDate::fromText(text, nullptr, nullptr, shownZone(keptDate(held)));
    return date.isValid() ? date.format(storedDateTimeFormat) : text;
}

std::string OVVarSpec::shownValueText(const std::string& value) const
{
    if (m_definition->m_isSysValue || m_definition->m_constraint != TypeDate)
        return value;
    const OVDate date = keptDate(value);
    // A value that does not read as a date is returned as it stands, so the user still sees what
    // is kept.
    return date.isValid() ? date.format(enteredDateFormat(true)) : value;
}

// "A:B:C" gives "A" and "B:C", and ":B" gives an empty tag. fullTag must not be the same string as
// tag, which is overwritten before the second part is cut out.
bool OVVarSpec::splitTag(const std::string& fullTag, std::string& tag, std::string& assoc)
{
    const std::size_t colon = fullTag.find(':');
    if (colon == std::string::npos)
        return false;
    tag = fullTag.substr(0, colon);
    assoc = fullTag.substr(colon + 1);
    return true;
}

int OVVarSpec::varTypeFromName(const std::string& word)
{
    for (const TypeWord& type : typeWords) {
        if (compareNoCase(word, type.word))
            return type.code;
    }
    // No type code can equal -1, as the codes are character codes of letters.
    return -1;
}

// The caller owns the new var spec. Setters called on it change other as well, since no record is
// copied.
OVVarSpec* OVVarSpec::sharing(const OVVarSpec& other)
{
    return new OVVarSpec(other, ShareRecord());
}

void OVVarSpec::shareDefinition(const OVVarSpec& other)
{
    // Shared first: other may be on this very record.
    Definition* record = share(other.m_definition);
    // If other is this same object and the only sharer, the count goes 1, 2, 1; releasing first
    // would take it to 0 and delete the record still in use.
    release(m_definition);
    m_definition = record;
}

} // namespace Omvari
