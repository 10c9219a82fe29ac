// Mapping of Qt actions to action names and their availability.
#include "LibGui/qt/kernel/ovactionmapperqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovactionmgr.h"

#include <QAction>
#include <QWidget>

namespace Omvari {

namespace {

const QString unavailableSeparator = QStringLiteral(" - Unavailable: ");

// The tip without a reason an earlier refresh appended.
QString withoutReason(const QString& tip)
{
    const int at = tip.indexOf(unavailableSeparator);
    return at < 0 ? tip : tip.left(at);
}

} // namespace

OVActionMapperQt::OVActionMapperQt()
    : m_actionMgr(nullptr)
{
}

OVActionMapperQt::~OVActionMapperQt() = default;

std::ostream& OVActionMapperQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVActionMapperQt", os, indent);
    for (std::size_t i = 0; i < m_action.size(); ++i)
        d.add("m_action", m_action[i].first, static_cast<int>(i));
    return os;
}

void OVActionMapperQt::addAction(const std::string& name, QAction* action)
{
    m_action.emplace_back(name, action);
}

int OVActionMapperQt::setActionMgr(OVActionMgr* manager)
{
    m_actionMgr = manager;
    return OVErrC_ok;
}

std::string OVActionMapperQt::getActionName(QAction* action) const
{
    for (const auto& [name, recorded] : m_action) {
        if (recorded == action)
            return name;
    }
    return std::string();
}

bool OVActionMapperQt::isAvailable(
    QAction* action, int id, const OVActionParam* param, std::string& reason) const
{
    if (!m_actionMgr) {
        reason = "No action manager set.";
        return false;
    }
    const std::string name = getActionName(action);
    if (name.empty()) {
        reason = "Could not find the action.";
        return false;
    }
    // The manager reads the record only; its interface predates const.
    return m_actionMgr->isAvailable(name, id, const_cast<OVActionParam*>(param), reason);
}

bool OVActionMapperQt::isAvailable(QAction* action, int id, const OVActionParam* param) const
{
    std::string reason;
    return isAvailable(action, id, param, reason);
}

bool OVActionMapperQt::addIfAvailable(
    QWidget* widget, QAction* action, int id, const OVActionParam* param) const
{
    if (!isAvailable(action, id, param))
        return false;
    widget->addAction(action);
    return true;
}

void OVActionMapperQt::refreshAction(QAction* action, int id, const OVActionParam* param,
    bool force, const std::string& reason) const
{
    const QString toolTip = withoutReason(action->toolTip());
    const QString statusTip = withoutReason(action->statusTip());
    std::string why = reason;
    const bool available = !force && isAvailable(action, id, param, why);
    if (available) {
        action->setToolTip(toolTip);
        action->setStatusTip(statusTip);
        action->setEnabled(true);
        return;
    }
    const QString suffix = unavailableSeparator + toQString(why);
    action->setToolTip(toolTip + suffix);
    action->setStatusTip(statusTip + suffix);
    action->setEnabled(false);
}

} // namespace Omvari
