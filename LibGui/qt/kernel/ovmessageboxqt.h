// OVMessageBoxQt: the question-and-answer box, its button specs and helpers.
#pragma once

#include "LibGui/base/ovprompter.h"

#include <QDialog>
#include <QIcon>

#include <iosfwd>
#include <memory>
#include <string>

class QPushButton;
class QWidget;

namespace Omvari {

// A button spec is a caption followed by flags, each after a "#":
// "No#Escape#Shortcut:n".  "Default" makes the button the default one;
// "Escape" gives it the Escape key and makes its spec the answer of a box
// closed without a button; "Tooltip:" and "Shortcut:" carry the rest of
// their piece.  Other flags are ignored; an empty caption hides the button.
// A box answers with the spec of the button pressed.
extern const std::string msgBoxOk; // "Ok#Default"
extern const std::string msgBoxCancel; // "Cancel#Escape"
extern const std::string msgBoxYes; // "Yes#Default#Shortcut:y"
extern const std::string msgBoxNo; // "No#Escape#Shortcut:n"
extern const std::string msgBoxDelete; // "Delete#Shortcut:d"
extern const std::string msgBoxSave; // "Save#Default#Shortcut:s"
extern const std::string msgBoxQuit; // "Quit#Shortcut:q"
extern const std::string msgBoxDefault; // "Default"
extern const std::string msgBoxEscape; // "Escape"
extern const std::string msgBoxShortcut; // "Shortcut:"
extern const std::string msgBoxTooltip; // "Tooltip:"
extern const std::string msgBoxDetails; // "Details": toggles the details field

// Applies one spec to one button; group is hidden instead of the button
// for an empty spec.  answer becomes the spec when it carries "Escape", or
// when it is still empty and the spec carries no "Default".  OVErrC_ok.
int setupMessageButton(
    QPushButton* button, QWidget* group, const std::string& spec, std::string& answer);

// Asks through the installed question interface (the real box by default)
// and answers the spec of the button pressed; a box closed without a button
// answers the last spec with "Escape", else spec1, else the first later
// shown spec without "Default".
std::string showMessageBox(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent);
void showInformation(const std::string& title, const OVQuestionText& text, QWidget* parent);
std::string askQuestion(const std::string& title, const std::string& text, const std::string& spec1,
    const std::string& spec2, QWidget* parent);
std::string askQuestion(const std::string& title, const std::string& text, const std::string& spec1,
    const std::string& spec2, const std::string& spec3, QWidget* parent);
std::string askQuestion(const std::string& title, const OVQuestionText& text,
    const std::string& spec1, const std::string& spec2, const std::string& spec3,
    const std::string& spec4, QWidget* parent);

// The desktop box: an icon and the message over a hidden details field and
// up to four buttons, button1 at the right; a hidden button takes no room.
// A question's lead and closing stand above and below its scrolled body.
class OVMessageBoxQt : public QDialog
{
    Q_OBJECT

public:
    OVMessageBoxQt(const std::string& title, const OVQuestionText& text, const std::string& details,
        const std::string& spec1, const std::string& spec2, const std::string& spec3,
        const std::string& spec4, const QIcon& icon, QWidget* parent);
    ~OVMessageBoxQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The spec of the last button pressed, or the answer set up before.
    const std::string& answer() const;

public slots:
    void on_button1_pressed();
    void on_button2_pressed();
    void on_button3_pressed();
    void on_button4_pressed();

private:
    void buttonPressed(int index);
    void setupForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
