// The GUI-independent base of every window, dialog and page.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// Carries the window's help page and a one-sentence description of it (or
// of its current tab); both are empty until set.
class OVWindow
{
public:
    OVWindow();
    OVWindow(const OVWindow& other) = delete;
    OVWindow& operator=(const OVWindow& other) = delete;
    virtual ~OVWindow();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // manual: a page of the help index such as "treeview.html", or empty.
    void setHelp(const std::string& manual, const std::string& description);
    const std::string& getManual() const;
    const std::string& getDescription() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
