// Matching an argument vector against the command-line forms; the help page.
#include "LibCore/param/ovparamcmdline.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/param/ovparamcodes.h"

#include <ostream>
#include <sstream>

namespace Omvari {

// ---------------------------------------------------------------------------
// OVParamValueGroup
// ---------------------------------------------------------------------------

struct OVParamValueGroup::Impl
{
    std::vector<std::unique_ptr<OVParamValue>> m_values; // in declaration order
    std::vector<std::unique_ptr<OVParamOptionGroup>> m_optionGroups; // global groups last
};

// An empty name makes this the un-flagged form, which OVParamCmdLine::match falls back to when no
// argument is a form's flag.
OVParamValueGroup::OVParamValueGroup(
    const std::string& name, const std::string& description, const std::string& equivalent)
    : OVParamOption(name, description, Flag, equivalent)
    , impl(std::make_unique<Impl>())
{
}

// flagTarget is kept as a pointer that copies share, so the variable must outlive the form and the
// sets its parameters were collected into. updateTarget sets it true once the form has been
// chosen.
OVParamValueGroup::OVParamValueGroup(const std::string& name, const std::string& description,
    bool* flagTarget, const std::string& equivalent)
    : OVParamOption(name, description, flagTarget, equivalent)
    , impl(std::make_unique<Impl>())
{
}

OVParamValueGroup::OVParamValueGroup(const OVParamValueGroup& other)
    : OVParamOption(other)
    , impl(std::make_unique<Impl>())
{
    for (const auto& value : other.impl->m_values)
        addValue(*value);
    for (const auto& group : other.impl->m_optionGroups)
        addOptionGroup(*group);
}

OVParamValueGroup::~OVParamValueGroup() = default;

void OVParamValueGroup::addOptionGroup(const OVParamOptionGroup& group)
{
    impl->m_optionGroups.push_back(std::make_unique<OVParamOptionGroup>(group));
}

void OVParamValueGroup::addValue(const OVParamBase& value)
{
    impl->m_values.push_back(std::make_unique<OVParamValue>(value));
}

// The first group that knows the name wins. A form's own groups come before the global ones, so on
// equal names the form's own option is found.
OVParamOption* OVParamValueGroup::findOption(const std::string& name) const
{
    for (const auto& group : impl->m_optionGroups)
        if (OVParamOption* option = group->findOption(name))
            return option;
    return nullptr;
}

OVParamValue* OVParamValueGroup::findValue(const std::string& name) const
{
    for (const auto& value : impl->m_values)
        if (value->name() == name)
            return value.get();
    return nullptr;
}

int OVParamValueGroup::optionGroupCount() const
{
    return static_cast<int>(impl->m_optionGroups.size());
}

int OVParamValueGroup::positionalCount() const
{
    return static_cast<int>(impl->m_values.size());
}

// The set takes plain copies that share the targets, so updateTargets on the set reaches the
// caller's variables without going back to the form.
void OVParamValueGroup::collectParams(OVParamSet& params) const
{
    for (const auto& group : impl->m_optionGroups)
        group->collectParams(params);
    for (const auto& value : impl->m_values)
        params.add(*value);
    // The form is a parameter itself: OVParamCmdLine::match gives it an empty value to mark it as
    // chosen.
    params.add(*this);
}

int OVParamValueGroup::match(
    std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams)
{
    // Options go first because each takes itself, and its value if it has one, out of arguments;
    // what is left can then be counted as positional values. matchValues takes these from the
    // front, so anything still there afterwards is surplus.
    OV_CHECK(matchOptions(arguments, params, ownParams));
    OV_CHECK(matchValues(arguments, params, ownParams));
    if (!arguments.empty())
        return raiseUserError(OVErrC_ParamInvalid, OV_HERE,
            "Too many parameters (starting from %s).", arguments[0].c_str());
    // params is checked here, not ownParams, so a value that params already held from an earlier
    // source satisfies a mandatory option too.
    OV_CHECK(checkMandatoryOptions(params));
    return OVErrC_ok;
}

int OVParamValueGroup::matchOptions(
    std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams)
{
    // The scan runs backwards so that the argument after a valued option has
    // been judged first: when it has the form of an option it never serves
    // as a value.  The values found are then applied in command-line order,
    // so a repeated option keeps its occurrences in the order typed and a
    // single-valued one ends with the last.
    std::vector<std::pair<std::string, std::string>> found;
    // For an option typed with 1 and later with 2, found holds 2, 1; walking it in reverse sets 1,
    // then 2. The empty source stands for the command line, so the first value set here drops
    // those the option had from a file or the environment.
    auto apply = [&]() {
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            params.setValue(it->first, it->second, std::string());
            ownParams.setValue(it->first, it->second, std::string());
        }
    };
    // A signed index lets the loop end below 0. Erasing at i or behind it leaves the arguments
    // still to be visited in place.
    for (int i = static_cast<int>(arguments.size()) - 1; i >= 0; --i) {
        const std::string& argument = arguments[static_cast<std::size_t>(i)];
        const std::string name = OVParamOption::nameFromArgument(argument);
        if (name.empty())
            continue;
        const OVParamOption* option = findOption(name);
        if (!option) {
            // The options to the right of the bad one are still applied; those to its left have
            // not been looked at.
            apply();
            return raiseUserError(
                OVErrC_ParamInvalid, OV_HERE, "Invalid option %s", argument.c_str());
        }
        std::string value;
        if (option->setsOptionValue()) {
            // True for a valued option at the end, and also when all that followed it has been
            // taken out as options and their values.
            if (i + 1 >= static_cast<int>(arguments.size())) {
                apply();
                return raiseUserError(
                    OVErrC_ParamInvalid, OV_HERE, "Option %s requires a value", argument.c_str());
            }
            value = arguments[static_cast<std::size_t>(i + 1)];
            // The value goes before the option: this leaves index i and the reference argument
            // valid, whereas erasing the option first would shift the value down to i.
            arguments.erase(arguments.begin() + i + 1);
        }
        found.emplace_back(name, value);
        arguments.erase(arguments.begin() + i);
    }
    apply();
    return OVErrC_ok;
}

