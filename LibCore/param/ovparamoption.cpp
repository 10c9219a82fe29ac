// Options, positional values and option groups: argument names and help lines.
#include "LibCore/param/ovparamoption.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <cctype>
#include <ostream>

namespace Omvari {

namespace {
// "-x" for one-character names, "--name" for longer ones.
std::string dashed(const std::string& name)
{
    // An empty name would come out as a bare "--", so the callers test for empty names before they
    // get here.
    return (name.size() == 1 ? "-" : "--") + name;
}

// prefix, blanks up to the room left, then text: text ends in column width.
std::string rightAligned(const std::string& prefix, int width, const std::string& text)
{
    // The sizes are cast to int so that the difference can go negative: a text too long for the
    // column gets no blanks and runs past it, uncut. With a prefix of 3, width 25 and "--help|-h"
    // (9 characters), 13 blanks are put between.
    const int blanks = width - static_cast<int>(text.size()) - static_cast<int>(prefix.size());
    return prefix + std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0u, ' ') + text;
}
} // namespace

// ---------------------------------------------------------------------------
// OVParamOption
// ---------------------------------------------------------------------------

OVParamOption::OVParamOption(const std::string& name, const std::string& description, unsigned kind,
    const std::string& equivalent)
    : OVParamBase(name, description, kind & MultipleValues, kind & Mandatory)
    , m_setOptionValue(kind & TakesValue)
    , m_equivalent(equivalent)
{
}

OVParamOption::OVParamOption(const std::string& name, const std::string& description,
    std::string* stringTarget, bool mandatory, const std::string& equivalent)
    : OVParamOption(name, description, mandatory ? TakesValue | Mandatory : TakesValue, equivalent)
{
    // Set in the body because a delegating constructor can have no other initializers. Only the
    // pointer is kept, so the caller's string has to outlive its use through this option.
    m_stringTarget = stringTarget;
}

OVParamOption::OVParamOption(const std::string& name, const std::string& description,
    bool* flagTarget, const std::string& equivalent)
    : OVParamOption(name, description, Flag, equivalent)
{
    m_flagTarget = flagTarget;
}

OVParamOption::OVParamOption(const OVParamOption& other) = default;
OVParamOption& OVParamOption::operator=(const OVParamOption& other) = default;
OVParamOption::~OVParamOption() = default;

// Examples: "--user" gives "user", "-h" gives "h", while "-5", "-" and "file" give the empty text.
std::string OVParamOption::nameFromArgument(const std::string& argument)
{
    // "--x" comes back with its dashes, so it does not pass for the option x, which is written
    // "-x". A bare "--" leaves nothing after the dashes and so reads as a positional value.
    if (argument.size() >= 2 && argument[0] == '-' && argument[1] == '-')
        return argument.size() == 3 ? argument : argument.substr(2);
    if (argument.empty() || argument[0] != '-' || argument.size() == 1)
        return std::string();
    // Only the character after the dash is tested, so "-3abc" counts as a value too. The cast is
    // needed because isdigit is undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(argument[1])))
        return std::string();
    // A longer name behind a single dash keeps that dash: "-help" stays "-help" and is not taken
    // for "--help".
    return argument.size() == 2 ? argument.substr(1) : argument;
}

bool OVParamOption::matchesArgument(const std::string& argument) const
{
    // Without this test an option with no name would match a bare "--"; the equivalent is guarded
    // the same way below.
    if (name().empty())
        return false;
    if (argument == dashed(name()))
        return true;
    return !m_equivalent.empty() && argument == dashed(m_equivalent);
}

// With name "user", equivalent "u", a value to take and trailingBlank set, this gives "--user|-u
// ARG " with the blank at the end.
std::string OVParamOption::usageFragment(bool trailingBlank) const
{
    if (name().empty())
        return std::string();
    std::string text = dashed(name());
    if (!m_equivalent.empty())
        text += "|" + dashed(m_equivalent);
    if (m_setOptionValue)
        text += " ARG";
    if (trailingBlank)
        text += " ";
    return text;
}

std::string OVParamOption::usageLine(
    const std::string& prefix, int width, const std::string& separator) const
{
    std::string line
        = rightAligned(prefix, width, usageFragment(false)) + separator + description();
    // A mandatory flag gets no mark here; only options that take a value do.
    if (mandatory() && m_setOptionValue)
        line += " (required)";
    return line;
}

int OVParamOption::validate()
{
    return OVParamBase::validate();
}

std::ostream& OVParamOption::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamOption", os, indent);
    OV_DUMP(d, m_setOptionValue);
    OV_DUMP(d, m_equivalent);
    d.base<OVParamBase>(*this);
    return os;
}

