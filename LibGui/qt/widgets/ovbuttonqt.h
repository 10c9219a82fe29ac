// OVButtonQt: a push button, or one that stands for an action.
#pragma once

#include <QPushButton>

#include <iosfwd>
#include <string>

class QAction;

namespace Omvari {

// Bound to an action it shows the action's icon (else its text) and tool
// tip, triggers it when pressed, and hides while the action is disabled
// (with hideDisabled) or its window does not show it.
class OVButtonQt : public QPushButton
{
    Q_OBJECT

public:
    OVButtonQt(const std::string& text, QWidget* parent);
    OVButtonQt(QAction* action, bool hideDisabled, QWidget* parent);
    ~OVButtonQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    QAction* action() const;
    // Visibility, icon or text and tool tip from the action.  OVErrC_ok.
    int updateFromAction();
    // A text cut to the button's width (setElidedText) asks for the room of
    // the whole text: the button is cut where its room ends, not where the
    // last cut left it.
    QSize sizeHint() const override;

public slots:
    void button_pressed();

private:
    void showAction();

    QAction* m_action = nullptr; // not owned; null for a plain button
    bool m_hideDisabled = true; // hide while the action is disabled
};

} // namespace Omvari