int OVParamValueGroup::matchValues(
    std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams)
{
    // Example: a form with a mandatory value and then a mandatory multi-valued one, given 4
    // arguments. mandatoryCount is 2 and extra is 2, so the first takes 1 and the second 2 + 1 =
    // 3.
    int mandatoryCount = 0;
    for (const auto& value : impl->m_values)
        mandatoryCount += value->mandatory() ? 1 : 0;
    // Clamped at 0 when there are fewer arguments than mandatory values; the loop below then runs
    // out of arguments and names the value that is missing.
    const int extra = std::max(0, static_cast<int>(arguments.size()) - mandatoryCount);
    for (const auto& value : impl->m_values) {
        int take = 0;
        // A mandatory value has one argument set aside in mandatoryCount, so a multi-valued one
        // adds extra to it. An optional value lives on extra alone and may get nothing; a single
        // one takes 1 even when extra is larger, and match reports the rest as too many.
        if (value->mandatory())
            take = value->multipleValues() ? extra + 1 : 1;
        else
            take = value->multipleValues() ? extra : (extra > 0 ? 1 : 0);
        for (int n = 0; n < take; ++n) {
            if (arguments.empty())
                return raiseUserError(OVErrC_ParamInvalid, OV_HERE,
                    "Too few parameters (missing %s).", value->name().c_str());
            params.setValue(value->name(), arguments.front(), std::string());
            ownParams.setValue(value->name(), arguments.front(), std::string());
            arguments.erase(arguments.begin());
        }
    }
    return OVErrC_ok;
}

int OVParamValueGroup::checkMandatoryOptions(const OVParamSet& params) const
{
    for (const auto& group : impl->m_optionGroups) {
        for (int i = 0; i < group->optionCount(); ++i) {
            const OVParamOption* option = group->optionAt(i);
            if (!option->mandatory() || !option->setsOptionValue())
                continue;
            const OVParamBase* param = params.find(option->name());
            if (param && param->valueCount() == 0)
                return raiseUserError(OVErrC_ParamInvalid, OV_HERE,
                    "The %s option must have a value supplied", option->name().c_str());
        }
    }
    return OVErrC_ok;
}

