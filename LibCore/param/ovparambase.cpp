// Parameter values, their sources and change stamps; the parameter set.
#include "LibCore/param/ovparambase.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/textstr/ovtextstr.h"

#include <cstdlib>
#include <ostream>

namespace Omvari {

namespace {
// Shared by every parameter; a larger stamp is a later change.
int changeCounter = 0;

const std::string& emptyText()
{
    // Built on first use and kept until the program ends, so valueAt can answer a reference to it
    // for an index out of range.
    static const std::string empty;
    return empty;
}

// An entry "tag=value": the tag ahead of the first "=", the value part up to
// the first line break.  Without "=" the tag is empty and the value part is
// the whole entry.
void splitEntry(const std::string& entry, std::string& tag, std::string& valuePart)
{
    // The first "=" alone splits, so "path=a=b" has the tag "path" and the value part "a=b".
    const std::string::size_type eq = entry.find('=');
    if (eq == std::string::npos) {
        tag.clear();
        valuePart = entry;
        return;
    }
    tag = entry.substr(0, eq);
    extractUntilChar(entry, valuePart, '\n', static_cast<int>(eq + 1));
}

// The escape that "%" followed by these two bytes stands for; 0 when none.
char escapedByte(const std::string& text, std::string::size_type percent)
{
    // Both bytes after the "%" must be there: a text that ends in "%0" holds no escape. Hex digits
    // in lower case, as in "%0a", do not match below either and stay plain text.
    if (percent + 2 >= text.size())
        return 0;
    const char a = text[percent + 1];
    const char b = text[percent + 2];
    if (a == '0' && b == 'A')
        return '\n';
    if (a == '0' && b == 'D')
        return '\r';
    if (a == '2' && b == '5')
        return '%';
    return 0;
}
} // namespace

// Escapes a "%" only where unescapeParamValue would decode it, which keeps the pair reversible:
// "5%0A" is written as "5%250A" and read back as "5%0A", while "50% off" passes through unchanged.
std::string escapeParamValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (std::string::size_type i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else if (c == '%' && escapedByte(value, i) != 0)
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::string unescapeParamValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const char decoded = text[i] == '%' ? escapedByte(text, i) : 0;
        if (decoded == 0) {
            out += text[i];
            continue;
        }
        out += decoded;
        // Together with the loop's own step this passes all three bytes of the escape, so a
        // decoded "%" is not joined to the bytes behind it: "%250A" gives "%0A", not a line feed.
        i += 2;
    }
    return out;
}

// ---------------------------------------------------------------------------
// OVParamBase
// ---------------------------------------------------------------------------

struct OVParamBase::Impl
{
    std::string m_name; // without dashes; compared exactly
    std::string m_description; // shown in the help
    std::string m_latestSource; // "" (command line), "Environment", a file path or "User"
    bool m_multipleValues = false; // keeps several values from one source
    bool m_mandatory = false;
    bool m_hidden = false; // left out of the help
    std::vector<std::string> m_value; // in the order set; a given flag holds one empty value
};

// reset leaves the targets null, so a derived class has to bind its target after this constructor
// has run.
OVParamBase::OVParamBase(
    const std::string& name, const std::string& description, bool multipleValues, bool mandatory)
    : impl(std::make_unique<Impl>())
{
    reset();
    impl->m_name = name;
    impl->m_description = description;
    impl->m_multipleValues = multipleValues;
    impl->m_mandatory = mandatory;
}

// The copy writes to the same caller variables as the original, so these must outlive both. It
// takes a stamp of its own and so counts as changed later than the original.
OVParamBase::OVParamBase(const OVParamBase& other)
    : m_stringTarget(other.m_stringTarget)
    , m_listTarget(other.m_listTarget)
    , m_flagTarget(other.m_flagTarget)
    , impl(std::make_unique<Impl>(*other.impl))
{
    takeChangeStamp();
}

OVParamBase& OVParamBase::operator=(const OVParamBase& other)
{
    if (this == &other)
        return *this;
    m_stringTarget = other.m_stringTarget;
    m_listTarget = other.m_listTarget;
    m_flagTarget = other.m_flagTarget;
    *impl = *other.impl;
    takeChangeStamp();
    return *this;
}

