// OVQueryCond and its kinds: construction from query text, matching, stored form, registration.
#include "LibDatabase/db/spec/ovquerycond.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdblookup.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibObject/object/ovsrl.h"

#include <cmath>

namespace Omvari {

namespace {

// The base part of every kind is stored under this prefix.
const char CondPrefix[] = "OVQueryCond";
} // namespace

std::vector<std::string> splitQueryText(const std::string& text, char separator)
{
    return splitText(text, separator);
}

// ---------------------------------------------------------------------------
// OVQueryCond
// ---------------------------------------------------------------------------
struct OVQueryCond::Impl
{
    std::vector<std::string> m_object; // object kind names in From order
    std::string m_field; // the value name tested
    // Qualifier values in insertion order, indexed by name; every entry is
    // reachable through the index, so the stored form can name each one.
    OVPtrArrayIndex<std::string, std::string> m_qualifier { true };
};

OVQueryCond::OVQueryCond()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

OVQueryCond::OVQueryCond(
    const std::string& objectText, const std::string& field, const std::string& qualifierText)
    : impl(std::make_unique<Impl>())
{
    impl->m_object = splitQueryText(objectText, '+');
    impl->m_field = field;
    for (const std::string& piece : splitQueryText(qualifierText, ','))
        addQualifier(piece);
    initClassId();
}

OVQueryCond::OVQueryCond(const OVQueryCond& source)
    : OVObject(source)
    , impl(std::make_unique<Impl>())
{
    copyFrom(source);
    initClassId();
}

OVQueryCond& OVQueryCond::operator=(const OVQueryCond& source)
{
    copyFrom(source);
    return *this;
}

OVQueryCond::~OVQueryCond() = default;

void OVQueryCond::copyFrom(const OVQueryCond& source)
{
    if (&source == this)
        return;
    OVObject::operator=(source);
    impl->m_object = source.impl->m_object;
    impl->m_field = source.impl->m_field;
    impl->m_qualifier.copyFrom(source.impl->m_qualifier);
}

OV_STORED_CLASS(OVQueryCond);

void OVQueryCond::dumpMembers(OVDump& d) const
{
    for (size_t i = 0; i < impl->m_object.size(); ++i)
        d.add("impl->m_object", impl->m_object[i], static_cast<int>(i));
    OV_DUMP(d, impl->m_field);
    const std::vector<std::string> entries = splitQueryText(getQualifierText(), ',');
    for (size_t i = 0; i < entries.size(); ++i)
        d.add("impl->m_qualifier", entries[i], static_cast<int>(i));
}

std::ostream& OVQueryCond::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCond", os, indent);
    dumpMembers(d);
    return d.base<OVObject>(*this);
}

int OVQueryCond::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseStringVector(in, out, prefix, "object", impl->m_object));
    OV_CHECK(serialiseString(in, out, prefix, "field", impl->m_field, false));
    OVSrlStringMapArray qualifiers(&impl->m_qualifier, true);
    if (in)
        qualifiers.clear();
    OV_CHECK(serialiseValue(in, out, prefix, "qualifier", qualifiers));
    OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
    return OVErrC_ok;
}

bool OVQueryCond::matches(const std::string&, const OVDBLookup*) const
{
    return false;
}

int OVQueryCond::addQualifier(const std::string& piece)
{
    std::string name;
    std::string value;
    splitAtChar(piece, '=', name, value);
    if (name.empty())
        return OVErrC_ok;
    // One entry per name: an entry the index no longer reached could not be
    // written back by name.
    if (impl->m_qualifier.lookup(name))
        impl->m_qualifier.removeByKey(name);
    impl->m_qualifier.add(new std::string(value), name);
    return OVErrC_ok;
}

std::string OVQueryCond::getMapValue(const std::string& name) const
{
    const std::string* value = impl->m_qualifier.lookup(name);
    return value ? *value : std::string();
}

std::string OVQueryCond::getQualifierText() const
{
    std::string text;
    for (const std::string* value : impl->m_qualifier) {
        for (const auto& [name, entry] : impl->m_qualifier.index()) {
            if (entry != value)
                continue;
            if (!text.empty())
                text += ',';
            text += name + '=' + *value;
            break;
        }
    }
    return text;
}

int OVQueryCond::getObjectCount() const
{
    return static_cast<int>(impl->m_object.size());
}

std::string OVQueryCond::getObject(int index) const
{
    if (index < 0 || index >= getObjectCount())
        return std::string();
    return impl->m_object[static_cast<size_t>(index)];
}

