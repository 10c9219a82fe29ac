// OVVariable: value, state flags, attached definition and stored form.
#include "LibDatabase/db/object/ovvariable.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Keeps a variable's value and flags beside a definition record that several holders can share,
// and packs either a whole variable or just a share of such a record into one pointer-wide slot.
// An implicit slot stores no value of its own: tag and constraint come straight from the record
// until materialise builds an owned variable on it. Shares are balanced by hand through share and
// release, so a slot gives up its share when it is destroyed, materialised or moved to another
// record.
OVVariable::OVVariable(const std::string& tag, const std::string& value, bool initialised)
    : OVVarSpec(tag)
    , m_value(value)
{
    m_isInitialised = initialised;
    initClassId();
}

OVVariable::OVVariable(const OVVarSpec& spec, const std::string& value, bool initialised)
    : OVVarSpec(spec, ShareRecord())
    , m_value(value)
{
    m_isInitialised = initialised;
    initClassId();
}

// The new variable takes its own share of record; the caller keeps the one it had and must still
// release it, as materialise does.
OVVariable::OVVariable(Definition* record, const std::string& value, bool initialised)
    : OVVarSpec(record, ShareRecord())
    , m_value(value)
{
    m_isInitialised = initialised;
    initClassId();
}

OVVariable::OVVariable(const OVVariable& other)
    : OVVarSpec(other)
    , m_value(other.m_value)
    , m_scriptCache(
          other.m_scriptCache ? std::make_unique<OVDBScriptCache>(*other.m_scriptCache) : nullptr)
{
    // The value is copied but not its cached mark, which stays clear until the copy's own
    // setValue.
    m_isCached = false;
    m_isInitialised = other.m_isInitialised;
    initClassId();
}

// A plan holds one variable for every field of every object: its size
// decides a large plan's memory.
static_assert(sizeof(OVVariable) <= 72, "a variable fits an 80-byte heap block");

OVVariable::~OVVariable() = default;

OV_STORED_CLASS(OVVariable);

std::ostream& OVVariable::dump(std::ostream& os, int indent) const
{
    OVDump d("OVVariable", os, indent);
    OV_DUMP(d, m_value);
    OV_DUMP(d, m_isCached);
    OV_DUMP(d, m_isInitialised);
    // A variable without a script cache shows this empty one, so dumping allocates nothing in the
    // variable.
    static const OVDBScriptCache none;
    d.addObject("m_scriptCache", m_scriptCache ? *m_scriptCache : none);
    return d.base<OVVarSpec>(*this);
}

int OVVariable::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OV_CHECK(serialiseString(in, out, prefix, "v", m_value, false));
        OVSrlValue<bool> initialised(&m_isInitialised);
        OV_CHECK(serialiseValue(in, out, prefix, "i", initialised));
        // The base part's prefix is fixed, not composed with this part's.
        return OVVarSpec::serialise(in, out, "VS", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

void OVVariable::attachSpec(const OVVarSpec& spec)
{
    shareDefinition(spec);
}

OVDBScriptCache& OVVariable::getScriptCache()
{
    if (!m_scriptCache)
        m_scriptCache = std::make_unique<OVDBScriptCache>();
    return *m_scriptCache;
}

void OVVariable::setValue(const std::string& value, bool initialised)
{
    m_value = value;
    m_isCached = true;
    m_isInitialised = initialised;
}

void OVVariable::resetValue()
{
    // A value that was initialised and is not derived survives a reset; a derived one falls back
    // to its spec text even when initialised.
    if (m_isInitialised && !isDerived())
        return;
    setValue(getSpec(), false);
}

bool OVVariable::markInitialised()
{
    if (!isPrompt() || isDerived())
        return false;
    m_isInitialised = true;
    return true;
}

// ---------------------------------------------------------------------------
// OVVariableSlot

static_assert(sizeof(OVVariableSlot) == sizeof(void*), "a place is one pointer wide");
static_assert(alignof(OVVariable) > 1, "a variable's address leaves the low bit free");

// Takes ownership: the destructor deletes variable, so it must come from new and belong to no one
// else. Null gives an empty slot.
OVVariableSlot::OVVariableSlot(OVVariable* variable)
    : m_bits(reinterpret_cast<std::uintptr_t>(variable))
{
}

OVVariableSlot OVVariableSlot::implicit(const OVVarSpec& spec)
{
    OVVariableSlot slot(nullptr);
    // The low bit tells the two forms apart: a record at 0x5010 is stored as 0x5011, while a
    // variable's address is stored unchanged, with the bit clear.
    slot.m_bits
        = reinterpret_cast<std::uintptr_t>(OVVarSpec::share(spec.m_definition)) | implicitBit;
    return slot;
}

OVVariableSlot::OVVariableSlot(const OVVariableSlot& other)
{
    if (other.isImplicit())
        m_bits = reinterpret_cast<std::uintptr_t>(OVVarSpec::share(other.record())) | implicitBit;
    else if (const OVVariable* variable = other.variable())
        m_bits = reinterpret_cast<std::uintptr_t>(new OVVariable(*variable));
}

OVVariableSlot::OVVariableSlot(OVVariableSlot&& other) noexcept
    : m_bits(other.m_bits)
{
    // Zero reads as a null variable, so the destructor of the emptied slot releases and deletes
    // nothing.
    other.m_bits = 0;
}

OVVariableSlot& OVVariableSlot::operator=(OVVariableSlot other) noexcept
{
    // other is already a finished copy or a moved slot; after the swap it carries the old content
    // away and frees it, which also makes self-assignment harmless.
    std::swap(m_bits, other.m_bits);
    return *this;
}

OVVariableSlot::~OVVariableSlot()
{
    if (isImplicit())
        OVVarSpec::release(record());
    else
        delete variable();
}

const std::string& OVVariableSlot::getTag() const
{
    // The slot must not be empty, since the variable is dereferenced without a test.
    return isImplicit() ? OVVarSpec::tagOf(*record()) : variable()->getTag();
}

int OVVariableSlot::getConstraint() const
{
    return isImplicit() ? OVVarSpec::constraintOf(*record()) : variable()->getConstraint();
}

bool OVVariableSlot::mirrorsField() const
{
    return isImplicit() && OVVarSpec::mirrorsField(*record());
}

OVVariable* OVVariableSlot::materialise(const std::string& value)
{
    // A slot that already owns a variable returns it as it is, and value is ignored.
    if (!isImplicit())
        return variable();
    auto* made = new OVVariable(record(), value, true);
    // Released only once the variable has its own share, as the slot's could be the last one
    // keeping the record alive.
    OVVarSpec::release(record());
    m_bits = reinterpret_cast<std::uintptr_t>(made);
    return made;
}

void OVVariableSlot::attachSpec(const OVVarSpec& spec)
{
    if (!isImplicit()) {
        variable()->attachSpec(spec);
        return;
    }
    OVVarSpec::Definition* held = record();
    if (held == spec.m_definition)
        return;
    m_bits = reinterpret_cast<std::uintptr_t>(OVVarSpec::share(spec.m_definition)) | implicitBit;
    OVVarSpec::release(held);
}

} // namespace Omvari
