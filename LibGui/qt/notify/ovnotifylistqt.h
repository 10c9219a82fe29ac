// OVNotifyListQt: the notifications shown in a tree, the alert dialog and the tray.
#pragma once

#include "LibGui/base/ovnotifylist.h"

#include <QObject>
#include <QPoint>

#include <memory>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Omvari {

class OVIdList;
class OVNotifyDialogQt;
class OVTrayIconQt;

// The notification list of one main window, with the three ways its
// notifications reach the user: every current one is listed in the tree the
// window hands over, an alert goes to the alert dialog and a pop-up to the
// tray's message; the tray icon shows the most serious kind present.  A
// notification of a kind the list does not know is only listed.
class OVNotifyListQt : public QObject, public OVNotifyList
{
    Q_OBJECT

public:
    OVNotifyListQt();
    ~OVNotifyListQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Loads the use-tray setting, then shows the list in tree (not owned,
    // may be null) for window (not owned), whose minimised state a tray
    // message click restores.  iconPath: the tray icon of kinds without one.
    int attachTree(QTreeWidget* tree, QWidget* window, const std::string& iconPath);
    // One dispatch pass after the model's pass.
    int update() override;
    // full empties the model too; either way the dialog and tray are set up again.
    void reset(bool full);
    // The window's own selection, highlighted in the tree.
    int selectIds(const OVIdList& ids);
    // Lists the current notifications, the highest kind first and the
    // newest first within a kind, without emitting a selection change.
    int fillTree();
    // The pop-up for one notification; answers its object id.
    int showTrayMessage(const OVNotifyItem& item);

    OVNotifyDialogQt* dialog() const;
    OVTrayIconQt* systemTray() const;

signals:
    void select_list(const Omvari::OVIdList& selected);
    void activate_item(int id);
    void context_required(const QPoint& point, int id);
    void updated();

public slots:
    void list_selection_changed();
    void list_activated(QTreeWidgetItem* item, int column);
    void list_context(const QPoint& point);
    void item_selected(int id);
    void item_context(int id, const QPoint& point);
    void message_clicked();

private:
    // Clears both selections, selects id and tells the window.
    void selectOnly(int id);
    void chooseTrayIcon();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
