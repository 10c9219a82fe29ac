// OVVarSpec: a typed variable specification (tag, definition text, how the value arises).
#pragma once

#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

// The definition is one record that a spec's var spec and every object
// variable attached to it share, so a change of the object spec's definition reaches
// every object at once.  Constructors and copies get a record of their own;
// only OVVariable::attachSpec, a variable made for a spec and sharing share
// one.  The record lives as long as its last sharer.
class OVVarSpec : public OVObject
{
public:
    // Type letters of m_constraint.
    static constexpr int TypeNone = 'n';
    static constexpr int TypeBool = 'b';
    static constexpr int TypeInt = 'i';
    static constexpr int TypeFloat = 'f';
    static constexpr int TypeDate = 'd';
    static constexpr int TypeDuration = 'u';
    static constexpr int TypePath = 'p';
    static constexpr int TypeChoice = 'c';
    static constexpr int TypeReference = 'r';

    // Derived is applied before prompt, so prompt wins when both are asked for.
    explicit OVVarSpec(const std::string& tag = std::string(),
        const std::string& spec = std::string(), bool derived = false, bool prompt = false,
        bool sysValue = false, bool isAuto = false, bool isPrivate = false,
        int constraint = TypeNone, const std::string& constraintParam = std::string());
    OVVarSpec(const OVVarSpec& other);
    // Assignment is copyFrom: it writes into the shared record.
    OVVarSpec& operator=(const OVVarSpec& other) = delete;
    ~OVVarSpec() override;

    static int create(OVObject** out, const OVObject* source);
    // A new var spec on other's definition record, for a spec that inherits
    // other's: many specs inheriting one wide spec then hold one record per
    // variable, not one each.
    static OVVarSpec* sharing(const OVVarSpec& other);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "t" "s" "d" "p" "a" "y" "i" "c" "r"; reading takes the flags as stored.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // Overwrites the values of this var spec's record (every sharer sees them);
    // the record and its sharers stay.
    OVVarSpec& copyFrom(const OVVarSpec& other);

    const std::string& getTag() const;
    const std::string& getSpec() const;
    void setSpec(const std::string& spec);
    bool isDerived() const;
    // Setting true clears the prompt flag.
    void setDerived(bool derived);
    bool isPrompt() const;
    // Setting true clears the derived flag.
    void setPrompt(bool prompt);
    bool isAuto() const;
    void setAuto(bool isAuto);
    bool isSysValue() const;
    void setSysValue(bool sysValue);
    bool isPrivate() const;
    void setPrivate(bool isPrivate);
    int getConstraint() const;
    void setConstraint(int constraint);
    const std::string& getConstraintParam() const;
    void setConstraintParam(const std::string& param);
    // Number of var specs and variables sharing the definition record.
    int getReferenceCount() const;

    // False only for a bare system value: neither derived nor prompt, empty text.
    bool hasDefinition() const;
    // A bare system value that is not a counter either: the variable of an
    // object read from its stored form only ever holds its field's text.
    bool mirrorsField() const;

    // A number as text for an int or float variable.  The parameter is used as
    // the printf format only when it is exactly one conversion of the type's
    // kind (no "%n", no "*"); otherwise the default "%ld" or "%f" is.
    std::string formatNumber(double value) const;
    // The number of an int or float variable's text, read as a person types it
    // (OVLocale::readTypedNumber; the format's text around the number allowed);
    // false when the text as a whole is no finite number, with why when given.
    bool readNumber(const std::string& text, double& value, std::string* why = nullptr) const;
    // Whether text is a whole value of the type: a whole number in the int
    // range for bool and int, a finite number for float, a date the date texts
    // read, a duration as entered, one of the choices.  Empty is no value;
    // system values take what their field takes, and the other types any
    // text.  Otherwise reason says why, naming the field by its label and
    // quoting the head of a long text.
    bool checkValueText(const std::string& text, std::string& reason) const;
    // The same check; when a text it takes is kept in another form
    // (storedValueText: a date), stored gets that form from the same read,
    // else stored is left empty.
    // A date text that names no zone is read in the zone that held, the value
    // the text replaces, was shown in (shownZone); with none held, in the
    // locale's default zone, in which new dates are made.
    bool checkValueText(const std::string& text, std::string& reason, std::string& stored,
        const std::string& held = std::string()) const;
    // The text a value that passed checkValueText is kept as: a date year
    // first (storedDateTimeFormat), which reads as the same instant whatever
    // the date format, clock, language or zone preference, read as
    // checkValueText reads it; any other value as it is.
    std::string storedValueText(
        const std::string& text, const std::string& held = std::string()) const;
    // A kept value as the user reads it: a date in the locale's date-and-time
    // format with the year in full, any other value as it is.  A date kept
    // before dates were kept year first, in the user's format of then, reads
    // in the format in force, as it always did.
    std::string shownValueText(const std::string& value) const;

    // Splits at the first ":": the text before it and everything after it;
    // without one false, and both outputs are left unchanged.
    static bool splitTag(const std::string& fullTag, std::string& tag, std::string& assoc);
    // The type code of a type word in any letter case; -1 for any other word.
    static int varTypeFromName(const std::string& word);

protected:
    struct Definition;
    struct ShareRecord
    {
    };
    // A var spec on other's definition record from the start.
    OVVarSpec(const OVVarSpec& other, ShareRecord);
    // A var spec on record (counted once more) from the start.
    OVVarSpec(Definition* record, ShareRecord);
    // Leaves this var spec's record and shares other's.
    void shareDefinition(const OVVarSpec& other);

    // A variable's state (OVVariable's, unused by a var spec of a spec).  It
    // is declared here to fill the room the object base leaves before the
    // definition pointer: a plan holds a variable for every field of every
    // object, and this keeps each one a size class smaller.
    bool m_isCached = true; // the value text is current
    bool m_isInitialised = false; // the value is fixed

private:
    // An object's list of variables holds bare records of its own.
    friend class OVVariableSlot;
    static Definition* share(Definition* record);
    static void release(Definition* record);
    static const std::string& tagOf(const Definition& record);
    static int constraintOf(const Definition& record);
    // A system value that is neither derived nor prompt, with an empty text.
    static bool isBare(const Definition& record);
    static bool mirrorsField(const Definition& record);
    // checkValueText; with stored, a date it takes is written there year first.
    bool judgeValueText(const std::string& text, std::string& reason, std::string* stored,
        const std::string& held) const;
    // Never null; counted by its sharers, deleted by the last.
    Definition* m_definition;
};

} // namespace Omvari
