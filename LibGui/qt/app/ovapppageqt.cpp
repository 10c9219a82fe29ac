// The application menu: building it and the slots of its fixed entries.
#include "LibGui/qt/app/ovapppageqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibGui/qt/dialogs/ovaboutboxqt.h"
#include "LibGui/qt/dialogs/ovfeedbackqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QAction>
#include <QCursor>

namespace Omvari {

// Builds a pop-up menu and runs it at the mouse cursor. Settings and the entries given by slot
// name call the receiver, while the closing entries call the menu's own slots. showMenu makes the
// calling widget's top-level window both parent and receiver, and returns once the menu has
// closed.
OVAppPageQt::OVAppPageQt(const std::string& settingsSlot, const std::vector<OVAppMenuItem>& items,
    QWidget* window, const std::string& bufferName, QWidget* receiver)
    : QMenu(receiver)
    , m_window(window)
    , m_bufferName(bufferName)
{
    setObjectName(QStringLiteral("OVAppPageQt"));
    if (!settingsSlot.empty()) {
        QAction* settings = addAction(QStringLiteral("Settings"));
        // The slot arrives as text at run time, hence the string form of connect: a name the
        // receiver lacks still compiles, and leaves an entry that does nothing.
        connect(settings, SIGNAL(triggered()), receiver, settingsSlot.c_str());
        addSeparator();
    }
    for (const OVAppMenuItem& item : items) {
        if (item.action) {
            // The menu does not take ownership of an existing action, which runs whatever is
            // connected to it already.
            addAction(item.action);
        } else if (!item.text.empty() && !item.slot.empty()) {
            QAction* entry = addAction(QString::fromUtf8(item.text.c_str()));
            connect(entry, SIGNAL(triggered()), receiver, item.slot.c_str());
        } else {
            // Text without a slot, or a slot without text, ends here too.
            addSeparator();
        }
    }
    // With settings and no items two separators now meet; QMenu by default shows neighbours as one
    // and hides one at the end.
    addSeparator();
    addAction(QStringLiteral("About"), this, &OVAppPageQt::about_pressed);
    addAction(QStringLiteral("Feedback"), this, &OVAppPageQt::feedback_pressed);
    addAction(QStringLiteral("User Manual"), this, &OVAppPageQt::manual_pressed);
    addSeparator();
}

OVAppPageQt::~OVAppPageQt() = default;

std::ostream& OVAppPageQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVAppPageQt", os, indent);
    return os;
}

int OVAppPageQt::showMenu(const std::string& settingsSlot, const std::vector<OVAppMenuItem>& items,
    QWidget* window, const std::string& bufferName, QWidget* widget)
{
    QWidget* receiver = widget ? widget->window() : nullptr;
    OVAppPageQt menu(settingsSlot, items, window, bufferName, receiver);
    menu.exec(QCursor::pos());
    return OVErrC_ok;
}

QWidget* OVAppPageQt::callingWindow() const
{
    return m_window;
}

const std::string& OVAppPageQt::bufferName() const
{
    return m_bufferName;
}

void OVAppPageQt::about_pressed()
{
    QWidget* parent = parentWidget();
    OV_SLOT({
        OV_CHECK(OVAboutBoxQt::showAbout(parent));
        return OVErrC_ok;
    });
}

void OVAppPageQt::feedback_pressed()
{
    OV_SLOT({
        OV_CHECK(OVFeedbackQt::showFeedback(this));
        return OVErrC_ok;
    });
}

void OVAppPageQt::manual_pressed()
{
    QWidget* parent = parentWidget();
    OV_SLOT({
        OV_CHECK(OVHelp::instance()->showHelp(std::string(), parent));
        return OVErrC_ok;
    });
}

} // namespace Omvari