void OVParamValueGroup::printUsage(const std::string& programName, std::ostream& os) const
{
    os << programName << ' ' << usageFragment(true);
    for (const auto& group : impl->m_optionGroups)
        if (!group->hidden())
            os << '(' << group->name() << " options) ";
    for (const auto& value : impl->m_values)
        if (!value->hidden())
            os << value->usageFragment() << ' ';
    os << "\n\n    " << description() << "\n\n";
    for (const auto& value : impl->m_values)
        os << value->usageLine("    ", OVParamHelpWidth, OVParamHelpSeparator) << '\n';
    if (!impl->m_values.empty())
        os << '\n';
    for (const auto& group : impl->m_optionGroups)
        if (!group->hidden())
            group->printUsage(os);
}

int OVParamValueGroup::validate()
{
    OV_CHECK(OVParamOption::validate());
    for (const auto& group : impl->m_optionGroups)
        OV_CHECK(group->validate());
    // matchValues offers the whole of extra to each value that can take a varying number, so there
    // may be one at most. With two optional values and one argument, extra is 1 for both: the
    // first takes the argument and the second fails with "Too few parameters".
    int optional = 0;
    for (const auto& value : impl->m_values) {
        OV_CHECK(value->validate());
        optional += (!value->mandatory() || value->multipleValues()) ? 1 : 0;
    }
    if (optional > 1)
        return raiseInternalError(
            OVErrC_ParamAmbiguous, OV_HERE, "Greater than 1 optional values.");
    return OVErrC_ok;
}

std::ostream& OVParamValueGroup::dump(std::ostream& os, int indent) const
{
    const std::string pad = OVDump::indentText(indent);
    os << pad << "OVParamValueGroup\n" << pad << " Values\n";
    for (const auto& value : impl->m_values)
        value->dump(os, indent + 1);
    os << pad << " OptionGroups\n";
    for (const auto& group : impl->m_optionGroups)
        group->dump(os, indent + 1);
    os << pad << " Base Class\n";
    return OVParamOption::dump(os, indent + 1);
}

// ---------------------------------------------------------------------------
// OVParamCmdLine
// ---------------------------------------------------------------------------

bool OVParamCmdLine::m_showHelpPage = false;
// The show flags are static because addHelpForms and addVersionForms bind their addresses as
// targets, which copies of the command line share. updateTarget can only turn them on;
// clearShowFlags turns them off again.
bool OVParamCmdLine::m_showManPage = false;
bool OVParamCmdLine::m_showVersion = false;
bool OVParamCmdLine::m_showTag = false;
bool OVParamCmdLine::m_showRelease = false;

struct OVParamCmdLine::Impl
{
    std::vector<std::unique_ptr<OVParamValueGroup>> m_valueGroup; // the forms, in declaration order
    std::vector<std::unique_ptr<OVParamOptionGroup>> m_optionGroup; // given to every form
};

OVParamCmdLine::OVParamCmdLine()
    : impl(std::make_unique<Impl>())
{
    reset();
}

OVParamCmdLine::OVParamCmdLine(const OVParamCmdLine& other)
    : impl(std::make_unique<Impl>())
{
    *this = other;
}

OVParamCmdLine& OVParamCmdLine::operator=(const OVParamCmdLine& other)
{
    if (this == &other)
        return *this;
    impl->m_valueGroup.clear();
    impl->m_optionGroup.clear();
    // The forms are copied as they are and not through addValueGroup, which would give each one
    // the global option groups a second time.
    for (const auto& form : other.impl->m_valueGroup)
        impl->m_valueGroup.push_back(std::make_unique<OVParamValueGroup>(*form));
    for (const auto& group : other.impl->m_optionGroup)
        impl->m_optionGroup.push_back(std::make_unique<OVParamOptionGroup>(*group));
    m_params = other.m_params;
    return *this;
}

OVParamCmdLine::~OVParamCmdLine() = default;

