// OVPrompterQt: the prompter that asks in a message box.
#pragma once

#include "LibGui/base/ovprompter.h"

class QWidget;

namespace Omvari {

// Shows GUI-free code's questions in a message box over its parent and
// answers the kind of the button pressed: Yes, No, Ok or Cancel, or
// NoChoice for anything else.
class OVPrompterQt : public OVPrompter
{
public:
    explicit OVPrompterQt(QWidget* parent);
    ~OVPrompterQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // first is the rightmost button; a kind other than the four shows none.
    // A kind with Default added is the default button instead of Yes or Ok,
    // and the other buttons answer no key of their own (no "y" for Yes).
    int prompt(const std::string& title, const std::string& text, int first, int second,
        int third) override;
    // The lead and the closing beside the buttons, the list scrolling between them.
    int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
        int third) override;
    // A box with the information icon and Ok.
    void inform(const std::string& title, const OVQuestionText& text) override;
    // The parent's window, or with no parent any of the program's windows, is shown.
    bool showsWindow() const override;

private:
    QWidget* m_parent; // where the boxes open; not owned
};

} // namespace Omvari