std::string OVQueryCond::getObjectText() const
{
    std::string text;
    for (size_t i = 0; i < impl->m_object.size(); ++i) {
        if (i > 0)
            text += '+';
        text += impl->m_object[i];
    }
    return text;
}

const std::string& OVQueryCond::getField() const
{
    return impl->m_field;
}

// ---------------------------------------------------------------------------
// OVQueryCondId
// ---------------------------------------------------------------------------
OVQueryCondId::OVQueryCondId()
    : OVQueryCond(std::string(), "ID", std::string())
{
    initClassId();
}

OVQueryCondId::OVQueryCondId(
    const std::string& objectText, int id, const std::string& qualifierText)
    : OVQueryCond(objectText, "ID", qualifierText)
    , m_id(id)
{
    initClassId();
}

OVQueryCondId::OVQueryCondId(const OVQueryCondId& source)
    : OVQueryCond(source)
    , m_id(source.m_id)
{
    initClassId();
}
OVQueryCondId& OVQueryCondId::operator=(const OVQueryCondId& source) = default;
OVQueryCondId::~OVQueryCondId() = default;

OV_STORED_CLASS(OVQueryCondId);

std::ostream& OVQueryCondId::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCondId", os, indent);
    dumpMembers(d);
    OV_DUMP(d, m_id);
    return d.base<OVObject>(*this);
}

int OVQueryCondId::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> id(&m_id);
    OV_CHECK(serialiseValue(in, out, prefix, "id", id));
    OV_CHECK(OVQueryCond::serialise(in, out, CondPrefix, flags));
    return OVErrC_ok;
}

bool OVQueryCondId::matches(const std::string& value, const OVDBLookup*) const
{
    return m_id == -1 || textToInt(value, 0) == m_id;
}

// ---------------------------------------------------------------------------
// OVQueryCondNum
// ---------------------------------------------------------------------------
OVQueryCondNum::OVQueryCondNum()
{
    initClassId();
}

OVQueryCondNum::OVQueryCondNum(const std::string& objectText, const std::string& field,
    const std::string& qualifierText, int type, double minimum, double maximum)
    : OVQueryCond(objectText, field, qualifierText)
    , m_conditionType(type)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    initClassId();
}

OVQueryCondNum::OVQueryCondNum(const OVQueryCondNum& source)
    : OVQueryCond(source)
    , m_conditionType(source.m_conditionType)
    , m_minimum(source.m_minimum)
    , m_maximum(source.m_maximum)
    , m_epsilon(source.m_epsilon)
{
    initClassId();
}
OVQueryCondNum& OVQueryCondNum::operator=(const OVQueryCondNum& source) = default;
OVQueryCondNum::~OVQueryCondNum() = default;

OV_STORED_CLASS(OVQueryCondNum);

std::ostream& OVQueryCondNum::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCondNum", os, indent);
    dumpMembers(d);
    OV_DUMP(d, m_conditionType);
    OV_DUMP(d, m_minimum);
    OV_DUMP(d, m_maximum);
    OV_DUMP(d, m_epsilon);
    return d.base<OVObject>(*this);
}

int OVQueryCondNum::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> type(&m_conditionType);
    OVSrlValue<double> minimum(&m_minimum);
    OVSrlValue<double> maximum(&m_maximum);
    OVSrlValue<double> epsilon(&m_epsilon);
    OV_CHECK(serialiseValue(in, out, prefix, "conditionType", type));
    OV_CHECK(serialiseValue(in, out, prefix, "minimum", minimum));
    OV_CHECK(serialiseValue(in, out, prefix, "maximum", maximum));
    OV_CHECK(serialiseValue(in, out, prefix, "epsilon", epsilon));
    OV_CHECK(OVQueryCond::serialise(in, out, CondPrefix, flags));
    return OVErrC_ok;
}

