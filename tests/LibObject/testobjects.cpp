// Small stored classes and helpers shared by the object-model tests.
#include "testobjects.h"

#include "LibCore/debug/ovdump.h"

#include <gtest/gtest.h>

namespace OvTest {

namespace {
// Registered in this order; the registry test checks the ids.
const OVObjectRegistrar dayTypeEntryRegistrar("DayTypeEntry", &DayTypeEntry::create);
// The quoted name is repeated in the class's create and initClassId further down, so renaming a
// class means changing all three together.
const OVObjectRegistrar dayTypeRegistrar("DayType", &DayType::create);
const OVObjectRegistrar sampleRegistrar("Sample", &Sample::create);
const OVObjectRegistrar sampleChildRegistrar("SampleChild", &SampleChild::create);
const OVObjectRegistrar nodeRegistrar("Node", &Node::create);
// The null create function is the same one NoCreate::initClassId hands to identifyClass, so the
// registry entry and the object agree.
const OVObjectRegistrar noCreateRegistrar("NoCreate", nullptr);

// Errors are checked by the tests; printing them would only bury the output.
class QuietErrors : public ::testing::Environment
{
public:
    // GoogleTest calls SetUp once before the first test runs, so the error object is not touched
    // during static initialisation.
    void SetUp() override { OVError::instance()->setStream(nullptr, 5); }
};
// The initialiser is there for its side effect: it adds the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* quietErrors = ::testing::AddGlobalTestEnvironment(new QuietErrors);
} // namespace

// ---------------------------------------------------------------------------

DayTypeEntry::DayTypeEntry(const DayTypeEntry& other)
    : OVObject(other)
    , m_start(other.m_start)
    , m_end(other.m_end)
    , m_timeType(other.m_timeType)
    , m_comment(other.m_comment)
{
    // Called in the body because a virtual call made while the OVObject part is being built cannot
    // reach this override.
    initClassId();
}

// Has the shape that both the registrar and identifyClass take, so the registry and the object
// itself refer to the same creating function.
int DayTypeEntry::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DayTypeEntry>(out, source, "DayTypeEntry");
}

void DayTypeEntry::initClassId()
{
    identifyClass("DayTypeEntry", &create);
}

// One function serves both directions: both streams go to every member call, so reading and
// writing share one list of keys in one order. A new member needs a step here and a line in the
// copy constructor.
int DayTypeEntry::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> start(&m_start);
    OV_CHECK(serialiseValue(in, out, prefix, "start", start));
    OVSrlValue<int> end(&m_end);
    OV_CHECK(serialiseValue(in, out, prefix, "end", end));
    OVSrlValue<int> timeType(&m_timeType);
    OV_CHECK(serialiseValue(in, out, prefix, "timeType", timeType));
    OV_CHECK(serialiseString(in, out, prefix, "comment", m_comment, false));
    // The base part comes last and gets "OVObject" instead of the caller's prefix, which keeps its
    // keys apart from those of this class.
    return OVObject::serialise(in, out, "OVObject", flags);
}

// ---------------------------------------------------------------------------

DayType::DayType(const DayType& other)
    : OVObject(other)
    , m_id(other.m_id)
    , m_name(other.m_name)
{
    initClassId();
    // The array is absent from the initialiser list, so it starts from its { true } initialiser in
    // the class and is filled here.
    m_entry.copyFrom(other.m_entry);
}

int DayType::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DayType>(out, source, "DayType");
}

void DayType::initClassId()
{
    identifyClass("DayType", &create);
}

int DayType::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> id(&m_id);
    OV_CHECK(serialiseValue(in, out, prefix, "id", id));
    OV_CHECK(serialiseString(in, out, prefix, "name", m_name, false));
    // The entries are objects with a serialise of their own, so the wrapper also takes the flags,
    // which the plain value wrappers above do not.
    OVSrlObjectArray<DayTypeEntry> entry(&m_entry, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "entry", entry));
    return OVObject::serialise(in, out, "OVObject", flags);
}

std::ostream& DayType::dump(std::ostream& os, int indent) const
{
    OVDump d("DayType", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_name);
    d.addObjects("m_entry", m_entry);
    // The base part is added after the members, and the stream this call gives back is the result
    // of dump.
    return d.base<OVObject>(*this);
}

// ---------------------------------------------------------------------------

