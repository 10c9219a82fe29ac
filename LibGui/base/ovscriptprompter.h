// OVScriptPrompter: the text and choice questions that scripts ask the user.
#pragma once

#include "LibGui/base/ovprompter.h"

#include <string>
#include <vector>

namespace Omvari {

// The application shell installs one that shows input dialogs (titled with
// the script's name, modal, without a parent); tests install one that
// answers.  The base asks nobody and answers as a cancelled dialog does: an
// empty text, or the item that was current.
class OVScriptPrompter : public OVPrompter
{
public:
    OVScriptPrompter() = default;
    ~OVScriptPrompter() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // A line of text, initially text.
    virtual std::string promptText(
        const std::string& title, const std::string& label, const std::string& text);
    // One of items (current is a valid index, or 0 for no items); with
    // editable the user may type another text.
    virtual std::string promptChoice(const std::string& title, const std::string& label,
        const std::vector<std::string>& items, int current, bool editable);

    // The prompter scripts ask through: the installed one, else the base.
    static OVScriptPrompter& current();
    // Not owned; null goes back to the base.  Installed once at start-up.
    static void install(OVScriptPrompter* prompter);
};

} // namespace Omvari