// Forms get the system group from the list filled here, so reset has to come before addValueGroup.
// The show flags stay as they are; clearShowFlags is separate.
void OVParamCmdLine::reset()
{
    impl->m_valueGroup.clear();
    impl->m_optionGroup.clear();
    m_params.clear();
    OVParamOptionGroup systemGroup("SystemGroup", "System Values");
    systemGroup.setHidden(true);
    // Multi-valued, because each occurrence carries one "tag=value" entry and setTaggedValue
    // refuses a single-valued parameter.
    OVParamOption system(OVParamSystemName, "System options",
        OVParamOption::MultipleValues | OVParamOption::TakesValue, std::string());
    system.setHidden(true);
    systemGroup.addOption(system);
    impl->m_optionGroup.push_back(std::make_unique<OVParamOptionGroup>(systemGroup));
}

void OVParamCmdLine::clearShowFlags()
{
    m_showHelpPage = m_showManPage = m_showVersion = m_showTag = m_showRelease = false;
}

void OVParamCmdLine::addHelpForms()
{
    addValueGroup(OVParamValueGroup(
        OVParamHelpName, "Display this help page.", &m_showHelpPage, OVParamHelpEquivalent));
    addValueGroup(OVParamValueGroup(OVParamManName,
        "Output the program options in man-page format.", &m_showManPage, std::string()));
}

void OVParamCmdLine::addVersionForms()
{
    addValueGroup(OVParamValueGroup(OVParamVersionName, "Output the program version information.",
        &m_showVersion, OVParamVersionEquivalent));
    OVParamValueGroup tag(
        OVParamTagName, "Show the executable tag version.", &m_showTag, std::string());
    // Hidden forms are left out of printUsage, but match does not look at the mark, so the flag
    // still works when typed.
    tag.setHidden(true);
    addValueGroup(tag);
    OVParamValueGroup release(
        OVParamReleaseName, "Show the executable release version.", &m_showRelease, std::string());
    release.setHidden(true);
    addValueGroup(release);
}

void OVParamCmdLine::addValueGroup(const OVParamValueGroup& form)
{
    auto copy = std::make_unique<OVParamValueGroup>(form);
    // The form gets its own copy of the groups known at this moment, behind the groups it came
    // with; a group that joins the list afterwards does not reach it.
    for (const auto& group : impl->m_optionGroup)
        copy->addOptionGroup(*group);
    impl->m_valueGroup.push_back(std::move(copy));
}

int OVParamCmdLine::formCount() const
{
    return static_cast<int>(impl->m_valueGroup.size());
}

// Has to run before match and setSystemValue: OVParamSet::setValue ignores a name the set does not
// hold, and setSystemValue answers with a warning when m_params lacks the parameter.
void OVParamCmdLine::collectParams(OVParamSet& params)
{
    for (const auto& form : impl->m_valueGroup) {
        form->collectParams(params);
        form->collectParams(m_params);
    }
}

// Searches form by form, options before positional values, and answers the object inside the first
// form that has the name, not its copy in m_params.
OVParamBase* OVParamCmdLine::findParam(const std::string& name) const
{
    for (const auto& form : impl->m_valueGroup) {
        if (OVParamOption* option = form->findOption(name))
            return option;
        if (OVParamValue* value = form->findValue(name))
            return value;
    }
    return nullptr;
}

int OVParamCmdLine::match(std::vector<std::string>& arguments, OVParamSet& params)
{
    OVParamValueGroup* chosen = nullptr;
    // The first argument that is any form's flag decides; among the forms
    // the first declared wins.  Only that argument is taken out.
    for (std::size_t a = 0; a < arguments.size() && !chosen; ++a) {
        for (const auto& form : impl->m_valueGroup) {
            if (form->matchesArgument(arguments[a])) {
                chosen = form.get();
                arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(a));
                break;
            }
        }
    }
    // No form's flag was typed, so the un-flagged form takes the arguments.
    for (auto it = impl->m_valueGroup.begin(); !chosen && it != impl->m_valueGroup.end(); ++it)
        if ((*it)->name().empty())
            chosen = it->get();
    if (!chosen) {
        std::string text = "Invalid commandline - Please specify one of:\n";
        for (const auto& form : impl->m_valueGroup)
            text += "    " + form->usageFragment(false) + "\n";
        return raiseUserError(OVErrC_ParamInvalid, OV_HERE, "%s", text.c_str());
    }
    // One empty value marks the form as given, so updateTarget can later set its bool. This comes
    // before the form's own matching and so holds even when that fails.
    params.setValue(chosen->name(), std::string(), std::string());
    m_params.setValue(chosen->name(), std::string(), std::string());
    OV_CHECK(chosen->match(arguments, params, m_params));
    return OVErrC_ok;
}