Sample::Sample(const Sample& other)
    : OVObject(other)
    , m_withDefault(other.m_withDefault)
    , m_plain(other.m_plain)
    , m_real(other.m_real)
    , m_flag(other.m_flag)
    , m_letter(other.m_letter)
    , m_text(other.m_text)
    , m_label(other.m_label)
    , m_numbers(other.m_numbers)
    , m_bits(other.m_bits)
    , m_words(other.m_words)
    , m_inner(other.m_inner)
    , m_priority(other.m_priority)
{
    initClassId();
    // The pointer arrays are filled by copyFrom after their { true } initialisers have run, while
    // the vectors and m_inner are copied in the initialiser list.
    m_notes.copyFrom(other.m_notes);
    m_qualifier.copyFrom(other.m_qualifier);
    m_values.copyFrom(other.m_values);
    m_entries.copyFrom(other.m_entries);
}

int Sample::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<Sample>(out, source, "Sample");
}

void Sample::initClassId()
{
    identifyClass("Sample", &create);
}

int Sample::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The default of -2 must stay equal to the initialiser of m_withDefault, so that a fresh
    // Sample holds exactly the default value.
    OVSrlValue<int> withDefault(&m_withDefault, -2);
    OV_CHECK(serialiseValue(in, out, prefix, "wd", withDefault));
    OVSrlValue<int> plain(&m_plain);
    OV_CHECK(serialiseValue(in, out, prefix, "pl", plain));
    OVSrlValue<double> real(&m_real);
    OV_CHECK(serialiseValue(in, out, prefix, "re", real));
    OVSrlValue<bool> flag(&m_flag);
    OV_CHECK(serialiseValue(in, out, prefix, "fl", flag));
    OVSrlValue<char> letter(&m_letter);
    OV_CHECK(serialiseValue(in, out, prefix, "le", letter));
    // The last argument sets the two strings apart: true makes an empty text the default, while
    // false for the label below has it written even when empty.
    OV_CHECK(serialiseString(in, out, prefix, "tx", m_text, true));
    OV_CHECK(serialiseString(in, out, prefix, "lb", m_label, false));
    OVSrlValueVector<int> numbers(&m_numbers);
    OV_CHECK(serialiseValue(in, out, prefix, "nu", numbers));
    OVSrlValueVector<bool> bits(&m_bits);
    OV_CHECK(serialiseValue(in, out, prefix, "bi", bits));
    OV_CHECK(serialiseStringArray(in, out, prefix, "no", m_notes));
    OV_CHECK(serialiseStringVector(in, out, prefix, "wo", m_words));
    OVSrlStringMapArray qualifier(&m_qualifier, true);
    OV_CHECK(serialiseValue(in, out, prefix, "qualifier", qualifier));
    OVSrlValueArray<int> values(&m_values);
    OV_CHECK(serialiseValue(in, out, prefix, "va", values));
    OVSrlObject<DayTypeEntry> inner(&m_inner, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "in", inner));
    OVSrlObjectArray<DayTypeEntry> entries(&m_entries, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "entry", entries));
    // The pair serialises itself and is handed the owning object too, instead of going through a
    // wrapper and serialiseValue.
    OV_CHECK(m_priority.serialise(*this, in, out, prefix, "pr"));
    return OVObject::serialise(in, out, "OVObject", flags);
}

// ---------------------------------------------------------------------------

int SampleChild::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<SampleChild>(out, source, "SampleChild");
}

void SampleChild::initClassId()
{
    // Sample's constructor has already identified the object as "Sample" by the time this runs, so
    // both constructors of SampleChild must call it again.
    identifyClass("SampleChild", &create);
}

int SampleChild::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> extra(&m_extra);
    OV_CHECK(serialiseValue(in, out, prefix, "x", extra));
    // Three prefixes meet in one object: "x" is stored under the caller's prefix, Sample's keys
    // such as "wd" under "D", and the root members under "OVObject", which Sample passes on
    // itself.
    return Sample::serialise(in, out, "D", flags);
}

// ---------------------------------------------------------------------------

Node::Node(const Node& other)
    : OVObject(other)
    , m_value(other.m_value)
{
    initClassId();
    m_child.copyFrom(other.m_child);
}

int Node::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<Node>(out, source, "Node");
}

void Node::initClassId()
{
    identifyClass("Node", &create);
}

int Node::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlValue<int> value(&m_value);
    OV_CHECK(serialiseValue(in, out, prefix, "v", value));
    // The element class is Node itself, so one wrapper covers the whole tree below this node.
    OVSrlObjectArray<Node> child(&m_child, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "child", child));
    return OVObject::serialise(in, out, "OVObject", flags);
}

void NoCreate::initClassId()
{
    identifyClass("NoCreate", nullptr);
}

} // namespace OvTest
