// OVActionMapperQt: the action names behind a window's Qt actions.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace Omvari {

class OVActionMgr;
class OVActionParam;

// Records one action name per Qt action and asks the action manager by
// name whether an action can run now; a refusal is a reason text shown in
// the action's tips, never an error.
class OVActionMapperQt
{
public:
    OVActionMapperQt();
    virtual ~OVActionMapperQt();
    OVActionMapperQt(const OVActionMapperQt&) = delete;
    OVActionMapperQt& operator=(const OVActionMapperQt&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The same action or name may be recorded again; lookups take the first.
    void addAction(const std::string& name, QAction* action);
    // manager is not owned.  OVErrC_ok.
    int setActionMgr(OVActionMgr* manager);
    // The name first recorded for the action; empty when there is none.
    std::string getActionName(QAction* action) const;

    // id and param go to the manager as they come.
    bool isAvailable(
        QAction* action, int id, const OVActionParam* param, std::string& reason) const;
    bool isAvailable(QAction* action, int id, const OVActionParam* param) const;
    // Adds the action to widget only when it is available now.
    bool addIfAvailable(QWidget* widget, QAction* action, int id, const OVActionParam* param) const;
    // Enables the action, or disables it with " - Unavailable: " and the
    // reason after its tips; force disables it with the given reason
    // without asking the manager.  A reason appended before is replaced.
    void refreshAction(QAction* action, int id, const OVActionParam* param, bool force,
        const std::string& reason) const;

private:
    OVActionMgr* m_actionMgr; // asked about availability; not owned, may be null
    std::vector<std::pair<std::string, QAction*>> m_action; // name and action (not owned), in order
};

} // namespace Omvari
