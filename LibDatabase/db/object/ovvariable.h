// OVVariable: the value of one variable on a stored object, with its specification.
#pragma once

#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovvarspec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// The var spec part is the definition (a record of its own until attachSpec
// shares a spec's); the object that owns the variable drives its states.
class OVVariable : public OVVarSpec
{
public:
    // Only the tag: empty definition, no flags, type none; the value is current.
    explicit OVVariable(const std::string& tag = std::string(),
        const std::string& value = std::string(), bool initialised = false);
    // A variable of spec, sharing its definition record from the start (as
    // attachSpec would after the constructor above): a plan makes one for
    // every field of every object, and a record of its own would be dropped
    // at once.
    OVVariable(const OVVarSpec& spec, const std::string& value, bool initialised);
    // The definition is copied into a record of its own; the copy's value is
    // not current.
    OVVariable(const OVVariable& other);
    OVVariable& operator=(const OVVariable& other) = delete;
    ~OVVariable() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "v", "i", then the var spec part under the prefix "VS".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // Shares spec's definition record from now on.
    void attachSpec(const OVVarSpec& spec);

    const std::string& getValue() const { return m_value; }
    bool isCached() const { return m_isCached; }
    bool isInitialised() const { return m_isInitialised; }
    // The value becomes current with the given fixed flag.
    void setValue(const std::string& value, bool initialised);
    // A fixed variable that is not derived keeps its value; any other goes
    // back to the definition text, current and not fixed.
    void resetValue();
    // Fixes a prompt variable that is not derived (true); false otherwise.
    bool markInitialised();
    // The results of the value's "$=(" expressions, kept for the variable's
    // life; made on first use.
    OVDBScriptCache& getScriptCache();

private:
    friend class OVVariableSlot;
    // A variable on record (counted once more) from the start.
    OVVariable(Definition* record, const std::string& value, bool initialised);

    std::string m_value; // the current value text
    // The state flags m_isCached and m_isInitialised are the base's.
    // Last expression and result per "$=(" part; null until a value is
    // computed, which most variables (the fields' mirrors of a read plan) never are.
    std::unique_ptr<OVDBScriptCache> m_scriptCache;
};

// One place of an object's list of variables, one pointer wide: an owned
// variable, or only a counted hold on a var spec's definition record (an
// implicit place).  An implicit place stands for an initialised variable of
// that definition whose value is its object's field text of the tag: what
// each field variable of an object read from its stored form is, and a
// plan holds one for every field of every object.  Its variable is made
// when someone asks for it, and kept from then on.
class OVVariableSlot
{
public:
    // Takes ownership of variable (not null).
    explicit OVVariableSlot(OVVariable* variable);
    // An implicit place on spec's definition record.
    static OVVariableSlot implicit(const OVVarSpec& spec);
    // A variable is copied as OVVariable's copy does; an implicit place
    // shares its record, and stays implicit.
    OVVariableSlot(const OVVariableSlot& other);
    OVVariableSlot(OVVariableSlot&& other) noexcept;
    OVVariableSlot& operator=(OVVariableSlot other) noexcept;
    ~OVVariableSlot();

    bool isImplicit() const { return (m_bits & implicitBit) != 0; }
    // The variable; null while the place is implicit.
    OVVariable* variable() const
    {
        return isImplicit() ? nullptr : reinterpret_cast<OVVariable*>(m_bits);
    }
    const std::string& getTag() const;
    // The type of its value (OVVarSpec::TypeDate, ...), made or not.
    int getConstraint() const;
    // Whether an implicit place's record still describes a variable that
    // mirrors its field: a spec's definition may change after the place was made.
    bool mirrorsField() const;
    // The variable of an implicit place, made now with value and
    // initialised; the variable of any other.
    OVVariable* materialise(const std::string& value);
    // The place follows spec's definition record from now on.
    void attachSpec(const OVVarSpec& spec);
    // Whether the place is implicit on spec's definition record, so that attachSpec would
    // change nothing.
    bool isImplicitOn(const OVVarSpec& spec) const
    {
        return isImplicit() && record() == spec.m_definition;
    }

private:
    static constexpr std::uintptr_t implicitBit = 1;
    OVVarSpec::Definition* record() const
    {
        return reinterpret_cast<OVVarSpec::Definition*>(m_bits & ~implicitBit);
    }

    // An OVVariable*, or a definition record's address with the low bit set.
    std::uintptr_t m_bits = 0;
};

// Implicit places that several objects hold as their variables at once; never changed while
// shared, each object makes its own copy before its first change.
using OVSharedSlots = std::shared_ptr<const std::vector<OVVariableSlot>>;

} // namespace Omvari
