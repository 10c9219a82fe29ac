// The cloud button: its state from the manager's file, and the push.
#include "LibDatabase/qt/ovcloudbuttonqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/touch/ovtouchmode.h"

namespace Omvari {

OVCloudButtonQt::OVCloudButtonQt(OVDBManagerQt* manager, QWidget* parent)
    : QPushButton(parent)
    , m_manager(manager)
    , m_okIcon(QStringLiteral(":/LibGui/images/32/CloudOK.png"))
    , m_pushIcon(QStringLiteral(":/LibGui/images/32/CloudPush.png"))
{
    connect(this, &QPushButton::pressed, this, &OVCloudButtonQt::push);
    if (m_manager) {
        connect(
            m_manager, &OVDBManagerQt::push_state_changed, this, &OVCloudButtonQt::update_state);
    }
    const int side = isTouchMode() ? 30 : 24;
    setIconSize(QSize(side, side));
    if (isTouchMode())
        setFixedSize(side + 12, side + 10);
    else
        setFixedSize(side + 4, side + 4);
    setIcon(m_okIcon);
    setFlat(true);
    update_state();
}

OVCloudButtonQt::~OVCloudButtonQt() = default;

bool OVCloudButtonQt::showsPush() const
{
    return m_showsPush;
}

void OVCloudButtonQt::update_state()
{
    if (!m_manager)
        return;
    if (!m_manager->hasExternals()) {
        hide();
        return;
    }
    show();
    m_showsPush = m_manager->needsSave();
    setIcon(m_showsPush ? m_pushIcon : m_okIcon);
}

void OVCloudButtonQt::push()
{
    if (!m_manager)
        return;
    // The slot rule shows the failure; a fatal one ends the loop, any other
    // leaves the plan open with its changes.
    OV_SLOT({
        OV_CHECK(m_manager->saveAndPush());
        return OVErrC_ok;
    });
}

std::ostream& OVCloudButtonQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCloudButtonQt", os, indent);
    return os;
}

} // namespace Omvari