bool OVQueryCondNum::matches(const std::string& value, const OVDBLookup*) const
{
    const double v = textToDouble(value, 0.0);
    switch (m_conditionType) {
    case AtLeast:
        return v >= m_minimum - m_epsilon;
    case AtMost:
        return v <= m_maximum + m_epsilon;
    case Between:
        return m_minimum - m_epsilon <= v && v <= m_maximum + m_epsilon;
    case Equal:
        return std::fabs(m_minimum - v) <= m_epsilon;
    case NotEqual:
        return std::fabs(m_minimum - v) >= m_epsilon;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// OVQueryCondRegex
// ---------------------------------------------------------------------------
OVQueryCondRegex::OVQueryCondRegex()
{
    initClassId();
}

OVQueryCondRegex::OVQueryCondRegex(const std::string& objectText, const std::string& field,
    const std::string& pattern, const std::string& qualifierText)
    : OVQueryCond(objectText, field, qualifierText)
    , m_text(pattern)
{
    initClassId();
}

OVQueryCondRegex::OVQueryCondRegex(const OVQueryCondRegex& source)
    : OVQueryCond(source)
    , m_text(source.m_text)
{
    initClassId();
}
OVQueryCondRegex& OVQueryCondRegex::operator=(const OVQueryCondRegex& source) = default;
OVQueryCondRegex::~OVQueryCondRegex() = default;

OV_STORED_CLASS(OVQueryCondRegex);

std::ostream& OVQueryCondRegex::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCondRegex", os, indent);
    dumpMembers(d);
    OV_DUMP(d, m_text);
    return d.base<OVObject>(*this);
}

int OVQueryCondRegex::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "text", m_text, false));
    OV_CHECK(OVQueryCond::serialise(in, out, CondPrefix, flags));
    return OVErrC_ok;
}

bool OVQueryCondRegex::matches(const std::string& value, const OVDBLookup*) const
{
    return matchPattern(m_text, value, false, false);
}

// ---------------------------------------------------------------------------
// OVQueryCondSpec
// ---------------------------------------------------------------------------
OVQueryCondSpec::OVQueryCondSpec()
    : OVQueryCond(std::string(), "ObjectSpec", std::string())
{
    initClassId();
}

OVQueryCondSpec::OVQueryCondSpec(
    const std::string& objectText, const std::string& spec, const std::string& qualifierText)
    : OVQueryCond(objectText, "ObjectSpec", qualifierText)
    , m_spec(spec)
{
    initClassId();
}

OVQueryCondSpec::OVQueryCondSpec(const OVQueryCondSpec& source)
    : OVQueryCond(source)
    , m_spec(source.m_spec)
{
    initClassId();
}
OVQueryCondSpec& OVQueryCondSpec::operator=(const OVQueryCondSpec& source) = default;
OVQueryCondSpec::~OVQueryCondSpec() = default;

OV_STORED_CLASS(OVQueryCondSpec);

std::ostream& OVQueryCondSpec::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCondSpec", os, indent);
    dumpMembers(d);
    OV_DUMP(d, m_spec);
    return d.base<OVObject>(*this);
}

int OVQueryCondSpec::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "spec", m_spec, false));
    OV_CHECK(OVQueryCond::serialise(in, out, CondPrefix, flags));
    return OVErrC_ok;
}

bool OVQueryCondSpec::matches(const std::string& value, const OVDBLookup* database) const
{
    if (!getMapValue("Exact").empty())
        return value == m_spec;
    const OVObjectSpec* wanted = database ? database->findObjectSpec(m_spec) : nullptr;
    const OVObjectSpec* actual = database ? database->findObjectSpec(value) : nullptr;
    if (!wanted || !actual)
        return false;
    return database->inheritsSpec(wanted->getId(), actual->getId());
}

// ---------------------------------------------------------------------------
// OVQueryCondText
// ---------------------------------------------------------------------------
OVQueryCondText::OVQueryCondText()
{
    initClassId();
}

OVQueryCondText::OVQueryCondText(const std::string& objectText, const std::string& field,
    const std::string& text, const std::string& qualifierText)
    : OVQueryCond(objectText, field, qualifierText)
    , m_text(text)
{
    initClassId();
}

OVQueryCondText::OVQueryCondText(const OVQueryCondText& source)
    : OVQueryCond(source)
    , m_text(source.m_text)
{
    initClassId();
}
OVQueryCondText& OVQueryCondText::operator=(const OVQueryCondText& source) = default;
OVQueryCondText::~OVQueryCondText() = default;

OV_STORED_CLASS(OVQueryCondText);

std::ostream& OVQueryCondText::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryCondText", os, indent);
    dumpMembers(d);
    OV_DUMP(d, m_text);
    return d.base<OVObject>(*this);
}

int OVQueryCondText::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OV_CHECK(serialiseString(in, out, prefix, "text", m_text, false));
    OV_CHECK(OVQueryCond::serialise(in, out, CondPrefix, flags));
    return OVErrC_ok;
}

bool OVQueryCondText::matches(const std::string& value, const OVDBLookup*) const
{
    return value == m_text;
}

} // namespace Omvari
