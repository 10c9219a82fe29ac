// The parameter file that the settings tests and fuzz target read and write.
#pragma once

#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovparamoption.h"

#include <string>

namespace OvTest {

// A file whose form declares "Editor", the multi-valued "Recent" and,
// through the system group, "System".
inline Omvari::OVParamFile makeParamFile(const std::string& path)
{
    using namespace Omvari;
    OVParamFile file(path, true);
    OVParamValueGroup form("", "", "");
    OVParamOptionGroup group("DB", "");
    group.addOption(OVParamOption("Editor", "", nullptr, false, ""));
    group.addOption(
        OVParamOption("Recent", "", OVParamOption::MultipleValues | OVParamOption::TakesValue, ""));
    form.addOptionGroup(group);
    file.addValueGroup(form);
    return file;
}

} // namespace OvTest
