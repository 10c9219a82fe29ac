// OVMessagePartsQt: the specs, answer and widgets the desktop and the touch message box share.
#pragma once

#include <string>

class QIcon;
class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace Omvari {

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
    QLabel* m_messageField = nullptr; // "messageField"
    QTextBrowser* m_detailsField = nullptr; // "detailsField", shown by "Details"

    // Once the form is built: box's title, the message, the details hidden,
    // the buttons from their specs and the icon at the label's size.  The
    // answer starts as spec1 and changes as setupMessageButton says.
    void fill(QWidget* box, const std::string& title, const std::string& text,
        const std::string& details, const QIcon& icon);
    // Button index was pressed: its spec becomes the answer.  True for the
    // "Details" button, which shows or hides the details instead of closing.
    bool pressTogglesDetails(int index);
};

} // namespace Omvari
