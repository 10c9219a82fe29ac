// OVMessagePartsQt: the specs, answer and widgets the desktop and the touch message box share.
#pragma once

#include "LibGui/base/ovprompter.h"

#include <QPushButton>

#include <string>

class QDialog;
class QIcon;
class QLabel;
class QScrollArea;
class QTextBrowser;
class QWidget;

namespace Omvari {

class OVCommandListQt;
class OVWrappedTextQt;

// Defines the slots of a box's four buttons, each handing its index to the
// box's buttonPressed; the slots stay declared in the box's header for moc.
#define OV_MESSAGE_BUTTON_SLOTS(Box)                                                               \
    void Box::on_button1_pressed()                                                                 \
    {                                                                                              \
        buttonPressed(0);                                                                          \
    }                                                                                              \
    void Box::on_button2_pressed()                                                                 \
    {                                                                                              \
        buttonPressed(1);                                                                          \
    }                                                                                              \
    void Box::on_button3_pressed()                                                                 \
    {                                                                                              \
        buttonPressed(2);                                                                          \
    }                                                                                              \
    void Box::on_button4_pressed()                                                                 \
    {                                                                                              \
        buttonPressed(3);                                                                          \
    }

// Each box builds its own form and points these at its widgets; both then
// fill and answer through the same code, so the touch box answers exactly
// as the desktop box.
struct OVMessagePartsQt
{
    std::string m_spec[4]; // the specs of button1 to button4
    std::string m_answer; // the spec of the button pressed, or the set-up answer
    QPushButton* m_button[4] = {}; // "button1" (right) to "button4" (left)
    QWidget* m_group[4] = {}; // hidden instead of its button for an empty spec; may be null
    QLabel* m_iconLabel = nullptr; // "iconLabel"
    QLabel* m_leadField = nullptr; // "leadField": a question's lead, above its scrolled body
    OVWrappedTextQt* m_messageField = nullptr; // "messageField": the message or the body
    // "commandList": a question's commands, in the area instead of the message field
    OVCommandListQt* m_commandList = nullptr;
    QScrollArea* m_messageArea = nullptr; // "messageArea": scrolls a message taller than the screen
    QLabel* m_closingField = nullptr; // "closingField": a question's closing, below its body
    QTextBrowser* m_detailsField = nullptr; // "detailsField", shown by "Details"

    // The specs of button1 to button4, before the form is built.
    void setSpecs(const std::string& spec1, const std::string& spec2, const std::string& spec3,
        const std::string& spec4);
    // The message field, wrapping its lines, in the area that scrolls it,
    // between the lead and the closing, each hidden while it has no text.
    QWidget* newMessageArea(QWidget* parent);
    // Once the form is built: box's title, the message (its lead, body or
    // commands, and closing), the details hidden, the buttons from their specs (the focus on
    // the default one) and the icon at the label's size.  The answer starts
    // as spec1 and changes as setupMessageButton says.
    void fill(QWidget* box, const std::string& title, const OVQuestionText& text,
        const std::string& details, const QIcon& icon);
    // Once filled: the message at a width that reads well and no wider than
    // the screen beside the other widgets of its row; box no larger than the
    // screen, its message scrolling when it is taller than the room left
    // beside the lead, the closing and the buttons.
    void fitToScreen(QDialog* box) const;
    // The commands of a question, drawn in the area that scrolls instead of
    // the message field.
    void showCommands(const std::vector<OVCommandRow>& commands);
    // The button a spec made the default, which Enter presses; null without one.
    QPushButton* defaultButton() const;
    // Button index was pressed: its spec becomes the answer.  True for the
    // "Details" button, which shows or hides the details instead of closing.
    bool pressTogglesDetails(int index);
    // Button index was pressed on box: true when box closed with the
    // button's answer, false for "Details", whose showing is the box's own.
    bool closeOnPress(QDialog* box, int index);
    // Connects the press of button1 to button4 to box's slot of the same number.
    template <class Box> void connectButtons(Box* box) const
    {
        void (Box::*const pressed[4])() = { &Box::on_button1_pressed, &Box::on_button2_pressed,
            &Box::on_button3_pressed, &Box::on_button4_pressed };
        for (int i = 0; i < 4; ++i)
            QObject::connect(m_button[i], &QPushButton::pressed, box, pressed[i]);
    }
};

} // namespace Omvari
