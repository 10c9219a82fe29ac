// OVAppPageQt: the pop-up application menu with the settings, the window's entries and About,
// Feedback, User Manual.
#pragma once

#include <QMenu>

#include <string>
#include <vector>

class QAction;

namespace Omvari {

// One entry a window contributes.  With an action, the action itself is
// added; otherwise text and slot (Qt's string form, "1do_search()") make a
// new entry; an entry with neither is a separator.
struct OVAppMenuItem
{
    std::string text;
    std::string slot;
    QAction* action = nullptr;
};

// Built, run at the mouse cursor and discarded by showMenu; the slots of
// chosen entries run on the calling widget's top-level window.
class OVAppPageQt : public QMenu
{
    Q_OBJECT

public:
    // window and bufferName are kept for the caller; no entry reads them.
    OVAppPageQt(const std::string& settingsSlot, const std::vector<OVAppMenuItem>& items,
        QWidget* window, const std::string& bufferName, QWidget* receiver);
    ~OVAppPageQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Runs the menu modally at the cursor; a chosen entry's slot has run when
    // it returns.  OVErrC_ok.
    static int showMenu(const std::string& settingsSlot, const std::vector<OVAppMenuItem>& items,
        QWidget* window, const std::string& bufferName, QWidget* widget);

    QWidget* callingWindow() const;
    const std::string& bufferName() const;

public slots:
    void about_pressed();
    void feedback_pressed();
    void manual_pressed();

private:
    QWidget* m_window; // the calling window; not owned, not read by any entry
    std::string m_bufferName; // kept with the window
};

} // namespace Omvari
