// The toolkit's push button.
#include "LibGui/qt/widgets/ovbuttonqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QAction>

namespace Omvari {

OVButtonQt::OVButtonQt(const std::string& text, QWidget* parent)
    : QPushButton(toQString(text), parent)
{
}

OVButtonQt::OVButtonQt(QAction* action, bool hideDisabled, QWidget* parent)
    : QPushButton(parent)
    , m_action(action)
    , m_hideDisabled(hideDisabled)
{
    // Only the look is set here, and the action must not be null because showAction reads it
    // unchecked; visibility and the enabled state wait for the first updateFromAction.
    showAction();
    connect(this, &QPushButton::pressed, this, &OVButtonQt::button_pressed);
}

OVButtonQt::~OVButtonQt() = default;

std::ostream& OVButtonQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVButtonQt", os, indent);
    d.add("m_hideDisabled", m_hideDisabled);
    return os;
}

QAction* OVButtonQt::action() const
{
    return m_action;
}

void OVButtonQt::showAction()
{
    if (!m_action->icon().isNull())
        setIcon(m_action->icon());
    else
        setText(m_action->text());
    setToolTip(m_action->toolTip());
}

int OVButtonQt::updateFromAction()
{
    if (!m_action)
        return OVErrC_ok;
    bool shown = m_action->isEnabled() || !m_hideDisabled;
    // The window can only turn shown off, never on. An action whose parent widget is null or not
    // an OVWindowQt fails the cast and keeps the answer from its enabled state and m_hideDisabled.
    if (auto* window = dynamic_cast<OVWindowQt*>(m_action->parentWidget());
        window && !window->isActionShown(m_action))
        shown = false;
    setVisible(shown);
    setEnabled(m_action->isEnabled());
    showAction();
    return OVErrC_ok;
}

QSize OVButtonQt::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    const QString whole = elidedSource(this);
    if (whole.isEmpty())
        return hint;
    // A button paints "&&" as a single "&", so the cut text is measured as it is painted.
    QString shown = text();
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    // No button is wider than its maximum: a long title is measured no further.
    const QFontMetrics metrics = fontMetrics();
    const int wholeWidth = metrics.horizontalAdvance(whole.left(maximumWidth()));
    // Swaps the cut text's width for the whole text's and keeps the margins: a hint of 60 with the
    // cut text 40 wide and the whole 90 wide gives 60 + 90 - 40 = 110.
    hint.setWidth(hint.width() + wholeWidth - metrics.horizontalAdvance(shown));
    return hint;
}

void OVButtonQt::button_pressed()
{
    if (m_action)
        m_action->activate(QAction::Trigger);
}

} // namespace Omvari