// Defined here because the unique_ptr can only delete Impl where its members are known.
OVParamBase::~OVParamBase() = default;

void OVParamBase::reset()
{
    *impl = Impl();
    m_stringTarget = nullptr;
    m_listTarget = nullptr;
    m_flagTarget = nullptr;
    takeChangeStamp();
}

const std::string& OVParamBase::name() const
{
    return impl->m_name;
}
const std::string& OVParamBase::description() const
{
    return impl->m_description;
}
const std::string& OVParamBase::latestSource() const
{
    return impl->m_latestSource;
}
bool OVParamBase::multipleValues() const
{
    return impl->m_multipleValues;
}
bool OVParamBase::mandatory() const
{
    return impl->m_mandatory;
}
bool OVParamBase::hidden() const
{
    return impl->m_hidden;
}
void OVParamBase::setHidden(bool hidden)
{
    impl->m_hidden = hidden;
}
int OVParamBase::valueCount() const
{
    return static_cast<int>(impl->m_value.size());
}
const std::vector<std::string>& OVParamBase::values() const
{
    return impl->m_value;
}

const std::string& OVParamBase::valueAt(int index) const
{
    if (index < 0 || index >= valueCount())
        return emptyText();
    return impl->m_value[static_cast<std::size_t>(index)];
}

void OVParamBase::setValue(const std::string& value, const std::string& source)
{
    // A copy, because valueAt answers a reference into the list that clear may empty.
    const std::string oldFirst = valueAt(0);
    // A multi-valued parameter with "a" from the command line becomes "a", "b" when the command
    // line adds "b", but just "c" when "c" then comes from "User".
    if (source != impl->m_latestSource || !impl->m_multipleValues)
        impl->m_value.clear();
    impl->m_latestSource = source;
    impl->m_value.push_back(value);
    // The same single value set again takes no stamp. A second value from one source does, even
    // when the list ends up as it was before.
    if (impl->m_value.size() > 1 || value != oldFirst)
        takeChangeStamp();
}

int OVParamBase::setTaggedValue(const std::string& tag, const std::string& value)
{
    if (!impl->m_multipleValues)
        return raiseInternalError(OVErrC_ParamInvalid, OV_HERE,
            "Attempting to set tag %s, value %s on single value param %s.", tag.c_str(),
            value.c_str(), impl->m_name.c_str());
    const std::string entry = tag + "=" + value;
    bool matched = false;
    std::string entryTag;
    std::string valuePart;
    // The loop does not stop at the first match: duplicates of a tag are all rewritten, so they
    // cannot disagree with the first one, which taggedValue reads. An entry without "=" has the
    // empty tag and is left alone unless tag is empty.
    for (std::string& existing : impl->m_value) {
        splitEntry(existing, entryTag, valuePart);
        if (entryTag != tag)
            continue;
        matched = true;
        if (valuePart != value)
            takeChangeStamp();
        existing = entry;
    }
    if (!matched) {
        impl->m_value.push_back(entry);
        takeChangeStamp();
    }
    return OVErrC_ok;
}

std::string OVParamBase::taggedValue(const std::string& tag) const
{
    std::string entryTag;
    std::string valuePart;
    for (const std::string& existing : impl->m_value) {
        splitEntry(existing, entryTag, valuePart);
        if (entryTag == tag)
            return valuePart;
    }
    return std::string();
}

int OVParamBase::readEnvironment(const std::string& variable)
{
    const char* text = std::getenv(variable.c_str());
    // Null means the variable is not set; one that is set to an empty text still adds an empty
    // value.
    if (!text)
        return 0;
    impl->m_value.push_back(text);
    impl->m_latestSource = "Environment";
    takeChangeStamp();
    return m_changeStamp;
}

void OVParamBase::clearValues()
{
    impl->m_value.clear();
    impl->m_latestSource.clear();
}

