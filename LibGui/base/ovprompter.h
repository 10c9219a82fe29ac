// How code without widgets asks the user a question.
#pragma once

#include <iosfwd>
#include <string>

namespace Omvari {

// Every modal question of GUI-free code goes through a prompter.  The base
// asks nobody and answers NoChoice, so code run without a user interface
// goes on as if nothing was chosen; the application shell installs one that
// shows a message box, and tests install one that answers for the user.
class OVPrompter
{
public:
    // Button kinds, and the answers: the kind of the button pressed, or
    // NoChoice.  A button place given any other kind shows no button.
    enum Button { Yes = 0, No = 1, Ok = 2, Cancel = 3, NoChoice = 4 };

    OVPrompter() = default;
    virtual ~OVPrompter();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Shows the question with up to three buttons, in the order given, and
    // waits for the answer.  A yes/no question passes Yes, No, NoChoice.
    virtual int prompt(
        const std::string& title, const std::string& text, int first, int second, int third);
};

} // namespace Omvari