// ---------------------------------------------------------------------------
// OVParamValue
// ---------------------------------------------------------------------------

OVParamValue::OVParamValue(const std::string& name, const std::string& description,
    std::string* stringTarget, bool mandatory)
    : OVParamBase(name, description, false, mandatory)
{
    m_stringTarget = stringTarget;
}

// Copies just the base part: when other is an option, its equivalent and its takes-a-value setting
// are dropped.
OVParamValue::OVParamValue(const OVParamBase& other)
    : OVParamBase(other)
{
}

OVParamValue::OVParamValue(const OVParamValue& other) = default;
OVParamValue::~OVParamValue() = default;

// A repeatable "file" that is not mandatory gives "[file...]"; the dots go inside the brackets.
std::string OVParamValue::usageFragment() const
{
    std::string text = name();
    if (multipleValues())
        text += "...";
    return mandatory() ? text : "[" + text + "]";
}

std::string OVParamValue::usageLine(
    const std::string& prefix, int width, const std::string& separator) const
{
    // Shows the bare name, without the brackets and dots that usageFragment adds.
    return rightAligned(prefix, width, name()) + separator + description();
}

int OVParamValue::validate()
{
    return OVParamBase::validate();
}

std::ostream& OVParamValue::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamValue", os, indent);
    d.base<OVParamBase>(*this);
    return os;
}

// ---------------------------------------------------------------------------
// OVParamOptionGroup
// ---------------------------------------------------------------------------

struct OVParamOptionGroup::Impl
{
    // Each option has its own allocation, so pointers handed out by optionAt and findOption stay
    // valid when a later addOption makes the vector grow.
    std::vector<std::unique_ptr<OVParamOption>> m_options; // in the order added
};

OVParamOptionGroup::OVParamOptionGroup(const std::string& name, const std::string& description)
    : OVParamBase(name, description, false, false)
    , impl(std::make_unique<Impl>())
{
}

// A deep copy: each option is cloned through addOption, so the two groups share no option objects.
// The new Impl must exist before the loop runs.
OVParamOptionGroup::OVParamOptionGroup(const OVParamOptionGroup& other)
    : OVParamBase(other)
    , impl(std::make_unique<Impl>())
{
    for (const auto& option : other.impl->m_options)
        addOption(*option);
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
OVParamOptionGroup::~OVParamOptionGroup() = default;

void OVParamOptionGroup::addOption(const OVParamOption& option)
{
    // Copies as a plain OVParamOption, so whatever a derived class adds is lost. Names are not
    // compared, and duplicates are kept.
    impl->m_options.push_back(std::make_unique<OVParamOption>(option));
}

int OVParamOptionGroup::optionCount() const
{
    return static_cast<int>(impl->m_options.size());
}

OVParamOption* OVParamOptionGroup::optionAt(int index) const
{
    // No range check: a negative index turns into a huge one. The group keeps ownership of the
    // option returned.
    return impl->m_options[static_cast<std::size_t>(index)].get();
}

// Expects the name without dashes, as nameFromArgument gives it for "--user" or "-h". Of two
// options with the same name, only the one added first can be found; null means none.
OVParamOption* OVParamOptionGroup::findOption(const std::string& name) const
{
    for (const auto& option : impl->m_options)
        if (option->name() == name)
            return option.get();
    return nullptr;
}

void OVParamOptionGroup::collectParams(OVParamSet& params) const
{
    // Hidden options are passed on as well; hiding affects only printUsage.
    for (const auto& option : impl->m_options)
        params.add(*option);
}

void OVParamOptionGroup::printUsage(std::ostream& os) const
{
    // The heading is written even if every option turns out to be hidden.
    os << "  " << name() << " options:\n\n";
    for (const auto& option : impl->m_options)
        if (!option->hidden())
            os << option->usageLine("   ", OVParamHelpWidth, OVParamHelpSeparator) << '\n';
    os << '\n';
}

int OVParamOptionGroup::validate()
{
    // The group's own part is checked first, then the options in the order added.
    OV_CHECK(OVParamBase::validate());
    for (const auto& option : impl->m_options)
        OV_CHECK(option->validate());
    return OVErrC_ok;
}

std::ostream& OVParamOptionGroup::dump(std::ostream& os, int indent) const
{
    const std::string pad = OVDump::indentText(indent);
    // The headings are written by hand so that each option and the base part can dump themselves
    // one level deeper.
    os << pad << "OVParamOptionGroup\n" << pad << " Options\n";
    for (const auto& option : impl->m_options)
        option->dump(os, indent + 1);
    os << pad << " Base Class\n";
    return OVParamBase::dump(os, indent + 1);
}

} // namespace Omvari
