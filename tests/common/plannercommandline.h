// The command-line forms of the matching tests and fuzz target, like the planner's own.
#pragma once

#include "LibCore/param/ovparamcmdline.h"

#include <vector>

namespace OvTest {

// The help and version forms, and the form with the option group "DB" (the
// user, the schema check and any further options given) and the optional
// positional plan file.
inline Omvari::OVParamCmdLine plannerCommandLine(
    const std::vector<Omvari::OVParamOption>& moreOptions = {})
{
    using namespace Omvari;
    OVParamCmdLine commandLine;
    commandLine.addHelpForms();
    commandLine.addVersionForms();
    OVParamValueGroup form("", "Specify the diary to load", "");
    OVParamOptionGroup db("DB", "Options for standard database mode.");
    db.addOption(OVParamOption("user", "User name to start with", nullptr, false, ""));
    db.addOption(OVParamOption("compile", "Compile the schemas", nullptr, ""));
    for (const OVParamOption& option : moreOptions)
        db.addOption(option);
    form.addOptionGroup(db);
    form.addValue(OVParamValue("diary", "Name of the diary file.", nullptr, false));
    commandLine.addValueGroup(form);
    return commandLine;
}

} // namespace OvTest
