// OVMarkupSettings: the process-wide named styles of markup elements.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVMarkupElement;

// Holds the named base styles and page styles.  On first use each list gets
// one blank style named "SystemDefault", which becomes the current one; new
// elements built with style copy the current base style.
class OVMarkupSettings : public OVSingleton<OVMarkupSettings>
{
public:
    OVMarkupSettings();
    ~OVMarkupSettings() override;

    // Empties both lists and installs the blank "SystemDefault" styles.
    void initialise();
    // Copies the current base style into the element, when one is set.
    void applyBaseStyle(OVMarkupElement& element) const;

    std::ostream& dump(std::ostream& os, int indent) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