void OVParamBase::updateTarget()
{
    // Without this check front would be called on an empty list, and a flag would turn true
    // without having been given.
    if (impl->m_value.empty())
        return;
    if (m_stringTarget)
        *m_stringTarget = impl->m_value.front();
    if (m_listTarget)
        *m_listTarget = impl->m_value;
    if (m_flagTarget)
        *m_flagTarget = true;
}

int OVParamBase::writeValues(std::ostream& os) const
{
    // A parameter without values writes no line, whereas a flag that was given writes its name and
    // "=" with nothing behind it.
    for (const std::string& value : impl->m_value)
        os << impl->m_name << '=' << escapeParamValue(value) << '\n';
    return OVErrC_ok;
}

bool OVParamBase::changedSince(int stamp) const
{
    // Strictly greater: a change stamped 7 is not newer than stamp 7, only than 6 or less.
    return m_changeStamp > stamp;
}

int OVParamBase::nextChangeStamp()
{
    // Counts before answering, so the first stamp is 1 and readEnvironment can use 0 for a
    // variable that is not set.
    return ++changeCounter;
}

void OVParamBase::takeChangeStamp()
{
    m_changeStamp = nextChangeStamp();
}

int OVParamBase::validate()
{
    return OVErrC_ok;
}

std::ostream& OVParamBase::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamBase", os, indent);
    OV_DUMP(d, impl->m_name);
    OV_DUMP(d, impl->m_description);
    OV_DUMP(d, impl->m_latestSource);
    OV_DUMP(d, impl->m_multipleValues);
    OV_DUMP(d, impl->m_mandatory);
    OV_DUMP(d, impl->m_hidden);
    d.addArray("impl->m_value", impl->m_value);
    return os;
}

// ---------------------------------------------------------------------------
// OVParamSet
// ---------------------------------------------------------------------------

struct OVParamSet::Impl
{
    std::vector<std::unique_ptr<OVParamBase>> m_param; // plain copies, in the order added
};

OVParamSet::OVParamSet()
    : impl(std::make_unique<Impl>())
{
}

OVParamSet::OVParamSet(const OVParamSet& other)
    : impl(std::make_unique<Impl>())
{
    *this = other;
}

OVParamSet& OVParamSet::operator=(const OVParamSet& other)
{
    // Self-assignment has to be caught before the clear below, which would destroy the source
    // list.
    if (this == &other)
        return *this;
    impl->m_param.clear();
    for (const auto& param : other.impl->m_param)
        impl->m_param.push_back(std::make_unique<OVParamBase>(*param));
    return *this;
}

OVParamSet::~OVParamSet() = default;

void OVParamSet::add(const OVParamBase& param)
{
    // The first parameter of a name stays, with its description and targets; a later one is
    // dropped without an error. That lets several command-line forms carry the same option.
    if (find(param.name()))
        return;
    // Only the plain parameter part is kept, whatever the argument's class.
    impl->m_param.push_back(std::make_unique<OVParamBase>(param));
}

// The set keeps ownership. The pointer survives later calls of add, because the list holds
// pointers, but not clear or an assignment to the set.
OVParamBase* OVParamSet::find(const std::string& name) const
{
    for (const auto& param : impl->m_param)
        if (param->name() == name)
            return param.get();
    return nullptr;
}

void OVParamSet::setValue(
    const std::string& name, const std::string& value, const std::string& source)
{
    if (OVParamBase* param = find(name))
        param->setValue(value, source);
}

int OVParamSet::count() const
{
    return static_cast<int>(impl->m_param.size());
}

OVParamBase* OVParamSet::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return impl->m_param[static_cast<std::size_t>(index)].get();
}

void OVParamSet::updateTargets()
{
    // Runs in list order, so where two parameters share a target, the later one that has a value
    // decides.
    for (const auto& param : impl->m_param)
        param->updateTarget();
}

void OVParamSet::clear()
{
    impl->m_param.clear();
}

std::ostream& OVParamSet::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamSet", os, indent);
    for (int i = 0; i < count(); ++i) {
        std::ostringstream text;
        impl->m_param[static_cast<std::size_t>(i)]->dump(text, 0);
        d.add("impl->m_param", text.str(), i);
    }
    return os;
}

} // namespace Omvari
