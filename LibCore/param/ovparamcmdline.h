// Command-line forms, the command line that matches them, and its usage-error handler.
#pragma once

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamoption.h"

#include <vector>

namespace Omvari {

// One way of calling the program: the flag that selects it (empty for the
// form without one), its option groups and its positional values.
class OVParamValueGroup : public OVParamOption
{
public:
    OVParamValueGroup(
        const std::string& name, const std::string& description, const std::string& equivalent);
    OVParamValueGroup(const std::string& name, const std::string& description, bool* flagTarget,
        const std::string& equivalent);
    OVParamValueGroup(const OVParamValueGroup& other);
    ~OVParamValueGroup() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Refuses a form with more than one optional or multi-valued value.
    int validate() override;

    void addOptionGroup(const OVParamOptionGroup& group);
    void addValue(const OVParamBase& value);
    OVParamOption* findOption(const std::string& name) const;
    OVParamValue* findValue(const std::string& name) const;
    int optionGroupCount() const;
    int positionalCount() const;

    // Options of every group, then the values, then the form's own flag.
    void collectParams(OVParamSet& params) const;
    // Takes the options and values of this form out of arguments (the
    // chosen form's flag already removed); usage errors are user errors.
    int match(std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams);
    void printUsage(const std::string& programName, std::ostream& os) const;

private:
    int matchOptions(
        std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams);
    int matchValues(std::vector<std::string>& arguments, OVParamSet& params, OVParamSet& ownParams);
    int checkMandatoryOptions(const OVParamSet& params) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The forms of the command line, the global option groups every form gets
// (the hidden "SystemGroup" with the repeatable "System" option) and the
// parameters of all forms.
class OVParamCmdLine
{
public:
    OVParamCmdLine();
    OVParamCmdLine(const OVParamCmdLine& other);
    OVParamCmdLine& operator=(const OVParamCmdLine& other);
    virtual ~OVParamCmdLine();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual int validate();

    // Only the system group remains; the class-wide flags are kept.
    void reset();
    void addHelpForms();
    void addVersionForms();
    // Appends a copy of the form with the global groups after its own.
    void addValueGroup(const OVParamValueGroup& form);
    int formCount() const;

    void collectParams(OVParamSet& params);
    // The first option, else positional value, of that name over the forms.
    OVParamBase* findParam(const std::string& name) const;
    // Chooses a form by its flag (or the one without a flag) and matches the
    // rest; the arguments it uses are removed.
    int match(std::vector<std::string>& arguments, OVParamSet& params);
    int setSystemValue(
        const std::string& parameterName, const std::string& tag, const std::string& value);
    void printUsage(const std::string& programName, std::ostream& os) const;

    const OVParamSet& params() const { return m_params; }

    static bool showHelpPage() { return m_showHelpPage; }
    static bool showManPage() { return m_showManPage; }
    static bool showVersion() { return m_showVersion; }
    static bool showTag() { return m_showTag; }
    static bool showRelease() { return m_showRelease; }
    // Clears the class-wide flags; the program itself never does, tests do.
    static void clearShowFlags();

protected:
    OVParamSet m_params; // the parameters of all forms

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    // Bound as flag targets of the standard forms.
    static bool m_showHelpPage;
    static bool m_showManPage;
    static bool m_showVersion;
    static bool m_showTag;
    static bool m_showRelease;
};

// Completes each command-line usage error with the usage text and writes it
// to its stream; answers OVErrC_okHandled for those errors only.
class OVParamErrHandler : public OVErrHandler
{
public:
    OVParamErrHandler(const std::string& usage, std::ostream* stream, bool triggerImmediate,
        bool triggerDelayed, bool manageDeletion);
    ~OVParamErrHandler() override;

    void dump(std::ostream& out, int indent) const override;
    int handle(const OVErrDetails& details) override;

private:
    std::ostream* m_stream; // not owned; may be null
    std::string m_usage; // the help text of every visible form
};

} // namespace Omvari