int OVParamCmdLine::setSystemValue(
    const std::string& parameterName, const std::string& tag, const std::string& value)
{
    OVParamBase* option = findParam(parameterName);
    OVParamBase* own = m_params.find(parameterName);
    if (!option || !own)
        return raiseWarning(OVErrC_ParamMissing, OV_HERE, "Could not get the system parameters.");
    option->setTaggedValue(tag, value);
    own->setTaggedValue(tag, value);
    return OVErrC_ok;
}

void OVParamCmdLine::printUsage(const std::string& programName, std::ostream& os) const
{
    for (const auto& form : impl->m_valueGroup)
        if (!form->hidden())
            form->printUsage(programName, os);
}

int OVParamCmdLine::validate()
{
    int unflagged = 0;
    for (const auto& form : impl->m_valueGroup) {
        OV_CHECK(form->validate());
        unflagged += form->name().empty() ? 1 : 0;
    }
    for (const auto& group : impl->m_optionGroup)
        OV_CHECK(group->validate());
    // The fallback in match stops at the first un-flagged form, so it would never choose a second.
    if (unflagged > 1)
        return raiseInternalError(
            OVErrC_ParamAmbiguous, OV_HERE, "Greater than 1 un-flagged value group");
    return OVErrC_ok;
}

std::ostream& OVParamCmdLine::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamCmdLine", os, indent);
    d.addObject("m_params", m_params);
    OV_DUMP(d, m_showHelpPage);
    OV_DUMP(d, m_showManPage);
    OV_DUMP(d, m_showVersion);
    for (std::size_t i = 0; i < impl->m_valueGroup.size(); ++i) {
        std::ostringstream text;
        impl->m_valueGroup[i]->dump(text, 0);
        d.add("impl->m_valueGroup", text.str(), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < impl->m_optionGroup.size(); ++i) {
        std::ostringstream text;
        impl->m_optionGroup[i]->dump(text, 0);
        d.add("impl->m_optionGroup", text.str(), static_cast<int>(i));
    }
    return os;
}

// ---------------------------------------------------------------------------
// OVParamErrHandler
// ---------------------------------------------------------------------------

OVParamErrHandler::OVParamErrHandler(const std::string& usage, std::ostream* stream,
    bool triggerImmediate, bool triggerDelayed, bool manageDeletion)
    : OVErrHandler(triggerImmediate, triggerDelayed, manageDeletion)
    , m_stream(stream)
    , m_usage(usage)
{
}

OVParamErrHandler::~OVParamErrHandler() = default;

int OVParamErrHandler::handle(const OVErrDetails& details)
{
    // Other errors keep the status they came with, so just a wrong command line gets the usage
    // text.
    if (details.severity() != 1 || details.code() != OVErrC_ParamInvalid)
        return details.status();
    // The complete text is built first, because setPendingErrorMessage replaces the message it
    // starts from. It goes in through "%s", since an argument quoted in the message may contain
    // "%".
    const std::string text = pendingErrorMessage() + "\n\n" + m_usage;
    setPendingErrorMessage("%s", text.c_str());
    // Without a stream the usage text still reaches the pending message. The flush puts it out
    // even if the program ends right after.
    if (m_stream)
        *m_stream << "Error: " << text << std::flush;
    return OVErrC_okHandled;
}

void OVParamErrHandler::dump(std::ostream& out, int indent) const
{
    const std::string pad = OVDump::indentText(indent);
    out << pad << "OVParamErrHandler\n"
        << pad << " Usage: " << m_usage << '\n'
        << pad << " Base Class\n";
    OVErrHandler::dump(out, indent + 1);
}

} // namespace Omvari
