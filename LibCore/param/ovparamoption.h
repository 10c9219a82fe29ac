// Command-line options, positional values and named option groups.
#pragma once

#include "LibCore/param/ovparambase.h"

namespace Omvari {

class OVParamSet;

// Column in which option and value names of the help end, and the gap after it.
constexpr int OVParamHelpWidth = 25;
constexpr const char* OVParamHelpSeparator = "  ";

// A named option: a flag, whose presence is its value, or an option that
// takes the next argument as its value.  One-character names are written
// with one dash, longer ones with two.
class OVParamOption : public OVParamBase
{
public:
    // What an option is; the kinds combine with |.
    enum OptionKind : unsigned {
        Flag = 0,
        MultipleValues = 1, // may be given more than once
        TakesValue = 2, // takes the next argument as its value
        Mandatory = 4, // must be given
    };

    // kind: OptionKind values or'd together.
    OVParamOption(const std::string& name, const std::string& description, unsigned kind,
        const std::string& equivalent);
    // A single-valued option taking a value, bound to the caller's text.
    OVParamOption(const std::string& name, const std::string& description,
        std::string* stringTarget, bool mandatory, const std::string& equivalent);
    // A flag bound to the caller's bool.
    OVParamOption(const std::string& name, const std::string& description, bool* flagTarget,
        const std::string& equivalent);
    OVParamOption(const OVParamOption& other);
    OVParamOption& operator=(const OVParamOption& other);
    ~OVParamOption() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int validate() override;

    bool setsOptionValue() const { return m_setOptionValue; }
    const std::string& equivalent() const { return m_equivalent; }

    // The option name an argument stands for, or the empty text when the
    // argument is a positional value (negative numbers included).
    static std::string nameFromArgument(const std::string& argument);
    // Exact, case-sensitive match of "-name"/"--name" or the equivalent.
    bool matchesArgument(const std::string& argument) const;
    // "-h|--help", "--user ARG"; empty for an empty name.
    std::string usageFragment(bool trailingBlank) const;
    // The help line: the fragment right-aligned to column width.
    std::string usageLine(const std::string& prefix, int width, const std::string& separator) const;

private:
    bool m_setOptionValue = false; // takes the next argument as its value
    std::string m_equivalent; // second accepted name of a form's flag
};

// A positional value of a command-line form.
class OVParamValue : public OVParamBase
{
public:
    OVParamValue(const std::string& name, const std::string& description, std::string* stringTarget,
        bool mandatory);
    // The plain parameter part of any parameter, its flags included.
    explicit OVParamValue(const OVParamBase& other);
    OVParamValue(const OVParamValue& other);
    ~OVParamValue() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int validate() override;

    // "name", "[name]", "name..." or "[name...]".
    std::string usageFragment() const;
    std::string usageLine(const std::string& prefix, int width, const std::string& separator) const;
};

// A named group of options with its own block in the help.
class OVParamOptionGroup : public OVParamBase
{
public:
    OVParamOptionGroup(const std::string& name, const std::string& description);
    OVParamOptionGroup(const OVParamOptionGroup& other);
    ~OVParamOptionGroup() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int validate() override;

    // Appends a copy; later changes to option do not reach the group.
    void addOption(const OVParamOption& option);
    int optionCount() const;
    // index must lie in 0..optionCount()-1.
    OVParamOption* optionAt(int index) const;
    // First option with exactly that name (equivalents are not looked at).
    OVParamOption* findOption(const std::string& name) const;
    void collectParams(OVParamSet& params) const;
    void printUsage(std::ostream& os) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
